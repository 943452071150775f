// Answers a hostile or broken server could send, parsed as the connector parses them: document
// type declarations, deep nesting, a huge attribute value, invalid UTF-8, dictionary indices and
// cell ordinals out of range, thousands of axes and a cell space beyond 32 bits. Each ends in
// the library error its case names, or in a correct result that the dataset hand-over and a
// read-back through every rowset reach without fault. The answers are generated here.
#include "ExecuteTestSupport.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/internal/XMLANestingGuard.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// How an answer ended: "ok", a library error by its code's name, or "assert" for the
// assertion error; with the start of the error's text (which may quote a huge value).
struct Outcome {
    std::string sKind;
    std::string sText;
};

std::string codeName(int nCode) {
    switch (nCode) {
        case QUILLET_ERROR_MALFORMED_RESPONSE: return "malformed-response";
        case QUILLET_ERROR_BAD_NUMERIC_PARSE: return "bad-numeric-parse";
        default: return "code " + std::to_string(nCode);
    }
}

// Any other exception escapes and fails the test.
Outcome outcomeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const VexException& e) {
        return {codeName(e.getCode()), std::string(e.what()).substr(0, 1000)};
    } catch (const BrimAssertError& e) {
        return {"assert", e.getText().substr(0, 1000)};
    }
    return {"ok", ""};
}

// A document the reader rejects becomes the malformed-response error, as in the connector.
void raiseIfRejected(int nResult, const std::string& sError) {
    if (nResult == 0) throw XMLAException::CreateMalformedResponseException(sError.c_str(), 0, 0, nullptr, nullptr);
}

// Reads every cell of the first rows and of the last row, as a host would; answers how many of
// the rows read hold a row.
unsigned readBack(XMLARowset& rowset) {
    constexpr unsigned nFirstRows = 1000;
    unsigned nRowsFound = 0;
    const auto readRow = [&](unsigned nRow) {
        XMLAResultRow* pRow = nullptr;
        if (rowset.getResultRow(nRow, &pRow) == 0 || pRow == nullptr) return;
        ++nRowsFound;
        for (unsigned nColumn = 0; nColumn < rowset.columnCount(); ++nColumn) {
            describe(rowset.getRowColumn(nRow, static_cast<int>(nColumn)));
        }
    };
    for (unsigned nRow = 0; nRow < std::min(rowset.rowCount(), nFirstRows); ++nRow) readRow(nRow);
    if (rowset.rowCount() > nFirstRows) readRow(rowset.rowCount() - 1);
    return nRowsFound;
}

using DatasetCheck = std::function<void(XMLADataset&)>;
using RowsetCheck = std::function<void(XMLARowset&)>;

// Parse, fault checks, hand-over to the dataset and read-back, as XMLAConnector::execute runs them.
Outcome runExecute(const std::string& sAnswer, const ExecuteOptions& options = ExecuteOptions(),
                   const DatasetCheck& check = nullptr) {
    return outcomeOf([&] {
        ExecuteParse parse(sAnswer, options);
        raiseIfRejected(parse.m_nResult, parse.m_sError);
        XMLADataset& dataset = parse.dataset();
        for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) readBack(dataset.m_pAxisRowsets[nAxis]);
        readBack(*dataset.m_pCellRowset);
        if (check) check(dataset);
    });
}

// Parse, fault checks and the rowset a Discover query gets.
Outcome runDiscover(const std::string& sAnswer, const RowsetCheck& check = nullptr) {
    return outcomeOf([&] {
        I18NConverter converter("UTF-8");
        XMLADiscoverResponseHandler handler(converter, nullptr);
        XMLASAXParser parser(&handler);
        const int nResult = parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size()));
        raiseIfRejected(nResult, parser.errorString() == nullptr ? "" : parser.errorString());
        handler.checkForFaults("XMLAConnector::discover", nullptr);
        handler.checkForException("XMLAConnector::discover", nullptr);
        XMLARowset rowset(handler.m_pResultArray);
        handler.m_pResultArray = nullptr;
        readBack(rowset);
        if (check) check(rowset);
    });
}

void expectOutcome(const Outcome& outcome, const std::string& sKind, const std::string& sText, const std::string& sCase) {
    EXPECT_EQ(outcome.sKind, sKind) << sCase << ": " << outcome.sText;
    EXPECT_NE(outcome.sText.find(sText), std::string::npos) << sCase << ": " << outcome.sText;
}

// --- Generators ---------------------------------------------------------------------------

