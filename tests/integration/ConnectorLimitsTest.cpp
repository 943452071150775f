// The connector's time limits and cancel flag against the scripted test server: a stalled
// request ends at its limit, a cancel from another thread ends a wait or a parse at once, and
// either way the same connector serves its next request; connecting has a limit of its own,
// and an answer's header fields are bounded.
#include "integration/ConnectorTestSupport.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int QUERY_CANCELLED = -5;
const char* const EXECUTE_STATEMENT = "SELECT FROM [Sales]";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

unsigned discoverCubeRows(XMLAConnector& connector) {
    XMLADiscoverQuery query(XMLADiscoverCubes);
    return connector.discover(query, 0)->rowCount();
}

void runExecute(XMLAConnector& connector) {
    std::unique_ptr<XMLADataset> pDataset(connector.execute(I18NString(EXECUTE_STATEMENT), 0));
    ASSERT_NE(pDataset, nullptr);
    EXPECT_EQ(pDataset->m_nAxisCount, 3u);
}

// The code of the library or toolkit failure the call raised, 0 when it raised none.
int failureCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const BrimThrowable& e) {
        return e.getCode();
    }
    return 0;
}

// Bounds far above what the checks take, far below the stalls, so a loaded machine passes.
constexpr double PROMPT_SECONDS = 2.0;

TEST(ConnectorLimits, TimeLimitEndsAStalledRequestAndTheNextOneRuns) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla?stall=30000&first=1", logger);
    pConnector->setMaxQueryTimeout(1);
    const Clock::time_point start = Clock::now();
    expectVexException([&] { discoverCubeRows(*pConnector); }, QUILLET_ERROR_QUERY_TIMEOUT);
    const double nElapsed = secondsSince(start);
    EXPECT_GE(nElapsed, 1.0);
    EXPECT_LT(nElapsed, 1.0 + PROMPT_SECONDS);
    EXPECT_TRUE(logger.holds("XMLAConnector::doTimeoutQuery: The elapsed query time has exceeded 'MaxQueryTimeout'."));
    EXPECT_EQ(logger.linesStartingWith("XMLAConnector::discover: Query failed: ").size(), 1u);
    EXPECT_EQ(pConnector->isCancelled(), 0);
    EXPECT_EQ(discoverCubeRows(*pConnector), 2u);
}

// A server picks how many header fields it sends: they are taken in linear time, the time
// limit still ends a head that keeps coming, and a head without end is refused before it
// fills memory.
TEST(ConnectorLimits, HeaderFieldsAreBoundedAndTheTimeLimitRunsWhileTheyCome) {
    TestHttpServer server;
    const struct {
        const char* psCase;
        const char* psFillers;
        int nLimit;
        int nCode;
    } vCases[] = {
        {"many fields, then the answer", "5000%3A0", -1, 0},
        {"fields that keep coming slowly", "0%3A100", 1, QUILLET_ERROR_QUERY_TIMEOUT},
        {"fields without end", "0%3A0", 5, PLOVER_MALFORMED_ANSWER},
    };
    int nRun = 0;
    for (const auto& c : vCases) {
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectTo(
            server, "/xmla?first=1&run=" + std::to_string(++nRun) + "&fillers=" + c.psFillers, logger);
        pConnector->setMaxQueryTimeout(c.nLimit);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(failureCode([&] { EXPECT_EQ(discoverCubeRows(*pConnector), 2u) << c.psCase; }), c.nCode) << c.psCase;
        if (c.nLimit > 0) EXPECT_LT(secondsSince(start), c.nLimit + PROMPT_SECONDS) << c.psCase;
        EXPECT_EQ(discoverCubeRows(*pConnector), 2u) << c.psCase;
    }
}

// A port whose connections the kernel completes and nobody ever reads or answers.
class SilentListener {
public:
    SilentListener() : m_nSocket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof(address);
        if (m_nSocket < 0 || bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), nLength) != 0 ||
            listen(m_nSocket, 8) != 0 || getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback address";
        }
        m_nPort = ntohs(address.sin_port);
    }
    ~SilentListener() { close(m_nSocket); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return m_nPort; }

private:
    int m_nSocket;
    int m_nPort = 0;
};

// Connecting has a limit of its own: the TCP and TLS connect always, and the first answer when
// no query limit is set, so that a server that takes the connection and says nothing fails
// connect. Requests after connect are not held to it.
TEST(ConnectorLimits, ConnectLimitEndsASilentServerButNoLaterRequest) {
    SilentListener silent;
    const struct {
        const char* psCase;
        const char* psScheme;
        int bSecure;
        int nQueryLimit;
        int nCode;
    } vCases[] = {
        {"no answer to the data-source lookup", "http", 0, -1, QUILLET_ERROR_QUERY_TIMEOUT},
        {"no TLS handshake, a long query limit", "https", 1, 60, CURLE_OPERATION_TIMEDOUT},
    };
    for (const auto& c : vCases) {
        CapturingLogger logger;
        XMLAConnector connector(0);
        connector.setServerAddress(I18NString(std::string(c.psScheme) + "://127.0.0.1:" +
                                              std::to_string(silent.port()) + "/xmla"));
        connector.setTraceLogger(&logger);
        connector.setConnectTimeout(1);
        connector.setMaxQueryTimeout(c.nQueryLimit);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(failureCode([&] { connector.connect(0, c.bSecure, 0); }), c.nCode) << c.psCase;
        EXPECT_LT(secondsSince(start), 1.0 + PROMPT_SECONDS) << c.psCase;
    }

    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla?stall=1500&first=1", logger);
    pConnector->setConnectTimeout(1);
    pConnector->connect(0, 0, 0);
    EXPECT_EQ(discoverCubeRows(*pConnector), 2u);
}

