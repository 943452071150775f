// Transcoding of parsed UTF-16 text: capacity doubling for encodings that need more than three
// bytes per unit, failure either reported or raised, the low-byte reduction of names, and the
// attribute lists of real SAX2 start-element events.
#include "quillet/errors/XMLAException.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NConverter.h"
#include "unit/util/UtilTestSupport.h"
#include "quillet/util/XMLAUtils.h"

#include <gtest/gtest.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs UTF-16 text through encodeString, both with a terminator and with an explicit length, then
// reduces names to bytes, and finally converts the attributes of elements that a Xerces parser
// reports. A scratch buffer supplied by the caller holds each result, and its count leaves out the
// terminator. In the attribute tests, parse drives an AttributeRecorder, whose startElement calls
// convertXMLAttributes, which in turn relies on encodeString; a conversion error therefore travels
// back out through the parser to the test.
XERCES_CPP_NAMESPACE_USE

TEST(XMLATranscodingTest, Utf8FitsTheFirstCapacity) {
    I18NConverter converter("UTF-8");
    BrimByteBuffer scratch;
    // Starting from an error value proves that a successful call sets the status too.
    I18NErrorCodes status = I18N_FORMAT_ERROR;
    // Three bytes for each unit of the euro sign: the largest UTF-8 needs per unit.
    EXPECT_STREQ(XMLAUtils::encodeString(converter, u"\u20AC\u20AC", scratch, nullptr, &status),
                 "\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(status, I18N_SUCCESS);
    EXPECT_EQ(scratch.getCount(), 6u);
    EXPECT_STREQ(XMLAUtils::encodeString(converter, u"", scratch, nullptr, nullptr), "");
}

TEST(XMLATranscodingTest, CapacityDoublesUntilTheOutputFits) {
    const struct {
        const char* psEncoding;
        std::u16string sText;
        std::string sExpected;
    } cases[] = {
        // Four bytes per unit: 12 bytes and the terminator against a capacity of 12.
        {"UTF-32BE", u"ABC", std::string("\0\0\0A\0\0\0B\0\0\0C", 12)},
        // Escape sequences into and out of the Japanese set around each kana.
        {"ISO-2022-JP", u"\u3042a\u3042", "\x1B$B$\"\x1B(Ba\x1B$B$\"\x1B(B"},
    };
    for (const auto& c : cases) {
        I18NConverter converter(c.psEncoding);
        BrimByteBuffer scratch;
        I18NErrorCodes status = I18N_FORMAT_ERROR;
        const char* psResult = XMLAUtils::encodeString(converter, c.sText.c_str(), scratch, nullptr, &status);
        ASSERT_NE(psResult, nullptr) << c.psEncoding;
        EXPECT_EQ(status, I18N_SUCCESS);
        // The length is given because the UTF-32 result starts with zero bytes; a comparison of C
        // strings would end at the first and pass on almost anything.
        EXPECT_EQ(std::string(psResult, scratch.getCount()), c.sExpected) << c.psEncoding;
        // For three units the right side is 12, the first capacity. The outputs need 12 and 17
        // bytes plus the terminator, so a larger capacity shows that the buffer grew.
        EXPECT_GT(scratch.capacity(), 3 * c.sText.size() + 3) << c.psEncoding;
    }
}

TEST(XMLATranscodingTest, LengthFormConvertsExactlyTheGivenUnits) {
    I18NConverter converter("ISO-8859-1");
    BrimByteBuffer scratch;
    // Four of the five units are converted, so the s is left out, and the result is still
    // terminated.
    EXPECT_STREQ(XMLAUtils::encodeString(converter, u"caf\u00E9s", 4, scratch, nullptr, nullptr), "caf\xE9");
    EXPECT_STREQ(XMLAUtils::encodeString(converter, u"abc", 0, scratch, nullptr, nullptr), "");
}

TEST(XMLATranscodingTest, FailureIsReportedWithAStatusOrRaised) {
    BrimByteBuffer scratch;
    I18NConverter ascii("US-ASCII");
    I18NErrorCodes status = I18N_SUCCESS;
    EXPECT_EQ(XMLAUtils::encodeString(ascii, u"caf\u00E9", scratch, nullptr, &status), nullptr);
    EXPECT_EQ(status, I18N_CONVERSION_ERROR);

    // An unknown encoding is not refused here; it comes to light at the first conversion.
    I18NConverter unknown("no-such-encoding");
    EXPECT_EQ(XMLAUtils::encodeString(unknown, u"abc", scratch, nullptr, &status), nullptr);
    EXPECT_EQ(status, I18N_INVALID_ENCODING);

    // Without a status pointer the failure is raised instead, with the status's name as the
    // error's parameter. The second call checks the same for the form with a length.
    expectVexError([&] { XMLAUtils::encodeString(ascii, u"caf\u00E9", scratch, nullptr, nullptr); },
                   QUILLET_ERROR_UTF8_CONVERSION, {"I18N_CONVERSION_ERROR"}, "XMLAUtils::encodeString");
    expectVexError([&] { XMLAUtils::encodeString(unknown, u"abc", 3, scratch, nullptr, nullptr); },
                   QUILLET_ERROR_UTF8_CONVERSION, {"I18N_INVALID_ENCODING"}, "XMLAUtils::encodeString");

    EXPECT_THROW(XMLAUtils::encodeString(ascii, nullptr, scratch, nullptr, nullptr), BrimAssertError);
    // A length of zero does not excuse a null text.
    EXPECT_THROW(XMLAUtils::encodeString(ascii, nullptr, 0, scratch, nullptr, nullptr), BrimAssertError);
}

TEST(XMLATranscodingTest, FastReductionKeepsTheLowByte) {
    BrimByteBuffer scratch;
    EXPECT_STREQ(XMLAUtils::fastXMLChToAscii(u"Row", scratch), "Row");
    // U+0141 loses its high byte and becomes 0x41, the letter A, so different names can reduce to
    // the same text. U+00E9 becomes the single byte E9, which is not UTF-8.
    EXPECT_STREQ(XMLAUtils::fastXMLChToAscii(u"a\u00E9\u0141", scratch), "a\xE9\x41");
    EXPECT_STREQ(XMLAUtils::fastXMLChToAscii(u"", scratch), "");
    // The count belongs to the latest call alone; bytes of the earlier names are not kept.
    EXPECT_EQ(scratch.getCount(), 0u);
    EXPECT_THROW(XMLAUtils::fastXMLChToAscii(nullptr, scratch), BrimAssertError);
}

// Runs a SAX2 parse and keeps, for each element in document order, the list that
// convertXMLAttributes made of its attributes. One list is reused for all, as the response
// handlers do.
class AttributeRecorder : public DefaultHandler {
public:
    AttributeRecorder(I18NConverter& converter, int useQualifiedNames)
        : m_converter(converter), m_bUseQualifiedNames(useQualifiedNames) {}

    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const,
                      const Attributes& attributes) override {
        XMLAUtils::convertXMLAttributes(m_converter, m_scratch, attributes, m_vCurrent, nullptr, m_bUseQualifiedNames);
        // Stores a copy, since the next element overwrites the current list. If the conversion
        // raises, this line is not reached and the element is not recorded.
        m_vElements.push_back(m_vCurrent);
    }

    // Held by reference, so the converter must outlive the recorder.
    I18NConverter& m_converter;
    int m_bUseQualifiedNames;
    BrimByteBuffer m_scratch;
    // Starts with a pair that no element has, so the root element shows whether the list is
    // emptied before it is filled.
    XMLAttributeList m_vCurrent{{"stale", "pair"}};
    std::vector<XMLAttributeList> m_vElements;
};

