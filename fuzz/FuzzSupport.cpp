/*
 * Turns what the library makes of an answer into text that two reads can be compared by, and
 * aborts the process when a check fails. A harness strips the HTTP head, parses the body from
 * memory or through the piece stream, then walks the resulting table row by row and column by
 * column into a digest. Library errors met on the way become strings beginning with "!", which the
 * comparison treats as refusals. The library has to be started before any parse, and a rowset has
 * to be set to a row before its columns are read.
 */
#include "FuzzSupport.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/lib/internal/XMLAMessages.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/util/XMLAUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void fuzzStartLibrary() {
    // A function's static is initialised once, so later calls cost only a check; the lambda
    // returns a value merely to give the static something to hold. The message catalogues are
    // registered ahead of QuilletInitialize.
    static const bool bStarted = [] {
        XMLAMessages::registerCatalogues();
        QuilletInitialize();
        return true;
    }();
    (void)bStarted;
}

void fuzzAbortOnWrappedStdException(const BrimStdExceptionError& error) {
    std::fprintf(stderr, "standard exception escaped the library: %s\n%s\n", error.getText().c_str(),
                 error.getBackTraceText().c_str());
    // The function is declared noreturn and fuzzRefusing has no return after calling it, so this
    // must never fall through.
    std::abort();
}

std::string fuzzAnswerBody(const uint8_t* pData, size_t nSize) {
    const std::string sInput(reinterpret_cast<const char*>(pData), nSize);
    // An input shorter than five bytes compares unequal and is returned whole.
    if (sInput.compare(0, 5, "HTTP/") != 0) return sInput;
    // The CRLF form is searched through the whole input first, so it wins even over a bare "\n\n"
    // that comes earlier. A head with no blank line falls through and the input is used as it is.
    for (const char* psEnd : {"\r\n\r\n", "\n\n"}) {
        const size_t nAt = sInput.find(psEnd);
        if (nAt != std::string::npos) return sInput.substr(nAt + std::strlen(psEnd));
    }
    return sInput;
}

int FuzzPieceStream::read(BrimByteBuffer& buffer, int nMaximum) {
    // The end is -1, not 0; 0 comes back only when the piece size or nMaximum allows no bytes
    // while some remain.
    if (m_nOffset >= m_nSize) return -1;
    // The smallest of three limits counts: with pieces of 7, a maximum of 100 and 3 bytes left, 3
    // are handed out. A negative nMaximum is raised to 0 first, since the cast would otherwise
    // make it huge.
    const size_t nCount = std::min({m_nPiece, static_cast<size_t>(std::max(nMaximum, 0)), m_nSize - m_nOffset});
    buffer.append(m_pData + m_nOffset, nCount);
    m_nOffset += nCount;
    return static_cast<int>(nCount);
}

FuzzDigest& FuzzDigest::operator+=(const std::string& sText) {
    constexpr size_t TEXT_KEPT = 64 * 1024;
    if (m_sText.size() < TEXT_KEPT) m_sText.append(sText, 0, TEXT_KEPT - m_sText.size());
    // The hash runs over the whole text, including what the limit above cut off, so a difference
    // past 64 KiB still shows in str(). It goes byte by byte, so how a description is divided
    // among calls does not matter.
    m_nHash = fuzzHash(m_nHash, sText.data(), sText.size());
    return *this;
}

std::string FuzzDigest::str() const {
    return m_sText + "\n#" + std::to_string(m_nHash);
}

bool fuzzHoldsNul(const std::string& sAnswer) {
    return sAnswer.find('\0') != std::string::npos;
}

void fuzzExpectSame(const std::string& sFromMemory, const std::string& sStreamed, bool bRefusalMayDiffer) {
    if (sFromMemory == sStreamed) return;
    // Both fuzzRefusing and fuzzParse mark a refusal with a leading "!", while the harnesses'
    // digests start with a word.
    const bool bMemoryRefused = sFromMemory.compare(0, 1, "!") == 0;
    const bool bStreamRefused = sStreamed.compare(0, 1, "!") == 0;
    if (bMemoryRefused && bStreamRefused) return;
    if (bRefusalMayDiffer && (bMemoryRefused || bStreamRefused)) return;
    size_t nAt = 0;
    while (nAt < sFromMemory.size() && nAt < sStreamed.size() && sFromMemory[nAt] == sStreamed[nAt]) ++nAt;
    // Up to 80 bytes of shared text are printed before the split: parting at 100 prints from 20.
    // When one result is a prefix of the other, nAt equals its length and its printed rest is
    // empty.
    const size_t nFrom = nAt > 80 ? nAt - 80 : 0;
    std::fprintf(stderr, "the answer read from memory and streamed differ after\n  %s\nfrom memory: %s\nstreamed:    %s\n",
                 sFromMemory.substr(nFrom, nAt - nFrom).c_str(), sFromMemory.substr(nAt, 160).c_str(),
                 sStreamed.substr(nAt, 160).c_str());
    std::abort();
}

