/*
 * Gives the caller an HTTP answer as status, headers, a SOAP envelope stream and a sequence of
 * attachments. Body bytes are pulled from the connection on demand and pass through a stream that
 * undoes the answer's Content-Encoding. For a multipart answer one PloverMultipartReader splits
 * that stream, and each part is decoded again by its own encoding. Everything draws on the same
 * forward-moving body, so the envelope has to be read before the first attachment, and an
 * attachment before the next one.
 */
#include "quillet/platform/soap/PloverMessageReader.h"

#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/soap/PloverAttachmentReader.h"
#include "quillet/platform/soap/internal/PloverConnection.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/internal/PloverGzipInputStream.h"
#include "quillet/platform/soap/internal/PloverMultipartReader.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The answer's body as libcurl delivers it: the transfer coding undone, a content encoding not.
class PloverBodyInputStream : public KivInputStream {
public:
    PloverBodyInputStream(PloverConnection& connection, unsigned nExchange)
        : m_connection(connection), m_nExchange(nExchange) {}

    int read(BrimByteBuffer& buffer, int nMaximum) override {
        // Answered before waiting, so an empty request neither blocks nor looks like the end of
        // the body, which is -1.
        if (nMaximum <= 0) return 0;
        if (!m_connection.waitForBody(m_nExchange)) return -1;
        // The view points at bytes the connection holds, so they are appended before consumeBody
        // gives them up. With 10 bytes held and nMaximum 4, this read returns 4 and leaves 6; with
        // nMaximum 50 it returns 10 without waiting for more.
        const std::string_view held = m_connection.heldBody();
        const size_t n = std::min(held.size(), static_cast<size_t>(nMaximum));
        buffer.append(held.data(), n);
        m_connection.consumeBody(n);
        return static_cast<int>(n);
    }

private:
    PloverConnection& m_connection;
    unsigned m_nExchange;
};

std::string headerOrEmpty(const PloverHeaderList& headers, const char* psName) {
    const std::string* pValue = headers.find(psName);
    return pValue != nullptr ? *pValue : std::string();
}

// The decoding a Content-Encoding value asks for, or none. gzip and deflate (the two the
// toolkit offers) and gzip's old alias are decoded; any other encoding is refused rather than
// handed to the parser as if it were XML.
std::optional<PloverGzipInputStream::Coding> codingOf(const std::string& sEncoding, const std::string& sWhat) {
    // The whole value is compared, so a list such as "gzip, gzip" matches none of the names and is
    // refused.
    if (sEncoding.empty() || PloverHeaderList::equalNames(sEncoding, "identity")) return std::nullopt;
    if (PloverHeaderList::equalNames(sEncoding, "gzip") || PloverHeaderList::equalNames(sEncoding, "x-gzip")) {
        return PloverGzipInputStream::eGzip;
    }
    if (PloverHeaderList::equalNames(sEncoding, "deflate")) return PloverGzipInputStream::eDeflate;
    Brim_THROW(PloverException(PLOVER_MALFORMED_ANSWER, "PloverMessageReader: the " + sWhat +
                                                            " has the Content-Encoding '" + sEncoding +
                                                            "', which cannot be decoded"),
               "PloverMessageReader::codingOf");
}

// A body's or a part's content, decoded as its Content-Encoding says, in reads no larger than
// the connection holds for an unencoded body. The encoding is looked at on the first read, so
// an answer whose encoding cannot be decoded still gives its status and headers first.
class PloverContentStream : public KivInputStream {
public:
    PloverContentStream(KivInputStream& source, std::string sEncoding, std::string sWhat)
        : m_source(source), m_sEncoding(std::move(sEncoding)), m_sWhat(std::move(sWhat)) {}

