/*
 * Collects one request's envelope in memory and posts it in a single step when the body is closed.
 * The connection sees nothing between openBody and closeBody, so the full body length is known
 * before the exchange starts.
 */
#include "quillet/platform/soap/PloverMessageWriter.h"

#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/soap/internal/PloverConnection.h"
#include "quillet/platform/soap/PloverException.h"

namespace {
// A rendered request is a few kilobytes; the stream grows in steps of this size when it is not.
constexpr size_t BODY_BLOCK = 64 * 1024;
}  // namespace

PloverMessageWriter::PloverMessageWriter(PloverConnection& connection, const PloverHeaderList& sessionHeaders)
    : m_connection(connection), m_sessionHeaders(sessionHeaders) {}

PloverMessageWriter::~PloverMessageWriter() = default;

KivOutputStream* PloverMessageWriter::openBody(const char* psSoapAction) {
    Brim_ASSERT_NAMED(!m_pBody, "the body of this request is already open");
    // A null action becomes an empty one, which is sent as a bare pair of quotes.
    m_sSoapAction = psSoapAction != nullptr ? psSoapAction : "";
    m_pBody = std::make_unique<KivMemoryOutputStream>(BODY_BLOCK, BODY_BLOCK);
    return m_pBody.get();
}

void PloverMessageWriter::closeBody(KivOutputStream* pStream) {
    Brim_ASSERT_NAMED(m_pBody && pStream == m_pBody.get(), "closeBody takes the stream openBody gave");
    // Later sets win: this request's headers replace session headers of the same name, and
    // Content-Type and SOAPAction come last so that neither list can change them.
    PloverHeaderList headers = m_sessionHeaders;
    for (const PloverHeaderList::Entry& entry : m_headers.getEntries()) headers.set(entry.first, entry.second);
    headers.set("Content-Type", "text/xml; charset=utf-8");
    headers.set("SOAPAction", "\"" + m_sSoapAction + "\"");
    m_connection.start(headers, std::string(m_pBody->getContents(), m_pBody->getCount()));
    m_pBody.reset();
}

void PloverMessageWriter::setHeader(const char* psName, const char* psValue) {
    m_headers.set(psName != nullptr ? psName : "", psValue != nullptr ? psValue : "");
}
