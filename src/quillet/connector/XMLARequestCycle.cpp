// The request cycle shared by discover, prepare, cancel, execute and tabular Execute: check the
// connection, render the message, run the exchange with retries after a broken connection,
// check the parsed answer for faults, and log the outcome; rowset answers kept or handed to a
// receiver as they are read.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/connector/internal/XMLAReadOnlyStatement.h"
#include "quillet/errors/XMLAException.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLATabularResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/PloverHeaderList.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/platform/trace/VexaTraceLogger.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/results/XMLARowsetReceiver.h"

#include <memory>
#include <string>

namespace {

// Passes the host's receiver its calls and notes the first, after which the request is not
// sent again.
class XMLARowsetHandOverWatch : public XMLARowsetReceiver {
public:
    XMLARowsetHandOverWatch(XMLARowsetReceiver& receiver, bool& bHandedOver)
        : m_receiver(receiver), m_bHandedOver(bHandedOver) {}

    bool receiveColumns(const XMLAResultArray& columns) override {
        m_bHandedOver = true;
        return m_receiver.receiveColumns(columns);
    }
    bool receiveRow(XMLARowView& row) override { return m_receiver.receiveRow(row); }
    void receiveEnd() override { m_receiver.receiveEnd(); }

private:
    XMLARowsetReceiver& m_receiver;
    bool& m_bHandedOver;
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

void XMLAConnector::checkAnswer(XMLAAnswerHandler& handler, const char* psFunction) {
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
    // A failed cancel leaves a trace line but no response file.
    if (action != XMLASOAPActionCancel) logFailureResponse(action, detail, psMessage);
}

// Call it only from inside a catch block: the bare throw picks up the exception being handled, and
// without one the program would terminate. It leaves by throwing, which is why runRowsetRequest
// has no return after it.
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

void XMLAConnector::runRowsetRequest(const RowsetRequest& request,
                                     const std::function<void(XMLARowsetHandler&)>& takeAnswer) {
    beginRequest();
    logLine(request.pLogger, I18NString(request.sStartLine));
    try {
        renderRequest(request.writeMethod);
        cancelCheck();
        std::unique_ptr<XMLARowsetHandOverWatch> pWatch;
        if (request.pReceiver != nullptr) {
            pWatch = std::make_unique<XMLARowsetHandOverWatch>(*request.pReceiver, m_bAnswerHandedOver);
        }
        std::unique_ptr<XMLARowsetHandler> pHandler;
        std::unique_ptr<XMLASAXParser> pParser;
        // Every attempt reads into a handler of its own.
        const AttemptFactory makeAttempt = [&] {
            pParser.reset();
            pHandler = request.makeHandler();
            pHandler->m_pReceiver = pWatch.get();
            pParser = std::make_unique<XMLASAXParser>(pHandler.get());
            return pParser.get();
        };
        for (bool bRenewed = false;;) {
            runAttempts(request.action, request.psName, request.detail, request.pLogger,
                        request.action == XMLASOAPActionDiscover ? m_pConnectionLogger : m_pTraceLogger,
                        request.bReadOnly, makeAttempt);
            // A session the server lost is begun anew, once, for a read whose answer the host has
            // not yet been handed a part of.
            if (m_bAnswerHandedOver || !renewLostSession(pHandler->getFault(), request.bReadOnly, bRenewed)) break;
            renderRequest(request.writeMethod);
        }
        checkAnswer(*pHandler, request.psFunction);
        if (m_eSessionHeader == SessionHeaderBegin) m_sSessionId = pHandler->getSessionId();
        if (takeAnswer) takeAnswer(*pHandler);
        if (request.pReceiver != nullptr) request.pReceiver->receiveEnd();
        logLine(request.pLogger, I18NString(std::string(request.psFunction) + ": Query succeeded."));
    } catch (...) {
        failRequest(request.action, request.psName, request.detail, request.pLogger, request.psFunction);
    }
}

XMLAConnector::RowsetRequest XMLAConnector::discoverRequest(XMLADiscoverQuery& query, XMLARowsetReceiver* pReceiver,
                                                            int useConnectionLogger, const char* psFunction) {
    const char* psType = query.GetRequestType();
    return RowsetRequest{XMLASOAPActionDiscover,
                         "discover",
                         psFunction,
                         std::string(psFunction) + ": Running discover query (" +
                             (psType != nullptr ? psType : "Unknown") + ").",
                         query.GetLogRequestDetail(),
                         useConnectionLogger != 0 ? m_pConnectionLogger : m_pTraceLogger,
                         true,
                         [this, &query] { writeDiscoverRequest(query); },
                         [this] { return newDiscoverHandler(); },
                         pReceiver};
}

XMLARowset* XMLAConnector::discover(XMLADiscoverQuery& query, int useConnectionLogger) {
    XMLARowset* pRowset = nullptr;
    runRowsetRequest(discoverRequest(query, nullptr, useConnectionLogger, "XMLAConnector::discover"),
                     [&](XMLARowsetHandler& handler) { pRowset = query.createRowset(handler.takeResultArray()); });
    return pRowset;
}

void XMLAConnector::discoverStreaming(XMLADiscoverQuery& query, XMLARowsetReceiver& receiver, int useConnectionLogger) {
    runRowsetRequest(discoverRequest(query, &receiver, useConnectionLogger, "XMLAConnector::discoverStreaming"),
                     nullptr);
}

XMLARowset* XMLAConnector::prepare(XMLADiscoverQuery& query, const I18NString& statement) {
    XMLARowset* pRowset = nullptr;
    runRowsetRequest(
        RowsetRequest{XMLASOAPActionPrepare, "prepare", "XMLAConnector::prepare",
                      "XMLAConnector::prepare: Running prepare query.", nullptr, m_pTraceLogger,
                      isReadOnlyStatement(statement.units()), [&] { writePrepareRequest(statement); },
                      [this] { return newDiscoverHandler(); },
                      nullptr},
        [&](XMLARowsetHandler& handler) { pRowset = query.createRowset(handler.takeResultArray()); });
    return pRowset;
}

void XMLAConnector::cancel(const char* psRequestId) {
    // The answer is read like a rowset's, for its Fault: a server that refuses the cancel
    // (Mondrian has no Cancel method) says so there, under HTTP 200.
    runRowsetRequest(RowsetRequest{XMLASOAPActionCancel, "cancel", "XMLAConnector::cancel",
                                   "XMLAConnector::cancel: Running cancel query.", nullptr, m_pTraceLogger, false,
                                   [&] { writeCancelRequest(psRequestId); }, [this] { return newDiscoverHandler(); },
                                   nullptr},
                     nullptr);
}

std::unique_ptr<XMLARowsetHandler> XMLAConnector::newDiscoverHandler() {
    return std::make_unique<XMLADiscoverResponseHandler>(m_converter, m_pRequestContext);
}
