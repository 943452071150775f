/*
 * Passes SAX events on to another handler while counting open elements, and throws a refusal when
 * they nest too deeply. The count rises before the start event is forwarded, so the handler never
 * sees the refused element.
 */
#include "quillet/parsing/internal/XMLANestingGuard.h"

#include <xercesc/sax/Locator.hpp>

XERCES_CPP_NAMESPACE_USE

void XMLANestingGuard::startDocument() {
    // A document left by an exception never saw its end tags.
    m_nDepth = 0;
    m_pHandler->startDocument();
}

void XMLANestingGuard::startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                                    const Attributes& attrs) {
    // An element at exactly the maximum depth still passes; the next level down is refused.
    if (++m_nDepth > s_nMaximumDepth) {
        XMLANestingRefusal refusal;
        // Without a locator the refusal keeps its default position.
        if (m_pLocator != nullptr) {
            refusal.m_nLine = static_cast<int>(m_pLocator->getLineNumber());
            refusal.m_nColumn = static_cast<int>(m_pLocator->getColumnNumber());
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
    m_pLocator = locator;
    m_pHandler->setDocumentLocator(locator);
}
