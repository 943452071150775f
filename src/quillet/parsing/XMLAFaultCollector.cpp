/*
 * Gathers a SOAP fault piece by piece as its elements start and end, and throws it on request. The
 * start of a child element clears the text buffer or records an error's attributes, and its end
 * stores the buffered text in the fault. beginFault has to come first, because the child methods
 * write into the fault it creates. The two check methods throw what was found and return when
 * there is nothing.
 */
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

void XMLAFaultCollector::startFaultChild(const std::string& sLocalName, const XMLAttributeList& attributes,
                                         BrimByteBuffer& text) {
    if (sLocalName == m_names.m_sFaultCode || sLocalName == m_names.m_sFaultString ||
        sLocalName == m_names.m_sFaultActor) {
        // endFaultChild takes the buffer whole, so text left from an earlier element would
        // otherwise end up in this value.
        text.reset();
    } else if (sLocalName == m_names.m_sError) {
        Brim_ASSERT(m_pFault != NULL);
        m_pFault->addError(errorRecord(attributes));
    }
}

void XMLAFaultCollector::endFaultChild(const std::string& sLocalName, const BrimByteBuffer& text) {
    Brim_ASSERT(m_pFault != NULL);
    if (sLocalName == m_names.m_sFaultCode) {
        m_pFault->setFaultCode(text.getContents());
    } else if (sLocalName == m_names.m_sFaultString) {
        // The first fault string wins, even an empty one, because the flag is tested and not the
        // text. Fault code and actor are set each time they occur.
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
