// Ends an XML document at an element nested deeper than any answer goes. The reader resolves
// the namespace prefix of every element by walking all the elements still open, so a hostile
// answer of 100 000 nested elements costs time in the square of its depth (about ten seconds)
// before a response handler sees it; a bound on the depth keeps that cost small. The guard is
// the reader's content handler and hands every event on to the response handler unchanged.
//
// Standing in front of every response handler, it is also where a document's root element is
// checked when the caller asks for one (the SOAP Envelope of an answer), so that a body of
// other XML is refused before any handler reads it as an answer with no rows.
#pragma once

#include <xercesc/sax2/ContentHandler.hpp>

#include <string>

// Thrown by the guard at the element that passes the bound, or at a root element other than the
// one required; XMLASAXParser turns it into a rejected document. Line and column are 0 when the
// reader gave no position.
struct XMLANestingRefusal {
    int m_nLine = 0;
    int m_nColumn = 0;
    // For a refused root: what was found and what was required, as {namespace}name.
    std::string m_sFoundRoot;
    std::string m_sRequiredRoot;
};

class XMLANestingGuard : public XERCES_CPP_NAMESPACE::ContentHandler {
public:
    // SOAP answers nest a dozen levels; a rowset column holding a document of its own a few
    // dozen more.
    static constexpr unsigned s_nMaximumDepth = 1024;

    explicit XMLANestingGuard(XERCES_CPP_NAMESPACE::ContentHandler* pHandler) : m_pHandler(pHandler) {}

    // The root element the documents that follow must have, or none when the name is empty.
    void requireRoot(std::u16string sNamespace, std::u16string sLocalName);

    void startDocument() override;
    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void setDocumentLocator(const XERCES_CPP_NAMESPACE::Locator* const locator) override;

    void characters(const XMLCh* const chars, const XMLSize_t length) override { m_pHandler->characters(chars, length); }
    void endDocument() override { m_pHandler->endDocument(); }
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override {
        m_pHandler->ignorableWhitespace(chars, length);
    }
    void processingInstruction(const XMLCh* const target, const XMLCh* const data) override {
        m_pHandler->processingInstruction(target, data);
    }
    void startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri) override {
        m_pHandler->startPrefixMapping(prefix, uri);
    }
    void endPrefixMapping(const XMLCh* const prefix) override { m_pHandler->endPrefixMapping(prefix); }
    void skippedEntity(const XMLCh* const name) override { m_pHandler->skippedEntity(name); }

private:
    XERCES_CPP_NAMESPACE::ContentHandler* m_pHandler;
    const XERCES_CPP_NAMESPACE::Locator* m_pLocator = nullptr;
    unsigned m_nDepth = 0;
    std::u16string m_sRootNamespace;
    std::u16string m_sRootLocalName;
};
