// The multipart splitter and the gzip decoder of the SOAP toolkit, fed in pieces of every size
// so that boundaries, header blocks and compressed blocks fall across reads at every offset.
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/internal/PloverGzipInputStream.h"
#include "quillet/platform/soap/internal/PloverMultipartReader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Hands out its text at most nPiece bytes per read, as a network would.
class PieceStream : public KivInputStream {
public:
    PieceStream(std::string sText, size_t nPiece) : m_sText(std::move(sText)), m_nPiece(nPiece) {}
    int read(BrimByteBuffer& buffer, int nMaximum) override {
        if (m_nOffset == m_sText.size()) return -1;
        const size_t n = std::min({m_nPiece, static_cast<size_t>(nMaximum), m_sText.size() - m_nOffset});
        buffer.append(m_sText.data() + m_nOffset, n);
        m_nOffset += n;
        return static_cast<int>(n);
    }

private:
    std::string m_sText;
    size_t m_nPiece;
    size_t m_nOffset = 0;
};

std::string readAll(PloverMultipartReader& reader, int nStep) {
    BrimByteBuffer buffer;
    while (reader.readPart(buffer, nStep) >= 0) {
    }
    return std::string(buffer.getContents(), buffer.getCount());
}

std::string gzipped(const std::string& sText) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string sOut(deflateBound(&stream, sText.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sText.data()));
    stream.avail_in = static_cast<uInt>(sText.size());
    stream.next_out = reinterpret_cast<Bytef*>(sOut.data());
    stream.avail_out = static_cast<uInt>(sOut.size());
    deflate(&stream, Z_FINISH);
    sOut.resize(stream.total_out);
    deflateEnd(&stream);
    return sOut;
}

const std::string BOUNDARY = "b0und";
// A part holding text that looks like a boundary without being one, a part without headers,
// transport padding after a boundary, a preamble and an epilogue.
const std::string BODY =
    "preamble\r\n--b0und\r\nContent-ID: <root>\r\nContent-Type: text/xml\r\n\r\n<Envelope/>\r\n--b0undary is not it\r\n"
    "--b0und  \r\n\r\nno headers\r\n"
    "--b0und\r\ncontent-id: <third>\r\n\r\n\r\n--b0und--\r\nepilogue";

}  // namespace

TEST(PloverMultipartReaderTest, SplitsPartsWhateverPiecesTheyArriveIn) {
    for (size_t nPiece : {1, 2, 3, 7, 13, 64, 100000}) {
        for (int nStep : {1, 5, 4096}) {
            SCOPED_TRACE("piece " + std::to_string(nPiece) + ", step " + std::to_string(nStep));
            PieceStream source(BODY, nPiece);
            PloverMultipartReader reader(source, BOUNDARY);
            ASSERT_TRUE(reader.nextPart());
            EXPECT_EQ("<root>", *reader.getPartHeaders().find("Content-ID"));
            EXPECT_EQ("text/xml", *reader.getPartHeaders().find("content-type"));
            EXPECT_EQ("<Envelope/>\r\n--b0undary is not it", readAll(reader, nStep));

            ASSERT_TRUE(reader.hasMoreParts());
            ASSERT_TRUE(reader.nextPart());
            EXPECT_TRUE(reader.getPartHeaders().getEntries().empty());
            EXPECT_EQ("no headers", readAll(reader, nStep));

            // The third part is skipped unread.
            ASSERT_TRUE(reader.nextPart());
            EXPECT_EQ(3, reader.getPartNumber());
            EXPECT_EQ("<third>", *reader.getPartHeaders().find("Content-ID"));
            EXPECT_FALSE(reader.hasMoreParts());
            EXPECT_FALSE(reader.nextPart());
            EXPECT_EQ(-1, source.read(*std::make_unique<BrimByteBuffer>(), 1)) << "the epilogue was not drained";
        }
    }
}

TEST(PloverMultipartReaderTest, BrokenFramingRaisesMalformedAnswer) {
    std::string sManyHeaderLines;
    for (int i = 0; i < 20000; ++i) sManyHeaderLines += "X-Line: " + std::to_string(i) + "\r\n";
    // Framing that never ends would otherwise be held in memory however long it goes on.
    const std::string asBodies[] = {
        "no boundary anywhere",
        "--b0und\r\nContent-ID: <a>\r\n\r\ncontent without an end",
        "--b0und\r\nContent-ID: <a>",
        "--b0und\r\nContent-ID: <a>\r\n\r\nx\r\n--b0und",
        "--b0und\r\nno colon here\r\n\r\nx\r\n--b0und--",
        "--b0und\r\n" + sManyHeaderLines + "\r\nx\r\n--b0und--",
        "--b0und" + std::string(100000, ' ') + "\r\n\r\nx\r\n--b0und--",
    };
    for (const std::string& sBody : asBodies) {
        SCOPED_TRACE(sBody.substr(0, 60));
        // Short bodies in tiny pieces, so the framing breaks across reads; long ones in pieces
        // of a network read's size.
        PieceStream source(sBody, sBody.size() < 1000 ? 3 : 4096);
        PloverMultipartReader reader(source, BOUNDARY);
        try {
            while (reader.nextPart()) readAll(reader, 100);
            ADD_FAILURE() << "accepted";
        } catch (const PloverException& e) {
            EXPECT_EQ(PLOVER_MALFORMED_ANSWER, e.getCode());
        }
    }
}

TEST(PloverMultipartReaderTest, FindsTheBoundaryParameter) {
    struct Case {
        const char* psContentType;
        bool bMultipart;
        const char* psBoundary;
    };
    const Case aCases[] = {
        {"multipart/related; type=\"text/xml\"; boundary=\"a;b \\\"c\"; start=\"<r>\"", true, "a;b \"c"},
        {"Multipart/Related;boundary=plain-token", true, "plain-token"},
        {"multipart/related; type=text/xml", true, ""},
        {"text/xml; boundary=x", false, ""},
    };
    for (const Case& c : aCases) {
        bool bMultipart = !c.bMultipart;
        EXPECT_EQ(c.psBoundary, PloverMultipartReader::boundaryOf(c.psContentType, bMultipart)) << c.psContentType;
        EXPECT_EQ(c.bMultipart, bMultipart) << c.psContentType;
    }
}

TEST(PloverGzipInputStreamTest, DecodesInAnyPiecesAndRefusesDamage) {
    std::string sText;
    for (int i = 0; i < 20000; ++i) sText += "<row>" + std::to_string(i * 7919) + "</row>";
    const std::string sCompressed = gzipped(sText);
    for (size_t nPiece : {1, 17, 65536}) {
        PieceStream source(sCompressed, nPiece);
        PloverGzipInputStream stream(source, "test content");
        BrimByteBuffer buffer;
        while (stream.read(buffer, 1000) >= 0) {
        }
        EXPECT_EQ(sText, std::string(buffer.getContents(), buffer.getCount())) << "piece " << nPiece;
    }

    std::string sDamaged = sCompressed;
    sDamaged[sDamaged.size() / 2] ^= 0x55;
    for (const std::string& sBad : {sDamaged, sCompressed.substr(0, sCompressed.size() / 2), std::string("not gzip")}) {
        PieceStream source(sBad, 64);
        PloverGzipInputStream stream(source, "test content");
        BrimByteBuffer buffer;
        EXPECT_THROW(
            while (stream.read(buffer, 4096) >= 0) {}, PloverException);
    }
}
