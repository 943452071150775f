/*
 * Remembers the column of a tag under a given key and predicts the next lookup from the last: an
 * entry notes which one followed it, so tags that repeat in the same order are usually found at
 * the first compare.
 */
#include "quillet/parsing/internal/XMLATagColumns.h"

#include "quillet/parsing/internal/XMLAResponseNames.h"

XMLATagColumns::XMLATagColumns(size_t nLimit) : m_nLimit(nLimit) {
    // Reserved whole, so that entries never move.
    m_vEntries.reserve(nLimit);
}

const XMLATagColumns::Entry* XMLATagColumns::find(const void* pKey, const XMLCh* pTag) {
    return search(pKey, pTag, false);
}

const XMLATagColumns::Entry* XMLATagColumns::search(const void* pKey, const XMLCh* pTag, bool bByAddress) {
    const size_t nEntries = m_vEntries.size();
    const size_t nStart = m_nLast < nEntries ? m_vEntries[m_nLast].m_nFollower : 0;
    // Starts at the predicted entry and goes round once; with three entries and a start at 2 the
    // order is 2, 0, 1.
    for (size_t n = 0, i = nStart; n < nEntries; ++n, ++i) {
        if (i >= nEntries) i = 0;
        Entry& entry = m_vEntries[i];
        if (entry.m_pKey != pKey) continue;
        if ((bByAddress && entry.m_pSeen == pTag) || xmlaIsName(pTag, entry.m_sTag)) {
            if (bByAddress) entry.m_pSeen = pTag;
            if (m_nLast < nEntries) m_vEntries[m_nLast].m_nFollower = i;
            m_nLast = i;
            return &entry;
        }
    }
    return nullptr;
}

const XMLATagColumns::Entry* XMLATagColumns::add(const void* pKey, const std::u16string& sTag, int nColumn) {
    const size_t nEntries = m_vEntries.size();
    // A full table takes no more entries; the caller gets null and must manage without one.
    if (nEntries >= m_nLimit) return nullptr;
    m_vEntries.push_back(Entry{pKey, sTag, nColumn, 0, nullptr});
    if (m_nLast < nEntries) m_vEntries[m_nLast].m_nFollower = nEntries;
    m_nLast = nEntries;
    return &m_vEntries.back();
}

void XMLATagColumns::clear() {
    m_vEntries.clear();
    m_nLast = 0;
}
