// XMLASAXParser: the thin wrapper over a Xerces-C SAX2 reader through which the connector parses
// every Discover, Prepare and Execute answer, from the SOAP toolkit's response stream, from a
// buffered response in memory, from a standard stream or from a file or URL. It fixes the
// reader's settings once (no validation, no grammars, namespaces on, nothing loaded from outside
// the document, and no DOCTYPE accepted), turns the reader's own failures into a result code, a
// text and a position that the caller reads after a failed parse, and lets every exception of
// the response handler pass through unchanged.
//
// The input adapters (StreamInputSource, XMLAKivStreamInputSource and their byte streams) let
// Xerces read a std::istream and a KivInputStream.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

#include <xercesc/util/XercesDefs.hpp>

#include <istream>
#include <memory>

XERCES_CPP_NAMESPACE_BEGIN
class DefaultHandler;
class InputSource;
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

class KivInputStream;
class XMLADoctypeLexicalGuard;
struct XMLAInputRefusal;
class XMLANestingGuard;

// The reader features and properties a caller may set by number.
class QUILLET_API BrimISAX_Parser {
public:
    enum SAXFeature {
        FeatureNamespaces = 0,
        FeatureNamespacePrefixes = 1,
        FeatureValidation = 2,
        FeatureCacheGrammarFromParse = 3,
        FeatureUseCachedGrammarInParse = 4,
        FeatureSchema = 5,
        FeatureDynamic = 6
    };
    enum SAXProperty { PropertyExternalSchemaLocation = 0 };
};

class QUILLET_API XMLASAXParser {
public:
    // The text of a rejected document that carried a document type declaration.
    static const char* const s_psDoctypeRefused;
    // The text of a rejected document whose elements nested deeper than any answer does.
    static const char* const s_psNestingRefused;
    // The start of the text of a rejected UTF-8 document holding a byte UTF-8 never uses; the
    // byte and its offset follow.
    static const char* const s_psByteBeyondUtf8Refused;
    // The start of the text of a rejected document whose root element is not the one required;
    // the root found and the one required follow, each as {namespace}name.
    static const char* const s_psRootRefused;

    explicit XMLASAXParser(XERCES_CPP_NAMESPACE::DefaultHandler* pDefaultHandler);
    virtual ~XMLASAXParser();
    XMLASAXParser(const XMLASAXParser&) = delete;
    XMLASAXParser& operator=(const XMLASAXParser&) = delete;

    // Each parse returns 1 when the document was read to its end and 0 when the reader
    // rejected it (then getErrorCode, the position and errorString describe why).
    int parse(const char* buffer, int length);
    int parse(std::istream& stream);
    int parse(KivInputStream& stream);
    // A file when one opens at the path, else a URL.
    int parse(const char* path);
    virtual int parse(XERCES_CPP_NAMESPACE::InputSource& source);

    // The root element the next document must have (an ASCII namespace and local name): a
    // document with another is rejected before the handler sees its root. The message exchange
    // asks for the SOAP Envelope of each answer, and nothing of its attachments.
    void requireRoot(const char* psNamespace, const char* psLocalName);

    int getErrorCode() const { return m_nErrorCode; }
    void setErrorCode(int nErrorCode) { m_nErrorCode = nErrorCode; }
    int getCurrentLineNumber() const { return m_nLineNumber; }
    int getCurrentColumnNumber() const { return m_nColumnNumber; }
    int getCurrentByteIndex() const { return 0; }
    // Owned by the parser; null until a parse failed.
    const char* errorString() const { return m_pErrorString; }

    // 1 when the reader took the setting, 0 when it does not recognise or support it.
    int setFeature(BrimISAX_Parser::SAXFeature feature, int value);
    int getFeature(BrimISAX_Parser::SAXFeature feature);
    int setProperty(BrimISAX_Parser::SAXProperty property, const char* value);
    // A new text (release it with XERCES_CPP_NAMESPACE::XMLString::release), or null.
    char* getProperty(BrimISAX_Parser::SAXProperty property);

private:
    void recordFailure(int nCode, int nLine, int nColumn, char* pText);
    void recordRefusal(const XMLAInputRefusal& refusal);
    void configureReader();

    XERCES_CPP_NAMESPACE::SAX2XMLReader* m_parserImpl = nullptr;
    XERCES_CPP_NAMESPACE::DefaultHandler* m_pDefaultHandler;
    int m_nErrorCode = 0;
    int m_nLineNumber = 0;
    int m_nColumnNumber = 0;
    char* m_pErrorString = nullptr;
    std::unique_ptr<XMLADoctypeLexicalGuard> m_pLexicalGuard;
    std::unique_ptr<XMLANestingGuard> m_pNestingGuard;
};
