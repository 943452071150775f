// The rules by which XMLAConnector::connect turns the host's address text, port text and path
// into the host, port and path of the toolkit session: a scheme (https means port 443), a path
// and a port may all be written into the address, and a port may also follow the path.
// Credentials written into the address are dropped.
#pragma once

#include <string>

struct XMLAServerAddress {
    std::string m_sHost;
    std::string m_sPort;
    std::string m_sPath;
};

// The port stays text: the caller reads it as a number and reports a text that is none.
XMLAServerAddress splitServerAddress(const std::string& sAddress, const std::string& sPort, const std::string& sPath);
