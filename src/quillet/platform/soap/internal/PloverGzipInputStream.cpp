#include "quillet/platform/soap/internal/PloverGzipInputStream.h"

#include "quillet/platform/soap/PloverException.h"

#include <algorithm>

namespace {
constexpr int COMPRESSED_BLOCK = 64 * 1024;
// 16 added to the window bits makes zlib expect (and check) the gzip wrapper.
constexpr int GZIP_WINDOW_BITS = 16 + MAX_WBITS;
}  // namespace

PloverGzipInputStream::PloverGzipInputStream(KivInputStream& source, std::string sWhat)
    : m_source(source), m_sWhat(std::move(sWhat)) {
    if (inflateInit2(&m_zStream, GZIP_WINDOW_BITS) != Z_OK) {
        Brim_THROW(BrimOutOfMemoryError(0, "gzip decoder", "PloverGzipInputStream::PloverGzipInputStream"),
                   "PloverGzipInputStream::PloverGzipInputStream");
    }
}

PloverGzipInputStream::~PloverGzipInputStream() { inflateEnd(&m_zStream); }

int PloverGzipInputStream::read(BrimByteBuffer& buffer, int nMaximum) {
    if (m_bEnded) return -1;
    if (nMaximum <= 0) return 0;
    const size_t nOld = buffer.getCount();
    const size_t nNeeded = nOld + static_cast<size_t>(nMaximum);
    // Geometric growth: a caller that gathers a whole attachment in one buffer must not pay
    // for a copy of everything read so far on every call.
    if (buffer.capacity() < nNeeded) buffer.reserve(std::max(nNeeded, buffer.capacity() * 2));
    m_zStream.next_out = reinterpret_cast<Bytef*>(buffer.getData() + nOld);
    m_zStream.avail_out = static_cast<uInt>(nMaximum);

    while (m_zStream.avail_out == static_cast<uInt>(nMaximum)) {
        if (m_zStream.avail_in == 0) {
            if (m_bSourceEnded) raise("the compressed data ends too early");
            m_compressed.reset();
            if (m_source.read(m_compressed, COMPRESSED_BLOCK) < 0) {
                m_bSourceEnded = true;
                continue;
            }
            m_zStream.next_in = reinterpret_cast<Bytef*>(m_compressed.getData());
            m_zStream.avail_in = static_cast<uInt>(m_compressed.getCount());
        }
        const int nResult = inflate(&m_zStream, Z_NO_FLUSH);
        if (nResult == Z_STREAM_END) {
            m_bEnded = true;
            break;
        }
        if (nResult != Z_OK && nResult != Z_BUF_ERROR) {
            raise(m_zStream.msg != nullptr ? m_zStream.msg : "the data is not gzip");
        }
    }
    const size_t nProduced = static_cast<size_t>(nMaximum) - m_zStream.avail_out;
    buffer.setCount(nOld + nProduced);
    if (nProduced == 0 && m_bEnded) return -1;
    return static_cast<int>(nProduced);
}

void PloverGzipInputStream::raise(const std::string& sWhy) const {
    Brim_THROW(PloverException(PLOVER_MALFORMED_ANSWER,
                               "PloverGzipInputStream: cannot decode the gzip-encoded " + m_sWhat + ": " + sWhy),
               "PloverGzipInputStream::read");
}
