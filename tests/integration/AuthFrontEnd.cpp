/*
 * Runs the Python front-end script as a child process and reads its announcements, one "NAME
 * value" line each, into a map until END arrives. MISSING leaves the object unavailable with a
 * reason, while FAILED, a closed output or the deadline makes the constructor throw. The port is
 * read from the map last, so availability is set only after a full report.
 */
#include "integration/AuthFrontEnd.h"

#include "integration/MondrianServer.h"

#include <chrono>
#include <stdexcept>

namespace {

// Longer than the test program may run under ctest: the front end's own bound when the program
// dies without stopping it.
constexpr int LIFETIME_SECONDS = 330;
constexpr auto START_TIMEOUT = std::chrono::seconds(40);

}  // namespace

AuthFrontEnd& AuthFrontEnd::shared() {
    // If the constructor throws, the static stays unset and the next call starts another child.
    static AuthFrontEnd s_frontEnd;
    return s_frontEnd;
}

AuthFrontEnd::AuthFrontEnd() {
    // The backend comes first because its port goes on the child's command line.
    const MondrianServer& backend = MondrianServer::shared();
    m_pProcess = std::make_unique<TestChildProcess>(std::vector<std::string>{
        QUILLET_PYTHON, std::string(QUILLET_TEST_SERVERS) + "/auth/auth_front_end.py", "--backend-port",
        std::to_string(backend.port()), "--lifetime", std::to_string(LIFETIME_SECONDS)});
    const auto deadline = std::chrono::steady_clock::now() + START_TIMEOUT;
    std::string sLine;
    while (m_pProcess->readLine(sLine, deadline) && sLine != "END") {
        const size_t nBlank = sLine.find(' ');
        const std::string sName = sLine.substr(0, nBlank);
        const std::string sValue = nBlank == std::string::npos ? std::string() : sLine.substr(nBlank + 1);
        if (sName == "MISSING") {
            m_sReason = "the authentication test servers need " + sValue + ", which is not installed";
            return;
        }
        if (sName == "FAILED") throw std::runtime_error("the authentication front end did not start: " + sValue);
        m_mFacts[sName] = sValue;
    }
    if (sLine != "END") throw std::runtime_error("the authentication front end did not report its facts in time");
    m_nPort = std::stoi(fact("PORT"));
    m_bAvailable = true;
}

std::string AuthFrontEnd::address(const std::string& sLocation) const {
    return "http://localhost:" + std::to_string(m_nPort) + "/" + sLocation + "/xmla";
}
