// XMLAAnswerHandler: what the Discover, tabular and Execute response handlers read alike around
// their content: the SOAP Header's Session block, a SOAP Fault, an XMLA Exception element and the
// Error records of a Messages section, gathered (not raised) while the answer is parsed; the
// connector calls checkForFaults and checkForException afterwards. A handler passes each SAX
// call here first and reads an element itself only when it lies inside the answer's root.
#pragma once

#include "quillet/parsing/internal/XMLAFaultCollector.h"
#include "quillet/parsing/internal/XMLAResponseNames.h"
#include "quillet/parsing/internal/XMLASessionHeader.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"
#include "quillet/util/XMLAttributeList.h"

#include <xercesc/sax2/DefaultHandler.hpp>

#include <string>
#include <vector>

class I18NConverter;
class VexaTraceLogger;

class QUILLET_API XMLAAnswerHandler : public XERCES_CPP_NAMESPACE::DefaultHandler {
public:
    // Where the parse stands: before or after the root (the Body and the Envelope around it), in
    // the Fault, in the Header, in the root's content (the handler's own), in a Messages section.
    enum Place { Outside, InFault, InHeader, InContent, InMessages };

    // Raise the answer's SOAP fault, then its server exception, with psFunction (the connector
    // operation) as the raising function; nothing when the answer reported neither.
    void checkForFaults(const char* psFunction, VexaTraceLogger* pTraceLogger);
    void checkForException(const char* psFunction, VexaTraceLogger* pTraceLogger);

    Place getPlace() const { return m_ePlace; }
    // Null when the answer had no Fault.
    const XMLAFault* getFault() const { return m_faults.m_pFault.get(); }
    int isExceptionSeen() const { return m_faults.m_bExceptionSeen; }
    // The Error records of the Messages section.
    const std::vector<XMLAErrorMessage>& getErrors() const { return m_faults.m_vErrors; }
    // The id of the answer's Session header, empty without one.
    const std::string& getSessionId() const { return m_session.getSessionId(); }

protected:
    XMLAAnswerHandler(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext);

    // What startEnvelopeElement made of an element.
    enum Step {
        // The envelope's own element (a Fault and what it holds, an Exception, the Header and
        // what it holds, a Messages' record, an element outside the root): nothing more to do.
        EnvelopeElement,
        // The answer's root: the handler begins its content.
        RootStarted,
        // An element of the root's content, for the handler to read.
        ContentElement
    };
    Step startEnvelopeElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname,
                              const XERCES_CPP_NAMESPACE::Attributes& attributes);
    // Whether the ending element was the envelope's; false for an element of the content. The
    // end of a noted Exception counts as the envelope's, so a handler counting depth skips it.
    bool endEnvelopeElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname);
    // Whether the text was the envelope's (a Fault's) or lies outside the content.
    bool envelopeCharacters(const XMLCh* chars, XMLSize_t length);
    // The handler met the Messages section among the root's children; it ends by itself.
    void enterMessages() { m_ePlace = InMessages; }
    // The handler met the root's end.
    void leaveRoot() { m_ePlace = Outside; }

    const XMLAResponseNames m_names;
    I18NConverter* m_pConverter;
    REQUEST_CONTEXT* m_pRequestContext;

private:
    void convertAttributes(const XERCES_CPP_NAMESPACE::Attributes& attributes);
    const std::string& narrowName(const XMLCh* pLocalName);

    Place m_ePlace = Outside;
    XMLAFaultCollector m_faults;
    XMLASessionHeader m_session;
    // The Fault's texts, its children's names and the attributes of the element started last.
    BrimByteBuffer m_bufText{256};
    BrimByteBuffer m_bufScratch{256};
    std::string m_sLocalName;
    XMLAttributeList m_vAttributes;
};
