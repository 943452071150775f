// XMLASAXParser: results of accepted and rejected documents, the four ways in, the input
// adapters' positions, handler exceptions passing through, reader settings, and the refusal of
// documents that carry a DOCTYPE or, in UTF-8, a byte UTF-8 never uses.
#include "ParsingTestSupport.h"

#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/parsing/internal/XMLAInputSources.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/dom/internal/BrimXercesText.h"
#include "quillet/platform/base/I18NConverter.h"

#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include <cstdio>
#include <sstream>
#include <string>

// Drives one parser through memory, stream and path input and checks the return value (1 accepted,
// 0 rejected) together with the state the parser keeps between calls. SAXParserTest gives each
// test a fresh handler and parser, and the handler collects element names and text across parses,
// so a test that compares them must clear them or allow for earlier runs. The InputAdapters tests
// leave the parser out and call the Xerces-side stream wrappers directly. The later tests build
// documents in several encodings from ASCII text, then feed them both whole and one byte at a
// time, expecting the same outcome.
XERCES_CPP_NAMESPACE_USE

namespace {

// Records element names and text; throws from the element named in m_sThrowAt.
class RecordingHandler : public DefaultHandler {
public:
    void startElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const,
                      const Attributes&) override {
        // The local name carries no namespace prefix, so m_sThrowAt has to be given without one.
        const std::string sName = brimXercesToUTF8(localname);
        // Recorded before either throw, so the element that raises the exception is in the list
        // too.
        m_vElements.push_back(sName);
        if (sName == m_sThrowAt && m_bInterrupt) throw XMLAInterruptedException();
        if (sName == m_sThrowAt) Brim_THROW(VexException(42), "RecordingHandler::startElement");
    }
    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        // SAX may deliver one run of text in several calls, so the pieces are appended rather than
        // assigned.
        m_sText += I18NString(chars, static_cast<int32_t>(length)).toUTF8();
    }

    std::vector<std::string> m_vElements;
    std::string m_sText;
    std::string m_sThrowAt;
    // Chooses which exception m_sThrowAt raises: XMLAInterruptedException when true, VexException
    // with code 42 when false.
    bool m_bInterrupt = false;
};

const std::string g_sGood = "<?xml version=\"1.0\"?>\n<a><b>text</b></a>";
// The mismatched end tag stands on the third line, which is where the tests get their expected
// line number 3.
const std::string g_sBroken = "<?xml version=\"1.0\"?>\n<a>\n  <b></c></a>";

class SAXParserTest : public ::testing::Test {
protected:
    int parseText(const std::string& sText) { return m_parser.parse(sText.data(), static_cast<int>(sText.size())); }

    // Declared before the parser, which is constructed with its address, so the handler also
    // outlives it.
    RecordingHandler m_handler;
    XMLASAXParser m_parser{&m_handler};
};

TEST_F(SAXParserTest, AcceptsAWellFormedDocumentFromEverySource) {
    EXPECT_EQ(parseText(g_sGood), 1);
    std::istringstream stdStream(g_sGood);
    EXPECT_EQ(m_parser.parse(stdStream), 1);
    // Three bytes per read, so tags and the XML declaration are split across reads.
    ChunkedKivStream kivStream(g_sGood, {3});
    EXPECT_EQ(m_parser.parse(kivStream), 1);

    const std::string sPath = ::testing::TempDir() + "quillet_sax_good.xml";
    {
        // The inner scope closes the file, which flushes it before the parser opens the path.
        std::ofstream file(sPath, std::ios::binary);
        file << g_sGood;
    }
    EXPECT_EQ(m_parser.parse(sPath.c_str()), 1);
    std::remove(sPath.c_str());

    // Four parses into one handler: the pair a, b once for each source.
    EXPECT_EQ(m_handler.m_vElements, (std::vector<std::string>{"a", "b", "a", "b", "a", "b", "a", "b"}));
    EXPECT_EQ(m_parser.getErrorCode(), 0);
    // The error text is null only because this parser has not failed yet; a later success does not
    // clear an earlier text.
    EXPECT_EQ(m_parser.errorString(), nullptr);
}

