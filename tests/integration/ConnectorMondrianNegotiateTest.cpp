// The connector through a real Apache httpd with mod_auth_gssapi in front of the sample Mondrian
// server, in a throw-away Kerberos realm (tests/servers/auth): Negotiate with the ticket of the
// user's credential cache reaches the cube, keeps its connection from request to request, and a
// missing ticket or a ticket for another service ends connect with the authorisation error, as
// does a wrong Basic password; no password reaches a trace line, a log file or an
// exception text.
#include "integration/AuthFrontEnd.h"
#include "integration/ConnectorMondrianSupport.h"
#include "integration/ConnectorTestSupport.h"
#include "integration/MondrianServer.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// GTEST_SKIP returns from the function it stands in, so this macro belongs directly in a TEST
// body, not in a helper, which alone would be left. It stands before the first call of fact(), so
// that no test reads the front end's facts when there is no front end.
#define SKIP_WITHOUT_FRONT_END()                                                   \
    if (!AuthFrontEnd::shared().available()) GTEST_SKIP() << AuthFrontEnd::shared().reason()

// The realm's configuration and the credential cache GSS-API reads, as the environment of the
// host process names them.
void useCredentialCache(const std::string& sCache) {
    // setenv with 1 overwrites what was there, and nothing puts the old values back: the choice
    // holds for the whole process until the next call. A test that authenticates with a ticket
    // therefore calls this before it connects, whatever ran before it.
    const AuthFrontEnd& front = AuthFrontEnd::shared();
    setenv("KRB5_CONFIG", front.fact("KRB5_CONFIG").c_str(), 1);
    setenv("KRB5CCNAME", sCache.c_str(), 1);
}

// The connector is handed the logger's address for its trace lines and its connection lines alike.
// Declare the logger before the connector, as the tests here do: locals are destroyed in reverse
// order, so the logger then outlives the connector.
std::unique_ptr<XMLAConnector> makeConnector(const std::string& sLocation, XMLAAuthenticationScheme eScheme,
                                             CapturingLogger& logger) {
    auto pConnector = std::make_unique<XMLAConnector>(0);
    pConnector->setServerAddress(I18NString(AuthFrontEnd::shared().address(sLocation)));
    pConnector->setAuthenticationScheme(eScheme);
    pConnector->setTraceLogger(&logger);
    pConnector->setConnectionLogger(&logger);
    return pConnector;
}

// The access log's lines for one location: client port, user and status of each request.
struct AccessLine {
    std::string sClientPort;
    std::string sUser;
    std::string sStatus;
};

// Reads the whole log afresh at each call, so a caller can poll it. A log that can't be opened
// gives an empty vector, and fields missing from a short line stay empty, so such a line never
// counts as a 200.
std::vector<AccessLine> accessLines(const std::string& sLocation) {
    std::ifstream in(AuthFrontEnd::shared().fact("ACCESS_LOG"));
    std::vector<AccessLine> vLines;
    std::string sLine;
    while (std::getline(in, sLine)) {
        // The blank and both slashes tie the match to the start of the request path: "negotiate"
        // takes " /negotiate/..." and leaves the lines of "basic" or "wrong-principal" out.
        if (sLine.find(" /" + sLocation + "/") == std::string::npos) continue;
        std::istringstream fields(sLine);
        std::string sHost;
        AccessLine line;
        fields >> sHost >> line.sClientPort >> line.sUser >> line.sStatus;
        vLines.push_back(line);
    }
    return vLines;
}

// The line breaks keep the end of one line and the start of the next from forming a match that
// neither line holds.
std::string allLines(const CapturingLogger& logger) {
    std::string sText;
    for (const std::string& sLine : logger.lines()) sText += sLine + "\n";
    return sText;
}

}  // namespace

TEST(ConnectorMondrianNegotiateTest, DiscoverAndExecuteGoThroughOnOneNegotiatedConnection) {
    SKIP_WITHOUT_FRONT_END();
    useCredentialCache(AuthFrontEnd::shared().fact("KRB5CCNAME"));
    // Other tests use this location too, so the lines already in the log are counted before
    // connect and dropped from each later reading.
    const size_t nEarlier = accessLines("negotiate").size();
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector =
        makeConnector("negotiate", XMLAAuthenticationNegotiate, logger);
    pConnector->connect(0, 0, 0);
    pConnector->setCatalog(I18NString(MondrianServer::s_psCatalog));

    XMLADiscoverQuery cubes(XMLADiscoverCubes);
    XMLARowset* pCubes = pConnector->discover(cubes, 0);
    ASSERT_NE(pCubes, nullptr);
    EXPECT_GE(pCubes->rowCount(), 1u);
    // The dataset from execute is owned here and deleted with the test, while the rowset from
    // discover above is used through a bare pointer and not deleted.
    std::unique_ptr<XMLADataset> pDataset(pConnector->execute(
        I18NString("SELECT {[Measures].[Unit Sales]} ON 0, [Product].[Category].Members ON 1 FROM [Sales]"), 0));
    expectCellsMatchReferences(*pDataset, {"1", "members [Product].[Category]"});
    pConnector->disconnect();

    // Apache writes a request's line once it has sent the answer, so the last one may still come.
    std::vector<AccessLine> vLines;
    // Each round reads the log again, drops the earlier lines and counts the 200s, until there are
    // three or five seconds have passed. Running out of time fails nothing here: the expectations
    // after the loop judge the last reading. The erase needs a log that only grows, since it steps
    // nEarlier lines into the vector.
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);;) {
        vLines = accessLines("negotiate");
        vLines.erase(vLines.begin(), vLines.begin() + static_cast<long>(nEarlier));
        const auto nAnswered = std::count_if(vLines.begin(), vLines.end(),
                                             [](const AccessLine& line) { return line.sStatus == "200"; });
        if (nAnswered >= 3 || std::chrono::steady_clock::now() >= giveUp) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A new TCP connection would show as another client port. Every line adds its port, a 401
    // round as well, but only a 200 is counted and has its user checked. With one 401 and three
    // 200s from the same port, nAnswered is 3 and the set holds 1.
    std::set<std::string> vPorts;
    unsigned nAnswered = 0;
    for (const AccessLine& line : vLines) {
        vPorts.insert(line.sClientPort);
        if (line.sStatus == "200") {
            ++nAnswered;
            EXPECT_EQ(line.sUser, AuthFrontEnd::shared().fact("USER") + "@QUILLET.TEST");
        }
    }
    EXPECT_EQ(nAnswered, 3u) << "the data-sources lookup, the Discover and the Execute";
    EXPECT_EQ(vPorts.size(), 1u) << "every round and request on one connection";
    EXPECT_TRUE(logger.holds("Authenticated=true"));
}

