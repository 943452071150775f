// Explicit sessions against the scripted server: the headers that begin, carry and end a
// session on the wire, a new session for a request that reads when the server lost the old one,
// the session ids a request could not send back, and the session's Cancel sent over a second
// connection while a long answer streams.
#include "integration/ConnectorTestSupport.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const SELECT = "SELECT {[Measures].[Unit Sales]} ON COLUMNS FROM [Sales]";
// Carries no SessionId, since the server assigns the id in its answer. It is a std::string so that
// literals can be joined to it with +.
const std::string BEGIN_HEADER = "<BeginSession xmlns=\"urn:schemas-microsoft-com:xml-analysis\" mustUnderstand=\"1\"/>";

// sId goes in unescaped, which holds for the ids s-1 and s-2 that the tests pass.
std::string sessionHeader(const char* psBlock, const std::string& sId) {
    return std::string("<") + psBlock + " xmlns=\"urn:schemas-microsoft-com:xml-analysis\" SessionId=\"" + sId +
           "\" mustUnderstand=\"1\"/>";
}

// The bodies of every request after connect's data-sources lookup.
std::vector<std::string> bodiesAfterConnect(const TestHttpServer& server) {
    std::vector<std::string> vBodies;
    for (const RecordedRequest& request : server.requests()) vBodies.push_back(request.sBody);
    // After this, index 0 is the first request the test itself caused. The check is needed because
    // erasing at the begin of an empty vector is undefined.
    if (!vBodies.empty()) vBodies.erase(vBodies.begin());
    return vBodies;
}

void discoverCubes(XMLAConnector& connector) {
    XMLADiscoverQuery query(XMLADiscoverCubes);
    ASSERT_NE(connector.discover(query, 0), nullptr);
}

// The requests a lost session may be renewed for.
enum class Request { Discover, Execute, Tabular };

// psStatement is read for Execute and Tabular alone; the Discover cases pass null.
void runReading(XMLAConnector& connector, Request eRequest, const char* psStatement) {
    if (eRequest == Request::Discover) {
        discoverCubes(connector);
    } else if (eRequest == Request::Execute) {
        std::unique_ptr<XMLADataset> pDataset(connector.execute(I18NString(psStatement), 0));
        ASSERT_NE(pDataset, nullptr);
    } else {
        std::unique_ptr<XMLARowset> pRowset(connector.executeTabular(I18NString(psStatement)));
        ASSERT_NE(pRowset, nullptr);
    }
}

}  // namespace

TEST(ConnectorSessionTest, TheSessionIsBegunCarriedByEveryRequestAndEnded) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/session", logger);
    EXPECT_EQ(pConnector->getSessionId(), "");
    pConnector->beginSession();
    EXPECT_EQ(pConnector->getSessionId(), "s-1");
    // The refused call must leave the session as it was: the requests below still carry s-1.
    expectAssert([&] { pConnector->beginSession(); }, "A session was already begun");
    discoverCubes(*pConnector);
    std::unique_ptr<XMLADataset> pDataset(pConnector->execute(I18NString(SELECT), 0));
    ASSERT_NE(pDataset, nullptr);
    pConnector->endSession();
    EXPECT_EQ(pConnector->getSessionId(), "");
    pConnector->endSession();
    discoverCubes(*pConnector);

    const std::vector<std::string> vBodies = bodiesAfterConnect(server);
    // Seven calls give five requests: begin, discover, execute, end, discover. The second
    // beginSession and the second endSession send nothing.
    ASSERT_EQ(vBodies.size(), 5u);
    EXPECT_NE(vBodies[0].find("<SOAP-ENV:Header>" + BEGIN_HEADER + "</SOAP-ENV:Header>"), std::string::npos)
        << vBodies[0];
    // beginSession has no request type of its own; its header rides on a data-sources discover.
    EXPECT_NE(vBodies[0].find("<RequestType>DISCOVER_DATASOURCES</RequestType>"), std::string::npos);
    for (size_t n : {1u, 2u}) {
        EXPECT_NE(vBodies[n].find(sessionHeader("Session", "s-1")), std::string::npos) << vBodies[n];
    }
    EXPECT_NE(vBodies[3].find(sessionHeader("EndSession", "s-1")), std::string::npos) << vBodies[3];
    // The bare word also matches BeginSession and EndSession, so no session header of any kind may
    // be left.
    EXPECT_EQ(vBodies[4].find("Session"), std::string::npos) << vBodies[4];
}

