// What an answer reports about failure, gathered while it is parsed: its SOAP Fault (into an
// XMLAFault record), whether it carries an XMLA Exception element, and the Error records of its
// XMLA Messages section. XMLAAnswerHandler keeps one for every answer handler and feeds it
// the Fault's children and the Messages' Error elements; nothing is raised during the parse.
// Afterwards the connector asks the handler, which asks this: checkForFaults raises the fault,
// then checkForException raises the server exception with the Messages' records.
#pragma once

#include "quillet/errors/XMLAErrorMessage.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/platform/trace/VexaRequestContext.h"
#include "quillet/util/XMLAttributeList.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class BrimByteBuffer;
class VexaTraceLogger;
struct XMLAResponseNames;

class XMLAFaultCollector {
public:
    explicit XMLAFaultCollector(const XMLAResponseNames& names) : m_names(names) {}

    // At every Fault element: the record is made at the first.
    void beginFault();
    // An element inside the Fault starts: the fault texts are collected afresh; an Error element
    // becomes one of the fault's records. Inside the detail only a description element (the
    // first) and Error elements count.
    void startFaultChild(const std::string& sLocalName, const XMLAttributeList& attributes, BrimByteBuffer& text);
    // An element inside the Fault ends: the collected text becomes the fault code, the first
    // fault string or the fault actor; the detail's description element, or else the detail's
    // whole text, becomes the fault's detail.
    void endFaultChild(const std::string& sLocalName, const BrimByteBuffer& text);

    // The most of a detail text the fault keeps: a server may send its whole stack trace.
    static constexpr size_t s_nDetailLimit = 2048;
    // An Error element of the Messages section.
    void addMessagesError(const XMLAttributeList& attributes) { m_vErrors.push_back(errorRecord(attributes)); }
    void noteException() { m_bExceptionSeen = 1; }

    void checkForFaults(const char* psFunction, VexaTraceLogger* pTraceLogger, REQUEST_CONTEXT* pRequestContext) const;
    void checkForException(const char* psFunction, VexaTraceLogger* pTraceLogger,
                           REQUEST_CONTEXT* pRequestContext) const;

    std::unique_ptr<XMLAFault> m_pFault;
    int m_bExceptionSeen = 0;
    int m_bFaultStringSet = 0;
    std::vector<XMLAErrorMessage> m_vErrors;

private:
    // The ErrorCode, Description, Source and HelpFile attributes; absent ones stay empty.
    XMLAErrorMessage errorRecord(const XMLAttributeList& attributes) const;

    const XMLAResponseNames& m_names;
    // How deep the parse is inside the Fault's detail (0 outside it, 1 in the detail element),
    // and the depth of the description element being read (0 when none is).
    unsigned m_nDetailDepth = 0;
    unsigned m_nDescriptionDepth = 0;
    int m_bDescriptionSeen = 0;
};
