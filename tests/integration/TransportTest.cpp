// The SOAP/HTTP toolkit against the scripted test server: what goes on the wire, connection
// reuse, streaming of large answers in flat memory, attachments, the time-out callback,
// broken exchanges and TLS verification.
#include "integration/TestHttpServer.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/soap/Plover.h"
#include "quillet/platform/soap/PloverAttachmentReader.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/PloverMessageReader.h"
#include "quillet/platform/soap/PloverMessageWriter.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/platform/soap/PloverSocket.h"
#include "quillet/platform/trace/VexaTraceLogger.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

const char* const DISCOVER_ACTION = "urn:schemas-microsoft-com:xml-analysis:Discover";
const char* const DATASOURCES = "/fixture/mondrian/01_discover_datasources.http";
const char* const SCENARIO_HEADER = "X-Test-Scenario";

class PloverEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(0, PloverInitialize()); }
    void TearDown() override { PloverTerminate(); }
};
::testing::Environment* const s_pEnvironment = ::testing::AddGlobalTestEnvironment(new PloverEnvironment);

std::string configDocument(const std::string& sExtra = std::string()) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><sessionConfigDocument>"
           "<serviceID>DRGH_Ianxwy</serviceID><applicationID>Ormet</applicationID>" +
           sExtra + "</sessionConfigDocument>";
}

std::unique_ptr<PloverSession> openSession(const char* psHost, int nPort, const char* psPath,
                                           const std::string& sConfig = configDocument(),
                                           VexaTraceLogger* pLogger = nullptr) {
    std::unique_ptr<Plover> pFactory(Plover::newInstance());
    if (!pFactory) throw std::runtime_error("the toolkit is not initialised");
    pFactory->setTraceLogger(pLogger);
    return std::unique_ptr<PloverSession>(pFactory->getSession(psHost, nPort, psPath, sConfig.c_str(), -1));
}

std::unique_ptr<PloverSession> openSession(const TestHttpServer& server, const char* psPath = DATASOURCES) {
    return openSession("127.0.0.1", server.port(), psPath);
}

// Posts one request; the scenario, when given, overrides the session path's behaviour.
void post(PloverSession& session, const std::string& sBody, const std::string& sScenario = std::string(),
          const char* psRequestId = nullptr) {
    session.setRequestOption(PLOVER_OPTION_KEEP_ALIVE, 1);
    PloverMessageWriter* pWriter = session.createRequest(0);
    if (!sScenario.empty()) pWriter->setHeader(SCENARIO_HEADER, sScenario.c_str());
    if (psRequestId != nullptr) pWriter->setHeader("RequestId", psRequestId);
    KivOutputStream* pStream = pWriter->openBody(DISCOVER_ACTION);
    pStream->write(sBody.data(), static_cast<int>(sBody.size()));
    pWriter->closeBody(pStream);
    session.releaseRequest(pWriter);
}

std::string readAll(KivInputStream& stream, int nStep = 65536) {
    BrimByteBuffer buffer;
    while (stream.read(buffer, nStep) >= 0) {
    }
    return std::string(buffer.getContents(), buffer.getCount());
}

// Gives the reader back to its session however the test leaves.
struct Response {
    explicit Response(PloverSession& session) : m_session(session), m_pReader(session.getResponse()) {}
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;
    ~Response() { m_session.releaseResponse(m_pReader); }
    PloverMessageReader* operator->() const { return m_pReader; }
    std::string envelope(int nStep = 65536) const { return readAll(*m_pReader->openEnvelope(), nStep); }

    PloverSession& m_session;
    PloverMessageReader* m_pReader;
};

// One whole exchange: the status text and the envelope.
std::pair<std::string, std::string> exchange(PloverSession& session, const std::string& sScenario = std::string()) {
    post(session, "<Discover/>", sScenario);
    Response response(session);
    const std::string sStatus = response->getHeader(PLOVER_FIELD_STATUS);
    return {sStatus, response.envelope()};
}

