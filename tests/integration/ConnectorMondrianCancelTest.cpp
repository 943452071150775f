// Cancelling a long Mondrian Execute from another thread. Mondrian computes the whole answer
// before it sends the first byte, so the cancel arrives while the connector waits for the
// answer's status line: the socket's wake-up must end that wait at once, and the same connector
// must then serve the next request in full.
#include "integration/ConnectorMondrianSupport.h"

#include "quillet/platform/trace/VexException.h"
#include "quillet/results/XMLADataset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// 800 customers by 11 products, 24 months and two measures: 422,400 cells, which keep Mondrian
// busy for seconds.
const char* const LONG_STATEMENT =
    "SELECT CrossJoin({[Measures].[Unit Sales], [Measures].[Store Sales]}, "
    "CrossJoin([Product].[Product].Members, [Time].[Month].Members)) ON COLUMNS, "
    "[Customer].[Customer].Members ON ROWS FROM [Sales]";
const char* const POSTED_LINE = "Elapsed time to post SOAP request was ";
// How long the test lets the connector wait for the answer before it cancels: far less than
// Mondrian needs for the statement, long enough to be past the checks made before the wait.
constexpr auto WAIT_BEFORE_CANCEL = std::chrono::milliseconds(200);
constexpr auto CANCEL_BOUND = std::chrono::milliseconds(100);
constexpr int CANCELLED_CODE = -5;
constexpr unsigned CANCELLED_MESSAGE = 0xA2D44FF0;

// The outcome of one execute on the request thread.
struct Outcome {
    std::unique_ptr<XMLADataset> pDataset;
    int nCode = 0;
    std::string sCatalogue;
    unsigned nMessage = 0;
    std::string sOther;
    Clock::time_point ended;
};

}  // namespace

TEST(ConnectorMondrianCancelTest, CancelDuringALongExecuteStopsItAtOnceAndTheConnectorServesOn) {
    for (MondrianMode eMode : MONDRIAN_MODES) {
        SCOPED_TRACE(modeName(eMode));
        MondrianConnection connection(eMode);
        XMLAConnector& connector = connection.connector();

        Outcome outcome;
        std::atomic<bool> bEnded{false};
        std::thread request([&] {
            try {
                outcome.pDataset.reset(connector.execute(I18NString(LONG_STATEMENT), 0));
            } catch (const VexException& e) {
                outcome.nCode = e.getCode();
                if (!e.getMessages().empty()) {
                    outcome.sCatalogue = e.getMessages()[0].getCatalogue();
                    outcome.nMessage = e.getMessages()[0].getId();
                }
                outcome.sOther = e.what();
            } catch (const std::exception& e) {
                outcome.sOther = e.what();
            }
            outcome.ended = Clock::now();
            bEnded = true;
        });
        // Once the request is posted, Mondrian computes and the connector waits for its answer.
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
        while (!bEnded && !connection.logger().holds(POSTED_LINE) && Clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(connection.logger().holds(POSTED_LINE)) << "the request ended or hung before it was posted";
        std::this_thread::sleep_for(WAIT_BEFORE_CANCEL);
        const Clock::time_point cancelled = Clock::now();
        connector.setCancelled(1);
        request.join();

        ASSERT_EQ(outcome.pDataset, nullptr) << "Mondrian answered before the cancel: the statement is too short";
        EXPECT_EQ(outcome.nCode, CANCELLED_CODE) << outcome.sOther;
        EXPECT_EQ(outcome.sCatalogue, "Gorvmsgs");
        EXPECT_EQ(outcome.nMessage, CANCELLED_MESSAGE);
        const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(outcome.ended - cancelled);
        EXPECT_LT(latency, CANCEL_BOUND) << "the cancel took " << latency.count() << " ms";
        EXPECT_EQ(connector.isCancelled(), 0);
        EXPECT_TRUE(connection.logger().holds("XMLAConnector::doCancelQuery: The query was cancelled."));
        connection.expectLoggedExchange(LONG_STATEMENT, "The query was cancelled.");

        std::unique_ptr<XMLADataset> pNext(connector.execute(
            I18NString("SELECT {[Measures].[Unit Sales], [Measures].[Profit]} ON COLUMNS FROM [Sales]"), 0));
        ASSERT_NE(pNext, nullptr);
        expectCellsMatchReferences(*pNext, {"2"});
        connection.expectLoggedExchange("[Measures].[Profit]", "<cxmla:ExecuteResponse");
    }
}