std::string repeated(const std::string& sText, size_t nTimes) {
    std::string sResult;
    sResult.reserve(sText.size() * nTimes);
    for (size_t i = 0; i < nTimes; ++i) sResult += sText;
    return sResult;
}

std::string nested(size_t nDepth, const std::string& sInner) {
    return repeated("<n>", nDepth) + sInner + repeated("</n>", nDepth);
}

// An MDDataSet whose axis i holds vTupleCounts[i] tuples of one hierarchy with one property,
// and whose cells (sCells, the CellData content) have one property, VALUE.
std::string mdDataset(const std::vector<unsigned>& vTupleCounts, const std::string& sCells) {
    std::string sAnswer = "<root><OlapInfo><AxesInfo>";
    for (size_t nAxis = 0; nAxis < vTupleCounts.size(); ++nAxis) {
        sAnswer += "<AxisInfo name='Axis" + std::to_string(nAxis) +
                   "'><HierarchyInfo name='H'><UName name='[H].[MEMBER_UNIQUE_NAME]'/></HierarchyInfo></AxisInfo>";
    }
    sAnswer += "</AxesInfo><CellInfo><Value name='VALUE'/></CellInfo></OlapInfo><Axes>";
    for (size_t nAxis = 0; nAxis < vTupleCounts.size(); ++nAxis) {
        sAnswer += "<Axis name='Axis" + std::to_string(nAxis) + "'><Tuples>" +
                   repeated("<Tuple><Member Hierarchy='H'><UName>[H].[m]</UName></Member></Tuple>",
                            vTupleCounts[nAxis]) +
                   "</Tuples></Axis>";
    }
    return sAnswer + "</Axes><CellData>" + sCells + "</CellData></root>";
}

std::string cell(const std::string& sOrdinal, const std::string& sValue) {
    return "<Cell CellOrdinal='" + sOrdinal + "'><Value>" + sValue + "</Value></Cell>";
}

std::string utf16le(const std::string& sAscii) {
    std::string sUnits = "\xFF\xFE";
    for (char c : sAscii) {
        sUnits += c;
        sUnits += '\0';
    }
    return sUnits;
}

// --- Documents the reader refuses, for both handlers ---------------------------------------

// The hostile part sits in a column of a Discover row, 3 levels deep, and in the value of an
// Execute cell, 4 levels deep; a cut-off document ends right after it.
struct Framed {
    std::string sProlog;
    std::string sInner;
    bool bCutOff = false;

    std::string discover() const { return frame("<root><row><c>", "</c></row></root>"); }
    std::string execute() const {
        return frame("<root><OlapInfo><CellInfo><Value name='VALUE'/></CellInfo></OlapInfo><CellData>"
                     "<Cell CellOrdinal='0'><Value>",
                     "</Value></Cell></CellData></root>");
    }
    std::string frame(const std::string& sOpen, const std::string& sClose) const {
        return sProlog + sOpen + sInner + (bCutOff ? "" : sClose);
    }
};

std::string billionLaughs() {
    std::string sEntities = "<!ENTITY a 'haha'>";
    for (char c = 'b'; c <= 'k'; ++c) {
        sEntities += std::string("<!ENTITY ") + c + " '" + repeated(std::string("&") + char(c - 1) + ";", 10) + "'>";
    }
    return "<!DOCTYPE root [" + sEntities + "]>";
}

