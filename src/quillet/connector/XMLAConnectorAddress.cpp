#include "quillet/connector/internal/XMLAServerAddress.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/base/BrimThrowable.h"

#include <algorithm>
#include <cctype>

namespace {

const char g_sSchemeSeparator[] = "://";
const char g_sSplitFunction[] = "splitServerAddress";

bool equalsNoCase(const std::string& sText, const std::string& sLowerCase) {
    return sText.size() == sLowerCase.size() &&
           std::equal(sText.begin(), sText.end(), sLowerCase.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Credentials written into the address ("user:password@host") are not the session's: connect
// takes them as arguments. They go before the address is split any further, so that no error
// about the host or the port text and no log line of the session ever shows them. A password
// may hold a "/" that its writer did not encode, and a path may hold an "@": when an "@"
// follows a "/", where the user information ends is a guess, and the address is refused.
void dropUserInformation(std::string& sAuthorityAndPath, REQUEST_CONTEXT* pRequestContext) {
    const size_t nAt = sAuthorityAndPath.rfind('@');
    if (nAt == std::string::npos) return;
    if (sAuthorityAndPath.find('/') < nAt) {
        Brim_THROW(XMLAException::CreateAmbiguousAddressException(pRequestContext, nullptr), g_sSplitFunction);
    }
    sAuthorityAndPath.erase(0, nAt + 1);
}

// The port written after the host, if any, moves into m_sPort. An IPv6 address stands in
// brackets, which are dropped; anything but a port after the bracket leaves the host as it is,
// for the session to refuse as no host name.
bool splitHostPort(XMLAServerAddress& address) {
    std::string& sHost = address.m_sHost;
    if (!sHost.empty() && sHost[0] == '[') {
        const size_t nClose = sHost.find(']');
        if (nClose == std::string::npos) return false;
        const bool bPort = nClose + 1 < sHost.size();
        if (bPort && sHost[nClose + 1] != ':') return false;
        if (bPort) address.m_sPort = sHost.substr(nClose + 2);
        sHost = sHost.substr(1, nClose - 1);
        return bPort;
    }
    const size_t nColon = sHost.find(':');
    if (nColon == std::string::npos) return false;
    address.m_sPort = sHost.substr(nColon + 1);
    sHost.erase(nColon);
    return true;
}

}  // namespace

XMLAServerAddress splitServerAddress(const std::string& sAddress, const std::string& sPort, const std::string& sPath,
                                     REQUEST_CONTEXT* pRequestContext) {
    XMLAServerAddress address{sAddress, sPort.empty() ? std::string("80") : sPort, sPath};
    std::string& sHost = address.m_sHost;

    // Schemes are case-insensitive; one that is not HTTP would otherwise be spoken to as HTTP.
    const size_t nScheme = sHost.find(g_sSchemeSeparator);
    if (nScheme != std::string::npos) {
        const std::string sScheme = sHost.substr(0, nScheme);
        if (equalsNoCase(sScheme, "https")) {
            address.m_bSecure = 1;
            address.m_sPort = "443";
        } else if (!equalsNoCase(sScheme, "http")) {
            Brim_THROW(XMLAException::CreateUnsupportedSchemeException(pRequestContext, nullptr), g_sSplitFunction);
        }
        sHost.erase(0, nScheme + sizeof(g_sSchemeSeparator) - 1);
    }
    dropUserInformation(sHost, pRequestContext);

    const size_t nSlash = sHost.find('/');
    if (nSlash != std::string::npos) {
        address.m_sPath = sHost.substr(nSlash);
        sHost.erase(nSlash);
    }

    if (!splitHostPort(address)) {
        const size_t nPathColon = address.m_sPath.find(':');
        if (nPathColon != std::string::npos) {
            address.m_sPort = address.m_sPath.substr(nPathColon + 1);
            address.m_sPath.erase(nPathColon);
        }
    }
    return address;
}
