#include "quillet/results/XMLAResultArray.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/internal/XMLABlockArena.h"
#include "quillet/results/internal/XMLAElementValues.h"
#include "quillet/results/internal/XMLATextPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

namespace {

// A row index goes into the slot vector while the vector stays within this many slots per
// existing row (or within the minimum below), so a slot vector never costs more than a map
// node per row would.
constexpr size_t kSlotsPerRow = 4;
constexpr size_t kMinimumSlots = 64;

// A column's first this many texts are looked up in the pool; when fewer than a quarter of them
// were there already, the column's texts are copied from then on.
constexpr uint32_t kTextUseSample = 1024;
constexpr uint32_t kCopyingColumn = UINT32_MAX;

int indexOf(const std::unordered_map<std::string, unsigned>& mIndex, const std::string& sKey) {
    const auto it = mIndex.find(sKey);
    return it == mIndex.end() ? -1 : static_cast<int>(it->second);
}

std::string pairKey(const char* psHierarchyName, const char* psColumnName) {
    std::string sKey(psHierarchyName);
    sKey += '\0';
    sKey += psColumnName;
    return sKey;
}

}  // namespace

XMLAResultArray::XMLAResultArray(REQUEST_CONTEXT* pRequestContext) : m_pRequestContext(pRequestContext) {}

XMLAResultArray::~XMLAResultArray() = default;

void XMLAResultArray::RowDestroyer::operator()(XMLAResultRow* pRow) const noexcept {
    pRow->~XMLAResultRow();
}

unsigned XMLAResultArray::addColumn(const char* psColumnName) {
    Brim_ASSERT(NULL != psColumnName);
    return addColumn("", psColumnName);
}

unsigned XMLAResultArray::addColumn(const char* psHierarchyName, const char* psColumnName) {
    const unsigned nIndex = columnCount();
    try {
        auto pColumn = std::make_unique<XMLAColumnInfo>(psHierarchyName, psColumnName);
        // The slot comes first and is given back on failure, so that a failed allocation
        // leaves the columns and both indexes as they were.
        m_vColumns.emplace_back();
        std::pair<std::unordered_map<std::string, unsigned>::iterator, bool> byName;
        try {
            byName = m_mFirstByName.emplace(psColumnName, nIndex);
            m_mFirstByPair.emplace(pairKey(psHierarchyName, psColumnName), nIndex);
        } catch (...) {
            if (byName.second) m_mFirstByName.erase(byName.first);
            m_vColumns.pop_back();
            throw;
        }
        m_vColumns.back() = std::move(pColumn);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAResultArray::addColumn");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAResultArray::addColumn");
    }
    return nIndex;
}

int XMLAResultArray::getColumnIndex(const char* psHierarchyName, const char* psColumnName) const {
    Brim_ASSERT(NULL != psHierarchyName);
    Brim_ASSERT(NULL != psColumnName);
    try {
        if (psHierarchyName[0] == '\0') return indexOf(m_mFirstByName, psColumnName);
        return indexOf(m_mFirstByPair, pairKey(psHierarchyName, psColumnName));
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAResultArray::getColumnIndex");
    }
}

int XMLAResultArray::getColumnIndex(const char* psColumnName) const {
    return getColumnIndex("", psColumnName);
}

XMLAColumnInfo* XMLAResultArray::getColumnInfo(unsigned nColumnIndex) {
    return nColumnIndex < m_vColumns.size() ? m_vColumns[nColumnIndex].get() : nullptr;
}

const XMLAColumnInfo* XMLAResultArray::getColumnInfo(unsigned nColumnIndex) const {
    return nColumnIndex < m_vColumns.size() ? m_vColumns[nColumnIndex].get() : nullptr;
}

const char* XMLAResultArray::shareText(const char* psText, size_t nLength) {
    Brim_ASSERT(NULL != psText);
    try {
        return textPool().intern(psText, nLength);
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAResultArray::shareText");
    }
}

