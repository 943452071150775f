// The factory of empty DOM documents. A native server fault is parsed into a document made
// here (the fault handling creates one with empty names, then fills it with BrimIDOM_Parser).
#pragma once

#include "quillet/platform/dom/BrimIDOM_Document.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API BrimIDOM_DOMImplementation {
public:
    // Checks that the DOM can be used (Xerces is running, which QuilletInitialize ensures);
    // raises BrimIDOM_DOMException otherwise. Cheap, and may be called before every use.
    static void initialize();
    static BrimIDOM_DOMImplementation& getInstance();

    // A document without a DOCTYPE. An empty qualified name gives a document without a root
    // element (what a parse then fills); otherwise the root element gets that name and
    // namespace. A name Xerces refuses raises BrimIDOM_DOMException with Xerces's code.
    BrimIDOM_Document createDocument(const I18NString& namespaceURI, const I18NString& qualifiedName);

private:
    BrimIDOM_DOMImplementation() = default;
};
