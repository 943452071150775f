// executeStreaming against the scripted server: the answer reaches the host's receiver as it is
// read, a receiver may stop it, a fault or a broken connection after the hand-over reaches the
// host as an error, and a request whose answer was partly handed over is never sent again.
#include "integration/ConnectorTestSupport.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADatasetReceiver.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace {

const char g_sSelect[] = "SELECT {[Measures].[Unit Sales]} ON 0 FROM [Sales]";

// Counts what it is handed; onCell runs for each cell, and the receiver stops after nStopAfter.
class CountingReceiver : public XMLADatasetReceiver {
public:
    bool receiveAxes(XMLADataset& axes) override {
        ++m_nAxesCalls;
        m_nAxisCount = axes.m_nAxisCount;
        return true;
    }
    bool receiveCell(unsigned, const XMLACellView& cell) override {
        ++m_nCells;
        const int nValue = cell.getColumnIndex("VALUE");
        if (nValue >= 0 && cell.getColumn(static_cast<unsigned>(nValue))->isNull() == 0) ++m_nValues;
        if (m_onCell) m_onCell();
        return m_nCells < m_nStopAfter;
    }
    void receiveEnd() override { ++m_nEnds; }

    size_t m_nStopAfter = std::numeric_limits<size_t>::max();
    std::function<void()> m_onCell;
    int m_nAxesCalls = 0;
    unsigned m_nAxisCount = 0;
    size_t m_nCells = 0;
    size_t m_nValues = 0;
    int m_nEnds = 0;
};

// Runs the statement into the receiver: the request must end with the error of that code after
// nCells cells, the receiver told no end.
VexException expectEndedEarly(XMLAConnector& connector, CountingReceiver& receiver, int nCode, size_t nCells) {
    const VexException e =
        expectVexException([&] { connector.executeStreaming(I18NString(g_sSelect), receiver, 0); }, nCode);
    EXPECT_EQ(receiver.m_nCells, nCells);
    EXPECT_EQ(receiver.m_nEnds, 0);
    return e;
}

TEST(ConnectorStreaming, HandsOverTheAxesEachCellAndTheEnd) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
    CountingReceiver receiver;
    pConnector->executeStreaming(I18NString(g_sSelect), receiver, 0);
    EXPECT_EQ(receiver.m_nAxesCalls, 1);
    EXPECT_EQ(receiver.m_nAxisCount, 3u);
    EXPECT_EQ(receiver.m_nCells, 30u);
    EXPECT_EQ(receiver.m_nValues, 30u);
    EXPECT_EQ(receiver.m_nEnds, 1);
    EXPECT_TRUE(logger.holds("XMLAConnector::executeStreaming: Query succeeded."));
}

// Stopping ends the request as a cancel does, and the connector goes on serving requests.
TEST(ConnectorStreaming, AReceiverThatStopsEndsTheRequestAsCancelled) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
    CountingReceiver stopping;
    stopping.m_nStopAfter = 2;
    expectEndedEarly(*pConnector, stopping, QUILLET_ERROR_QUERY_CANCELLED, 2);
    EXPECT_EQ(pConnector->isCancelled(), 0);

    CountingReceiver whole;
    pConnector->executeStreaming(I18NString(g_sSelect), whole, 0);
    EXPECT_EQ(whole.m_nCells, 30u);
    EXPECT_EQ(whole.m_nEnds, 1);
}

// The host has the cells before it learns that the answer failed; it is told no end.
TEST(ConnectorStreaming, AFaultAfterTheCellsReachesTheHostAsTheError) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector =
        connectTo(server, "/xmla?execute=handmade/execute_fault_after_cells.xml", logger);
    CountingReceiver receiver;
    const VexException e = expectEndedEarly(*pConnector, receiver, QUILLET_ERROR_SOAP_FAULT, 2);
    EXPECT_NE(std::string(e.what()).find("failed after the cells"), std::string::npos) << e.what();
}

// Another thread cancels while the first cell is being handed over: no further cell comes.
TEST(ConnectorStreaming, CancelFromAnotherThreadStopsTheHandOver) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
    CountingReceiver receiver;
    receiver.m_onCell = [&] {
        if (receiver.m_nCells == 1) std::thread([&] { pConnector->setCancelled(1); }).join();
    };
    expectEndedEarly(*pConnector, receiver, QUILLET_ERROR_QUERY_CANCELLED, 1);
}

// A server that sends its answer slowly (the colon of drip= is escaped: the address takes the
// last colon for its port): the time limit ends the request as it ends execute's, after the
// first cell, and the host is told no end.
TEST(ConnectorStreaming, TheTimeLimitEndsASlowHandOver) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla?large=1&drip=65536%3A400", logger);
    pConnector->setMaxQueryTimeout(1);
    CountingReceiver receiver;
    expectEndedEarly(*pConnector, receiver, QUILLET_ERROR_QUERY_TIMEOUT, 1);
    EXPECT_EQ(receiver.m_nAxesCalls, 1);
}

// The same break of the connection in the middle of a large answer: execute reads the answer
// again on a new connection, while a streamed request that had handed part of it over raises
// the break, so that the host never sees a cell twice.
TEST(ConnectorStreaming, ABrokenConnectionAfterTheHandOverIsNotRetried) {
    for (const bool bStreamed : {false, true}) {
        TestHttpServer server;
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla?large=1&reset=300000&first=1", logger, 2);
        CountingReceiver receiver;
        if (bStreamed) {
            EXPECT_THROW(pConnector->executeStreaming(I18NString(g_sSelect), receiver, 0), PloverException);
            EXPECT_EQ(receiver.m_nAxesCalls, 1);
            EXPECT_EQ(receiver.m_nEnds, 0);
            EXPECT_TRUE(logger.holds("XMLAConnector::execute: Not retrying: part of the answer was handed over."));
        } else {
            delete pConnector->execute(I18NString(g_sSelect), 0);
        }
        EXPECT_EQ(queryRequests(server).size(), bStreamed ? 1u : 2u) << (bStreamed ? "streamed" : "stored");
    }
}

}  // namespace