TEST_F(SAXParserTest, RejectedDocumentLeavesCodePositionAndTextUntilTheNextFailure) {
    EXPECT_EQ(parseText(g_sBroken), 0);
    EXPECT_EQ(m_parser.getErrorCode(), -1);
    EXPECT_EQ(m_parser.getCurrentLineNumber(), 3);
    EXPECT_GT(m_parser.getCurrentColumnNumber(), 0);
    ASSERT_NE(m_parser.errorString(), nullptr);
    const std::string sFailure = m_parser.errorString();
    EXPECT_NE(sFailure.find('c'), std::string::npos) << sFailure;

    EXPECT_EQ(parseText(g_sGood), 1);
    EXPECT_EQ(m_parser.getErrorCode(), 0);
    // Success resets the code to 0 but leaves line and text of the last failure, so only the
    // return value or the code tells whether the latest parse worked.
    EXPECT_EQ(m_parser.getCurrentLineNumber(), 3);
    EXPECT_EQ(std::string(m_parser.errorString()), sFailure);
    EXPECT_EQ(m_parser.getCurrentByteIndex(), 0);
}

TEST_F(SAXParserTest, HandlerExceptionsPassThroughUnchanged) {
    ASSERT_EQ(parseText(g_sBroken), 0);
    m_handler.m_sThrowAt = "b";
    try {
        parseText(g_sGood);
        ADD_FAILURE() << "nothing raised";
    } catch (const VexException& e) {
        EXPECT_EQ(e.getCode(), 42);
    }
    m_handler.m_bInterrupt = true;
    EXPECT_THROW(parseText(g_sGood), XMLAInterruptedException);
    // The code is 0, not the -1 of the rejected document: an exception from the handler is not
    // booked as a parse error, and the older position and text stay.
    EXPECT_EQ(m_parser.getErrorCode(), 0);
    EXPECT_EQ(m_parser.getCurrentLineNumber(), 3);
    ASSERT_NE(m_parser.errorString(), nullptr);

    // The same reader goes on parsing.
    m_handler.m_sThrowAt.clear();
    EXPECT_EQ(parseText(g_sGood), 1);
}

