// The time limit and the cancel flag. Both are enforced on the request thread: at fixed points
// of the cycle and the exchange, and from the socket's callback while the toolkit waits for the
// network. Only setCancelled runs on other threads.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/platform/soap/PloverSocket.h"
#include "quillet/platform/trace/VexException.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <string>

namespace {

constexpr unsigned g_nCancelledMessage = 0xA2D44FF0;

}  // namespace

void XMLAConnector::setCancelled(int bCancelled) {
    m_bCancelled.store(bCancelled);
    if (bCancelled == 0) return;
    // The lock keeps disconnect from deleting the session while its socket is woken.
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    if (m_pSOAPSession != nullptr) m_pSOAPSession->getSocket()->wakeUp();
}

unsigned long long XMLAConnector::getBytesReceived() {
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_pSOAPSession != nullptr ? m_pSOAPSession->getSocket()->bytesReceived() : 0;
}

void XMLAConnector::doPreQuery(int) {
    m_queryTimer.start();
    if (vexaTraceOn(m_pTraceLogger)) logLine(m_pTraceLogger, I18NString("XMLAConnector::doPreQuery: Starting new query."));
}

void XMLAConnector::doPostQuery(int) {
    const long nElapsed = m_queryTimer.getElapsed(BrimUtTimer::brimTimerMilliseconds);
    m_queryTimer.stop();
    if (vexaTraceOn(m_pTraceLogger)) {
        logLine(m_pTraceLogger, I18NString("XMLAConnector::doPostQuery: Query finished with elapsed time " +
                                           std::to_string(nElapsed) + " ms."));
    }
}

void XMLAConnector::doCancelQuery() {
    m_bCancelled.store(0);
    // The server has the request and works on it within the session: the session's Cancel
    // stops it there, before this connection is closed.
    if (m_bRequestSent && m_eSessionHeader == SessionHeaderUse && !m_bSendingCancel) sendSessionCancel();
    try {
        if (m_pSOAPSession != nullptr) m_pSOAPSession->getSocket()->abort();
    } catch (...) {
        // The cancel goes ahead whether or not the socket could be closed.
    }
    if (vexaTraceOn(m_pTraceLogger)) {
        logLine(m_pTraceLogger, I18NString("XMLAConnector::doCancelQuery: The query was cancelled."));
    }
    VexException cancelled = VexException::CreateException(QUILLET_ERROR_QUERY_CANCELLED, "Gorvmsgs", g_nCancelledMessage);
    Brim_THROW(cancelled, "XMLAConnector::doCancelQuery");
}

void XMLAConnector::doTimeoutQuery() {
    try {
        if (m_pSOAPSession != nullptr) m_pSOAPSession->getSocket()->abort();
    } catch (...) {
        // The time-out goes ahead whether or not the socket could be closed.
    }
    if (vexaTraceOn(m_pTraceLogger)) {
        logLine(m_pTraceLogger, I18NString(m_nMaxQueryTimeout <= 0 && m_bConnecting
                                               ? "XMLAConnector::doTimeoutQuery: The server did not answer the "
                                                 "connection's data-source lookup within 'ConnectTimeout'."
                                               : "XMLAConnector::doTimeoutQuery: The elapsed query time has "
                                                 "exceeded 'MaxQueryTimeout'."));
    }
    Brim_THROW(XMLAException::CreateQueryTimeoutException(m_pRequestContext, m_pTraceLogger),
               "XMLAConnector::doTimeoutQuery");
}

void XMLAConnector::cancelCheck() {
    if (m_bCancelled.load() != 0) doCancelQuery();
}

int XMLAConnector::activeTimeLimit() const {
    if (m_nMaxQueryTimeout > 0) return m_nMaxQueryTimeout;
    return m_bConnecting && m_nConnectTimeout > 0 ? m_nConnectTimeout : 0;
}

void XMLAConnector::handleSocketIOTimeout() {
    if (m_bCancelled.load() != 0) doCancelQuery();
    const int nLimit = activeTimeLimit();
    if (nLimit > 0 && m_queryTimer.getElapsed(BrimUtTimer::brimTimerMilliseconds) > static_cast<long>(nLimit) * 1000) {
        doTimeoutQuery();
    }
}

void XMLAConnector::static_TimeLimitCallbackHandler(void* pv) {
    Brim_ASSERT(NULL != pv);
    static_cast<XMLAConnector*>(pv)->handleSocketIOTimeout();
}

void XMLAConnector::setupSocketIOTimeoutHandler() {
    Brim_ASSERT(NULL != m_pSOAPSession);
    PloverSocket* pSessSock = m_pSOAPSession->getSocket();
    Brim_ASSERT(NULL != pSessSock);
    pSessSock->setTimeoutCallback(static_TimeLimitCallbackHandler, this, 1);
}
