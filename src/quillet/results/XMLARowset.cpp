#include "quillet/results/XMLARowset.h"

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/internal/XMLAElementValues.h"
#include "quillet/util/XMLAUtils.h"

XMLARowset::XMLARowset() = default;

XMLARowset::XMLARowset(XMLAResultArray* pResultArray) : m_pResultArray(pResultArray) {}

XMLARowset::~XMLARowset() = default;

void XMLARowset::setResultArray(XMLAResultArray* pResultArray) {
    // Handing back the array already held must not delete it.
    if (pResultArray != m_pResultArray.get()) m_pResultArray.reset(pResultArray);
    m_nCurrentRow = kBeforeFirstRow;
    m_pCurrentRow = nullptr;
}

int XMLARowset::setRow(unsigned nRowIndex) {
    Brim_ASSERT(NULL != m_pResultArray);
    if (nRowIndex >= m_pResultArray->getRowCount()) return 0;
    XMLAResultRow* pRow = nullptr;
    m_pResultArray->getRow(nRowIndex, &pRow);
    m_nCurrentRow = nRowIndex;
    m_pCurrentRow = pRow;
    return 1;
}

int XMLARowset::nextRow() {
    Brim_ASSERT(NULL != m_pResultArray);
    // Before the first row the candidate wraps to row 0.
    const unsigned nCandidate = m_nCurrentRow + 1u;
    if (nCandidate >= m_pResultArray->getRowCount()) return 0;
    return setRow(nCandidate);
}

XMLACell* XMLARowset::getColumn(int nColumnIndex) {
    if (m_nCurrentRow == kBeforeFirstRow) return nullptr;
    Brim_ASSERT(NULL != m_pCurrentRow);
    const unsigned nColumn = static_cast<unsigned>(nColumnIndex);
    // A row may hold cells for its first columns only; the other columns read as NULL.
    if (nColumn >= m_pCurrentRow->columnCount()) {
        return nColumn < columnCount() ? XMLACell::getNullCell(nullptr) : nullptr;
    }
    return m_pCurrentRow->getColumn(nColumn);
}

XMLACell* XMLARowset::getRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return setRow(nRowIndex) ? getColumn(nColumnIndex) : nullptr;
}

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

namespace {

int stringOf(const XMLACell* pCell, I18NString& sValue) {
    if (pCell != nullptr) return pCell->getString(sValue);
    sValue = I18NString();
    return 0;
}

int32_t int32Of(const XMLACell* pCell) {
    return pCell != nullptr ? pCell->getInt32Value() : 0;
}

int64_t int64Of(const XMLACell* pCell) {
    return pCell != nullptr ? pCell->getInt64Value() : 0;
}

float float32Of(const XMLACell* pCell) {
    return pCell != nullptr ? pCell->getFloat32Value() : 0.0f;
}

double float64Of(const XMLACell* pCell) {
    return pCell != nullptr ? pCell->getFloat64Value() : 0.0;
}

int date2Of(const XMLACell* pCell, BrimDate2& value) {
    if (pCell != nullptr) return pCell->getDate2Value(value);
    value = BrimDate2();
    return 0;
}

int time2Of(const XMLACell* pCell, BrimTime2& value) {
    if (pCell != nullptr) return pCell->getTime2Value(value);
    value = BrimTime2();
    return 0;
}

int timestamp2Of(const XMLACell* pCell, BrimTimestamp2& value) {
    if (pCell != nullptr) return pCell->getTimestamp2Value(value);
    value = BrimTimestamp2();
    return 0;
}

}  // namespace

int XMLARowset::stringFromColumn(int nColumnIndex, I18NString& sValue) {
    return stringOf(getColumn(nColumnIndex), sValue);
}

int XMLARowset::stringFromRowColumn(unsigned nRowIndex, int nColumnIndex, I18NString& sValue) {
    return stringOf(getRowColumn(nRowIndex, nColumnIndex), sValue);
}

int32_t XMLARowset::int32FromColumn(int nColumnIndex) {
    return int32Of(getColumn(nColumnIndex));
}

int32_t XMLARowset::int32FromRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return int32Of(getRowColumn(nRowIndex, nColumnIndex));
}

int64_t XMLARowset::int64FromColumn(int nColumnIndex) {
    return int64Of(getColumn(nColumnIndex));
}

int64_t XMLARowset::int64FromRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return int64Of(getRowColumn(nRowIndex, nColumnIndex));
}

float XMLARowset::float32FromColumn(int nColumnIndex) {
    return float32Of(getColumn(nColumnIndex));
}

float XMLARowset::float32FromRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return float32Of(getRowColumn(nRowIndex, nColumnIndex));
}

