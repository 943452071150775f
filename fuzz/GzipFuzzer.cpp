// The transport's gzip decoder over any compressed bytes, pulled once in one piece and once in
// pieces of a size the input's length picks, with the same result; the decoded bytes are
// dropped as they come (a decoded answer is parsed while it streams, never held whole).
#include "FuzzSupport.h"

#include "quillet/platform/soap/internal/PloverGzipInputStream.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A hash of the decoded bytes, or the error that stopped the decoding.
std::string decode(const uint8_t* pData, size_t nSize, size_t nPiece) {
    uint64_t nHash = FUZZ_HASH_START;
    FuzzPieceStream source(reinterpret_cast<const char*>(pData), nSize, nPiece);
    const int nStep = 1 + static_cast<int>((nSize >> 2) % 4096);
    const std::string sRefusal = fuzzRefusing([&] {
        // Either named coding, each with the transport's bound on one read.
        const PloverGzipInputStream::Coding eCoding =
            (nSize & 1) != 0 ? PloverGzipInputStream::eGzip : PloverGzipInputStream::eDeflate;
        PloverGzipInputStream decoder(source, "fuzzed attachment", eCoding, FUZZ_MAX_DECODED_READ);
        BrimByteBuffer buffer;
        while (decoder.read(buffer, nStep) >= 0) {
            if (buffer.getCount() > FUZZ_MAX_DECODED_READ) {
                std::fprintf(stderr, "one read handed out more than its bound\n");
                std::abort();
            }
            nHash = fuzzHash(nHash, buffer.getContents(), buffer.getCount());
            buffer.reset();
        }
        if (decoder.read(buffer, nStep) != -1) {
            std::fprintf(stderr, "the decoder read on after its end\n");
            std::abort();
        }
    });
    // Where in the stream damage is noticed may depend on the pieces; that it is, may not.
    return sRefusal.empty() ? std::to_string(nHash) : sRefusal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzStartLibrary();
    fuzzExpectSame(decode(pData, nSize, nSize + 1), decode(pData, nSize, 1 + nSize % 127));
    return 0;
}
