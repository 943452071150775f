/*
 * Written bytes collect in one growing memory buffer; reads from memory or a file append to the
 * caller's buffer and advance the source position. A read returns -1 once nothing is left, while 0
 * only means that no bytes were asked for.
 */
#include "quillet/platform/base/KivStreams.h"

#include "quillet/platform/base/BrimThrowable.h"

#include <algorithm>

KivOutputStream::~KivOutputStream() = default;
KivInputStream::~KivInputStream() = default;

KivMemoryOutputStream::KivMemoryOutputStream(size_t nInitialSize, size_t nGrowBy)
    : m_buffer(nInitialSize), m_nGrowBy(nGrowBy) {}

void KivMemoryOutputStream::write(const char* pData, int nLength) {
    Brim_ASSERT(nLength >= 0);
    const size_t nNeeded = m_buffer.getCount() + static_cast<size_t>(nLength);
    // With capacity 100, growth 50 and 90 bytes held, writing 20 reserves 150, while writing 100
    // reserves 190.
    if (nNeeded > m_buffer.capacity()) m_buffer.reserve(std::max(nNeeded, m_buffer.capacity() + m_nGrowBy));
    m_buffer.append(pData, static_cast<size_t>(nLength));
}

int KivMemoryInputStream::read(BrimByteBuffer& buffer, int nMaximum) {
    if (m_nOffset >= m_nLength) return -1;
    // A negative maximum must become 0 before the cast, which would turn it into a huge count.
    const size_t n = std::min(m_nLength - m_nOffset, static_cast<size_t>(std::max(nMaximum, 0)));
    buffer.append(m_pData + m_nOffset, n);
    m_nOffset += n;
    return static_cast<int>(n);
}

KivFileInputStream::KivFileInputStream(const char* psPath)
    : m_pFile(psPath != nullptr ? std::fopen(psPath, "rb") : nullptr) {}

KivFileInputStream::~KivFileInputStream() {
    if (m_pFile != nullptr) std::fclose(m_pFile);
}

int KivFileInputStream::read(BrimByteBuffer& buffer, int nMaximum) {
    if (m_pFile == nullptr || nMaximum <= 0) return m_pFile == nullptr ? -1 : 0;
    const size_t nOld = buffer.getCount();
    buffer.reserve(nOld + static_cast<size_t>(nMaximum));
    const size_t n = std::fread(buffer.getData() + nOld, 1, static_cast<size_t>(nMaximum), m_pFile);
    if (n == 0) return -1;
    // fread has filled reserved space past the count; the new bytes belong to the buffer only from
    // here on.
    buffer.setCount(nOld + n);
    return static_cast<int>(n);
}