TEST(HostileAnswer, RefusedDocumentsEndInTheMalformedResponseError) {
    const std::string sDoctype = "DOCTYPE refused";
    const struct {
        const char* psCase;
        Framed answer;
        std::string sText;  // in the reader's message
    } vCases[] = {
        {"external file entity", {"<!DOCTYPE root [<!ENTITY x SYSTEM 'file:///etc/hostname'>]>", "&x;"}, sDoctype},
        {"external DTD", {"<?xml version='1.0'?><!DOCTYPE root SYSTEM 'http://127.0.0.1:9/answer.dtd'>", "1"}, sDoctype},
        {"entity expansion", {billionLaughs(), "&k;"}, sDoctype},
        {"undeclared entity", {"", "&x;"}, "entity 'x' not found"},
        {"UTF-8 continuation byte alone", {"", "a\x80z"}, "sequence"},
        {"UTF-8 overlong form", {"", "\xC0\xAF"}, "sequence"},
        {"UTF-8 encoded surrogate", {"", "\xED\xA0\x80"}, "sequence"},
        {"UTF-8 beyond U+10FFFF", {"", "\xF4\x90\x80\x80"}, "sequence"},
        {"UTF-8 sequence cut short by markup", {"", "\xE2\x82"}, "sequence"},
        {"UTF-8 sequence cut short by the end", {"", "\xE2\x82", true}, "input ended"},
        {"UTF-8 invalid in an attribute", {"", "<n a='\xFF'/>"}, XMLASAXParser::s_psByteBeyondUtf8Refused},
        {"UTF-8 invalid in a name", {"", "<n\xFE/>"}, XMLASAXParser::s_psByteBeyondUtf8Refused},
        {"UTF-8 lead byte of no character after a long text", {"", repeated("x", 64) + "\xF6\xAD\xBA\xAFy"},
         XMLASAXParser::s_psByteBeyondUtf8Refused},
        {"surrogate by reference", {"", "&#xD800;"}, "invalid character reference"},
        {"100 000 levels", {"", nested(100000, "1")}, XMLASAXParser::s_psNestingRefused},
        {"100 000 levels never closed", {"", repeated("<n>", 100000), true}, XMLASAXParser::s_psNestingRefused},
    };
    for (const auto& c : vCases) {
        expectOutcome(runDiscover(c.answer.discover()), "malformed-response", c.sText,
                      std::string("Discover, ") + c.psCase);
        expectOutcome(runExecute(c.answer.execute()), "malformed-response", c.sText,
                      std::string("Execute, ") + c.psCase);
    }
    // Refused before the scanner reads a character, whatever the byte layout.
    const std::string sUtf16 = utf16le("<?xml version='1.0' encoding='UTF-16'?><!DOCTYPE root []><root/>");
    expectOutcome(runDiscover(sUtf16), "malformed-response", sDoctype, "Discover, DOCTYPE in UTF-16");
    expectOutcome(runExecute(sUtf16), "malformed-response", sDoctype, "Execute, DOCTYPE in UTF-16");
}

// The refusal names the element that passed the bound: on line 2, after 1025 start tags.
TEST(HostileAnswer, NestingRefusalGivesThePosition) {
    XERCES_CPP_NAMESPACE::DefaultHandler handler;
    XMLASAXParser parser(&handler);
    const std::string sAnswer = "<?xml version='1.0'?>\n" + nested(100000, "");
    EXPECT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 0);
    EXPECT_EQ(parser.getErrorCode(), -1);
    EXPECT_STREQ(parser.errorString(), XMLASAXParser::s_psNestingRefused);
    EXPECT_EQ(parser.getCurrentLineNumber(), 2);
    EXPECT_EQ(parser.getCurrentColumnNumber(), static_cast<int>(3 * (XMLANestingGuard::s_nMaximumDepth + 1) + 1));
}

TEST(HostileAnswer, NestingUpToTheBoundKeepsItsText) {
    const unsigned nBound = XMLANestingGuard::s_nMaximumDepth;
    for (const auto& c : {std::make_pair(nBound, "ok"), std::make_pair(nBound + 1, "malformed-response")}) {
        const unsigned nDepth = c.first;
        EXPECT_EQ(runDiscover(Framed{"", nested(nDepth - 3, "deep")}.discover(),
                              [](XMLARowset& rowset) { EXPECT_EQ(describe(rowset, 0, 0), "s:deep"); })
                      .sKind,
                  c.second)
            << nDepth;
        EXPECT_EQ(runExecute(Framed{"", nested(nDepth - 4, "7")}.execute(), ExecuteOptions(),
                             [](XMLADataset& dataset) { EXPECT_EQ(describe(*dataset.m_pCellRowset, 0, 0), "s:7"); })
                      .sKind,
                  c.second)
            << nDepth;
    }
}

// --- Huge values -----------------------------------------------------------------------------

// Memory stays a small multiple of the value: the reader's UTF-16 copy, the converted text
// and the stored value.
TEST(HostileAnswer, HundredMegabyteAttributeValues) {
    const size_t nSize = size_t(100) << 20;
    // The answer is made around the value in place, so the test holds no second copy.
    const auto around = [&](const std::string& sBefore, char cFill, const std::string& sAfter) {
        std::string sAnswer = sBefore;
        sAnswer.append(nSize, cFill);
        return sAnswer + sAfter;
    };
    expectOutcome(runDiscover(around("<root><row><c a='", 'x', "'>1</c></row></root>"),
                              [](XMLARowset& rowset) { EXPECT_EQ(describe(rowset, 0, 0), "s:1"); }),
                  "ok", "", "Discover, an attribute no one reads");
    expectOutcome(runExecute(around("<root><OlapInfo><CellInfo><Value name='", 'x',
                                    "'/></CellInfo></OlapInfo><CellData>" + cell("0", "1") + "</CellData></root>"),
                             ExecuteOptions(),
                             [&](XMLADataset& dataset) {
                                 EXPECT_EQ(dataset.m_pCellRowset->getColumnInfo(0)->m_sName.size(), nSize);
                                 EXPECT_EQ(describe(*dataset.m_pCellRowset, 0, 0), "s:1");
                             }),
                  "ok", "", "Execute, a cell property's column name");
    expectOutcome(runExecute(around("<root><CellData><Cell CellOrdinal='", '1', "'><Value>1</Value></Cell></CellData></root>")),
                  "bad-numeric-parse", "Cannot read", "Execute, a cell ordinal");
}