bool fuzzParse(XERCES_CPP_NAMESPACE::DefaultHandler& handler, const std::string& sAnswer, size_t nPiece,
               std::string& sResult) {
    XMLASAXParser parser(&handler);
    FuzzPieceStream stream(sAnswer.data(), sAnswer.size(), nPiece);
    const int nParsed =
        nPiece == 0 ? parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())) : parser.parse(stream);
    // A nonzero return from the parser means success; on failure the error code becomes part of
    // the refusal.
    if (nParsed != 0) return true;
    sResult = "!rejected " + std::to_string(parser.getErrorCode());
    return false;
}

namespace {

// Every typed view of one cell, the text views included; a cell's own conversions may refuse
// (a date read from a string cell, for one) with a library error. The digest gets the cell's
// type, flags, text and converted values.
void readCell(const XMLACell& cell, FuzzDigest& digest) {
    digest += std::to_string(cell.getType()) + (cell.isNull() ? "n" : "") + (cell.isError() ? "e" : "") + "'";
    std::string sText;
    cell.getString(sText);
    digest += sText + "'";
    I18NString sWide;
    cell.getString(sWide);
    // Each conversion gets its own fuzzRefusing, so one that refuses does not stop the next, and
    // its error code goes into the digest in place of the value.
    digest += fuzzRefusing([&] { digest += std::to_string(cell.getInt32Value()); });
    digest += fuzzRefusing([&] { digest += "/" + std::to_string(cell.getInt64Value()); });
    // Only the sign is recorded: "+" above zero, "-" for zero, negatives and NaN.
    digest += fuzzRefusing([&] { digest += std::string(cell.getFloat32Value() > 0 ? "+" : "-"); });
    digest += fuzzRefusing([&] { digest += std::string(cell.getFloat64Value() > 0 ? "+" : "-"); });
    // Zeroed because a refused conversion may leave the struct unwritten, and the fields are
    // described below regardless.
    BrimDate2 date{};
    BrimTime2 time{};
    BrimTimestamp2 timestamp{};
    digest += fuzzRefusing([&] { cell.getDate2Value(date); });
    digest += fuzzRefusing([&] { cell.getTime2Value(time); });
    digest += fuzzRefusing([&] { cell.getTimestamp2Value(timestamp); });
    for (unsigned nPart : {unsigned(date.year), unsigned(date.month), unsigned(date.day), unsigned(time.hour),
                           unsigned(time.minute), unsigned(time.second), unsigned(time.fraction),
                           unsigned(timestamp.year), unsigned(timestamp.day), unsigned(timestamp.fraction)}) {
        digest += "," + std::to_string(nPart);
    }
    // The outcomes of these two calls are dropped, so they are exercised but not compared between
    // reads.
    fuzzRefusing([&] {
        char pConvBuf[XMLA_PRINT_BUFFER_SIZE];
        cell.c_str(pConvBuf);
    });
    fuzzRefusing([&] {
        I18NString sDump;
        cell.dump(sDump);
    });
}

// The row's own accessors, as a host reads it.
void readThroughRowset(XMLARowCells& rowset, int nColumn) {
    // The values are discarded. The caller wraps the whole sequence in one fuzzRefusing, so the
    // first accessor to refuse ends it for this column.
    rowset.int32FromColumn(nColumn);
    rowset.int64FromColumn(nColumn);
    rowset.float32FromColumn(nColumn);
    rowset.float64FromColumn(nColumn);
    I18NString sValue;
    rowset.stringFromColumn(nColumn, sValue);
    BrimDate2 date{};
    BrimTime2 time{};
    BrimTimestamp2 timestamp{};
    rowset.date2FromColumn(nColumn, date);
    rowset.time2FromColumn(nColumn, time);
    rowset.timestamp2FromColumn(nColumn, timestamp);
}

// Every value of the column in the current row with each value's children and XML text, as a
// host reads repeated column elements and elements with children; the first value must be the
// cell's text. Answers how many values and children there were.
size_t readColumnValues(XMLARowCells& rowset, int nColumn, FuzzDigest& digest) {
    const unsigned nValues = rowset.valueCount(nColumn);
    // Children are added to the count of values: two values, one with three children and one with
    // none, answer 5.
    size_t nRead = nValues;
    I18NString sCell;
    I18NString sName;
    I18NString sText;
    rowset.stringFromColumn(nColumn, sCell);
    for (unsigned nValue = 0; nValue < nValues; ++nValue) {
        rowset.stringFromColumnValue(nColumn, nValue, sText);
        if (nValue == 0 && !(sText == sCell)) {
            std::fprintf(stderr, "the first value of column %d is not its cell's text\n", nColumn);
            std::abort();
        }
        // A single value is left out because readCell has already put the cell's text in the
        // digest.
        if (nValues > 1) digest += " [" + sText.toUTF8() + "]";
        const unsigned nChildren = rowset.childCount(nColumn, nValue);
        // A value's XML text differs from its text only when it has children.
        rowset.markupFromColumnValue(nColumn, nValue, sText);
        if (nChildren != 0) digest += " <" + sText.toUTF8() + ">";
        nRead += nChildren;
        for (unsigned nChild = 0; nChild < nChildren; ++nChild) {
            rowset.childFromColumnValue(nColumn, nValue, nChild, sName, sText);
            digest += " {" + sName.toUTF8() + "=" + sText.toUTF8() + "}";
        }
    }
    // nValues is one past the last index, so these three calls try the accessors out of range;
    // their results are not described.
    rowset.stringFromColumnValue(nColumn, nValues, sText);
    rowset.childFromColumnValue(nColumn, nValues, 0, sName, sText);
    rowset.markupFromColumnValue(nColumn, nValues, sText);
    return nRead;
}

// One column of a row: its cell, read through every accessor, and the values kept beside it;
// answers how many of those there were.
size_t readColumn(XMLARowCells& row, unsigned nColumn, FuzzDigest& digest) {
    const XMLACell* pCell = row.getColumn(static_cast<int>(nColumn));
    digest += " ";
    if (pCell != nullptr) readCell(*pCell, digest);
    fuzzRefusing([&] { readThroughRowset(row, static_cast<int>(nColumn)); });
    size_t nValues = 0;
    // If a read refuses, the assignment never happens and the count stays 0, though text already
    // added to the digest remains.
    fuzzRefusing([&] { nValues = readColumnValues(row, static_cast<int>(nColumn), digest); });
    return nValues;
}

}  // namespace

