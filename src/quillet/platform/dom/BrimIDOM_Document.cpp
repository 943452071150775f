#include "quillet/platform/dom/BrimIDOM_Document.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

BrimIDOM_Document::BrimIDOM_Document(XERCES_CPP_NAMESPACE::DOMDocument* pDocument)
    : m_pDocument(pDocument, [](XERCES_CPP_NAMESPACE::DOMDocument* p) {
          if (p != nullptr) p->release();
      }) {}

BrimIDOM_Element BrimIDOM_Document::getDocumentElement() const {
    if (!m_pDocument) return BrimIDOM_Element();
    XERCES_CPP_NAMESPACE::DOMElement* pRoot = m_pDocument->getDocumentElement();
    if (pRoot == nullptr) return BrimIDOM_Element();
    return BrimIDOM_Element(m_pDocument, pRoot);
}