    // Settles the encoding without reading content, and so can raise the PloverException of
    // codingOf.
    bool isEncoded() { return &content() != &m_source; }
    int read(BrimByteBuffer& buffer, int nMaximum) override { return content().read(buffer, nMaximum); }

private:
    KivInputStream& content() {
        if (!m_bResolved) {
            const std::optional<PloverGzipInputStream::Coding> coding = codingOf(m_sEncoding, m_sWhat);
            if (coding) {
                m_pDecoder = std::make_unique<PloverGzipInputStream>(m_source, m_sWhat, *coding,
                                                                     PloverConnection::PAUSE_THRESHOLD);
            }
            // Set after codingOf has succeeded: an encoding that cannot be decoded raises again on
            // a later read instead of letting the raw bytes through.
            m_bResolved = true;
        }
        return m_pDecoder ? static_cast<KivInputStream&>(*m_pDecoder) : m_source;
    }

    KivInputStream& m_source;
    std::string m_sEncoding;
    std::string m_sWhat;
    bool m_bResolved = false;
    std::unique_ptr<PloverGzipInputStream> m_pDecoder;
};

// One part of a multipart answer, decoded as its own Content-Encoding says.
class PloverPartContent : public KivInputStream {
public:
    // Binds to the part the reader stands at, so nextPart must have been called before. m_part is
    // declared ahead of m_content, which keeps a reference to it.
    PloverPartContent(PloverMultipartReader& reader, const std::string& sWhat)
        : m_part(reader, reader.getPartNumber()),
          m_content(m_part, headerOrEmpty(reader.getPartHeaders(), "Content-Encoding"), sWhat) {}

    bool isEncoded() { return m_content.isEncoded(); }
    int read(BrimByteBuffer& buffer, int nMaximum) override { return m_content.read(buffer, nMaximum); }

private:
    PloverPartInputStream m_part;
    PloverContentStream m_content;
};

}  // namespace

PloverMessageReader::PloverMessageReader(PloverConnection& connection, unsigned nExchange)
    : m_connection(connection),
      m_nExchange(nExchange),
      m_sStatus(connection.getStatus()),
      m_sReason(connection.getReason()),
      m_headers(connection.getHeaders()),
      m_pBody(std::make_unique<PloverBodyInputStream>(connection, nExchange)),
      m_pContent(std::make_unique<PloverContentStream>(*m_pBody, headerOrEmpty(m_headers, "Content-Encoding"),
                                                       "answer from " + connection.getUrl())) {
    bool bMultipart = false;
    // A multipart type without a boundary is not refused yet; multipart() does that, so the status
    // and headers of such an answer can still be read.
    m_sBoundary = PloverMultipartReader::boundaryOf(headerOrEmpty(m_headers, "Content-Type"), bMultipart);
    m_bMultipart = bMultipart ? 1 : 0;
}

PloverMessageReader::~PloverMessageReader() {
    // Attachment and part streams point into the multipart reader: they go first.
    m_vAttachments.clear();
    m_pEnvelope.reset();
    // Done however much of the body was read; the number tells the connection which exchange is
    // given up.
    m_connection.abandon(m_nExchange);
}

// Made on first use and then shared, since the envelope and the attachments come one after another
// from the same content stream.
PloverMultipartReader& PloverMessageReader::multipart() {
    if (!m_pMultipart) {
        if (m_sBoundary.empty()) {
            Brim_THROW(PloverException(PLOVER_MALFORMED_ANSWER,
                                       "PloverMessageReader: malformed multipart answer: its Content-Type has no boundary"),
                       "PloverMessageReader::multipart");
        }
        m_pMultipart = std::make_unique<PloverMultipartReader>(*m_pContent, m_sBoundary);
    }
    return *m_pMultipart;
}

