// Execute: an MDX statement sent through the request cycle, its multidimensional answer parsed
// by the Execute handler, which stops at the next element once a cancel is asked for, and
// handed over to a new XMLADataset.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/connector/internal/XMLAReadOnlyStatement.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLADataset.h"

#include <memory>

namespace {

const char g_sExecuteFunction[] = "XMLAConnector::execute";

}  // namespace

XMLADataset* XMLAConnector::execute(const I18NString& statement, unsigned expectedAxisCount) {
    beginRequest();
    logLine(m_pTraceLogger, I18NString("XMLAConnector::execute: Running execute query."));
    try {
        renderRequest([&] { writeExecuteRequest(statement); });
        cancelCheck();
        std::unique_ptr<XMLAExecuteResponseHandler> pHandler;
        std::unique_ptr<XMLASAXParser> pParser;
        std::unique_ptr<XMLADataset> pDataset;
        const bool bReadOnly = isReadOnlyStatement(statement.units());
        const AttemptFactory makeAttempt = [&] {
            pParser.reset();
            pDataset.reset();
            pHandler = std::make_unique<XMLAExecuteResponseHandler>(m_converter, m_bConcise, m_nDictionaryLimit,
                                                                    m_bReturnSlicer, expectedAxisCount,
                                                                    m_pRequestContext);
            pParser = std::make_unique<XMLASAXParser>(pHandler.get());
            pDataset = std::make_unique<XMLADataset>();
            pHandler->m_pInterruptFlag = &m_bCancelled;
            return pParser.get();
        };
        for (bool bRenewed = false;;) {
            runAttempts(XMLASOAPActionExecute, "execute", nullptr, m_pTraceLogger, m_pTraceLogger, bReadOnly,
                        makeAttempt);
            if (!renewLostSession(pHandler->getFault(), bReadOnly, bRenewed)) break;
            renderRequest([&] { writeExecuteRequest(statement); });
        }
        pHandler->checkForFaults(g_sExecuteFunction, m_pTraceLogger);
        pHandler->checkForException(g_sExecuteFunction, m_pTraceLogger);
        checkForInternalServerError(g_sExecuteFunction);
        pDataset->init(pHandler.get(), m_bReturnSlicer != 0 ? 0 : expectedAxisCount);
        logLine(m_pTraceLogger, I18NString("XMLAConnector::execute: Query succeeded."));
        return pDataset.release();
    } catch (...) {
        failRequest(XMLASOAPActionExecute, "execute", nullptr, m_pTraceLogger, g_sExecuteFunction);
    }
}
