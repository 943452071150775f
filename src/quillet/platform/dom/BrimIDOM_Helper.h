// Lookups and text access over DOM nodes, for the connector's configuration lookups and for
// hosts reading the document of a native fault. Names are compared exactly (qualified names as
// written, case-sensitive). A lookup that finds nothing, or starts from a null node, answers a
// null node. Nothing here writes to the document, so several threads may read the same document at once.
#pragma once

#include "quillet/platform/dom/BrimIDOM_Element.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API BrimIDOM_Helper {
public:
    BrimIDOM_Helper() = delete;

    // The first child element of node named elementName whose attribute attributeName is
    // present and equals value.
    static BrimIDOM_Element findChildElementWithAttribute(const BrimIDOM_Node& node, const I18NString& elementName,
                                                          const I18NString& attributeName, const I18NString& value);
    // The first element named name inside node, in document order; node itself does not count.
    static BrimIDOM_Element findFirstElement(const BrimIDOM_Node& node, const I18NString& name);

    static BrimIDOM_Node getFirstChild(const BrimIDOM_Node& node);
    static BrimIDOM_Node getNextSibling(const BrimIDOM_Node& node);
    // The node's name as written (an element's qualified name); empty for a null node.
    static I18NString getName(const BrimIDOM_Node& node);
    // True for text and CDATA nodes.
    static bool isTextNode(const BrimIDOM_Node& node);
    // A text node's text; for any other node the text of all text nodes inside it, in
    // document order. Empty for a null node.
    static I18NString getText(const BrimIDOM_Node& node);
    // The attribute's value; empty when the element is null or has no such attribute.
    static I18NString getAttribute(const BrimIDOM_Element& element, const I18NString& name);
};