std::string fixtureBody(const std::string& sName) {
    std::ifstream in(std::string(QUILLET_TEST_FIXTURES) + "/mondrian/" + sName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string sFile = text.str();
    return sFile.substr(sFile.find("\r\n\r\n") + 4);
}

// The text the test server puts into attachment `number`.
std::string attachmentContent(int nNumber, int nRows) {
    std::string sText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Attachment number=\"" + std::to_string(nNumber) + "\">";
    for (int r = 0; r < nRows; ++r) sText += "<row>" + std::to_string(nNumber) + "." + std::to_string(r) + "</row>";
    return sText + "</Attachment>\n";
}

long statusKilobytes(const char* psField) {
    std::ifstream in("/proc/self/status");
    std::string sLine;
    while (std::getline(in, sLine)) {
        if (sLine.rfind(psField, 0) == 0) return std::stol(sLine.substr(std::strlen(psField)));
    }
    return -1;
}

// Starts a new peak-memory measurement: writing 5 to clear_refs resets VmHWM to the current RSS.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The bytes a stream handed out, counted on the way through.
struct CountingStream : public KivInputStream {
    explicit CountingStream(KivInputStream& source) : m_source(source) {}
    int read(BrimByteBuffer& buffer, int nMaximum) override {
        const int n = m_source.read(buffer, nMaximum);
        if (n > 0) m_nBytes += n;
        return n;
    }
    KivInputStream& m_source;
    long m_nBytes = 0;
};

// Counts the cells of an MDDataSet answer as the SAX parser reports them, now and then as
// slowly as a handler building results: the socket fills up meanwhile, and the transport must
// not take it all in at once.
struct CellCounter : public XERCES_CPP_NAMESPACE::DefaultHandler {
    void endElement(const XMLCh*, const XMLCh* psLocalName, const XMLCh*) override {
        static const XMLCh CELL[] = {'C', 'e', 'l', 'l', 0};
        if (!XERCES_CPP_NAMESPACE::XMLString::equals(psLocalName, CELL)) return;
        // About once a MiB of the answer.
        if (++m_nCells % 7000 == 0) std::this_thread::sleep_for(Milliseconds(10));
    }
    long m_nCells = 0;
};

class DeadlineReached : public BrimThrowable {
public:
    DeadlineReached() : BrimThrowable(7, "deadline reached") {}
    BRIM_DECLARE_HURL
};

struct Watchdog {
    enum Action { eThrow, eAbort };
    PloverSession* pSession = nullptr;
    Action eAction = eThrow;
    bool bArmed = false;
    Clock::time_point deadline;
    std::vector<Clock::time_point> vCalls;

    static void onTimeout(void* pContext) {
        Watchdog& self = *static_cast<Watchdog*>(pContext);
        const Clock::time_point now = Clock::now();
        self.vCalls.push_back(now);
        if (!self.bArmed || now < self.deadline) return;
        if (self.eAction == eAbort) {
            self.pSession->getSocket()->abort();
            return;
        }
        Brim_THROW(DeadlineReached(), "Watchdog::onTimeout");
    }

    // The longest time without a call between from and until.
    Milliseconds longestGap(Clock::time_point from, Clock::time_point until) const {
        Milliseconds longest(0);
        for (const Clock::time_point& call : vCalls) {
            longest = std::max(longest, std::chrono::duration_cast<Milliseconds>(call - from));
            from = call;
        }
        return std::max(longest, std::chrono::duration_cast<Milliseconds>(until - from));
    }
};

// While the flag is set, every allocation libcurl asks for fails, as when memory runs out.
std::atomic<bool> s_bCurlMemoryFails{false};

void* curlMalloc(size_t nSize) { return s_bCurlMemoryFails ? nullptr : std::malloc(nSize); }
void* curlCalloc(size_t nCount, size_t nSize) { return s_bCurlMemoryFails ? nullptr : std::calloc(nCount, nSize); }
void* curlRealloc(void* p, size_t nSize) { return s_bCurlMemoryFails ? nullptr : std::realloc(p, nSize); }
char* curlStrdup(const char* ps) { return s_bCurlMemoryFails ? nullptr : strdup(ps); }
void curlFree(void* p) { std::free(p); }

// Restarts the toolkit with libcurl taking its memory from the functions above, and restarts
// it as usual when the scope ends. libcurl takes allocators only when it starts afresh, so the
// test environment's start-up must be the toolkit's only one.
// libcurl takes an allocator only while nothing has it started, so every start of the toolkit
// in this process (the library's own too, which the connector tests make) is undone for the
// scope and made again after it.
struct CurlMemoryScope {
    CurlMemoryScope() {
        while (QuilletTerminate() == 1) ++m_nLibraryStarts;
        PloverTerminate();
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, curlMalloc, curlFree, curlRealloc, curlStrdup, curlCalloc);
        PloverInitialize();
    }
    ~CurlMemoryScope() {
        s_bCurlMemoryFails = false;
        PloverTerminate();
        curl_global_cleanup();
        PloverInitialize();
        for (int i = 0; i < m_nLibraryStarts; ++i) QuilletInitialize();
    }
    int m_nLibraryStarts = 0;
    CurlMemoryScope(const CurlMemoryScope&) = delete;
    CurlMemoryScope& operator=(const CurlMemoryScope&) = delete;
};

}  // namespace