class XMLAAttributeConversionTest : public ::testing::Test {
protected:
    // Xerces must be initialized before a reader is created and terminated after the last one is
    // gone. The reader in parse is destroyed when that call ends, which keeps this order.
    static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { XMLPlatformUtils::Terminate(); }

    static void parse(const std::string& sDocument, AttributeRecorder& recorder) {
        std::unique_ptr<SAX2XMLReader> pReader(XMLReaderFactory::createXMLReader());
        // Without namespace processing the parser could not split p:x into a prefix and the local
        // name x.
        pReader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        pReader->setContentHandler(&recorder);
        pReader->setErrorHandler(&recorder);
        // The source reads the string's memory without taking it over, so the document must stay
        // alive until the parse ends.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(sDocument.data()), sDocument.size(), "test");
        pReader->parse(source);
    }
};

// The prefix makes local and qualified names differ, the entity shows that values arrive decoded,
// and the non-ASCII value tells the target encodings apart. It stands last, so two pairs are
// already converted when US-ASCII fails on it.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<root xmlns:p=\"urn:p\">"
    "<a p:x=\"1\" y=\"v&amp;w\" z=\"Z\xC3\xBCrich\"/>"
    "<b/>"
    "</root>";

TEST_F(XMLAAttributeConversionTest, LocalOrQualifiedNamesInDocumentOrder) {
    const struct {
        int nUseQualifiedNames;
        const char* psFirstName;
    } cases[] = {{0, "x"}, {1, "p:x"}};
    for (const auto& c : cases) {
        I18NConverter converter("UTF-8");
        AttributeRecorder recorder(converter, c.nUseQualifiedNames);
        parse(kDocument, recorder);
        ASSERT_EQ(recorder.m_vElements.size(), 3u);
        // Namespace declarations are not attributes for the parser; the stale pair is gone.
        EXPECT_TRUE(recorder.m_vElements[0].empty());
        EXPECT_EQ(recorder.m_vElements[1],
                  (XMLAttributeList{{c.psFirstName, "1"}, {"y", "v&w"}, {"z", "Z\xC3\xBCrich"}}));
        // An element without attributes empties the list that held the previous element's.
        EXPECT_TRUE(recorder.m_vElements[2].empty());
    }
}

