/*
 * Turns the command's options into a configured connector in two stages. The constructor checks
 * the address, sets up the connector and obtains the password without sending a request; open then
 * connects, drops the password and, if needed, asks the server for a catalog. Bad or missing
 * settings therefore surface as exceptions before any connection is tried. The destructor
 * disconnects.
 */
#include "CliConnection.h"

#include "CliCredentials.h"
#include "CliDiscoverRequest.h"
#include "CliPassword.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace {

// Checked before anything is sent: the transport would take "not a url" for a host name.
void checkServerAddress(const std::string& sUrl) {
    const size_t nHost = sUrl.find("://");
    std::string sScheme = sUrl.substr(0, nHost);
    for (char& c : sScheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool bHttp = nHost != std::string::npos && (sScheme == "http" || sScheme == "https");
    const bool bHost = bHttp && sUrl.find_first_of("/?#", nHost + 3) != nHost + 3 && nHost + 3 < sUrl.size();
    if (!bHost || sUrl.find_first_of(" \t\r\n") != std::string::npos) {
        // The address may hold a password, so the message does not repeat it.
        throw std::invalid_argument("the server address is no http or https URL: give http://host[:port]/path or "
                                    "https://host[:port]/path");
    }
}

// Whether a password can be asked for: a process without a controlling terminal cannot open it.
bool terminalAvailable() {
    const int nTerminal = open("/dev/tty", O_RDWR | O_NOCTTY);
    // Only a probe, so the descriptor is closed again at once.
    if (nTerminal < 0) return false;
    close(nTerminal);
    return true;
}

std::string passwordFor(const CliOptions& options) {
    // A named variable wins over everything else: it is read even without a user or with a scheme
    // that needs no password, and raises if it is not set.
    if (!options.sPasswordVariable.empty()) return cliSecretFromEnvironment(options.sPasswordVariable, "--password-env");
    // Kerberos and tokens need no password.
    const bool bPasswordUsed = options.eAuth != XMLAAuthenticationNegotiate && options.eAuth != XMLAAuthenticationBearer;
    if (options.sUser.empty() || !bPasswordUsed) return std::string();
    if (!terminalAvailable()) {
        throw std::invalid_argument("--user " + options.sUser +
                                    " needs a password: name the environment variable that holds it with --password-env, "
                                    "or run on a terminal to be asked for it");
    }
    return cliAskPassword(options.sUser);
}

}  // namespace

