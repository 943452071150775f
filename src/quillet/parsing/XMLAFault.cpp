/*
 * Turns a fault reported by the server into a C++ exception and tells whether its text speaks of a
 * lost session. raiseFault weighs the number from getFaultNumber and the fault string to choose a
 * path: a query engine fault is parsed as a document and thrown as a VexException holding its root
 * element, while any other fault, or an engine fault whose string does not parse, is thrown as a
 * SOAP fault.
 */
#include "quillet/parsing/internal/XMLAFault.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/dom/internal/BrimIDOM_DOMImplementation.h"
#include "quillet/platform/dom/internal/BrimIDOM_Parser.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/trace/VexException.h"
#include "quillet/util/XMLAUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The query engine's own error numbers, which it sends as native faults.
constexpr int g_nNativeError = 801;
constexpr int g_nNativePrompt = 888;

const char g_sDornPrefix[] = "Dorn-801";
const char g_sResponsePrefix[] = "<response";
const char g_sUnresolvedPrompt[] = "unresolved prompt";

bool startsWith(const std::string& sText, const char* psPrefix) {
    return sText.compare(0, std::strlen(psPrefix), psPrefix) == 0;
}

}  // namespace

// The number is what follows the first "#", or the whole code when there is none: "x#801" gives
// 801. A parse that throws gives 0, which equals neither engine number, so raiseFault then decides
// by the fault string alone.
int XMLAFault::getFaultNumber(REQUEST_CONTEXT* pRequestContext) const {
    const size_t nHash = m_sFaultCode.find('#');
    const std::string sNumber = nHash == std::string::npos ? m_sFaultCode : m_sFaultCode.substr(nHash + 1);
    try {
        return XMLAUtils::parseInt32(sNumber.c_str(), pRequestContext);
    } catch (...) {
        return 0;
    }
}

void XMLAFault::raiseFault(const char* psFunction, VexaTraceLogger* pTraceLogger,
                           REQUEST_CONTEXT* pRequestContext) const {
    const int nNumber = getFaultNumber(pRequestContext);
    const bool bDorn = startsWith(m_sFaultString, g_sDornPrefix);
    const bool bPrompt =
        startsWith(m_sFaultString, g_sResponsePrefix) && m_sFaultString.find(g_sUnresolvedPrompt) != std::string::npos;
    if (nNumber != g_nNativeError && nNumber != g_nNativePrompt && !bDorn && !bPrompt) {
        Brim_THROW(XMLAException::CreateSOAPFaultException(m_sFaultCode.c_str(), m_sFaultString.c_str(),
                                                           m_sDetail.c_str(), m_vErrors,
                                                           pRequestContext, pTraceLogger),
                   psFunction);
    }
    // The Dorn prefix outranks the number, so 888 with that prefix becomes 801. The prompt text
    // does not: 801 stays 801, while 0 with a prompt text becomes 888.
    const int nCode = nNumber == g_nNativeError || bDorn ? g_nNativeError : g_nNativePrompt;

    BrimIDOM_DOMImplementation::initialize();
    BrimIDOM_DOMImplementation& implementation = BrimIDOM_DOMImplementation::getInstance();
    BrimIDOM_Parser domParser(0);
    BrimIDOM_Document document = implementation.createDocument(OrmetI18Nres::getChar(3), OrmetI18Nres::getChar(3));
    const char* psNativeFaultString = m_sFaultString.c_str();
    if (!domParser.parse(psNativeFaultString, std::strlen(psNativeFaultString), document)) {
        // The fault string is the server's: when it is no document, the host gets it as text.
        Brim_THROW(XMLAException::CreateSOAPFaultException(m_sFaultCode.c_str(), psNativeFaultString,
                                                           m_sDetail.c_str(), m_vErrors,
                                                           pRequestContext, pTraceLogger),
                   psFunction);
    }
    VexException nativeFault(nCode);
    nativeFault.SetDOM(document.getDocumentElement());
    Brim_THROW(nativeFault, psFunction);
}

namespace {

bool namesLostSessionIn(std::string sText) {
    std::transform(sText.begin(), sText.end(), sText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The word and a loss phrase must both be in the text: "Session 7 has EXPIRED" matches,
    // "Session busy" and "Password expired" do not.
    if (sText.find("session") == std::string::npos) return false;
    static const char* const s_apLoss[] = {"expired", "unknown",   "not found", "cannot be found", "does not exist",
                                           "invalid", "timed out", "no longer"};
    for (const char* psLoss : s_apLoss) {
        if (sText.find(psLoss) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

bool XMLAFault::namesLostSession() const {
    // Each text is tested by itself, so "session" in the code and "expired" in the string do not
    // add up to a match.
    return namesLostSessionIn(m_sFaultCode) || namesLostSessionIn(m_sFaultString);
}