TEST(ConnectorMondrianNegotiateTest, WithoutAUsableTicketConnectRaisesTheAuthorisationError) {
    SKIP_WITHOUT_FRONT_END();
    const AuthFrontEnd& front = AuthFrontEnd::shared();
    struct Case {
        const char* psWhat;
        const char* psLocation;
        std::string sCache;
    };
    // The two cases fail on different sides: with the empty cache the client has no ticket to
    // offer, while in the second the cache is the good one and the server's keytab doesn't fit.
    // Both must end in the same error and status 401.
    const Case cases[] = {
        {"an empty credential cache", "negotiate", front.fact("EMPTY_CCACHE")},
        {"a server keytab without the principal the ticket is for", "wrong-principal", front.fact("KRB5CCNAME")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.psWhat);
        useCredentialCache(c.sCache);
        CapturingLogger logger;
        // A connector and logger of its own for each case, made after the cache is switched, so
        // nothing negotiated in one case reaches the next.
        std::unique_ptr<XMLAConnector> pConnector = makeConnector(c.psLocation, XMLAAuthenticationNegotiate, logger);
        expectVexException([&] { pConnector->connect(0, 0, 0); }, QUILLET_ERROR_USER_NAME);
        EXPECT_EQ(pConnector->getHttpStatus(), 401);
    }
}

TEST(ConnectorMondrianNegotiateTest, BasicThroughApacheKeepsThePasswordOutOfEveryText) {
    SKIP_WITHOUT_FRONT_END();
    const AuthFrontEnd& front = AuthFrontEnd::shared();
    const std::string sPassword = front.fact("PASSWORD");
    const I18NString user(front.fact("USER"));
    {
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = makeConnector("basic", XMLAAuthenticationBasic, logger);
        pConnector->connect(user, I18NString(sPassword), 0, 0, 0);
        EXPECT_FALSE(pConnector->getDataSourceInfo().isEmpty());
        pConnector->disconnect();
        // Searched after disconnect, so the lines logged while closing are covered too.
        EXPECT_EQ(allLines(logger).find(sPassword), std::string::npos);
    }
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = makeConnector("basic", XMLAAuthenticationBasic, logger);
    // The wrong password begins with the right one, so a search for sPassword would also find
    // sWrong, but not the other way round.
    const std::string sWrong = sPassword + "-wrong";
    const VexException error =
        expectVexException([&] { pConnector->connect(user, I18NString(sWrong), 0, 0, 0); }, QUILLET_ERROR_USER_NAME);
    EXPECT_EQ(std::string(error.what()).find(sWrong), std::string::npos);
    EXPECT_EQ(allLines(logger).find(sWrong), std::string::npos);
    // Takes in every file of the log directory, not just those of this test, and looks for both
    // passwords in each.
    for (const std::string& sFile : filesIn(connectorLogsDirectory())) {
        const std::string sText = readFile(connectorLogsDirectory() + "/" + sFile);
        EXPECT_EQ(sText.find(sPassword), std::string::npos) << sFile;
        EXPECT_EQ(sText.find(sWrong), std::string::npos) << sFile;
    }
}

TEST(ConnectorMondrianNegotiateTest, AnyAnswersTheNegotiateChallengeWithTheTicket) {
    SKIP_WITHOUT_FRONT_END();
    useCredentialCache(AuthFrontEnd::shared().fact("KRB5CCNAME"));
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = makeConnector("negotiate", XMLAAuthenticationAny, logger);
    pConnector->connect(0, 0, 0);
    EXPECT_FALSE(pConnector->getDataSourceInfo().isEmpty());
    // The scheme given was Any, so a successful connect alone wouldn't tell which one was used;
    // this trace line shows that Negotiate was picked.
    EXPECT_TRUE(logger.holds("; trying Negotiate."));
}
