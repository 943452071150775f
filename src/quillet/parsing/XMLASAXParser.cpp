/*
 * Brings each kind of input down to one Xerces InputSource and parses it in parse(InputSource&),
 * which turns rejections into a stored code, position and text. Two layers surround the reader: a
 * guarded source checks the input on its way in, and the nesting guard stands between the reader's
 * content events and the caller's handler. Their refusals outrank whatever the reader reports as a
 * result. The Xerces platform must be initialised before an object is built, and requireRoot must
 * be called before the parse it is meant for.
 */
#include "quillet/parsing/XMLASAXParser.h"

#include "quillet/parsing/internal/XMLAInputSources.h"
#include "quillet/parsing/internal/XMLANestingGuard.h"
#include "quillet/parsing/internal/XMLAPrologGuard.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/dom/internal/BrimXercesPlatform.h"
#include "quillet/platform/base/KivStreams.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/URLInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLURL.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstdio>
#include <string>

XERCES_CPP_NAMESPACE_USE

namespace {

// Indexed by BrimISAX_Parser::SAXFeature and SAXProperty.
const XMLCh* const g_vFeatureNames[] = {
    XMLUni::fgSAX2CoreNameSpaces,
    XMLUni::fgSAX2CoreNameSpacePrefixes,
    XMLUni::fgSAX2CoreValidation,
    XMLUni::fgXercesCacheGrammarFromParse,
    XMLUni::fgXercesUseCachedGrammarInParse,
    XMLUni::fgXercesSchema,
    XMLUni::fgXercesDynamic,
};
const XMLCh* const g_vPropertyNames[] = {XMLUni::fgXercesSchemaExternalSchemaLocation};

// Both counts come from the tables, so the assertions below follow when a name is added: with
// seven features the valid indexes are 0 to 6, and with one property only 0.
constexpr int g_nFeatureCount = sizeof(g_vFeatureNames) / sizeof(g_vFeatureNames[0]);
constexpr int g_nPropertyCount = sizeof(g_vPropertyNames) / sizeof(g_vPropertyNames[0]);

const XMLCh* featureName(BrimISAX_Parser::SAXFeature feature) {
    Brim_ASSERT(feature >= 0 && feature < g_nFeatureCount);
    return g_vFeatureNames[feature];
}

const XMLCh* propertyName(BrimISAX_Parser::SAXProperty property) {
    Brim_ASSERT(property >= 0 && property < g_nPropertyCount);
    return g_vPropertyNames[property];
}

// Xerces reports exhausted memory with its own exception type; the library's callers expect the
// base library's error.
[[noreturn]] void raiseXercesOutOfMemory(const BrimFileLocation& location, const char* psFunction) {
    BrimOutOfMemoryError(300, "Out of memory", "BrimIDOM -> Xerces").hurl(location, psFunction, "Brim_THROW");
}

}  // namespace

const char* const XMLASAXParser::s_psDoctypeRefused =
    "DOCTYPE refused: a response must not carry a document type declaration";
const char* const XMLASAXParser::s_psNestingRefused = "Nesting refused: elements more than 1024 levels deep";
const char* const XMLASAXParser::s_psByteBeyondUtf8Refused = "Encoding refused: a UTF-8 response holds a byte UTF-8 never uses";
const char* const XMLASAXParser::s_psRootRefused = "Root element refused";

