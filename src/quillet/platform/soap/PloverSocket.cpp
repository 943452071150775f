/*
 * Passes the connector's time limits and cancellation straight to the session's connection and
 * keeps no state of its own.
 */
#include "quillet/platform/soap/PloverSocket.h"

#include "quillet/platform/soap/internal/PloverConnection.h"

void PloverSocket::setTimeoutCallback(TimeoutCallback pCallback, void* pContext, int bEnabled) {
    if (bEnabled != 0) {
        m_connection.setTimeoutCallback(pCallback, pContext);
    } else {
        // The arguments are ignored here, so no stale context pointer stays behind.
        m_connection.setTimeoutCallback(nullptr, nullptr);
    }
}

void PloverSocket::abort() { m_connection.abort(); }

void PloverSocket::wakeUp() { m_connection.wakeUp(); }

unsigned long long PloverSocket::bytesReceived() const { return m_connection.bytesReceived(); }
