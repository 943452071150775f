// Many connectors at once, each on a thread of its own, against the Mondrian server and the
// scripted server, while another thread cancels their requests at random moments and some
// requests stall past their time limit: every request ends in its correct result, the
// cancelled exception or, for a stall, the time-out, and nothing else. Start-up and
// shut-down are called from many threads while requests run.
#include "integration/ConnectorTestSupport.h"
#include "integration/MondrianServer.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int QUERY_CANCELLED = -5;
// Far above what a request takes on a loaded machine; a request that hangs fails instead.
constexpr int NORMAL_LIMIT_SECONDS = 60;

// Thousands of requests on many threads: their lines would only slow them down.
struct QuietLogger : public CapturingLogger {
    QuietLogger() { m_nTraceEnabled = 0; }
};

// Every cell of a rowset as text, row by row.
std::string textOf(XMLARowset& rowset) {
    std::string sText;
    for (unsigned nRow = 0; nRow < rowset.rowCount(); ++nRow) {
        for (unsigned nColumn = 0; nColumn < rowset.columnCount(); ++nColumn) {
            I18NString value;
            rowset.stringFromRowColumn(nRow, static_cast<int>(nColumn), value);
            sText += value.toUTF8() + "|";
        }
        sText += "\n";
    }
    return sText;
}

std::string textOf(XMLADataset& dataset) {
    std::string sText;
    for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) {
        sText += "axis " + std::to_string(nAxis) + ": " + std::to_string(dataset.m_pEdgeInfo[nAxis].m_nTupleCount) +
                 " tuples\n" + textOf(dataset.m_pAxisRowsets[nAxis]);
    }
    return sText + "cells\n" + textOf(*dataset.m_pCellRowset);
}

// One kind of request a worker sends; the statement is null for a Discover of the cubes.
struct Request {
    const char* psStatement;
    std::string sExpected;
};

std::string run(XMLAConnector& connector, const Request& request) {
    if (request.psStatement == nullptr) {
        XMLADiscoverQuery query(XMLADiscoverCubes);
        return textOf(*connector.discover(query, 0));
    }
    std::unique_ptr<XMLADataset> pDataset(connector.execute(I18NString(request.psStatement), 0));
    return textOf(*pDataset);
}

std::unique_ptr<XMLAConnector> mondrianConnector(CapturingLogger& logger) {
    auto pConnector = std::make_unique<XMLAConnector>(0);
    pConnector->setServerAddress(I18NString("http://127.0.0.1"));
    pConnector->setPortText(I18NString(std::to_string(MondrianServer::shared().port())));
    pConnector->setPath(MondrianServer::s_psPath);
    pConnector->setCatalog(I18NString(MondrianServer::s_psCatalog));
    pConnector->setTraceLogger(&logger);
    pConnector->setConnectionLogger(&logger);
    pConnector->connect(0, 0, 0);
    return pConnector;
}

// The requests of one server with their answers as one connector alone receives them.
std::vector<Request> expectedAnswers(XMLAConnector& connector, std::vector<const char*> vStatements) {
    std::vector<Request> vRequests;
    for (const char* psStatement : vStatements) {
        vRequests.push_back({psStatement, std::string()});
        vRequests.back().sExpected = run(connector, vRequests.back());
    }
    return vRequests;
}

struct Tally {
    std::atomic<int> nCorrect{0};
    std::atomic<int> nCancelled{0};
    std::atomic<int> nTimedOut{0};
    std::atomic<int> nServerFaults{0};
    std::atomic<int> nStalls{0};
    std::mutex wrongMutex;
    std::vector<std::string> vWrong;

    void wrong(const std::string& sWhat) {
        std::lock_guard<std::mutex> lock(wrongMutex);
        vWrong.push_back(sWhat);
    }
};

// Mondrian's sample server, under concurrent requests, now and then loses track of its own
// server instance ("No server instance has id ...") and answers that request with one of these
// two faults; the connector reports them faithfully, so they are counted, not failed.
bool isMondrianRaceFault(const VexException& e) {
    const std::string sText = e.what();
    return e.getCode() == QUILLET_ERROR_SOAP_FAULT && (sText.find("SOAP-ENV:Server.00HSBE02") != std::string::npos ||
                                                       sText.find("SOAP-ENV:Server.00HSBB01") != std::string::npos);
}

