#include "quillet/platform/soap/PloverMessageReader.h"

#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/soap/PloverAttachmentReader.h"
#include "quillet/platform/soap/internal/PloverConnection.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/internal/PloverGzipInputStream.h"
#include "quillet/platform/soap/internal/PloverMultipartReader.h"

#include <algorithm>
#include <cstring>

namespace {

// The answer's body as libcurl delivers it (transfer coding and content encoding undone).
class PloverBodyInputStream : public KivInputStream {
public:
    PloverBodyInputStream(PloverConnection& connection, unsigned nExchange)
        : m_connection(connection), m_nExchange(nExchange) {}

    int read(BrimByteBuffer& buffer, int nMaximum) override {
        if (nMaximum <= 0) return 0;
        if (!m_connection.waitForBody(m_nExchange)) return -1;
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

// One part's content, decoded when the part came gzip-encoded.
class PloverPartContent : public KivInputStream {
public:
    PloverPartContent(PloverMultipartReader& reader, bool bGzipped, const std::string& sWhat)
        : m_part(reader, reader.getPartNumber()) {
        if (bGzipped) m_pDecoder = std::make_unique<PloverGzipInputStream>(m_part, sWhat);
    }

    int read(BrimByteBuffer& buffer, int nMaximum) override {
        return m_pDecoder ? m_pDecoder->read(buffer, nMaximum) : m_part.read(buffer, nMaximum);
    }

private:
    PloverPartInputStream m_part;
    std::unique_ptr<PloverGzipInputStream> m_pDecoder;
};

// Gzip and its old alias are decoded; an encoding the toolkit cannot undo is refused rather
// than handed to the parser as if it were XML.
bool isGzipEncoded(const PloverHeaderList& partHeaders, const std::string& sWhat) {
    const std::string* pEncoding = partHeaders.find("Content-Encoding");
    if (pEncoding == nullptr || pEncoding->empty() || PloverHeaderList::equalNames(*pEncoding, "identity")) return false;
    if (PloverHeaderList::equalNames(*pEncoding, "gzip") || PloverHeaderList::equalNames(*pEncoding, "x-gzip")) return true;
    Brim_THROW(PloverException(PLOVER_MALFORMED_ANSWER, "PloverMessageReader: the " + sWhat +
                                                            " has the Content-Encoding '" + *pEncoding +
                                                            "', which cannot be decoded"),
               "PloverMessageReader::isGzipEncoded");
}

std::string headerOrEmpty(const PloverHeaderList& headers, const char* psName) {
    const std::string* pValue = headers.find(psName);
    return pValue != nullptr ? *pValue : std::string();
}

}  // namespace

PloverMessageReader::PloverMessageReader(PloverConnection& connection, unsigned nExchange)
    : m_connection(connection),
      m_nExchange(nExchange),
      m_sStatus(connection.getStatus()),
      m_sReason(connection.getReason()),
      m_headers(connection.getHeaders()),
      m_pBody(std::make_unique<PloverBodyInputStream>(connection, nExchange)) {
    bool bMultipart = false;
    m_sBoundary = PloverMultipartReader::boundaryOf(headerOrEmpty(m_headers, "Content-Type"), bMultipart);
    m_bMultipart = bMultipart ? 1 : 0;
}

PloverMessageReader::~PloverMessageReader() {
    // Attachment and part streams point into the multipart reader: they go first.
    m_vAttachments.clear();
    m_pEnvelope.reset();
    m_connection.abandon(m_nExchange);
}

PloverMultipartReader& PloverMessageReader::multipart() {
    if (!m_pMultipart) {
        if (m_sBoundary.empty()) {
            Brim_THROW(PloverException(PLOVER_MALFORMED_ANSWER,
                                       "PloverMessageReader: malformed multipart answer: its Content-Type has no boundary"),
                       "PloverMessageReader::multipart");
        }
        m_pMultipart = std::make_unique<PloverMultipartReader>(*m_pBody, m_sBoundary);
    }
    return *m_pMultipart;
}

KivInputStream* PloverMessageReader::openEnvelope() {
    if (!m_bMultipart) return m_pBody.get();
    if (!m_pEnvelope) {
        PloverMultipartReader& reader = multipart();
        if (reader.getPartNumber() == 0 && !reader.nextPart()) {
            Brim_THROW(PloverException(PLOVER_MALFORMED_ANSWER,
                                       "PloverMessageReader: malformed multipart answer: it has no parts"),
                       "PloverMessageReader::openEnvelope");
        }
        m_pEnvelope = std::make_unique<PloverPartContent>(
            reader, isGzipEncoded(reader.getPartHeaders(), "SOAP envelope part"), "SOAP envelope part");
    }
    return m_pEnvelope.get();
}

void PloverMessageReader::closeEnvelope(KivInputStream* pStream) {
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
    if (hasMoreAttachments() == 0) {
        Brim_THROW(PloverException(PLOVER_OUT_OF_SEQUENCE, "PloverMessageReader: the answer has no further attachment"),
                   "PloverMessageReader::nextAttachment");
    }
    PloverMultipartReader& reader = multipart();
    reader.nextPart();
    const PloverHeaderList& partHeaders = reader.getPartHeaders();
    const std::string sContentId = headerOrEmpty(partHeaders, "Content-ID");
    const std::string sWhat = "attachment " + (sContentId.empty() ? std::to_string(reader.getPartNumber() - 1) : sContentId);
    const bool bGzipped = isGzipEncoded(partHeaders, sWhat);
    m_vAttachments.push_back(std::unique_ptr<PloverAttachmentReader>(
        new PloverAttachmentReader(sContentId, headerOrEmpty(partHeaders, "Content-Type"), bGzipped ? 1 : 0,
                                   std::make_unique<PloverPartContent>(reader, bGzipped, sWhat))));
    return m_vAttachments.back().get();
}

void PloverMessageReader::releaseAttachment(PloverAttachmentReader* pAttachment) {
    m_vAttachments.erase(std::remove_if(m_vAttachments.begin(), m_vAttachments.end(),
                                        [pAttachment](const std::unique_ptr<PloverAttachmentReader>& p) {
                                            return p.get() == pAttachment;
                                        }),
                         m_vAttachments.end());
}

const char* PloverMessageReader::getHeader(const char* psName) const {
    if (psName == nullptr) return nullptr;
    if (std::strcmp(psName, PLOVER_FIELD_STATUS) == 0) return m_sStatus.c_str();
    if (std::strcmp(psName, PLOVER_FIELD_REASON) == 0) return m_sReason.c_str();
    const std::string* pValue = m_headers.find(psName);
    return pValue != nullptr ? pValue->c_str() : nullptr;
}