double XMLARowset::float64FromColumn(int nColumnIndex) {
    return float64Of(getColumn(nColumnIndex));
}

double XMLARowset::float64FromRowColumn(unsigned nRowIndex, int nColumnIndex) {
    return float64Of(getRowColumn(nRowIndex, nColumnIndex));
}

int XMLARowset::date2FromColumn(int nColumnIndex, BrimDate2& value) {
    return date2Of(getColumn(nColumnIndex), value);
}

int XMLARowset::date2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimDate2& value) {
    return date2Of(getRowColumn(nRowIndex, nColumnIndex), value);
}

int XMLARowset::time2FromColumn(int nColumnIndex, BrimTime2& value) {
    return time2Of(getColumn(nColumnIndex), value);
}

int XMLARowset::time2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimTime2& value) {
    return time2Of(getRowColumn(nRowIndex, nColumnIndex), value);
}

int XMLARowset::timestamp2FromColumn(int nColumnIndex, BrimTimestamp2& value) {
    return timestamp2Of(getColumn(nColumnIndex), value);
}

int XMLARowset::timestamp2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimTimestamp2& value) {
    return timestamp2Of(getRowColumn(nRowIndex, nColumnIndex), value);
}

namespace {

// The values the array keeps beside the row's cell of the column, or null when the cell is all
// there is.
const XMLAElementValues::Value* keptValues(const XMLAResultArray* pArray, unsigned nRow, int nColumnIndex,
                                           size_t& nCount) {
    nCount = 0;
    const XMLAElementValues* pValues = pArray != nullptr ? pArray->getElementValues() : nullptr;
    if (pValues == nullptr || nColumnIndex < 0) return nullptr;
    return pValues->find(nRow, static_cast<unsigned>(nColumnIndex), nCount);
}

}  // namespace

unsigned XMLARowset::valueCount(int nColumnIndex) {
    const XMLACell* pCell = getColumn(nColumnIndex);
    if (pCell == nullptr || pCell->isNull()) return 0;
    size_t nCount = 0;
    keptValues(m_pResultArray.get(), m_nCurrentRow, nColumnIndex, nCount);
    return nCount != 0 ? static_cast<unsigned>(nCount) : 1u;
}

int XMLARowset::stringFromColumnValue(int nColumnIndex, unsigned nValue, I18NString& sValue) {
    size_t nCount = 0;
    const XMLAElementValues::Value* pValues = keptValues(m_pResultArray.get(), m_nCurrentRow, nColumnIndex, nCount);
    if (pValues == nullptr) return nValue == 0 ? stringFromColumn(nColumnIndex, sValue) : stringOf(nullptr, sValue);
    // Kept values exist only for rows that exist, and no row sits at the mark before the first.
    if (nValue >= nCount) return stringOf(nullptr, sValue);
    sValue = I18NString(pValues[nValue].m_psText);
    return 1;
}

unsigned XMLARowset::childCount(int nColumnIndex, unsigned nValue) {
    size_t nCount = 0;
    const XMLAElementValues::Value* pValues = keptValues(m_pResultArray.get(), m_nCurrentRow, nColumnIndex, nCount);
    if (nValue >= nCount) return 0;
    return pValues[nValue].m_nChildCount;
}

int XMLARowset::childFromColumnValue(int nColumnIndex, unsigned nValue, unsigned nChild, I18NString& sName,
                                     I18NString& sText) {
    sName = I18NString();
    sText = I18NString();
    size_t nCount = 0;
    const XMLAElementValues::Value* pValues = keptValues(m_pResultArray.get(), m_nCurrentRow, nColumnIndex, nCount);
    if (nValue >= nCount || nChild >= pValues[nValue].m_nChildCount) return 0;
    const XMLAElementValues::Child& child = m_pResultArray->getElementValues()->children(pValues[nValue])[nChild];
    sName = I18NString(child.m_psName);
    sText = I18NString(child.m_psText);
    return 1;
}

int XMLARowset::markupFromColumnValue(int nColumnIndex, unsigned nValue, I18NString& sMarkup) {
    size_t nCount = 0;
    const XMLAElementValues::Value* pValues = keptValues(m_pResultArray.get(), m_nCurrentRow, nColumnIndex, nCount);
    if (pValues != nullptr && nValue < nCount && pValues[nValue].m_psMarkup != nullptr) {
        sMarkup = I18NString(pValues[nValue].m_psMarkup);
        return 1;
    }
    if (stringFromColumnValue(nColumnIndex, nValue, sMarkup) == 0) return 0;
    BrimByteBuffer scratch;
    sMarkup = I18NString(XMLAUtils::escapeString(sMarkup.toUTF8().c_str(), scratch));
    return 1;
}
