/*
 * Opens and closes the connector's SOAP session and decides how its requests prove who sends them.
 * A connect splits the server address, opens a session from an XML settings document, installs the
 * authentication scheme on it and then finds the data source, usually with a first Discover
 * request. The scheme needs an open session, and it may change later: when the server refuses a
 * request, the challenge step refreshes the token or moves to another scheme the server offers.
 * The configured scheme and the scheme in use are therefore kept apart. The session pointer is
 * replaced under a mutex.
 */
#include "quillet/connector/XMLAConnector.h"

#include "quillet/connector/internal/XMLAServerAddress.h"
#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/internal/BrimBase64.h"
#include "quillet/platform/soap/Plover.h"
#include "quillet/platform/soap/PloverHeaderList.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/platform/trace/VexaTraceLogger.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/util/XMLAUtils.h"

#include <memory>
#include <string>

namespace {

const char g_sConnectFunction[] = "XMLAConnector::connect";

const char* boolWord(int bValue) { return OrmetI18Nres::getChar(bValue != 0 ? 0 : 1); }

// The settings beyond the secure-sockets switch that the session configuration carries.
struct SessionSettings {
    // The host's choice of trust: a file of certificate authorities instead of the system's,
    // or (for test servers only) no verification.
    const std::string& sCertificateAuthorities;
    // Zero alone writes the element that turns verification off; for any other value the document
    // says nothing about it.
    int bVerify;
    const std::string& sClientCertificateFile;
    const std::string& sClientKeyFile;
    const std::string& sProxy;
    int nConnectTimeout;
};

// Empty text adds nothing, so an option the host left unset has no element at all. Only the text
// is escaped; the name is written as it stands and must already be a valid element name.
void appendElement(std::string& sDocument, const char* psName, const std::string& sText, BrimByteBuffer& escapeBuffer) {
    if (sText.empty()) return;
    sDocument += std::string("<") + psName + ">";
    sDocument += XMLAUtils::escapeString(sText.c_str(), escapeBuffer);
    sDocument += std::string("</") + psName + ">";
}

std::string sessionConfigDocument(int secureSockets, const SessionSettings& settings, BrimByteBuffer& escapeBuffer) {
    std::string sDocument =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><sessionConfigDocument>"
        "<serviceID>DRGH_Ianxwy</serviceID><applicationID>Ormet</applicationID>";
    if (secureSockets != 0) sDocument += "<forcesslstatus>on</forcesslstatus>";
    appendElement(sDocument, "cafile", settings.sCertificateAuthorities, escapeBuffer);
    if (settings.bVerify == 0) sDocument += "<sslverify>off</sslverify>";
    appendElement(sDocument, "clientcert", settings.sClientCertificateFile, escapeBuffer);
    appendElement(sDocument, "clientkey", settings.sClientKeyFile, escapeBuffer);
    appendElement(sDocument, "proxy", settings.sProxy, escapeBuffer);
    // This element is written even when no limit is set, and a negative limit becomes 0: 30 gives
    // 30, while 0 and -5 both give 0.
    sDocument += "<connecttimeout>" + std::to_string(settings.nConnectTimeout > 0 ? settings.nConnectTimeout : 0) +
                 "</connecttimeout>";
    sDocument += "</sessionConfigDocument>";
    return sDocument;
}

}  // namespace

void XMLAConnector::connect(int usePassport, int secureSockets, int sessionOption) {
    const I18NString empty(OrmetI18Nres::getChar(3));
    connect(empty, empty, usePassport, secureSockets, sessionOption);
}

