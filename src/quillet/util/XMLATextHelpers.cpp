#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/util/XMLAUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A borrowed catalogue text with its length, measured once so that copying needs no further scan.
// It does not own the text.
struct EscapeText {
    const char* m_psText;
    size_t m_nLength;
};

// The five replacement texts, looked up once per escaping call rather than once per character.
class EscapeTable {
public:
    EscapeTable()
        : m_lessThan(lookUp(OrmetI18Nres::getChar(110))),
          m_greaterThan(lookUp(OrmetI18Nres::getChar(111))),
          m_quote(lookUp(OrmetI18Nres::getChar(112))),
          m_apostrophe(lookUp(OrmetI18Nres::getChar(113))),
          m_ampersand(lookUp(OrmetI18Nres::getChar(114))),
          m_carriageReturn(lookUp(OrmetI18Nres::getChar(115))) {}

    // The replacement of c, or null when c is copied as it is.
    const EscapeText* find(char c) const {
        switch (c) {
        case '<':
            return &m_lessThan;
        case '>':
            return &m_greaterThan;
        case '"':
            return &m_quote;
        case '\'':
            return &m_apostrophe;
        case '&':
            return &m_ampersand;
        case '\r':
            return &m_carriageReturn;
        default:
            return nullptr;
        }
    }

private:
    static EscapeText lookUp(const char* psText) {
        return EscapeText{psText, std::strlen(psText)};
    }

    EscapeText m_lessThan;
    EscapeText m_greaterThan;
    EscapeText m_quote;
    EscapeText m_apostrophe;
    EscapeText m_ampersand;
    EscapeText m_carriageReturn;
};

// The first character of the UTF-8 text that XML 1.0 cannot carry, or null: a NUL or another
// C0 control but tab, line feed and carriage return, U+FFFE, U+FFFF, or bytes that are no
// shortest-form UTF-8 of a character (a surrogate, a code point beyond U+10FFFF, a sequence cut
// short). A parser refuses a document holding one, and a NUL ends the text for C.
const char* findUnwritableCharacter(const char* pText, size_t nLength) {
    const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(pText);
    size_t n = 0;
    while (n < nLength) {
        const unsigned char c = pBytes[n];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return pText + n;
            ++n;
            continue;
        }
        size_t nFollowing = 0;
        uint32_t nCode = 0;
        uint32_t nSmallest = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            nFollowing = 1;
            nCode = c & 0x1Fu;
            nSmallest = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nFollowing = 2;
            nCode = c & 0x0Fu;
            nSmallest = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nFollowing = 3;
            nCode = c & 0x07u;
            nSmallest = 0x10000;
        } else {
            return pText + n;
        }
        if (nLength - n <= nFollowing) return pText + n;
        for (size_t i = 1; i <= nFollowing; ++i) {
            const unsigned char b = pBytes[n + i];
            if ((b & 0xC0u) != 0x80u) return pText + n;
            nCode = (nCode << 6) | (b & 0x3Fu);
        }
        if (nCode < nSmallest || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF) || nCode == 0xFFFE ||
            nCode == 0xFFFF) {
            return pText + n;
        }
        n += nFollowing + 1;
    }
    return nullptr;
}

// The blank goes before each pair, so the caller writes the name directly in front and an empty
// list adds nothing. A pair a, 1 after the name t gives t a="1". Values go out as they are, so a
// double quote inside one would end it early.
void writeAttributes(const XMLAttributeList& attributes, KivOutputStream& stream) {
    for (const auto& attribute : attributes) {
        XMLAUtils::appendToStream(stream, ' ');
        XMLAUtils::appendToStream(stream, attribute.first);
        XMLAUtils::appendToStream(stream, '=');
        XMLAUtils::appendToStream(stream, '"');
        XMLAUtils::appendToStream(stream, attribute.second);
        XMLAUtils::appendToStream(stream, '"');
    }
}

}  // namespace

// Works in one pass without checking the room left in pOutBuf. The two buffers must not overlap,
// because a replacement longer than one byte would overwrite input that has not been read yet.
char* XMLAUtils::escapeString(const char* pInBuf, char* pOutBuf, int* pLen) {
    Brim_ASSERT(nullptr != pInBuf);
    Brim_ASSERT(nullptr != pOutBuf);
    const EscapeTable table;
    char* pOut = pOutBuf;
    for (const char* pIn = pInBuf; *pIn != '\0'; ++pIn) {
        if (const EscapeText* pEscape = table.find(*pIn)) {
            std::memcpy(pOut, pEscape->m_psText, pEscape->m_nLength);
            pOut += pEscape->m_nLength;
        } else {
            *pOut++ = *pIn;
        }
    }
    *pOut = '\0';
    // The terminator is not counted: if the replacement of < has four bytes, a<b reports 6.
    if (pLen != nullptr) *pLen = static_cast<int>(pOut - pOutBuf);
    return pOutBuf;
}

const char* XMLAUtils::escapeString(const char* pInBuf, BrimByteBuffer& scratch) {
    Brim_ASSERT(nullptr != pInBuf);
    const EscapeTable table;
    // The reset comes before the input is read, so pInBuf must not point into scratch, for example
    // at the result of an earlier call with the same buffer.
    scratch.reset();
    // Runs of plain characters are copied in one piece.
    const char* pRun = pInBuf;
    const char* pIn = pInBuf;
    for (; *pIn != '\0'; ++pIn) {
        if (const EscapeText* pEscape = table.find(*pIn)) {
            // Flushes the plain text before the special character. The run has length 0 when two
            // special characters adjoin or the text begins with one.
            scratch.append(pRun, static_cast<size_t>(pIn - pRun));
            scratch.append(pEscape->m_psText, pEscape->m_nLength);
            // The next run starts behind the special character, which has been replaced and must
            // not be copied as well.
            pRun = pIn + 1;
        }
    }
    // Copies what follows the last special character, which is the whole input when nothing was
    // replaced.
    scratch.append(pRun, static_cast<size_t>(pIn - pRun));
    return scratch.getContents();
}

