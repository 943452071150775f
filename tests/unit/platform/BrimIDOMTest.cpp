// Tests of the DOM helpers: parsing into documents, the lookups the connector's configuration
// walk relies on, text access, empty documents, and the parser's refusal of every document
// type declaration before it can expand an entity or read a file.
#include "quillet/platform/dom/BrimIDOM_DOMException.h"
#include "quillet/platform/dom/internal/BrimIDOM_DOMImplementation.h"
#include "quillet/platform/dom/BrimIDOM_Helper.h"
#include "quillet/platform/dom/internal/BrimIDOM_Parser.h"
#include "quillet/platform/dom/internal/BrimXercesPlatform.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Parses small XML texts and checks what the DOM helpers answer for the resulting nodes, then what
// the parser does with texts it must turn down. The suite starts the XML platform before the first
// parse and ends it after the last test. Success shows as a nonzero result and a filled document;
// failure shows as zero, an error text and an untouched document. The doctype test adds evidence
// from outside the parser, using file watches and the peak memory of the process.
class BrimIDOMTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BrimXercesPlatform::initialize(); }
    static void TearDownTestSuite() { BrimXercesPlatform::terminate(); }

    static BrimIDOM_Document parsed(const std::string& sText) {
        // The parser is destroyed on return while the document lives on, so callers depend on
        // documents not needing the parser that made them. A failed parse is recorded as a test
        // failure and hands back a null document.
        BrimIDOM_Parser parser(0);
        BrimIDOM_Document document;
        EXPECT_NE(parser.parse(sText.data(), sText.size(), document), 0) << parser.getErrorText();
        return document;
    }
};

// The earlier properties are decoys for the name lookup: a different name, no name attribute, and
// an empty one. Two properties then share the name dispatcher, and the first of them holds a
// nested value ahead of its direct one, so picking the wrong match changes the text that is read.
const char* const kConfiguration =
    "<configuration>"
    "<property name=\"other\"><value>wrong</value></property>"
    "<property><value>no name</value></property>"
    "<property name=\"\"><value>empty name</value></property>"
    "<property name=\"dispatcher\"><nested><value>deep</value></nested><value>late</value></property>"
    "<property name=\"dispatcher\"><value>second</value></property>"
    "<text>a<![CDATA[<b>]]><i>c</i>d</text>"
    "</configuration>";

TEST_F(BrimIDOMTest, LookupsFollowDocumentOrder) {
    const BrimIDOM_Document document = parsed(kConfiguration);
    const BrimIDOM_Element root = document.getDocumentElement();
    EXPECT_EQ(BrimIDOM_Helper::getName(root).toUTF8(), "configuration");

    const BrimIDOM_Element property =
        BrimIDOM_Helper::findChildElementWithAttribute(root, "property", "name", "dispatcher");
    ASSERT_FALSE(property.isNull());
    EXPECT_EQ(BrimIDOM_Helper::getAttribute(property, "name").toUTF8(), "dispatcher");
    // The first match in document order, with the value searched at any depth.
    EXPECT_EQ(BrimIDOM_Helper::getText(BrimIDOM_Helper::findFirstElement(property, "value")).toUTF8(), "deep");

    // An empty value matches only an attribute that is present and empty.
    const BrimIDOM_Element emptyName = BrimIDOM_Helper::findChildElementWithAttribute(root, "property", "name", "");
    EXPECT_EQ(BrimIDOM_Helper::getText(emptyName).toUTF8(), "empty name");

    // Names are compared exactly; only children count for the attribute lookup.
    EXPECT_TRUE(BrimIDOM_Helper::findChildElementWithAttribute(root, "Property", "name", "other").isNull());
    // The nested element sits one level further down, inside a property, so a lookup among the
    // root's children must miss it.
    EXPECT_TRUE(BrimIDOM_Helper::findChildElementWithAttribute(root, "nested", "name", "dispatcher").isNull());
    // The search covers what lies below the given node and leaves out the node itself, even when
    // its name matches.
    EXPECT_TRUE(BrimIDOM_Helper::findFirstElement(root, "configuration").isNull());
    EXPECT_TRUE(BrimIDOM_Helper::findFirstElement(root, "missing").isNull());
}