KivInputStream* PloverMessageReader::openEnvelope() {
    // A plain answer is its own envelope. The stream stays owned by this object in both cases.
    if (!m_bMultipart) return m_pContent.get();
    // A second call without closeEnvelope in between returns the same stream, which continues
    // where reading stopped.
    if (!m_pEnvelope) {
        PloverMultipartReader& reader = multipart();
        // Part number 0 means no part has been opened yet, so the reader is moved to the first
        // one.
        if (reader.getPartNumber() == 0 && !reader.nextPart()) {
            Brim_THROW(PloverException(PLOVER_MALFORMED_ANSWER,
                                       "PloverMessageReader: malformed multipart answer: it has no parts"),
                       "PloverMessageReader::openEnvelope");
        }
        m_pEnvelope = std::make_unique<PloverPartContent>(reader, "SOAP envelope part");
    }
    return m_pEnvelope.get();
}

void PloverMessageReader::closeEnvelope(KivInputStream* pStream) {
    // Frees the part stream of a multipart answer; for a plain answer, or a pointer that is not
    // the envelope, nothing happens.
    if (pStream != nullptr && pStream == m_pEnvelope.get()) m_pEnvelope.reset();
}

int PloverMessageReader::hasMoreAttachments() {
    if (!m_bMultipart) return 0;
    PloverMultipartReader& reader = multipart();
    // The envelope comes first even when nobody read it.
    if (reader.getPartNumber() == 0 && !reader.nextPart()) return 0;
    return reader.hasMoreParts() ? 1 : 0;
}

PloverAttachmentReader* PloverMessageReader::nextAttachment() {
    // Besides checking, this call moves the reader to the envelope if it had not started, so that
    // the nextPart below lands on an attachment and not on the envelope.
    if (hasMoreAttachments() == 0) {
        Brim_THROW(PloverException(PLOVER_OUT_OF_SEQUENCE, "PloverMessageReader: the answer has no further attachment"),
                   "PloverMessageReader::nextAttachment");
    }
    PloverMultipartReader& reader = multipart();
    reader.nextPart();
    const PloverHeaderList& partHeaders = reader.getPartHeaders();
    const std::string sContentId = headerOrEmpty(partHeaders, "Content-ID");
    // Used in error texts. The envelope is part 1, so a first attachment without a Content-ID is
    // part 2 and is called "attachment 1".
    const std::string sWhat = "attachment " + (sContentId.empty() ? std::to_string(reader.getPartNumber() - 1) : sContentId);
    auto pContent = std::make_unique<PloverPartContent>(reader, sWhat);
    // Asked in a statement of its own because pContent is moved away in the next one, where the
    // order of evaluating arguments is not fixed. It reflects the part's own encoding, not a
    // compression of the whole answer. A part that cannot be decoded raises here, before an
    // attachment is recorded.
    const int bEncoded = pContent->isEncoded() ? 1 : 0;
    m_vAttachments.push_back(std::unique_ptr<PloverAttachmentReader>(new PloverAttachmentReader(
        sContentId, headerOrEmpty(partHeaders, "Content-Type"), bEncoded, std::move(pContent))));
    // The vector holds pointers, so this address stays good when later attachments make it grow.
    return m_vAttachments.back().get();
}

void PloverMessageReader::releaseAttachment(PloverAttachmentReader* pAttachment) {
    // Destroys the attachment together with its stream; a null or unknown pointer matches no entry
    // and changes nothing.
    m_vAttachments.erase(std::remove_if(m_vAttachments.begin(), m_vAttachments.end(),
                                        [pAttachment](const std::unique_ptr<PloverAttachmentReader>& p) {
                                            return p.get() == pAttachment;
                                        }),
                         m_vAttachments.end());
}

const char* PloverMessageReader::getHeader(const char* psName) const {
    if (psName == nullptr) return nullptr;
    // The status and reason are not header fields, so their special names are tried first, and
    // with exact case, unlike the header names below.
    if (std::strcmp(psName, PLOVER_FIELD_STATUS) == 0) return m_sStatus.c_str();
    if (std::strcmp(psName, PLOVER_FIELD_REASON) == 0) return m_sReason.c_str();
    const std::string* pValue = m_headers.find(psName);
    return pValue != nullptr ? pValue->c_str() : nullptr;
}