TEST_F(SAXParserTest, PathsThatAreNeitherFileNorURL) {
    ASSERT_EQ(parseText(g_sBroken), 0);
    // The broken document has already reported elements; clearing them lets the last check show
    // that neither path delivered any.
    m_handler.m_vElements.clear();
    // The cast picks the path overload. A null path is an ordinary failure with result 0, whereas
    // a null memory buffer raises an assertion.
    EXPECT_EQ(m_parser.parse(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(m_parser.getErrorCode(), -1);
    EXPECT_EQ(m_parser.getCurrentLineNumber(), 3);

    // Overwrites the -1 left by the null path, so the -1 expected below can only come from the
    // missing file.
    m_parser.setErrorCode(7);
    EXPECT_EQ(m_parser.getErrorCode(), 7);
    EXPECT_EQ(m_parser.parse("/no/such/dir/answer.xml"), 0);
    EXPECT_EQ(m_parser.getErrorCode(), -1);
    ASSERT_NE(m_parser.errorString(), nullptr);
    EXPECT_TRUE(m_handler.m_vElements.empty());
}

TEST_F(SAXParserTest, NullMemoryBufferIsAnAssertion) {
    EXPECT_THROW(m_parser.parse(static_cast<const char*>(nullptr), 3), BrimAssertError);
}

TEST_F(SAXParserTest, FeaturesAndPropertiesReachTheReader) {
    EXPECT_EQ(m_parser.getFeature(BrimISAX_Parser::FeatureNamespaces), 1);
    EXPECT_EQ(m_parser.getFeature(BrimISAX_Parser::FeatureValidation), 0);
    // setFeature answers 1 when the reader takes the setting; reading it back shows the value
    // arrived.
    EXPECT_EQ(m_parser.setFeature(BrimISAX_Parser::FeatureNamespacePrefixes, 1), 1);
    EXPECT_EQ(m_parser.getFeature(BrimISAX_Parser::FeatureNamespacePrefixes), 1);

    EXPECT_EQ(m_parser.getProperty(BrimISAX_Parser::PropertyExternalSchemaLocation), nullptr);
    EXPECT_EQ(m_parser.setProperty(BrimISAX_Parser::PropertyExternalSchemaLocation, "urn:x x.xsd"), 1);
    char* psValue = m_parser.getProperty(BrimISAX_Parser::PropertyExternalSchemaLocation);
    ASSERT_NE(psValue, nullptr);
    EXPECT_STREQ(psValue, "urn:x x.xsd");
    // The caller owns the string getProperty returned and frees it with Xerces' own release, not
    // with delete or free.
    XMLString::release(&psValue);
    EXPECT_EQ(parseText(g_sGood), 1);
}

TEST(SAXParserConstruction, NeedsAHandler) {
    EXPECT_THROW(XMLASAXParser(nullptr), BrimAssertError);
}

// A stream that counts how often it was asked to read.
class CountingKivStream : public ChunkedKivStream {
public:
    using ChunkedKivStream::ChunkedKivStream;
    int read(BrimByteBuffer& buffer, int nMaximum) override {
        // Steps on each call, also at the end of the text, where the base returns -1 before
        // stepping its own private counter of the same name.
        ++m_nReads;
        return ChunkedKivStream::read(buffer, nMaximum);
    }
    int m_nReads = 0;
};

TEST(InputAdapters, KivStreamPositionCountsDeliveredBytes) {
    XMLByte vBuffer[256];
    CountingKivStream empty("", {10});
    XMLABinKivInputStream emptyStream(&empty);
    // The source answers -1 at its end; the adapter must turn that into 0 bytes, Xerces' sign for
    // end of input, and must not move the position by it.
    EXPECT_EQ(emptyStream.readBytes(vBuffer, sizeof vBuffer), 0u);
    EXPECT_EQ(emptyStream.curPos(), 0u);

    // The buffer of 256 holds either chunk, yet each readBytes returns a single chunk: 100, then
    // 50, with positions 100 and 150. A short read is therefore not the end; only 0 is.
    ChunkedKivStream source(std::string(150, 'x'), {100, 50});
    XMLABinKivInputStream stream(&source);
    EXPECT_EQ(stream.readBytes(vBuffer, sizeof vBuffer), 100u);
    EXPECT_EQ(stream.curPos(), 100u);
    EXPECT_EQ(stream.readBytes(vBuffer, sizeof vBuffer), 50u);
    EXPECT_EQ(stream.curPos(), 150u);
    EXPECT_EQ(stream.readBytes(vBuffer, sizeof vBuffer), 0u);
    EXPECT_EQ(stream.curPos(), 150u);
    EXPECT_THROW(stream.readBytes(nullptr, 10), BrimAssertError);
}

TEST(InputAdapters, StandardStreamAtEndReadsNothing) {
    XMLByte vBuffer[16];
    std::istringstream source("abcdef");
    BinStreamInputStream stream(&source);
    EXPECT_EQ(stream.readBytes(vBuffer, 4), 4u);
    EXPECT_EQ(stream.curPos(), 4u);
    EXPECT_EQ(stream.readBytes(vBuffer, 16), 2u);  // the short read sets end-of-file
    EXPECT_EQ(stream.readBytes(vBuffer, 16), 0u);

    std::istringstream atEnd("");
    // Reading from the empty stream sets end-of-file before the adapter ever sees it.
    atEnd.get();
    ASSERT_TRUE(atEnd.eof());
    BinStreamInputStream endStream(&atEnd);
    EXPECT_EQ(endStream.readBytes(vBuffer, 16), 0u);
}

// --- DOCTYPE refusal ---------------------------------------------------------------------

std::string utf16(const std::string& sAscii, bool bBigEndian, bool bByteOrderMark) {
    std::string sOut;
    // The mark is U+FEFF in the chosen byte order: FE FF big-endian, FF FE little-endian.
    if (bByteOrderMark) sOut += bBigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char c : sAscii) {
        // Each byte becomes one 16-bit unit with a zero high byte: "<" gives 00 3C big-endian and
        // 3C 00 little-endian. A byte above 0x7F comes out as the Latin-1 character of that value,
        // which the test of bytes beyond UTF-8 relies on.
        sOut += bBigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return sOut;
}

std::string utf32(const std::string& sAscii, bool bBigEndian) {
    std::string sOut;
    // Four bytes per character and no byte order mark; a caller that wants one puts it in front.
    for (char c : sAscii) sOut += bBigEndian ? std::string(3, '\0') + c : std::string(1, c) + std::string(3, '\0');
    return sOut;
}

// The text in an EBCDIC code page, as an IBM host would send it.
std::string ebcdic(const std::string& sAscii, const char* psCodePage) {
    I18NConverter converter(psCodePage);
    // Widens byte by byte, which is right for ASCII input only.
    const std::u16string sUnits(sAscii.begin(), sAscii.end());
    // The code pages used here take one byte per character, so the text's length plus one spare
    // byte is enough; the resize below cuts off what was not written.
    std::string sOut(sUnits.size() + 1, '\0');
    I18NErrorCodes eStatus = I18N_SUCCESS;
    const int32_t nLength = converter.fromUnicode(&sOut[0], static_cast<int32_t>(sOut.size()), sUnits.c_str(),
                                                  static_cast<int32_t>(sUnits.size()), &eStatus);
    EXPECT_EQ(eStatus, I18N_SUCCESS) << psCodePage;
    // A negative length would turn into a huge size_t, so it is raised to 0 first.
    sOut.resize(static_cast<size_t>(std::max(nLength, 0)));
    return sOut;
}

// Must stay above g_sExternalEntity, which is built from it: globals in one source file are
// initialised in the order of their definitions.
const std::string g_sSecretPath = ::testing::TempDir() + "quillet_sax_secret.txt";

const std::string g_sExternalEntity =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE a [<!ENTITY secret SYSTEM \"file://" +
    g_sSecretPath +
    "\">]>\n"
    "<a>&secret;</a>";

// Nine levels of ten references each: &lol9; would expand to 10^9 copies of "lol", about 3 billion
// characters, so a parser that expanded it would not finish in reasonable time.
std::string billionLaughs() {
    std::string sText = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        sText += "<!ENTITY lol" + std::to_string(i) + " \"";
        // Level 1 refers to &lol;, level 2 to &lol1;, and so on up to level 9, which refers to
        // &lol8;.
        for (int k = 0; k < 10; ++k) sText += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        sText += "\">\n";
    }
    return sText + "]>\n<lolz>&lol9;</lolz>";
}

struct DoctypeCase {
    const char* psName;
    std::string sDocument;
    // Line and column, both counted from 1, of the "<" that opens the DOCTYPE.
    int nLine;
    int nColumn;
};

std::vector<DoctypeCase> doctypeCases() {
    const std::string sPlain = "<!DOCTYPE a><a/>";
    const std::string sDeclared = "<?xml version=\"1.0\" encoding=\"%\"?>\n<!DOCTYPE a><a/>";
    // Works on a copy, so the "%" placeholder is still there for the next encoding name.
    const auto declared = [&](const char* psEncoding) {
        std::string sText = sDeclared;
        return sText.replace(sText.find('%'), 1, psEncoding);
    };
    const std::string sBehindComment =
        "<?xml version=\"1.0\"?>\r\n<?pi x?>\n<!-- a - b -->  <!DOCTYPE a SYSTEM \"a.dtd\"><a/>";
    return {
        {"plain", sPlain, 1, 1},
        {"behind declaration, PI and comment", sBehindComment, 3, 17},
        {"external file entity", g_sExternalEntity, 2, 1},
        {"nested entity expansion", billionLaughs(), 2, 1},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + sPlain, 1, 1},
        {"UTF-16LE with mark", utf16(sBehindComment, false, true), 3, 17},
        {"UTF-16BE without mark", utf16(declared("UTF-16"), true, false), 2, 1},
        {"UCS-4 big-endian", utf32(declared("UCS-4"), true), 2, 1},
        {"UCS-4 little-endian", utf32(declared("UCS-4"), false), 2, 1},
        {"UCS-4 little-endian with mark", std::string("\xFF\xFE\0\0", 4) + utf32(declared("UCS-4"), false), 2, 1},
        // Line ends 0x25 in 037, 0x15 in 1047; "!" is 0x4F in 500.
        {"EBCDIC 037", ebcdic(declared("IBM037"), "IBM037"), 2, 1},
        {"EBCDIC 1047", ebcdic(declared("IBM1047"), "IBM1047"), 2, 1},
        {"EBCDIC 500", ebcdic(declared("IBM500"), "IBM500"), 2, 1},
        // Declared behind an ASCII declaration: the reader reads the rest in that encoding.
        {"declared EBCDIC 037", declared("IBM037").substr(0, 39) + ebcdic("\n<!DOCTYPE a><a/>", "IBM037"), 2, 1},
        {"declared EBCDIC 1047 with its own line end", declared("IBM1047").substr(0, 40) + "\x15" +
                                                            ebcdic("<!DOCTYPE a><a/>", "IBM1047"), 2, 1},
        {"declared UTF-7", declared("UTF-7").substr(0, 38) + "\n+ADw-!DOCTYPE a+AD4-+ADw-a/+AD4-", 2, 1},
        {"declared UTF-7, its line end encoded too", "<?xml version='1.0' encoding='utf-7' ?>+AAo-  +ADw-!DOCTYPE a+AD4-",
         2, 3},
    };
}

class DoctypeRefusalTest : public SAXParserTest {
protected:
    static void SetUpTestSuite() {
        // The file really exists while the suite runs, so an external entity that was resolved
        // would show up as text in the handler instead of failing for want of a file.
        std::ofstream file(g_sSecretPath);
        file << "SECRET";
    }
    static void TearDownTestSuite() { std::remove(g_sSecretPath.c_str()); }

    // Call right after a parse. The handler is not cleared between cases, so an element or text
    // let through by one case also fails the cases after it.
    void expectRefused(const DoctypeCase& c) {
        EXPECT_EQ(m_parser.getErrorCode(), -1) << c.psName;
        ASSERT_NE(m_parser.errorString(), nullptr) << c.psName;
        EXPECT_STREQ(m_parser.errorString(), XMLASAXParser::s_psDoctypeRefused) << c.psName;
        EXPECT_EQ(m_parser.getCurrentLineNumber(), c.nLine) << c.psName;
        EXPECT_EQ(m_parser.getCurrentColumnNumber(), c.nColumn) << c.psName;
        // Refused before the reader saw any of it: no element, no entity text.
        EXPECT_TRUE(m_handler.m_vElements.empty()) << c.psName;
        EXPECT_EQ(m_handler.m_sText, "") << c.psName;
    }
};

TEST_F(DoctypeRefusalTest, RefusedWhateverTheEncodingAndHowTheBytesArrive) {
    for (const DoctypeCase& c : doctypeCases()) {
        EXPECT_EQ(parseText(c.sDocument), 0) << c.psName;
        expectRefused(c);
        // One byte per read splits byte order marks, multi-byte units and the DOCTYPE keyword
        // itself, so detection cannot depend on what a single read holds.
        ChunkedKivStream oneByteAtATime(c.sDocument, {1});
        EXPECT_EQ(m_parser.parse(oneByteAtATime), 0) << c.psName;
        expectRefused(c);
    }
}

TEST_F(DoctypeRefusalTest, DoctypeTextOutsideThePrologIsData) {
    const std::string sDocument = "<!-- <!DOCTYPE a> --><a><![CDATA[<!DOCTYPE b>]]><b>&lt;!DOCTYPE c&gt;</b></a>";
    EXPECT_EQ(parseText(sDocument), 1);
    // The CDATA content and the unescaped text of b, joined; the comment's content never reaches
    // characters().
    EXPECT_EQ(m_handler.m_sText, "<!DOCTYPE b><!DOCTYPE c>");
    // From here only the result is checked, since the handler's text goes on growing with each
    // parse.
    EXPECT_EQ(parseText(utf16(sDocument, false, true)), 1);
    EXPECT_EQ(parseText(ebcdic("<?xml version=\"1.0\" encoding=\"IBM037\"?>\n" + sDocument, "IBM037")), 1);
}

// --- Bytes beyond UTF-8 -------------------------------------------------------------------

// The reader's UTF-8 decoder passes over a sequence led by 0xF5 to 0xF7 without a word when
// more than 32 characters precede it in one block; those bytes are refused before it reads them.
TEST_F(SAXParserTest, BytesUtf8NeverUsesAreRefusedInUtf8DocumentsOnly) {
    // Longer than the 32 characters named above, so the byte lies where the decoder would pass
    // over it.
    const std::string sLong(40, 'x');
    const std::string sBeyond = "\xF6\xAD\xBA\xAF";
    const struct {
        const char* psName;
        std::string sDocument;
        // Counted from the start of the input, byte order mark included: "<a>" and 40 x give 43, a
        // 3-byte mark makes it 46, and the 38-character declaration makes it 81.
        long nRefusedAt;  // the byte's offset, or -1 for a document read as it stands
        std::string sText;
    } vCases[] = {
        {"UTF-8 by default", "<a>" + sLong + sBeyond + "y</a>", 43, ""},
        {"declared utf-8", "<?xml version='1.0' encoding='utf-8'?><a>" + sLong + sBeyond + "</a>", 81, ""},
        {"behind a byte order mark", "\xEF\xBB\xBF<a>" + sLong + "\xF5\x80\x80\x80</a>", 46, ""},
        {"in a comment of the prolog", "<!-- \xF7\x80\x80\x80 --><a/>", 5, ""},
        {"declared ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xF5\xF6\xF7\xFF</a>", -1,
         "\xC3\xB5\xC3\xB6\xC3\xB7\xC3\xBF"},
        {"UTF-16 holding the byte", utf16("<a>\xF6</a>", false, true), -1, "\xC3\xB6"},
    };
    for (const auto& c : vCases) {
        // Made anew for each case and read by the streamed run only, as it cannot be rewound.
        ChunkedKivStream oneByteAtATime(c.sDocument, {1});
        for (const bool bStreamed : {false, true}) {
            // Both runs share the handler, and the accepted cases compare the whole text.
            m_handler.m_sText.clear();
            const int nResult = bStreamed ? m_parser.parse(oneByteAtATime) : parseText(c.sDocument);
            if (c.nRefusedAt < 0) {
                // The text may be null, which must not be streamed as a C string; it may also be
                // left over from an earlier refused case.
                EXPECT_EQ(nResult, 1) << c.psName << ": " << (m_parser.errorString() ? m_parser.errorString() : "");
                EXPECT_EQ(m_handler.m_sText, c.sText) << c.psName;
                continue;
            }
            EXPECT_EQ(nResult, 0) << c.psName;
            ASSERT_NE(m_parser.errorString(), nullptr) << c.psName;
            const std::string sError = m_parser.errorString();
            // rfind from position 0 matches only at the start, so this is a prefix test; the
            // message goes on with the offset.
            EXPECT_EQ(sError.rfind(XMLASAXParser::s_psByteBeyondUtf8Refused, 0), 0u) << c.psName << ": " << sError;
            // The closing parenthesis ends the number, so an expected 43 does not match 430.
            EXPECT_NE(sError.find("at byte " + std::to_string(c.nRefusedAt) + ")"), std::string::npos)
                << c.psName << ": " << sError;
        }
    }
}

}  // namespace
