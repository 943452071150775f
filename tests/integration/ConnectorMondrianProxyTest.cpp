// The connector through real forward proxies (Apache httpd with ProxyRequests On, started by
// tests/servers/auth with the Mondrian server it fronts) to the scripted XMLA server: a proxy
// given to the connector, the one the standard environment names unless no_proxy lists the
// host, and a proxy that asks for a password, which gets it as proxy authorisation or answers
// 407, the authorisation error, with the password in no trace line or exception text.
#include "integration/AuthFrontEnd.h"
#include "integration/ConnectorTestSupport.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

#define SKIP_WITHOUT_FRONT_END()                                                   \
    if (!AuthFrontEnd::shared().available()) GTEST_SKIP() << AuthFrontEnd::shared().reason()

std::string proxyAddress(const char* psFact) {
    return "http://127.0.0.1:" + AuthFrontEnd::shared().fact(psFact);
}

// Whether the last request the scripted server received came through a proxy, which says so
// in a Via header.
bool cameThroughProxy(const TestHttpServer& server) { return server.lastRequest().header("Via") != nullptr; }

// Sets an environment variable for the life of the object, and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* psName, const std::string& sValue) : m_sName(psName) {
        if (const char* psOld = std::getenv(psName)) m_old = psOld;
        setenv(psName, sValue.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_old) {
            setenv(m_sName.c_str(), m_old->c_str(), 1);
        } else {
            unsetenv(m_sName.c_str());
        }
    }

private:
    std::string m_sName;
    std::optional<std::string> m_old;
};

}  // namespace

TEST(ConnectorMondrianProxyTest, RequestsGoThroughTheGivenProxyOrTheEnvironmentsUnlessNoProxyNamesTheHost) {
    SKIP_WITHOUT_FRONT_END();
    TestHttpServer server;
    struct Case {
        const char* psWhat;
        std::string sProxy;
        std::string sEnvironmentProxy;
        std::string sNoProxy;
        bool bThroughProxy;
    };
    const Case aCases[] = {
        {"the connector's proxy", proxyAddress("PROXY_PORT"), "", "", true},
        {"the environment's proxy", "", proxyAddress("PROXY_PORT"), "", true},
        {"no_proxy naming the host", "", proxyAddress("PROXY_PORT"), "127.0.0.1", false},
        {"no proxy at all", "", "", "", false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.psWhat);
        ScopedEnvironment httpProxy("http_proxy", c.sEnvironmentProxy);
        ScopedEnvironment noProxy("no_proxy", c.sNoProxy);
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla", logger);
        pConnector->setProxy(c.sProxy);
        pConnector->connect(0, 0, 0);
        EXPECT_FALSE(pConnector->getDataSourceInfo().isEmpty());
        EXPECT_EQ(cameThroughProxy(server), c.bThroughProxy);
    }
}

TEST(ConnectorMondrianProxyTest, AProxyThatAsksForAPasswordGetsItOrRefusesWithTheAuthorisationError) {
    SKIP_WITHOUT_FRONT_END();
    const AuthFrontEnd& front = AuthFrontEnd::shared();
    TestHttpServer server;
    const I18NString user(front.fact("USER"));
    const std::string sPassword = front.fact("PASSWORD");
    {
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla", logger);
        pConnector->setProxy(proxyAddress("AUTH_PROXY_PORT"));
        pConnector->setProxyCredentials(user, I18NString(sPassword));
        pConnector->connect(0, 0, 0);
        EXPECT_FALSE(pConnector->getDataSourceInfo().isEmpty());
        EXPECT_TRUE(cameThroughProxy(server));
        // The proxy's credentials are the proxy's: the server never sees them.
        EXPECT_EQ(server.lastRequest().header("Proxy-Authorization"), nullptr);
        EXPECT_EQ(server.lastRequest().header("Authorization"), nullptr);
    }
    const std::string sWrong = sPassword + "-wrong";
    for (const std::string& sGiven : {std::string(), sWrong}) {
        SCOPED_TRACE(sGiven.empty() ? "no proxy credentials" : "a wrong proxy password");
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla", logger, 2);
        pConnector->setProxy(proxyAddress("AUTH_PROXY_PORT"));
        pConnector->setProxyCredentials(sGiven.empty() ? I18NString() : user, I18NString(sGiven));
        const VexException error =
            expectVexException([&] { pConnector->connect(0, 0, 0); }, QUILLET_ERROR_USER_NAME);
        EXPECT_EQ(pConnector->getHttpStatus(), 407);
        EXPECT_EQ(std::string(error.what()).find(sWrong), std::string::npos);
        for (const std::string& sLine : logger.lines()) EXPECT_EQ(sLine.find(sWrong), std::string::npos) << sLine;
    }
}

TEST(ConnectorMondrianProxyTest, AProxyThatAsksForAKerberosTicketGetsTheUsersOrRefuses) {
    SKIP_WITHOUT_FRONT_END();
    const AuthFrontEnd& front = AuthFrontEnd::shared();
    TestHttpServer server;
    ScopedEnvironment realm("KRB5_CONFIG", front.fact("KRB5_CONFIG"));
    for (const bool bTicket : {true, false}) {
        SCOPED_TRACE(bTicket ? "a ticket" : "no ticket");
        ScopedEnvironment cache("KRB5CCNAME", front.fact(bTicket ? "KRB5CCNAME" : "EMPTY_CCACHE"));
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla", logger);
        // The proxy's name is the one its service principal is made for.
        pConnector->setProxy("http://localhost:" + front.fact("NEGOTIATE_PROXY_PORT"));
        pConnector->setProxyAuthenticationScheme(XMLAAuthenticationNegotiate);
        if (bTicket) {
            pConnector->connect(0, 0, 0);
            EXPECT_TRUE(cameThroughProxy(server));
            EXPECT_EQ(server.lastRequest().header("Proxy-Authorization"), nullptr);
        } else {
            expectVexException([&] { pConnector->connect(0, 0, 0); }, QUILLET_ERROR_USER_NAME);
            EXPECT_EQ(pConnector->getHttpStatus(), 407);
        }
    }
}