// Runs one request and files its outcome: a stall may only time out or be cancelled, any
// other request may only give its expected answer or be cancelled (or, on Mondrian, meet the
// server's own race).
void runAndTally(XMLAConnector& connector, const Request& request, bool bStall, bool bMondrian, Tally& tally) {
    try {
        const std::string sAnswer = run(connector, request);
        if (bStall) {
            tally.wrong("a stalled request returned an answer");
        } else if (sAnswer == request.sExpected) {
            ++tally.nCorrect;
        } else {
            tally.wrong("wrong answer:\n" + sAnswer + "\nexpected:\n" + request.sExpected);
        }
    } catch (const VexException& e) {
        if (e.getCode() == QUERY_CANCELLED) {
            ++tally.nCancelled;
        } else if (bStall && e.getCode() == QUILLET_ERROR_QUERY_TIMEOUT) {
            ++tally.nTimedOut;
        } else if (bMondrian && isMondrianRaceFault(e)) {
            ++tally.nServerFaults;
        } else {
            tally.wrong(e.what());
        }
    } catch (const BrimThrowable& e) {
        tally.wrong(e.what());
    } catch (...) {
        tally.wrong("an exception of no library type");
    }
}

TEST(ConnectorConcurrency, SixteenConnectorsUnderCancelsAndTimeLimits) {
    constexpr int WORKERS = 16;
    constexpr int REQUESTS = 200;
    // On the scripted server, every STALL_EVERY-th request stalls past a one-second limit.
    constexpr int STALL_EVERY = 40;

    TestHttpServer server;
    QuietLogger logger;
    std::unique_ptr<XMLAConnector> pMondrian = mondrianConnector(logger);
    const std::vector<Request> vMondrianRequests = expectedAnswers(
        *pMondrian, {"SELECT {[Measures].[Unit Sales], [Measures].[Store Sales], [Measures].[Profit]} ON COLUMNS "
                     "FROM [Sales]",
                     "SELECT {[Measures].[Unit Sales]} ON COLUMNS, {[Product].[Beverages].[Caf\xC3\xA9 Cr\xC3\xA8me]} "
                     "ON ROWS FROM [Sales] WHERE ([Store].[Switzerland].[Z\xC3\xBCrich])",
                     nullptr});
    // The answers Mondrian gave one connector alone match the totals it computed by SQL.
    std::unique_ptr<XMLADataset> pTotals(pMondrian->execute(I18NString(vMondrianRequests[0].psStatement), 0));
    const int nValue = pTotals->m_pCellRowset->getColumnIndex(I18NString("VALUE"));
    ASSERT_GE(nValue, 0);
    const char* const vTotals[] = {"[Measures].[Unit Sales]", "[Measures].[Store Sales]", "[Measures].[Profit]"};
    for (unsigned nCell = 0; nCell < 3; ++nCell) {
        EXPECT_EQ(pTotals->m_pCellRowset->float64FromRowColumn(nCell, nValue),
                  std::stod(MondrianServer::shared().reference(vTotals[nCell])));
    }
    std::unique_ptr<XMLAConnector> pScripted = connectTo(server, "/xmla?perrequest=1", logger);
    const std::vector<Request> vScriptedRequests = expectedAnswers(*pScripted, {"SELECT FROM [Sales]", nullptr});

    // Even workers talk to Mondrian, odd ones to the scripted server.
    std::vector<std::unique_ptr<XMLAConnector>> vConnectors(WORKERS);
    for (int n = 0; n < WORKERS; ++n) {
        vConnectors[n] = n % 2 == 0 ? mondrianConnector(logger) : connectTo(server, "/xmla?perrequest=1", logger);
        vConnectors[n]->setMaxQueryTimeout(NORMAL_LIMIT_SECONDS);
    }

    Tally tally;
    std::atomic<int> nRunning{WORKERS};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> vWorkers;
    for (int n = 0; n < WORKERS; ++n) {
        vWorkers.emplace_back([&, n] {
            XMLAConnector& connector = *vConnectors[n];
            const std::vector<Request>& vRequests = n % 2 == 0 ? vMondrianRequests : vScriptedRequests;
            for (int i = 0; i < REQUESTS; ++i) {
                const bool bStall = n % 2 == 1 && i % STALL_EVERY == STALL_EVERY - 1;
                if (bStall) {
                    ++tally.nStalls;
                    connector.setRequestId("hang=status");
                    connector.setMaxQueryTimeout(1);
                }
                runAndTally(connector, vRequests[i % vRequests.size()], bStall, n % 2 == 0, tally);
                if (bStall) {
                    connector.setRequestId(std::string());
                    connector.setMaxQueryTimeout(NORMAL_LIMIT_SECONDS);
                }
            }
            --nRunning;
        });
    }
    std::thread canceller([&] {
        std::mt19937 random(20261224);
        std::uniform_int_distribution<int> worker(0, WORKERS - 1);
        std::uniform_int_distribution<int> pause(20, 100);
        while (nRunning.load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            vConnectors[worker(random)]->setCancelled(1);
        }
    });
    for (std::thread& thread : vWorkers) thread.join();
    canceller.join();
    const double nSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(tally.vWrong.empty()) << tally.vWrong.size() << " wrong outcomes, the first: " << tally.vWrong[0];
    EXPECT_EQ(tally.nCorrect + tally.nCancelled + tally.nTimedOut + tally.nServerFaults, WORKERS * REQUESTS);
    EXPECT_LE(tally.nServerFaults.load(), WORKERS * REQUESTS / 200);
    EXPECT_GT(tally.nCancelled.load(), 0);
    EXPECT_GT(tally.nTimedOut.load(), 0);
    EXPECT_LE(tally.nTimedOut.load(), tally.nStalls.load());
    RecordProperty("correct", tally.nCorrect.load());
    RecordProperty("cancelled", tally.nCancelled.load());
    RecordProperty("timed_out", tally.nTimedOut.load());
    RecordProperty("server_faults", tally.nServerFaults.load());
    RecordProperty("seconds", std::to_string(nSeconds));

    // Every connector goes on serving requests after its cancels and time-outs.
    Tally after;
    for (int n = 0; n < WORKERS; ++n) {
        vConnectors[n]->setCancelled(0);
        runAndTally(*vConnectors[n], (n % 2 == 0 ? vMondrianRequests : vScriptedRequests)[0], false, n % 2 == 0, after);
    }
    EXPECT_TRUE(after.vWrong.empty()) << after.vWrong[0];
    EXPECT_EQ(after.nCorrect + after.nServerFaults, WORKERS);
}

