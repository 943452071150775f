// The multipart splitter and the gzip/deflate decoder of the SOAP toolkit, fed in pieces of
// every size so that boundaries, header blocks and compressed blocks fall across reads at
// every offset.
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

// The text compressed by zlib with these window bits: 16 + MAX_WBITS for gzip, MAX_WBITS for
// a zlib stream, -MAX_WBITS for raw deflate.
std::string compressed(const std::string& sText, int nWindowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, nWindowBits, 8, Z_DEFAULT_STRATEGY);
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

std::string decodeAll(PloverGzipInputStream& stream, int nStep) {
    BrimByteBuffer buffer;
    while (stream.read(buffer, nStep) >= 0) {
    }
    return std::string(buffer.getContents(), buffer.getCount());
}

constexpr size_t READ_BOUND = 256 * 1024;
constexpr int GZIP_BITS = 16 + MAX_WBITS;
constexpr int ZLIB_BITS = MAX_WBITS;
constexpr int RAW_BITS = -MAX_WBITS;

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
    const std::string sHalf = sText.substr(0, sText.size() / 2);
    struct Case {
        const char* psName;
        std::string sCompressed;
        PloverGzipInputStream::Coding eCoding;
    };
    const Case aGood[] = {
        {"gzip", compressed(sText, GZIP_BITS), PloverGzipInputStream::eGzip},
        {"zlib deflate", compressed(sText, ZLIB_BITS), PloverGzipInputStream::eDeflate},
        {"raw deflate", compressed(sText, RAW_BITS), PloverGzipInputStream::eDeflate},
        {"zlib labelled gzip", compressed(sText, ZLIB_BITS), PloverGzipInputStream::eGzip},
        {"two gzip members", compressed(sHalf, GZIP_BITS) + compressed(sText.substr(sHalf.size()), GZIP_BITS),
         PloverGzipInputStream::eGzip},
    };
    for (const Case& c : aGood) {
        for (size_t nPiece : {1, 17, 65536}) {
            SCOPED_TRACE(std::string(c.psName) + ", piece " + std::to_string(nPiece));
            PieceStream source(c.sCompressed, nPiece);
            PloverGzipInputStream stream(source, "test content", c.eCoding, READ_BOUND);
            EXPECT_EQ(sText, decodeAll(stream, 1000));
            EXPECT_EQ(-1, source.read(*std::make_unique<BrimByteBuffer>(), 1)) << "the source was not read to its end";
        }
    }

    std::string sDamaged = compressed(sText, GZIP_BITS);
    sDamaged[sDamaged.size() / 2] ^= 0x55;
    const std::string sRaw = compressed(sText, RAW_BITS);
    const Case aBad[] = {
        {"garbled gzip", sDamaged, PloverGzipInputStream::eGzip},
        {"gzip that stops early", compressed(sText, GZIP_BITS).substr(0, sDamaged.size() / 2), PloverGzipInputStream::eGzip},
        {"raw deflate that stops early", sRaw.substr(0, sRaw.size() - 1), PloverGzipInputStream::eDeflate},
        {"zlib deflate with bytes after its end", compressed(sText, ZLIB_BITS) + "junk", PloverGzipInputStream::eDeflate},
        {"gzip with bytes after its end", compressed(sText, GZIP_BITS) + "junk", PloverGzipInputStream::eGzip},
        {"plain text labelled gzip", "not gzip", PloverGzipInputStream::eGzip},
        {"one byte", "\x1f", PloverGzipInputStream::eGzip},
    };
    for (const Case& c : aBad) {
        SCOPED_TRACE(c.psName);
        PieceStream source(c.sCompressed, 64);
        PloverGzipInputStream stream(source, "test content", c.eCoding, READ_BOUND);
        EXPECT_THROW(decodeAll(stream, 4096), PloverException);
    }

    // An empty error body may still carry a Content-Encoding.
    for (const PloverGzipInputStream::Coding eCoding : {PloverGzipInputStream::eGzip, PloverGzipInputStream::eDeflate}) {
        PieceStream source("", 1);
        PloverGzipInputStream stream(source, "test content", eCoding, READ_BOUND);
        EXPECT_EQ("", decodeAll(stream, 4096));
    }
}

TEST(PloverGzipInputStreamTest, NoReadHandsOutMoreThanItsBound) {
    // 48 MiB of one letter compress to some 200 KiB, so one network read of it inflates to
    // megabytes; however much the caller asks for, each read hands out at most the bound and
    // the caller's buffer never has to grow beyond it.
    const std::string sText(48 << 20, 'x');
    PieceStream source(compressed(sText, GZIP_BITS), 65536);
    PloverGzipInputStream stream(source, "bomb", PloverGzipInputStream::eGzip, READ_BOUND);
    BrimByteBuffer buffer;
    size_t nTotal = 0;
    for (int n = 0; n >= 0; n = stream.read(buffer, 64 << 20)) {
        ASSERT_LE(static_cast<size_t>(n), READ_BOUND);
        nTotal += static_cast<size_t>(n);
        buffer.reset();
    }
    EXPECT_EQ(sText.size(), nTotal);
    EXPECT_LE(buffer.capacity(), 2 * READ_BOUND);
}
