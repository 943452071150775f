// The connector's authentication schemes against the scripted server's checks
// (tests/servers/http_auth.py): a bearer token asked for again, once, when the server answers
// 401 because it expired, and NTLM with a connection-bound handshake, in both forms of the
// user name. Tokens and passwords reach no trace line, echo file or exception text.
#include "integration/ConnectorTestSupport.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Two random numbers after the prefix make a value that will not turn up in a log by chance, so a
// hit in an echo or trace means that the secret itself was written there.
std::string madeUpSecret(const char* psPrefix) {
    std::random_device random;
    return psPrefix + std::to_string(random()) + std::to_string(random());
}

// The scripted server's query option that names a file of the check's secrets, so that they stay
// out of the request line, which traces and echo files show.
class SecretsFile {
public:
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a request can name it.
    explicit SecretsFile(const std::string& sLines) {
        std::ofstream(m_directory.file("secrets")) << sLines;
    }
    std::string option() const { return "secrets=" + m_directory.file("secrets"); }

private:
    TestTempDir m_directory;
};

// A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
void discoverCubes(XMLAConnector& connector) {
    XMLADiscoverQuery cubes(XMLADiscoverCubes);
    ASSERT_NE(connector.discover(cubes, 0), nullptr);
}

// Gives one entry per recorded request, empty where the header is absent, so that an entry's
// position is also the request's position in the exchange.
std::vector<std::string> authorizations(const TestHttpServer& server) {
    std::vector<std::string> vValues;
    for (const RecordedRequest& request : server.requests()) {
        const std::string* pValue = request.header("Authorization");
        vValues.push_back(pValue != nullptr ? *pValue : std::string());
    }
    return vValues;
}

// Runs connect with the echo file written into a scratch directory and returns the echo; the
// echo file is named relative to the working directory while the session opens it.
std::string connectWithEcho(XMLAConnector& connector, const I18NString& user, const I18NString& password) {
    TestTempDir directory;
    char sWorking[4096];
    // The working directory belongs to the whole process, so each way out below has to restore it
    // before anything else runs.
    if (getcwd(sWorking, sizeof(sWorking)) == nullptr || chdir(directory.path().c_str()) != 0) {
        throw std::runtime_error("cannot enter the scratch directory");
    }
    connector.setEchoSockets(1);
    try {
        connector.connect(user, password, 0, 0, 0);
    } catch (...) {
        if (chdir(sWorking) != 0) throw std::runtime_error("cannot leave the scratch directory");
        throw;
    }
    if (chdir(sWorking) != 0) throw std::runtime_error("cannot leave the scratch directory");
    // The echo file is already open by now, so the Discover can run from the old working directory
    // and still be echoed.
    discoverCubes(connector);
    connector.disconnect();
    // The session is closed before the file is read, and the read happens before the scratch
    // directory object goes out of scope.
    return readFile(directory.file("socket-echo"));
}

void expectNoSecret(const std::string& sText, const std::vector<std::string>& vSecrets, const char* psWhere) {
    // A failure prints a position and psWhere but not the secret, so the test's own output does
    // not leak it either.
    for (const std::string& sSecret : vSecrets) EXPECT_EQ(sText.find(sSecret), std::string::npos) << psWhere;
}

}  // namespace

