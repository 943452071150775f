// Tests of the core platform types: strings and their character sets, byte buffers, the raise
// conventions, catalogue messages, VexException, the trace logger and the Kiv streams.
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/internal/BrimMessageCatalogue.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/trace/VexException.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Seven UTF-16 units for "Zürich ", one each for the euro sign and the space after it, and two for
// the emoji give 11. The same text takes 16 bytes in UTF-8, so c_str reports 17.
TEST(I18NStringTest, Utf8RoundTripAndUnitCounts) {
    const std::string text = "Zürich \xE2\x82\xAC \xF0\x9F\x98\x80";  // ü, euro sign, an emoji (surrogate pair)
    const I18NString s(text);
    EXPECT_EQ(s.toUTF8(), text);
    EXPECT_EQ(s.length(), 11);  // the emoji takes two UTF-16 units
    int nLength = 0;
    EXPECT_STREQ(s.c_str(nullptr, &nLength), text.c_str());
    EXPECT_EQ(nLength, static_cast<int>(text.size()) + 1);  // the terminator counts
}

TEST(I18NStringTest, NamedCharacterSetsBothWays) {
    const I18NString latin1("caf\xE9", "ISO-8859-1");
    EXPECT_EQ(latin1.toUTF8(), "caf\xC3\xA9");
    int nLength = 0;
    EXPECT_STREQ(latin1.c_str("ISO-8859-1", &nLength), "caf\xE9");
    EXPECT_EQ(nLength, 5);
    EXPECT_THROW(I18NString("x", "no-such-charset"), BrimAssertError);
}

TEST(I18NStringTest, InvalidUtf8BecomesReplacementCharacter) {
    // The literal is split because a hex escape swallows every hex digit that follows, and "b" is
    // one. 0xFF cannot occur in UTF-8, so that byte alone becomes U+FFFD and its neighbours stay.
    const I18NString s("a\xFF" "b");
    EXPECT_EQ(s.toUTF8(), "a\xEF\xBF\xBD" "b");
}

TEST(I18NStringTest, ComparisonAndConcatenation) {
    I18NString s("ab");
    // This conversion has to come before the append; without it += would have no earlier text to
    // drop.
    EXPECT_STREQ(s.c_str(), "ab");
    s += "c";
    EXPECT_STREQ(s.c_str(), "abc");  // a change drops the texts converted before it
    EXPECT_EQ(s, I18NString("abc"));
    EXPECT_NE(s, I18NString("abd"));
    EXPECT_LT(I18NString("abc"), I18NString("abd"));
    EXPECT_TRUE(I18NString().isEmpty());
    EXPECT_TRUE(I18NString(static_cast<const char*>(nullptr)).isEmpty());

    // Copies, moves and assignments answer their own text, whatever the source had converted.
    I18NString copy(s);
    EXPECT_STREQ(copy.c_str("ISO-8859-1"), "abc");
    // copy has converted to ISO-8859-1 by now, and so has moved before "xy" is assigned to it; a
    // text left over from the earlier content would fail the check that follows.
    I18NString moved(std::move(copy));
    EXPECT_STREQ(moved.c_str("ISO-8859-1"), "abc");
    moved = I18NString("xy");
    EXPECT_STREQ(moved.c_str("ISO-8859-1"), "xy");
    moved = s;
    EXPECT_STREQ(moved.c_str(), "abc");
}

