// The rules by which XMLAConnector::connect turns the host's address text, port text and path
// into the host, port and path of the toolkit session: a scheme (http or https, in any case;
// https means TLS and port 443), a path and a port may all be written into the address, and a
// port may also follow the path. An IPv6 address stands in brackets. Credentials written into
// the address are dropped before anything else is read from it.
#pragma once

#include "quillet/platform/trace/VexaRequestContext.h"

#include <string>

struct XMLAServerAddress {
    std::string m_sHost;
    std::string m_sPort;
    std::string m_sPath;
    // The address names the https scheme.
    int m_bSecure = 0;
};

// The port stays text: the caller reads it as a number and reports a text that is none. A
// scheme other than http and https, and an address whose user information has no certain end,
// raise the library's exceptions, which name no part of the address.
XMLAServerAddress splitServerAddress(const std::string& sAddress, const std::string& sPort, const std::string& sPath,
                                     REQUEST_CONTEXT* pRequestContext);
