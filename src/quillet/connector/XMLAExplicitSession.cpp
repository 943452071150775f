// Explicit sessions: beginning and ending one, beginning a new one when a fault says the server
// lost it, and the session's Cancel command sent over a second connection when a request is
// cancelled. All of it runs on the request's thread; setCancelled only raises the flag and wakes the wait.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLADiscoverQuery.h"

#include <memory>
#include <string>

void XMLAConnector::beginSession() {
    if (m_eSessionHeader != SessionHeaderNone) brimAssertFailed(BRIM_HERE, "A session was already begun");
    m_eSessionHeader = SessionHeaderBegin;
    m_sSessionId.clear();
    try {
        XMLADiscoverQuery query(XMLADiscoverDataSources);
        discover(query, 0);
        if (m_sSessionId.empty()) {
            Brim_THROW(XMLAException::CreateMalformedResponseException(
                           "The server answered BeginSession without a Session header", 0, 0, m_pRequestContext,
                           m_pTraceLogger),
                       "XMLAConnector::beginSession");
        }
    } catch (...) {
        m_eSessionHeader = SessionHeaderNone;
        m_sSessionId.clear();
        throw;
    }
    m_eSessionHeader = SessionHeaderUse;
    logLine(m_pTraceLogger, I18NString("XMLAConnector::beginSession: Began session " + m_sSessionId + "."));
}

void XMLAConnector::endSession() {
    if (m_eSessionHeader != SessionHeaderUse) return;
    m_eSessionHeader = SessionHeaderEnd;
    // The id is forgotten whatever the answer: a session the server would not end is no use to
    // the requests after.
    struct Forget {
        XMLAConnector& connector;
        ~Forget() {
            connector.m_eSessionHeader = SessionHeaderNone;
            connector.m_sSessionId.clear();
        }
    } forget{*this};
    XMLADiscoverQuery query(XMLADiscoverDataSources);
    discover(query, 0);
    logLine(m_pTraceLogger, I18NString("XMLAConnector::endSession: Ended the session."));
}

bool XMLAConnector::renewLostSession(const XMLAFault* pFault, bool bReadOnly, bool& bRenewed) {
    if (pFault == nullptr || bRenewed || !bReadOnly || m_eSessionHeader != SessionHeaderUse ||
        !pFault->namesLostSession()) {
        return false;
    }
    bRenewed = true;
    logLine(m_pTraceLogger, I18NString("XMLAConnector: The server lost session " + m_sSessionId +
                                       " (" + pFault->getFaultString() + "); beginning a new one."));
    m_eSessionHeader = SessionHeaderNone;
    beginSession();
    return true;
}

PloverSession* XMLAConnector::swapSession(PloverSession* pSession) {
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    PloverSession* pBefore = m_pSOAPSession;
    m_pSOAPSession = pSession;
    return pBefore;
}

void XMLAConnector::sendSessionCancel() {
    m_bSendingCancel = true;
    const XMLAAuthenticationScheme eScheme = m_eSchemeInUse;
    const bool bNewConnection = m_pCancelSession == nullptr;
    PloverSession* pRequestSession = nullptr;
    try {
        if (bNewConnection) m_pCancelSession = newSession(m_bSecureSockets, m_nSessionOption);
        pRequestSession = swapSession(m_pCancelSession);
        useAuthenticationScheme(eScheme);
        setupSocketIOTimeoutHandler();
        // Without a query time limit the connect limit bounds the wait for the Cancel's answer:
        // the host asked to stop, not to wait for a server that does not answer.
        m_bConnecting = true;
        beginRequest();
        renderRequest([&] { writeSessionCancelRequest(); });
        std::unique_ptr<XMLADiscoverResponseHandler> pHandler;
        std::unique_ptr<XMLASAXParser> pParser;
        runAttempts(XMLASOAPActionExecute, "cancel", nullptr, m_pTraceLogger, m_pTraceLogger, false, [&] {
            pParser.reset();
            pHandler = std::make_unique<XMLADiscoverResponseHandler>(m_converter, m_pRequestContext);
            pParser = std::make_unique<XMLASAXParser>(pHandler.get());
            return pParser.get();
        });
        checkAnswer(*pHandler, "XMLAConnector::sendSessionCancel");
        logLine(m_pTraceLogger, I18NString("XMLAConnector::sendSessionCancel: The server took the session's Cancel."));
    } catch (BrimThrowable& e) {
        logLine(m_pTraceLogger, I18NString(std::string("XMLAConnector::sendSessionCancel: The session's Cancel "
                                                       "failed: ") + e.what()));
    } catch (...) {
        logLine(m_pTraceLogger, I18NString("XMLAConnector::sendSessionCancel: The session's Cancel failed."));
    }
    m_bConnecting = false;
    if (pRequestSession != nullptr) swapSession(pRequestSession);
    m_eSchemeInUse = eScheme;
    m_bSendingCancel = false;
}
