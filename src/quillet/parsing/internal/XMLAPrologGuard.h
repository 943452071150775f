// Refuses XML documents that carry a document type declaration, by reading the raw bytes of
// their prolog before the XML scanner does, and UTF-8 documents that hold a byte UTF-8 never
// uses (0xF5 to 0xFF), which the reader's UTF-8 decoder can skip without a word when it comes
// after enough text in one block. SOAP messages never have one, and a DOCTYPE is how
// a hostile answer asks a parser to read local files, reach the network or expand entities
// without bound; refusing it at the byte level keeps every scanner away from it and reports the
// line and column of the declaration. XMLASAXParser wraps every input source with
// XMLAGuardedInputSource, whose stream ends the document where the DOCTYPE would begin and
// records the refusal for the parser to report. XMLADoctypeLexicalGuard refuses a DOCTYPE that
// the scanner announces; the well-formedness scanner the parser uses announces none and skips a
// DOCTYPE the screen did not see (one behind an encoding declaration that changes the byte
// layout) without reading its DTD or declaring its entities.
#pragma once

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax2/LexicalHandler.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class XMLTranscoder;
XERCES_CPP_NAMESPACE_END

// A DOCTYPE, or a byte beyond UTF-8, met in a document; XMLASAXParser turns it into a rejected
// document. Line and column are 0 when the position is not known. The lexical guard throws one.
struct XMLAInputRefusal {
    enum Reason { Doctype, ByteBeyondUtf8 };
    bool m_bRefused = false;
    int m_nLine = 0;
    int m_nColumn = 0;
    Reason m_eReason = Doctype;
    // For ByteBeyondUtf8: the byte and its offset in the document.
    unsigned m_nByte = 0;
    uint64_t m_nOffset = 0;
};

// The byte screen: fed the document's bytes in order, in chunks of any size, it finds out
// whether the prolog (everything before the first element) holds "<!DOCTYPE". It reads ASCII
// markup in UTF-8, single-byte encodings, UTF-16 and UTF-32 of either byte order, and EBCDIC,
// the encoding families the reader tells apart by the first four bytes, and stops looking at
// the first element start, at anything it cannot read, or once a DOCTYPE is found. A document
// of one-byte units switches to the encoding its XML declaration names, as the reader does, so
// the rest of its prolog is read through the reader's own transcoder for that encoding.
class XMLAPrologScreen {
public:
    enum Verdict { Undecided, Passed, Refused };

    XMLAPrologScreen();
    ~XMLAPrologScreen();
    XMLAPrologScreen(const XMLAPrologScreen&) = delete;
    XMLAPrologScreen& operator=(const XMLAPrologScreen&) = delete;

    void feed(const unsigned char* pData, size_t nLength);
    Verdict getVerdict() const { return m_eVerdict; }
    int getLine() const { return m_nDoctypeLine; }
    int getColumn() const { return m_nDoctypeColumn; }
    // Once passed: whether the reader takes the document as UTF-8 (one-byte units, not EBCDIC,
    // an XML declaration naming UTF-8 or no encoding, or none at all).
    bool readsAsUtf8() const;

private:
    enum State { Prolog, Lt, LtBang, LtBangDash, Comment, CommentDash, CommentDashDash, PI, PIQuestion, Doctype };

    void chooseUnitWidth();
    void feedUnit(uint32_t nUnit);
    void advancePosition(uint32_t nUnit);
    void noteDeclarationUnit(uint32_t nUnit);
    // At the end of the XML declaration: the transcoder of the encoding it names, if any.
    void endDeclaration();
    // Bytes after the XML declaration, decoded by the declared encoding.
    void feedDeclared(const unsigned char* pData, size_t nLength);

    Verdict m_eVerdict = Undecided;
    State m_eState = Prolog;
    // Unit layout, fixed from the first four bytes: width 1, 2 or 4, and byte order.
    unsigned m_nUnitWidth = 0;
    bool m_bBigEndian = false;
    bool m_bEbcdic = false;
    unsigned char m_vPending[4] = {0, 0, 0, 0};
    unsigned m_nPending = 0;
    unsigned m_nBomBytesLeft = 0;
    unsigned m_nDoctypeMatched = 0;
    int m_nLine = 1;
    int m_nColumn = 1;
    bool m_bAfterCR = false;
    int m_nMarkupLine = 0;
    int m_nMarkupColumn = 0;
    int m_nDoctypeLine = 0;
    int m_nDoctypeColumn = 0;
    // The processing instruction at the very start, the XML declaration, as read so far.
    bool m_bInDeclaration = false;
    std::string m_sDeclaration;
    std::unique_ptr<XERCES_CPP_NAMESPACE::XMLTranscoder> m_pTranscoder;
    // The bytes of a character the transcoder has not yet had in full.
    std::vector<unsigned char> m_vUndecoded;
};

