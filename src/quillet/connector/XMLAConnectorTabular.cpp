// Execute in the tabular form: the statement sent through the request cycle with Format Tabular,
// its answer read by the tabular handler, which stops at the next element once a cancel is
// asked for, into a rowset of the caller's.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/connector/internal/XMLAReadOnlyStatement.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/XMLATabularResponse.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowset.h"

#include <memory>

namespace {

const char g_sTabularFunction[] = "XMLAConnector::executeTabular";

}  // namespace

XMLARowset* XMLAConnector::executeTabular(const I18NString& statement) {
    beginRequest();
    logLine(m_pTraceLogger, I18NString("XMLAConnector::executeTabular: Running execute query."));
    try {
        renderRequest([&] { writeExecuteRequest(statement, true); });
        cancelCheck();
        std::unique_ptr<XMLATabularResponseHandler> pHandler;
        std::unique_ptr<XMLASAXParser> pParser;
        runAttempts(XMLASOAPActionExecute, "executeTabular", nullptr, m_pTraceLogger, m_pTraceLogger,
                    isReadOnlyStatement(statement.units()), [&] {
            pParser.reset();
            pHandler = std::make_unique<XMLATabularResponseHandler>(m_converter, m_pRequestContext);
            pParser = std::make_unique<XMLASAXParser>(pHandler.get());
            pHandler->m_pInterruptFlag = &m_bCancelled;
            return pParser.get();
        });
        pHandler->checkForFaults(g_sTabularFunction, m_pTraceLogger);
        pHandler->checkForException(g_sTabularFunction, m_pTraceLogger);
        checkForInternalServerError(g_sTabularFunction);
        auto pRowset = std::make_unique<XMLARowset>(pHandler->m_pResultArray);
        pHandler->m_pResultArray = nullptr;
        logLine(m_pTraceLogger, I18NString("XMLAConnector::executeTabular: Query succeeded."));
        return pRowset.release();
    } catch (...) {
        failRequest(XMLASOAPActionExecute, "executeTabular", nullptr, m_pTraceLogger, g_sTabularFunction);
    }
}