// A failure after the session is opened leaves it in place, so the host has to call disconnect
// before it tries connect again.
void XMLAConnector::connect(const I18NString& user, const I18NString& password, int usePassport, int secureSockets,
                            int sessionOption) {
    // openSession overwrites the pointer without deleting what it held, so connecting on top of an
    // open session would leak the old one.
    if (m_pSOAPSession != nullptr) brimAssertFailed(BRIM_HERE, "A connection was already established");
    m_bCancelled.store(0);
    m_sUser = user;
    m_sPassword = password;
    m_nSessionOption = sessionOption;

    std::string sHost = m_sServerAddress.toUTF8();
    std::string sPort = m_sPortText.toUTF8();
    bool bDispatcher = false;
    // The dispatcher is chosen only when the host has this reserved name and neither a path nor a
    // port was given. The real host then comes from the configuration, and lookUpDataSource skips
    // its Discover.
    if (sHost == OrmetI18Nres::getChar(2208) && m_sPath.empty() && sPort.empty()) {
        I18NString dispatcher;
        getConfigurationItem("internalDispatcher", dispatcher);
        sHost = dispatcher.toUTF8();
        bDispatcher = true;
    }
    // The split address and the port number are worked out before any of the members below is
    // assigned, so an exception here leaves the host, path and port as they were.
    const XMLAServerAddress address = splitServerAddress(sHost, sPort, m_sPath, m_pRequestContext);
    const int nPort = XMLAUtils::parseInt32(address.m_sPort.c_str(), m_pRequestContext);
    // An https address is always spoken to over TLS: with secure sockets off, the session would
    // send the authorisation header in the clear to the TLS port.
    m_bSecureSockets = secureSockets != 0 || address.m_bSecure != 0 ? 1 : 0;
    m_sHost = address.m_sHost;
    m_sPath = address.m_sPath;
    m_nPort = nPort;
    // The conditional applies to the whole "or", so the dispatcher route turns this on whatever
    // the caller passed.
    m_bUsePassport = bDispatcher || usePassport != 0 ? 1 : 0;

    if (vexaTraceOn(m_pConnectionLogger)) {
        I18NString line("XMLAConnector::connect: Opening session with Host=");
        line += m_sHost.c_str();
        line += ", Path=";
        line += m_sPath.c_str();
        line += ", Port=";
        line += address.m_sPort.c_str();
        line += ", Authenticated=";
        // Only Basic without a user counts as unauthenticated; the other schemes are logged as
        // authenticated even when the user is empty. The user name and password themselves stay
        // out of the log.
        line += boolWord(user.isEmpty() && m_eAuthenticationScheme == XMLAAuthenticationBasic ? 0 : 1);
        line += ", SecureSockets=";
        line += boolWord(m_bSecureSockets);
        line += ", UseNonBlockingSockets=";
        line += boolWord(m_bUseNonBlockingSockets);
        line += ", UsePassport=";
        line += boolWord(m_bUsePassport);
        line += ".";
        logLine(m_pConnectionLogger, line);
    }

    try {
        openSession(m_bSecureSockets, sessionOption);
        useAuthenticationScheme(m_eAuthenticationScheme);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, g_sConnectFunction);
    }
    lookUpDataSource(bDispatcher);
}

// Negotiate and NTLM are handed to the toolkit through setAuthentication, while Bearer and Basic
// are sent as an Authorization header set here. It can be called again on an open session: the
// settings are built afresh each time, so nothing of the earlier scheme carries over.
void XMLAConnector::useAuthenticationScheme(XMLAAuthenticationScheme eScheme) {
    m_eSchemeInUse = eScheme;
    PloverAuthentication authentication;
    if (eScheme == XMLAAuthenticationNegotiate) {
        authentication.m_eScheme = PLOVER_AUTHENTICATION_NEGOTIATE;
        authentication.m_bDelegate = m_bDelegateCredentials != 0;
    } else if (eScheme == XMLAAuthenticationNTLM) {
        authentication.m_eScheme = PLOVER_AUTHENTICATION_NTLM;
        authentication.m_sUser = m_sUser.toUTF8();
        authentication.m_sPassword = m_sPassword.toUTF8();
    }
    // The proxy's scheme is independent of the server's. Basic keeps the default of the settings
    // object, and a scheme a proxy cannot take, such as Bearer, fails the assertion.
    if (m_eProxyScheme == XMLAAuthenticationNegotiate) {
        authentication.m_eProxyScheme = PLOVER_AUTHENTICATION_NEGOTIATE;
    } else if (m_eProxyScheme == XMLAAuthenticationNTLM) {
        authentication.m_eProxyScheme = PLOVER_AUTHENTICATION_NTLM;
    } else if (m_eProxyScheme != XMLAAuthenticationBasic) {
        brimAssertFailed(BRIM_HERE, "A proxy takes Basic, Negotiate or NTLM authentication");
    }
    authentication.m_sProxyUser = m_sProxyUser.toUTF8();
    authentication.m_sProxyPassword = m_sProxyPassword.toUTF8();
    authentication.m_sKeyPassword = m_sClientKeyPassword.toUTF8();
    m_pSOAPSession->setAuthentication(authentication);
    if (eScheme == XMLAAuthenticationBearer) {
        useBearerToken(0);
    } else if (eScheme == XMLAAuthenticationBasic && !m_sUser.isEmpty()) {
        const std::string sCredentials = m_sUser.toUTF8() + ":" + m_sPassword.toUTF8();
        // For user "a" and password "b" the text "a:b" is encoded, and the header value becomes
        // "Basic YTpi".
        const std::string sValue = "Basic " + BrimBase64Encode(sCredentials.data(), sCredentials.size());
        m_pSOAPSession->setHeader("Authorization", sValue.c_str());
    } else {
        // The empty value replaces what an earlier scheme put there; without it, a move from
        // Bearer to NTLM would leave the old token in the header. Basic without a user ends here
        // too.
        m_pSOAPSession->setHeader("Authorization", "");
    }
}

