/*
 * Picks the session id out of an answer's header elements and keeps it for later requests,
 * accepting only an id that isValidSessionId allows.
 */
#include "quillet/parsing/internal/XMLASessionHeader.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/parsing/internal/XMLAResponseNames.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/util/XMLAUtils.h"

#include <cstring>

XMLASessionHeader::XMLASessionHeader(REQUEST_CONTEXT* pRequestContext) : m_pRequestContext(pRequestContext) {}

bool XMLASessionHeader::isValidSessionId(const std::string& sId) {
    if (sId.empty() || sId.size() > s_nIdLimit) return false;
    for (const char c : sId) {
        // Refuses spaces, control characters and the five characters XML escapes, so "a1-B" passes
        // and "a b" fails at 0x20. Bytes above 0x7F fail whether char is signed or not.
        if (c < 0x21 || c > 0x7E || std::strchr("\"&'<>", c) != nullptr) return false;
    }
    return true;
}

void XMLASessionHeader::startHeaderChild(const XMLCh* pLocalName, const XMLCh* pUri,
                                         const XMLAttributeList& attributes) {
    // Both name and namespace must match; other header elements are ignored without error.
    if (pUri == nullptr || !xmlaIsName(pLocalName, std::string(OrmetI18Nres::getChar(2311))) ||
        !xmlaIsName(pUri, std::string(OrmetI18Nres::getChar(2034)))) {
        return;
    }
    const char* psId = XMLAUtils::findXMLAttribute(OrmetI18Nres::getChar(2313), attributes);
    if (psId == nullptr || !isValidSessionId(psId)) {
        Brim_THROW(XMLAException::CreateMalformedResponseException(
                       "The answer's Session header carries no session id that a request can send back", 0, 0,
                       m_pRequestContext, nullptr),
                   "XMLASessionHeader::startHeaderChild");
    }
    // Reached only with a valid id, so a rejected header leaves the former id in place, and a
    // later valid one replaces it.
    m_sSessionId = psId;
}
