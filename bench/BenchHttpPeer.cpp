/*
 * Runs a whole Execute exchange over a loopback connection. The constructor puts the answer, with
 * HTTP headers in front, into the fixtures directory and opens a session whose path names that
 * file. execute sends a small fixed request through the session and gives the reply to
 * parseExecuteAnswer, either as the open stream or as a filled buffer. Request and response are
 * both handed back to the session after use.
 */
#include "BenchHttpPeer.h"

#include "BenchParse.h"

#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/soap/Plover.h"
#include "quillet/platform/soap/PloverMessageReader.h"
#include "quillet/platform/soap/PloverMessageWriter.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/results/XMLADataset.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

const char* const ANSWER_FILE = "bench_execute_answer.http";
const char* const EXECUTE_ACTION = "urn:schemas-microsoft-com:xml-analysis:Execute";
const char* const SESSION_CONFIG =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sessionConfigDocument><serviceID>quillet-bench</serviceID>"
    "<applicationID>quillet-bench</applicationID></sessionConfigDocument>";

std::string answerPath() {
    return std::string(QUILLET_TEST_FIXTURES) + "/" + ANSWER_FILE;
}

// Written once per process, removed when it ends.
struct ServedAnswer {
    explicit ServedAnswer(const std::string& sAnswer) {
        std::ofstream out(answerPath(), std::ios::binary | std::ios::trunc);
        // No Content-Length is sent, so the body runs until the connection closes.
        out << "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n\r\n" << sAnswer;
        if (!out.flush()) throw std::runtime_error("cannot write " + answerPath());
    }
    ~ServedAnswer() { std::remove(answerPath().c_str()); }
};

// Gives the answer back to its session however the exchange ends.
struct Response {
    explicit Response(PloverSession& session) : m_session(session), m_pReader(session.getResponse()) {}
    ~Response() { m_session.releaseResponse(m_pReader); }
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;

    PloverSession& m_session;
    PloverMessageReader* m_pReader;
};

}  // namespace

BenchHttpPeer::BenchHttpPeer(const MDDataSetShape& shape, const std::string& sAnswer) : m_shape(shape) {
    // Being static, this is built once: the first peer's answer is the one replayed. If writing
    // throws, the next construction tries again.
    static const ServedAnswer s_served(sAnswer);
    const std::unique_ptr<Plover> pFactory(Plover::newInstance());
    if (!pFactory) throw std::runtime_error("the toolkit is not initialised");
    const std::string sPath = std::string("/fixture/") + ANSWER_FILE;
    m_pSession.reset(pFactory->getSession("127.0.0.1", m_server.port(), sPath.c_str(), SESSION_CONFIG, -1));
}

// Defaulted here because deleting the session needs the complete PloverSession. Members go in
// reverse order, so the session ends before the server.
BenchHttpPeer::~BenchHttpPeer() = default;

std::unique_ptr<XMLADataset> BenchHttpPeer::execute(bool bStreaming) {
    PloverMessageWriter* pWriter = m_pSession->createRequest(0);
    KivOutputStream* pBody = pWriter->openBody(EXECUTE_ACTION);
    static const char REQUEST[] = "<Execute/>";
    // sizeof counts the terminating zero, so one is taken off and 10 bytes go out.
    pBody->write(REQUEST, sizeof REQUEST - 1);
    pWriter->closeBody(pBody);
    m_pSession->releaseRequest(pWriter);

    // Lives until the return value is built, so the envelope stream stays open for the whole parse
    // and is released even if that throws.
    Response response(*m_pSession);
    KivInputStream* pEnvelope = response.m_pReader->openEnvelope();
    if (bStreaming) {
        return parseExecuteAnswer(m_shape, [pEnvelope](XMLASAXParser& parser) { return parser.parse(*pEnvelope); });
    }
    BrimByteBuffer buffer;
    // A negative result ends the loop; zero keeps it reading.
    while (pEnvelope->read(buffer, 1 << 20) >= 0) {
    }
    return parseExecuteAnswer(m_shape, [&buffer](XMLASAXParser& parser) {
        return parser.parse(buffer.getContents(), static_cast<int>(buffer.getCount()));
    });
}
