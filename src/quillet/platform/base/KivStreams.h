// The byte streams of requests and answers. A request is rendered into a KivOutputStream
// (KivMemoryOutputStream keeps it for posting and logging); an answer is read from a
// KivInputStream, which appends what it has to a byte buffer and says -1 at the end, so the
// parser can pull bytes as the network delivers them.
#pragma once

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/QuilletExport.h"

#include <cstddef>
#include <cstdio>

class QUILLET_API KivOutputStream {
public:
    virtual ~KivOutputStream();
    virtual void write(const char* pData, int nLength) = 0;
};

class QUILLET_API KivInputStream {
public:
    virtual ~KivInputStream();
    // Appends up to nMaximum bytes to buffer and returns how many; -1 once the stream is exhausted.
    virtual int read(BrimByteBuffer& buffer, int nMaximum) = 0;
};

class QUILLET_API KivMemoryOutputStream : public KivOutputStream {
public:
    // nInitialSize bytes are reserved at once; the stream then grows by at least nGrowBy bytes.
    KivMemoryOutputStream(size_t nInitialSize, size_t nGrowBy);
    void write(const char* pData, int nLength) override;

    const char* getContents() const { return m_buffer.getContents(); }
    size_t getCount() const { return m_buffer.getCount(); }
    void reset() { m_buffer.reset(); }

private:
    BrimByteBuffer m_buffer;
    size_t m_nGrowBy;
};

// Reads bytes that the caller keeps alive for the stream's life (a buffered answer, a fixture).
class QUILLET_API KivMemoryInputStream : public KivInputStream {
public:
    KivMemoryInputStream(const char* pData, size_t nLength) : m_pData(pData), m_nLength(nLength) {}
    int read(BrimByteBuffer& buffer, int nMaximum) override;

private:
    const char* m_pData;
    size_t m_nLength;
    size_t m_nOffset = 0;
};

class QUILLET_API KivFileInputStream : public KivInputStream {
public:
    explicit KivFileInputStream(const char* psPath);
    ~KivFileInputStream() override;
    KivFileInputStream(const KivFileInputStream&) = delete;
    KivFileInputStream& operator=(const KivFileInputStream&) = delete;

    int isOpen() const { return m_pFile != nullptr ? 1 : 0; }
    int read(BrimByteBuffer& buffer, int nMaximum) override;

private:
    std::FILE* m_pFile;
};