void XMLAUtils::appendEscapedText(KivOutputStream& stream, const std::string& sText, BrimByteBuffer& scratch,
                                  const char* psElement, REQUEST_CONTEXT* pRequestContext) {
    if (findUnwritableCharacter(sText.data(), sText.size()) != nullptr) {
        Brim_THROW(XMLAException::CreateUnwritableTextException(psElement, pRequestContext, nullptr),
                   "XMLAUtils::appendEscapedText");
    }
    appendToStream(stream, escapeString(sText.c_str(), scratch));
}

void XMLAUtils::appendToStream(KivOutputStream& stream, const char& c) { stream.write(&c, 1); }

void XMLAUtils::appendToStream(KivOutputStream& stream, const char* pBuf) {
    Brim_ASSERT(nullptr != pBuf);
    stream.write(pBuf, static_cast<int>(std::strlen(pBuf)));
}

// The length rules here, not a terminator: pBuf may be part of a longer text or contain NUL bytes,
// and a length of 0 is accepted.
void XMLAUtils::appendToStream(KivOutputStream& stream, const char* pBuf, int len) {
    Brim_ASSERT(nullptr != pBuf);
    Brim_ASSERT(len >= 0);
    stream.write(pBuf, len);
}

void XMLAUtils::appendToStream(KivOutputStream& stream, const I18NString& text) {
    // Converted into a text of its own rather than through c_str, so that nothing of the call
    // stays behind in the caller's string.
    appendToStream(stream, text.toEncoding(OrmetI18Nres::getChar(2212)));  // the narrow encoding
}

void XMLAUtils::appendToStream(KivOutputStream& stream, const std::string& text) {
    stream.write(text.data(), static_cast<int>(text.size()));
}

void XMLAUtils::printXMLOpenTag(const char* psName, KivOutputStream& stream) {
    appendToStream(stream, '<');
    appendToStream(stream, psName);
    appendToStream(stream, '>');
}

// With an empty list the output equals that of the form without attributes.
void XMLAUtils::printXMLOpenTag(const char* psName, const XMLAttributeList& attributes, KivOutputStream& stream) {
    appendToStream(stream, '<');
    appendToStream(stream, psName);
    writeAttributes(attributes, stream);
    appendToStream(stream, '>');
}

void XMLAUtils::printXMLCloseTag(const char* psName, KivOutputStream& stream) {
    appendToStream(stream, '<');
    appendToStream(stream, '/');
    appendToStream(stream, psName);
    appendToStream(stream, '>');
}

void XMLAUtils::printXMLSimpleTag(const char* psName, KivOutputStream& stream) {
    appendToStream(stream, '<');
    appendToStream(stream, psName);
    appendToStream(stream, '/');
    appendToStream(stream, '>');
}

// The attributes have to come before the slash, giving for example <t a="1"/>.
void XMLAUtils::printXMLSimpleTag(const char* psName, const XMLAttributeList& attributes, KivOutputStream& stream) {
    appendToStream(stream, '<');
    appendToStream(stream, psName);
    writeAttributes(attributes, stream);
    appendToStream(stream, '/');
    appendToStream(stream, '>');
}

const char* XMLAUtils::getXMLUnqualifiedName(const char* pQualifiedName) {
    Brim_ASSERT(nullptr != pQualifiedName);
    // The parser joins namespace and local name with U+0001; a colon belongs to the name.
    const char* pSeparator = std::strchr(pQualifiedName, '\x01');
    // Only the first separator counts, so everything behind it is returned, even an empty text.
    // The result shares the argument's storage and lifetime.
    return pSeparator != nullptr ? pSeparator + 1 : pQualifiedName;
}

int XMLAUtils::isWhiteSpace(const char* psText) {
    if (psText == nullptr) return 0;
    for (const char* p = psText; *p != '\0'; ++p) {
        // Bytes are compared one by one with the four XML blanks, independent of the C locale; a
        // no-break space therefore counts as text.
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return 0;
    }
    return 1;
}

const char* XMLAUtils::findXMLAttribute(const char* pAttrName, const XMLAttributeList& attributes) {
    Brim_ASSERT(nullptr != pAttrName);
    for (const auto& attribute : attributes) {
        // The comparison covers the whole name and is case-sensitive. The pointer returned belongs
        // to the stored string and lasts only until that entry is changed or removed.
        if (attribute.first == pAttrName) return attribute.second.c_str();
    }
    return nullptr;
}

const char* XMLAUtils::findXMLConciseAttribute(char c, const XMLAttributeList& attributes) {
    for (const auto& attribute : attributes) {
        // The size test keeps a longer name from matching by its first letter: searching for t
        // must not find type. It also guards the access to index 0 against an empty name.
        if (attribute.first.size() == 1 && attribute.first[0] == c) return attribute.second.c_str();
    }
    return nullptr;
}

void XMLAUtils::writeTextToFile(const char* psText, size_t nLength, const char* psFilePath) {
    Brim_ASSERT(nullptr != psText);
    Brim_ASSERT(nullptr != psFilePath);
    // Logging must never fail a request, so a file that cannot be opened is skipped.
    std::FILE* pFile = std::fopen(psFilePath, "wb");
    if (pFile == nullptr) return;
    std::fwrite(psText, 1, nLength, pFile);
    std::fclose(pFile);
}
