#include "quillet/results/XMLAResultArray.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultRow.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

namespace {

// A row index goes into the slot vector while the vector stays within this many slots per
// existing row (or within the minimum below), so a slot vector never costs more than a map
// node per row would.
constexpr size_t kSlotsPerRow = 4;
constexpr size_t kMinimumSlots = 64;

bool sameText(const std::string& sText, const char* psText, size_t nLength) {
    return sText.size() == nLength && std::memcmp(sText.data(), psText, nLength) == 0;
}

}  // namespace

XMLAResultArray::XMLAResultArray(REQUEST_CONTEXT* pRequestContext) : m_pRequestContext(pRequestContext) {}

XMLAResultArray::~XMLAResultArray() = default;

unsigned XMLAResultArray::addColumn(const char* psColumnName) {
    Brim_ASSERT(NULL != psColumnName);
    return addColumn("", psColumnName);
}

unsigned XMLAResultArray::addColumn(const char* psHierarchyName, const char* psColumnName) {
    try {
        m_vColumns.push_back(std::make_unique<XMLAColumnInfo>(psHierarchyName, psColumnName));
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAResultArray::addColumn");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAResultArray::addColumn");
    }
    return static_cast<unsigned>(m_vColumns.size() - 1);
}

int XMLAResultArray::getColumnIndex(const char* psHierarchyName, const char* psColumnName) const {
    Brim_ASSERT(NULL != psHierarchyName);
    Brim_ASSERT(NULL != psColumnName);
    // The Discover handler looks a column up for every value of every row, so the lengths are
    // measured once per lookup rather than once per column compared.
    const size_t nHierarchyLength = std::strlen(psHierarchyName);
    const size_t nNameLength = std::strlen(psColumnName);
    for (size_t n = 0; n < m_vColumns.size(); ++n) {
        const XMLAColumnInfo& column = *m_vColumns[n];
        if (nHierarchyLength != 0 && !sameText(column.m_sHierarchyName, psHierarchyName, nHierarchyLength)) continue;
        if (sameText(column.m_sName, psColumnName, nNameLength)) return static_cast<int>(n);
    }
    return -1;
}

int XMLAResultArray::getColumnIndex(const char* psColumnName) const {
    return getColumnIndex("", psColumnName);
}

XMLAColumnInfo* XMLAResultArray::getColumnInfo(unsigned nColumnIndex) {
    return nColumnIndex < m_vColumns.size() ? m_vColumns[nColumnIndex].get() : nullptr;
}

XMLAResultRow* XMLAResultArray::findRow(unsigned nRowIndex) const {
    if (nRowIndex < m_vRows.size()) return m_vRows[nRowIndex].get();
    if (m_mSparseRows.empty()) return nullptr;
    auto it = m_mSparseRows.find(nRowIndex);
    return it != m_mSparseRows.end() ? it->second.get() : nullptr;
}

// Takes the row from pRow only once it is stored, so that on any failure the caller still
// owns it and the array is unchanged.
void XMLAResultArray::storeRow(unsigned nRowIndex, std::unique_ptr<XMLAResultRow>& pRow) {
    if (nRowIndex < m_vRows.size()) {
        m_vRows[nRowIndex] = std::move(pRow);
        return;
    }
    const size_t nSlotLimit = std::max(kMinimumSlots, kSlotsPerRow * (m_nRowsCreated + 1));
    if (nRowIndex >= nSlotLimit) {
        m_mSparseRows.emplace(nRowIndex, std::move(pRow));
        return;
    }
    m_vRows.resize(size_t(nRowIndex) + 1);
    // Rows parked in the map below the new vector end move into their slots.
    while (!m_mSparseRows.empty() && m_mSparseRows.begin()->first < m_vRows.size()) {
        auto it = m_mSparseRows.begin();
        m_vRows[it->first] = std::move(it->second);
        m_mSparseRows.erase(it);
    }
    m_vRows[nRowIndex] = std::move(pRow);
}

XMLAResultRow* XMLAResultArray::newRow(unsigned nRowIndex) {
    if (XMLAResultRow* pExisting = findRow(nRowIndex)) return pExisting;
    XMLAResultRow* pRow = nullptr;
    try {
        std::unique_ptr<XMLAResultRow> pNew(XMLAResultRow::create(this, columnCount(), m_pRequestContext));
        pRow = pNew.get();
        storeRow(nRowIndex, pNew);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAResultArray::newRow");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAResultArray::newRow");
    }
    ++m_nRowsCreated;
    if (nRowIndex + 1 > m_nRowCount) m_nRowCount = nRowIndex + 1;
    return pRow;
}

XMLAResultRow* XMLAResultArray::newRow() {
    return newRow(static_cast<unsigned>(m_nRowsCreated));
}

int XMLAResultArray::getRow(unsigned nRowIndex, XMLAResultRow** ppResultRow) {
    Brim_ASSERT(NULL != ppResultRow);
    *ppResultRow = nullptr;
    if (nRowIndex >= m_nRowCount) return 0;
    *ppResultRow = findRow(nRowIndex);
    return 1;
}

XMLACell* XMLAResultArray::getColumn(unsigned nRowIndex, int nColumnIndex) {
    if (nColumnIndex < 0 || static_cast<unsigned>(nColumnIndex) >= columnCount()) return nullptr;
    XMLAResultRow* pRow = nullptr;
    if (!getRow(nRowIndex, &pRow) || pRow == nullptr) return nullptr;
    if (static_cast<unsigned>(nColumnIndex) >= pRow->columnCount()) return XMLACell::getNullCell(m_pRequestContext);
    return pRow->getColumn(static_cast<unsigned>(nColumnIndex));
}