// Keeps a reference to the options, which open reads again, so they must outlive this object. If a
// step here throws, the destructor does not run and disconnect is not called.
CliConnection::CliConnection(const CliOptions& options) : m_options(options), m_connector(options.nRetries) {
    if (options.sUrl.empty()) throw std::invalid_argument("no server: give --url or set QUILLET_URL");
    checkServerAddress(options.sUrl);
    if (options.bTrace) {
        m_traceLogger.setStderrSink();
        // The connector gets pointers to a member of this object. The logger is declared before
        // the connector, so it is destroyed after it and the pointers stay good for the
        // connector's whole life.
        m_connector.setTraceLogger(&m_traceLogger);
        m_connector.setConnectionLogger(&m_traceLogger);
    }
    m_connector.setServerAddress(I18NString(options.sUrl));
    m_connector.setCertificateAuthorities(options.sCertificateAuthorities);
    // The library warns on standard error (or in the trace) that nothing is checked.
    if (options.bInsecure) m_connector.setVerifyCertificate(0);
    // May be empty here; open then fills it in when the command's requests use a catalog.
    m_connector.setCatalog(I18NString(options.sCatalog));
    m_connector.setRequestId(options.sRequestId);
    m_connector.setMaxQueryTimeout(options.nTimeoutSeconds);
    m_connector.setConnectTimeout(options.nConnectTimeoutSeconds);
    setUpAuthentication(options);
    for (const std::string& sProperty : options.vProperties) {
        const auto property = cliNameValue(sProperty, "a property");
        m_connector.addProperty(property.first, property.second);
    }
    for (const std::string& sParameter : options.vParameters) {
        const auto parameter = cliNameValue(sParameter, "a parameter");
        m_connector.addParameter(parameter.first, parameter.second);
    }
    if (!options.sLocale.empty()) m_connector.setLocale(I18NString(options.sLocale), 1);
    // The dictionary limit is passed on only together with the concise form; alone it changes
    // nothing.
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

void CliConnection::setUpAuthentication(const CliOptions& options) {
    m_connector.setAuthenticationScheme(options.eAuth);
    m_connector.setDelegateCredentials(options.bDelegate ? 1 : 0);
    // A token command takes precedence over a token variable, and the variable is then not even
    // read. Either is handed over whatever the scheme, but the bearer scheme cannot go without
    // one.
    if (!options.sTokenCommand.empty()) {
        m_connector.setTokenProvider(cliTokenCommand(options.sTokenCommand));
    } else if (!options.sTokenVariable.empty()) {
        m_connector.setBearerToken(cliSecretFromEnvironment(options.sTokenVariable, "--token-env"));
    } else if (options.eAuth == XMLAAuthenticationBearer) {
        throw std::invalid_argument("--auth bearer needs --token-env VAR or --token-command CMD");
    }
    m_connector.setProxy(options.sProxy);
    m_connector.setProxyAuthenticationScheme(options.eProxyAuth);
    // The proxy password variable is looked up only when a proxy user is given, so without one an
    // unset variable goes unnoticed. A user without a variable gets an empty password.
    if (!options.sProxyUser.empty()) {
        const std::string sPassword = options.sProxyPasswordVariable.empty()
                                          ? std::string()
                                          : cliSecretFromEnvironment(options.sProxyPasswordVariable, "--proxy-password-env");
        m_connector.setProxyCredentials(I18NString(options.sProxyUser), I18NString(sPassword));
    }
    // A certificate given alone is passed as the key too, so one file can hold both: "me.pem"
    // without a key goes in twice. The pass phrase is empty unless a variable is named.
    if (!options.sClientCertificate.empty() || !options.sClientKey.empty()) {
        const std::string sKeyPassword = options.sKeyPasswordVariable.empty()
                                             ? std::string()
                                             : cliSecretFromEnvironment(options.sKeyPasswordVariable, "--key-password-env");
        m_connector.setClientCertificate(options.sClientCertificate,
                                         options.sClientKey.empty() ? options.sClientCertificate : options.sClientKey,
                                         I18NString(sKeyPassword));
    }
}

void CliConnection::open(bool bCatalogUsed) {
    // The connector takes TLS from the address's own scheme.
    m_connector.connect(I18NString(m_options.sUser), I18NString(m_sPassword), 0, 0, -1);
    // Reached only when connect returns: after a failure the password is still there for another
    // attempt, while a second open after a success would send an empty one.
    m_sPassword.clear();
    if (bCatalogUsed && m_options.sCatalog.empty()) useFirstCatalog();
}

// Execute always names a catalog, and servers refuse an empty one: without --catalog the
// command takes the first catalog the server lists.
void CliConnection::useFirstCatalog() {
    XMLADiscoverQuery catalogs(XMLADiscoverCatalogs);
    XMLARowset* pCatalogs = m_connector.discover(catalogs, 0);
    // With no list or an empty one the catalog stays empty and no error is raised here.
    if (pCatalogs == nullptr || pCatalogs->rowCount() == 0) return;
    I18NString name;
    pCatalogs->stringFromRowColumn(0, pCatalogs->getColumnIndex(I18NString("CATALOG_NAME")), name);
    m_connector.setCatalog(name);
}

// Also runs when open was never called or has thrown, so disconnect has to cope with a connector
// that is not connected. It must not throw, because an exception leaving a destructor ends the
// process.
CliConnection::~CliConnection() { m_connector.disconnect(); }
