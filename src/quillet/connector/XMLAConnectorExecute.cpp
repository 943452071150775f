// Execute: an MDX statement sent through the request cycle, its multidimensional answer parsed
// by the Execute handler, which stops at the next element once a cancel is asked for, and
// handed over to a new XMLADataset, or to the host's receiver while it is parsed.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/connector/internal/XMLAReadOnlyStatement.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADatasetReceiver.h"

#include <memory>

namespace {

const char g_sExecuteFunction[] = "XMLAConnector::execute";
const char g_sExecuteStreamingFunction[] = "XMLAConnector::executeStreaming";

// Passes the host's receiver its calls and notes the first, after which the request is not
// sent again.
class XMLAHandOverWatch : public XMLADatasetReceiver {
public:
    XMLAHandOverWatch(XMLADatasetReceiver& receiver, bool& bHandedOver)
        : m_receiver(receiver), m_bHandedOver(bHandedOver) {}

    bool receiveAxes(XMLADataset& axes) override {
        m_bHandedOver = true;
        return m_receiver.receiveAxes(axes);
    }
    bool receiveCell(unsigned nOrdinal, const XMLACellView& cell) override {
        return m_receiver.receiveCell(nOrdinal, cell);
    }
    void receiveEnd() override { m_receiver.receiveEnd(); }

private:
    XMLADatasetReceiver& m_receiver;
    bool& m_bHandedOver;
};

}  // namespace

std::unique_ptr<XMLAExecuteResponseHandler> XMLAConnector::runExecute(const I18NString& statement,
                                                                      unsigned expectedAxisCount,
                                                                      XMLADatasetReceiver* pReceiver,
                                                                      const char* psFunction) {
    renderRequest([&] { writeExecuteRequest(statement); });
    cancelCheck();
    std::unique_ptr<XMLAExecuteResponseHandler> pHandler;
    std::unique_ptr<XMLASAXParser> pParser;
    const bool bReadOnly = isReadOnlyStatement(statement.units());
    const AttemptFactory makeAttempt = [&] {
        pParser.reset();
        pHandler = std::make_unique<XMLAExecuteResponseHandler>(m_converter, m_bConcise, m_nDictionaryLimit,
                                                                m_bReturnSlicer, expectedAxisCount, m_pRequestContext);
        pParser = std::make_unique<XMLASAXParser>(pHandler.get());
        pHandler->m_pInterruptFlag = &m_bCancelled;
        pHandler->m_pReceiver = pReceiver;
        return pParser.get();
    };
    for (bool bRenewed = false;;) {
        runAttempts(XMLASOAPActionExecute, "execute", nullptr, m_pTraceLogger, m_pTraceLogger, bReadOnly, makeAttempt);
        // A session the server lost is begun anew, once, for a read whose answer the host has
        // not yet been handed a part of.
        if (m_bAnswerHandedOver || !renewLostSession(pHandler->getFault(), bReadOnly, bRenewed)) break;
        renderRequest([&] { writeExecuteRequest(statement); });
    }
    checkAnswer(*pHandler, psFunction);
    return pHandler;
}

XMLADataset* XMLAConnector::execute(const I18NString& statement, unsigned expectedAxisCount) {
    beginRequest();
    logLine(m_pTraceLogger, I18NString("XMLAConnector::execute: Running execute query."));
    try {
        const std::unique_ptr<XMLAExecuteResponseHandler> pHandler =
            runExecute(statement, expectedAxisCount, nullptr, g_sExecuteFunction);
        auto pDataset = std::make_unique<XMLADataset>();
        pDataset->init(pHandler.get(), m_bReturnSlicer != 0 ? 0 : expectedAxisCount);
        logLine(m_pTraceLogger, I18NString("XMLAConnector::execute: Query succeeded."));
        return pDataset.release();
    } catch (...) {
        failRequest(XMLASOAPActionExecute, "execute", nullptr, m_pTraceLogger, g_sExecuteFunction);
    }
}

void XMLAConnector::executeStreaming(const I18NString& statement, XMLADatasetReceiver& receiver,
                                     unsigned expectedAxisCount) {
    beginRequest();
    logLine(m_pTraceLogger, I18NString("XMLAConnector::executeStreaming: Running execute query."));
    try {
        XMLAHandOverWatch watch(receiver, m_bAnswerHandedOver);
        // The handler holds the axes the receiver was given until the end has been told.
        const std::unique_ptr<XMLAExecuteResponseHandler> pHandler =
            runExecute(statement, expectedAxisCount, &watch, g_sExecuteStreamingFunction);
        receiver.receiveEnd();
        logLine(m_pTraceLogger, I18NString("XMLAConnector::executeStreaming: Query succeeded."));
    } catch (...) {
        failRequest(XMLASOAPActionExecute, "execute", nullptr, m_pTraceLogger, g_sExecuteStreamingFunction);
    }
}
