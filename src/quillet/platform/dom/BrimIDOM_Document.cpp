#include "quillet/platform/dom/BrimIDOM_Document.h"

#include "quillet/platform/dom/internal/BrimXercesPlatform.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace {

// The document keeps Xerces running until it is released, also past the library's last
// shut-down. Retained before the shared pointer is made: should making it fail, the deleter
// still runs and releases both.
std::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument> shareDocument(XERCES_CPP_NAMESPACE::DOMDocument* pDocument) {
    if (pDocument == nullptr) return nullptr;
    BrimXercesPlatform::retainForDocument();
    return std::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument>(pDocument, [](XERCES_CPP_NAMESPACE::DOMDocument* p) {
        p->release();
        BrimXercesPlatform::releaseForDocument();
    });
}

}  // namespace

BrimIDOM_Document::BrimIDOM_Document(XERCES_CPP_NAMESPACE::DOMDocument* pDocument)
    : m_pDocument(shareDocument(pDocument)) {}

BrimIDOM_Element BrimIDOM_Document::getDocumentElement() const {
    if (!m_pDocument) return BrimIDOM_Element();
    XERCES_CPP_NAMESPACE::DOMElement* pRoot = m_pDocument->getDocumentElement();
    if (pRoot == nullptr) return BrimIDOM_Element();
    return BrimIDOM_Element(m_pDocument, pRoot);
}
