/*
 * Reads the cells of a current row as typed values by column index. The FromColumn methods fetch a
 * cell with getColumn and hand it to the matching Of helper, which puts an empty or zero value in
 * place of a missing cell. The methods that take a value number ask keptValues for the repeated or
 * nested element values stored beside the cells. Where a column has none, its cell counts as a
 * single value without children.
 */
#include "quillet/results/XMLARowCells.h"

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/internal/XMLAElementValues.h"
#include "quillet/util/XMLAUtils.h"

#include <cstddef>

XMLARowCells::~XMLARowCells() = default;

// A null cell empties sValue, so text from an earlier read does not linger, and answers 0;
// otherwise the answer is the cell's own.
int XMLARowCells::stringOf(const XMLACell* pCell, I18NString& sValue) {
    if (pCell != nullptr) return pCell->getString(sValue);
    sValue = I18NString();
    return 0;
}

// The numeric readers have no status to return, so a missing cell looks the same as a stored 0;
// valueCount can tell the two apart.
int32_t XMLARowCells::int32Of(const XMLACell* pCell) {
    return pCell != nullptr ? pCell->getInt32Value() : 0;
}

int64_t XMLARowCells::int64Of(const XMLACell* pCell) {
    return pCell != nullptr ? pCell->getInt64Value() : 0;
}

float XMLARowCells::float32Of(const XMLACell* pCell) {
    return pCell != nullptr ? pCell->getFloat32Value() : 0.0f;
}

double XMLARowCells::float64Of(const XMLACell* pCell) {
    return pCell != nullptr ? pCell->getFloat64Value() : 0.0;
}

// The date and time readers follow stringOf: a null cell resets the output to its default value
// and answers 0.
int XMLARowCells::date2Of(const XMLACell* pCell, BrimDate2& value) {
    if (pCell != nullptr) return pCell->getDate2Value(value);
    value = BrimDate2();
    return 0;
}

int XMLARowCells::time2Of(const XMLACell* pCell, BrimTime2& value) {
    if (pCell != nullptr) return pCell->getTime2Value(value);
    value = BrimTime2();
    return 0;
}

int XMLARowCells::timestamp2Of(const XMLACell* pCell, BrimTimestamp2& value) {
    if (pCell != nullptr) return pCell->getTimestamp2Value(value);
    value = BrimTimestamp2();
    return 0;
}

int XMLARowCells::stringFromColumn(int nColumnIndex, I18NString& sValue) {
    return stringOf(getColumn(nColumnIndex), sValue);
}

int32_t XMLARowCells::int32FromColumn(int nColumnIndex) { return int32Of(getColumn(nColumnIndex)); }

int64_t XMLARowCells::int64FromColumn(int nColumnIndex) { return int64Of(getColumn(nColumnIndex)); }

float XMLARowCells::float32FromColumn(int nColumnIndex) { return float32Of(getColumn(nColumnIndex)); }

double XMLARowCells::float64FromColumn(int nColumnIndex) { return float64Of(getColumn(nColumnIndex)); }

int XMLARowCells::date2FromColumn(int nColumnIndex, BrimDate2& value) {
    return date2Of(getColumn(nColumnIndex), value);
}

int XMLARowCells::time2FromColumn(int nColumnIndex, BrimTime2& value) {
    return time2Of(getColumn(nColumnIndex), value);
}

int XMLARowCells::timestamp2FromColumn(int nColumnIndex, BrimTimestamp2& value) {
    return timestamp2Of(getColumn(nColumnIndex), value);
}

const XMLAElementValues::Value* XMLARowCells::keptValues(int nColumnIndex, size_t& nCount,
                                                       const XMLAElementValues** ppValues) const {
    // Cleared first, so an early return leaves 0. childCount and childFromColumnValue test just
    // the count before they index the returned pointer.
    nCount = 0;
    unsigned nRow = 0;
    const XMLAElementValues* pValues = elementValues(nRow);
    // Handed out because a value's children can be reached only through the table that holds it.
    if (ppValues != nullptr) *ppValues = pValues;
    // A negative index must stop here, since the cast below would turn -1 into the largest
    // unsigned number.
    if (pValues == nullptr || nColumnIndex < 0) return nullptr;
    return pValues->find(nRow, static_cast<unsigned>(nColumnIndex), nCount);
}