TEST(TransportTest, PostsTheSoapRequestWithItsHeaders) {
    TestHttpServer server;
    auto pSession = openSession(server);
    pSession->setHeader("Authorization", "Basic dXNlcjpzM2NyZXQ=");
    // Over 1 MiB, where libcurl would otherwise ask for "100-continue".
    const std::string sBody = "<Envelope><!--" + std::string(1200 * 1024, 'x') + "--></Envelope>";
    post(*pSession, sBody, std::string(), "req-42");
    {
        Response response(*pSession);
        EXPECT_STREQ("200", response->getHeader(PLOVER_FIELD_STATUS));
        EXPECT_STREQ("OK", response->getHeader(PLOVER_FIELD_REASON));
        EXPECT_STREQ("text/xml", response->getHeader("content-type"));
        EXPECT_EQ(nullptr, response->getHeader("X-Not-Sent"));
        EXPECT_EQ(0, response->hasAttachments());
        EXPECT_EQ(fixtureBody("01_discover_datasources.http"), response.envelope());
    }

    const RecordedRequest request = server.lastRequest();
    EXPECT_EQ(std::string("POST ") + DATASOURCES + " HTTP/1.1", request.sRequestLine);
    ASSERT_NE(nullptr, request.header("Content-Type"));
    EXPECT_EQ("text/xml; charset=utf-8", *request.header("Content-Type"));
    ASSERT_NE(nullptr, request.header("SOAPAction"));
    EXPECT_EQ(std::string("\"") + DISCOVER_ACTION + "\"", *request.header("SOAPAction"));
    ASSERT_NE(nullptr, request.header("Authorization"));
    EXPECT_EQ("Basic dXNlcjpzM2NyZXQ=", *request.header("Authorization"));
    ASSERT_NE(nullptr, request.header("RequestId"));
    EXPECT_EQ("req-42", *request.header("RequestId"));
    // Only what the toolkit decodes itself, in bounded memory, is offered.
    ASSERT_NE(nullptr, request.header("Accept-Encoding"));
    EXPECT_EQ("gzip, deflate", *request.header("Accept-Encoding"));
    EXPECT_EQ(nullptr, request.header("Expect"));
    EXPECT_EQ(sBody, request.sBody);

    // A line break in a header value, or in the SOAP action that becomes one, would smuggle in
    // a header of its own. Each is refused before anything of its request is sent: the kept
    // connection then carries the next request as if nothing had happened.
    enum Where { eSessionHeader, eRequestHeader, eSoapAction };
    struct Injection {
        Where eWhere;
        const char* psValue;
    };
    const Injection aInjections[] = {
        {eSessionHeader, "a\r\nInjected: 1"}, {eSessionHeader, "a\nInjected: 1"},
        {eRequestHeader, "req\nInjected: 1"},  {eRequestHeader, "req\rInjected: 1"},
        {eSoapAction, "urn:action\rInjected: 1"}, {eSoapAction, "urn:action\r\nInjected: 1"},
    };
    for (const Injection& c : aInjections) {
        SCOPED_TRACE(c.psValue);
        PloverMessageWriter* pWriter = pSession->createRequest(0);
        try {
            if (c.eWhere == eSessionHeader) pSession->setHeader("X-Evil", c.psValue);
            if (c.eWhere == eRequestHeader) pWriter->setHeader("X-Evil", c.psValue);
            KivOutputStream* pStream = pWriter->openBody(c.eWhere == eSoapAction ? c.psValue : DISCOVER_ACTION);
            pStream->write("<Discover/>", 11);
            pWriter->closeBody(pStream);
            ADD_FAILURE() << "accepted";
        } catch (const PloverException& e) {
            EXPECT_EQ(PLOVER_BAD_CONFIGURATION, e.getCode());
        }
        pSession->releaseRequest(pWriter);
    }
    EXPECT_EQ("200", exchange(*pSession).first);
    const std::vector<RecordedRequest> vRequests = server.requests();
    ASSERT_EQ(2u, vRequests.size());
    EXPECT_EQ(vRequests[0].nConnection, vRequests[1].nConnection);
    EXPECT_EQ(nullptr, vRequests[1].header("X-Evil"));
    EXPECT_EQ(nullptr, vRequests[1].header("Injected"));
    EXPECT_EQ("<Discover/>", vRequests[1].sBody);
}

TEST(TransportTest, EveryFramingDeliversTheSameEnvelopeOverOneConnection) {
    TestHttpServer server;
    auto pSession = openSession(server);
    const std::string sExpected = fixtureBody("01_discover_datasources.http");
    const char* const apScenarios[] = {
        DATASOURCES,
        "/fixture/mondrian/01_discover_datasources.http?chunked=1",
        "/fixture/mondrian/01_discover_datasources.http?gzip=1",
        "/fixture/mondrian/01_discover_datasources.http?gzip=1&chunked=1",
        "/fixture/mondrian/01_discover_datasources.http?drip=300:5",
        "/fixture/mondrian/01_discover_datasources.http?chunked=1&gzip=1&drip=100:2",
        "/encoded?coding=deflate",
        "/encoded?coding=rawdeflate&chunked=1",
        "/encoded?coding=gzip&members=2&drip=100:1",
    };
    for (const char* psScenario : apScenarios) {
        SCOPED_TRACE(psScenario);
        post(*pSession, "<Discover/>", psScenario);
        Response response(*pSession);
        EXPECT_EQ(sExpected, response.envelope(1000));
    }
    std::set<int> connections;
    for (const RecordedRequest& request : server.requests()) connections.insert(request.nConnection);
    EXPECT_EQ(1u, connections.size());
}

