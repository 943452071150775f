/*
 * Stores the values of many row and column positions in two shared arrays, one for values and one
 * for their children, with a map from each position to its range. Adding a position again
 * redirects its range, and the old values stay until clear. A pointer from find lasts only until
 * the next add or clear.
 */
#include "quillet/results/internal/XMLAElementValues.h"

void XMLAElementValues::add(unsigned nRow, unsigned nColumn, const Value* pValues, size_t nCount,
                            const Child* pChildren) {
    size_t nChildren = 0;
    for (size_t i = 0; i < nCount; ++i) nChildren += pValues[i].m_nChildCount;
    // Room first, so that a failed allocation leaves everything as it was.
    m_vValues.reserve(m_vValues.size() + nCount);
    m_vChildren.reserve(m_vChildren.size() + nChildren);
    Range& range = m_mRanges[key(nRow, nColumn)];
    range = Range{m_vValues.size(), nCount};
    for (size_t i = 0; i < nCount; ++i) {
        const Value& value = pValues[i];
        // The child index is rebased from the caller's array to the shared one: with 5 children
        // stored, a first value with 2 children gets index 5 and the next gets 7.
        m_vValues.push_back(
            Value{value.m_psText, static_cast<uint32_t>(m_vChildren.size()), value.m_nChildCount, value.m_psMarkup});
        m_vChildren.insert(m_vChildren.end(), pChildren + value.m_nFirstChild,
                           pChildren + value.m_nFirstChild + value.m_nChildCount);
    }
}

void XMLAElementValues::clear() {
    m_mRanges.clear();
    m_vValues.clear();
    m_vChildren.clear();
}

const XMLAElementValues::Value* XMLAElementValues::find(unsigned nRow, unsigned nColumn, size_t& nCount) const {
    const auto it = m_mRanges.find(key(nRow, nColumn));
    if (it == m_mRanges.end()) {
        nCount = 0;
        return nullptr;
    }
    nCount = it->second.m_nCount;
    return m_vValues.data() + it->second.m_nFirst;
}
