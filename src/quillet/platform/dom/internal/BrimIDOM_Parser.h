// The DOM parser for the small XML documents the library reads whole: the configuration file,
// the crypto service's documents and the document inside a server's native fault. It parses
// from memory and never reaches outside the text it is given: a document with a DOCTYPE is
// refused as soon as the declaration is seen, before any entity is expanded or any external
// DTD or entity could be loaded, and entity resolution is off besides.
#pragma once

#include "quillet/platform/dom/BrimIDOM_Document.h"
#include "quillet/platform/base/QuilletExport.h"

#include <cstddef>
#include <memory>
#include <string>

class QUILLET_API BrimIDOM_Parser {
public:
    // bNamespaces non-zero makes the parser namespace-aware; 0 keeps names exactly as written.
    // Xerces must be running (BrimXercesPlatform); otherwise this raises BrimAssertError.
    explicit BrimIDOM_Parser(int bNamespaces);
    ~BrimIDOM_Parser();
    BrimIDOM_Parser(const BrimIDOM_Parser&) = delete;
    BrimIDOM_Parser& operator=(const BrimIDOM_Parser&) = delete;

    // Non-zero when the nLength bytes at pText are a well-formed document with a root element
    // and no DOCTYPE; document then holds it. On failure document is left as it was and
    // getErrorText says why. Running out of memory raises BrimOutOfMemoryError.
    int parse(const char* pText, size_t nLength, BrimIDOM_Document& document);
    const std::string& getErrorText() const { return m_sErrorText; }

private:
    class RefusingParser;

    std::unique_ptr<RefusingParser> m_pParser;
    std::string m_sErrorText;
};