TEST(TransportTest, KeepsOneConnectionUntilReconnectOrKeepAliveOff) {
    TestHttpServer server;
    auto pSession = openSession(server);
    // Error statuses do not cost the connection.
    EXPECT_EQ("200", exchange(*pSession).first);
    EXPECT_EQ("404", exchange(*pSession, "/status/404").first);
    EXPECT_EQ("500", exchange(*pSession, "/status/500").first);
    EXPECT_EQ("200", exchange(*pSession).first);
    pSession->reconnect(-1);
    EXPECT_EQ("200", exchange(*pSession).first);
    EXPECT_EQ("200", exchange(*pSession).first);

    std::vector<int> vConnections;
    for (const RecordedRequest& request : server.requests()) vConnections.push_back(request.nConnection);
    ASSERT_EQ(6u, vConnections.size());
    EXPECT_EQ(std::vector<int>(4, vConnections[0]), std::vector<int>(vConnections.begin(), vConnections.begin() + 4));
    EXPECT_NE(vConnections[3], vConnections[4]);
    EXPECT_EQ(vConnections[4], vConnections[5]);

    // With keep-alive off the connection is closed after each answer, so the request after
    // it needs a new one.
    for (int i = 0; i < 2; ++i) {
        PloverMessageWriter* pWriter = pSession->createRequest(0);
        pSession->setRequestOption(PLOVER_OPTION_KEEP_ALIVE, 0);
        KivOutputStream* pStream = pWriter->openBody(DISCOVER_ACTION);
        pStream->write("<Discover/>", 11);
        pWriter->closeBody(pStream);
        pSession->releaseRequest(pWriter);
        Response response(*pSession);
        response.envelope();
    }
    EXPECT_EQ("200", exchange(*pSession).first);
    const std::vector<RecordedRequest> vRequests = server.requests();
    ASSERT_EQ(9u, vRequests.size());
    EXPECT_NE(vRequests[6].nConnection, vRequests[7].nConnection);
    EXPECT_NE(vRequests[7].nConnection, vRequests[8].nConnection);
}

TEST(TransportTest, AfterAFailedReconnectEveryRequestRaisesUntilLibcurlRecovers) {
    TestHttpServer server;
    CurlMemoryScope memory;
    auto pSession = openSession(server);
    EXPECT_EQ("200", exchange(*pSession).first);

    s_bCurlMemoryFails = true;
    EXPECT_THROW(pSession->reconnect(-1), PloverException);
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt) {
        try {
            exchange(*pSession);
            ADD_FAILURE() << "a request went out without libcurl's handles";
        } catch (const PloverException& e) {
            EXPECT_NE(std::string::npos, e.getText().find("libcurl could not make its handles")) << e.getText();
        }
    }
    s_bCurlMemoryFails = false;
    EXPECT_EQ("200", exchange(*pSession).first);
    EXPECT_EQ(2u, server.requests().size());
}

TEST(TransportTest, AbortClosesTheConnectionWhereverTheExchangeStands) {
    // A cancelled request must never leave its connection for the next one, not even when the
    // answer had already arrived whole.
    enum Moment { eAfterReadingTheAnswer, eBeforeReadingTheAnswer, eInTheMiddleOfTheAnswer };
    TestHttpServer server;
    auto pSession = openSession(server);
    for (const Moment eMoment : {eAfterReadingTheAnswer, eBeforeReadingTheAnswer, eInTheMiddleOfTheAnswer}) {
        SCOPED_TRACE(eMoment);
        post(*pSession, "<Discover/>", eMoment == eInTheMiddleOfTheAnswer ? "/large?mb=4" : DATASOURCES);
        {
            Response response(*pSession);
            KivInputStream& envelope = *response->openEnvelope();
            if (eMoment == eAfterReadingTheAnswer) readAll(envelope);
            BrimByteBuffer buffer;
            if (eMoment == eInTheMiddleOfTheAnswer) {
                ASSERT_GT(envelope.read(buffer, 1000), 0);
            }
            pSession->getSocket()->abort();
            if (eMoment != eAfterReadingTheAnswer) {
                try {
                    readAll(envelope);
                    ADD_FAILURE() << "the aborted answer was read on";
                } catch (const PloverException& e) {
                    EXPECT_EQ(PLOVER_ABORTED, e.getCode());
                }
            }
        }
        EXPECT_EQ("200", exchange(*pSession).first);
        const std::vector<RecordedRequest> vRequests = server.requests();
        ASSERT_GE(vRequests.size(), 2u);
        EXPECT_NE(vRequests[vRequests.size() - 2].nConnection, vRequests.back().nConnection);
    }
}

TEST(TransportTest, StatusesComeWithTheirReasonPhrases) {
    struct Case {
        const char* psScenario;
        const char* psStatus;
        const char* psReason;
        const char* psInBody;
    };
    const Case aCases[] = {
        {"/status/401", "401", "Unauthorized", "401"},
        {"/status/403", "403", "Forbidden", "403"},
        {"/status/404", "404", "Not Found", "404"},
        {"/status/503", "503", "Service Unavailable", "503"},
        {"/fixture/mondrian/21_execute_invalid_mdx_syntax.http?status=500", "500", "Internal Server Error", "<SOAP-ENV:Fault>"},
        {"/status/500?reason=Engine%20Overheated", "500", "Engine Overheated", "500"},
    };
    TestHttpServer server;
    auto pSession = openSession(server);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.psScenario);
        post(*pSession, "<Execute/>", c.psScenario);
        Response response(*pSession);
        EXPECT_STREQ(c.psStatus, response->getHeader(PLOVER_FIELD_STATUS));
        EXPECT_STREQ(c.psReason, response->getHeader(PLOVER_FIELD_REASON));
        EXPECT_NE(std::string::npos, response.envelope().find(c.psInBody));
    }
}

