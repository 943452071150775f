/*
 * Lets Xerces read from a standard istream or a KivInputStream. Each input source keeps a pointer
 * to its stream, and makeStream wraps that in an adapter whose readBytes fills the parser's buffer
 * and counts the bytes delivered. Making an adapter does not rewind the stream, so reading starts
 * wherever the stream stands.
 */
#include "quillet/parsing/internal/XMLAInputSources.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/KivStreams.h"

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

XERCES_CPP_NAMESPACE_USE

namespace {

// Allocates a byte stream with Xerces' memory manager (the reader deletes it) and reports a
// failure the way the library reports every failed allocation.
template <class Stream, class Source>
BinInputStream* makeAdapterStream(Source* pSource, const char* psFunction) {
    try {
        BinInputStream* pStream = new (XMLPlatformUtils::fgMemoryManager) Stream(pSource);
        if (pStream == nullptr) Brim_THROW(BrimOutOfMemoryError(), psFunction);
        return pStream;
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, psFunction);
    } catch (const OutOfMemoryException&) {
        // Xerces' OutOfMemoryException does not derive from std::exception, so the handler below
        // would miss it.
        Brim_THROW(BrimOutOfMemoryError(), psFunction);
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, psFunction);
    }
}

}  // namespace

XMLFilePos BinStreamInputStream::curPos() const {
    const std::streampos position = m_pStream->tellg();
    // tellg gives -1 once a read has failed, which includes a short last read. Asking for 16 bytes
    // when 10 remain sets eof and fail, and the position then comes from the count.
    if (position < 0) return m_nBytesRead;
    return static_cast<XMLFilePos>(position);
}

XMLSize_t BinStreamInputStream::readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) {
    // Zero tells Xerces that the input has ended.
    if (m_pStream->eof()) return 0;
    m_pStream->read(reinterpret_cast<char*>(toFill), static_cast<std::streamsize>(maxToRead));
    const XMLSize_t nRead = static_cast<XMLSize_t>(m_pStream->gcount());
    m_nBytesRead += nRead;
    return nRead;
}

StreamInputSource::StreamInputSource(std::istream* pStream)
    : InputSource(XMLPlatformUtils::fgMemoryManager), m_pStream(pStream) {}

BinInputStream* StreamInputSource::makeStream() const {
    return makeAdapterStream<BinStreamInputStream>(m_pStream, "StreamInputSource::makeStream");
}

XMLSize_t XMLABinKivInputStream::readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) {
    Brim_ASSERT(NULL != toFill);
    // The stream takes an int length: a request for 3,000,000,000 bytes is cut to 2,147,483,647
    // instead of turning negative.
    const int nMaximum = static_cast<int>(std::min<XMLSize_t>(maxToRead, INT_MAX));
    m_buffer.reset();
    const int nRead = m_pStream->read(m_buffer, nMaximum);
    // A negative result is passed on as the end of input.
    if (nRead < 0) return 0;
    // Must hold before the copy, since toFill has room for maxToRead bytes only.
    Brim_ASSERT(nRead <= nMaximum);
    std::memcpy(toFill, m_buffer.getContents(), static_cast<size_t>(nRead));
    m_nBytesRead += static_cast<XMLFilePos>(nRead);
    return static_cast<XMLSize_t>(nRead);
}

XMLAKivStreamInputSource::XMLAKivStreamInputSource(KivInputStream* pStream)
    : InputSource(XMLPlatformUtils::fgMemoryManager), m_pStream(pStream) {}

BinInputStream* XMLAKivStreamInputSource::makeStream() const {
    return makeAdapterStream<XMLABinKivInputStream>(m_pStream, "XMLAKivStreamInputSource::makeStream");
}
