// Ctrl-C where a command waits, on a pseudo-terminal: the password prompt, the request (with its
// progress line) and the printing; against the sample Mondrian server and the scripted server.
#include "CliProcess.h"
#include "integration/MondrianServer.h"
#include "integration/TestHttpServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::string mondrianUrl() { return "http://127.0.0.1:" + std::to_string(MondrianServer::shared().port()) + "/xmla"; }

std::string scriptedUrl(const TestHttpServer& server, const std::string& sQuery = std::string()) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + "/xmla" + sQuery;
}

// Many rows: their output outgrows what a terminal holds unread, so printing is still under way
// when the test stops reading.
const char* const LARGE_STATEMENT = "SELECT {[Measures].[Unit Sales]} ON 0, "
                                    "CrossJoin([Customer].[Customer].Members, [Store].[City].Members) ON 1 FROM [Sales]";

}  // namespace

TEST(CliShellTest, CtrlCAtThePasswordPromptEndsTheCommandAtOnce) {
    struct Case {
        std::string sKeys;
        int nStatus;
        std::string sAuthorization;  // empty when nothing may be sent
    };
    const Case aCases[] = {
        {"\x03", 130, ""},
        // Erased characters are not sent.
        {"sec\x7f\x7f" "cret\r", 0, "Basic Ym9iOnNjcmV0"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.nStatus);
        TestHttpServer server;
        CliProcess command(cliCommand({"discover", "MDSCHEMA_CUBES", "--user", "bob", "--catalog", "SalesDemo", "--format",
                                       "none"}),
                           cliEnvironment(scriptedUrl(server)), true);
        ASSERT_TRUE(command.waitForOutput("Password for bob: ", seconds(30))) << command.output();
        // Long enough for a progress line to show, were one running.
        std::this_thread::sleep_for(milliseconds(1200));
        command.type(c.sKeys);
        EXPECT_EQ(command.wait(seconds(10)), c.nStatus) << command.output();
        EXPECT_EQ(command.output().find("waiting for the server"), std::string::npos) << command.output();
        const std::vector<RecordedRequest> vRequests = server.requests();
        if (c.sAuthorization.empty()) {
            EXPECT_TRUE(vRequests.empty());
        } else {
            ASSERT_FALSE(vRequests.empty());
            ASSERT_NE(vRequests.back().header("Authorization"), nullptr);
            EXPECT_EQ(*vRequests.back().header("Authorization"), c.sAuthorization);
        }
    }
}

TEST(CliShellTest, TheProgressLineIsErasedBeforeTheOutput) {
    TestHttpServer server;
    CliProcess command(cliCommand({"execute", "SELECT FROM [Sales]", "--catalog", "SalesDemo", "--format", "csv"}),
                       cliEnvironment(scriptedUrl(server, "?stall=1500")), true);
    EXPECT_EQ(command.wait(seconds(30)), 0) << command.output();
    const std::string sShown = command.output();
    const size_t nLastProgress = sShown.rfind("MB received");
    ASSERT_NE(nLastProgress, std::string::npos) << sShown;
    const std::string sErasedThenOutput = "MB received\r\033[KSlicer: Q1";
    EXPECT_EQ(sShown.substr(nLastProgress, sErasedThenOutput.size()), sErasedThenOutput) << sShown;
}

TEST(CliShellTest, CtrlCWhilePrintingStopsTheOutput) {
    CliProcess command(cliCommand({"execute", LARGE_STATEMENT, "--format", "csv"}), cliEnvironment(mondrianUrl()), true);
    ASSERT_TRUE(command.waitForOutput("Unit Sales\r", seconds(60))) << command.output();
    command.type("\x03");
    EXPECT_EQ(command.wait(seconds(30)), 130);
    EXPECT_NE(command.output().find("quillet: interrupted"), std::string::npos);
}