// --- Names the answer never declared ----------------------------------------------------------

// Tuples of an axis, or members of a hierarchy, that the schema section did not declare are the
// server's fault, not the library's: the malformed-response error, with where the reader was.
TEST(HostileAnswer, UndeclaredAxesAndHierarchiesAreMalformedAnswers) {
    const std::string sDeclared =
        "<root><OlapInfo><AxesInfo><AxisInfo name='Axis0'><HierarchyInfo name='H'><UName name='u'/></HierarchyInfo>"
        "</AxisInfo><AxisInfo name='Axis1'><HierarchyInfo name='G'><UName name='u'/></HierarchyInfo></AxisInfo>"
        "</AxesInfo></OlapInfo>";
    const std::string sTuple = "<Tuples><Tuple><Member Hierarchy='H'><UName>m</UName></Member></Tuple></Tuples>";
    const struct {
        const char* psCase;
        std::string sAnswer;
        const char* psText;
    } vCases[] = {
        {"axis before the schema section", "<root><Axes><Axis name='Axis0'>" + sTuple + "</Axis></Axes></root>",
         "Axis Axis0 was not declared in AxesInfo."},
        {"axis not declared", sDeclared + "<Axes><Axis name='Axis2'>" + sTuple + "</Axis></Axes></root>",
         "Axis Axis2 was not declared in AxesInfo."},
        {"hierarchy of another axis", sDeclared + "<Axes><Axis name='Axis1'>" + sTuple + "</Axis></Axes></root>",
         "Member of hierarchy H, which axis Axis1 did not declare."},
        {"hierarchy not declared", sDeclared + "<Axes><Axis name='Axis0'><Tuples><Tuple><Member Hierarchy='X'/>"
                                               "</Tuple></Tuples></Axis></Axes></root>",
         "Member of hierarchy X, which axis Axis0 did not declare."},
    };
    for (const auto& c : vCases) {
        const Outcome outcome = runExecute(c.sAnswer);
        expectOutcome(outcome, "malformed-response", c.psText, c.psCase);
        // The reader's position, past the start tag that named it.
        EXPECT_EQ(outcome.sText.find("(line 0,"), std::string::npos) << c.psCase << ": " << outcome.sText;
    }
}

// --- The concise form's dictionary ------------------------------------------------------------

TEST(HostileAnswer, DictionaryIndicesOutOfRangeAreMalformedAnswers) {
    const std::string sOutOfBounds = "String dictionary index is out of bounds.";
    const std::string sUndecodable = "String dictionary index failed to decode.";
    const struct {
        const char* psIndex;
        unsigned nLimit;
        bool bOnCell;
        const std::string& sMessage;
    } vCases[] = {
        {"2lkCB1", 10, false, sOutOfBounds},  // 2^31 - 1
        {"2lkCB1", 10, true, sOutOfBounds},
        {"2lkCB2", 10, false, sUndecodable},  // 2^31, negative in 32 bits
        {"4GFfc3", 10, true, sUndecodable},   // 2^32 - 1, that is -1
        {"10000000", 10, false, sUndecodable},  // more digits than 32 bits need
        {"0", 0, false, sOutOfBounds},  // a dictionary without room stays empty
    };
    for (const auto& c : vCases) {
        ExecuteOptions options;
        options.nConcise = 1;
        options.nDictionaryLimit = c.nLimit;
        const std::string sIndex = std::string(" i='") + c.psIndex + "'/>";
        const std::string sAnswer =
            "<root><OlapInfo><AxesInfo><AxisInfo n='A'><HierarchyInfo n='H'><UName n='u'/></HierarchyInfo>"
            "</AxisInfo></AxesInfo><CellInfo><V n='VALUE'/></CellInfo></OlapInfo><Axes><Axis n='A'><Tuples>"
            "<T><M H='H'><UName>first</UName></M></T>" +
            std::string(c.bOnCell ? "" : "<T><M H='H'><UName" + sIndex + "</M></T>") +
            "</Tuples></Axis></Axes><CellData><C><V>1</V></C>" + std::string(c.bOnCell ? "<C><V" + sIndex + "</C>" : "") +
            "</CellData></root>";
        expectOutcome(runExecute(sAnswer, options), "malformed-response", c.sMessage, c.psIndex);
    }
}

