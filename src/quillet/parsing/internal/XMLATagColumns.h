// XMLATagColumns: the columns of the property tags a response handler has met, remembered in
// the order they came, so that the tag of every cell, member or rowset column is matched by a
// few unit compares instead of a look-up by key in the handler's own map. Properties come in the
// same order in every cell, tuple and row, so a search starts at the entry that followed the
// last one found. Bounded: a handler looks the tags beyond the bound up in its map.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <string>
#include <vector>

class XMLATagColumns {
public:
    // An entry: the tag as the parser reported it, under the key of the map it belongs to (a
    // handler with several tag maps, one per hierarchy, keeps them apart so), and its column.
    struct Entry {
        const void* m_pKey;
        std::u16string m_sTag;
        int m_nColumn;
        size_t m_nFollower;
        // The parser's text the tag was last found in, for findElementName; null before.
        const XMLCh* m_pSeen;
    };

    explicit XMLATagColumns(size_t nLimit);

    // The entry of the tag under the key, or null. Entries never move while they are kept.
    const Entry* find(const void* pKey, const XMLCh* pTag);
    // find for a name exactly as the parser reported an element: through one document the
    // parser hands every element of a name the same text, so an entry knows the text it was
    // found in again by its address alone. Entries must be cleared before each document.
    const Entry* findElementName(const void* pKey, const XMLCh* pTag) {
        // Most look-ups are decided here: the entry that followed the last one found, by address.
        if (m_nLast < m_vEntries.size()) {
            const size_t nNext = m_vEntries[m_nLast].m_nFollower;
            const Entry& next = m_vEntries[nNext];
            if (next.m_pSeen == pTag && next.m_pKey == pKey) {
                m_nLast = nNext;
                return &next;
            }
        }
        return search(pKey, pTag, true);
    }
    // Remembers the tag's column and answers its entry; null, remembering nothing, when the bound
    // is reached. Raises std::bad_alloc.
    const Entry* add(const void* pKey, const std::u16string& sTag, int nColumn);
    // Forgets every entry (a map changed).
    void clear();

private:
    const Entry* search(const void* pKey, const XMLCh* pTag, bool bByAddress);

    std::vector<Entry> m_vEntries;
    size_t m_nLimit;
    // The entry found or added last; the number of entries for none.
    size_t m_nLast = 0;
};