TEST_F(BrimIDOMTest, TextAccess) {
    const BrimIDOM_Document document = parsed(kConfiguration);
    const BrimIDOM_Element text = BrimIDOM_Helper::findFirstElement(document.getDocumentElement(), "text");
    // The text is gathered through the whole subtree in document order: "a", the CDATA content
    // "<b>", "c" from inside the i element, then "d".
    EXPECT_EQ(BrimIDOM_Helper::getText(text).toUTF8(), "a<b>cd");
    const BrimIDOM_Node first = BrimIDOM_Helper::getFirstChild(text);
    EXPECT_TRUE(BrimIDOM_Helper::isTextNode(first));
    // The first child holds just "a", which shows that the parser keeps the CDATA section as a
    // separate node instead of merging it into the text before it.
    EXPECT_EQ(BrimIDOM_Helper::getText(first).toUTF8(), "a");
    EXPECT_TRUE(BrimIDOM_Helper::isTextNode(BrimIDOM_Helper::getNextSibling(first)));  // the CDATA section
    EXPECT_FALSE(BrimIDOM_Helper::isTextNode(text));
}

TEST_F(BrimIDOMTest, NullNodesGiveNullAnswers) {
    // Null in, null out is what lets callers nest lookups, such as findFirstElement on the result
    // of findChildElementWithAttribute, and test once at the end.
    const BrimIDOM_Node none;
    EXPECT_TRUE(BrimIDOM_Helper::findChildElementWithAttribute(none, "a", "b", "c").isNull());
    EXPECT_TRUE(BrimIDOM_Helper::findFirstElement(none, "a").isNull());
    EXPECT_TRUE(BrimIDOM_Helper::getFirstChild(none).isNull());
    EXPECT_TRUE(BrimIDOM_Helper::getNextSibling(none).isNull());
    EXPECT_FALSE(BrimIDOM_Helper::isTextNode(none));
    EXPECT_TRUE(BrimIDOM_Helper::getText(none).isEmpty());
    EXPECT_TRUE(BrimIDOM_Helper::getAttribute(BrimIDOM_Element(), "a").isEmpty());
}

TEST_F(BrimIDOMTest, NodesKeepTheirDocumentAlive) {
    BrimIDOM_Element value;
    {
        const BrimIDOM_Document document = parsed("<r><v>kept</v></r>");
        // The document handle goes out of scope right after this, leaving the element as the last
        // handle to the tree. Reading its text afterwards works only if a node shares ownership of
        // its document.
        value = BrimIDOM_Helper::findFirstElement(document.getDocumentElement(), "v");
    }
    EXPECT_EQ(BrimIDOM_Helper::getText(value).toUTF8(), "kept");
}

// The native-fault path: an empty document made by the implementation, filled by a parse.
TEST_F(BrimIDOMTest, CreatedDocumentsAndParsingIntoThem) {
    BrimIDOM_DOMImplementation::initialize();
    BrimIDOM_DOMImplementation& implementation = BrimIDOM_DOMImplementation::getInstance();
    BrimIDOM_Document document = implementation.createDocument("", "");
    ASSERT_FALSE(document.isNull());
    // The document exists but has no root element yet; the parse below supplies it through the
    // same handle.
    EXPECT_TRUE(document.getDocumentElement().isNull());

    const std::string sFault = "<response><error code=\"801\">unresolved prompt</error></response>";
    BrimIDOM_Parser parser(0);
    ASSERT_NE(parser.parse(sFault.c_str(), sFault.size(), document), 0);
    EXPECT_EQ(BrimIDOM_Helper::getName(document.getDocumentElement()).toUTF8(), "response");

    // A failed parse leaves the document as it was.
    const std::string sBroken = "<response>";
    EXPECT_EQ(parser.parse(sBroken.c_str(), sBroken.size(), document), 0);
    EXPECT_FALSE(parser.getErrorText().empty());
    EXPECT_EQ(BrimIDOM_Helper::getName(document.getDocumentElement()).toUTF8(), "response");

    const BrimIDOM_Document named = implementation.createDocument("urn:x", "x:root");
    // getName gives the qualified name with its prefix, not the local part "root".
    EXPECT_EQ(BrimIDOM_Helper::getName(named.getDocumentElement()).toUTF8(), "x:root");
    // The spaces make this an invalid XML name. Creation reports that by throwing, unlike parse,
    // which reports errors through its result.
    EXPECT_THROW(implementation.createDocument("", "not a name"), BrimIDOM_DOMException);
}

TEST_F(BrimIDOMTest, RefusesTextsThatAreNoDocument) {
    // In order: no content, no element, mismatched tags, two root elements, and a reference to an
    // entity that was not declared. One parser takes them in turn, so an earlier failure must not
    // upset a later parse.
    const char* const vTexts[] = {"", "just text", "<a><b></a>", "<a/><b/>", "<a>&undeclared;</a>"};
    BrimIDOM_Parser parser(1);
    for (const char* psText : vTexts) {
        SCOPED_TRACE(psText);
        BrimIDOM_Document document;
        EXPECT_EQ(parser.parse(psText, std::strlen(psText), document), 0);
        EXPECT_TRUE(document.isNull());
    }
}

