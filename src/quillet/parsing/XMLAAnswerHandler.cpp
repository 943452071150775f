/*
 * Sorts the parser's events into those of the SOAP envelope and those of the answer's own content,
 * by one place value that starts at Outside. Element starts move it into the Header, the root or a
 * Fault, and the ends of the Header, Messages and Fault move it on; the derived handler reports
 * the start of Messages and the root's end itself. What the envelope holds goes to the fault
 * collector and the session header, and the check methods are called after the parse.
 */
#include "quillet/parsing/XMLAAnswerHandler.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/util/XMLAUtils.h"

XERCES_CPP_NAMESPACE_USE

XMLAAnswerHandler::XMLAAnswerHandler(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext)
    : m_pConverter(&converter), m_pRequestContext(pRequestContext), m_faults(m_names), m_session(pRequestContext) {}

void XMLAAnswerHandler::convertAttributes(const Attributes& attributes) {
    try {
        XMLAUtils::convertXMLAttributes(*m_pConverter, m_bufScratch, attributes, m_vAttributes, m_pRequestContext, 0);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAAnswerHandler::startEnvelopeElement");
    }
}

const std::string& XMLAAnswerHandler::narrowName(const XMLCh* pLocalName) {
    m_sLocalName = xmlaNarrowName(*m_pConverter, pLocalName, m_bufScratch, m_pRequestContext);
    // The copy outlives the next conversion into m_bufScratch, but a second call replaces it.
    return m_sLocalName;
}

XMLAAnswerHandler::Step XMLAAnswerHandler::startEnvelopeElement(const XMLCh* uri, const XMLCh* localname,
                                                                const XMLCh* qname, const Attributes& attributes) {
    // A Fault may come anywhere, also in the middle of the content the server was writing.
    if (m_names.m_fault.matches(localname, uri, qname)) {
        m_ePlace = InFault;
        m_faults.beginFault();
        return EnvelopeElement;
    }
    // Tested before the place, so an Exception inside the root's content is noted too and never
    // reaches the derived handler as content.
    if (xmlaIsName(localname, m_names.m_sException)) {
        m_faults.noteException();
        return EnvelopeElement;
    }
    switch (m_ePlace) {
        case InContent:
            return ContentElement;
        case InFault:
            convertAttributes(attributes);
            m_faults.startFaultChild(narrowName(localname), m_vAttributes, m_bufText);
            break;
        case Outside:
            if (m_names.m_header.matches(localname, uri, qname)) {
                m_ePlace = InHeader;
            } else if (m_names.m_root.matches(localname, uri, qname)) {
                m_ePlace = InContent;
                return RootStarted;
            }
            break;
        case InHeader:
            convertAttributes(attributes);
            m_session.startHeaderChild(localname, uri, m_vAttributes);
            break;
        case InMessages:
            if (xmlaIsName(localname, m_names.m_sError)) {
                convertAttributes(attributes);
                m_faults.addMessagesError(m_vAttributes);
            }
            break;
    }
    return EnvelopeElement;
}

bool XMLAAnswerHandler::endEnvelopeElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname) {
    // An Exception element is noted instead of started, so its end belongs to no element.
    if (xmlaIsName(localname, m_names.m_sException)) return true;
    switch (m_ePlace) {
        case InContent:
            // The root's own end also gives false; the place stays InContent until the handler
            // calls leaveRoot.
            return false;
        case InFault:
            if (m_names.m_fault.matches(localname, uri, qname)) {
                // A Fault met inside the root does not lead back to the content: the ends that
                // follow count as outside, so a half-read row is not finished.
                m_ePlace = Outside;
            } else {
                m_faults.endFaultChild(narrowName(localname), m_bufText);
            }
            break;
        case InHeader:
            if (m_names.m_header.matches(localname, uri, qname)) m_ePlace = Outside;
            break;
        case InMessages:
            // Messages sits among the root's children, so its end resumes the content and the
            // handler still sees the root's end.
            if (xmlaIsName(localname, m_names.m_sMessages)) m_ePlace = InContent;
            break;
        case Outside:
            break;
    }
    return true;
}

bool XMLAAnswerHandler::envelopeCharacters(const XMLCh* chars, XMLSize_t length) {
    if (m_ePlace == InContent) return false;
    // Text in the Header, in Messages or outside the root is reported as handled and dropped; only
    // a Fault's text is gathered.
    if (m_ePlace != InFault) return true;
    try {
        xmlaAppendText(*m_pConverter, chars, length, m_bufText, m_bufScratch, m_pRequestContext);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAAnswerHandler::envelopeCharacters");
    }
    return true;
}

void XMLAAnswerHandler::checkForFaults(const char* psFunction, VexaTraceLogger* pTraceLogger) {
    m_faults.checkForFaults(psFunction, pTraceLogger, m_pRequestContext);
}

void XMLAAnswerHandler::checkForException(const char* psFunction, VexaTraceLogger* pTraceLogger) {
    m_faults.checkForException(psFunction, pTraceLogger, m_pRequestContext);
}
