/*
 * Creates new DOM documents through Xerces and turns its refusals into BrimIDOM_DOMException.
 * createDocument first checks that the platform is up, then fetches the Xerces implementation,
 * then hands the raw document to a BrimIDOM_Document that owns it.
 */
#include "quillet/platform/dom/internal/BrimIDOM_DOMImplementation.h"

#include "quillet/platform/dom/BrimIDOM_DOMException.h"
#include "quillet/platform/dom/internal/BrimXercesPlatform.h"
#include "quillet/platform/dom/internal/BrimXercesText.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

// Xerces's DOMException code for an object that cannot be used in its current state.
constexpr int kInvalidStateCode = DOMException::INVALID_STATE_ERR;

DOMImplementation* xercesImplementation() {
    static const XMLCh kCore[] = u"Core";
    DOMImplementation* pImplementation = DOMImplementationRegistry::getDOMImplementation(kCore);
    if (pImplementation == nullptr) {
        BrimIDOM_DOMException(kInvalidStateCode, "no DOM implementation available")
            .hurl(BRIM_HERE, "BrimIDOM_DOMImplementation", "Brim_THROW");
    }
    return pImplementation;
}

}  // namespace

// Starts nothing: it only checks that Xerces is running and raises otherwise. It has to come
// before the registry lookup, which relies on an initialised Xerces.
void BrimIDOM_DOMImplementation::initialize() {
    if (!BrimXercesPlatform::isInitialized()) {
        BrimIDOM_DOMException(kInvalidStateCode, "the DOM is used before QuilletInitialize")
            .hurl(BRIM_HERE, "BrimIDOM_DOMImplementation::initialize", "Brim_THROW");
    }
}

BrimIDOM_DOMImplementation& BrimIDOM_DOMImplementation::getInstance() {
    static BrimIDOM_DOMImplementation instance;
    return instance;
}

BrimIDOM_Document BrimIDOM_DOMImplementation::createDocument(const I18NString& namespaceURI,
                                                             const I18NString& qualifiedName) {
    initialize();
    // Looked up on every call: Xerces drops its implementation object when it is terminated.
    DOMImplementation* pImplementation = xercesImplementation();
    try {
        // Without a name the document is created with no root element, so its getDocumentElement
        // answers the null element.
        if (qualifiedName.isEmpty()) return BrimIDOM_Document(pImplementation->createDocument());
        // An empty namespace is passed as null, the DOM's way of saying no namespace. The last
        // null means no document type.
        return BrimIDOM_Document(pImplementation->createDocument(
            namespaceURI.isEmpty() ? nullptr : namespaceURI.getBuffer(), qualifiedName.getBuffer(), nullptr));
    } catch (const DOMException& e) {
        // The message is converted to UTF-8 text here, so the raised error holds nothing that
        // belongs to the Xerces exception.
        BrimIDOM_DOMException(e.code, brimXercesToUTF8(e.getMessage()))
            .hurl(BRIM_HERE, "BrimIDOM_DOMImplementation::createDocument", "Brim_THROW");
    }
}
