#include "CliConnection.h"

#include "CliDiscoverRequest.h"
#include "CliPassword.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace {

bool startsWith(const std::string& sText, const char* psPrefix) { return sText.rfind(psPrefix, 0) == 0; }

std::string passwordFor(const CliOptions& options) {
    if (!options.sPasswordVariable.empty()) {
        const char* psPassword = std::getenv(options.sPasswordVariable.c_str());
        if (psPassword == nullptr) {
            throw std::invalid_argument("the environment variable " + options.sPasswordVariable + " is not set");
        }
        return psPassword;
    }
    return options.sUser.empty() ? std::string() : cliAskPassword(options.sUser);
}

}  // namespace

CliConnection::CliConnection(const CliOptions& options) : m_options(options), m_connector(options.nRetries) {
    if (options.sUrl.empty()) throw std::invalid_argument("no server: give --url or set QUILLET_URL");
    if (options.bTrace) {
        m_traceLogger.setStderrSink();
        m_connector.setTraceLogger(&m_traceLogger);
        m_connector.setConnectionLogger(&m_traceLogger);
    }
    m_connector.setServerAddress(I18NString(options.sUrl));
    m_connector.setCertificateAuthorities(options.sCertificateAuthorities);
    if (options.bInsecure) {
        std::cerr << "quillet: warning: --insecure: the server's certificate and name are not checked\n";
        m_connector.setVerifyCertificate(0);
    }
    m_connector.setCatalog(I18NString(options.sCatalog));
    m_connector.setRequestId(options.sRequestId);
    m_connector.setMaxQueryTimeout(options.nTimeoutSeconds);
    for (const std::string& sProperty : options.vProperties) {
        const auto property = cliNameValue(sProperty, "a property");
        m_connector.addProperty(property.first, property.second);
    }
    if (!options.sLocale.empty()) m_connector.setLocale(I18NString(options.sLocale), 1);
    if (options.bConcise) m_connector.updateParameterizedXMLABehavior(1, options.nDictionaryLimit);
    if (!options.sLogDirectory.empty()) {
        QuilletSetLogsDirectory(options.sLogDirectory.c_str());
        m_connector.setLogDiscover(1);
        m_connector.setLogExecute(1);
    }
    // Asked before any request runs, so that no progress line or Ctrl-C handling of a request
    // gets in the prompt's way.
    m_sPassword = passwordFor(options);
}

void CliConnection::open() {
    const int bSecure = startsWith(m_options.sUrl, "https://") ? 1 : 0;
    m_connector.connect(I18NString(m_options.sUser), I18NString(m_sPassword), 0, bSecure, -1);
    m_sPassword.clear();
    if (m_options.sCatalog.empty()) useFirstCatalog();
}

// Execute always names a catalog, and servers refuse an empty one: without --catalog the
// command takes the first catalog the server lists.
void CliConnection::useFirstCatalog() {
    XMLADiscoverQuery catalogs(XMLADiscoverCatalogs);
    XMLARowset* pCatalogs = m_connector.discover(catalogs, 0);
    if (pCatalogs == nullptr || pCatalogs->rowCount() == 0) return;
    I18NString name;
    pCatalogs->stringFromRowColumn(0, pCatalogs->getColumnIndex(I18NString("CATALOG_NAME")), name);
    m_connector.setCatalog(name);
}

CliConnection::~CliConnection() { m_connector.disconnect(); }
