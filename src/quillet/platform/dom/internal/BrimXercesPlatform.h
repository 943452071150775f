// Start-up and shut-down of the Xerces-C XML library for the whole process. The library's
// first start-up initialises Xerces and its last shut-down terminates it, unless DOM documents
// are still alive: a host may keep the document of a native fault in an exception beyond its
// last QuilletTerminate, and Xerces then stops when the last of them is released. The DOM
// parser, the configuration service and the SAX parser check isInitialized so that using them
// outside the start-up bracket is a clean assertion error instead of a crash inside Xerces.
//
// Xerces's own network access is switched off at start-up: no document the library reads can
// make Xerces fetch anything, whatever the parser settings.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API BrimXercesPlatform {
public:
    BrimXercesPlatform() = delete;

    // Nested calls are counted; only the first initialises Xerces and only the matching last
    // terminate terminates it, or leaves that to the last document's release. Every Xerces
    // object but the documents must be gone before that last terminate.
    static void initialize();
    static void terminate();
    // True between a start-up and its matching terminate, whether or not documents are alive.
    static bool isInitialized();

    // Held by every DOM document from its making to its release (BrimIDOM_Document); only
    // called while Xerces runs, which a document's existence guarantees.
    static void retainForDocument();
    static void releaseForDocument();
};