TEST(TransportTest, FiftyMegabyteAnswerIsParsedWhileItStreamsInFlatMemory) {
    TestHttpServer server;
    auto pSession = openSession(server);
    // The last answer is some 200 KiB of gzip: a single network read of it inflates to megabytes.
    for (const char* psScenario : {"/large?mb=50", "/large?mb=50&gzip=1", "/encoded?coding=gzip&mb=50"}) {
        SCOPED_TRACE(psScenario);
        resetPeakMemory();
        const long nPeakBefore = statusKilobytes("VmHWM:");
        const Clock::time_point start = Clock::now();

        post(*pSession, "<Execute/>", psScenario);
        Response response(*pSession);
        const long nExpectedBytes = std::stol(response->getHeader("X-Body-Length"));
        const long nExpectedCells = std::stol(response->getHeader("X-Cell-Count"));
        CountingStream envelope(*response->openEnvelope());
        CellCounter counter;
        XMLASAXParser parser(&counter);
        EXPECT_EQ(1, parser.parse(envelope)) << (parser.errorString() != nullptr ? parser.errorString() : "");
        const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long nPeakGrowth = statusKilobytes("VmHWM:") - nPeakBefore;

        EXPECT_EQ(nExpectedBytes, envelope.m_nBytes);
        EXPECT_EQ(nExpectedCells, counter.m_nCells);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer keeps freed memory in quarantine
        // The answer is 50 MiB; holding it would grow the peak by that much, and taking in
        // everything the socket offers while the parser sleeps by over 10 MiB.
        EXPECT_LT(nPeakGrowth, 8 * 1024) << "peak memory grew by " << nPeakGrowth << " KiB";
#endif
        std::cout << "[ measured ] " << psScenario << ": " << envelope.m_nBytes / (1024 * 1024) << " MiB in "
                  << dSeconds << " s (" << envelope.m_nBytes / dSeconds / (1024 * 1024)
                  << " MiB/s), peak memory growth " << nPeakGrowth << " KiB\n";
    }
}

TEST(TransportTest, AttachmentsArriveWithIdsTypesAndDecodedContent) {
    struct Case {
        const char* psScenario;
        std::vector<int> vGzipped;
        int nRows;
        bool bReadEnvelope;
    };
    const Case aCases[] = {
        {"/multipart?attachments=plain,gzip&rows=3", {0, 1}, 3, true},
        // Parts far larger than one read, dribbled in pieces; the envelope is skipped unread.
        {"/multipart?attachments=gzip,plain,gzip&rows=30000&preamble=1&chunked=1&drip=65536:1", {1, 0, 1}, 30000, false},
        // The whole body compressed as well, around parts of which one is compressed again.
        {"/multipart?attachments=plain,gzip&rows=30000&gzip=1", {0, 1}, 30000, true},
    };
    const std::string sEnvelope =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
        "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><Answer/></SOAP-ENV:Body>"
        "</SOAP-ENV:Envelope>\n";
    TestHttpServer server;
    auto pSession = openSession(server);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.psScenario);
        post(*pSession, "<Execute/>", c.psScenario);
        Response response(*pSession);
        ASSERT_EQ(1, response->hasAttachments());
        KivInputStream* pEnvelope = response->openEnvelope();
        if (c.bReadEnvelope) {
            EXPECT_EQ(sEnvelope, readAll(*pEnvelope, 7));
        }
        response->closeEnvelope(pEnvelope);

        size_t nNumber = 0;
        while (response->hasMoreAttachments() != 0) {
            ++nNumber;
            ASSERT_LE(nNumber, c.vGzipped.size());
            PloverAttachmentReader* pAttachment = response->nextAttachment();
            EXPECT_EQ("<attachment" + std::to_string(nNumber) + "@quillet.test>", pAttachment->getContentId());
            EXPECT_STREQ("text/xml", pAttachment->getContentType());
            EXPECT_EQ(c.vGzipped[nNumber - 1], pAttachment->isGzipped());
            EXPECT_EQ(attachmentContent(static_cast<int>(nNumber), c.nRows), readAll(*pAttachment->getInputStream(), 5120));
            response->releaseAttachment(pAttachment);
        }
        EXPECT_EQ(c.vGzipped.size(), nNumber);
    }

    post(*pSession, "<Execute/>");
    Response plain(*pSession);
    EXPECT_EQ(0, plain->hasAttachments());
    EXPECT_EQ(0, plain->hasMoreAttachments());
}

TEST(TransportTest, MalformedMultipartAnswersRaisePloverException) {
    TestHttpServer server;
    auto pSession = openSession(server);
    for (const char* psScenario : {"/multipart?attachments=plain&malformed=noclose",
                                   "/multipart?attachments=plain&malformed=noboundary"}) {
        SCOPED_TRACE(psScenario);
        post(*pSession, "<Execute/>", psScenario);
        Response response(*pSession);
        try {
            readAll(*response->openEnvelope());
            while (response->hasMoreAttachments() != 0) readAll(*response->nextAttachment()->getInputStream());
            ADD_FAILURE() << "no exception";
        } catch (const PloverException& e) {
            EXPECT_EQ(PLOVER_MALFORMED_ANSWER, e.getCode());
            EXPECT_NE(std::string::npos, e.getText().find("malformed multipart answer")) << e.getText();
        }
    }
}

