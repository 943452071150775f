// The element and attribute names of XMLA answers, taken from the string catalogue once per
// handler so that the per-element comparisons of the Discover and Execute response handlers are
// plain string compares without catalogue look-ups.
//
// XMLAEnvelopeElement matches the three envelope elements a server may write under a prefix of
// its choosing: the SOAP Fault and Header (any prefix bound to the SOAP 1.1 envelope namespace)
// and the XMLA result root (local name root in a namespace of the XMLA family, such as the
// rowset or mddataset namespace). The catalogue's qualified name matches as well.
#pragma once

#include "quillet/platform/trace/VexaRequestContext.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <string>

class BrimByteBuffer;
class I18NConverter;

inline XMLCh xmlaUnit(char c) {
    return static_cast<unsigned char>(c);
}
inline XMLCh xmlaUnit(char16_t c) {
    return c;
}

// Whether the parser's name is sName: an ASCII text (a catalogue name) or a name the parser
// reported before, compared unit by unit so that hot paths need not convert the name first.
template <typename Text>
inline bool xmlaIsName(const XMLCh* pName, const Text& sName) {
    const size_t nLength = sName.size();
    // A shorter name stops the loop at its terminator, which differs from every name character.
    for (size_t i = 0; i < nLength; ++i) {
        if (pName[i] != xmlaUnit(sName[i])) return false;
    }
    return pName[nLength] == 0;
}

// The parser's name as narrow text in the converter's encoding, for column names, messages and
// the fault's children; valid until the scratch buffer's next use. Names in ASCII, nearly all
// of them, are copied without the converter.
const char* xmlaNarrowName(I18NConverter& converter, const XMLCh* pName, BrimByteBuffer& scratch,
                           REQUEST_CONTEXT* pRequestContext);

// Appends nLength units of character data to the text, converted with the converter straight
// into the text's own storage; a conversion failure raises as XMLAUtils::encodeString does.
void xmlaAppendText(I18NConverter& converter, const XMLCh* pChars, size_t nLength, BrimByteBuffer& text,
                    BrimByteBuffer& scratch, REQUEST_CONTEXT* pRequestContext);

class XMLAEnvelopeElement {
public:
    // A namespace that must equal the catalogue text, or one that may also extend it after a colon.
    enum NamespaceRule { ExactNamespace, NamespaceFamily };

    XMLAEnvelopeElement(long nNameEntry, long nNamespaceEntry, NamespaceRule eRule);

    bool matches(const XMLCh* pLocalName, const XMLCh* pUri, const XMLCh* pQName) const;

private:
    bool namespaceMatches(const XMLCh* pUri) const;

    std::string m_sQName;
    std::string m_sLocalName;
    std::u16string m_sNamespace;
    NamespaceRule m_eRule;
};

// An attribute name as text (for messages and attribute lists) and as UTF-16 (for looking it up
// among the parser's attributes without converting them), with the local part of the name, which
// rules out most attributes before their whole name is asked for. An attribute of a namespace
// also keeps the namespace, by which it is looked up whatever prefix the answer binds to it.
struct XMLAAttributeName {
    explicit XMLAAttributeName(const char* psName);
    XMLAAttributeName(const char* psName, const char* psNamespace);

    const std::string m_sText;
    const std::u16string m_sUnits;
    const std::u16string m_sNamespace;
    const std::u16string m_sLocalUnits;
};

struct XMLAResponseNames {
    XMLAResponseNames();

    // Envelope.
    const XMLAEnvelopeElement m_fault;
    const XMLAEnvelopeElement m_header;
    const XMLAEnvelopeElement m_root;

    // Faults and server messages.
    const std::string m_sFaultCode;
    const std::string m_sFaultString;
    const std::string m_sFaultActor;
    const std::string m_sError;
    const std::string m_sErrorCode;
    const std::string m_sSource;
    const std::string m_sDescription;
    const std::string m_sHelpFile;
    const std::string m_sException;
    const std::string m_sMessages;
    // The Fault's detail, and the description element of a server's own record inside it.
    const std::string m_sDetail;
    const std::string m_sDetailDescription;

    // Discover rowset.
    const std::string m_sRow;

    // Execute dataset.
    const std::string m_sOlapInfo;
    const std::string m_sCubeInfo;
    const std::string m_sCube;
    const std::string m_sCubeName;
    const std::string m_sAxesInfo;
    const std::string m_sAxisInfo;
    const std::string m_sHierarchyInfo;
    const std::string m_sCellInfo;
    const std::string m_sValue;
    const std::string m_sAxes;
    const std::string m_sAxis;
    const std::string m_sTuples;
    const std::string m_sTuple;
    const std::string m_sMember;
    const std::string m_sCellData;
    const std::string m_sCell;
    const std::string m_sDefault;
    const XMLAAttributeName m_name;
    const XMLAAttributeName m_hierarchy;
    const XMLAAttributeName m_cellOrdinal;
    // The XML Schema instance attributes, matched by namespace.
    const XMLAAttributeName m_nil;
    const XMLAAttributeName m_type;
    // The inline XML Schema that a server sends for Content SchemaData.
    const std::string m_sSchema;
    const std::u16string m_sSchemaNamespace;
};
