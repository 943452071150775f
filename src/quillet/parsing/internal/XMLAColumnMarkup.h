// XMLAColumnMarkup: the XML text of a Discover column element's content once the column holds
// child elements (a nested document, such as the METADATA column of DISCOVER_XML_METADATA, or
// a list such as PARAMETERINFO): its elements under their qualified names with their
// attributes, the namespace declarations made inside the column, and its text, escaped so that
// an XML reader gives back the names, attributes and texts the answer held. Bindings declared
// outside the column (on the envelope, the root or the column element) are not repeated.
//
// The column's text is the handler's own buffer, which gathers all of it from the column's start;
// the markup copies the part that came since the last tag whenever a tag is written, so that
// the handler's character data costs nothing more. What it writes is bounded by what the answer
// carries: every piece stands for a piece of the answer, at most six bytes for one escaped byte.
#pragma once

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <xercesc/sax2/Attributes.hpp>

#include <cstddef>

class I18NConverter;

class XMLAColumnMarkup {
public:
    XMLAColumnMarkup(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext)
        : m_pConverter(&converter), m_pRequestContext(pRequestContext) {}

    // Forgets the markup of the column before: a new column element starts.
    void reset();
    // A namespace declaration inside the column, written on the element that starts next.
    void declarePrefix(const XMLCh* pPrefix, const XMLCh* pUri);
    // An element inside the column starts or ends; text is the column's text so far.
    void startElement(const XMLCh* pQName, const XERCES_CPP_NAMESPACE::Attributes& attributes,
                      const BrimByteBuffer& text);
    void endElement(const XMLCh* pQName, const BrimByteBuffer& text);
    // The column has ended: the whole markup with the text after its last tag, NUL-terminated and
    // valid until the next reset; nLength is its length.
    const char* finish(const BrimByteBuffer& text, size_t& nLength);

private:
    void appendNewText(const BrimByteBuffer& text);
    void appendName(const XMLCh* pName);
    // Appends ="value" to target, the value escaped, line feeds and tabs as character references
    // too, which an attribute value would otherwise read back as spaces.
    void appendAttributeValue(BrimByteBuffer& target, const char* psValue);

    I18NConverter* m_pConverter;
    REQUEST_CONTEXT* m_pRequestContext;
    BrimByteBuffer m_bufMarkup;
    // The declarations for the next element, already written as attributes.
    BrimByteBuffer m_bufDeclarations;
    BrimByteBuffer m_bufScratch;
    BrimByteBuffer m_bufEscaped;
    // How much of the column's text the markup holds.
    size_t m_nTextDone = 0;
};
