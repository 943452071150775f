// A DOM document, shared by every node taken from it: the document is released when the last
// BrimIDOM_Document, BrimIDOM_Node or BrimIDOM_Element that refers to it goes. Documents come
// from BrimIDOM_DOMImplementation::createDocument and are filled by BrimIDOM_Parser::parse.
// A document keeps Xerces running while it lives, so a host may hold one (in an exception)
// beyond the library's last shut-down.
#pragma once

#include "quillet/platform/dom/BrimIDOM_Element.h"
#include "quillet/platform/base/QuilletExport.h"

#include <memory>

class QUILLET_API BrimIDOM_Document {
public:
    BrimIDOM_Document() = default;
    // Takes ownership of a Xerces document (released with the last reference).
    explicit BrimIDOM_Document(XERCES_CPP_NAMESPACE::DOMDocument* pDocument);

    bool isNull() const { return m_pDocument == nullptr; }
    // The root element, or the null element for an empty document.
    BrimIDOM_Element getDocumentElement() const;
    const std::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument>& getDocument() const { return m_pDocument; }

private:
    std::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument> m_pDocument;
};
