// The string catalogue: every fixed text of the library's vocabulary (XML element and attribute
// names, namespaces, SOAP actions, request-type names, log-file name formats, escape texts, the
// true and false words) looked up by entry number. The request writer, the response handlers,
// the connector and the value codec ask for a text at the moment they need it and keep no copy,
// so one table decides what goes on the wire and what an answer is compared with.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

class QUILLET_API OrmetI18Nres {
public:
    // The entry's text: constant, NUL-terminated, valid for the life of the process. An entry
    // that the catalogue does not hold gives the empty text, never null.
    static const char* getChar(long id);
    static bool hasEntry(long id);
};
