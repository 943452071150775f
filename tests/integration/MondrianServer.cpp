/*
 * Starts the sample Mondrian server as a child process, learns its port and reference figures from
 * its output, and holds back until it answers over HTTP. The child must print a PORT line, then
 * REF lines, then END; only after that is it probed with real requests. The same exchange class
 * serves these probes and any later request: it writes an envelope through the SOAP toolkit, waits
 * for the answer and lets the body be read as a stream. Start-up trouble surfaces as
 * std::runtime_error from the first use of the shared server.
 */
#include "integration/MondrianServer.h"

#include "quillet/platform/base/BrimByteBuffer.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/platform/soap/Plover.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/platform/soap/PloverMessageReader.h"
#include "quillet/platform/soap/PloverMessageWriter.h"
#include "quillet/platform/soap/PloverSession.h"
#include "quillet/platform/soap/PloverSocket.h"

#include <stdexcept>
#include <thread>

namespace {

// Longer than any test run under ctest's time-out: the server's own bound when the test
// program dies without stopping it.
constexpr int SERVER_LIFETIME_SECONDS = 330;
// One deadline covers the port, the reference figures and the probing together, not each step by
// itself.
constexpr auto START_TIMEOUT = std::chrono::seconds(30);
// Bounds a single probe, so one that gets stuck leaves time for another try. A probe begun just
// before the start deadline may still run for this long.
constexpr auto PROBE_LIMIT = std::chrono::seconds(5);

const char* const SESSION_CONFIG =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><sessionConfigDocument>"
    "<serviceID>DRGH_Ianxwy</serviceID><applicationID>Ormet</applicationID></sessionConfigDocument>";

const char* const DISCOVER_DATASOURCES =
    "<Discover xmlns=\"urn:schemas-microsoft-com:xml-analysis\">"
    "<RequestType>DISCOVER_DATASOURCES</RequestType>"
    "<Restrictions><RestrictionList/></Restrictions>"
    "<Properties><PropertyList><Format>Tabular</Format></PropertyList></Properties>"
    "</Discover>";

}  // namespace

const char* const MondrianServer::s_psPath = "/xmla";
const char* const MondrianServer::s_psDataSource = "QuilletSample";
const char* const MondrianServer::s_psCatalog = "QuilletSales";

// If the constructor throws, the static stays uninitialised and the next call tries to start the
// server again.
MondrianServer& MondrianServer::shared() {
    static MondrianServer s_server;
    return s_server;
}

MondrianServer::MondrianServer()
    : m_process({"bash", std::string(QUILLET_MONDRIAN_DIR) + "/run.sh", QUILLET_MONDRIAN_BUILD_DIR, "0",
                 std::to_string(SERVER_LIFETIME_SECONDS)}) {
    const auto deadline = std::chrono::steady_clock::now() + START_TIMEOUT;
    std::string sLine;
    // The child reports which port it got: "PORT 8080" gives 8080 from position 5 on. Any other
    // first line leaves m_nPort at 0, which the next check turns into an error.
    if (m_process.readLine(sLine, deadline) && sLine.rfind("PORT ", 0) == 0) m_nPort = std::stoi(sLine.substr(5));
    if (m_nPort <= 0) throw std::runtime_error("the Mondrian server did not report its port");
    // "REF <key> <value>": the key may hold blanks, the value never does.
    const std::string sTag = "REF ";
    while (m_process.readLine(sLine, deadline) && sLine != "END") {
        // The last blank separates key and value. In "REF a b 7" it is at position 7, so the key
        // is the 3 characters from position 4, "a b", and the value is "7". A line without a key,
        // such as "REF 7", has its last blank at 3 and is skipped.
        const size_t nValue = sLine.rfind(' ');
        if (sLine.rfind(sTag, 0) == 0 && nValue > sTag.size()) {
            m_mReferences[sLine.substr(sTag.size(), nValue - sTag.size())] = sLine.substr(nValue + 1);
        }
    }
    // The loop also stops when no further line could be read in time, so the last line tells a
    // complete list from a broken one.
    if (sLine != "END") throw std::runtime_error("the Mondrian server did not finish its reference totals");
    waitUntilAnswering(deadline);
}

