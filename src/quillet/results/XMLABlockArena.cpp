#include "quillet/results/internal/XMLABlockArena.h"

#include <cstdint>

namespace {

constexpr size_t kLargestBlockSize = 64 * 1024;

}  // namespace

void* XMLABlockArena::allocate(size_t nBytes, size_t nAlignment) {
    size_t nPadding = static_cast<size_t>(-reinterpret_cast<uintptr_t>(m_pFree)) & (nAlignment - 1);
    if (m_pFree == nullptr || nPadding + nBytes > m_nFree) {
        // A piece of more than a quarter of the largest block gets a block of its own, so that
        // the space left in the current block is not lost to it. Blocks are aligned for anything.
        const bool bOwnBlock = nBytes > kLargestBlockSize / 4;
        const size_t nBlockSize = bOwnBlock || nBytes > m_nNextBlockSize ? nBytes : m_nNextBlockSize;
        std::unique_ptr<char[]> pBlock(new char[nBlockSize]);
        char* pBytes = pBlock.get();
        m_vBlocks.push_back(std::move(pBlock));
        if (bOwnBlock) return pBytes;
        if (m_nNextBlockSize < kLargestBlockSize) m_nNextBlockSize *= 2;
        m_pFree = pBytes;
        m_nFree = nBlockSize;
        nPadding = 0;
    }
    char* pBytes = m_pFree + nPadding;
    m_pFree = pBytes + nBytes;
    m_nFree -= nPadding + nBytes;
    return pBytes;
}