// Watches a file for any open or read, so a test can show that a parse never touched it.
class FileWatch {
public:
    // The kernel queues events from the moment the watch is added, so the object has to exist
    // before the action it observes. IN_NONBLOCK makes a read of an empty queue return at once
    // instead of hanging the test.
    explicit FileWatch(const std::string& sPath) : m_nFd(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(m_nFd, sPath.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~FileWatch() { close(m_nFd); }
    bool touched() const {
        char buffer[4096];
        // An empty queue gives -1, hence false. Reading also consumes the queued events, so a
        // second call reports only what happened since the first.
        return read(m_nFd, buffer, sizeof buffer) > 0;
    }

private:
    int m_nFd;
};

// Linux gives ru_maxrss in KiB. It is a high-water mark that does not fall when memory is freed,
// so even a short-lived expansion stays visible in the difference of two calls.
long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(BrimIDOMTest, RefusesEveryDoctypeBeforeUsingIt) {
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / ("brimidom-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const std::string sSecret = (directory / "secret.txt").string();
    const std::string sDtd = (directory / "outside.dtd").string();
    std::ofstream(sSecret) << "secret";
    // This file makes a two-step chain: loading the DTD declares leak, and expanding leak would
    // then read secret.txt.
    std::ofstream(sDtd) << "<!ENTITY leak SYSTEM \"file://" << sSecret << "\">";

    // Each entity doubles ten times over: fully expanded, the document is some 3 GB of "lol".
    std::string sLaughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    // lol1 stands for 10 copies of "lol", lol2 for 100, and lol9 for 10^9 copies of 3 bytes. The
    // source text itself stays below one kilobyte.
    for (int n = 1; n <= 9; ++n) {
        sLaughs += "<!ENTITY lol" + std::to_string(n) + " \"";
        for (int k = 0; k < 10; ++k) sLaughs += "&lol" + std::to_string(n - 1) + ";";
        sLaughs += "\">";
    }
    sLaughs += "]><lolz>&lol9;</lolz>";

    // The cases cover nested expansion, an external subset, an external entity, a parameter entity
    // and a public identifier. The last one declares nothing at all, so the refusal must hang on
    // the declaration itself and not on its content.
    const std::string vDocuments[] = {
        sLaughs,
        "<!DOCTYPE r SYSTEM \"file://" + sDtd + "\"><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY leak SYSTEM \"file://" + sSecret + "\">]><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + sDtd + "\"> %p;]><r>&leak;</r>",
        "<!DOCTYPE r PUBLIC \"-//x//y\" \"http://127.0.0.1:9/x.dtd\"><r/>",
        "<!DOCTYPE r><r/>",
    };
    BrimIDOM_Parser parser(0);
    const long nPeakBefore = peakMemoryKiB();
    for (const std::string& sDocument : vDocuments) {
        SCOPED_TRACE(sDocument.substr(0, 80));
        // Fresh watches for each document tie an event to that parse, and they start after the
        // test's own writes to the two files.
        const FileWatch secretWatch(sSecret);
        const FileWatch dtdWatch(sDtd);
        BrimIDOM_Document document;
        EXPECT_EQ(parser.parse(sDocument.data(), sDocument.size(), document), 0);
        EXPECT_TRUE(document.isNull());
        // The message shows that the declaration was the reason; a parser that skipped it could
        // also fail, but over the unknown entity leak.
        EXPECT_NE(parser.getErrorText().find("document type declaration"), std::string::npos) << parser.getErrorText();
        EXPECT_FALSE(secretWatch.touched());
        EXPECT_FALSE(dtdWatch.touched());
    }
    // The limit is 32 MiB of growth over the whole loop, far below the gigabytes of a full
    // expansion.
    EXPECT_LT(peakMemoryKiB() - nPeakBefore, 32 * 1024);

    // The watch does see a read, and the parser still works after refusing.
    const FileWatch secretWatch(sSecret);
    std::string sRead;
    std::ifstream(sSecret) >> sRead;
    // Without this positive check, the false answers above could also come from a watch that sees
    // nothing.
    EXPECT_TRUE(secretWatch.touched());
    BrimIDOM_Document document;
    EXPECT_NE(parser.parse("<ok/>", 5, document), 0);
    std::filesystem::remove_all(directory);
}

}  // namespace