XMLASAXParser::XMLASAXParser(DefaultHandler* pDefaultHandler) : m_pDefaultHandler(pDefaultHandler) {
    Brim_ASSERT(BrimXercesPlatform::isInitialized());
    try {
        m_parserImpl = XMLReaderFactory::createXMLReader(XMLPlatformUtils::fgMemoryManager, nullptr);
    } catch (const OutOfMemoryException&) {
        raiseXercesOutOfMemory(BRIM_HERE, "XMLASAXParser::XMLASAXParser");
    }
    // A constructor that throws never reaches the destructor, so this holder frees the reader if a
    // later step fails; release() at the end leaves it to m_parserImpl.
    std::unique_ptr<SAX2XMLReader> pReader(m_parserImpl);
    Brim_ASSERT(NULL != m_pDefaultHandler);
    Brim_ASSERT(NULL != m_parserImpl);
    m_pLexicalGuard.reset(new XMLADoctypeLexicalGuard(m_pDefaultHandler));
    m_pNestingGuard.reset(new XMLANestingGuard(m_pDefaultHandler));
    try {
        // Errors go straight to the caller's handler, while content events pass through the
        // nesting guard and lexical events through the DOCTYPE guard. The reader keeps plain
        // pointers to all three, so they must outlive it.
        m_parserImpl->setErrorHandler(m_pDefaultHandler);
        m_parserImpl->setContentHandler(m_pNestingGuard.get());
        m_parserImpl->setLexicalHandler(m_pLexicalGuard.get());
        configureReader();
    } catch (const OutOfMemoryException&) {
        raiseXercesOutOfMemory(BRIM_HERE, "XMLASAXParser::XMLASAXParser");
    }
    pReader.release();
}

// Validation and grammars cost time and read schemas named by the answer; SOAP answers need
// neither. Nothing may come from outside the document: no external DTD, no entity resolved by
// the reader itself. The well-formedness scanner is the fastest Xerces has (on a 29 MB MDDataSet
// answer about 115 MB/s bare and 50 MB/s with the Execute handler and dataset, against 85 and
// 42 MB/s for the default scanner); it never reads a DTD, and the prolog guard refuses
// documents that bring one.
void XMLASAXParser::configureReader() {
    static const XMLCh* const vOff[] = {XMLUni::fgSAX2CoreValidation, XMLUni::fgXercesSchema, XMLUni::fgXercesDynamic,
                                        XMLUni::fgXercesCacheGrammarFromParse, XMLUni::fgXercesUseCachedGrammarInParse};
    try {
        for (const XMLCh* psFeature : vOff) m_parserImpl->setFeature(psFeature, false);
    } catch (const SAXNotRecognizedException&) {
    } catch (const SAXNotSupportedException&) {
    }
    // These settings stand outside the try above: if the reader does not take one of them, the
    // exception leaves the constructor, so no parser exists without them.
    m_parserImpl->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    m_parserImpl->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    // setProperty takes a void pointer that is not const, hence the cast on the constant scanner
    // name.
    m_parserImpl->setProperty(XMLUni::fgXercesScannerName, const_cast<XMLCh*>(XMLUni::fgWFXMLScanner));
}

XMLASAXParser::~XMLASAXParser() {
    try {
        XMLString::release(&m_pErrorString);
        // The reader is deleted while the guards still exist, since they are members and are
        // destroyed after this body. The caller's handler is not owned and is left alone.
        delete m_parserImpl;
    } catch (...) {
    }
    m_parserImpl = nullptr;
    m_pDefaultHandler = nullptr;
}

void XMLASAXParser::recordFailure(int nCode, int nLine, int nColumn, char* pText) {
    // Takes ownership of pText, which must come from XMLString::transcode or replicate so that
    // XMLString::release can free it. The text of the previous failure goes first, so a pointer
    // obtained from errorString is dead after this.
    XMLString::release(&m_pErrorString);
    m_pErrorString = pText;
    m_nErrorCode = nCode;
    m_nLineNumber = nLine;
    m_nColumnNumber = nColumn;
}

void XMLASAXParser::requireRoot(const char* psNamespace, const char* psLocalName) {
    const std::string sNamespace(psNamespace != nullptr ? psNamespace : "");
    const std::string sLocalName(psLocalName != nullptr ? psLocalName : "");
    // Each byte is widened to one UTF-16 unit without decoding, which is right for ASCII only. A
    // null argument counts as an empty string.
    m_pNestingGuard->requireRoot(std::u16string(sNamespace.begin(), sNamespace.end()),
                                 std::u16string(sLocalName.begin(), sLocalName.end()));
}

