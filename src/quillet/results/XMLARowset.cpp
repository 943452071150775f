#include "quillet/results/XMLARowset.h"

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"

// Construction and destruction are defined here because the owning pointer needs the complete
// XMLAResultArray, which the header only declares.
XMLARowset::XMLARowset() = default;

XMLARowset::XMLARowset(XMLAResultArray* pResultArray) : m_pResultArray(pResultArray) {}

XMLARowset::~XMLARowset() = default;

void XMLARowset::setResultArray(XMLAResultArray* pResultArray) {
    // Handing back the array already held must not delete it.
    if (pResultArray != m_pResultArray.get()) m_pResultArray.reset(pResultArray);
    // The cursor is reset even when the same array is handed back; after a real change the
    // remembered row would belong to the deleted array.
    m_nCurrentRow = kBeforeFirstRow;
    m_pCurrentRow = nullptr;
}

int XMLARowset::setRow(unsigned nRowIndex) {
    Brim_ASSERT(NULL != m_pResultArray);
    if (nRowIndex >= m_pResultArray->getRowCount()) return 0;
    XMLAResultRow* pRow = nullptr;
    // The answer can be ignored, as the index was checked above. An empty slot gives a null row,
    // and setRow still answers 1 for it.
    m_pResultArray->getRow(nRowIndex, &pRow);
    m_nCurrentRow = nRowIndex;
    m_pCurrentRow = pRow;
    return 1;
}

int XMLARowset::nextRow() {
    Brim_ASSERT(NULL != m_pResultArray);
    // Before the first row the candidate wraps to row 0.
    const unsigned nCandidate = m_nCurrentRow + 1u;
    // With 3 rows, a cursor on row 2 gives candidate 3, so the answer is 0 and the cursor stays on
    // row 2. An empty table already fails at candidate 0.
    if (nCandidate >= m_pResultArray->getRowCount()) return 0;
    return setRow(nCandidate);
}

XMLACell* XMLARowset::getColumn(int nColumnIndex) {
    if (m_nCurrentRow == kBeforeFirstRow) return nullptr;
    Brim_ASSERT(NULL != m_pCurrentRow);
    // A negative index, such as the -1 for an unknown column name, becomes a huge unsigned value
    // and ends up as no cell.
    const unsigned nColumn = static_cast<unsigned>(nColumnIndex);
    // A row may hold cells for its first columns only; the other columns read as NULL.
    if (nColumn >= m_pCurrentRow->columnCount()) {
        // For a row with 2 cells in a table of 5 columns, index 1 gives the row's own cell, index
        // 3 the shared NULL cell and index 7 null.
        return nColumn < columnCount() ? XMLACell::getNullCell(nullptr) : nullptr;
    }
    return m_pCurrentRow->getColumn(nColumn);
}

XMLACell* XMLARowset::getRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return setRow(nRowIndex) ? getColumn(nColumnIndex) : nullptr;
}

// Leaves the cursor alone, so a slot can be tested for a row in the middle of a reading loop.
int XMLARowset::getResultRow(unsigned nRowIndex, XMLAResultRow** ppResultRow) {
    return m_pResultArray ? m_pResultArray->getRow(nRowIndex, ppResultRow) : 0;
}

int XMLARowset::getColumnIndex(const I18NString& sColumnName) const {
    return m_pResultArray ? m_pResultArray->getColumnIndex(sColumnName.toUTF8().c_str()) : -1;
}

XMLAColumnInfo* XMLARowset::getColumnInfo(int nColumnIndex) {
    return m_pResultArray ? m_pResultArray->getColumnInfo(static_cast<unsigned>(nColumnIndex)) : nullptr;
}

unsigned XMLARowset::columnCount() const {
    return m_pResultArray ? m_pResultArray->columnCount() : 0;
}

unsigned XMLARowset::rowCount() const {
    return m_pResultArray ? m_pResultArray->getRowCount() : 0;
}

int XMLARowset::stringFromRowColumn(unsigned nRowIndex, int nColumnIndex, I18NString& sValue) {
    return stringOf(getRowColumn(nRowIndex, nColumnIndex), sValue);
}

// Moves the cursor as a side effect: after reading row 7 this way, nextRow goes on to row 8. For a
// row beyond the count the cursor stays and the result is 0.
int32_t XMLARowset::int32FromRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return int32Of(getRowColumn(nRowIndex, nColumnIndex));
}

int64_t XMLARowset::int64FromRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return int64Of(getRowColumn(nRowIndex, nColumnIndex));
}

float XMLARowset::float32FromRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return float32Of(getRowColumn(nRowIndex, nColumnIndex));
}

double XMLARowset::float64FromRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return float64Of(getRowColumn(nRowIndex, nColumnIndex));
}

int XMLARowset::date2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimDate2& value) {
    return date2Of(getRowColumn(nRowIndex, nColumnIndex), value);
}

int XMLARowset::time2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimTime2& value) {
    return time2Of(getRowColumn(nRowIndex, nColumnIndex), value);
}

// A row index beyond the count gives a default value and 0, but an index below it whose slot holds
// no row raises the assertion error.
int XMLARowset::timestamp2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimTimestamp2& value) {
    return timestamp2Of(getRowColumn(nRowIndex, nColumnIndex), value);
}

const XMLAElementValues* XMLARowset::elementValues(unsigned& nRow) const {
    nRow = m_nCurrentRow;
    // Kept values exist only for rows that exist, and no row sits at the mark before the first.
    return m_pResultArray ? m_pResultArray->getElementValues() : nullptr;
}
