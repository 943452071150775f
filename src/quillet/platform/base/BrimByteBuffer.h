// A growable byte buffer whose contents are always NUL-terminated. The library lends one to
// escaping, transcoding and character-data collection as scratch space and uses one for
// buffered responses; reset keeps the memory, so a reused buffer stops allocating once it has
// grown to the largest text it holds.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <cstddef>
#include <memory>

class QUILLET_API BrimByteBuffer {
public:
    BrimByteBuffer() = default;
    explicit BrimByteBuffer(size_t nInitialCapacity) { reserve(nInitialCapacity); }
    BrimByteBuffer(const BrimByteBuffer& other);
    BrimByteBuffer& operator=(const BrimByteBuffer& other);
    BrimByteBuffer(BrimByteBuffer&& other) noexcept;
    BrimByteBuffer& operator=(BrimByteBuffer&& other) noexcept;

    void reset() { setCount(0); }
    // Makes room for at least nCapacity bytes besides the terminator (growing at least twofold);
    // contents are kept.
    void reserve(size_t nCapacity);

    void append(const char* psText);
    void append(const char* pData, size_t nLength);
    void append(char c) {
        if (m_nCount == m_nCapacity) grow(m_nCount + 1);
        m_pData[m_nCount++] = c;
        m_pData[m_nCount] = '\0';
    }

    const char* getContents() const { return m_pData ? m_pData.get() : ""; }
    // Writable storage of capacity() bytes, for conversions that fill the buffer in place;
    // setCount then tells how many of them are valid.
    char* getData() {
        if (!m_pData) reserve(0);
        return m_pData.get();
    }
    size_t getCount() const { return m_nCount; }
    size_t capacity() const { return m_nCapacity; }
    void setCount(size_t nCount) {
        if (!m_pData || nCount > m_nCapacity) return setCountBeyondStorage(nCount);
        m_nCount = nCount;
        m_pData[m_nCount] = '\0';
    }

private:
    void grow(size_t nNeeded);
    // setCount without storage, or past its capacity (an assertion failure).
    void setCountBeyondStorage(size_t nCount);

    std::unique_ptr<char[]> m_pData;
    size_t m_nCount = 0;
    size_t m_nCapacity = 0;
};