int XMLASAXParser::parse(InputSource& source) {
    // A required root holds for this one document.
    struct RootRequirementEnd {
        XMLANestingGuard& guard;
        // Runs on every way out, also when the response handler throws, so a requirement cannot
        // leak into the next document. Two empty strings lift it.
        ~RootRequirementEnd() { guard.requireRoot(std::u16string(), std::u16string()); }
    } rootRequirementEnd{*m_pNestingGuard};
    // Only the code is cleared here; the text and position of an earlier failure stay until
    // another failure replaces them, so they mean something only after a result of 0.
    m_nErrorCode = 0;
    const XMLAGuardedInputSource guardedSource(source);
    // A refused DOCTYPE ends the document early, so the reader may also report that; the
    // refusal is the cause.
    try {
        m_parserImpl->parse(guardedSource);
    } catch (const SAXParseException& e) {
        // When the guarded source has refused the input, this exception is just the consequence:
        // it is dropped and control reaches the check after the handlers, which records the
        // refusal instead.
        if (!guardedSource.getRefusal().m_bRefused) {
            recordFailure(-1, static_cast<int>(e.getLineNumber()), static_cast<int>(e.getColumnNumber()),
                          XMLString::transcode(e.getMessage()));
            return 0;
        }
    } catch (const XMLException& e) {
        if (!guardedSource.getRefusal().m_bRefused) {
            // Here the code is the one Xerces gives the exception, where a parse exception is
            // recorded as -1; no column is available, so it is 0.
            recordFailure(static_cast<int>(e.getCode()), static_cast<int>(e.getSrcLine()), 0,
                          XMLString::transcode(e.getMessage()));
            return 0;
        }
    } catch (const OutOfMemoryException&) {
        // Exhausted memory is raised to the caller instead of being recorded as a rejected
        // document.
        raiseXercesOutOfMemory(BRIM_HERE, "XMLASAXParser::parse");
    } catch (const XMLAInputRefusal& refusal) {
        recordRefusal(refusal);
        return 0;
    } catch (const XMLANestingRefusal& refusal) {
        // One exception type serves two refusals: an empty found root means the elements nested
        // too deep, otherwise the root was the wrong one and both names go into the text.
        if (refusal.m_sFoundRoot.empty()) {
            recordFailure(-1, refusal.m_nLine, refusal.m_nColumn, XMLString::replicate(s_psNestingRefused));
        } else {
            const std::string sText = std::string(s_psRootRefused) + ": " + refusal.m_sFoundRoot + " where " +
                                      refusal.m_sRequiredRoot + " is required";
            recordFailure(-1, refusal.m_nLine, refusal.m_nColumn, XMLString::replicate(sText.c_str()));
        }
        return 0;
    }
    // Reached after a swallowed reader exception, but also when the reader finished without
    // complaint, so a refused document cannot return 1.
    if (guardedSource.getRefusal().m_bRefused) {
        recordRefusal(guardedSource.getRefusal());
        return 0;
    }
    return 1;
}

void XMLASAXParser::recordRefusal(const XMLAInputRefusal& refusal) {
    if (refusal.m_eReason == XMLAInputRefusal::Doctype) {
        recordFailure(-1, refusal.m_nLine, refusal.m_nColumn, XMLString::replicate(s_psDoctypeRefused));
        return;
    }
    char vText[160];
    // A byte 0xFF at offset 12 ends the text with "(0xFF at byte 12)". The fixed part has 64
    // characters and a 64-bit offset at most 20 digits, so 160 is ample. The place is given in the
    // text, hence line and column 0 below.
    std::snprintf(vText, sizeof vText, "%s (0x%02X at byte %llu)", s_psByteBeyondUtf8Refused, refusal.m_nByte,
                  static_cast<unsigned long long>(refusal.m_nOffset));
    recordFailure(-1, 0, 0, XMLString::replicate(vText));
}

int XMLASAXParser::parse(const char* buffer, int length) {
    Brim_ASSERT(NULL != buffer);
    Brim_ASSERT(length >= 0);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(buffer), static_cast<XMLSize_t>(length), "", false);
    // The reader works directly on the caller's memory, neither adopting nor copying it, so the
    // buffer must stay unchanged until the parse returns.
    source.setCopyBufToStream(false);
    return parse(source);
}

