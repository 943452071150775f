// XML text helpers: escaping with the catalogue's texts, the exact pieces that stream and tag
// writers hand to the stream, name and attribute lookups, white space, and text files.
#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "unit/util/UtilTestSupport.h"
#include "quillet/util/XMLAUtils.h"
#include "support/ExpectErrors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// Compares what the XML text helpers of XMLAUtils produce with exact expected output, mostly by
// looping over tables of input and result. Writers get a RecordingStream, which stores each write
// call as its own piece, so a test can check how output is divided as well as its bytes. This
// function fetches the catalogue texts that the first escaping test expects, while the request
// text test spells its references out. The file tests use a fixture that owns one path per test,
// and null arguments are mostly expected to raise BrimAssertError.
std::string entry(long id) { return OrmetI18Nres::getChar(id); }

// Runs each row through both overloads, one that grows a BrimByteBuffer and one that fills a
// caller's array, so the two must agree on every input.
TEST(XMLATextHelpersTest, EscapingReplacesTheFiveSpecialCharacters) {
    const struct {
        std::string sInput;
        std::string sExpected;
    } cases[] = {
        {"a<b & \"c\" 'd'>e", "a" + entry(110) + "b " + entry(114) + " " + entry(112) + "c" + entry(112) + " " +
                                  entry(113) + "d" + entry(113) + entry(111) + "e"},
        {"", ""},
        {"plain text", "plain text"},
        {"&&", entry(114) + entry(114)},
        // Control characters and non-ASCII bytes pass untouched.
        {"\t\x01\xC3\xA9\n", "\t\x01\xC3\xA9\n"},
        // A parser would read a carriage return as a line feed; its reference it keeps.
        {"a\r\nb\r", "a" + entry(115) + "\nb" + entry(115)},
    };
    for (const auto& c : cases) {
        BrimByteBuffer scratch;
        EXPECT_EQ(XMLAUtils::escapeString(c.sInput.c_str(), scratch), c.sExpected) << c.sInput;
        // The count leaves out any terminator, so empty input gives 0.
        EXPECT_EQ(scratch.getCount(), c.sExpected.size());

        // Six bytes for each input byte plus one for the terminator: "&&" gets 2 * 6 + 1 = 13, and
        // empty input still gets 1. A catalogue text longer than six bytes could overrun this
        // array. The 'x' filling makes a missing terminator show up in the comparison below.
        std::vector<char> out(c.sInput.size() * 6 + 1, 'x');
        // Starting at -1 tells a length of 0, written for empty input, from a length never
        // written.
        int length = -1;
        EXPECT_EQ(XMLAUtils::escapeString(c.sInput.c_str(), out.data(), &length), out.data());
        EXPECT_EQ(std::string(out.data()), c.sExpected);
        EXPECT_EQ(length, static_cast<int>(c.sExpected.size()));
        // The length pointer is optional; with null the text is still written and terminated.
        XMLAUtils::escapeString(c.sInput.c_str(), out.data(), nullptr);
        EXPECT_EQ(std::string(out.data()), c.sExpected);
    }
    BrimByteBuffer scratch;
    EXPECT_THROW(XMLAUtils::escapeString(nullptr, scratch), BrimAssertError);
}

