// The transport's multipart splitter over any body: the input's first line is the answer's
// Content-Type, the rest its body, delivered in pieces. Every part is read to its end as the
// message reader reads the envelope and the attachments, through the gzip decoder when the
// part says it is gzip-encoded; some parts are left half read, as a host may leave them.
#include "FuzzSupport.h"

#include "quillet/platform/soap/PloverHeaderList.h"
#include "quillet/platform/soap/internal/PloverGzipInputStream.h"
#include "quillet/platform/soap/internal/PloverMultipartReader.h"

#include <memory>

namespace {

bool isGzip(const PloverHeaderList& headers) {
    const std::string* pEncoding = headers.find("Content-Encoding");
    return pEncoding != nullptr &&
           (PloverHeaderList::equalNames(*pEncoding, "gzip") || PloverHeaderList::equalNames(*pEncoding, "x-gzip"));
}

void readParts(const std::string& sBody, const std::string& sBoundary, size_t nVariant) {
    FuzzPieceStream source(sBody.data(), sBody.size(), 1 + nVariant % 97);
    PloverMultipartReader reader(source, sBoundary);
    const int nStep = 1 + static_cast<int>((nVariant >> 3) % 300);
    while (reader.nextPart()) {
        PloverPartInputStream part(reader, reader.getPartNumber());
        std::unique_ptr<PloverGzipInputStream> pDecoder;
        if (isGzip(reader.getPartHeaders())) pDecoder = std::make_unique<PloverGzipInputStream>(part, "fuzzed part");
        KivInputStream& content = pDecoder ? static_cast<KivInputStream&>(*pDecoder) : part;
        // Read and drop: the bytes of a part need never be held together.
        BrimByteBuffer buffer;
        const bool bHalf = ((nVariant >> 1) + static_cast<size_t>(reader.getPartNumber())) % 5 == 0;
        for (int nReads = 0; content.read(buffer, nStep) >= 0; ++nReads) {
            buffer.reset();
            if (bHalf && nReads == 2) break;
        }
        if (!reader.hasMoreParts()) break;
    }
    // Past the end every part stream reads -1 and the reader stays closed.
    PloverPartInputStream stale(reader, reader.getPartNumber());
    BrimByteBuffer buffer;
    stale.read(buffer, 16);
    reader.nextPart();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzStartLibrary();
    const std::string sInput(reinterpret_cast<const char*>(pData), nSize);
    const size_t nLineEnd = sInput.find('\n');
    if (nLineEnd == std::string::npos) return 0;
    bool bMultipart = false;
    const std::string sBoundary = PloverMultipartReader::boundaryOf(sInput.substr(0, nLineEnd), bMultipart);
    if (!bMultipart || sBoundary.empty()) return 0;
    fuzzRefusing([&] { readParts(sInput.substr(nLineEnd + 1), sBoundary, nSize); });
    return 0;
}