TEST(ConnectorAuthentication, AnExpiredBearerTokenIsAskedForAgainOnceAndTheRequestRepeated) {
    const std::string sFirst = madeUpSecret("first-");
    const std::string sSecond = madeUpSecret("second-");
    TestHttpServer server;
    const SecretsFile secrets("tokens=" + sFirst + "," + sSecond + "\n");
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla?auth=bearer&" + secrets.option(), logger);
    pConnector->setAuthenticationScheme(XMLAAuthenticationBearer);
    std::vector<int> vAsked;
    // The argument tells a first request for a token (0) from a request to replace a refused one
    // (1); recording it shows both how often and why the provider was called.
    pConnector->setTokenProvider([&](int bRefresh) {
        vAsked.push_back(bRefresh);
        return vAsked.size() == 1 ? sFirst : sSecond;
    });
    const std::string sEcho = connectWithEcho(*pConnector, I18NString(), I18NString());

    EXPECT_EQ(vAsked, (std::vector<int>{0, 1}));
    // The first token passes for connect's data-source lookup and is refused for the Discover,
    // which is then repeated with the second: two requests plus one repeat make three.
    EXPECT_EQ(authorizations(server), (std::vector<std::string>{"Bearer " + sFirst, "Bearer " + sFirst,
                                                                "Bearer " + sSecond}));
    // Without this check an empty echo file would pass the search for secrets.
    EXPECT_NE(sEcho.find("MDSCHEMA_CUBES"), std::string::npos);
    expectNoSecret(sEcho, {sFirst, sSecond}, "echo");
    std::string sLines;
    for (const std::string& sLine : logger.lines()) sLines += sLine + "\n";
    expectNoSecret(sLines, {sFirst, sSecond}, "trace");
}

TEST(ConnectorAuthentication, ARefusedBearerTokenEndsWithTheAuthorisationErrorAfterOneNewToken) {
    // The accepted token is random, so neither "stale" nor "stale-again" can match it.
    const SecretsFile secrets("tokens=" + madeUpSecret("valid-") + "\n");
    TestHttpServer server;
    struct Case {
        const char* psWhat;
        bool bProvider;
        unsigned nRequests;
    };
    // With a provider: the token, then its one replacement; a fixed token is sent once.
    for (const Case& c : {Case{"a provider", true, 2}, Case{"a fixed token", false, 1}}) {
        SCOPED_TRACE(c.psWhat);
        const size_t nEarlier = server.requests().size();
        CapturingLogger logger;
        // The retry count of 2 is there to show that a refused token does not use it up: a 401 is
        // no broken connection, and the request counts stay at two and one.
        std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla?auth=bearer&" + secrets.option(), logger, 2);
        pConnector->setAuthenticationScheme(XMLAAuthenticationBearer);
        if (c.bProvider) {
            pConnector->setTokenProvider([](int bRefresh) { return std::string(bRefresh ? "stale-again" : "stale"); });
        } else {
            pConnector->setBearerToken("stale");
        }
        const VexException error = expectVexException([&] { pConnector->connect(0, 0, 0); }, QUILLET_ERROR_USER_NAME);
        EXPECT_EQ(server.requests().size() - nEarlier, c.nRequests);
        // Searching for "stale" also finds "stale-again", so one check covers both tokens.
        EXPECT_EQ(std::string(error.what()).find("stale"), std::string::npos);
    }
}

TEST(ConnectorAuthentication, NtlmAuthenticatesOnceForTheConnectionInEitherFormOfTheUserName) {
    const std::string sPassword = madeUpSecret("pw-");
    const SecretsFile secrets("password=" + sPassword + "\n");
    TestHttpServer server;
    const std::string sPath = "/xmla?auth=ntlm&user=ana&domain=QUILLET&" + secrets.option();
    // The server is told the user and the domain separately, so both spellings have to be split
    // into the same pair, ana and QUILLET.
    for (const char* psUser : {"QUILLET\\ana", "ana@QUILLET"}) {
        SCOPED_TRACE(psUser);
        const size_t nEarlier = server.requests().size();
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, sPath, logger);
        pConnector->setAuthenticationScheme(XMLAAuthenticationNTLM);
        const std::string sEcho = connectWithEcho(*pConnector, I18NString(psUser), I18NString(sPassword));
        std::vector<RecordedRequest> vRequests = server.requests();
        // The server records requests across both rounds, so those of the earlier round are
        // dropped before this round's are counted.
        vRequests.erase(vRequests.begin(), vRequests.begin() + static_cast<long>(nEarlier));
        // Negotiate, authenticate (the data-sources lookup), then the Discover with no credentials.
        ASSERT_EQ(vRequests.size(), 3u);
        // NTLM authenticates a connection and not a single request; on a second connection the
        // Discover without credentials would be refused.
        for (const RecordedRequest& request : vRequests) EXPECT_EQ(request.nConnection, vRequests[0].nConnection);
        ASSERT_NE(vRequests[1].header("Authorization"), nullptr);
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(vRequests[1].header("Authorization")->rfind("NTLM ", 0), 0u);
        EXPECT_EQ(vRequests[2].header("Authorization"), nullptr);
        expectNoSecret(sEcho, {sPassword}, "echo");
    }
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, sPath, logger, 2);
    pConnector->setAuthenticationScheme(XMLAAuthenticationNTLM);
    // The wrong password contains the right one, so a message that quoted what was sent would be
    // found by this search.
    const std::string sWrong = sPassword + "-wrong";
    const VexException error = expectVexException(
        [&] { pConnector->connect(I18NString("QUILLET\\ana"), I18NString(sWrong), 0, 0, 0); }, QUILLET_ERROR_USER_NAME);
    EXPECT_EQ(std::string(error.what()).find(sWrong), std::string::npos);
}

