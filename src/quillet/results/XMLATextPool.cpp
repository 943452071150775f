/*
 * Finds or stores texts through a hash table whose slots point to entries packed in the arena. A
 * look-up makes room in the table first, then probes from the text's hash; a miss ends at the free
 * slot that the new entry takes.
 */
#include "quillet/results/internal/XMLATextPool.h"

#include <cstring>
#include <limits>
#include <new>
#include <string_view>

namespace {

constexpr size_t kFirstSlotCount = 64;

}  // namespace

void XMLATextPool::growSlots() {
    std::vector<Entry*> vSlots(m_vSlots.empty() ? kFirstSlotCount : 2 * m_vSlots.size(), nullptr);
    const size_t nMask = vSlots.size() - 1;
    for (Entry* pEntry : m_vSlots) {
        if (pEntry == nullptr) continue;
        // The start slot depends on the table size, so entries cannot keep their places: hash 70
        // starts at slot 6 of 64 but at slot 70 of 128.
        size_t i = pEntry->m_nHash & nMask;
        while (vSlots[i] != nullptr) i = (i + 1) & nMask;
        vSlots[i] = pEntry;
    }
    m_vSlots.swap(vSlots);
}

const char* XMLATextPool::copy(const char* pText, size_t nLength) {
    char* pCopy = static_cast<char*>(m_arena.allocate(nLength + 1, 1));
    std::memcpy(pCopy, pText, nLength);
    pCopy[nLength] = '\0';
    return pCopy;
}

const char* XMLATextPool::intern(const char* pText, size_t nLength, bool* pbFound) {
    if (pbFound != nullptr) *pbFound = false;
    // Lengths are kept in 32 bits; a longer text is copied without being pooled.
    if (nLength >= std::numeric_limits<uint32_t>::max()) return copy(pText, nLength);
    // Keeps at least half the slots free, so that a probe always meets an empty one: 32 entries
    // fit in 64 slots, and the next call doubles them.
    if (2 * (m_nEntries + 1) > m_vSlots.size()) growSlots();
    const uint32_t nHash = static_cast<uint32_t>(std::hash<std::string_view>()(std::string_view(pText, nLength)));
    const size_t nMask = m_vSlots.size() - 1;
    size_t i = nHash & nMask;
    for (; m_vSlots[i] != nullptr; i = (i + 1) & nMask) {
        const Entry* pEntry = m_vSlots[i];
        if (pEntry->m_nHash == nHash && pEntry->m_nLength == nLength &&
            std::memcmp(pEntry->text(), pText, nLength) == 0) {
            if (pbFound != nullptr) *pbFound = true;
            return pEntry->text();
        }
    }
    Entry* pEntry = ::new (m_arena.allocate(sizeof(Entry) + nLength + 1, alignof(Entry)))
        Entry{nHash, static_cast<uint32_t>(nLength)};
    char* pCopy = reinterpret_cast<char*>(pEntry + 1);
    std::memcpy(pCopy, pText, nLength);
    pCopy[nLength] = '\0';
    // Recorded only after the allocation succeeded, so a failure leaves no half-made entry behind.
    m_vSlots[i] = pEntry;
    ++m_nEntries;
    return pCopy;
}
