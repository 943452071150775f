// XMLABlockArena: storage handed out in pieces from large blocks and given back only all at once,
// when the arena goes. A result array takes its rows and its pooled texts from arenas: an
// Execute answer makes a row per cell, and one heap block per row would cost a header, a
// rounding and an allocator call each.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class XMLABlockArena {
public:
    XMLABlockArena() = default;
    XMLABlockArena(const XMLABlockArena&) = delete;
    XMLABlockArena& operator=(const XMLABlockArena&) = delete;

    // nBytes aligned to nAlignment (a power of two, at most that of std::max_align_t), valid
    // while the arena lives; nothing is constructed there. Raises std::bad_alloc.
    void* allocate(size_t nBytes, size_t nAlignment);

private:
    std::vector<std::unique_ptr<char[]>> m_vBlocks;
    char* m_pFree = nullptr;
    size_t m_nFree = 0;
    // Blocks start small, so that the many small arrays of an answer stay small, and double up
    // to a limit.
    size_t m_nNextBlockSize = 1024;
};