// --- Cell ordinals and the cell space ---------------------------------------------------------

// Two axes of 2 and 3 tuples make 6 cells; a cell outside them is not kept, so the cells stored
// never outnumber the cell space.
TEST(HostileAnswer, OrdinalsNearAndBeyondTheIntRange) {
    const struct {
        const char* psOrdinal;
        const char* psOutcome;
        unsigned nCellsKept;
    } vCases[] = {
        {"5", "ok", 2},
        {"6", "ok", 1},
        {"2147483647", "ok", 1},
        {"-1", "ok", 1},
        {"-2147483648", "ok", 1},
        {"2147483648", "bad-numeric-parse", 0},
        {"-2147483649", "bad-numeric-parse", 0},
        {"99999999999999999999", "bad-numeric-parse", 0},
    };
    for (const auto& c : vCases) {
        const Outcome outcome = runExecute(mdDataset({2, 3}, cell("0", "1") + cell(c.psOrdinal, "2")), ExecuteOptions(),
                                           [&](XMLADataset& dataset) {
                                               EXPECT_EQ(dataset.m_pCellRowset->rowCount(), 6u);
                                               EXPECT_EQ(readBack(*dataset.m_pCellRowset), c.nCellsKept) << c.psOrdinal;
                                               EXPECT_EQ(describe(*dataset.m_pCellRowset, 0, 0), "s:1");
                                           });
        EXPECT_EQ(outcome.sKind, c.psOutcome) << c.psOrdinal << ": " << outcome.sText;
    }
}

// The cell space is the product of the axes' tuple counts; row numbers have 32 bits.
TEST(HostileAnswer, ThousandsOfAxesAndCellSpacesBeyond32Bits) {
    const std::string sCells = cell("0", "1") + cell("-2", "2");  // -2 is the row 2^32 - 2
    const struct {
        const char* psCase;
        std::vector<unsigned> vTupleCounts;
        const char* psOutcome;
        unsigned nCellRows;
        unsigned nCellsKept;
    } vCases[] = {
        {"5000 axes of 1 tuple", std::vector<unsigned>(5000, 1), "ok", 1, 1},
        {"5000 axes of 2 tuples", std::vector<unsigned>(5000, 2), "malformed-response", 0, 0},
        {"2^32 cells", {2048, 2048, 1024}, "malformed-response", 0, 0},
        {"2^32 - 1 cells", {65535, 65537}, "ok", 4294967295u, 2},
    };
    for (const auto& c : vCases) {
        const Outcome outcome = runExecute(mdDataset(c.vTupleCounts, sCells), ExecuteOptions(), [&](XMLADataset& dataset) {
            EXPECT_EQ(dataset.m_nAxisCount, c.vTupleCounts.size());
            EXPECT_EQ(dataset.m_pAxisRowsets[0].rowCount(), c.vTupleCounts[0]);
            EXPECT_EQ(dataset.m_pCellRowset->rowCount(), c.nCellRows);
            EXPECT_EQ(readBack(*dataset.m_pCellRowset), c.nCellsKept);
        });
        EXPECT_EQ(outcome.sKind, c.psOutcome) << c.psCase << ": " << outcome.sText;
    }
}

// --- A native fault ---------------------------------------------------------------------------

// A native fault's text is an XML document of its own, read into a DOM for the exception; its
// depth costs the DOM parser no more than its length.
TEST(HostileAnswer, NativeFaultNestedDeeplyIsRaisedWithItsCode) {
    std::string sText;
    for (char c : "<error code='801'>" + nested(100000, "deep") + "</error>") {
        sText += c == '<' ? "&lt;" : std::string(1, c);
    }
    const std::string sAnswer =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV='http://schemas.xmlsoap.org/soap/envelope/'><SOAP-ENV:Body>"
        "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server#801</faultcode><faultstring>" +
        sText + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    expectOutcome(runDiscover(sAnswer), "code 801", "", "Discover");
    expectOutcome(runExecute(sAnswer), "code 801", "", "Execute");
}

}  // namespace
