/*
 * Rebuilds the XML text of a column's content from the parser's events. The caller keeps adding to
 * one text buffer and passes it whole to each call; m_nTextDone remembers how much is already
 * written, so text lands before the tag that follows it. Namespace declarations wait in a buffer
 * of their own for the next start tag. A new column needs a reset first and a finish at its end.
 */
#include "quillet/parsing/internal/XMLAColumnMarkup.h"

#include "quillet/parsing/internal/XMLAResponseNames.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/util/XMLAUtils.h"

#include <cstring>

XERCES_CPP_NAMESPACE_USE

namespace {

// Whether the attribute is a namespace declaration, which a reader reports only when asked to;
// the declarations come through declarePrefix instead.
bool isDeclaration(const XMLCh* pQName) {
    static const char sXmlns[] = "xmlns";
    // A shorter name differs at its terminator, so index 5 is read only when the first five units
    // match: xmlns and xmlns:p pass, xmlnsx does not.
    for (size_t i = 0; i < sizeof(sXmlns) - 1; ++i) {
        if (pQName[i] != static_cast<XMLCh>(sXmlns[i])) return false;
    }
    return pQName[5] == 0 || pQName[5] == u':';
}

}  // namespace

void XMLAColumnMarkup::reset() {
    m_bufMarkup.reset();
    m_bufDeclarations.reset();
    // Goes with the caller emptying its text buffer; an old count would skip the start of the next
    // column's text.
    m_nTextDone = 0;
}

void XMLAColumnMarkup::declarePrefix(const XMLCh* pPrefix, const XMLCh* pUri) {
    try {
        m_bufDeclarations.append(" xmlns");
        if (pPrefix != nullptr && *pPrefix != 0) {
            m_bufDeclarations.append(':');
            m_bufDeclarations.append(xmlaNarrowName(*m_pConverter, pPrefix, m_bufScratch, m_pRequestContext));
        }
        appendAttributeValue(m_bufDeclarations,
                             XMLAUtils::encodeString(*m_pConverter, pUri, m_bufScratch, m_pRequestContext, nullptr));
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAColumnMarkup::declarePrefix");
    }
}

void XMLAColumnMarkup::startElement(const XMLCh* pQName, const Attributes& attributes, const BrimByteBuffer& text) {
    try {
        appendNewText(text);
        m_bufMarkup.append('<');
        appendName(pQName);
        m_bufMarkup.append(m_bufDeclarations.getContents(), m_bufDeclarations.getCount());
        // Emptied once written, or the next element would repeat these declarations.
        m_bufDeclarations.reset();
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
            if (isDeclaration(attributes.getQName(i))) continue;
            m_bufMarkup.append(' ');
            appendName(attributes.getQName(i));
            const XMLCh* pValue = attributes.getValue(i);
            appendAttributeValue(m_bufMarkup,
                                 XMLAUtils::encodeString(*m_pConverter, pValue, m_bufScratch, m_pRequestContext, nullptr));
        }
        m_bufMarkup.append('>');
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAColumnMarkup::startElement");
    }
}

void XMLAColumnMarkup::endElement(const XMLCh* pQName, const BrimByteBuffer& text) {
    try {
        appendNewText(text);
        m_bufMarkup.append("</");
        appendName(pQName);
        m_bufMarkup.append('>');
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAColumnMarkup::endElement");
    }
}

const char* XMLAColumnMarkup::finish(const BrimByteBuffer& text, size_t& nLength) {
    try {
        appendNewText(text);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAColumnMarkup::finish");
    }
    nLength = m_bufMarkup.getCount();
    // Points into m_bufMarkup, so the caller must keep a copy before the next reset.
    return m_bufMarkup.getContents();
}

// Appends only what was added since the last call: with 5 bytes done and 8 in the buffer, the last
// 3 are escaped. The text may only grow between resets.
void XMLAColumnMarkup::appendNewText(const BrimByteBuffer& text) {
    if (text.getCount() == m_nTextDone) return;
    // The column's text holds no NUL: XML cannot carry one.
    const char* psEscaped = XMLAUtils::escapeString(text.getContents() + m_nTextDone, m_bufEscaped);
    m_bufMarkup.append(psEscaped, m_bufEscaped.getCount());
    m_nTextDone = text.getCount();
}

void XMLAColumnMarkup::appendName(const XMLCh* pName) {
    m_bufMarkup.append(xmlaNarrowName(*m_pConverter, pName, m_bufScratch, m_pRequestContext));
}

void XMLAColumnMarkup::appendAttributeValue(BrimByteBuffer& target, const char* psValue) {
    target.append("=\"");
    const char* psEscaped = XMLAUtils::escapeString(psValue, m_bufEscaped);
    const char* pRun = psEscaped;
    // Line breaks and tabs go out as character references, because a parser reading the markup
    // back would turn raw ones in an attribute into spaces.
    for (const char* p = psEscaped; *p != '\0'; ++p) {
        if (*p != '\n' && *p != '\t') continue;
        target.append(pRun, static_cast<size_t>(p - pRun));
        target.append(*p == '\n' ? "&#10;" : "&#9;");
        pRun = p + 1;
    }
    // The run after the last replaced character, or the whole value when there was none.
    target.append(pRun, std::strlen(pRun));
    target.append('"');
}
