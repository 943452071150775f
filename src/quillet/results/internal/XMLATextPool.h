// XMLATextPool: the texts of one result array, each distinct text kept once. Cells of an
// Execute answer repeat a few texts (format strings, formatted values, defaults, member names)
// millions of times; a cell then borrows the pooled copy instead of owning one of its own. The
// copies are packed into the blocks of an arena and live as long as the pool.
#pragma once

#include "quillet/results/internal/XMLABlockArena.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class XMLATextPool {
public:
    XMLATextPool() = default;
    XMLATextPool(const XMLATextPool&) = delete;
    XMLATextPool& operator=(const XMLATextPool&) = delete;

    // The pooled copy of the nLength bytes (NUL-terminated), made on the first call for a text;
    // equal texts give the same pointer. A failed allocation raises std::bad_alloc and leaves
    // the pool as it was.
    // *pbFound, when given, tells whether the text was in the pool already.
    const char* intern(const char* pText, size_t nLength, bool* pbFound = nullptr);
    // A copy of its own, not pooled, in the same storage.
    const char* copy(const char* pText, size_t nLength);

private:
    // A pooled text: its hash and length, then its bytes and the terminator.
    struct Entry {
        uint32_t m_nHash;
        uint32_t m_nLength;
        const char* text() const { return reinterpret_cast<const char*>(this + 1); }
    };

    // Doubles the slot table (or makes the first one) and places every entry anew.
    void growSlots();

    // Open addressing with linear probing; a power-of-two number of slots, at most half full.
    std::vector<Entry*> m_vSlots;
    size_t m_nEntries = 0;
    XMLABlockArena m_arena;
};
