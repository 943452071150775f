#include "quillet/platform/soap/Plover.h"

#include "quillet/platform/dom/internal/BrimXercesPlatform.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/internal/PloverHttpSession.h"
#include "quillet/platform/soap/internal/PloverSessionConfig.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex s_initMutex;
// Read and changed with s_initMutex held; 0 means the toolkit holds neither library.
int s_nUsers = 0;

[[noreturn]] void refuseAddress(const std::string& sWhy) {
    Brim_THROW(PloverException(PLOVER_BAD_CONFIGURATION, "Plover::getSession: " + sWhy), "Plover::getSession");
}

// Leaves out "/", "@", "?" and "#", with which a host string could change the meaning of the URL
// it is put into; ":" is let in for IPv6 addresses.
bool isHostCharacter(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':'; }

// The path as it goes into the URL: a leading "/" added, and bytes that may not stand in a
// URL written as %XX (a "%" is kept, so a path that is already encoded stays as it is).
std::string encodedPath(const char* psPath) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string sPath = psPath != nullptr ? psPath : "";
    if (sPath.empty() || sPath[0] != '/') sPath.insert(0, 1, '/');
    std::string sOut;
    for (const char c : sPath) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A space (0x20) becomes "%20": the high half gives HEX[2], the low half HEX[0]. "#" is
        // encoded because it would start a fragment, while "?" passes, so a path may carry a
        // query.
        if (u <= 0x20 || u >= 0x7f || std::strchr("\"<>\\^`{|}#", c) != nullptr) {
            sOut += '%';
            sOut += HEX[u >> 4];
            sOut += HEX[u & 15];
        } else {
            sOut += c;
        }
    }
    return sOut;
}

void warnUnverified(VexaTraceLogger* pLogger, const std::string& sUrl) {
    const std::string sLine = "warning: TLS verification is off for " + sUrl +
                              ": the server's certificate and host name are not checked.";
    if (vexaTraceOn(pLogger)) {
        pLogger->Log(I18NString(sLine), nullptr, nullptr, nullptr);
    } else {
        std::fprintf(stderr, "%s\n", sLine.c_str());
    }
}

}  // namespace

int PloverInitialize() {
    std::lock_guard<std::mutex> guard(s_initMutex);
    if (s_nUsers > 0) {
        ++s_nUsers;
        return 0;
    }
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
    try {
        // The session configuration document is XML; the start-up is counted, so the toolkit
        // shares Xerces with the rest of the library.
        BrimXercesPlatform::initialize();
    } catch (...) {
        curl_global_cleanup();
        return 1;
    }
    // Counted once both libraries run: after a failure the count is still 0 and a later call tries
    // again from the start.
    s_nUsers = 1;
    return 0;
}

int PloverTerminate() {
    std::lock_guard<std::mutex> guard(s_initMutex);
    // A surplus call is ignored, so the count cannot fall below 0.
    if (s_nUsers == 0) return 0;
    if (--s_nUsers == 0) {
        BrimXercesPlatform::terminate();
        curl_global_cleanup();
    }
    return 0;
}

Plover* Plover::newInstance() {
    {
        std::lock_guard<std::mutex> guard(s_initMutex);
        // The count is looked at but not raised: a factory does not keep the toolkit started.
        if (s_nUsers == 0) return nullptr;
    }
    return new Plover();
}

PloverSession* Plover::getSession(const char* psHost, int nPort, const char* psPath,
                                  const char* psSessionConfigDocument, int) {
    const std::string sHost = psHost != nullptr ? psHost : "";
    if (sHost.empty() || !std::all_of(sHost.begin(), sHost.end(),
                                      [](char c) { return isHostCharacter(static_cast<unsigned char>(c)); })) {
        refuseAddress("'" + sHost + "' is not a host name or address");
    }
    if (nPort <= 0 || nPort > 65535) refuseAddress("port " + std::to_string(nPort) + " is out of range");

    const PloverSessionConfig config = PloverSessionConfig::parse(psSessionConfigDocument);
    // An IPv6 address stands in brackets in a URL.
    const std::string sAuthority = (sHost.find(':') != std::string::npos ? "[" + sHost + "]" : sHost) + ":" +
                                   std::to_string(nPort);
    const std::string sUrl = (config.m_bSecure ? "https://" : "http://") + sAuthority + encodedPath(psPath);
    if (config.m_bSecure && !config.m_bVerifyPeer) warnUnverified(m_pTraceLogger, sUrl);
    return new PloverHttpSession(sUrl, config);
}
