// The socket side of a toolkit session, as the connector's time limits and cancellation see it.
// While toolkit calls wait for the network or hand over an answer that streams in, the socket
// calls the registered time-out callback at least every 100 ms on the calling thread, also when
// the network keeps ahead of the reader and no call ever has to wait; an exception the
// callback throws ends the exchange and reaches the toolkit's caller unchanged. abort closes
// the connection, so that the exchange in progress fails at once with a PloverException; it
// also closes a connection kept for reuse after a finished exchange, so the next request
// always connects anew.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

class PloverConnection;

class QUILLET_API PloverSocket {
public:
    using TimeoutCallback = void (*)(void* pContext);

    PloverSocket(const PloverSocket&) = delete;
    PloverSocket& operator=(const PloverSocket&) = delete;

    // bEnabled non-zero installs the callback (replacing any earlier one); zero removes it.
    void setTimeoutCallback(TimeoutCallback pCallback, void* pContext, int bEnabled);
    void abort();
    // Safe from any thread, unlike everything else of a session: a wait in progress returns
    // from its poll at once and calls the time-out callback, so a cancel flag set by another
    // thread is seen without waiting for the next tick.
    void wakeUp();

private:
    friend class PloverHttpSession;
    explicit PloverSocket(PloverConnection& connection) : m_connection(connection) {}

    PloverConnection& m_connection;
};
