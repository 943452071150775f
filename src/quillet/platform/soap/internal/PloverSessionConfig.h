// The settings a session takes from its session configuration document (see Plover.h for the
// elements). The document is read with the library's DOM parser, which refuses a DOCTYPE and
// never loads anything external, so the document cannot make the parser read files or the
// network.
#pragma once

#include <string>

struct PloverSessionConfig {
    std::string m_sServiceId;
    std::string m_sApplicationId;
    std::string m_sCaFile;
    std::string m_sClientCertificateFile;
    std::string m_sClientKeyFile;
    // Empty: the proxy the environment names, if any.
    std::string m_sProxy;
    int m_bSecure = 0;
    int m_bVerifyPeer = 1;
    // Seconds that making a connection may take; 0 or less: libcurl's own limit.
    int m_nConnectTimeoutSeconds = 30;

    // Null or empty text gives the defaults (plain http, verified TLS). A document that is not
    // well-formed, holds a DOCTYPE or has another root raises PloverException.
    static PloverSessionConfig parse(const char* psDocument);
};
