#include "quillet/platform/soap/internal/PloverGzipInputStream.h"

#include "quillet/platform/soap/PloverException.h"

#include <algorithm>

namespace {
constexpr int COMPRESSED_BLOCK = 64 * 1024;
// 16 added to the window bits makes zlib expect (and check) the gzip wrapper; negative bits
// mean no wrapper at all.
constexpr int GZIP_WINDOW_BITS = 16 + MAX_WBITS;
constexpr int ZLIB_WINDOW_BITS = MAX_WBITS;
constexpr int RAW_WINDOW_BITS = -MAX_WBITS;

bool isGzipHeader(const unsigned char* p) { return p[0] == 0x1f && p[1] == 0x8b; }

// The two bytes a zlib stream opens with: method deflate, a window of at most 32 KiB, and a
// check that makes them a multiple of 31.
bool isZlibHeader(const unsigned char* p) {
    return (p[0] & 0x0f) == Z_DEFLATED && (p[0] >> 4) <= 7 && ((p[0] << 8) | p[1]) % 31 == 0;
}
}  // namespace

PloverGzipInputStream::PloverGzipInputStream(KivInputStream& source, std::string sWhat, Coding eCoding,
                                             size_t nMaxRead)
    : m_source(source), m_sWhat(std::move(sWhat)), m_eCoding(eCoding), m_nMaxRead(nMaxRead) {}

PloverGzipInputStream::~PloverGzipInputStream() {
    if (m_bStarted) inflateEnd(&m_zStream);
}

bool PloverGzipInputStream::start() {
    while (m_compressed.getCount() < 2 && !m_bSourceEnded) {
        if (m_source.read(m_compressed, COMPRESSED_BLOCK) < 0) m_bSourceEnded = true;
    }
    if (m_compressed.getCount() == 0) return false;

    const unsigned char* pFirst = reinterpret_cast<const unsigned char*>(m_compressed.getContents());
    const bool bHeader = m_compressed.getCount() >= 2;
    int nWindowBits = GZIP_WINDOW_BITS;
    if (bHeader && isZlibHeader(pFirst)) {
        nWindowBits = ZLIB_WINDOW_BITS;
    } else if (m_eCoding == eDeflate && !(bHeader && isGzipHeader(pFirst))) {
        nWindowBits = RAW_WINDOW_BITS;
    }
    if (inflateInit2(&m_zStream, nWindowBits) != Z_OK) {
        Brim_THROW(BrimOutOfMemoryError(0, "inflate decoder", "PloverGzipInputStream::read"), "PloverGzipInputStream::read");
    }
    m_bStarted = true;
    m_bGzipWrapper = nWindowBits == GZIP_WINDOW_BITS;
    m_zStream.next_in = reinterpret_cast<Bytef*>(m_compressed.getData());
    m_zStream.avail_in = static_cast<uInt>(m_compressed.getCount());
    return true;
}

void PloverGzipInputStream::refill() {
    while (!m_bSourceEnded) {
        m_compressed.reset();
        if (m_source.read(m_compressed, COMPRESSED_BLOCK) < 0) {
            m_bSourceEnded = true;
        } else if (m_compressed.getCount() > 0) {
            m_zStream.next_in = reinterpret_cast<Bytef*>(m_compressed.getData());
            m_zStream.avail_in = static_cast<uInt>(m_compressed.getCount());
            return;
        }
    }
}

int PloverGzipInputStream::read(BrimByteBuffer& buffer, int nMaximum) {
    if (m_bEnded) return -1;
    if (nMaximum <= 0) return 0;
    if (!m_bStarted && !start()) {
        m_bEnded = true;
        return -1;
    }
    const uInt nRoom = static_cast<uInt>(std::min(static_cast<size_t>(nMaximum), m_nMaxRead));
    const size_t nOld = buffer.getCount();
    const size_t nNeeded = nOld + nRoom;
    // Geometric growth: a caller that gathers a whole attachment in one buffer must not pay
    // for a copy of everything read so far on every call.
    if (buffer.capacity() < nNeeded) buffer.reserve(std::max(nNeeded, buffer.capacity() * 2));
    m_zStream.next_out = reinterpret_cast<Bytef*>(buffer.getData() + nOld);
    m_zStream.avail_out = nRoom;

    while (m_zStream.avail_out == nRoom) {
        // Once the source has ended the decoder is still asked: it may hold output of input it
        // has already taken, and only its own answer tells a whole stream from a cut one.
        if (m_zStream.avail_in == 0) refill();
        if (m_bStreamEnded) {
            if (m_zStream.avail_in == 0) {
                m_bEnded = true;
                break;
            }
            // gzip allows further members after the first; no other stream has anything after its end.
            if (!m_bGzipWrapper) raise("data follows the end of the compressed stream");
            inflateReset(&m_zStream);
            m_bStreamEnded = false;
        }
        const int nResult = inflate(&m_zStream, Z_NO_FLUSH);
        if (nResult == Z_STREAM_END) {
            m_bStreamEnded = true;
        } else if (nResult == Z_BUF_ERROR) {
            // No progress was possible: the decoder needs input that will not come.
            if (m_zStream.avail_in == 0 && m_bSourceEnded) raise("the compressed data ends too early");
        } else if (nResult != Z_OK) {
            raise(m_zStream.msg != nullptr ? m_zStream.msg : "the data is not compressed as its encoding says");
        }
    }
    const size_t nProduced = nRoom - m_zStream.avail_out;
    buffer.setCount(nOld + nProduced);
    if (nProduced == 0 && m_bEnded) return -1;
    return static_cast<int>(nProduced);
}

void PloverGzipInputStream::raise(const std::string& sWhy) const {
    Brim_THROW(PloverException(PLOVER_MALFORMED_ANSWER,
                               "PloverGzipInputStream: cannot decode the compressed " + m_sWhat + ": " + sWhy),
               "PloverGzipInputStream::read");
}
