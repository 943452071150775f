/*
 * Keeps one copy of each distinct string in an ordered map and looks up how many columns a
 * hierarchy adds to an axis.
 */
#include "quillet/results/XMLADataset.h"

#include "quillet/platform/base/BrimThrowable.h"

unsigned XMLAEdgeInfo::dimensionColumnCount(unsigned nDim) const {
    if (nDim >= m_nDimensionCount) return 0;
    Brim_ASSERT(NULL != m_pDimensionNumColumns);
    return m_pDimensionNumColumns[nDim];
}

XMLADataset::XMLADataset() = default;

XMLADataset::~XMLADataset() = default;

const I18NString* XMLADataset::internalise(const I18NString& s) {
    // One search serves both the look-up and, for a new string, the insertion point.
    auto it = m_mInternaliser.lower_bound(s);
    if (it == m_mInternaliser.end() || s < it->first) {
        it = m_mInternaliser.emplace_hint(it, s, m_nInternaliserSize + 1);
        // Counted only after the insertion succeeded, so one that throws uses up no identifier.
        ++m_nInternaliserSize;
    }
    // Map nodes do not move, so this address survives later insertions.
    return &it->first;
}

long XMLADataset::internalisedId(const I18NString& s) const {
    const auto it = m_mInternaliser.find(s);
    return it == m_mInternaliser.end() ? -1 : it->second;
}