TEST(TransportTest, TimeoutCallbackInterruptsAStalledServer) {
    struct Case {
        const char* psScenario;
        bool bStallsBeforeHead;
        Watchdog::Action eAction;
    };
    const Case aCases[] = {
        {"/fixture/mondrian/01_discover_datasources.http?stall=5000", true, Watchdog::eThrow},
        {"/large?mb=1&drip=4096:5000", false, Watchdog::eThrow},
        {"/fixture/mondrian/01_discover_datasources.http?stall=5000", true, Watchdog::eAbort},
    };
    TestHttpServer server;
    auto pSession = openSession(server);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.psScenario);
        Watchdog watchdog;
        watchdog.pSession = pSession.get();
        watchdog.eAction = c.eAction;
        pSession->getSocket()->setTimeoutCallback(&Watchdog::onTimeout, &watchdog, 1);

        post(*pSession, "<Execute/>", c.psScenario);
        const Clock::time_point start = Clock::now();
        watchdog.deadline = start + Milliseconds(300);
        watchdog.bArmed = true;
        PloverMessageReader* pReader = nullptr;
        try {
            pReader = pSession->getResponse();
            EXPECT_FALSE(c.bStallsBeforeHead);
            readAll(*pReader->openEnvelope());
            ADD_FAILURE() << "the stalled answer was read to its end";
        } catch (const DeadlineReached&) {
            EXPECT_EQ(Watchdog::eThrow, c.eAction);
        } catch (const PloverException& e) {
            EXPECT_EQ(Watchdog::eAbort, c.eAction);
            EXPECT_EQ(PLOVER_ABORTED, e.getCode());
        }
        const Clock::time_point end = Clock::now();
        if (pReader != nullptr) pSession->releaseResponse(pReader);

        EXPECT_LT(end, watchdog.deadline + Milliseconds(200));
        EXPECT_LT(watchdog.longestGap(start, end).count(), 150);

        // The same session carries on with a clean exchange.
        watchdog.bArmed = false;
        const auto result = exchange(*pSession);
        EXPECT_EQ("200", result.first);
        EXPECT_EQ(fixtureBody("01_discover_datasources.http"), result.second);
        pSession->getSocket()->setTimeoutCallback(nullptr, nullptr, 0);
    }
}

TEST(TransportTest, TimeoutCallbackRunsWhileAnAnswerStreamsIn) {
    // The reader is slower than the server, so the transport always holds bytes and never has
    // to wait for the network: the callback must run all the same, and its exception must end
    // the exchange in the middle of the answer.
    TestHttpServer server;
    auto pSession = openSession(server);
    for (const char* psScenario : {"/large?mb=64", "/large?mb=64&gzip=1"}) {
        SCOPED_TRACE(psScenario);
        Watchdog watchdog;
        pSession->getSocket()->setTimeoutCallback(&Watchdog::onTimeout, &watchdog, 1);
        post(*pSession, "<Execute/>", psScenario);
        long nRead = 0;
        Clock::time_point start;
        Clock::time_point end;
        try {
            Response response(*pSession);
            KivInputStream& envelope = *response->openEnvelope();
            BrimByteBuffer buffer;
            // Gives the server a head start, so the holding buffer is full from now on.
            std::this_thread::sleep_for(Milliseconds(100));
            watchdog.vCalls.clear();
            start = Clock::now();
            watchdog.deadline = start + Milliseconds(500);
            watchdog.bArmed = true;
            for (int n = 0; n >= 0; n = envelope.read(buffer, 16 * 1024)) {
                nRead += n;
                buffer.reset();
                std::this_thread::sleep_for(Milliseconds(1));
            }
            end = Clock::now();
            ADD_FAILURE() << "the answer was read to its end";
        } catch (const DeadlineReached&) {
            end = Clock::now();
            EXPECT_LT(end, watchdog.deadline + Milliseconds(300));
        }
        EXPECT_GT(nRead, 0);
        // The callback is due every 50 ms; the bound leaves room for a loaded machine, while
        // without those calls the gap would span the whole read.
        EXPECT_LT(watchdog.longestGap(start, end).count(), 300);
        pSession->getSocket()->setTimeoutCallback(nullptr, nullptr, 0);
        EXPECT_EQ("200", exchange(*pSession).first);
    }
}

TEST(TransportTest, WakeUpFromAnotherThreadRunsTheCallbackAtOnce) {
    // The callback ends the wait once another thread has raised the flag; without the wake-up
    // it would see the flag only at the end of the poll in progress.
    struct Flag {
        std::atomic<bool> bRaised{false};
        Clock::time_point seen;
        static void onTimeout(void* pContext) {
            Flag& self = *static_cast<Flag*>(pContext);
            if (!self.bRaised.load()) return;
            self.seen = Clock::now();
            Brim_THROW(DeadlineReached(), "Flag::onTimeout");
        }
    };
    TestHttpServer server;
    auto pSession = openSession(server);
    std::vector<Milliseconds::rep> vLatencies;
    for (int nRound = 0; nRound < 7; ++nRound) {
        Flag flag;
        pSession->getSocket()->setTimeoutCallback(&Flag::onTimeout, &flag, 1);
        post(*pSession, "<Execute/>", "/fixture/mondrian/01_discover_datasources.http?stall=5000");
        Clock::time_point raised;
        std::thread canceller([&] {
            std::this_thread::sleep_for(Milliseconds(60 + 7 * nRound));
            raised = Clock::now();
            flag.bRaised = true;
            pSession->getSocket()->wakeUp();
        });
        EXPECT_THROW(pSession->getResponse(), DeadlineReached);
        canceller.join();
        vLatencies.push_back(std::chrono::duration_cast<std::chrono::microseconds>(flag.seen - raised).count());
    }
    pSession->getSocket()->setTimeoutCallback(nullptr, nullptr, 0);
    std::sort(vLatencies.begin(), vLatencies.end());
    // A poll lasts 50 ms, so without the wake-up the median would be near 25 ms.
    EXPECT_LT(vLatencies[vLatencies.size() / 2], 12000);

    const auto result = exchange(*pSession);
    EXPECT_EQ("200", result.first);
}

