// XMLASessionHeader: the Session block of an answer's SOAP Header, read by XMLAAnswerHandler for
// every answer handler alike. A server that began a session at the request's BeginSession
// names it there, and echoes it on the answers of the requests sent within it. The id is sent
// back in the Header of every later request, so one that XML or an HTTP header could not carry
// as it stands is refused as a malformed answer while the answer is read.
#pragma once

#include "quillet/platform/trace/VexaRequestContext.h"
#include "quillet/util/XMLAttributeList.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <string>

class XMLASessionHeader {
public:
    explicit XMLASessionHeader(REQUEST_CONTEXT* pRequestContext);

    // An element inside the SOAP Header starts; only the Session element of the XMLA namespace
    // counts, and its SessionId attribute is then required.
    void startHeaderChild(const XMLCh* pLocalName, const XMLCh* pUri, const XMLAttributeList& attributes);
    // The id of the answer's Session block, empty when it had none.
    const std::string& getSessionId() const { return m_sSessionId; }

    // The longest id kept: the ids servers make are short (a GUID has 36 characters).
    static constexpr size_t s_nIdLimit = 256;
    // Whether the id is one the connector writes into a request as it stands: 1 to s_nIdLimit
    // visible ASCII characters, none of them one that XML escapes.
    static bool isValidSessionId(const std::string& sId);

private:
    REQUEST_CONTEXT* m_pRequestContext;
    std::string m_sSessionId;
};
