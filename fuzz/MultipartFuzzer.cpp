// The transport's multipart splitter over any body: the input's first line is the answer's
// Content-Type, the rest its body, delivered in pieces. Every part is read to its end as the
// message reader reads the envelope and the attachments, through the gzip decoder when the
// part says it is gzip-encoded; some parts are left half read, as a host may leave them. The
// body is split once as it arrives in one piece and once in small pieces, with the same result.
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

// The parts as the reader splits them: each part's number and headers and, for a part read to
// its end, a hash of its content; or the error that refused the body.
std::string readParts(const std::string& sBody, const std::string& sBoundary, size_t nVariant, size_t nPiece) {
    std::string sDigest;
    const std::string sRefusal = fuzzRefusing([&] {
        FuzzPieceStream source(sBody.data(), sBody.size(), nPiece);
        PloverMultipartReader reader(source, sBoundary);
        const int nStep = 1 + static_cast<int>((nVariant >> 3) % 300);
        while (reader.nextPart()) {
            sDigest += "part " + std::to_string(reader.getPartNumber()) + ":";
            for (const auto& field : reader.getPartHeaders().getEntries()) sDigest += field.first + "=" + field.second + ";";
            PloverPartInputStream part(reader, reader.getPartNumber());
            std::unique_ptr<PloverGzipInputStream> pDecoder;
            if (isGzip(reader.getPartHeaders())) pDecoder = std::make_unique<PloverGzipInputStream>(part, "fuzzed part", PloverGzipInputStream::eGzip,
                                                                  FUZZ_MAX_DECODED_READ);
            KivInputStream& content = pDecoder ? static_cast<KivInputStream&>(*pDecoder) : part;
            // Read and drop: the bytes of a part need never be held together.
            BrimByteBuffer buffer;
            const bool bHalf = ((nVariant >> 1) + static_cast<size_t>(reader.getPartNumber())) % 5 == 0;
            uint64_t nHash = FUZZ_HASH_START;
            if (bHalf) {
                // How far three reads get depends on the pieces, so whether they meet damaged
                // content does too; the part's framing is checked when the reader moves on.
                fuzzRefusing([&] {
                    for (int nReads = 0; nReads < 3 && content.read(buffer, nStep) >= 0; ++nReads) buffer.reset();
                });
                sDigest += "left half read\n";
            } else {
                while (content.read(buffer, nStep) >= 0) {
                    nHash = fuzzHash(nHash, buffer.getContents(), buffer.getCount());
                    buffer.reset();
                }
                sDigest += " content " + std::to_string(nHash) + "\n";
            }
            if (!reader.hasMoreParts()) break;
        }
        // Past the end every part stream reads -1 and the reader stays closed.
        PloverPartInputStream stale(reader, reader.getPartNumber());
        BrimByteBuffer buffer;
        sDigest += "after the end " + std::to_string(stale.read(buffer, 16));
        sDigest += reader.nextPart() ? " another part" : "";
    });
    // Where in the body broken framing is noticed may depend on the pieces; that it is, may not.
    return sRefusal.empty() ? sDigest : sRefusal;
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
    const std::string sBody = sInput.substr(nLineEnd + 1);
    fuzzExpectSame(readParts(sBody, sBoundary, nSize, sBody.size() + 1), readParts(sBody, sBoundary, nSize, 1 + nSize % 97));
    return 0;
}