TEST(TransportTest, BrokenExchangesRaisePloverException) {
    int nClosedPort = 0;
    {
        TestHttpServer gone;
        nClosedPort = gone.port();
    }
    TestHttpServer server;
    struct Case {
        const char* psHost;
        int nPort;
        const char* psScenario;
        const char* psMessage;
        bool bServerUp;
        // What the request cycle's retry rule reads: whether the status line had come, and
        // whether the answer came whole but cannot be decoded.
        bool bAnswerBegun;
        bool bUnreadable;
    };
    const Case aCases[] = {
        {"127.0.0.1", server.port(), "/large?mb=1&reset=100000", "was reset in the middle of the answer", true, true, false},
        // The framing is complete, the compressed stream is not.
        {"127.0.0.1", server.port(), "/encoded?coding=gzip&damage=truncate", "the compressed data ends too early", true, true, true},
        {"127.0.0.1", server.port(), "/encoded?coding=gzip&damage=corrupt&chunked=1", "cannot decode the compressed answer from http://", true, true, true},
        {"127.0.0.1", server.port(), "/encoded?coding=br", "has the Content-Encoding 'br', which cannot be decoded", true, true, true},
        {"127.0.0.1", server.port(), "/encoded?coding=gzip&short=length", "in the middle of the answer", true, true, false},
        {"127.0.0.1", server.port(), "/encoded?coding=deflate&short=chunked", "in the middle of the answer", true, true, false},
        {"127.0.0.1", server.port(), "/status/200?break=status", "was closed before an answer came", true, false, false},
        {"127.0.0.1", server.port(), "/status/200?break=headers", "was closed before an answer came", true, true, false},
        {"127.0.0.1", nClosedPort, "", "was refused or could not be made", false, false, false},
        {"no-such-host.invalid", server.port(), "", "could not be resolved", false, false, false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.psMessage);
        auto pSession = openSession(c.psHost, c.nPort, DATASOURCES);
        pSession->setHeader("Authorization", "Basic c2VjcmV0LXBhc3N3b3Jk");
        try {
            post(*pSession, "<Execute/>", c.psScenario);
            Response response(*pSession);
            readAll(*response->openEnvelope());
            ADD_FAILURE() << "no exception";
        } catch (const PloverException& e) {
            EXPECT_NE(std::string::npos, e.getText().find(c.psMessage)) << e.getText();
            EXPECT_EQ(std::string::npos, std::string(e.what()).find("c2VjcmV0")) << e.what();
            EXPECT_EQ(e.isAnswerBegun(), c.bAnswerBegun);
            EXPECT_EQ(e.isAnswerUnreadable(), c.bUnreadable);
        }
        // The session is still usable: the request cycle retries on it.
        if (c.bServerUp) {
            EXPECT_EQ("200", exchange(*pSession).first);
        }
    }
}

TEST(TransportTest, TlsVerifiesTheServerCertificateAndName) {
    TestTempDir certificates;
    makeTestCertificates(certificates.path());
    TestHttpServer server(TestHttpServer::Tls{certificates.file("server.pem"), certificates.file("server.key")});
    struct Case {
        const char* psHost;
        std::string sSettings;
        bool bAccepted;
    };
    const Case aCases[] = {
        {"127.0.0.1", "<cafile>" + certificates.file("ca.pem") + "</cafile>", true},
        {"127.0.0.1", "", false},
        {"127.0.0.1", "<cafile>" + certificates.file("other-ca.pem") + "</cafile>", false},
        // The certificate names 127.0.0.1 only.
        {"localhost", "<cafile>" + certificates.file("ca.pem") + "</cafile>", false},
        {"localhost", "<sslverify>off</sslverify>", true},
    };
    std::vector<std::string> vLogLines;
    VexaTraceLogger logger;
    logger.setCallbackSink([](const char* psLine, REQUEST_CONTEXT*, void* pLines) {
        static_cast<std::vector<std::string>*>(pLines)->push_back(psLine);
    }, &vLogLines);

    TestTempDir echoes;
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::string(c.psHost) + " " + c.sSettings);
        auto pSession = openSession(c.psHost, server.port(), DATASOURCES,
                                    configDocument("<forcesslstatus>on</forcesslstatus>" + c.sSettings), &logger);
        const std::string sEcho = echoes.file("echo" + std::to_string(&c - aCases));
        pSession->setEcho(sEcho.c_str());
        try {
            const auto result = exchange(*pSession);
            EXPECT_TRUE(c.bAccepted);
            EXPECT_EQ(fixtureBody("01_discover_datasources.http"), result.second);
        } catch (const PloverException& e) {
            EXPECT_FALSE(c.bAccepted) << e.getText();
            EXPECT_NE(std::string::npos, e.getText().find("TLS connection to https://")) << e.getText();
        }
        // A named CA file is the only trust: libcurl's trace shows no certificate directory.
        if (c.sSettings.find("<cafile>") != std::string::npos) {
            std::ifstream in(sEcho, std::ios::binary);
            std::ostringstream trace;
            trace << in.rdbuf();
            EXPECT_NE(std::string::npos, trace.str().find("CApath: none"));
        }
    }
    ASSERT_EQ(1u, vLogLines.size());
    EXPECT_NE(std::string::npos, vLogLines[0].find("TLS verification is off")) << vLogLines[0];
}