size_t fuzzReadRow(XMLARowCells& row, unsigned nColumns, FuzzDigest& digest) {
    // The cells are counted here and the kept values on top, so a row of 3 columns with one
    // childless value each answers 6, plus whatever the column beyond reports.
    size_t nRead = nColumns;
    for (unsigned nColumn = 0; nColumn <= nColumns; ++nColumn) nRead += readColumn(row, nColumn, digest);
    digest += "\n";
    return nRead;
}

size_t fuzzReadBack(XMLARowset& rowset, unsigned nRowLimit, FuzzDigest& digest) {
    digest += "table " + std::to_string(rowset.rowCount()) + "x" + std::to_string(rowset.columnCount()) + ":";
    for (unsigned nColumn = 0; nColumn < rowset.columnCount(); ++nColumn) {
        XMLAColumnInfo* pInfo = rowset.getColumnInfo(static_cast<int>(nColumn));
        if (pInfo == nullptr) continue;
        digest += " " + pInfo->m_sHierarchyName + "." + pInfo->m_sName + "@" +
                  std::to_string(rowset.getColumnIndex(I18NString(pInfo->m_sName.c_str())));
    }
    size_t nCells = 0;
    const unsigned nRows = rowset.rowCount() < nRowLimit ? rowset.rowCount() : nRowLimit;
    for (unsigned nRow = 0; nRow < nRows; ++nRow) {
        XMLAResultRow* pRow = nullptr;
        // A return of 0 ends the walk, whereas a null row is an empty slot and is skipped.
        if (rowset.getResultRow(nRow, &pRow) == 0) break;
        if (pRow == nullptr) continue;
        nCells += pRow->columnCount();
        digest += "\nrow " + std::to_string(nRow) + ":";
        // The column accessors take no row number, so the rowset must be moved to this row before
        // readColumn; pRow serves only for the row's own width.
        rowset.setRow(nRow);
        // The row's own cells, the first column beyond them (NULL while the array has it) and
        // the first beyond the array (no cell): a read-back that costs what the row holds.
        // What the table keeps beside its cells counts against the answer's size as they do.
        const unsigned nOwn = pRow->columnCount() < rowset.columnCount() ? pRow->columnCount() : rowset.columnCount();
        // With 5 columns and a row of 3 cells this reads columns 0 to 3, and the next line reads
        // column 5. With a full row the loop itself reaches column 5, so the next line is skipped.
        for (unsigned nColumn = 0; nColumn <= nOwn; ++nColumn) nCells += readColumn(rowset, nColumn, digest);
        if (nOwn < rowset.columnCount()) nCells += readColumn(rowset, rowset.columnCount(), digest);
    }
    digest += "\n";
    return nCells;
}

void fuzzExpectBounded(size_t nCells, size_t nAnswerBytes) {
    constexpr size_t CELLS_PER_BYTE = 16;
    constexpr size_t SLACK = 4096;
    // An answer of 100 bytes may leave 16 * 100 + 4096 = 5696 cells, and 5697 aborts. The slack
    // keeps very short answers from failing over a handful of declared columns.
    if (nCells <= CELLS_PER_BYTE * nAnswerBytes + SLACK) return;
    std::fprintf(stderr, "an answer of %zu bytes left %zu cells in its tables\n", nAnswerBytes, nCells);
    std::abort();
}