// Passes the bytes of another stream through the screen. When the screen refuses, the read that
// holds the DOCTYPE and every later one deliver nothing, so the scanner never sees it, and the
// refusal is recorded (a throw from the scanner's first read would leak inside Xerces). Once
// the prolog is over it only forwards, looking in a document read as UTF-8 for bytes beyond
// UTF-8, which it refuses the same way. Its first read returns the bytes that Xerces' encoding
// detection needs (unless the document is shorter). Owns the wrapped stream. psEncoding is the
// encoding the source imposes on the reader, or null.
class XMLAPrologGuardStream : public XERCES_CPP_NAMESPACE::BinInputStream {
public:
    XMLAPrologGuardStream(XERCES_CPP_NAMESPACE::BinInputStream* pStream, XMLAInputRefusal* pRefusal,
                          const XMLCh* psEncoding);
    ~XMLAPrologGuardStream() override;
    XMLAPrologGuardStream(const XMLAPrologGuardStream&) = delete;
    XMLAPrologGuardStream& operator=(const XMLAPrologGuardStream&) = delete;

    XMLFilePos curPos() const override { return m_pStream->curPos(); }
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override;
    const XMLCh* getContentType() const override { return m_pStream->getContentType(); }
    const XMLCh* getEncoding() const override { return m_pStream->getEncoding(); }

private:
    // Records the refusal of the byte at the offset into the document.
    void refuseByte(unsigned nByte, uint64_t nOffset);

    XERCES_CPP_NAMESPACE::BinInputStream* m_pStream;
    XMLAInputRefusal* m_pRefusal;
    XMLAPrologScreen m_screen;
    bool m_bFirstRead = true;
    // The source's imposed encoding: none, UTF-8, or another.
    enum Imposed { NoEncoding, Utf8Encoding, OtherEncoding } m_eImposed;
    // Bytes delivered so far.
    uint64_t m_nOffset = 0;
    // The first byte beyond UTF-8 met before the encoding was known, and its offset.
    bool m_bEarlyByte = false;
    unsigned m_nEarlyByte = 0;
    uint64_t m_nEarlyOffset = 0;
    // The document reads as UTF-8, so every byte delivered is looked at.
    bool m_bCheckUtf8 = false;
};

// Presents another input source to the reader with its stream behind the guard. The names,
// encoding and not-found behaviour are copied, so the reader sees the same source.
class XMLAGuardedInputSource : public XERCES_CPP_NAMESPACE::InputSource {
public:
    explicit XMLAGuardedInputSource(const XERCES_CPP_NAMESPACE::InputSource& source);
    XERCES_CPP_NAMESPACE::BinInputStream* makeStream() const override;

    // What the guard stream met, once the reader is done with the source.
    const XMLAInputRefusal& getRefusal() const { return m_refusal; }

private:
    const XERCES_CPP_NAMESPACE::InputSource& m_source;
    // Written by the stream, which the reader makes from a const source.
    mutable XMLAInputRefusal m_refusal;
};

// The reader's lexical handler: refuses a DOCTYPE that the byte screen could not see and hands
// every other lexical event to the response handler.
class XMLADoctypeLexicalGuard : public XERCES_CPP_NAMESPACE::LexicalHandler {
public:
    explicit XMLADoctypeLexicalGuard(XERCES_CPP_NAMESPACE::LexicalHandler* pHandler) : m_pHandler(pHandler) {}

    void comment(const XMLCh* const chars, const XMLSize_t length) override { m_pHandler->comment(chars, length); }
    void endCDATA() override { m_pHandler->endCDATA(); }
    void endDTD() override { m_pHandler->endDTD(); }
    void endEntity(const XMLCh* const name) override { m_pHandler->endEntity(name); }
    void startCDATA() override { m_pHandler->startCDATA(); }
    void startDTD(const XMLCh* const name, const XMLCh* const publicId, const XMLCh* const systemId) override;
    void startEntity(const XMLCh* const name) override { m_pHandler->startEntity(name); }

private:
    XERCES_CPP_NAMESPACE::LexicalHandler* m_pHandler;
};