// A token provider takes precedence over the fixed token and is asked on each call; bRefresh tells
// it that the server refused the last token.
void XMLAConnector::useBearerToken(int bRefresh) {
    const std::string sToken = m_tokenProvider ? m_tokenProvider(bRefresh) : m_sBearerToken;
    // A token travels in a header, where a line break would start a header of its own.
    if (sToken.empty() || !PloverHeaderList::isValueSafe(sToken)) {
        Brim_THROW(XMLAException::CreateInvalidHeaderValueException("Authorization", m_pRequestContext, m_pTraceLogger),
                   "XMLAConnector::useBearerToken");
    }
    m_pSOAPSession->setHeader("Authorization", ("Bearer " + sToken).c_str());
}

// Tells whether the host supplied what the scheme needs. Negotiate falls under the default, since
// it takes no user or token from the connector.
bool XMLAConnector::canUse(XMLAAuthenticationScheme eScheme) const {
    switch (eScheme) {
        case XMLAAuthenticationBearer:
            return m_tokenProvider || !m_sBearerToken.empty();
        case XMLAAuthenticationNTLM:
        case XMLAAuthenticationBasic:
            return !m_sUser.isEmpty();
        default:
            return true;
    }
}

// Returns true when new credentials are installed and the request is worth sending again. The
// caller must pass the same rounds object for all attempts of a request: it allows one token
// refresh and one try of each scheme, which is what ends the retries.
bool XMLAConnector::answerChallenge(AuthenticationRounds& rounds) {
    // Only a 401 is about these credentials; a 403 refuses the user, a proxy's 407 is the proxy's.
    if (m_nHttpStatus != 401) return false;
    // This comes before the check for a fixed scheme, so a host that chose Bearer outright still
    // gets its one refresh.
    if (m_eSchemeInUse == XMLAAuthenticationBearer && m_tokenProvider && !rounds.bTokenRefreshed) {
        rounds.bTokenRefreshed = true;
        logLine(m_pConnectionLogger, I18NString("XMLAConnector::answerChallenge: The server refused the token; "
                                                "asking for a new one."));
        useBearerToken(1);
        return true;
    }
    if (m_eAuthenticationScheme != XMLAAuthenticationAny) return false;
    // Each scheme has its own bit: one with the enum value 2 sets 1 shifted by 2, which is 4. The
    // scheme just refused is marked before the search, so it is not picked again.
    rounds.nTriedSchemes |= 1u << m_eSchemeInUse;
    struct Offer {
        XMLAAuthenticationScheme eScheme;
        const char* psName;
    };
    // The order of this table decides, not the order in which the server lists its schemes.
    static const Offer s_aPreferred[] = {{XMLAAuthenticationBearer, "Bearer"},
                                         {XMLAAuthenticationNegotiate, "Negotiate"},
                                         {XMLAAuthenticationNTLM, "NTLM"},
                                         {XMLAAuthenticationBasic, "Basic"}};
    for (const Offer& offer : s_aPreferred) {
        // The added separators make whole names match: "Negotiate, NTLM" becomes ", Negotiate,
        // NTLM,", in which " NTLM," is found but a mere part of a name is not. The comparison is
        // case-sensitive and relies on a comma and a space between names.
        const bool bOffered = (", " + m_sOfferedSchemes + ",").find(std::string(" ") + offer.psName + ",") !=
                              std::string::npos;
        if (!bOffered || (rounds.nTriedSchemes & (1u << offer.eScheme)) != 0 || !canUse(offer.eScheme)) continue;
        logLine(m_pConnectionLogger, I18NString(std::string("XMLAConnector::answerChallenge: The server offers ") +
                                                m_sOfferedSchemes + "; trying " + offer.psName + "."));
        useAuthenticationScheme(offer.eScheme);
        return true;
    }
    return false;
}

void XMLAConnector::openSession(int secureSockets, int sessionOption) {
    PloverSession* pSession = newSession(secureSockets, sessionOption);
    {
        // The session is created before the lock is taken, so another thread waiting for the mutex
        // is held up only for the assignment.
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        m_pSOAPSession = pSession;
    }
    setupSocketIOTimeoutHandler();
}

