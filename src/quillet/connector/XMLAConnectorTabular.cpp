// Execute in the tabular form: the statement sent through the rowset request cycle with Format
// Tabular, its answer read by the tabular handler, which stops at the next element once a
// cancel is asked for, into a rowset of the caller's or into the host's receiver.
#include "quillet/connector/XMLAConnector.h"

#include "quillet/connector/internal/XMLAReadOnlyStatement.h"
#include "quillet/parsing/XMLATabularResponse.h"
#include "quillet/results/XMLARowset.h"

#include <memory>

XMLAConnector::RowsetRequest XMLAConnector::tabularRequest(const I18NString& statement, XMLARowsetReceiver* pReceiver,
                                                           const char* psFunction) {
    return RowsetRequest{XMLASOAPActionExecute,
                         "executeTabular",
                         psFunction,
                         std::string(psFunction) + ": Running execute query.",
                         nullptr,
                         m_pTraceLogger,
                         isReadOnlyStatement(statement.units()),
                         [this, &statement] { writeExecuteRequest(statement, true); },
                         [this] {
                             auto pHandler = std::make_unique<XMLATabularResponseHandler>(m_converter, m_pRequestContext);
                             pHandler->m_pInterruptFlag = &m_bCancelled;
                             return std::unique_ptr<XMLARowsetHandler>(std::move(pHandler));
                         },
                         pReceiver};
}

XMLARowset* XMLAConnector::executeTabular(const I18NString& statement) {
    std::unique_ptr<XMLARowset> pRowset;
    runRowsetRequest(tabularRequest(statement, nullptr, "XMLAConnector::executeTabular"),
                     [&](XMLARowsetHandler& handler) { pRowset = std::make_unique<XMLARowset>(handler.takeResultArray()); });
    return pRowset.release();
}

void XMLAConnector::executeTabularStreaming(const I18NString& statement, XMLARowsetReceiver& receiver) {
    runRowsetRequest(tabularRequest(statement, &receiver, "XMLAConnector::executeTabularStreaming"), nullptr);
}