// Start-up and shut-down pairs from many threads at once, while other threads, each holding a
// start-up of its own, run requests: the reference count never drops to zero under them.
TEST(ConnectorConcurrency, StartUpAndShutDownFromManyThreadsWhileRequestsRun) {
    constexpr int CYCLERS = 16;
    constexpr int CYCLES = 200;
    constexpr int WORKERS = 8;
    constexpr int REQUESTS = 50;

    TestHttpServer server;
    QuietLogger logger;
    std::unique_ptr<XMLAConnector> pReference = connectTo(server, "/xmla", logger);
    const std::vector<Request> vRequests = expectedAnswers(*pReference, {"SELECT FROM [Sales]", nullptr});

    Tally tally;
    std::atomic<bool> bGo{false};
    std::vector<std::thread> vThreads;
    for (int n = 0; n < CYCLERS; ++n) {
        vThreads.emplace_back([&] {
            while (!bGo.load()) std::this_thread::yield();
            for (int i = 0; i < CYCLES; ++i) {
                EXPECT_EQ(QuilletInitialize(), 1);
                EXPECT_EQ(QuilletTerminate(), 1);
            }
        });
    }
    for (int n = 0; n < WORKERS; ++n) {
        vThreads.emplace_back([&] {
            while (!bGo.load()) std::this_thread::yield();
            EXPECT_EQ(QuilletInitialize(), 1);
            {
                std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
                for (int i = 0; i < REQUESTS; ++i) {
                    runAndTally(*pConnector, vRequests[i % vRequests.size()], false, false, tally);
                }
            }
            EXPECT_EQ(QuilletTerminate(), 1);
        });
    }
    bGo.store(true);
    for (std::thread& thread : vThreads) thread.join();

    EXPECT_TRUE(tally.vWrong.empty()) << tally.vWrong.size() << " wrong outcomes, the first: " << tally.vWrong[0];
    EXPECT_EQ(tally.nCorrect.load(), WORKERS * REQUESTS);
    // The program's own start-up still holds: a new connector works.
    std::unique_ptr<XMLAConnector> pAfter = connectTo(server, "/xmla", logger);
    EXPECT_EQ(run(*pAfter, vRequests[1]), vRequests[1].sExpected);
}

// A host that asks for a cancel and clears the flag again straight after: a request the flag
// stopped mid-parse ends cancelled even when the flag reads 0 by the time the parse has
// unwound, and never hands over the part it had read.
TEST(ConnectorConcurrency, CancelClearedAgainAtOnceNeverPassesAPartialAnswer) {
    TestHttpServer server;
    QuietLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
    const Request request{"SELECT FROM [Sales]", std::string()};
    const std::string sExpected = run(*pConnector, request);
    std::atomic<bool> bStop{false};
    std::thread toggler([&] {
        while (!bStop.load()) {
            pConnector->setCancelled(1);
            pConnector->setCancelled(0);
            // A pause as long as a request or so: requests stopped at every point of their
            // course, not only at the first check.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::string> vWrong;
    for (int nRun = 0; nRun < 300; ++nRun) {
        try {
            const std::string sAnswer = run(*pConnector, request);
            if (sAnswer != sExpected) vWrong.push_back(sAnswer);
        } catch (const VexException& e) {
            if (e.getCode() != QUERY_CANCELLED) vWrong.push_back(e.what());
        } catch (const std::exception& e) {
            vWrong.push_back(e.what());
        }
    }
    bStop.store(true);
    toggler.join();
    EXPECT_EQ(vWrong.size(), 0u) << "the first:\n" << (vWrong.empty() ? std::string() : vWrong.front());
}

}  // namespace
