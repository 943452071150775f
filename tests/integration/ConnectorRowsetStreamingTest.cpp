// discoverStreaming and executeTabularStreaming against the scripted server: the rows reach the
// host's receiver as they are read, a receiver may stop the request, a fault after the rows
// reaches the host as an error, and a request whose rows were partly handed over is never sent
// again after a broken connection, where the stored form asks for the answer anew.
#include "integration/ConnectorTestSupport.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/results/XMLARowsetReceiver.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>

namespace {

const char g_sSelect[] = "SELECT FROM [Sales]";

// Counts what it is handed; the receiver stops after nStopAfter rows.
class CountingRowReceiver : public XMLARowsetReceiver {
public:
    bool receiveColumns(const XMLAResultArray& columns) override {
        ++m_nColumnsCalls;
        m_nColumns = columns.columnCount();
        return true;
    }
    bool receiveRow(XMLARowView&) override {
        ++m_nRows;
        EXPECT_EQ(m_nColumnsCalls, 1);
        return m_nRows < m_nStopAfter;
    }
    void receiveEnd() override { ++m_nEnds; }

    size_t m_nStopAfter = std::numeric_limits<size_t>::max();
    int m_nColumnsCalls = 0;
    unsigned m_nColumns = 0;
    size_t m_nRows = 0;
    int m_nEnds = 0;
};

// The two rowset requests, each in its stored and its streamed form, with the scenario options
// that give it its answer.
struct RowsetKind {
    const char* psName;
    const char* psAnswer;
    const char* psFunction;
};
const RowsetKind g_vKinds[] = {
    {"discover", "discover=mondrian/03_mdschema_cubes.http", "XMLAConnector::discover"},
    {"executeTabular", "execute=handmade/execute_tabular_types.xml", "XMLAConnector::executeTabular"},
};

bool isDiscover(const RowsetKind& kind) { return std::string(kind.psName) == "discover"; }

std::unique_ptr<XMLAConnector> connectFor(const TestHttpServer& server, const RowsetKind& kind,
                                          CapturingLogger& logger, const std::string& sOptions = "", int nRetries = 0) {
    return connectTo(server, std::string("/xmla?") + kind.psAnswer + sOptions, logger, nRetries);
}

void runStreamed(XMLAConnector& connector, const RowsetKind& kind, XMLARowsetReceiver& receiver) {
    if (isDiscover(kind)) {
        XMLADiscoverQuery query(XMLADiscoverCubes);
        connector.discoverStreaming(query, receiver, 0);
    } else {
        connector.executeTabularStreaming(I18NString(g_sSelect), receiver);
    }
}

unsigned storedRowCount(XMLAConnector& connector, const RowsetKind& kind) {
    if (isDiscover(kind)) {
        XMLADiscoverQuery query(XMLADiscoverCubes);
        return connector.discover(query, 0)->rowCount();
    }
    return std::unique_ptr<XMLARowset>(connector.executeTabular(I18NString(g_sSelect)))->rowCount();
}

// Stopping ends the request as a cancel does; the connector goes on serving requests, and the
// next receiver is handed the columns, every row and the end.
TEST(ConnectorRowsetStreaming, AReceiverThatStopsEndsTheRequestAsCancelledTheNextGetsEveryRow) {
    for (const RowsetKind& kind : g_vKinds) {
        SCOPED_TRACE(kind.psName);
        TestHttpServer server;
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectFor(server, kind, logger);
        CountingRowReceiver stopping;
        stopping.m_nStopAfter = 1;
        expectVexException([&] { runStreamed(*pConnector, kind, stopping); }, QUILLET_ERROR_QUERY_CANCELLED);
        EXPECT_EQ(stopping.m_nRows, 1u);
        EXPECT_EQ(stopping.m_nEnds, 0);
        EXPECT_EQ(pConnector->isCancelled(), 0);

        CountingRowReceiver whole;
        runStreamed(*pConnector, kind, whole);
        EXPECT_EQ(whole.m_nColumnsCalls, 1);
        EXPECT_GT(whole.m_nColumns, 0u);
        EXPECT_EQ(whole.m_nRows, storedRowCount(*pConnector, kind));
        EXPECT_GT(whole.m_nRows, 1u);
        EXPECT_EQ(whole.m_nEnds, 1);
        EXPECT_TRUE(logger.holds(std::string(kind.psFunction) + "Streaming: Query succeeded."));
    }
}

// The host has the rows before it learns that the answer failed; it is told no end.
TEST(ConnectorRowsetStreaming, AFaultAfterTheRowsReachesTheHostAsTheError) {
    for (const char* psAnswer : {"discover=handmade/fault_after_rows.xml", "execute=handmade/fault_after_rows.xml"}) {
        const RowsetKind kind{psAnswer[0] == 'd' ? "discover" : "executeTabular", psAnswer, ""};
        SCOPED_TRACE(psAnswer);
        TestHttpServer server;
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectFor(server, kind, logger);
        CountingRowReceiver receiver;
        const VexException e =
            expectVexException([&] { runStreamed(*pConnector, kind, receiver); }, QUILLET_ERROR_SOAP_FAULT);
        EXPECT_NE(std::string(e.what()).find("late failure"), std::string::npos) << e.what();
        EXPECT_EQ(receiver.m_nRows, 1u);
        EXPECT_EQ(receiver.m_nEnds, 0);
    }
}

// The answer breaks off after its first row: the stored form reads the answer again on a new
// connection, while a streamed request that had handed the row over raises the break, so that
// the host never sees a row twice.
TEST(ConnectorRowsetStreaming, ABrokenConnectionAfterTheRowsIsNotRetried) {
    for (const RowsetKind& kind : g_vKinds) {
        for (const bool bStreamed : {false, true}) {
            SCOPED_TRACE(std::string(kind.psName) + (bStreamed ? " streamed" : " stored"));
            TestHttpServer server;
            CapturingLogger logger;
            CapturingLogger connection;
            std::unique_ptr<XMLAConnector> pConnector = connectFor(server, kind, logger, "&cut=%3C%2Frow%3E&first=1", 2);
            pConnector->setConnectionLogger(&connection);
            if (bStreamed) {
                CountingRowReceiver receiver;
                EXPECT_THROW(runStreamed(*pConnector, kind, receiver), PloverException);
                EXPECT_EQ(receiver.m_nRows, 1u);
                EXPECT_EQ(receiver.m_nEnds, 0);
                const std::string sLine =
                    std::string("XMLAConnector::") + kind.psName + ": Not retrying: part of the answer was handed over.";
                EXPECT_TRUE(logger.holds(sLine) || connection.holds(sLine));
            } else {
                EXPECT_GT(storedRowCount(*pConnector, kind), 1u);
            }
            EXPECT_EQ(queryRequests(server).size(), bStreamed ? 1u : 2u);
        }
    }
}

}  // namespace