TEST(TransportTest, EchoTraceShowsTheTrafficWithCredentialsMasked) {
    TestHttpServer server;
    TestTempDir directory;
    const std::string sEcho = directory.file("socket-echo");
    auto pSession = openSession(server);
    pSession->setHeader("Authorization", "Basic c2VjcmV0LXBhc3N3b3Jk");
    pSession->setEcho(sEcho.c_str());
    // The access manager's passport travels in the SOAP Header; the body is long enough to go
    // out in several blocks.
    const std::string sHeaderContent = "<tarnel:Zelm><passport><token>pa55port-t0ken</token></passport></tarnel:Zelm>";
    const std::string sOpen = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Header>";
    const std::string sRest = "</SOAP-ENV:Header><SOAP-ENV:Body><Discover>echo me</Discover><!--" +
                              std::string(300 * 1024, 'x') + "--></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    post(*pSession, sOpen + sHeaderContent + sRest);
    Response(*pSession).envelope();
    // Stopped while an answer is still coming in: the trace ends, the exchange goes on.
    post(*pSession, "<Discover/>", "/large?mb=4");
    {
        Response response(*pSession);
        pSession->setEcho(nullptr);
        EXPECT_EQ(std::stoul(response->getHeader("X-Body-Length")), response.envelope().size());
    }

    std::ifstream in(sEcho, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string sTrace = text.str();
    EXPECT_NE(std::string::npos, sTrace.find("Authorization: ****"));
    EXPECT_EQ(std::string::npos, sTrace.find("c2VjcmV0"));
    EXPECT_EQ(std::string::npos, sTrace.find("pa55port"));
    EXPECT_NE(std::string::npos, sTrace.find("HTTP/1.1 200 OK"));
    EXPECT_NE(std::string::npos, sTrace.find("DiscoverResponse"));
    EXPECT_EQ(std::string::npos, sTrace.find("</CellData>"));

    // The request bodies as the trace shows them, block by block: each begins after a block of
    // request headers.
    std::vector<std::string> vBodies;
    const std::string sMarker = "\n--- sent ";
    for (size_t nAt = sTrace.find(sMarker); nAt != std::string::npos; nAt = sTrace.find(sMarker, nAt + 1)) {
        const size_t nData = sTrace.find('\n', nAt + 1) + 1;
        const std::string sData = sTrace.substr(nData, std::stoul(sTrace.substr(nAt + sMarker.size())));
        if (sData.rfind("POST ", 0) == 0) {
            vBodies.emplace_back();
        } else if (!vBodies.empty()) {
            vBodies.back() += sData;
        }
    }
    ASSERT_EQ(2u, vBodies.size());
    const std::string sMasked = sOpen + std::string(sHeaderContent.size(), '*') + sRest;
    EXPECT_EQ(sMasked.size(), vBodies[0].size());
    EXPECT_TRUE(sMasked == vBodies[0]) << "differs from byte "
                                       << std::mismatch(sMasked.begin(), sMasked.end(), vBodies[0].begin(),
                                                        vBodies[0].end()).first - sMasked.begin();
    EXPECT_EQ("<Discover/>", vBodies[1]);
}

TEST(TransportTest, RefusesBadAddressesAndConfigurationDocuments) {
    struct Case {
        const char* psHost;
        int nPort;
        std::string sDocument;
    };
    const Case aCases[] = {
        {"127.0.0.1", 8080,
         "<?xml version=\"1.0\"?><!DOCTYPE sessionConfigDocument [<!ENTITY x \"y\">]><sessionConfigDocument/>"},
        {"127.0.0.1", 8080, "<otherRoot/>"},
        {"127.0.0.1", 8080, "<sessionConfigDocument><serviceID></sessionConfigDocument>"},
        {"127.0.0.1", 8080, configDocument("<connecttimeout>30s</connecttimeout>")},
        {"127.0.0.1", 8080, configDocument("<connecttimeout></connecttimeout>")},
        {"evil.example/path?", 8080, configDocument()},
        {"127.0.0.1", 0, configDocument()},
        {"127.0.0.1", 70000, configDocument()},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sDocument);
        try {
            openSession(c.psHost, c.nPort, "/xmla", c.sDocument);
            ADD_FAILURE() << "accepted";
        } catch (const PloverException& e) {
            EXPECT_EQ(PLOVER_BAD_CONFIGURATION, e.getCode());
        }
    }
}
