// The request cycle shared by discover, prepare, cancel and execute: check the connection,
// render the message, run the exchange with retries after a broken connection, check the
// parsed answer for faults, and log the outcome.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/connector/internal/XMLAReadOnlyStatement.h"
#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/PloverHeaderList.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/platform/trace/VexaTraceLogger.h"
#include "quillet/results/XMLADiscoverQuery.h"

#include <memory>
#include <string>

namespace {

// The objects that read one attempt's answer as a rowset; every attempt gets new ones.
class RowsetAttempt {
public:
    RowsetAttempt(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext)
        : m_converter(converter), m_pRequestContext(pRequestContext) {}

    std::function<XMLASAXParser*()> factory() {
        return [this] {
            m_pParser.reset();
            m_pHandler = std::make_unique<XMLADiscoverResponseHandler>(m_converter, m_pRequestContext);
            m_pParser = std::make_unique<XMLASAXParser>(m_pHandler.get());
            return m_pParser.get();
        };
    }
    XMLADiscoverResponseHandler& handler() { return *m_pHandler; }

private:
    I18NConverter& m_converter;
    REQUEST_CONTEXT* m_pRequestContext;
    std::unique_ptr<XMLADiscoverResponseHandler> m_pHandler;
    std::unique_ptr<XMLASAXParser> m_pParser;
};

// Why an attempt that failed in the toolkit is not made again, or null when it may be: an
// answer that came but cannot be read would only come again, and once an answer had begun the
// server had the request and may have run it, so only a request that reads is sent again.
const char* refusedRetry(const PloverException& e, bool bReadOnly) {
    if (e.isAnswerUnreadable()) return "the answer came but cannot be read";
    if (e.isAnswerBegun() && !bReadOnly) return "the server had begun to answer a request that may change data";
    return nullptr;
}

}  // namespace

void XMLAConnector::checkAnswer(XMLADiscoverResponseHandler& handler, const char* psFunction) {
    handler.checkForFaults(psFunction, m_pTraceLogger);
    handler.checkForException(psFunction, m_pTraceLogger);
    checkForInternalServerError(psFunction);
}

void XMLAConnector::logLine(VexaTraceLogger* pLogger, const I18NString& text) {
    if (vexaTraceOn(pLogger)) pLogger->Log(text, m_pRequestContext, nullptr, nullptr);
}

void XMLAConnector::beginRequest() {
    if (m_pSOAPSession == nullptr) brimAssertFailed(BRIM_HERE, "A request was made without an established connection");
    m_nRequestCounterAtStart = m_nRequestCounter;
    m_bRequestSent = false;
    m_bAnswerHandedOver = false;
    // The request id travels as an HTTP header, where a line break would start a header of the
    // server's choosing; the toolkit refuses it too, but only as a broken connection, which
    // the cycle would retry.
    if (!PloverHeaderList::isValueSafe(m_sRequestId)) {
        Brim_THROW(XMLAException::CreateInvalidHeaderValueException(
                       "RequestId", m_pRequestContext, m_pTraceLogger),
                   "XMLAConnector::beginRequest");
    }
}

void XMLAConnector::reportFailure(int action, const char* psName, const char* detail, VexaTraceLogger* pLogger,
                                  const char* psMessage) {
    if (vexaTraceOn(pLogger)) {
        const std::string sPrefix = std::string("XMLAConnector::") + psName;
        logLine(pLogger, I18NString(psMessage != nullptr ? sPrefix + ": Query failed: " + psMessage
                                                         : sPrefix + ": Query failed (Unknown reason)."));
    }
    if (action != XMLASOAPActionCancel) logFailureResponse(action, detail, psMessage);
}

void XMLAConnector::failRequest(int action, const char* psName, const char* detail, VexaTraceLogger* pLogger,
                                const char* psFunction) {
    try {
        throw;
    } catch (BrimThrowable& e) {
        reportFailure(action, psName, detail, pLogger, e.what());
        Brim_RETHROW(e, psFunction);
    } catch (const std::exception& e) {
        reportFailure(action, psName, detail, pLogger, nullptr);
        brimRaiseStd(e, BRIM_HERE, psFunction);
    } catch (...) {
        reportFailure(action, psName, detail, pLogger, nullptr);
        throw;
    }
}

