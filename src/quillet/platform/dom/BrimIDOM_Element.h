// An element of a DOM document held by BrimIDOM_Node's shared document. The configuration
// service hands out configuration elements as these, and the DOM helpers find and return them;
// a default-constructed element is the null element that lookups answer when nothing is found.
#pragma once

#include "quillet/platform/dom/BrimIDOM_Node.h"
#include "quillet/platform/base/QuilletExport.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

class QUILLET_API BrimIDOM_Element : public BrimIDOM_Node {
public:
    BrimIDOM_Element() = default;
    BrimIDOM_Element(std::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument> pDocument,
                     XERCES_CPP_NAMESPACE::DOMElement* pElement);

    XERCES_CPP_NAMESPACE::DOMElement* getElement() const;
};