// Hosts keep read-only strings in statics and read them from several threads. Converting one
// string from many threads at once, into one or several character sets, gives each thread the
// right text, and a text handed out earlier stays valid while the others convert.
TEST(I18NStringTest, SharedConstStringConvertsOnManyThreadsAtOnce) {
    const std::string sUtf8 = std::string(200, 'n') + "\xC3\xA9";
    const std::string sLatin1 = std::string(200, 'n') + "\xE9";
    static const I18NString kShared(sUtf8);
    const char* psEarlier = kShared.c_str();

    std::atomic<int> nWrong{0};
    std::vector<std::thread> threads;
    for (int nThread = 0; nThread < 4; ++nThread) {
        const char* psEncoding = nThread % 2 == 0 ? nullptr : "ISO-8859-1";
        const std::string& sExpected = nThread % 2 == 0 ? sUtf8 : sLatin1;
        // psEncoding is captured by value because it ends with each pass of the loop. sExpected
        // may be captured by reference, since it refers to sUtf8 or sLatin1, which outlive the
        // joined threads.
        threads.emplace_back([&, psEncoding] {
            for (int n = 0; n < 2000; ++n) {
                int nLength = 0;
                const char* psText = kShared.c_str(psEncoding, &nLength);
                if (psText != sExpected || nLength != static_cast<int>(sExpected.size()) + 1) ++nWrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(nWrong.load(), 0);
    EXPECT_EQ(psEarlier, sUtf8);
}

TEST(BrimByteBufferTest, AppendsKeepTheTerminatorAndResetKeepsMemory) {
    BrimByteBuffer buffer;
    EXPECT_STREQ(buffer.getContents(), "");
    buffer.append("abc");
    buffer.append('d');
    // The explicit length carries the NUL inside the text across: 3 + 1 + 5 bytes make 9. A
    // std::string built from the pointer alone would stop after six, hence the count in the
    // comparison below.
    buffer.append("ef\0gh", 5);
    EXPECT_EQ(buffer.getCount(), 9u);
    EXPECT_EQ(std::string(buffer.getContents(), buffer.getCount()), std::string("abcdef\0gh", 9));
    std::string big(10000, 'x');
    buffer.append(big.c_str());
    const size_t nCapacity = buffer.capacity();
    buffer.reset();
    EXPECT_EQ(buffer.getCount(), 0u);
    EXPECT_STREQ(buffer.getContents(), "");
    EXPECT_EQ(buffer.capacity(), nCapacity);
    buffer.append(big.c_str());
    EXPECT_EQ(buffer.capacity(), nCapacity);
}

TEST(BrimByteBufferTest, FillInPlaceAndCopies) {
    BrimByteBuffer buffer;
    // Writing through getData needs the room reserved first, and setCount afterwards to make the
    // bytes part of the contents.
    buffer.reserve(8);
    std::memcpy(buffer.getData(), "12345", 5);
    buffer.setCount(5);
    EXPECT_STREQ(buffer.getContents(), "12345");
    EXPECT_THROW(buffer.setCount(buffer.capacity() + 1), BrimAssertError);
    BrimByteBuffer copy(buffer);
    // The copy has its own bytes, so the append reaches the original only. The six characters
    // moved out below also show that the refused setCount left the contents alone.
    buffer.append("6");
    EXPECT_STREQ(copy.getContents(), "12345");
    BrimByteBuffer moved(std::move(buffer));
    EXPECT_STREQ(moved.getContents(), "123456");
}

// The raised text is the check as spelled here, so rewording the condition means changing the text
// the next test expects.
void failingCheck(const char* pointer) {
    Brim_ASSERT(NULL != pointer);
}

TEST(BrimThrowableTest, AssertRaisesWithTheTextOfTheCheck) {
    try {
        failingCheck(nullptr);
        FAIL();
    } catch (const BrimAssertError& error) {
        EXPECT_EQ(error.getCode(), 0);
        EXPECT_EQ(error.getText(), "Brim_ASSERT(NULL != pointer);");
        EXPECT_STREQ(error.what(), "Brim_ASSERT(NULL != pointer);");
        ASSERT_EQ(error.getBackTrace().size(), 1u);
        EXPECT_EQ(error.getBackTrace()[0].m_sMacro, "Brim_ASSERT");
    }
    try {
        Brim_ASSERT_NAMED(1 == 2, "A connection was already established");
        FAIL();
    } catch (const BrimAssertError& error) {
        EXPECT_EQ(error.getText(), "Brim_ASSERT_NAMED(1 == 2, \"A connection was already established\");");
    }
}

// Catching by reference to the base leaves the thrown VexException whole; Brim_RETHROW adds a
// trace entry and passes on the same type. The string given to each macro becomes the function
// name of its entry.
void passThrough() {
    try {
        Brim_THROW(VexException(-7), "Inner::raise");
    } catch (BrimThrowable& error) {
        Brim_RETHROW(error, "Outer::passThrough");
    }
}

TEST(BrimThrowableTest, HurlKeepsTheDynamicTypeAndRethrowAddsTrace) {
    try {
        passThrough();
        FAIL();
    } catch (const VexException& error) {
        EXPECT_EQ(error.getCode(), -7);
        ASSERT_EQ(error.getBackTrace().size(), 2u);
        // Trace entries run from the raise outwards: index 0 is the throw, index 1 the rethrow.
        EXPECT_EQ(error.getBackTrace()[0].m_sFunction, "Inner::raise");
        EXPECT_EQ(error.getBackTrace()[0].m_sMacro, "Brim_THROW");
        EXPECT_EQ(error.getBackTrace()[1].m_sFunction, "Outer::passThrough");
        EXPECT_EQ(error.getBackTrace()[1].m_sMacro, "Brim_RETHROW");
        EXPECT_NE(error.getBackTraceText().find("Outer::passThrough (Brim_RETHROW)"), std::string::npos);
    }
}

TEST(BrimThrowableTest, StandardExceptionsAreTranslated) {
    EXPECT_THROW(brimRaiseStd(std::bad_alloc(), BRIM_HERE, "f"), BrimOutOfMemoryError);
    try {
        brimRaiseStd(std::runtime_error("disk on fire"), BRIM_HERE, "f");
        FAIL();
    } catch (const BrimStdExceptionError& error) {
        EXPECT_STREQ(error.what(), "disk on fire");
    }
    const BrimOutOfMemoryError xerces(300, "Out of memory", "BrimIDOM -> Xerces");
    EXPECT_EQ(xerces.getCode(), 300);
    EXPECT_EQ(xerces.getFunction(), "BrimIDOM -> Xerces");
    EXPECT_STREQ(xerces.what(), "Out of memory (BrimIDOM -> Xerces)");
}

// Placeholders count from 1 in the order the parameters are added, and %% gives one percent sign.
// Adding "first" and then "second" to message 2 renders "second before first, 100% sure".
const BrimMessageText kTestMessages[] = {
    {1, "Plain text."},
    {2, "%2 before %1, 100%% sure"},
};

// The object defined with this type registers the table during static initialisation, so the tests
// find it in place. The last argument is the number of entries and has to change with the table.
struct TestCatalogueRegistrar {
    TestCatalogueRegistrar() { BrimMessageCatalogue::registerCatalogue("coretest", kTestMessages, 2); }
} registrar;

TEST(BrimMessageTest, RendersPlaceholdersInParameterOrder) {
    BrimMessage message(I18NString("coretest"), 2);
    message << BrimMessageParm(I18NString("first")) << BrimMessageParm(I18NString("second"));
    EXPECT_EQ(message.render(), "second before first, 100% sure");
    EXPECT_EQ(message.getParameters().size(), 2u);
    EXPECT_EQ(message.getCatalogue(), "coretest");
    EXPECT_EQ(message.getId(), 2u);
}

TEST(BrimMessageTest, UnknownMessageStillShowsItsContents) {
    // This id is not in the table, so rendering falls back to the catalogue name, the id in eight
    // hex digits and the parameters joined by ", ". The empty second parameter leaves the trailing
    // separator.
    BrimMessage message(I18NString("coretest"), 0xABCD);
    message << BrimMessageParm(I18NString("p1")) << BrimMessageParm(I18NString(""));
    EXPECT_EQ(message.render(), "coretest message 0x0000ABCD: p1, ");
}

TEST(VexExceptionTest, MessagesInOrderAndRendered) {
    BrimMessage first(I18NString("coretest"), 1);
    VexException exception = VexException::CreateException(-5, first);
    BrimMessage second(I18NString("coretest"), 2);
    second << BrimMessageParm(I18NString("a")) << BrimMessageParm(I18NString("b"));
    exception << second;
    ASSERT_EQ(exception.getMessages().size(), 2u);
    EXPECT_EQ(exception.getMessages()[1].getId(), 2u);
    EXPECT_STREQ(exception.what(), "Plain text.\nb before a, 100% sure");
    EXPECT_TRUE(exception.getDOM().isNull());

    const VexException cancelled = VexException::CreateException(-5, "coretest", 1);
    ASSERT_EQ(cancelled.getMessages().size(), 1u);
    EXPECT_TRUE(cancelled.getMessages()[0].getParameters().empty());
    EXPECT_STREQ(VexException(801).what(), "error 801");
}

void collectLine(const char* psLine, REQUEST_CONTEXT*, void* pUserData) {
    // The user data is the pointer given to setCallbackSink and must point to exactly this vector
    // type. The characters are copied, so the collected line does not depend on psLine after the
    // call.
    static_cast<std::vector<std::string>*>(pUserData)->push_back(psLine);
}

TEST(VexaTraceLoggerTest, SwitchAndCallbackSink) {
    EXPECT_FALSE(vexaTraceOn(nullptr));
    VexaTraceLogger logger;
    std::vector<std::string> lines;
    logger.setCallbackSink(collectLine, &lines);
    EXPECT_TRUE(vexaTraceOn(&logger));
    // Log does not consult this switch: vexaTraceOn now answers false, yet the line logged below
    // still reaches the sink.
    logger.m_nTraceEnabled = 2;
    EXPECT_FALSE(vexaTraceOn(&logger));
    logger.Log(I18NString("X::f: line."), nullptr, nullptr, nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"X::f: line."});
}

TEST(VexaTraceLoggerTest, FileSinkTakesWholeLinesFromManyThreads) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quillet-trace-test.log";
    std::filesystem::remove(path);
    {
        VexaTraceLogger logger;
        ASSERT_EQ(logger.setFileSink(path.c_str()), 1);
        // A file that cannot be opened is refused with 0 and the sink set before stays in use, as
        // all the lines are expected in the first file.
        EXPECT_EQ(logger.setFileSink("/nonexistent-dir/x.log"), 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&logger] {
                for (int i = 0; i < 200; ++i) logger.Log(I18NString("T::run: a line of forty characters...."), nullptr, nullptr, nullptr);
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    std::ifstream in(path);
    std::string line;
    int nLines = 0;
    while (std::getline(in, line)) {
        ++nLines;
        // The leading space expects something written ahead of the text, unlike the callback sink,
        // which gets the bare line. Lines run together would bring the count below 4 threads times
        // 200.
        EXPECT_NE(line.find(" T::run: a line of forty characters....") , std::string::npos) << line;
    }
    EXPECT_EQ(nLines, 800);
    std::filesystem::remove(path);
}

TEST(KivStreamsTest, MemoryStreamsWriteAndReadBack) {
    KivMemoryOutputStream out(4, 4);
    out.write("hello ", 6);
    out.write("world", 5);
    out.write("", 0);
    EXPECT_STREQ(out.getContents(), "hello world");
    EXPECT_THROW(out.write("x", -1), BrimAssertError);

    KivMemoryInputStream in(out.getContents(), out.getCount());
    BrimByteBuffer buffer;
    // Each read appends and returns the number of bytes added: 4 of the 11, then the 7 left
    // although 100 were asked for, then -1 at the end.
    EXPECT_EQ(in.read(buffer, 4), 4);
    EXPECT_EQ(in.read(buffer, 100), 7);
    EXPECT_EQ(in.read(buffer, 100), -1);
    EXPECT_STREQ(buffer.getContents(), "hello world");
}

TEST(KivStreamsTest, FileInputStream) {
    EXPECT_EQ(KivFileInputStream("/nonexistent/file.xml").isOpen(), 0);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quillet-kiv-test.xml";
    { std::ofstream(path) << "<root/>"; }
    KivFileInputStream in(path.c_str());
    ASSERT_EQ(in.isOpen(), 1);
    BrimByteBuffer buffer;
    // The "x" put in beforehand shows that read appends instead of overwriting. The file's 7 bytes
    // arrive as 3 and 4.
    buffer.append("x");
    EXPECT_EQ(in.read(buffer, 3), 3);
    EXPECT_EQ(in.read(buffer, 100), 4);
    EXPECT_EQ(in.read(buffer, 100), -1);
    EXPECT_STREQ(buffer.getContents(), "x<root/>");
    std::filesystem::remove(path);
}

}  // namespace
