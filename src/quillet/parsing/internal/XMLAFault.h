// XMLAFault: the SOAP Fault of one answer, as XMLAAnswerHandler collects
// it (fault code, first fault string, fault actor, the description in its detail, the XMLA Error
// records inside the Fault),
// and the one place that turns it into the exception the host receives. An ordinary fault
// becomes the SOAP-fault exception with one message per Error record. A native fault, in which
// the server's query engine passes back an XML document of its own in the fault string (an
// unresolved prompt, or its error 801), becomes an exception coded 801 or 888 that carries that
// document as a DOM tree for the host to read.
#pragma once

#include "quillet/errors/XMLAErrorMessage.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <string>
#include <vector>

class VexaTraceLogger;

class QUILLET_API XMLAFault {
public:
    void setFaultCode(const char* psFaultCode) { m_sFaultCode = psFaultCode; }
    void setFaultString(const char* psFaultString) { m_sFaultString = psFaultString; }
    void setFaultActor(const char* psFaultActor) { m_sFaultActor = psFaultActor; }
    void addError(const XMLAErrorMessage& error) { m_vErrors.push_back(error); }
    // The server's own description of the failure from the fault's detail, already bounded.
    void setDetail(std::string sDetail) { m_sDetail = std::move(sDetail); }

    const std::string& getFaultCode() const { return m_sFaultCode; }
    const std::string& getFaultString() const { return m_sFaultString; }
    const std::string& getFaultActor() const { return m_sFaultActor; }
    const std::string& getDetail() const { return m_sDetail; }
    const std::vector<XMLAErrorMessage>& getErrors() const { return m_vErrors; }

    // The fault's number: the text after the first "#" of the fault code (the whole code when it
    // has none) read as an integer; 0 when that is no number.
    int getFaultNumber(REQUEST_CONTEXT* pRequestContext) const;
    // Whether the fault says the request's session is gone: its fault code or fault string
    // names the session ("session", in any case) together with a word of loss ("expired",
    // "unknown", "not found", "cannot be found", "does not exist", "invalid", "timed out", "no
    // longer"). Only then does the connector begin a new session for a request that reads; a
    // fault about anything else, or one that merely mentions a session, is the host's news.
    bool namesLostSession() const;
    // Raises the fault's exception with psFunction as the raising function; never returns.
    [[noreturn]] void raiseFault(const char* psFunction, VexaTraceLogger* pTraceLogger,
                                 REQUEST_CONTEXT* pRequestContext) const;

private:
    std::string m_sFaultCode;
    std::string m_sFaultString;
    std::string m_sFaultActor;
    std::string m_sDetail;
    std::vector<XMLAErrorMessage> m_vErrors;
};
