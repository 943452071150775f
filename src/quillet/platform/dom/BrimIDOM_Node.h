// A node of a parsed DOM document that keeps its document alive. Errors that hand a server's
// own XML document to the host (native faults) carry one; copies share the document, which is
// released with the last of them.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <xercesc/util/XercesDefs.hpp>

#include <memory>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMNode;
XERCES_CPP_NAMESPACE_END

class QUILLET_API BrimIDOM_Node {
public:
    BrimIDOM_Node() = default;
    BrimIDOM_Node(std::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument> pDocument, XERCES_CPP_NAMESPACE::DOMNode* pNode)
        : m_pDocument(std::move(pDocument)), m_pNode(pNode) {}

    bool isNull() const { return m_pNode == nullptr; }
    XERCES_CPP_NAMESPACE::DOMNode* get() const { return m_pNode; }
    const std::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument>& getDocument() const { return m_pDocument; }

private:
    std::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument> m_pDocument;
    XERCES_CPP_NAMESPACE::DOMNode* m_pNode = nullptr;
};
