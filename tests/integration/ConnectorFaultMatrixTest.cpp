// The connector against answers that fail at each point of an exchange: a connection reset or
// a stall before the status line, inside the headers, inside the envelope and inside an
// attachment, wrong framing, a damaged compressed body and one in an encoding nobody decodes,
// each with and without retries, in both exchange modes. Every case ends in its own exception
// after the attempts it calls for, and the same connector then serves a clean request. A
// statement that may change data is not sent again once the server had begun to answer it. A
// gigabyte answer ends at its time limit without the process holding it.
#include "integration/ConnectorTestSupport.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How a case ends: a broken connection is retried; an answer that came but cannot be decoded,
// and a time-out, are not.
enum Outcome { eBroken, eUnreadable, eTimedOut };

struct FaultCase {
    const char* psOptions;
    Outcome eOutcome;
    // The exception's code; for a broken connection the PloverException's text holds psText
    // instead, since libcurl's code depends on whether the connection was a reused one.
    int nCode;
    const char* psText;
    // The exchange phases each attempt completes before the fault ("Elapsed time" lines);
    // 0 where that depends on how much of the answer one network read brings.
    size_t nStreamedPhases;
    size_t nBufferedPhases;
};

// Every answer carries one attachment, so that a clean Discover returns the two cubes of the
// envelope and the attachment's row.
constexpr unsigned CLEAN_ROWS = 3;

std::string catalogOf(XMLARowset& rowset, unsigned nRow) {
    I18NString value;
    rowset.stringFromRowColumn(nRow, rowset.getColumnIndex(I18NString("CATALOG_NAME")), value);
    return value.toUTF8();
}

void expectCleanDiscover(XMLAConnector& connector, const std::string& sCase) {
    XMLADiscoverQuery query(XMLADiscoverCubes);
    XMLARowset* pRowset = nullptr;
    try {
        pRowset = connector.discover(query, 0);
    } catch (const BrimThrowable& e) {
        ADD_FAILURE() << sCase << ": the clean request failed: " << e.what();
        return;
    }
    ASSERT_NE(pRowset, nullptr) << sCase;
    ASSERT_EQ(pRowset->rowCount(), CLEAN_ROWS) << sCase;
    EXPECT_EQ(catalogOf(*pRowset, 0), "SalesDemo") << sCase;
    EXPECT_EQ(catalogOf(*pRowset, 2), "attachment 1") << sCase;
}

// How many requests of the run numbered nRun (its path holds "run=<nRun>&") reached the server.
size_t attemptsOfRun(const TestHttpServer& server, int nRun) {
    size_t nSeen = 0;
    for (const RecordedRequest& request : queryRequests(server)) {
        if (request.sRequestLine.find("run=" + std::to_string(nRun) + "&") != std::string::npos) ++nSeen;
    }
    return nSeen;
}

// Runs one Discover into the fault, checks how it ended and how far each attempt came, then a
// clean Discover on the same connector.
void runFaultCase(const TestHttpServer& server, const FaultCase& c, int nRetries, int bBuffered, int nRun) {
    const size_t nAttempts = c.eOutcome == eBroken ? static_cast<size_t>(nRetries) + 1 : 1;
    const size_t nRefusals = c.eOutcome == eUnreadable && nRetries > 0 ? 1 : 0;
    const std::string sPath = "/xmla?attachments=rowset&run=" + std::to_string(nRun) +
                              "&first=" + std::to_string(nAttempts) + "&" + c.psOptions;
    const std::string sCase = sPath + " retries=" + std::to_string(nRetries) + (bBuffered ? " buffered" : "");
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, sPath, logger, nRetries);
    pConnector->setLogDiscover(bBuffered);
    if (c.eOutcome == eTimedOut) pConnector->setMaxQueryTimeout(1);

    const std::string sExchange =
        bBuffered ? "XMLAConnector::processSOAPRequestWithBuffering" : "XMLAConnector::processSOAPRequest";
    // The data-source lookup of connect went through the exchange too.
    const size_t nPhasesBefore = logger.linesStartingWith(sExchange + ": Elapsed time").size();

    const Clock::time_point start = Clock::now();
    XMLADiscoverQuery query(XMLADiscoverCubes);
    try {
        pConnector->discover(query, 0);
        ADD_FAILURE() << sCase << ": nothing raised";
    } catch (const PloverException& e) {
        EXPECT_NE(c.eOutcome, eTimedOut) << sCase << ": " << e.what();
        EXPECT_NE(e.getText().find(c.psText), std::string::npos) << sCase << ": " << e.what();
    } catch (const VexException& e) {
        EXPECT_EQ(c.eOutcome, eTimedOut) << sCase << ": " << e.what();
        EXPECT_EQ(e.getCode(), c.nCode) << sCase << ": " << e.what();
    } catch (const BrimThrowable& e) {
        ADD_FAILURE() << sCase << ": unexpected " << e.what();
    }
    const double nSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A stalled server waits a minute: the time limit, not the server, ended the request.
    if (c.eOutcome == eTimedOut) {
        EXPECT_LT(nSeconds, 10.0) << sCase;
    }

    EXPECT_EQ(attemptsOfRun(server, nRun), nAttempts) << sCase;
    EXPECT_EQ(logger.linesStartingWith("XMLAConnector::discover: Connection broken; retrying.").size(), nAttempts - 1)
        << sCase;
    EXPECT_EQ(logger.linesStartingWith("XMLAConnector::discover: Not retrying: the answer came but cannot be read.")
                  .size(),
              nRefusals)
        << sCase;
    const size_t nPhases = bBuffered ? c.nBufferedPhases : c.nStreamedPhases;
    if (nPhases != 0) {
        EXPECT_EQ(logger.linesStartingWith(sExchange + ": Elapsed time").size() - nPhasesBefore, nPhases * nAttempts)
            << sCase;
    }
    EXPECT_EQ(pConnector->isCancelled(), 0) << sCase;

    expectCleanDiscover(*pConnector, sCase);
    EXPECT_EQ(attemptsOfRun(server, nRun), nAttempts + 1) << sCase;
}

