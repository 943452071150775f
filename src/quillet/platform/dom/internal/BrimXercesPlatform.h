// Start-up and shut-down of the Xerces-C XML library for the whole process. The library's
// first start-up initialises Xerces and its last shut-down terminates it; the DOM parser, the
// configuration service and the SAX parser check isInitialized so that using them outside that
// bracket is a clean assertion error instead of a crash inside Xerces.
//
// Xerces's own network access is switched off at start-up: no document the library reads can
// make Xerces fetch anything, whatever the parser settings.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API BrimXercesPlatform {
public:
    BrimXercesPlatform() = delete;

    // Nested calls are counted; only the first initialises Xerces and only the matching last
    // terminate terminates it. Every Xerces object must be gone before that last terminate.
    static void initialize();
    static void terminate();
    static bool isInitialized();
};
