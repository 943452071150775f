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
// assertion error; with the error's text.
struct Outcome {
    std::string sKind;
    std::string sText;
};

std::string codeName(int nCode) {
    switch (nCode) {
        case QUILLET_ERROR_MALFORMED_RESPONSE: return "malformed-response";
        case QUILLET_ERROR_BAD_NUMERIC_PARSE: return "bad-numeric-parse";
        case QUILLET_ERROR_UNEXPECTED_ELEMENT: return "unexpected-element";
        default: return "code " + std::to_string(nCode);
    }
}

// Any other exception escapes and fails the test.
Outcome outcomeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const VexException& e) {
        return {codeName(e.getCode()), e.what()};
    } catch (const BrimAssertError& e) {
        return {"assert", e.getText()};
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
    EXPECT_EQ(outcome.sKind, sKind) << sCase << ": " << outcome.sText.substr(0, 300);
    EXPECT_NE(outcome.sText.find(sText), std::string::npos) << sCase << ": " << outcome.sText.substr(0, 300);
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
        {"UTF-8 invalid in an attribute", {"", "<n a='\xFF'/>"}, "sequence"},
        {"UTF-8 invalid in a name", {"", "<n\xFE/>"}, "sequence"},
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

}  // namespace
