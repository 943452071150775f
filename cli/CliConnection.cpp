#include "CliConnection.h"

#include "CliDiscoverRequest.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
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
    if (nTerminal < 0) return false;
    close(nTerminal);
    return true;
}

// Read from the terminal with echo off; empty when there is no terminal to ask.
std::string promptForPassword(const std::string& sUser) {
    FILE* pTerminal = std::fopen("/dev/tty", "r+");
    if (pTerminal == nullptr) return std::string();
    std::fprintf(pTerminal, "Password for %s: ", sUser.c_str());
    std::fflush(pTerminal);
    termios saved{};
    const bool bCanHide = tcgetattr(fileno(pTerminal), &saved) == 0;
    if (bCanHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fileno(pTerminal), TCSAFLUSH, &hidden);
    }
    std::string sPassword;
    for (int c = std::fgetc(pTerminal); c != EOF && c != '\n'; c = std::fgetc(pTerminal)) sPassword += static_cast<char>(c);
    if (bCanHide) tcsetattr(fileno(pTerminal), TCSAFLUSH, &saved);
    std::fprintf(pTerminal, "\n");
    std::fclose(pTerminal);
    return sPassword;
}

std::string passwordFor(const CliOptions& options) {
    if (!options.sPasswordVariable.empty()) {
        const char* psPassword = std::getenv(options.sPasswordVariable.c_str());
        if (psPassword == nullptr) {
            throw std::invalid_argument("the environment variable " + options.sPasswordVariable + " is not set");
        }
        return psPassword;
    }
    if (options.sUser.empty()) return std::string();
    if (!terminalAvailable()) {
        throw std::invalid_argument("--user " + options.sUser +
                                    " needs a password: name the environment variable that holds it with --password-env, "
                                    "or run on a terminal to be asked for it");
    }
    return promptForPassword(options.sUser);
}

}  // namespace

CliConnection::CliConnection(const CliOptions& options) : m_options(options), m_connector(options.nRetries) {
    if (options.sUrl.empty()) throw std::invalid_argument("no server: give --url or set QUILLET_URL");
    checkServerAddress(options.sUrl);
    if (options.bTrace) {
        m_traceLogger.setStderrSink();
        m_connector.setTraceLogger(&m_traceLogger);
        m_connector.setConnectionLogger(&m_traceLogger);
    }
    m_connector.setServerAddress(I18NString(options.sUrl));
    m_connector.setCertificateAuthorities(options.sCertificateAuthorities);
    // The library warns on standard error (or in the trace) that nothing is checked.
    if (options.bInsecure) m_connector.setVerifyCertificate(0);
    m_connector.setCatalog(I18NString(options.sCatalog));
    m_connector.setRequestId(options.sRequestId);
    m_connector.setMaxQueryTimeout(options.nTimeoutSeconds);
    m_connector.setConnectTimeout(options.nConnectTimeoutSeconds);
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
}

void CliConnection::open(bool bCatalogUsed) {
    // The connector takes TLS from the address's own scheme.
    m_connector.connect(I18NString(m_options.sUser), I18NString(passwordFor(m_options)), 0, 0, -1);
    if (bCatalogUsed && m_options.sCatalog.empty()) useFirstCatalog();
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

CliInterruptGuard::CliInterruptGuard(XMLAConnector& connector) : m_connector(connector) {
    // An ignored signal would be dropped before the watcher could take it.
    m_pPreviousHandler = signal(SIGINT, SIG_DFL);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    m_watcher = std::thread([this] { watch(); });
}

CliInterruptGuard::~CliInterruptGuard() {
    m_bDone = true;
    // Ends the watcher's wait at once rather than at its next tick, which every command would
    // wait for; the watcher takes a SIGINT after m_bDone for this wake-up, not for a cancel.
    pthread_kill(m_watcher.native_handle(), SIGINT);
    m_watcher.join();
    signal(SIGINT, m_pPreviousHandler);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
}

void CliInterruptGuard::watch() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const bool bShowProgress = isatty(STDERR_FILENO) != 0;
    bool bProgressShown = false;
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    const timespec tick{0, 100 * 1000 * 1000};
    const unsigned long long nBytesBefore = m_connector.getBytesReceived();
    while (!m_bDone) {
        if (sigtimedwait(&interrupt, nullptr, &tick) == SIGINT && !m_bDone && !m_bInterrupted.exchange(true)) {
            m_connector.setCancelled(1);
        }
        const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (bShowProgress && dSeconds >= 1.0) {
            const double dMegabytes = static_cast<double>(m_connector.getBytesReceived() - nBytesBefore) / 1e6;
            std::fprintf(stderr, "\r\033[K%s %.1f s, %.1f MB received",
                         m_bInterrupted ? "cancelling..." : "waiting for the server...", dSeconds, dMegabytes);
            bProgressShown = true;
        }
    }
    if (bProgressShown) std::fprintf(stderr, "\r\033[K");
}
