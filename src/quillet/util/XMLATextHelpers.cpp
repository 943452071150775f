#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/util/XMLAUtils.h"

#include <cstdio>
#include <cstring>

namespace {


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
          m_ampersand(lookUp(OrmetI18Nres::getChar(114))) {}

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
};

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
    if (pLen != nullptr) *pLen = static_cast<int>(pOut - pOutBuf);
    return pOutBuf;
}

const char* XMLAUtils::escapeString(const char* pInBuf, BrimByteBuffer& scratch) {
    Brim_ASSERT(nullptr != pInBuf);
    const EscapeTable table;
    scratch.reset();
    // Runs of plain characters are copied in one piece.
    const char* pRun = pInBuf;
    const char* pIn = pInBuf;
    for (; *pIn != '\0'; ++pIn) {
        if (const EscapeText* pEscape = table.find(*pIn)) {
            scratch.append(pRun, static_cast<size_t>(pIn - pRun));
            scratch.append(pEscape->m_psText, pEscape->m_nLength);
            pRun = pIn + 1;
        }
    }
    scratch.append(pRun, static_cast<size_t>(pIn - pRun));
    return scratch.getContents();
}

void XMLAUtils::appendToStream(KivOutputStream& stream, const char& c) { stream.write(&c, 1); }

void XMLAUtils::appendToStream(KivOutputStream& stream, const char* pBuf) {
    Brim_ASSERT(nullptr != pBuf);
    stream.write(pBuf, static_cast<int>(std::strlen(pBuf)));
}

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
    return pSeparator != nullptr ? pSeparator + 1 : pQualifiedName;
}

int XMLAUtils::isWhiteSpace(const char* psText) {
    if (psText == nullptr) return 0;
    for (const char* p = psText; *p != '\0'; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return 0;
    }
    return 1;
}

const char* XMLAUtils::findXMLAttribute(const char* pAttrName, const XMLAttributeList& attributes) {
    Brim_ASSERT(nullptr != pAttrName);
    for (const auto& attribute : attributes) {
        if (attribute.first == pAttrName) return attribute.second.c_str();
    }
    return nullptr;
}

const char* XMLAUtils::findXMLConciseAttribute(char c, const XMLAttributeList& attributes) {
    for (const auto& attribute : attributes) {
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
