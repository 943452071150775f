// The real XMLA server of the integration tests: tests/servers/mondrian's sample Mondrian server
// (cube Sales of catalog QuilletSales over deterministic data), run as a child process on a
// free 127.0.0.1 port. One server serves the whole test program: the first call to shared()
// starts it and waits until it answers a DISCOVER_DATASOURCES, the end of the program stops it.
// MondrianExchange posts one request to it through the SOAP toolkit, bounded in time.
#pragma once

#include "integration/TestChildProcess.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

class KivInputStream;
class PloverMessageReader;
class PloverSession;

class MondrianServer {
public:
    static const char* const s_psPath;
    static const char* const s_psDataSource;
    static const char* const s_psCatalog;

    // Throws std::runtime_error when the server does not start and answer within its bound.
    static MondrianServer& shared();

    int port() const { return m_nPort; }
    // A figure the server computed by SQL from the cube's own rows at start-up (the keys are
    // listed at the top of QuilletSampleServer.java): a cell, for example
    // "[Measures].[Unit Sales] [Product].[Bakery] [Time].[2024]", whose value is "null" when
    // no row reaches it, or a count such as "members [Product].[Product]". Throws
    // std::out_of_range for a key the server did not give.
    const std::string& reference(const std::string& sKey) const;

private:
    MondrianServer();
    void waitUntilAnswering(TestChildProcess::Deadline deadline);

    TestChildProcess m_process;
    int m_nPort = 0;
    std::map<std::string, std::string> m_mReferences;
};

// An XMLA method element (Discover or Execute) inside a SOAP 1.1 envelope.
std::string soapEnvelope(const std::string& sMethod);

// One exchange with the server: posts the envelope at construction and waits for the answer's
// status and headers. Past the time limit the socket's time-out callback aborts the exchange,
// which then fails with a PloverException, so a server that stops answering fails the test
// instead of hanging it. The toolkit stays started while the object lives.
class MondrianExchange {
public:
    MondrianExchange(const MondrianServer& server, const char* psSoapAction, const std::string& sEnvelope,
                     std::chrono::milliseconds limit = std::chrono::seconds(30));
    ~MondrianExchange();
    MondrianExchange(const MondrianExchange&) = delete;
    MondrianExchange& operator=(const MondrianExchange&) = delete;

    // The HTTP status code as text ("200").
    std::string status() const;
    // The answer body as it streams in.
    KivInputStream& envelope();
    // What is left of the answer body, read to its end.
    std::string readEnvelope();

private:
    struct Toolkit {
        Toolkit();
        ~Toolkit();
    };
    static void onTimeout(void* pContext);

    Toolkit m_toolkit;
    std::unique_ptr<PloverSession> m_pSession;
    PloverMessageReader* m_pReader = nullptr;
    KivInputStream* m_pEnvelope = nullptr;
    TestChildProcess::Deadline m_deadline;
};

inline constexpr const char* XMLA_DISCOVER_ACTION = "urn:schemas-microsoft-com:xml-analysis:Discover";
inline constexpr const char* XMLA_EXECUTE_ACTION = "urn:schemas-microsoft-com:xml-analysis:Execute";