TEST(ConnectorLimits, NoLimitWaitsForASlowServer) {
    TestHttpServer server;
    for (const int nLimit : {0, -1}) {
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector =
            connectTo(server, "/xmla?stall=1300&limit=" + std::to_string(nLimit), logger);
        pConnector->setMaxQueryTimeout(nLimit);
        EXPECT_EQ(discoverCubeRows(*pConnector), 2u) << nLimit;
    }
}

// Sets the cancel flag from another thread after a delay, and says when it did.
class LateCancel {
public:
    LateCancel(XMLAConnector& connector, int nMilliseconds)
        : m_thread([this, &connector, nMilliseconds] {
              std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
              m_cancelled = Clock::now();
              m_bDone.store(true);
              connector.setCancelled(1);
          }) {}
    ~LateCancel() { m_thread.join(); }
    double secondsSinceCancel() const { return m_bDone.load() ? secondsSince(m_cancelled) : -1.0; }

private:
    Clock::time_point m_cancelled;
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
};

TEST(ConnectorLimits, CancelFromAnotherThreadEndsWaitsAndParses) {
    TestHttpServer server;
    const struct {
        const char* psCase;
        const char* psOptions;
        int bBuffered;
        bool bExecute;
    } vCases[] = {
        {"waiting for the answer", "stall=30000", 0, false},
        {"waiting for the answer, buffered", "stall=30000", 1, true},
        // The colon is written as %3A: a colon in the path would be read as the port.
        {"during the Execute parse", "drip=64%3A40", 0, true},
        {"reading a buffered answer", "drip=64%3A40", 1, true},
    };
    int nRun = 0;
    for (const auto& c : vCases) {
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectTo(
            server, "/xmla?first=1&run=" + std::to_string(++nRun) + "&" + c.psOptions, logger);
        pConnector->setLogDiscover(c.bBuffered);
        pConnector->setLogExecute(c.bBuffered);
        double nAfterCancel = -1.0;
        {
            LateCancel cancel(*pConnector, 400);
            expectVexException(
                [&] {
                    if (c.bExecute) {
                        runExecute(*pConnector);
                    } else {
                        discoverCubeRows(*pConnector);
                    }
                },
                QUERY_CANCELLED);
            nAfterCancel = cancel.secondsSinceCancel();
        }
        EXPECT_GE(nAfterCancel, 0.0) << c.psCase << ": ended before the cancel";
        EXPECT_LT(nAfterCancel, PROMPT_SECONDS) << c.psCase;
        EXPECT_EQ(pConnector->isCancelled(), 0) << c.psCase;
        EXPECT_TRUE(logger.holds("XMLAConnector::doCancelQuery: The query was cancelled.")) << c.psCase;
        runExecute(*pConnector);
    }
}

TEST(ConnectorLimits, CancelAskedForBeforehandStopsTheNextRequestUnsent) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
    const size_t nBefore = server.requests().size();
    pConnector->setCancelled(1);
    expectVexException([&] { runExecute(*pConnector); }, QUERY_CANCELLED);
    EXPECT_EQ(pConnector->isCancelled(), 0);
    pConnector->setCancelled(1);
    expectVexException([&] { pConnector->cancel("q1"); }, QUERY_CANCELLED);
    EXPECT_EQ(server.requests().size(), nBefore);
    // connect clears a cancel left over from before.
    pConnector->disconnect();
    pConnector->setCancelled(1);
    pConnector->connect(0, 0, 0);
    EXPECT_EQ(discoverCubeRows(*pConnector), 2u);
}

// A cancel from another thread may meet the session being replaced; neither side may touch a
// session the other has deleted.
TEST(ConnectorLimits, CancelRacingWithDisconnect) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla", logger);
    std::atomic<bool> bStop{false};
    std::thread canceller([&] {
        while (!bStop.load()) pConnector->setCancelled(1);
    });
    for (int i = 0; i < 20; ++i) {
        try {
            pConnector->connect(0, 0, 0);
        } catch (const VexException& e) {
            EXPECT_EQ(e.getCode(), QUERY_CANCELLED) << e.what();
        }
        pConnector->disconnect();
    }
    bStop.store(true);
    canceller.join();
    EXPECT_FALSE(pConnector->isConnected());
}

}  // namespace
