// Input adapters that let the Xerces reader pull an answer from sources it does not know: a
// standard narrow input stream (StreamInputSource, BinStreamInputStream) and a KivInputStream
// of the stream library (XMLAKivStreamInputSource, XMLABinKivInputStream), which is how the
// connector hands over the SOAP toolkit's response and attachment streams. XMLASAXParser builds
// the sources on the stack; the reader owns and deletes the byte streams they make. None of
// them owns the stream it reads.
#pragma once

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/QuilletExport.h"

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include <istream>

class KivInputStream;

class QUILLET_API BinStreamInputStream : public XERCES_CPP_NAMESPACE::BinInputStream {
public:
    explicit BinStreamInputStream(std::istream* pStream) : m_pStream(pStream) {}

    // The stream's read position; the bytes read through this adapter when the stream cannot tell.
    XMLFilePos curPos() const override;
    // 0 once the stream's end-of-file flag is set, without reading.
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override;
    const XMLCh* getContentType() const override { return nullptr; }

private:
    std::istream* m_pStream;
    XMLFilePos m_nBytesRead = 0;
};

class QUILLET_API StreamInputSource : public XERCES_CPP_NAMESPACE::InputSource {
public:
    explicit StreamInputSource(std::istream* pStream);
    XERCES_CPP_NAMESPACE::BinInputStream* makeStream() const override;

private:
    std::istream* m_pStream;
};

class QUILLET_API XMLABinKivInputStream : public XERCES_CPP_NAMESPACE::BinInputStream {
public:
    explicit XMLABinKivInputStream(KivInputStream* pStream) : m_pStream(pStream) {}

    XMLFilePos curPos() const override { return m_nBytesRead; }
    // What the Kiv stream delivers; 0 at its end (-1).
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override;
    const XMLCh* getContentType() const override { return nullptr; }

    XMLFilePos m_nBytesRead = 0;

private:
    KivInputStream* m_pStream;
    // The Kiv stream appends to a byte buffer; this one is reused for every read.
    BrimByteBuffer m_buffer;
};

class QUILLET_API XMLAKivStreamInputSource : public XERCES_CPP_NAMESPACE::InputSource {
public:
    explicit XMLAKivStreamInputSource(KivInputStream* pStream);
    XERCES_CPP_NAMESPACE::BinInputStream* makeStream() const override;

private:
    KivInputStream* m_pStream;
};