// Called from the constructor once m_nPort is known. It passes *this to the exchange, because
// calling shared() here would re-enter the initialisation still in progress.
void MondrianServer::waitUntilAnswering(TestChildProcess::Deadline deadline) {
    const std::string sRequest = soapEnvelope(DISCOVER_DATASOURCES);
    const std::string sExpected = std::string("<DataSourceName>") + s_psDataSource + "</DataSourceName>";
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked before each probe, so a dead child is reported at once instead of after the full
        // wait.
        if (m_process.hasEnded()) throw std::runtime_error("the Mondrian server ended before it answered");
        try {
            MondrianExchange exchange(*this, XMLA_DISCOVER_ACTION, sRequest, PROBE_LIMIT);
            if (exchange.status() == "200" && exchange.readEnvelope().find(sExpected) != std::string::npos) return;
        } catch (const PloverException&) {
            // Not listening yet, or the exchange broke off: ask again.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("the Mondrian server did not answer DISCOVER_DATASOURCES in time");
}

const std::string& MondrianServer::reference(const std::string& sKey) const {
    const auto found = m_mReferences.find(sKey);
    if (found == m_mReferences.end()) throw std::out_of_range("the Mondrian server gave no total " + sKey);
    return found->second;
}

// The method element is inserted as it is, so it must already be well-formed XML, without a
// declaration of its own.
std::string soapEnvelope(const std::string& sMethod) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body>" +
           sMethod + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

MondrianExchange::Toolkit::Toolkit() {
    if (PloverInitialize() != 0) throw std::runtime_error("the SOAP toolkit did not start");
}

MondrianExchange::Toolkit::~Toolkit() { PloverTerminate(); }

// If a step throws, the destructor body does not run, but the members already built are destroyed
// in reverse order: the session first, then the toolkit it depends on.
MondrianExchange::MondrianExchange(const MondrianServer& server, const char* psSoapAction,
                                   const std::string& sEnvelope, std::chrono::milliseconds limit)
    : m_deadline(std::chrono::steady_clock::now() + limit) {
    const std::unique_ptr<Plover> pFactory(Plover::newInstance());
    m_pSession.reset(pFactory->getSession("127.0.0.1", server.port(), MondrianServer::s_psPath, SESSION_CONFIG, -1));
    // Registered after m_pSession is set, since the callback reaches the socket through it, and
    // before the request is written, so that sending is bounded too.
    m_pSession->getSocket()->setTimeoutCallback(&MondrianExchange::onTimeout, this, 1);
    PloverMessageWriter* pWriter = m_pSession->createRequest(0);
    KivOutputStream* pBody = pWriter->openBody(psSoapAction);
    pBody->write(sEnvelope.data(), static_cast<int>(sEnvelope.size()));
    pWriter->closeBody(pBody);
    m_pSession->releaseRequest(pWriter);
    m_pReader = m_pSession->getResponse();
}

MondrianExchange::~MondrianExchange() {
    // The reader belongs to the session and is given back before the session member is destroyed.
    if (m_pReader != nullptr) m_pSession->releaseResponse(m_pReader);
}

void MondrianExchange::onTimeout(void* pContext) {
    MondrianExchange& self = *static_cast<MondrianExchange*>(pContext);
    // A call before the deadline does nothing, and the wait goes on.
    if (std::chrono::steady_clock::now() >= self.m_deadline) self.m_pSession->getSocket()->abort();
}

std::string MondrianExchange::status() const { return m_pReader->getHeader(PLOVER_FIELD_STATUS); }

// Opens the stream on the first call and returns the same one afterwards, so readEnvelope
// continues where an earlier partial read stopped.
KivInputStream& MondrianExchange::envelope() {
    if (m_pEnvelope == nullptr) m_pEnvelope = m_pReader->openEnvelope();
    return *m_pEnvelope;
}

std::string MondrianExchange::readEnvelope() {
    BrimByteBuffer buffer;
    // The buffer gathers the pieces across calls; only a negative result ends the loop.
    while (envelope().read(buffer, 65536) >= 0) {
    }
    return std::string(buffer.getContents(), buffer.getCount());
}
