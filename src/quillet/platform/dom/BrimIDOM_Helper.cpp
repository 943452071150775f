/*
 * Finds elements and reads names, text and attributes by walking Xerces nodes directly. Each
 * result node is built with the shared document of the node it was reached from, so it stays valid
 * after that node is gone. The searches inside a subtree and the gathering of text share one
 * depth-first walk, nextInside, which keeps no state besides the current node.
 */
#include "quillet/platform/dom/BrimIDOM_Helper.h"

#include "quillet/platform/dom/internal/BrimXercesText.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

bool isElementNamed(const DOMNode* pNode, const I18NString& name) {
    // The type is tested first because other kinds of node have names too: a processing
    // instruction's target could otherwise match.
    return pNode->getNodeType() == DOMNode::ELEMENT_NODE && XMLString::equals(pNode->getNodeName(), name.getBuffer());
}

bool isText(const DOMNode* pNode) {
    const DOMNode::NodeType type = pNode->getNodeType();
    return type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE;
}

// The node after pNode in a depth-first walk of pRoot's descendants; null at the end.
DOMNode* nextInside(const DOMNode* pRoot, DOMNode* pNode) {
    if (pNode->getFirstChild() != nullptr) return pNode->getFirstChild();
    // Climbs until an ancestor has a next sibling, stopping at pRoot so that the walk never leaves
    // the subtree. For a root with children a and c, where a holds b, the order is a, b, c: from b
    // it climbs to a and moves to c, and from c it reaches the root and ends.
    while (pNode != pRoot) {
        if (pNode->getNextSibling() != nullptr) return pNode->getNextSibling();
        pNode = pNode->getParentNode();
    }
    return nullptr;
}

// The cast is unchecked, so callers must pass an element node; both do so after isElementNamed has
// accepted it.
BrimIDOM_Element elementOf(const BrimIDOM_Node& from, DOMNode* pNode) {
    return BrimIDOM_Element(from.getDocument(), static_cast<DOMElement*>(pNode));
}

}  // namespace

BrimIDOM_Element BrimIDOM_Helper::findChildElementWithAttribute(const BrimIDOM_Node& node,
                                                                const I18NString& elementName,
                                                                const I18NString& attributeName,
                                                                const I18NString& value) {
    if (node.isNull()) return BrimIDOM_Element();
    for (DOMNode* pChild = node.get()->getFirstChild(); pChild != nullptr; pChild = pChild->getNextSibling()) {
        if (!isElementNamed(pChild, elementName)) continue;
        // getAttributeNode answers null for a missing attribute, whereas getAttribute would give
        // an empty string. Searching for an empty value therefore matches only elements that
        // really carry the attribute.
        const DOMAttr* pAttribute = static_cast<DOMElement*>(pChild)->getAttributeNode(attributeName.getBuffer());
        if (pAttribute != nullptr && XMLString::equals(pAttribute->getValue(), value.getBuffer())) {
            return elementOf(node, pChild);
        }
    }
    return BrimIDOM_Element();
}

BrimIDOM_Element BrimIDOM_Helper::findFirstElement(const BrimIDOM_Node& node, const I18NString& name) {
    if (node.isNull()) return BrimIDOM_Element();
    const DOMNode* pRoot = node.get();
    for (DOMNode* pNode = pRoot->getFirstChild(); pNode != nullptr; pNode = nextInside(pRoot, pNode)) {
        if (isElementNamed(pNode, name)) return elementOf(node, pNode);
    }
    return BrimIDOM_Element();
}

BrimIDOM_Node BrimIDOM_Helper::getFirstChild(const BrimIDOM_Node& node) {
    if (node.isNull() || node.get()->getFirstChild() == nullptr) return BrimIDOM_Node();
    return BrimIDOM_Node(node.getDocument(), node.get()->getFirstChild());
}

BrimIDOM_Node BrimIDOM_Helper::getNextSibling(const BrimIDOM_Node& node) {
    if (node.isNull() || node.get()->getNextSibling() == nullptr) return BrimIDOM_Node();
    return BrimIDOM_Node(node.getDocument(), node.get()->getNextSibling());
}

I18NString BrimIDOM_Helper::getName(const BrimIDOM_Node& node) {
    if (node.isNull()) return I18NString();
    return brimXercesToI18N(node.get()->getNodeName());
}

bool BrimIDOM_Helper::isTextNode(const BrimIDOM_Node& node) {
    return !node.isNull() && isText(node.get());
}

I18NString BrimIDOM_Helper::getText(const BrimIDOM_Node& node) {
    if (node.isNull()) return I18NString();
    const DOMNode* pRoot = node.get();
    // A text node has no children, so the walk below would find nothing; its own value is the
    // answer.
    if (isText(pRoot)) return brimXercesToI18N(pRoot->getNodeValue());
    // Walked by hand: DOMNode::getTextContent allocates from the document, which is not safe
    // while another thread reads the same document.
    I18NString text;
    for (DOMNode* pNode = pRoot->getFirstChild(); pNode != nullptr; pNode = nextInside(pRoot, pNode)) {
        // Element boundaries leave no trace: "x", then a child element holding "y", then a CDATA
        // section "z" give "xyz". Comments and processing instructions are passed over.
        if (isText(pNode)) text += brimXercesToI18N(pNode->getNodeValue());
    }
    return text;
}

I18NString BrimIDOM_Helper::getAttribute(const BrimIDOM_Element& element, const I18NString& name) {
    if (element.isNull()) return I18NString();
    // A missing attribute and one with an empty value look the same here;
    // findChildElementWithAttribute does tell them apart.
    return brimXercesToI18N(element.getElement()->getAttribute(name.getBuffer()));
}
