// The transport's gzip decoder over any compressed bytes, pulled in pieces of a size the
// input's length picks, the decoded bytes dropped as they come (a decoded answer is parsed
// while it streams, never held whole).
#include "FuzzSupport.h"

#include "quillet/platform/soap/internal/PloverGzipInputStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzStartLibrary();
    FuzzPieceStream source(reinterpret_cast<const char*>(pData), nSize, 1 + nSize % 127);
    const int nStep = 1 + static_cast<int>((nSize >> 2) % 4096);
    fuzzRefusing([&] {
        PloverGzipInputStream decoder(source, "fuzzed attachment");
        BrimByteBuffer buffer;
        while (decoder.read(buffer, nStep) >= 0) buffer.reset();
        // The end stays the end.
        if (decoder.read(buffer, nStep) != -1) __builtin_trap();
    });
    return 0;
}
