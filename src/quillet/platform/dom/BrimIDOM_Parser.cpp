#include "quillet/platform/dom/internal/BrimIDOM_Parser.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/dom/internal/BrimXercesPlatform.h"
#include "quillet/platform/dom/internal/BrimXercesText.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

// Thrown from the DOCTYPE callback; never leaves parse.
struct DoctypeRefused {};

// A document of the library's never needs entities; this only bounds a DOCTYPE that some
// scanner let through despite the refusal below.
constexpr XMLSize_t kEntityExpansionLimit = 100;

// Keeps the first error. Xerces passes some well-formedness errors (an undeclared entity, an
// unclosed root at the end of the text) as recoverable ones, which a parser without a handler
// ignores; any of them rejects the document here.
class FirstErrorHandler : public ErrorHandler {
public:
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException& e) override { record(e); }
    void fatalError(const SAXParseException& e) override {
        record(e);
        throw e;
    }
    void resetErrors() override { m_sFirstError.clear(); }

    std::string m_sFirstError;

private:
    void record(const SAXParseException& e) {
        if (!m_sFirstError.empty()) return;
        m_sFirstError = "line " + std::to_string(e.getLineNumber()) + ", column " + std::to_string(e.getColumnNumber()) +
                        ": " + brimXercesToUTF8(e.getMessage());
    }
};

}  // namespace

// The scanner reports a DOCTYPE here right after its name and external ids, before the
// internal subset is read and before an external subset could be loaded.
class BrimIDOM_Parser::RefusingParser : public XercesDOMParser {
public:
    RefusingParser() {
        m_securityManager.setEntityExpansionLimit(kEntityExpansionLimit);
        setErrorHandler(&m_errorHandler);
    }

    void doctypeDecl(const DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool,
                     const bool) override {
        throw DoctypeRefused();
    }

    SecurityManager m_securityManager;
    FirstErrorHandler m_errorHandler;
};

BrimIDOM_Parser::BrimIDOM_Parser(int bNamespaces) {
    Brim_ASSERT_NAMED(BrimXercesPlatform::isInitialized(), "XML parsing needs QuilletInitialize");
    m_pParser = std::make_unique<RefusingParser>();
    m_pParser->setValidationScheme(XercesDOMParser::Val_Never);
    m_pParser->setDoNamespaces(bNamespaces != 0);
    m_pParser->setDoSchema(false);
    m_pParser->setLoadExternalDTD(false);
    m_pParser->setDisableDefaultEntityResolution(true);
    m_pParser->setCreateEntityReferenceNodes(false);
    m_pParser->setSecurityManager(&m_pParser->m_securityManager);
}

BrimIDOM_Parser::~BrimIDOM_Parser() = default;

int BrimIDOM_Parser::parse(const char* pText, size_t nLength, BrimIDOM_Document& document) {
    m_sErrorText.clear();
    m_pParser->m_errorHandler.resetErrors();
    try {
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(pText), nLength, "BrimIDOM_Parser", false);
        m_pParser->parse(source);
        BrimIDOM_Document parsed(m_pParser->adoptDocument());
        if (!m_pParser->m_errorHandler.m_sFirstError.empty()) {
            m_sErrorText = m_pParser->m_errorHandler.m_sFirstError;
        } else if (parsed.isNull() || parsed.getDocumentElement().isNull()) {
            m_sErrorText = "the text holds no document element";
        } else if (parsed.getDocument()->getDoctype() != nullptr) {
            // Not reached with Xerces's own scanners, which all report the DOCTYPE above.
            m_sErrorText = "a document type declaration is not allowed";
        } else {
            document = parsed;
            return 1;
        }
    } catch (const DoctypeRefused&) {
        m_sErrorText = "a document type declaration is not allowed";
    } catch (const SAXParseException&) {
        m_sErrorText = m_pParser->m_errorHandler.m_sFirstError;
    } catch (const OutOfMemoryException&) {
        BrimOutOfMemoryError().hurl(BRIM_HERE, "BrimIDOM_Parser::parse", "Brim_THROW");
    } catch (const XMLException& e) {
        m_sErrorText = brimXercesToUTF8(e.getMessage());
    } catch (const DOMException& e) {
        m_sErrorText = brimXercesToUTF8(e.getMessage());
    }
    // Frees what a failed parse left behind now rather than when the parser goes.
    m_pParser->resetDocumentPool();
    return 0;
}