TEST(ConnectorAuthentication, AnyChoosesTheSchemeFromTheServersChallenge) {
    const std::string sPassword = madeUpSecret("pw-");
    const std::string sToken = madeUpSecret("token-");
    // One file serves all three cases; the auth option of each case decides whether the password
    // or the token is checked.
    const SecretsFile secrets("password=" + sPassword + "\ntokens=" + sToken + "\n");
    TestHttpServer server;
    struct Case {
        const char* psWhat;
        std::string sChecks;
        const char* psUser;
        bool bToken;
        const char* psChosen;
    };
    const Case aCases[] = {
        // Negotiate comes first, but without a Kerberos ticket it gets no further than a 401.
        {"Basic after Negotiate", "auth=basic&user=ana&offer=Negotiate,Basic", "ana", false, "Basic"},
        {"NTLM", "auth=ntlm&user=ana&domain=QUILLET&offer=Negotiate,NTLM,Basic", "QUILLET\\ana", false, "NTLM"},
        {"Bearer where a token is set", "auth=bearer&offer=Basic,Bearer", "ana", true, "Bearer"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.psWhat);
        const size_t nEarlier = server.requests().size();
        // Points Kerberos at a ticket cache that does not exist, so that a ticket of whoever runs
        // the tests cannot let Negotiate succeed and change the choice.
        setenv("KRB5CCNAME", "FILE:/nonexistent/quillet-no-ticket", 1);
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector =
            makeConnector(server, "/xmla?" + c.sChecks + "&" + secrets.option(), logger);
        pConnector->setAuthenticationScheme(XMLAAuthenticationAny);
        // Only the Bearer case sets a token.
        if (c.bToken) pConnector->setBearerToken(sToken);
        pConnector->connect(I18NString(c.psUser), I18NString(sPassword), 0, 0, 0);
        discoverCubes(*pConnector);
        EXPECT_TRUE(logger.holds(std::string("; trying ") + c.psChosen + "."));
        // The first request went without credentials, a later one with the chosen scheme's.
        std::vector<std::string> vSent = authorizations(server);
        vSent.erase(vSent.begin(), vSent.begin() + static_cast<long>(nEarlier));
        ASSERT_FALSE(vSent.empty());
        // With the scheme left open, the connector has to see the server's challenge before it can
        // pick one, so its first request carries nothing.
        EXPECT_EQ(vSent.front(), "");
        // Looks at all requests rather than a fixed one, since the number sent before the chosen
        // scheme appears differs: NTLM needs a handshake and Negotiate may be tried first.
        EXPECT_TRUE(std::any_of(vSent.begin(), vSent.end(), [&](const std::string& sValue) {
            return sValue.rfind(std::string(c.psChosen) + " ", 0) == 0;
        }));
    }
}