// Each table row runs with 0 and 2 retries, streamed and buffered.
void runMatrix(const std::vector<FaultCase>& vCases, bool bConcurrently) {
    TestHttpServer server;
    int nRun = 0;
    std::vector<std::thread> vThreads;
    for (const FaultCase& c : vCases) {
        for (const int nRetries : {0, 2}) {
            for (const int bBuffered : {0, 1}) {
                const int nThisRun = ++nRun;
                if (bConcurrently) {
                    vThreads.emplace_back([&server, &c, nRetries, bBuffered, nThisRun] {
                        runFaultCase(server, c, nRetries, bBuffered, nThisRun);
                    });
                } else {
                    runFaultCase(server, c, nRetries, bBuffered, nThisRun);
                }
            }
        }
    }
    for (std::thread& thread : vThreads) thread.join();
}

// Streamed, an attempt logs posting, opening the envelope and parsing it; buffered, posting,
// reading the envelope and parsing it. An answer whose framing is whole but whose content
// cannot be decoded is reported at once: asking again would fetch the same.
TEST(ConnectorFaultMatrix, ResetsAndBrokenFramingAreRetriedThenReported) {
    const char* const psBeforeAnswer = "was closed before an answer came";
    const char* const psInAnswer = "was reset in the middle of the answer";
    const std::vector<FaultCase> vCases = {
        {"break=status", eBroken, 0, psBeforeAnswer, 1, 1},
        {"break=headers", eBroken, 0, psBeforeAnswer, 1, 1},
        {"break=envelope", eBroken, 0, psInAnswer, 2, 1},
        {"break=envelope&chunked=1", eBroken, 0, psInAnswer, 2, 1},
        {"break=attachment", eBroken, 0, psInAnswer, 3, 3},
        {"frame=unterminated", eBroken, 0, psInAnswer, 0, 0},
        {"frame=long", eBroken, 0, psInAnswer, 0, 0},
        // Half the body as framed: the multipart answer stops inside its envelope part.
        {"frame=short", eUnreadable, 0, "malformed multipart answer", 0, 0},
        {"gzip=1&garble=1", eUnreadable, 0, "cannot decode the compressed answer", 0, 0},
        {"encoding=br", eUnreadable, 0, "has the Content-Encoding 'br', which cannot be decoded", 0, 0},
    };
    runMatrix(vCases, false);
}

// Each case waits out a one-second limit, so the cases run side by side, each on its own
// connector.
TEST(ConnectorFaultMatrix, StallsAtEveryPointEndAtTheTimeLimit) {
    const std::vector<FaultCase> vCases = {
        {"hang=status", eTimedOut, QUILLET_ERROR_QUERY_TIMEOUT, nullptr, 1, 1},
        {"hang=headers", eTimedOut, QUILLET_ERROR_QUERY_TIMEOUT, nullptr, 1, 1},
        {"hang=envelope", eTimedOut, QUILLET_ERROR_QUERY_TIMEOUT, nullptr, 2, 1},
        {"hang=attachment", eTimedOut, QUILLET_ERROR_QUERY_TIMEOUT, nullptr, 3, 3},
    };
    runMatrix(vCases, true);
}