void XMLAConnector::runAttempts(int action, const char* psName, const char* detail, VexaTraceLogger* pFailureLogger,
                                VexaTraceLogger* pRetryLogger, bool bReadOnly, const AttemptFactory& makeAttempt) {
    const bool bBuffered = m_bLogDiscover != 0 || m_bLogExecute != 0;
    int remaining = m_nRetries;
    AuthenticationRounds rounds;
    for (;;) {
        // Every attempt reads into objects of its own: an answer cut off mid-way has left
        // rows in the objects of the attempt before.
        XMLASAXParser* pParser = makeAttempt();
        try {
            if (bBuffered) {
                processSOAPRequestWithBuffering(action, pParser, detail);
            } else {
                processSOAPRequest(action, pParser, detail);
            }
            return;
        } catch (VexException& e) {
            // Refused credentials are no broken connection: a new token, or another scheme the
            // server offers, then the request again; the server ran nothing it refused.
            if (e.getCode() != QUILLET_ERROR_USER_NAME || !answerChallenge(rounds)) throw;
        } catch (PloverException& e) {
            if (remaining <= 0) throw;
            if (m_bAnswerHandedOver) {
                logLine(pRetryLogger, I18NString(std::string("XMLAConnector::") + psName +
                                                 ": Not retrying: part of the answer was handed over."));
                throw;
            }
            if (const char* psRefusal = refusedRetry(e, bReadOnly)) {
                logLine(pRetryLogger, I18NString(std::string("XMLAConnector::") + psName + ": Not retrying: " +
                                                 psRefusal + "."));
                throw;
            }
            --remaining;
            reportFailure(action, psName, detail, pFailureLogger, e.what());
            logLine(pRetryLogger,
                    I18NString(std::string("XMLAConnector::") + psName + ": Connection broken; retrying."));
            m_pSOAPSession->reconnect(m_nSessionOption);
        }
    }
}

XMLARowset* XMLAConnector::runRowsetRequest(int action, const char* psName, const char* psStartLine,
                                            const char* detail, VexaTraceLogger* pLogger, bool bReadOnly,
                                            XMLADiscoverQuery& query, const std::function<void()>& writeMethod) {
    const std::string sFunction = std::string("XMLAConnector::") + psName;
    beginRequest();
    logLine(pLogger, I18NString(psStartLine));
    try {
        renderRequest(writeMethod);
        cancelCheck();
        RowsetAttempt attempt(m_converter, m_pRequestContext);
        for (bool bRenewed = false;;) {
            runAttempts(action, psName, detail, pLogger,
                        action == XMLASOAPActionDiscover ? m_pConnectionLogger : m_pTraceLogger, bReadOnly,
                        attempt.factory());
            if (!renewLostSession(attempt.handler().getFault(), bReadOnly, bRenewed)) break;
            renderRequest(writeMethod);
        }
        checkAnswer(attempt.handler(), sFunction.c_str());
        if (m_eSessionHeader == SessionHeaderBegin) m_sSessionId = attempt.handler().getSessionId();
        XMLAResultArray* pResultArray = attempt.handler().m_pResultArray;
        attempt.handler().m_pResultArray = nullptr;
        XMLARowset* pRowset = query.createRowset(pResultArray);
        logLine(pLogger, I18NString(sFunction + ": Query succeeded."));
        return pRowset;
    } catch (...) {
        failRequest(action, psName, detail, pLogger, sFunction.c_str());
    }
}

XMLARowset* XMLAConnector::discover(XMLADiscoverQuery& query, int useConnectionLogger) {
    const char* psType = query.GetRequestType();
    const std::string sStart = std::string("XMLAConnector::discover: Running discover query (") +
                               (psType != nullptr ? psType : "Unknown") + ").";
    VexaTraceLogger* pLogger = useConnectionLogger != 0 ? m_pConnectionLogger : m_pTraceLogger;
    return runRowsetRequest(XMLASOAPActionDiscover, "discover", sStart.c_str(), query.GetLogRequestDetail(), pLogger,
                            true, query, [&] { writeDiscoverRequest(query); });
}

XMLARowset* XMLAConnector::prepare(XMLADiscoverQuery& query, const I18NString& statement) {
    return runRowsetRequest(XMLASOAPActionPrepare, "prepare", "XMLAConnector::prepare: Running prepare query.",
                            nullptr, m_pTraceLogger, isReadOnlyStatement(statement.units()), query,
                            [&] { writePrepareRequest(statement); });
}

void XMLAConnector::cancel(const char* psRequestId) {
    beginRequest();
    logLine(m_pTraceLogger, I18NString("XMLAConnector::cancel: Running cancel query."));
    try {
        renderRequest([&] { writeCancelRequest(psRequestId); });
        cancelCheck();
        // The answer is read like a rowset's, for its Fault: a server that refuses the cancel
        // (Mondrian has no Cancel method) says so there, under HTTP 200.
        RowsetAttempt attempt(m_converter, m_pRequestContext);
        runAttempts(XMLASOAPActionCancel, "cancel", nullptr, m_pTraceLogger, m_pTraceLogger, false, attempt.factory());
        checkAnswer(attempt.handler(), "XMLAConnector::cancel");
        logLine(m_pTraceLogger, I18NString("XMLAConnector::cancel: Query succeeded."));
    } catch (...) {
        failRequest(XMLASOAPActionCancel, "cancel", nullptr, m_pTraceLogger, "XMLAConnector::cancel");
    }
}
