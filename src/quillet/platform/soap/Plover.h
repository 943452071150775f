// Entry points of the SOAP/HTTP toolkit. PloverInitialize and PloverTerminate start and stop
// the libraries the toolkit stands on (libcurl, and Xerces-C for the session configuration);
// they are reference counted, so each user calls them once. Plover is the session factory:
// the connector makes one, sets it up, asks it for a session and deletes it at once.
//
// A session configuration document is one XML element `sessionConfigDocument` whose children
// say what the session needs: `serviceID` and `applicationID` (recorded, not used by the
// transport), `forcesslstatus` "on" for https, `cafile` naming a PEM file of the certificate
// authorities to trust instead of the system's, `sslverify` "off" to accept any server
// certificate and host name (a warning is logged), `connecttimeout`, the seconds that making
// a connection (name lookup, TCP connect and TLS handshake) may take: 30 when absent; 0 or less
// leaves libcurl's own limit of 300 seconds, `clientcert` and `clientkey` naming the PEM files
// of a client certificate and its key for servers that ask for one (the key's pass phrase, a
// secret, comes through PloverSession::setAuthentication), and `proxy` naming the proxy to go
// through (absent: the standard environment, http_proxy, https_proxy, no_proxy and all_proxy,
// as curl reads them). A document with a DOCTYPE is refused.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

class PloverSession;
class VexaTraceLogger;

// 0 when the toolkit is ready; non-zero when a library it needs could not be started.
QUILLET_API int PloverInitialize();
// Undoes one PloverInitialize; the last call stops the libraries. Returns 0.
QUILLET_API int PloverTerminate();

class QUILLET_API Plover {
public:
    // Null while the toolkit is not initialised.
    static Plover* newInstance();
    ~Plover() = default;
    Plover(const Plover&) = delete;
    Plover& operator=(const Plover&) = delete;

    // libcurl always drives its sockets without blocking; the setting is accepted for callers
    // written against blocking toolkits.
    void setUseNonBlockingSockets(int) {}
    // The access manager's credential travels in the SOAP header, which the connector writes;
    // the transport has nothing to do for it.
    void setUseZelm(int) {}
    // Where the sessions made from now on log their warnings; null means standard error.
    void setTraceLogger(VexaTraceLogger* pLogger) { m_pTraceLogger = pLogger; }

    // A session for http(s)://host:port/path, owned by the caller. An invalid address or
    // configuration document raises PloverException. The session option is not used.
    PloverSession* getSession(const char* psHost, int nPort, const char* psPath,
                              const char* psSessionConfigDocument, int nSessionOption);

private:
    Plover() = default;

    VexaTraceLogger* m_pTraceLogger = nullptr;
};