// Once the server had begun to answer, it had the request and may have run it: only a
// statement that reads is sent again, and never a Cancel. A connection that failed before the
// status line came is retried whatever the request.
TEST(ConnectorFaultMatrix, AnswerCutAfterItsStatusLineIsSentAgainOnlyForReads) {
    TestHttpServer server;
    const char* const psRead = "SELECT {[Measures].[Sales]} ON 0 FROM [Sales]";
    const char* const psWrite = "UPDATE CUBE [Sales] SET ([Measures].[Sales]) = 1";
    const struct {
        const char* psAction;
        const char* psOptions;
        const char* psStatement;
        size_t nAttempts;
    } vCases[] = {
        {"execute", "break=status", psRead, 3},
        {"execute", "break=status", psWrite, 3},
        {"execute", "break=headers", psRead, 3},
        {"execute", "break=headers", psWrite, 1},
        {"execute", "break=envelope", psRead, 3},
        {"execute", "break=envelope", "COMMIT TRANSACTION", 1},
        {"execute", "cut=%3C%2FCell%3E", psWrite, 1},
        {"prepare", "break=headers", psRead, 3},
        {"prepare", "break=headers", psWrite, 1},
        {"cancel", "break=status", nullptr, 3},
        {"cancel", "break=headers", nullptr, 1},
    };
    int nRun = 0;
    for (const int bBuffered : {0, 1}) {
        for (const auto& c : vCases) {
            const int nThisRun = ++nRun;
            const std::string sAction = c.psAction;
            const std::string sCase = sAction + " " + c.psOptions + " " + (c.psStatement ? c.psStatement : "") +
                                      (bBuffered ? " buffered" : "");
            CapturingLogger logger;
            std::unique_ptr<XMLAConnector> pConnector =
                connectTo(server, "/xmla?run=" + std::to_string(nThisRun) + "&" + c.psOptions, logger, 2);
            pConnector->setLogExecute(bBuffered);
            try {
                if (sAction == "execute") {
                    delete pConnector->execute(I18NString(c.psStatement), 0);
                } else if (sAction == "prepare") {
                    XMLADiscoverQuery query(XMLADiscoverCubes);
                    pConnector->prepare(query, I18NString(c.psStatement));
                } else {
                    pConnector->cancel("q1");
                }
                ADD_FAILURE() << sCase << ": nothing raised";
            } catch (const PloverException&) {
            } catch (const BrimThrowable& e) {
                ADD_FAILURE() << sCase << ": unexpected " << e.what();
            }
            EXPECT_EQ(attemptsOfRun(server, nThisRun), c.nAttempts) << sCase;
            EXPECT_EQ(logger.linesStartingWith("XMLAConnector::" + sAction + ": Connection broken; retrying.").size(),
                      c.nAttempts - 1)
                << sCase;
            EXPECT_EQ(logger.holds("XMLAConnector::" + sAction +
                                   ": Not retrying: the server had begun to answer a request that may change data."),
                      c.nAttempts == 1)
                << sCase;
        }
    }
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A 1 GiB answer streams in far faster than it is parsed; the time limit ends it within
// seconds, and the process never holds it. A Discover keeps nothing of its cells, so memory
// stays flat; an Execute keeps every cell it parsed, which grows with what it read in the
// time, far below the answer itself.
TEST(ConnectorFaultMatrix, GigabyteAnswerEndsAtItsTimeLimitWithoutBeingHeld) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla?large=1024&first=2&attachments=rowset", logger);
    pConnector->setMaxQueryTimeout(2);
    const struct {
        const char* psAction;
        long nPeakGrowthKilobytes;
    } vCases[] = {
        // Ordered by growth: the peak only ever rises.
        {"discover", 64L * 1024},
        {"execute", 256L * 1024},
    };
    for (const auto& c : vCases) {
        const long nPeakBefore = peakResidentKilobytes();
        const Clock::time_point start = Clock::now();
        expectVexException(
            [&] {
                if (std::string(c.psAction) == "discover") {
                    XMLADiscoverQuery query(XMLADiscoverCubes);
                    pConnector->discover(query, 0);
                } else {
                    delete pConnector->execute(I18NString("SELECT FROM [Sales]"), 0);
                }
            },
            QUILLET_ERROR_QUERY_TIMEOUT);
        const double nSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long nPeakGrowth = peakResidentKilobytes() - nPeakBefore;
        EXPECT_GE(nSeconds, 2.0) << c.psAction;
        EXPECT_LT(nSeconds, 10.0) << c.psAction;
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer keeps freed memory in quarantine
        EXPECT_LT(nPeakGrowth, c.nPeakGrowthKilobytes) << c.psAction << ": peak grew by " << nPeakGrowth << " KiB";
#endif
    }
    EXPECT_EQ(logger.linesStartingWith("XMLAConnector::doTimeoutQuery: The elapsed query time has exceeded").size(), 2u);
    expectCleanDiscover(*pConnector, "after the gigabyte answers");
}

}  // namespace