// The caller owns the session returned, which outlives the factory that made it. Both the request
// connection and the one for a session's Cancel are made here, so they share the same settings.
PloverSession* XMLAConnector::newSession(int secureSockets, int sessionOption) {
    std::unique_ptr<Plover> pSessionFactory(Plover::newInstance());
    Brim_ASSERT(NULL != pSessionFactory.get());
    pSessionFactory->setUseNonBlockingSockets(m_bUseNonBlockingSockets);
    pSessionFactory->setUseZelm(1);
    pSessionFactory->setTraceLogger(m_pConnectionLogger);
    // The settings hold references to the connector's strings, so they must not be kept beyond
    // this call.
    const SessionSettings settings{m_sCertificateAuthorities, m_bVerifyCertificate, m_sClientCertificateFile,
                                   m_sClientKeyFile, m_sProxy, m_nConnectTimeout};
    const std::string sDocument = sessionConfigDocument(secureSockets, settings, m_escapeBuffer);
    PloverSession* pSession =
        pSessionFactory->getSession(m_sHost.c_str(), m_nPort, m_sPath.c_str(), sDocument.c_str(), sessionOption);
    if (m_bEchoSockets != 0) pSession->setEcho(OrmetI18Nres::getChar(2228));
    return pSession;
}

void XMLAConnector::lookUpDataSource(bool bDispatcher) {
    try {
        if (bDispatcher) {
            m_sDataSourceInfo = I18NString(OrmetI18Nres::getChar(2211));
        } else {
            XMLADiscoverQuery query(XMLADiscoverDataSources);
            // The flag puts this request under the connect time limit. It has to be lowered on
            // both ways out, or later requests would be treated as part of connecting.
            m_bConnecting = true;
            XMLARowset* pDSRowset = nullptr;
            try {
                pDSRowset = discover(query, 1);
            } catch (...) {
                m_bConnecting = false;
                throw;
            }
            m_bConnecting = false;
            Brim_ASSERT(NULL != pDSRowset);
            const int nColumn = pDSRowset->getColumnIndex(I18NString(OrmetI18Nres::getChar(2053)));
            // A missing column or an empty rowset is no error: the data source info keeps the
            // value it had. Otherwise the first row is used.
            if (nColumn >= 0 && pDSRowset->rowCount() > 0) {
                pDSRowset->stringFromRowColumn(0, nColumn, m_sDataSourceInfo);
            }
        }
        if (vexaTraceOn(m_pConnectionLogger)) {
            I18NString line("XMLAConnector::connect: Using DataSourceInfo=");
            line += m_sDataSourceInfo;
            line += ".";
            logLine(m_pConnectionLogger, line);
        }
    } catch (BrimThrowable& e) {
        if (vexaTraceOn(m_pConnectionLogger)) {
            logLine(m_pConnectionLogger, I18NString(std::string("XMLAConnector::connect: Exception:") + e.what()));
        }
        Brim_RETHROW(e, g_sConnectFunction);
    }
}

// May be called when no session is open. An explicit session's id is only forgotten here and no
// EndSession request is sent, so a host that wants the server to end it calls endSession first.
void XMLAConnector::disconnect() {
    try {
        if (vexaTraceOn(m_pConnectionLogger)) {
            m_pConnectionLogger->Log(I18NString(m_pSOAPSession != nullptr
                                                    ? "XMLAConnector::disconnect: Closed session."
                                                    : "XMLAConnector::disconnect: Session was already closed; ignoring."),
                                     nullptr, nullptr, nullptr);
        }
    } catch (...) {
        // A failing logger must not keep the session open.
    }
    m_eSessionHeader = SessionHeaderNone;
    m_sSessionId.clear();
    // The pointer is taken out under the lock before the object is deleted, so a thread that takes
    // the mutex afterwards finds null and not a session being destroyed.
    PloverSession* pSession = swapSession(nullptr);
    // Each delete has its own try block, so a failure to close one connection does not leave the
    // other open; a null pointer is harmless to delete.
    for (PloverSession* pClosing : {pSession, m_pCancelSession}) {
        try {
            delete pClosing;
        } catch (...) {
            // Closing a connection that is already gone is no failure of the host's.
        }
    }
    // With the pointer cleared, the next sendSessionCancel opens a new connection instead of using
    // the deleted one.
    m_pCancelSession = nullptr;
}
