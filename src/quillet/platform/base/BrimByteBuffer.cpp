/*
 * Copies, moves and grows the buffer; the inline members of the class call in here when storage is
 * absent or too small. Growth runs from append through grow to reserve, the one place that
 * allocates. Each block is one char larger than the capacity, so the terminator fits even when the
 * buffer is full.
 */
#include "quillet/platform/base/BrimByteBuffer.h"

#include "quillet/platform/base/BrimThrowable.h"

#include <cstring>
#include <new>

BrimByteBuffer::BrimByteBuffer(const BrimByteBuffer& other) {
    append(other.getContents(), other.m_nCount);
}

BrimByteBuffer& BrimByteBuffer::operator=(const BrimByteBuffer& other) {
    if (this != &other) {
        reset();
        append(other.getContents(), other.m_nCount);
    }
    return *this;
}

BrimByteBuffer::BrimByteBuffer(BrimByteBuffer&& other) noexcept
    : m_pData(std::move(other.m_pData)), m_nCount(other.m_nCount), m_nCapacity(other.m_nCapacity) {
    // Zeroed because the storage is gone: the inline append(char) only compares count with
    // capacity, and their being equal is what makes it allocate.
    other.m_nCount = 0;
    other.m_nCapacity = 0;
}

BrimByteBuffer& BrimByteBuffer::operator=(BrimByteBuffer&& other) noexcept {
    m_pData = std::move(other.m_pData);
    m_nCount = other.m_nCount;
    m_nCapacity = other.m_nCapacity;
    other.m_nCount = 0;
    other.m_nCapacity = 0;
    return *this;
}

void BrimByteBuffer::reserve(size_t nCapacity) {
    // Without storage even a request for 0 bytes goes on, to make room for the terminator.
    if (m_pData && nCapacity <= m_nCapacity) return;
    // Growing at least twofold keeps readers that reserve a little more before every append
    // (file and network streams) linear in the bytes they hold.
    if (m_pData && nCapacity < m_nCapacity * 2) nCapacity = m_nCapacity * 2;
    std::unique_ptr<char[]> pData(new (std::nothrow) char[nCapacity + 1]);
    if (!pData) Brim_THROW(BrimOutOfMemoryError(), "BrimByteBuffer::reserve");
    if (m_nCount > 0) std::memcpy(pData.get(), m_pData.get(), m_nCount);
    pData[m_nCount] = '\0';
    m_pData = std::move(pData);
    m_nCapacity = nCapacity;
}

void BrimByteBuffer::grow(size_t nNeeded) {
    // Small appends start at 64 bytes; a 65th byte then asks for 65, which reserve raises to 128.
    reserve(nNeeded < 64 ? 64 : nNeeded);
}

void BrimByteBuffer::append(const char* psText) {
    Brim_ASSERT(NULL != psText);
    append(psText, std::strlen(psText));
}

void BrimByteBuffer::append(const char* pData, size_t nLength) {
    if (nLength == 0) {
        if (!m_pData) reserve(0);
        return;
    }
    if (m_nCount + nLength > m_nCapacity || !m_pData) grow(m_nCount + nLength);
    std::memcpy(m_pData.get() + m_nCount, pData, nLength);
    m_nCount += nLength;
    m_pData[m_nCount] = '\0';
}

void BrimByteBuffer::setCountBeyondStorage(size_t nCount) {
    if (!m_pData) reserve(nCount);
    Brim_ASSERT(nCount <= m_nCapacity);
    m_nCount = nCount;
    m_pData[m_nCount] = '\0';
}