// A request that reads is sent once more in a new session; a server that loses that one too
// gets no third session, and its fault is raised.
TEST(ConnectorSessionTest, AReadingRequestBeginsANewSessionOnceWhenTheServerLostItsSession) {
    struct Case {
        const char* psName;
        Request eRequest;
        const char* psStatement;
        const char* psOptions;
        // Kept apart from bSucceeds because a renewed request can still fail: with expire=all the
        // second session is lost too, so the id has moved on to s-2 and the fault is raised all
        // the same.
        bool bRenewed;
        bool bSucceeds;
    };
    const char* const psUpdate = "UPDATE CUBE [Sales] SET ([Measures].[Unit Sales]) = 1";
    // expire=1 loses the first session and lets the next one live, expire=all loses both. The
    // tabular cases add execute= so that the server answers with a rowset.
    const Case vCases[] = {
        {"discover", Request::Discover, nullptr, "expire=1", true, true},
        {"select", Request::Execute, SELECT, "expire=1", true, true},
        {"a statement that changes data", Request::Execute, psUpdate, "expire=1", false, false},
        {"tabular select", Request::Tabular, SELECT, "expire=1&execute=handmade/execute_tabular_types.xml", true, true},
        {"tabular statement that changes data", Request::Tabular, psUpdate,
         "expire=1&execute=handmade/execute_tabular_types.xml", false, false},
        {"discover, every session lost", Request::Discover, nullptr, "expire=all", true, false},
        {"select, every session lost", Request::Execute, SELECT, "expire=all", true, false},
        {"tabular select, every session lost", Request::Tabular, SELECT,
         "expire=all&execute=handmade/execute_tabular_types.xml", true, false},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.psName);
        // A fresh server for each case starts the ids at s-1 again, which the checks below rely
        // on.
        TestHttpServer server;
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectTo(server, std::string("/session?") + c.psOptions, logger);
        pConnector->beginSession();
        const auto run = [&] { runReading(*pConnector, c.eRequest, c.psStatement); };
        if (c.bSucceeds) {
            run();
        } else {
            const VexException e = expectVexException(run, QUILLET_ERROR_SOAP_FAULT);
            EXPECT_NE(std::string(e.what()).find("The session has expired"), std::string::npos) << e.what();
        }
        EXPECT_EQ(pConnector->getSessionId(), c.bRenewed ? "s-2" : "s-1");
        // One line at most, also with expire=all: the loss of the second session is not followed
        // by another renewal.
        EXPECT_EQ(logger.linesStartingWith("XMLAConnector: The server lost session ").size(), c.bRenewed ? 1u : 0u);
        const std::vector<std::string> vBodies = bodiesAfterConnect(server);
        // Renewed: begin, request, begin, request. Not renewed: begin, request, and the fault ends
        // it.
        ASSERT_EQ(vBodies.size(), c.bRenewed ? 4u : 2u);
        EXPECT_NE(vBodies[1].find(sessionHeader("Session", "s-1")), std::string::npos);
        if (c.bRenewed) {
            EXPECT_NE(vBodies[2].find(BEGIN_HEADER), std::string::npos);
            EXPECT_NE(vBodies[3].find(sessionHeader("Session", "s-2")), std::string::npos);
            // The requests are compared from the SOAP body on, since the headers before it differ
            // in the session id: the repeated request must ask for exactly the same.
            EXPECT_EQ(vBodies[3].substr(vBodies[3].find("<SOAP-ENV:Body>")),
                      vBodies[1].substr(vBodies[1].find("<SOAP-ENV:Body>")));
        }
    }
}

