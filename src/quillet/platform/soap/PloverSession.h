// A session of the SOAP/HTTP toolkit: one keep-alive HTTP/1.1 connection to one service URL
// (http, or https when the session configuration asks for secure sockets), reused from request
// to request. The connector owns it, posts each request through createRequest and reads each
// answer through getResponse, one exchange at a time on the thread that runs the request.
// The operations are virtual in this order; Plover::getSession makes the libcurl one.
//
// The connection itself is opened by the first request, so a server that cannot be reached is
// reported by getResponse, as a PloverException.
#pragma once

#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/soap/PloverAuthentication.h"

class PloverSocket;
class PloverMessageWriter;
class PloverMessageReader;

// The request option setRequestOption understands: with 1 the connection is kept for the next
// request (the default), with 0 it is closed after the answer.
inline constexpr const char* PLOVER_OPTION_KEEP_ALIVE = "KeepAlive";

class QUILLET_API PloverSession {
public:
    // Closes the connection. Writers, readers and attachments still out are given back with it.
    virtual ~PloverSession();

    virtual PloverSocket* getSocket() = 0;
    // Takes effect from the next request on; an unknown option name is an assertion error.
    virtual void setRequestOption(const char* psName, int nValue) = 0;
    // Appends a trace of every byte sent and received to the named file, credentials masked;
    // null or empty stops the trace.
    virtual void setEcho(const char* psFileName) = 0;
    // nReserved is not used; the connector passes 0.
    virtual PloverMessageWriter* createRequest(int nReserved) = 0;
    virtual void releaseRequest(PloverMessageWriter* pWriter) = 0;
    // Waits for the status line and headers of the request posted last.
    virtual PloverMessageReader* getResponse() = 0;
    virtual void releaseResponse(PloverMessageReader* pReader) = 0;
    // Drops the connection; the next request opens a new one. The session option is not used.
    // When libcurl cannot set up anew (out of memory) this raises PloverException, and so does
    // every later request until it can; the session stays safe to use and to delete.
    virtual void reconnect(int nSessionOption) = 0;
    // A header sent with every later request (Authorization, for example); an empty value removes it.
    virtual void setHeader(const char* psName, const char* psValue) = 0;
    // How later requests answer an authentication challenge; see PloverAuthentication.h.
    virtual void setAuthentication(const PloverAuthentication& authentication) = 0;

protected:
    PloverSession() = default;
    PloverSession(const PloverSession&) = delete;
    PloverSession& operator=(const PloverSession&) = delete;
};
