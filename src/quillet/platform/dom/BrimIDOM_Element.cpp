/*
 * Builds an element on top of the node class, which stores the pointer and the shared document,
 * and casts the pointer back to its element type on request.
 */
#include "quillet/platform/dom/BrimIDOM_Element.h"

#include <xercesc/dom/DOMElement.hpp>

BrimIDOM_Element::BrimIDOM_Element(std::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument> pDocument,
                                   XERCES_CPP_NAMESPACE::DOMElement* pElement)
    : BrimIDOM_Node(std::move(pDocument), pElement) {}

XERCES_CPP_NAMESPACE::DOMElement* BrimIDOM_Element::getElement() const {
    // Only element nodes are ever stored in a BrimIDOM_Element.
    return static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(get());
}