TEST_F(XMLAAttributeConversionTest, ValuesGoThroughTheConverter) {
    I18NConverter latin1("ISO-8859-1");
    AttributeRecorder recorder(latin1, 0);
    parse(kDocument, recorder);
    ASSERT_EQ(recorder.m_vElements.size(), 3u);
    // The two UTF-8 bytes C3 BC of the document become the single Latin-1 byte FC.
    EXPECT_EQ(recorder.m_vElements[1][2], (std::pair<std::string, std::string>("z", "Z\xFCrich")));
}

TEST_F(XMLAAttributeConversionTest, ConversionFailureKeepsThePairsSoFarAndNamesTheFunction) {
    I18NConverter ascii("US-ASCII");
    // Declared outside the try block, so that its list can still be read after the exception.
    AttributeRecorder recorder(ascii, 0);
    try {
        parse(kDocument, recorder);
        FAIL() << "the non-ASCII value was accepted";
    } catch (const VexException& e) {
        EXPECT_EQ(e.getCode(), QUILLET_ERROR_UTF8_CONVERSION);
        // The entries run from the origin outwards: encodeString raised the error and
        // convertXMLAttributes passed it on.
        ASSERT_EQ(e.getBackTrace().size(), 2u);
        EXPECT_EQ(e.getBackTrace()[0].m_sFunction, "XMLAUtils::encodeString");
        EXPECT_EQ(e.getBackTrace()[1].m_sFunction, "XMLAUtils::convertXMLAttributes");
        EXPECT_EQ(e.getBackTrace()[1].m_sMacro, "Brim_RETHROW");
    }
    // The list is not rolled back on failure, so a caller that catches the error finds a partial
    // list.
    EXPECT_EQ(recorder.m_vCurrent, (XMLAttributeList{{"x", "1"}, {"y", "v&w"}}));
}

}  // namespace
