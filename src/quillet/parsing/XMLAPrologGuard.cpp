#include "quillet/parsing/internal/XMLAPrologGuard.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cstring>

XERCES_CPP_NAMESPACE_USE

namespace {

const char g_sDoctypeWord[] = "DOCTYPE";
constexpr unsigned g_nDoctypeWordLength = sizeof(g_sDoctypeWord) - 1;
constexpr uint32_t g_nByteOrderMark = 0xFEFF;
// Enough for "<?xml " in the widest encoding Xerces detects (UCS-4), with room to spare.
constexpr XMLSize_t g_nDetectionBytes = 64;
// An XML declaration names its version, encoding and standalone status in far fewer units; a
// longer one is kept only this far, and an encoding named beyond it is not looked for.
constexpr size_t g_nDeclarationLimit = 256;
constexpr XMLSize_t g_nUnitBlock = 256;
constexpr size_t g_nUndecodedLimit = 64;
const char g_sEncodingWord[] = "encoding";
// The line ends EBCDIC transcoders give (NEL) and the one of XML 1.1 (LINE SEPARATOR).
constexpr uint32_t g_nNextLine = 0x85;
constexpr uint32_t g_nLineSeparator = 0x2028;

bool isLineEnd(uint32_t nUnit) {
    return nUnit == 0x0A || nUnit == 0x0D || nUnit == g_nNextLine || nUnit == g_nLineSeparator;
}

// Wider than XML 1.0's white space on purpose: the screen reads on past what it takes as space,
// so a unit the reader refuses there costs nothing, while one it accepts must not end the screen.
bool isXmlSpace(uint32_t nUnit) {
    return nUnit == 0x20 || nUnit == 0x09 || isLineEnd(nUnit);
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The value of the encoding pseudo-attribute of an XML declaration's text ("xml version=...
// encoding='...'"), or the empty text when it names none.
std::string declaredEncoding(const std::string& sDeclaration) {
    if (sDeclaration.compare(0, 3, "xml") != 0 || sDeclaration.size() < 4 || !isAsciiSpace(sDeclaration[3])) return "";
    for (size_t nAt = sDeclaration.find(g_sEncodingWord); nAt != std::string::npos;
         nAt = sDeclaration.find(g_sEncodingWord, nAt + 1)) {
        if (!isAsciiSpace(sDeclaration[nAt - 1])) continue;
        size_t n = nAt + sizeof(g_sEncodingWord) - 1;
        while (n < sDeclaration.size() && isAsciiSpace(sDeclaration[n])) ++n;
        if (n >= sDeclaration.size() || sDeclaration[n] != '=') continue;
        ++n;
        while (n < sDeclaration.size() && isAsciiSpace(sDeclaration[n])) ++n;
        if (n >= sDeclaration.size() || (sDeclaration[n] != '"' && sDeclaration[n] != '\'')) return "";
        const size_t nEnd = sDeclaration.find(sDeclaration[n], n + 1);
        return nEnd == std::string::npos ? "" : sDeclaration.substr(n + 1, nEnd - n - 1);
    }
    return "";
}

// The reader's names for UTF-8, in any case.
bool isUtf8Name(const std::string& sEncoding) {
    std::string sUpper;
    for (char c : sEncoding) sUpper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return sUpper == "UTF-8" || sUpper == "UTF8";
}

// The top bit of each byte of the word that is 0xF5 or more: (b & 0x7F) + 0x0B reaches 0x80
// exactly when the low seven bits are 0x75 or more, with no carry into the next byte, and b's
// own top bit must be set too.
uint64_t bytesBeyondUtf8(const XMLByte* pEight) {
    constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64_t kAdd = 0x0B0B0B0B0B0B0B0BULL;
    constexpr uint64_t kTop = 0x8080808080808080ULL;
    uint64_t nWord = 0;
    std::memcpy(&nWord, pEight, 8);
    return ((nWord & kLow) + kAdd) & nWord & kTop;
}

// The first byte from 0xF5 up, which no UTF-8 sequence holds, or null; every byte of a large
// answer passes here, 32 at a time.
const XMLByte* findByteBeyondUtf8(const XMLByte* pData, size_t nLength) {
    size_t i = 0;
    for (; i + 32 <= nLength; i += 32) {
        if ((bytesBeyondUtf8(pData + i) | bytesBeyondUtf8(pData + i + 8) | bytesBeyondUtf8(pData + i + 16) |
             bytesBeyondUtf8(pData + i + 24)) != 0) {
            break;
        }
    }
    for (; i < nLength; ++i) {
        if (pData[i] >= 0xF5) return pData + i;
    }
    return nullptr;
}

// The EBCDIC code pages agree on the characters that prolog markup is made of, except "!"
// (0x5A in 037, 1047 and 1140, 0x4F in 500); line ends are 0x25 or, in 1047, 0x15. Any other
// byte reads as a character that no markup uses.
uint32_t ebcdicUnit(uint32_t nByte) {
    switch (nByte) {
        case 0x4C: return '<';
        case 0x6F: return '?';
        case 0x5A:
        case 0x4F: return '!';
        case 0x60: return '-';
        case 0x6E: return '>';
        case 0x40: return ' ';
        case 0x05: return '\t';
        case 0x0D: return '\r';
        case 0x15:
        case 0x25: return '\n';
        case 0xC3: return 'C';
        case 0xC4: return 'D';
        case 0xC5: return 'E';
        case 0xD6: return 'O';
        case 0xD7: return 'P';
        case 0xE3: return 'T';
        case 0xE8: return 'Y';
        default: return 0xFFFD;
    }
}

}  // namespace

XMLAPrologScreen::XMLAPrologScreen() = default;

XMLAPrologScreen::~XMLAPrologScreen() = default;

void XMLAPrologScreen::feed(const unsigned char* pData, size_t nLength) {
    for (size_t i = 0; i < nLength && m_eVerdict == Undecided; ++i) {
        if (m_pTranscoder != nullptr) {
            feedDeclared(pData + i, nLength - i);
            return;
        }
        if (m_nUnitWidth == 0) {
            m_vPending[m_nPending++] = pData[i];
            if (m_nPending == 4) chooseUnitWidth();
            continue;
        }
        if (m_nBomBytesLeft > 0) {
            --m_nBomBytesLeft;
            continue;
        }
        m_vPending[m_nPending++] = pData[i];
        if (m_nPending < m_nUnitWidth) continue;
        uint32_t nUnit = 0;
        for (unsigned k = 0; k < m_nUnitWidth; ++k) {
            const unsigned nIndex = m_bBigEndian ? k : m_nUnitWidth - 1 - k;
            nUnit = (nUnit << 8) | m_vPending[nIndex];
        }
        m_nPending = 0;
        feedUnit(m_bEbcdic ? ebcdicUnit(nUnit) : nUnit);
    }
}

// The first four bytes of an XML document tell its unit width and byte order, as the XML
// recommendation's appendix on encoding detection describes.
void XMLAPrologScreen::chooseUnitWidth() {
    const unsigned char* b = m_vPending;
    m_bBigEndian = true;
    if (b[0] == 0 && b[1] == 0) {
        m_nUnitWidth = 4;
    } else if ((b[1] == 0 || b[1] == 0xFE) && b[2] == 0 && b[3] == 0) {
        // "<" or the byte order mark FF FE 00 00.
        m_nUnitWidth = 4;
        m_bBigEndian = false;
    } else if (b[0] == 0 || (b[0] == 0xFE && b[1] == 0xFF)) {
        m_nUnitWidth = 2;
    } else if (b[1] == 0 || (b[0] == 0xFF && b[1] == 0xFE)) {
        m_nUnitWidth = 2;
        m_bBigEndian = false;
    } else if (b[0] == 0x4C && b[1] == 0x6F && b[2] == 0xA7 && b[3] == 0x94) {
        // "<?xm" in EBCDIC.
        m_nUnitWidth = 1;
        m_bEbcdic = true;
    } else {
        m_nUnitWidth = 1;
    }
    unsigned char vFirst[4] = {b[0], b[1], b[2], b[3]};
    m_nPending = 0;
    if (m_nUnitWidth == 1 && vFirst[0] == 0xEF && vFirst[1] == 0xBB && vFirst[2] == 0xBF) m_nBomBytesLeft = 3;
    feed(vFirst, 4);
}

void XMLAPrologScreen::feedUnit(uint32_t nUnit) {
    const bool bFirstUnit = m_nLine == 1 && m_nColumn == 1 && m_eState == Prolog;
    if (bFirstUnit && m_nUnitWidth > 1 && nUnit == g_nByteOrderMark) return;
    const int nLine = m_nLine;
    const int nColumn = m_nColumn;
    advancePosition(nUnit);
    switch (m_eState) {
        case Prolog:
            if (nUnit == '<') {
                m_eState = Lt;
                m_nMarkupLine = nLine;
                m_nMarkupColumn = nColumn;
            } else if (!isXmlSpace(nUnit)) {
                m_eVerdict = Passed;
            }
            break;
        case Lt:
            if (nUnit == '?') {
                m_eState = PI;
                m_bInDeclaration = m_nMarkupLine == 1 && m_nMarkupColumn == 1;
            } else if (nUnit == '!') {
                m_eState = LtBang;
            } else {
                m_eVerdict = Passed;  // the first element: the prolog is over
            }
            break;
        case LtBang:
            if (nUnit == '-') {
                m_eState = LtBangDash;
            } else if (nUnit == static_cast<unsigned char>(g_sDoctypeWord[0])) {
                m_eState = Doctype;
                m_nDoctypeMatched = 1;
            } else {
                m_eVerdict = Passed;
            }
            break;
        case LtBangDash:
            if (nUnit == '-') {
                m_eState = Comment;
            } else {
                m_eVerdict = Passed;
            }
            break;
        case Comment:
            if (nUnit == '-') m_eState = CommentDash;
            break;
        case CommentDash:
            m_eState = nUnit == '-' ? CommentDashDash : Comment;
            break;
        case CommentDashDash:
            m_eState = nUnit == '>' ? Prolog : Comment;
            break;
        case PI:
            noteDeclarationUnit(nUnit);
            if (nUnit == '?') m_eState = PIQuestion;
            break;
        case PIQuestion:
            if (nUnit == '>') {
                m_eState = Prolog;
                if (m_bInDeclaration) endDeclaration();
                break;
            }
            noteDeclarationUnit(nUnit);
            m_eState = nUnit == '?' ? PIQuestion : PI;
            break;
        case Doctype:
            if (nUnit != static_cast<unsigned char>(g_sDoctypeWord[m_nDoctypeMatched])) {
                m_eVerdict = Passed;
            } else if (++m_nDoctypeMatched == g_nDoctypeWordLength) {
                m_eVerdict = Refused;
                m_nDoctypeLine = m_nMarkupLine;
                m_nDoctypeColumn = m_nMarkupColumn;
            }
            break;
    }
}

void XMLAPrologScreen::noteDeclarationUnit(uint32_t nUnit) {
    if (!m_bInDeclaration || m_sDeclaration.size() >= g_nDeclarationLimit) return;
    // Units beyond ASCII belong to no name the declaration may carry.
    m_sDeclaration += nUnit < 0x80 ? static_cast<char>(nUnit) : '?';
}

// The reader switches a document it sensed as one-byte units to the declared encoding right
// after the declaration, so the screen decodes the rest of the prolog the same way. An
// encoding the transcoding service cannot provide leaves the screen as it is: the reader then
// refuses the document itself.
void XMLAPrologScreen::endDeclaration() {
    m_bInDeclaration = false;
    if (m_nUnitWidth != 1) return;
    const std::string sEncoding = declaredEncoding(m_sDeclaration);
    if (sEncoding.empty()) return;
    try {
        XMLTransService::Codes eResult = XMLTransService::Ok;
        m_pTranscoder.reset(
            XMLPlatformUtils::fgTransService->makeNewTranscoderFor(sEncoding.c_str(), eResult, g_nUnitBlock));
    } catch (const XMLException&) {
        m_pTranscoder.reset();
    }
}

bool XMLAPrologScreen::readsAsUtf8() const {
    if (m_nUnitWidth != 1 || m_bEbcdic || m_bInDeclaration) return false;
    const std::string sEncoding = declaredEncoding(m_sDeclaration);
    return sEncoding.empty() || isUtf8Name(sEncoding);
}

void XMLAPrologScreen::feedDeclared(const unsigned char* pData, size_t nLength) {
    std::vector<unsigned char> vBytes;
    if (!m_vUndecoded.empty()) {
        vBytes.swap(m_vUndecoded);
        vBytes.insert(vBytes.end(), pData, pData + nLength);
        pData = vBytes.data();
        nLength = vBytes.size();
    }
    size_t nOffset = 0;
    XMLCh vUnits[g_nUnitBlock];
    unsigned char vSizes[g_nUnitBlock];
    while (nOffset < nLength && m_eVerdict == Undecided) {
        XMLSize_t nEaten = 0;
        XMLSize_t nUnits = 0;
        try {
            nUnits = m_pTranscoder->transcodeFrom(pData + nOffset, nLength - nOffset, vUnits, g_nUnitBlock, nEaten,
                                                  vSizes);
        } catch (const XMLException&) {
            // The reader's transcoder fails on the same bytes, so the reader refuses them.
            m_eVerdict = Passed;
            return;
        }
        for (XMLSize_t k = 0; k < nUnits && m_eVerdict == Undecided; ++k) feedUnit(vUnits[k]);
        if (nEaten == 0) break;
        nOffset += nEaten;
    }
    // A character split across reads waits for its remaining bytes; it is a few bytes at most,
    // and more than that are bytes the transcoder cannot read, nor will the reader.
    if (m_eVerdict != Undecided) return;
    m_vUndecoded.assign(pData + nOffset, pData + nLength);
    if (m_vUndecoded.size() > g_nUndecodedLimit) m_eVerdict = Passed;
}

// Lines end at LF, CR or CR LF, as the XML scanner counts them, and at the line ends of
// EBCDIC and XML 1.1.
void XMLAPrologScreen::advancePosition(uint32_t nUnit) {
    if (nUnit == 0x0A && m_bAfterCR) {
        m_bAfterCR = false;
        return;
    }
    m_bAfterCR = nUnit == 0x0D;
    if (isLineEnd(nUnit)) {
        ++m_nLine;
        m_nColumn = 1;
    } else {
        ++m_nColumn;
    }
}

XMLAPrologGuardStream::~XMLAPrologGuardStream() {
    delete m_pStream;
}

XMLAPrologGuardStream::XMLAPrologGuardStream(BinInputStream* pStream, XMLAInputRefusal* pRefusal,
                                             const XMLCh* psEncoding)
    : m_pStream(pStream), m_pRefusal(pRefusal), m_eImposed(NoEncoding) {
    if (psEncoding != nullptr) {
        char* psName = XMLString::transcode(psEncoding);
        m_eImposed = isUtf8Name(psName) ? Utf8Encoding : OtherEncoding;
        XMLString::release(&psName);
    }
}

void XMLAPrologGuardStream::refuseByte(unsigned nByte, uint64_t nOffset) {
    XMLAInputRefusal refusal;
    refusal.m_bRefused = true;
    refusal.m_eReason = XMLAInputRefusal::ByteBeyondUtf8;
    refusal.m_nByte = nByte;
    refusal.m_nOffset = nOffset;
    *m_pRefusal = refusal;
}

XMLSize_t XMLAPrologGuardStream::readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) {
    if (m_pRefusal->m_bRefused) return 0;
    XMLSize_t nRead = m_pStream->readBytes(toFill, maxToRead);
    // Xerces detects the encoding (byte order mark, UTF-16, UCS-4) from what its first read
    // returns; a network stream may deliver fewer bytes than that needs.
    if (m_bFirstRead) {
        m_bFirstRead = false;
        while (nRead > 0 && nRead < g_nDetectionBytes && nRead < maxToRead) {
            const XMLSize_t nMore = m_pStream->readBytes(toFill + nRead, maxToRead - nRead);
            if (nMore == 0) break;
            nRead += nMore;
        }
    }
    const XMLByte* pBeyond = m_bCheckUtf8 || m_screen.getVerdict() == XMLAPrologScreen::Undecided
                                 ? findByteBeyondUtf8(toFill, nRead)
                                 : nullptr;
    if (m_screen.getVerdict() == XMLAPrologScreen::Undecided) {
        // Until the encoding is known, the first such byte is only noted.
        if (pBeyond != nullptr && !m_bEarlyByte) {
            m_bEarlyByte = true;
            m_nEarlyByte = *pBeyond;
            m_nEarlyOffset = m_nOffset + static_cast<uint64_t>(pBeyond - toFill);
        }
        pBeyond = nullptr;
        m_screen.feed(toFill, nRead);
        if (m_screen.getVerdict() == XMLAPrologScreen::Refused) {
            *m_pRefusal = XMLAInputRefusal{true, m_screen.getLine(), m_screen.getColumn()};
            return 0;
        }
        if (m_screen.getVerdict() == XMLAPrologScreen::Passed) {
            m_bCheckUtf8 = m_eImposed == Utf8Encoding || (m_eImposed == NoEncoding && m_screen.readsAsUtf8());
            if (m_bCheckUtf8 && m_bEarlyByte) {
                refuseByte(m_nEarlyByte, m_nEarlyOffset);
                return 0;
            }
        }
    }
    if (pBeyond != nullptr) {
        refuseByte(*pBeyond, m_nOffset + static_cast<uint64_t>(pBeyond - toFill));
        return 0;
    }
    m_nOffset += nRead;
    return nRead;
}

XMLAGuardedInputSource::XMLAGuardedInputSource(const InputSource& source)
    : InputSource(source.getSystemId(), source.getPublicId(), source.getMemoryManager()), m_source(source) {
    if (source.getEncoding() != nullptr) setEncoding(source.getEncoding());
    setIssueFatalErrorIfNotFound(source.getIssueFatalErrorIfNotFound());
}

BinInputStream* XMLAGuardedInputSource::makeStream() const {
    BinInputStream* pStream = m_source.makeStream();
    if (pStream == nullptr) return nullptr;
    try {
        return new (getMemoryManager()) XMLAPrologGuardStream(pStream, &m_refusal, getEncoding());
    } catch (...) {
        delete pStream;
        throw;
    }
}

void XMLADoctypeLexicalGuard::startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) {
    throw XMLAInputRefusal{true, 0, 0};
}