TEST(ConnectorSessionTest, ASessionIdThatNoRequestCouldCarryFailsBeginSession) {
    // The id= option is sent as it stands inside the attribute's quotes.
    const char* const vPaths[] = {
        "/xmla",                                   // no Session header at all
        "/session?id=-",                           // empty
        "/session?id=a%20b",                       // a blank
        "/session?id=a%26amp%3Bb",                 // an ampersand once parsed
        "/session?id=%C3%A9t%C3%A9",               // beyond ASCII
        "/session?id=%0D%0AX-Injected%3A%201",     // a line break, a blank once the attribute is read
    };
    // All 257 characters are harmless in themselves, so the length is what makes this id fail.
    const std::string sLong = "/session?id=" + std::string(257, 'x');
    std::vector<std::string> vAll(std::begin(vPaths), std::end(vPaths));
    vAll.push_back(sLong);
    for (const std::string& sPath : vAll) {
        SCOPED_TRACE(sPath.substr(0, 40));
        TestHttpServer server;
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectTo(server, sPath, logger);
        expectVexException([&] { pConnector->beginSession(); }, QUILLET_ERROR_MALFORMED_RESPONSE);
        EXPECT_EQ(pConnector->getSessionId(), "");
        discoverCubes(*pConnector);
        // A refused id leaves no trace: the next request goes out without any session header, and
        // it succeeds.
        EXPECT_EQ(server.lastRequest().sBody.find("Session"), std::string::npos);
    }
}

TEST(ConnectorSessionTest, CancelWithinASessionSendsTheSessionsCancelOnASecondConnection) {
    for (const bool bSession : {true, false}) {
        SCOPED_TRACE(bSession ? "within a session" : "without a session");
        TestHttpServer server;
        CapturingLogger logger;
        // About 5 MiB in pieces of 64 KiB every 20 ms: more than a second of streaming.
        std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/session?large=5&drip=65536%3A20", logger);
        if (bSession) pConnector->beginSession();
        // nCode needs no atomic, since the test reads it after the join; bEnded is polled while
        // the thread runs and does. nCode stays 0 if execute returns normally.
        int nCode = 0;
        std::atomic<bool> bEnded{false};
        std::thread request([&] {
            try {
                std::unique_ptr<XMLADataset> pDataset(pConnector->execute(I18NString(SELECT), 0));
            } catch (const VexException& e) {
                nCode = e.getCode();
            }
            bEnded = true;
        });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // 200000 bytes are a little more than three pieces of 65536 (196608) and far from the 5
        // MiB of the whole, so the cancel falls in mid-answer. bEnded and the 30 seconds keep the
        // wait from hanging if the answer stops short.
        while (!bEnded && pConnector->getBytesReceived() < 200000 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pConnector->setCancelled(1);
        // The join comes before any assertion: an ASSERT that returned with the thread still
        // joinable would end the program in the thread's destructor, and nCode is not ready
        // earlier.
        request.join();
        EXPECT_EQ(nCode, -5) << "the execute was not cancelled";

        // A copy that must live to the end of the pass: execute and the pointers in vCancels refer
        // into it.
        const std::vector<RecordedRequest> vRequests = server.requests();
        ASSERT_GE(vRequests.size(), 2u);
        // These indexes count connect's lookup as 0. With a session, the begin is 1 and the
        // execute 2; without one, the execute is 1.
        const RecordedRequest& execute = vRequests[bSession ? 2 : 1];
        EXPECT_NE(execute.sBody.find("<Statement>"), std::string::npos);
        std::vector<const RecordedRequest*> vCancels;
        for (const RecordedRequest& recorded : vRequests) {
            if (recorded.sBody.find("<Cancel ") != std::string::npos) vCancels.push_back(&recorded);
        }
        // Without a session there is no id a Cancel could name, yet the execute has still ended
        // with -5.
        if (!bSession) {
            EXPECT_TRUE(vCancels.empty());
            continue;
        }
        ASSERT_EQ(vCancels.size(), 1u);
        // The execute's connection is still taken up by its answer, so the Cancel has to travel on
        // another one.
        EXPECT_NE(vCancels[0]->nConnection, execute.nConnection);
        EXPECT_NE(vCancels[0]->sBody.find(sessionHeader("Session", "s-1")), std::string::npos);
        EXPECT_NE(vCancels[0]->sBody.find("<Command><Cancel xmlns=\"http://schemas.microsoft.com/analysisservices/"
                                          "2003/engine\"><SessionID>s-1</SessionID></Cancel></Command>"),
                  std::string::npos)
            << vCancels[0]->sBody;
        EXPECT_TRUE(logger.holds("XMLAConnector::sendSessionCancel: The server took the session's Cancel."));
        // The connector serves on within its session.
        discoverCubes(*pConnector);
        EXPECT_NE(server.lastRequest().sBody.find(sessionHeader("Session", "s-1")), std::string::npos);
        EXPECT_EQ(pConnector->getSessionId(), "s-1");
    }
}
