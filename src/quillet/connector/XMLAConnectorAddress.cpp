#include "quillet/connector/internal/XMLAServerAddress.h"

namespace {

const char g_sSchemeSeparator[] = "://";
const char g_sSecureScheme[] = "https";

}  // namespace

XMLAServerAddress splitServerAddress(const std::string& sAddress, const std::string& sPort, const std::string& sPath) {
    XMLAServerAddress address{sAddress, sPort.empty() ? std::string("80") : sPort, sPath};
    std::string& sHost = address.m_sHost;

    const size_t nScheme = sHost.find(g_sSchemeSeparator);
    if (nScheme != std::string::npos) {
        if (sHost.compare(0, nScheme, g_sSecureScheme) == 0) address.m_sPort = "443";
        sHost.erase(0, nScheme + sizeof(g_sSchemeSeparator) - 1);
    }

    const size_t nSlash = sHost.find('/');
    if (nSlash != std::string::npos) {
        address.m_sPath = sHost.substr(nSlash);
        sHost.erase(nSlash);
    }

    // Credentials written into the address ("user:password@host") are not the session's: connect
    // takes them as arguments. They are dropped here, so that no error about the port text and
    // no log line of the session ever shows the password.
    const size_t nAt = sHost.rfind('@');
    if (nAt != std::string::npos) sHost.erase(0, nAt + 1);

    const size_t nHostColon = sHost.find(':');
    if (nHostColon != std::string::npos) {
        address.m_sPort = sHost.substr(nHostColon + 1);
        sHost.erase(nHostColon);
    } else {
        const size_t nPathColon = address.m_sPath.find(':');
        if (nPathColon != std::string::npos) {
            address.m_sPort = address.m_sPath.substr(nPathColon + 1);
            address.m_sPath.erase(nPathColon);
        }
    }
    return address;
}