// The cell decides first: a missing or NULL cell has 0 values, whatever is kept for it. Otherwise
// a column with three kept values answers 3, and one with none answers 1 for the cell itself.
unsigned XMLARowCells::valueCount(int nColumnIndex) {
    const XMLACell* pCell = getColumn(nColumnIndex);
    if (pCell == nullptr || pCell->isNull()) return 0;
    size_t nCount = 0;
    keptValues(nColumnIndex, nCount, nullptr);
    return nCount != 0 ? static_cast<unsigned>(nCount) : 1u;
}

int XMLARowCells::stringFromColumnValue(int nColumnIndex, unsigned nValue, I18NString& sValue) {
    size_t nCount = 0;
    const XMLAElementValues::Value* pValues = keptValues(nColumnIndex, nCount, nullptr);
    // Without kept values, number 0 is the cell's own text, and any higher number gives an empty
    // string and 0.
    if (pValues == nullptr) return nValue == 0 ? stringFromColumn(nColumnIndex, sValue) : stringOf(nullptr, sValue);
    // With three kept values, numbers 0 to 2 are valid and 3 ends here.
    if (nValue >= nCount) return stringOf(nullptr, sValue);
    sValue = I18NString(pValues[nValue].m_psText);
    return 1;
}

unsigned XMLARowCells::childCount(int nColumnIndex, unsigned nValue) {
    size_t nCount = 0;
    const XMLAElementValues::Value* pValues = keptValues(nColumnIndex, nCount, nullptr);
    // A plain cell has a kept count of 0, so it answers 0 children for any value number.
    if (nValue >= nCount) return 0;
    return pValues[nValue].m_nChildCount;
}

int XMLARowCells::childFromColumnValue(int nColumnIndex, unsigned nValue, unsigned nChild, I18NString& sName,
                                       I18NString& sText) {
    // Both outputs are emptied before any check, so each return of 0 leaves no old text in them.
    sName = I18NString();
    sText = I18NString();
    size_t nCount = 0;
    const XMLAElementValues* pKept = nullptr;
    const XMLAElementValues::Value* pValues = keptValues(nColumnIndex, nCount, &pKept);
    // The value number is tested first, because pValues may be null when the count is 0. Passing
    // this test also means that pKept is set. For a value with two children, nChild 0 and 1 pass
    // and 2 answers 0.
    if (nValue >= nCount || nChild >= pValues[nValue].m_nChildCount) return 0;
    const XMLAElementValues::Child& child = pKept->children(pValues[nValue])[nChild];
    sName = I18NString(child.m_psName);
    sText = I18NString(child.m_psText);
    return 1;
}

int XMLARowCells::markupFromColumnValue(int nColumnIndex, unsigned nValue, I18NString& sMarkup) {
    size_t nCount = 0;
    const XMLAElementValues::Value* pValues = keptValues(nColumnIndex, nCount, nullptr);
    // A kept value may have no markup of its own; it then takes the path below, like a plain cell.
    if (pValues != nullptr && nValue < nCount && pValues[nValue].m_psMarkup != nullptr) {
        sMarkup = I18NString(pValues[nValue].m_psMarkup);
        return 1;
    }
    // sMarkup first receives the unescaped text, which the last step replaces.
    if (stringFromColumnValue(nColumnIndex, nValue, sMarkup) == 0) return 0;
    BrimByteBuffer scratch;
    // Plain text is escaped so that the caller gets markup in either case: a < in the text comes
    // out as &lt;. The UTF-8 copy lasts to the end of this statement and scratch beyond it, so
    // both still exist while the new string is built.
    sMarkup = I18NString(XMLAUtils::escapeString(sMarkup.toUTF8().c_str(), scratch));
    return 1;
}