const char* XMLAResultArray::shareText(const char* psText, size_t nLength, unsigned nColumnIndex) {
    Brim_ASSERT(NULL != psText);
    // Only the array's columns keep a record, so that an index from elsewhere costs nothing.
    if (nColumnIndex >= columnCount()) return shareText(psText, nLength);
    try {
        if (nColumnIndex >= m_vTextUse.size()) m_vTextUse.resize(size_t(nColumnIndex) + 1);
        TextUse& use = m_vTextUse[nColumnIndex];
        for (const RecentText& recent : use.m_vRecent) {
            if (recent.m_psText != nullptr && recent.m_nLength == nLength &&
                std::memcmp(recent.m_psText, psText, nLength) == 0) {
                return recent.m_psText;
            }
        }
        const char* psShared = nullptr;
        if (use.m_nLookedUp == kCopyingColumn) {
            psShared = textPool().copy(psText, nLength);
        } else {
            bool bFound = false;
            psShared = textPool().intern(psText, nLength, &bFound);
            ++use.m_nLookedUp;
            if (bFound) ++use.m_nFound;
            if (use.m_nLookedUp == kTextUseSample && use.m_nFound < kTextUseSample / 4) use.m_nLookedUp = kCopyingColumn;
        }
        use.m_vRecent[use.m_nNextRecent] = RecentText{psShared, nLength};
        use.m_nNextRecent = (use.m_nNextRecent + 1) % kRecentTextCount;
        return psShared;
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAResultArray::shareText");
    }
}

XMLATextPool& XMLAResultArray::textPool() {
    if (!m_pTextPool) m_pTextPool = std::make_unique<XMLATextPool>();
    return *m_pTextPool;
}

XMLAElementValues& XMLAResultArray::elementValues() {
    if (!m_pElementValues) {
        try {
            m_pElementValues = std::make_unique<XMLAElementValues>();
        } catch (const std::exception& e) {
            brimRaiseStd(e, BRIM_HERE, "XMLAResultArray::elementValues");
        }
    }
    return *m_pElementValues;
}

XMLAResultRow* XMLAResultArray::findRow(unsigned nRowIndex) const {
    if (nRowIndex < m_vRows.size()) return m_vRows[nRowIndex].get();
    if (m_mSparseRows.empty()) return nullptr;
    auto it = m_mSparseRows.find(nRowIndex);
    return it != m_mSparseRows.end() ? it->second.get() : nullptr;
}

// Takes the row from pRow only once it is stored, so that on any failure the caller still
// owns it and the array is unchanged.
void XMLAResultArray::storeRow(unsigned nRowIndex, RowPointer& pRow) {
    if (nRowIndex < m_vRows.size()) {
        m_vRows[nRowIndex] = std::move(pRow);
        return;
    }
    const size_t nSlotLimit = std::max(kMinimumSlots, kSlotsPerRow * (m_nRowsCreated + 1));
    if (nRowIndex >= nSlotLimit) {
        m_mSparseRows.emplace(nRowIndex, std::move(pRow));
        return;
    }
    if (nRowIndex == m_vRows.size() && m_mSparseRows.empty()) {
        m_vRows.push_back(std::move(pRow));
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

XMLAResultRow* XMLAResultArray::newRow(unsigned nRowIndex) { return newRow(nRowIndex, columnCount()); }

XMLAResultRow* XMLAResultArray::newRow(unsigned nRowIndex, unsigned nColumnCount) {
    if (XMLAResultRow* pExisting = findRow(nRowIndex)) return pExisting;
    // At least one cell while the array has columns, so that a row's own getColumn never meets
    // a row without cells unless the array had none.
    const unsigned nCells = columnCount() == 0 ? 0 : std::max(1u, std::min(nColumnCount, columnCount()));
    XMLAResultRow* pRow = nullptr;
    try {
        if (!m_pRowArena) m_pRowArena = std::make_unique<XMLABlockArena>();
        // On a failure below, the row's storage stays unused in the arena until the array goes.
        void* pStorage = m_pRowArena->allocate(XMLAResultRow::storageSize(nCells), alignof(XMLAResultRow));
        RowPointer pNew(XMLAResultRow::create(pStorage, this, nCells, m_pRequestContext));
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
