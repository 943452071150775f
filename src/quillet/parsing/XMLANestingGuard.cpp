/*
 * Stands between the SAX reader and another handler, passing events on while it counts the open
 * elements. An element nested too deep, or a root other than the one set through requireRoot, is
 * refused by throwing an XMLANestingRefusal before the wrapped handler sees it.
 */
#include "quillet/parsing/internal/XMLANestingGuard.h"

#include <xercesc/sax/Locator.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

// The server's names go into the message shortened and in ASCII.
constexpr size_t g_nShownUnits = 80;

std::string shown(const XMLCh* pUnits) {
    std::string sText;
    for (size_t n = 0; pUnits != nullptr && pUnits[n] != 0; ++n) {
        // Reached only when a further unit exists: 80 units are shown whole, 81 as the first 80
        // and "...".
        if (n == g_nShownUnits) return sText + "...";
        sText += pUnits[n] >= 0x20 && pUnits[n] < 0x7F ? static_cast<char>(pUnits[n]) : '?';
    }
    return sText;
}

std::string clarkName(const XMLCh* pNamespace, const XMLCh* pLocalName) {
    return "{" + shown(pNamespace) + "}" + shown(pLocalName);
}

// The reader gives an element of no namespace an empty or a null URI.
bool equalUnits(const XMLCh* pUnits, const std::u16string& sText) {
    return (pUnits == nullptr ? std::u16string() : std::u16string(pUnits)) == sText;
}

}  // namespace

// Takes effect at the next root element, so it must be called before parsing; an empty local name
// accepts any root.
void XMLANestingGuard::requireRoot(std::u16string sNamespace, std::u16string sLocalName) {
    m_sRootNamespace = std::move(sNamespace);
    m_sRootLocalName = std::move(sLocalName);
}

void XMLANestingGuard::startDocument() {
    // A document left by an exception never saw its end tags.
    m_nDepth = 0;
    m_pHandler->startDocument();
}

void XMLANestingGuard::startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                                    const Attributes& attrs) {
    ++m_nDepth;
    const bool bWrongRoot = m_nDepth == 1 && !m_sRootLocalName.empty() &&
                            !(equalUnits(localname, m_sRootLocalName) && equalUnits(uri, m_sRootNamespace));
    // The depth already counts this element, so one at exactly the maximum still passes.
    if (m_nDepth > s_nMaximumDepth || bWrongRoot) {
        XMLANestingRefusal refusal;
        if (m_pLocator != nullptr) {
            refusal.m_nLine = static_cast<int>(m_pLocator->getLineNumber());
            refusal.m_nColumn = static_cast<int>(m_pLocator->getColumnNumber());
        }
        // Both root names stay unset in a refusal for depth alone.
        if (bWrongRoot) {
            refusal.m_sFoundRoot = clarkName(uri, localname);
            refusal.m_sRequiredRoot = clarkName(m_sRootNamespace.c_str(), m_sRootLocalName.c_str());
        }
        throw refusal;
    }
    m_pHandler->startElement(uri, localname, qname, attrs);
}

void XMLANestingGuard::endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) {
    --m_nDepth;
    m_pHandler->endElement(uri, localname, qname);
}

void XMLANestingGuard::setDocumentLocator(const Locator* const locator) {
    // Only the pointer is kept, and startElement reads the position through it, so the locator
    // must outlive the element events.
    m_pLocator = locator;
    m_pHandler->setDocumentLocator(locator);
}
