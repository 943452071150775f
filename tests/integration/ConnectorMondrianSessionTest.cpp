// An explicit session with the sample Mondrian server: begun, used by Discover and Execute
// requests whose answers echo its id, and ended; the next session gets an id of its own. A
// cancel within the session sends the session's Cancel, which Mondrian refuses: the request is
// cancelled all the same, and the session serves on.
#include "integration/ConnectorMondrianSupport.h"

#include "quillet/platform/trace/VexException.h"

#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

// Runs the whole life of a session once per mode, each on a connection of its own. The logged
// exchange is checked after each step, before the next request is sent.
TEST(ConnectorMondrianSessionTest, ASessionIsBegunEchoedByEveryAnswerWithinItAndEnded) {
    for (MondrianMode eMode : MONDRIAN_MODES) {
        SCOPED_TRACE(modeName(eMode));
        MondrianConnection connection(eMode);
        XMLAConnector& connector = connection.connector();

        connector.beginSession();
        // A copy, because endSession empties the connector's id, while the old one is still needed
        // to check the EndSession header and to compare with the second session's id.
        const std::string sId = connector.getSessionId();
        ASSERT_FALSE(sId.empty());
        const std::string sIdAttribute = "SessionId=\"" + sId + "\"";
        // The begin request carries no id yet; the id appears first in the answer, which is where
        // the attribute is expected.
        connection.expectLoggedExchange(
            "<BeginSession xmlns=\"urn:schemas-microsoft-com:xml-analysis\" mustUnderstand=\"1\"/>", sIdAttribute);

        XMLADiscoverQuery cubes(XMLADiscoverCubes);
        XMLARowset* pCubes = connector.discover(cubes, 0);
        ASSERT_NE(pCubes, nullptr);
        EXPECT_GT(pCubes->rowCount(), 0);
        // The same text is expected twice: the request sends the id and the answer echoes it.
        connection.expectLoggedExchange(sIdAttribute, sIdAttribute);

        std::unique_ptr<XMLADataset> pDataset(connector.execute(
            I18NString("SELECT {[Measures].[Unit Sales], [Measures].[Profit]} ON COLUMNS FROM [Sales]"), 0));
        ASSERT_NE(pDataset, nullptr);
        expectCellsMatchReferences(*pDataset, {"2"});
        connection.expectLoggedExchange(sIdAttribute, sIdAttribute);

        connector.endSession();
        EXPECT_EQ(connector.getSessionId(), "");
        // The end still names the session it closes, though the connector has dropped the id by
        // now. A DiscoverResponse as the answer shows that the header travels with a Discover
        // request.
        connection.expectLoggedExchange("<EndSession xmlns=\"urn:schemas-microsoft-com:xml-analysis\" " + sIdAttribute,
                                        "<cxmla:DiscoverResponse");

        connector.beginSession();
        EXPECT_NE(connector.getSessionId(), sId);
        connection.expectLoggedExchange("<BeginSession ", "SessionId=\"" + connector.getSessionId() + "\"");
        connector.endSession();
        connection.expectLoggedExchange("<EndSession ", "<cxmla:DiscoverResponse");
    }
}

TEST(ConnectorMondrianSessionTest, CancelWithinASessionIsRefusedByMondrianAndTheRequestIsCancelledAllTheSame) {
    MondrianConnection connection(MondrianMode::Streaming);
    XMLAConnector& connector = connection.connector();
    connector.beginSession();
    // A plain int will do: the request thread writes it and this thread reads it only after join.
    // bEnded is atomic because it is polled while that thread still runs.
    int nCode = 0;
    std::atomic<bool> bEnded{false};
    std::thread request([&] {
        try {
            // Some 400,000 cells, which keep Mondrian busy for seconds.
            std::unique_ptr<XMLADataset> pDataset(connector.execute(
                I18NString("SELECT CrossJoin({[Measures].[Unit Sales], [Measures].[Store Sales]}, "
                           "CrossJoin([Product].[Product].Members, [Time].[Month].Members)) ON COLUMNS, "
                           "[Customer].[Customer].Members ON ROWS FROM [Sales]"),
                0));
        } catch (const VexException& e) {
            // Stays 0 if the execute runs to its end, so the check for -5 below then fails.
            nCode = e.getCode();
        }
        bEnded = true;
    });
    // Waits for the trace line that tells the request has been posted, so that the cancel meets a
    // running execute. An execute that ended early or 30 seconds without the line also end the
    // wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!bEnded && !connection.logger().holds("Elapsed time to post SOAP request was ") &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    connector.setCancelled(1);
    // Has to come before nCode is read and before the ASSERT below, which may leave the test:
    // destroying a thread that is still joinable ends the process.
    request.join();
    EXPECT_EQ(nCode, -5) << "the execute was not cancelled";
    EXPECT_TRUE(connection.logger().holds("XMLAConnector::sendSessionCancel: The session's Cancel failed: "));

    // No new session is begun here, so this Discover runs in the one whose Cancel was refused.
    XMLADiscoverQuery cubes(XMLADiscoverCubes);
    ASSERT_NE(connector.discover(cubes, 0), nullptr);
    connector.endSession();
}
