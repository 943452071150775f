#include "quillet/parsing/internal/XMLAFaultCollector.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/internal/XMLAResponseNames.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/util/XMLAUtils.h"

#include <exception>

void XMLAFaultCollector::beginFault() {
    // A repeated call keeps the existing fault with everything already collected in it.
    if (m_pFault) return;
    try {
        m_pFault = std::make_unique<XMLAFault>();
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAFaultCollector::beginFault");
    }
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The detail as one line: runs of blanks and line breaks become one blank, none at either end.
// A text beyond the limit is cut at a character boundary and ends in "...".
std::string detailLine(const char* psText, size_t nLength, size_t nLimit) {
    std::string sLine;
    bool bBlank = false;
    for (size_t i = 0; i < nLength && sLine.size() <= nLimit; ++i) {
        if (isBlank(psText[i])) {
            bBlank = !sLine.empty();
            continue;
        }
        if (bBlank) sLine += ' ';
        bBlank = false;
        sLine += psText[i];
    }
    if (sLine.size() <= nLimit) return sLine;
    size_t nCut = nLimit;
    // Back off over UTF-8 continuation bytes, so that no character is cut in two.
    while (nCut > 0 && (static_cast<unsigned char>(sLine[nCut]) & 0xC0) == 0x80) --nCut;
    sLine.resize(nCut);
    sLine += "...";
    return sLine;
}

}  // namespace

void XMLAFaultCollector::startFaultChild(const std::string& sLocalName, const XMLAttributeList& attributes,
                                         BrimByteBuffer& text) {
    if (m_nDetailDepth > 0) {
        ++m_nDetailDepth;
        if (sLocalName == m_names.m_sError) {
            Brim_ASSERT(m_pFault != NULL);
            m_pFault->addError(errorRecord(attributes));
        } else if (sLocalName == m_names.m_sDetailDescription && m_nDescriptionDepth == 0 &&
                   m_bDescriptionSeen == 0) {
            m_nDescriptionDepth = m_nDetailDepth;
            text.reset();
        }
        return;
    }
    if (sLocalName == m_names.m_sDetail) {
        m_nDetailDepth = 1;
        text.reset();
    } else if (sLocalName == m_names.m_sFaultCode || sLocalName == m_names.m_sFaultString ||
               sLocalName == m_names.m_sFaultActor) {
        text.reset();
    } else if (sLocalName == m_names.m_sError) {
        Brim_ASSERT(m_pFault != NULL);
        m_pFault->addError(errorRecord(attributes));
    }
}

void XMLAFaultCollector::endFaultChild(const std::string& sLocalName, const BrimByteBuffer& text) {
    Brim_ASSERT(m_pFault != NULL);
    // The handlers note an Exception element instead of passing its start on, so its end must
    // not count as the end of an element of the detail.
    if (sLocalName == m_names.m_sException) return;
    if (m_nDetailDepth > 0) {
        // The first description met wins; a detail without one gives its whole text, so that a
        // server writing plain text there is heard too (Error records have no text).
        const bool bDescriptionEnd = m_nDetailDepth == m_nDescriptionDepth;
        if ((bDescriptionEnd || (m_nDetailDepth == 1 && m_bDescriptionSeen == 0)) && m_pFault->getDetail().empty()) {
            m_pFault->setDetail(detailLine(text.getContents(), text.getCount(), s_nDetailLimit));
        }
        if (bDescriptionEnd) {
            m_nDescriptionDepth = 0;
            m_bDescriptionSeen = 1;
        }
        --m_nDetailDepth;
        return;
    }
    if (sLocalName == m_names.m_sFaultCode) {
        m_pFault->setFaultCode(text.getContents());
    } else if (sLocalName == m_names.m_sFaultString) {
        if (m_bFaultStringSet == 0) m_pFault->setFaultString(text.getContents());
        m_bFaultStringSet = 1;
    } else if (sLocalName == m_names.m_sFaultActor) {
        m_pFault->setFaultActor(text.getContents());
    }
}

XMLAErrorMessage XMLAFaultCollector::errorRecord(const XMLAttributeList& attributes) const {
    XMLAErrorMessage error;
    // A null result means the attribute is absent; the field then keeps its default value.
    if (const char* psValue = XMLAUtils::findXMLAttribute(m_names.m_sErrorCode.c_str(), attributes)) {
        error.m_sErrorCode = psValue;
    }
    if (const char* psValue = XMLAUtils::findXMLAttribute(m_names.m_sDescription.c_str(), attributes)) {
        error.m_sDescription = psValue;
    }
    if (const char* psValue = XMLAUtils::findXMLAttribute(m_names.m_sSource.c_str(), attributes)) {
        error.m_sSource = psValue;
    }
    if (const char* psValue = XMLAUtils::findXMLAttribute(m_names.m_sHelpFile.c_str(), attributes)) {
        error.m_sHelpFile = psValue;
    }
    return error;
}

void XMLAFaultCollector::checkForFaults(const char* psFunction, VexaTraceLogger* pTraceLogger,
                                        REQUEST_CONTEXT* pRequestContext) const {
    if (m_pFault) m_pFault->raiseFault(psFunction, pTraceLogger, pRequestContext);
}

void XMLAFaultCollector::checkForException(const char* psFunction, VexaTraceLogger* pTraceLogger,
                                           REQUEST_CONTEXT* pRequestContext) const {
    if (m_bExceptionSeen == 0) return;
    // These are the collector's own errors, separate from those startFaultChild adds to the fault.
    Brim_THROW(XMLAException::CreateServerException(m_vErrors, pRequestContext, pTraceLogger), psFunction);
}