int XMLASAXParser::parse(std::istream& stream) {
    StreamInputSource source(&stream);
    return parse(source);
}

int XMLASAXParser::parse(KivInputStream& stream) {
    XMLAKivStreamInputSource source(&stream);
    return parse(source);
}

int XMLASAXParser::parse(const char* path) {
    if (path == nullptr) return 0;
    {
        KivFileInputStream file(path);
        // A file that opens decides the result, even if its parse fails; the URL is tried only
        // when none opens. A null path returned 0 above without recording anything.
        if (file.isOpen()) return parse(file);
    }
    // Building the URL first tells a malformed path apart from a failed download.
    try {
        XMLURL url(path);
        URLInputSource probe(url);
    } catch (const MalformedURLException& e) {
        m_nErrorCode = -1;
        m_nLineNumber = static_cast<int>(e.getSrcLine());
        XMLString::release(&m_pErrorString);
        m_pErrorString = XMLString::transcode(e.getMessage());
        return 0;
    } catch (...) {
        return 0;
    }
    XMLURL url(path);
    URLInputSource source(url);
    return parse(source);
}

int XMLASAXParser::setFeature(BrimISAX_Parser::SAXFeature feature, int value) {
    const XMLCh* psName = featureName(feature);
    try {
        // Any value other than 0 switches the feature on, and the setting stays for later parses.
        m_parserImpl->setFeature(psName, value != 0);
        return 1;
    } catch (const SAXNotRecognizedException&) {
    } catch (const SAXNotSupportedException&) {
    } catch (const OutOfMemoryException&) {
        raiseXercesOutOfMemory(BRIM_HERE, "XMLASAXParser::setFeature");
    }
    return 0;
}

int XMLASAXParser::getFeature(BrimISAX_Parser::SAXFeature feature) {
    const XMLCh* psName = featureName(feature);
    try {
        // A result of 0 means either that the feature is off or that the reader does not know it.
        return m_parserImpl->getFeature(psName) ? 1 : 0;
    } catch (const SAXNotRecognizedException&) {
    } catch (const SAXNotSupportedException&) {
    } catch (const OutOfMemoryException&) {
        raiseXercesOutOfMemory(BRIM_HERE, "XMLASAXParser::getFeature");
    }
    return 0;
}

int XMLASAXParser::setProperty(BrimISAX_Parser::SAXProperty property, const char* value) {
    const XMLCh* psName = propertyName(property);
    XMLCh* pValue = XMLString::transcode(value);
    int nResult = 0;
    try {
        // Xerces makes its own copy of the schema location, the one property listed, so the
        // transcoded text can be released on each way out. The out-of-memory branch must release
        // it before raising, because that call does not return.
        m_parserImpl->setProperty(psName, pValue);
        nResult = 1;
    } catch (const SAXNotRecognizedException&) {
    } catch (const SAXNotSupportedException&) {
    } catch (const OutOfMemoryException&) {
        XMLString::release(&pValue);
        raiseXercesOutOfMemory(BRIM_HERE, "XMLASAXParser::setProperty");
    } catch (...) {
        XMLString::release(&pValue);
        throw;
    }
    XMLString::release(&pValue);
    return nResult;
}

char* XMLASAXParser::getProperty(BrimISAX_Parser::SAXProperty property) {
    const XMLCh* psName = propertyName(property);
    try {
        // The cast holds because the listed property has a text value; one with another kind of
        // value would need its own handling. Null means either unset or not recognised.
        const XMLCh* pValue = static_cast<const XMLCh*>(m_parserImpl->getProperty(psName));
        return pValue == nullptr ? nullptr : XMLString::transcode(pValue);
    } catch (const SAXNotRecognizedException&) {
    } catch (const SAXNotSupportedException&) {
    } catch (const OutOfMemoryException&) {
        raiseXercesOutOfMemory(BRIM_HERE, "XMLASAXParser::getProperty");
    }
    return nullptr;
}
