// The answer to one posted request. getResponse makes it as soon as the status line and the
// headers have arrived; the body is then pulled through openEnvelope's stream while it
// streams in, so memory stays flat whatever the answer's size. A multipart/related answer
// (SOAP with attachments) gives its first part as the envelope and the other parts, in order,
// as attachments; a plain answer has none. Given back with PloverSession::releaseResponse;
// giving it back before the body was read to the end closes the connection.
//
// A body or a part sent with Content-Encoding gzip or deflate is decoded on the way, in
// memory as flat as a plain one; a compressed body that is damaged or stops early raises
// PloverException like a broken connection, and one in any other encoding is refused the
// same way when it is first read.
#pragma once

#include "quillet/platform/soap/PloverHeaderList.h"
#include "quillet/platform/base/QuilletExport.h"

#include <memory>
#include <string>
#include <vector>

class KivInputStream;
class PloverAttachmentReader;
class PloverConnection;
class PloverMultipartReader;

// Field names getHeader answers with the status line's parts rather than a header; no HTTP
// header name can begin with a colon, so they never hide a real field.
inline constexpr const char* PLOVER_FIELD_STATUS = ":status";
inline constexpr const char* PLOVER_FIELD_REASON = ":reason";

class QUILLET_API PloverMessageReader {
public:
    ~PloverMessageReader();
    PloverMessageReader(const PloverMessageReader&) = delete;
    PloverMessageReader& operator=(const PloverMessageReader&) = delete;

    // The SOAP envelope: the whole body, or the root part of a multipart answer. Owned by the reader.
    KivInputStream* openEnvelope();
    void closeEnvelope(KivInputStream* pStream);

    int hasAttachments() const { return m_bMultipart; }
    // Skips what is left of the envelope or of the current attachment to see whether another part follows.
    int hasMoreAttachments();
    PloverAttachmentReader* nextAttachment();
    void releaseAttachment(PloverAttachmentReader* pAttachment);

    // PLOVER_FIELD_STATUS gives the status code text ("200"), PLOVER_FIELD_REASON the reason
    // phrase; any other name the answer's header of that name, or null when it has none.
    const char* getHeader(const char* psName) const;

private:
    friend class PloverHttpSession;
    PloverMessageReader(PloverConnection& connection, unsigned nExchange);
    PloverMultipartReader& multipart();

    PloverConnection& m_connection;
    unsigned m_nExchange;
    std::string m_sStatus;
    std::string m_sReason;
    PloverHeaderList m_headers;
    int m_bMultipart = 0;
    std::string m_sBoundary;
    std::unique_ptr<KivInputStream> m_pBody;
    std::unique_ptr<KivInputStream> m_pContent;
    std::unique_ptr<PloverMultipartReader> m_pMultipart;
    std::unique_ptr<KivInputStream> m_pEnvelope;
    std::vector<std::unique_ptr<PloverAttachmentReader>> m_vAttachments;
};