// Texts for a request: what XML can carry is written escaped; anything else is refused before
// a byte is written, by a message that names the element and not the text.
TEST(XMLATextHelpersTest, AppendEscapedTextRefusesWhatXmlCannotCarry) {
    // The long accepted row walks the edges of UTF-8 from one to four bytes, ending with F4 8F BF
    // BF, which is U+10FFFF. The refused F4 90 80 80 would be the very next code point.
    const struct {
        // A std::string carries its length past a NUL. The statement of 11 bytes has one at index
        // 8; passed as a C string it would end there and look like an acceptable "SELECT 1".
        std::string sText;
        const char* psWritten;  // null: refused
    } cases[] = {
        {"a<b\tc\r\n", "a&lt;b\tc&#13;\n"},
        {"\x7F\xC2\x80\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
         "\x7F\xC2\x80\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"", ""},
        {std::string("SELECT 1\0 2", 11), nullptr},
        {std::string(1, '\0'), nullptr},
        {"a\x01", nullptr},
        {"\x1F", nullptr},
        {"\x0B\x0C", nullptr},
        {"\xEF\xBF\xBE", nullptr},      // U+FFFE
        {"x\xEF\xBF\xBF", nullptr},     // U+FFFF
        {"\xED\xA0\x80", nullptr},      // a surrogate
        {"\xC0\x80", nullptr},           // NUL in two bytes
        {"\xE0\x80\xAF", nullptr},      // "/" in three bytes
        {"\xF4\x90\x80\x80", nullptr},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", nullptr},
        {"\xC3", nullptr},                // cut short
        {"\xE2\x82", nullptr},
        {"\xE2\x82x", nullptr},
        {"\x80", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sText);
        // Each row needs a fresh stream, because the refusal check below relies on there being no
        // earlier pieces.
        RecordingStream stream;
        BrimByteBuffer scratch;
        if (c.psWritten != nullptr) {
            XMLAUtils::appendEscapedText(stream, c.sText, scratch, "Statement", nullptr);
            // Only the joined text is compared, so the helper is free to divide its output into
            // any number of writes.
            EXPECT_EQ(stream.joined(), c.psWritten);
            continue;
        }
        const VexException e = expectVexException(
            [&] { XMLAUtils::appendEscapedText(stream, c.sText, scratch, "Statement", nullptr); },
            QUILLET_ERROR_UNWRITABLE_TEXT);
        EXPECT_NE(std::string(e.what()).find("Statement"), std::string::npos) << e.what();
        // Even an empty write would count as a piece. For "a\x01" this means the whole text is
        // checked before the harmless "a" goes out.
        EXPECT_TRUE(stream.m_vPieces.empty());
    }
}

TEST(XMLATextHelpersTest, AppendToStreamWritesOnePiecePerCall) {
    RecordingStream stream;
    XMLAUtils::appendToStream(stream, 'x');
    XMLAUtils::appendToStream(stream, "text");
    XMLAUtils::appendToStream(stream, "abcdef", 3);
    // A count of zero still reaches the stream as one empty write, hence the "" among the expected
    // pieces.
    XMLAUtils::appendToStream(stream, "ignored", 0);
    XMLAUtils::appendToStream(stream, I18NString("Z\xC3\xBCrich"));
    XMLAUtils::appendToStream(stream, std::string("a\0b", 3));
    EXPECT_EQ(stream.m_vPieces, (Pieces{"x", "text", "abc", "", "Z\xC3\xBCrich", std::string("a\0b", 3)}));

    EXPECT_THROW(XMLAUtils::appendToStream(stream, static_cast<const char*>(nullptr)), BrimAssertError);
    // Null is refused even with a count of 0, when there would be nothing to read.
    EXPECT_THROW(XMLAUtils::appendToStream(stream, nullptr, 0), BrimAssertError);
    EXPECT_THROW(XMLAUtils::appendToStream(stream, "abc", -1), BrimAssertError);
    // Still the six pieces from before: the three refused calls wrote nothing, not even an empty
    // piece.
    EXPECT_EQ(stream.m_vPieces.size(), 6u);
}

// Request writers on different threads, each with its own stream, share one constant name.
TEST(XMLATextHelpersTest, SharedConstStringIsWrittenFromTwoThreadsAtOnce) {
    const std::string sText = std::string(200, 'n') + "\xC3\xBC";
    static const I18NString kShared(sText);
    // Each stream is written by one thread only and read after the joins, so the streams need no
    // lock; kShared is the only object both threads use.
    RecordingStream streams[2];
    std::vector<std::thread> threads;
    for (RecordingStream& stream : streams) {
        // The loop variable is a reference to an array element, so the captured reference stays
        // valid after the iteration ends. The static kShared needs no capture.
        threads.emplace_back([&stream] {
            for (int n = 0; n < 2000; ++n) XMLAUtils::appendToStream(stream, kShared);
        });
    }
    // Joining must come before the streams are read, and before the thread objects are destroyed,
    // since destroying a joinable thread ends the program.
    for (std::thread& thread : threads) thread.join();
    for (const RecordingStream& stream : streams) EXPECT_EQ(stream.m_vPieces, Pieces(2000, sText));
}

// An attribute adds six pieces: space, name, equals sign, quote, value, quote. An open tag with
// one attribute therefore makes 3 + 6 = 9 writes, and a simple tag with two makes 4 + 12 = 16. An
// empty list gives the same pieces as the overload without a list.
TEST(XMLATextHelpersTest, TagsAreWrittenPieceByPiece) {
    const XMLAttributeList none;
    const XMLAttributeList one{{"a", "1"}};
    const XMLAttributeList two{{"xmlns", "urn:x"}, {"q", "say \"hi\""}};
    const struct {
        // Lambdas without captures convert to this plain function pointer. All share one
        // signature, so those that need no list simply ignore it.
        void (*write)(KivOutputStream&, const XMLAttributeList&);
        const XMLAttributeList* pList;
        Pieces vExpected;
    } cases[] = {
        {[](KivOutputStream& s, const XMLAttributeList&) { XMLAUtils::printXMLOpenTag("Foo", s); }, &none,
         {"<", "Foo", ">"}},
        {[](KivOutputStream& s, const XMLAttributeList&) { XMLAUtils::printXMLCloseTag("Foo", s); }, &none,
         {"<", "/", "Foo", ">"}},
        {[](KivOutputStream& s, const XMLAttributeList&) { XMLAUtils::printXMLSimpleTag("Foo", s); }, &none,
         {"<", "Foo", "/", ">"}},
        {[](KivOutputStream& s, const XMLAttributeList& l) { XMLAUtils::printXMLOpenTag("Foo", l, s); }, &none,
         {"<", "Foo", ">"}},
        {[](KivOutputStream& s, const XMLAttributeList& l) { XMLAUtils::printXMLSimpleTag("Foo", l, s); }, &none,
         {"<", "Foo", "/", ">"}},
        {[](KivOutputStream& s, const XMLAttributeList& l) { XMLAUtils::printXMLOpenTag("Foo", l, s); }, &one,
         {"<", "Foo", " ", "a", "=", "\"", "1", "\"", ">"}},
        // Values are written as given, a double quote included.
        {[](KivOutputStream& s, const XMLAttributeList& l) { XMLAUtils::printXMLSimpleTag("Foo", l, s); }, &two,
         {"<", "Foo", " ", "xmlns", "=", "\"", "urn:x", "\"", " ", "q", "=", "\"", "say \"hi\"", "\"", "/", ">"}},
    };
    for (const auto& c : cases) {
        RecordingStream stream;
        c.write(stream, *c.pList);
        EXPECT_EQ(stream.m_vPieces, c.vExpected) << stream.joined();
    }
}

// The name is checked only when its turn comes, so the pieces before it are already in the stream
// and stay there after the exception.
TEST(XMLATextHelpersTest, NullTagNameFailsAfterTheOpeningPieces) {
    RecordingStream open;
    EXPECT_THROW(XMLAUtils::printXMLOpenTag(nullptr, open), BrimAssertError);
    EXPECT_EQ(open.m_vPieces, Pieces{"<"});
    RecordingStream close;
    EXPECT_THROW(XMLAUtils::printXMLCloseTag(nullptr, close), BrimAssertError);
    EXPECT_EQ(close.m_vPieces, (Pieces{"<", "/"}));
}

TEST(XMLATextHelpersTest, UnqualifiedNameFollowsTheSeparatorCharacter) {
    EXPECT_STREQ(XMLAUtils::getXMLUnqualifiedName("ns:name"), "ns:name");
    EXPECT_STREQ(XMLAUtils::getXMLUnqualifiedName("ns\x01name"), "name");
    // The first separator decides, so later ones remain in the result. The literal is split
    // because b and c are hex digits and would otherwise be read as part of the \x01 escape.
    EXPECT_STREQ(XMLAUtils::getXMLUnqualifiedName("a\x01" "b\x01" "c"), "b\x01" "c");
    EXPECT_STREQ(XMLAUtils::getXMLUnqualifiedName(""), "");
    const char* psName = "x\x01y";
    // The result points into the argument, here two bytes in, and is therefore valid only as long
    // as that string.
    EXPECT_EQ(XMLAUtils::getXMLUnqualifiedName(psName), psName + 2);
    EXPECT_THROW(XMLAUtils::getXMLUnqualifiedName(nullptr), BrimAssertError);
}

TEST(XMLATextHelpersTest, WhiteSpaceIsBlankTabAndLineEnds) {
    // Empty text counts as white space but null does not. The no-break space (C2 A0), vertical tab
    // and form feed are rejected, although C's isspace accepts the last two.
    const struct {
        const char* psText;
        int nExpected;
    } cases[] = {
        {"", 1}, {" \t\r\n ", 1}, {"  x ", 0}, {"\xC2\xA0", 0}, {"\v", 0}, {"\f", 0}, {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(XMLAUtils::isWhiteSpace(c.psText), c.nExpected);
}

TEST(XMLATextHelpersTest, AttributeLookupsAreExact) {
    // The order matters: "nx" stands before "n" to expose prefix matching, "Name" before "name" to
    // expose case folding, and the second "n" must lose to the first. The concise lookup for 'n'
    // is compared by address with list[2], so it returns the list's own text and not a copy.
    const XMLAttributeList list{{"nx", "long"}, {"Name", "upper"}, {"n", "short"}, {"name", "lower"},
                                {"n", "second"}, {"empty", ""}};
    EXPECT_STREQ(XMLAUtils::findXMLAttribute("name", list), "lower");
    EXPECT_STREQ(XMLAUtils::findXMLAttribute("Name", list), "upper");
    EXPECT_STREQ(XMLAUtils::findXMLAttribute("n", list), "short");
    // An attribute with an empty value yields "", which callers can tell from the null of an
    // absent one.
    EXPECT_STREQ(XMLAUtils::findXMLAttribute("empty", list), "");
    EXPECT_EQ(XMLAUtils::findXMLAttribute("NAME", list), nullptr);
    EXPECT_EQ(XMLAUtils::findXMLAttribute("", list), nullptr);
    EXPECT_EQ(XMLAUtils::findXMLAttribute("name", XMLAttributeList{}), nullptr);
    EXPECT_THROW(XMLAUtils::findXMLAttribute(nullptr, list), BrimAssertError);

    // The concise form matches one-letter names only, the first one found.
    EXPECT_EQ(XMLAUtils::findXMLConciseAttribute('n', list), list[2].second.c_str());
    // The letter x occurs only inside "nx", so a match on part of a name would fail here.
    EXPECT_EQ(XMLAUtils::findXMLConciseAttribute('x', list), nullptr);
    EXPECT_EQ(XMLAUtils::findXMLConciseAttribute('N', list), nullptr);
}

// Gives each test its own file path and removes the file afterwards.
class XMLATextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so two tests of this fixture never share a file,
        // even when run at the same time.
        m_sPath = ::testing::TempDir() + "xmla_text_file_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    }
    // The result of remove is ignored, so a test that leaves no file behind does not fail here.
    void TearDown() override { std::remove(m_sPath.c_str()); }

    std::string contents() const {
        // Binary mode keeps line ends and NUL bytes as stored. A file that cannot be opened reads
        // as empty text.
        std::ifstream file(m_sPath, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string m_sPath;
};

TEST_F(XMLATextFileTest, WritesEveryByteAndTruncates) {
    XMLAUtils::writeTextToFile("<first request/>", 16, m_sPath.c_str());
    EXPECT_EQ(contents(), "<first request/>");
    // A UTF-16 answer holds NUL bytes; the file gets all of them, and nothing past the count.
    const std::string sUtf16("\xff\xfe<\0x\0/\0>\0\r\0\n\0", 14);
    // These 14 bytes replace 16, so without truncation the old "/>" would remain at the end.
    XMLAUtils::writeTextToFile(sUtf16.c_str(), sUtf16.size(), m_sPath.c_str());
    EXPECT_EQ(contents(), sUtf16);
    XMLAUtils::writeTextToFile("<x/>tail", 4, m_sPath.c_str());
    EXPECT_EQ(contents(), "<x/>");
}

TEST_F(XMLATextFileTest, UnopenableFileIsSkippedAndNullsAreRefused) {
    // The parent directories do not exist, so opening must fail; the helper then returns quietly
    // instead of raising an error.
    const std::string sMissing = m_sPath + ".d/no/such/dir/file.txt";
    EXPECT_NO_THROW(XMLAUtils::writeTextToFile("text", 4, sMissing.c_str()));
    EXPECT_THROW(XMLAUtils::writeTextToFile(nullptr, 0, m_sPath.c_str()), BrimAssertError);
    EXPECT_THROW(XMLAUtils::writeTextToFile("text", 4, nullptr), BrimAssertError);
}

}  // namespace
