// One outgoing SOAP request of a toolkit session. The connector opens the body with the
// request's SOAP action, writes the rendered envelope into the stream it gets, and closes the
// body, which posts the request: a POST with Content-Type "text/xml; charset=utf-8", the
// SOAPAction header (the action in double quotes), the session's headers and this request's
// own. Made by PloverSession::createRequest, given back with releaseRequest.
#pragma once

#include "quillet/platform/soap/PloverHeaderList.h"
#include "quillet/platform/base/QuilletExport.h"

#include <memory>
#include <string>

class KivOutputStream;
class KivMemoryOutputStream;
class PloverConnection;

class QUILLET_API PloverMessageWriter {
public:
    ~PloverMessageWriter();
    PloverMessageWriter(const PloverMessageWriter&) = delete;
    PloverMessageWriter& operator=(const PloverMessageWriter&) = delete;

    // The stream the envelope is written to; it belongs to the writer.
    KivOutputStream* openBody(const char* psSoapAction);
    // Completes the request and hands it to the connection; the answer comes from getResponse.
    // A SOAP action holding a line break or another control character raises PloverException
    // before anything is sent, and leaves the connection as it was.
    void closeBody(KivOutputStream* pStream);
    // A header for this request only; it wins over a session header of the same name. A name
    // that is not an HTTP token or a value with a control character raises PloverException.
    void setHeader(const char* psName, const char* psValue);

private:
    friend class PloverHttpSession;
    PloverMessageWriter(PloverConnection& connection, const PloverHeaderList& sessionHeaders);

    PloverConnection& m_connection;
    const PloverHeaderList& m_sessionHeaders;
    PloverHeaderList m_headers;
    std::string m_sSoapAction;
    std::unique_ptr<KivMemoryOutputStream> m_pBody;
};
