// quillet shell as a person and a script use it: statements typed on a pseudo-terminal or piped
// in, against the sample Mondrian server (results, faults) and the scripted server (the bytes
// each request carries, stalls); the shell's commands, history, exit statuses and Ctrl-C, and
// Ctrl-C in the other places a command waits: the password prompt and the printing.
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

// sQuery is appended as it stands, so it must bring its own question mark, as in "?stall=1500".
std::string scriptedUrl(const TestHttpServer& server, const std::string& sQuery = std::string()) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + "/xmla" + sQuery;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// expectation on its contents and not as an exception.
std::string readFile(const std::string& sPath) {
    std::ifstream file(sPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Counts matches that do not overlap, since the search resumes after the whole match. sPart must
// not be empty, or the search would find the same position for ever.
size_t occurrences(const std::string& sText, const std::string& sPart) {
    size_t nCount = 0;
    for (size_t n = sText.find(sPart); n != std::string::npos; n = sText.find(sPart, n + sPart.size())) ++nCount;
    return nCount;
}

// The statements the server was asked to execute, in order.
std::vector<std::string> executedStatements(const TestHttpServer& server) {
    std::vector<std::string> vStatements;
    for (const RecordedRequest& request : server.requests()) {
        // Requests without a statement are passed over, so tests can compare the result with just
        // the statements they typed. The 11 below is the length of "<Statement>". The text is
        // taken as it stands in the XML, with no entities decoded.
        const size_t nStart = request.sBody.find("<Statement>");
        if (nStart == std::string::npos) continue;
        const size_t nEnd = request.sBody.find("</Statement>", nStart);
        vStatements.push_back(request.sBody.substr(nStart + 11, nEnd - nStart - 11));
    }
    return vStatements;
}

// Many rows: their output outgrows what a terminal holds unread, so printing is still under way
// when the test stops reading.
const char* const LARGE_STATEMENT = "SELECT {[Measures].[Unit Sales]} ON 0, "
                                    "CrossJoin([Customer].[Customer].Members, [Store].[City].Members) ON 1 FROM [Sales]";

}  // namespace

// Each case pipes a script into a fresh shell and checks its exit status and parts of both output
// streams. sTotal serves as the sign that a plain SELECT FROM [Sales] printed its result.
TEST(CliShellTest, ScriptsRunEveryStatementAndEndWithTheLastFailure) {
    const std::string sTotal = MondrianServer::shared().reference("[Measures].[Unit Sales]");
    const TestTempDir directory;
    const std::string sResults = directory.file("results.txt");
    struct Case {
        std::string sScript;
        std::vector<std::string> vArguments;
        int nStatus;
        std::vector<std::string> vOut;  // parts of standard output
        std::string sErr;               // a part of standard error
        std::string sNotOut;            // absent from standard output
    };
    // The third and fourth cases hold the same two failures in opposite order: the bad statement
    // first and the bad format last gives 2, the reverse gives 4, and the successful statement at
    // the end resets neither. With --bail the shell stops at the first failure, so the total must
    // be absent. The second case has a semicolon inside brackets, which must not split the
    // statement. In the last one \o with a file takes the first result away from standard output,
    // and a bare \o brings the output back for the second.
    const Case aCases[] = {
        {"SELECT {[Store].[Germany].[München]} ON 0 FROM [Sales];\n", {}, 0, {"München"}, "", "Mnchen"},
        {"WITH MEMBER [Measures].[Semi;colon] AS 1 SELECT {[Measures].[Semi;colon]} ON 0 FROM [Sales]; "
         "SELECT FROM [Sales];\n",
         {}, 0, {"Semi;colon", sTotal}, "", ""},
        {"SELECT FROM [NoSuchCube];\n\\format xml\nSELECT FROM [Sales];\n", {}, 2, {sTotal}, "unknown format xml", "\\q"},
        {"\\format xml\nSELECT FROM [NoSuchCube];\nSELECT FROM [Sales];\n", {}, 4, {sTotal}, "00HSBD01", ""},
        {"SELECT FROM [NoSuchCube];\nSELECT FROM [Sales];\n", {"--bail"}, 4, {}, "00HSBD01", sTotal},
        {"\\format\n\\format table\n\\format\n\\timing\nSELECT FROM [Sales];\n\\timing off\n", {}, 0,
         {"Output format is csv.\nOutput format is table.\nTiming is on.\n", "\nTime: ", "Timing is off.\n"},
         "", ""},
        {"\\o " + sResults + "\nSELECT FROM [Sales];\n\\o\n\\format none\nSELECT FROM [Sales];\n", {}, 0, {"axes=0 "}, "",
         sTotal},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sScript);
        std::vector<std::string> vArguments = {"shell", "--format", "csv"};
        vArguments.insert(vArguments.end(), c.vArguments.begin(), c.vArguments.end());
        CliProcess shell(cliCommand(vArguments), cliEnvironment(mondrianUrl()), false, c.sScript);
        EXPECT_EQ(shell.wait(seconds(60)), c.nStatus) << shell.errors();
        const std::string sOut = shell.output();
        for (const std::string& sPart : c.vOut) EXPECT_NE(sOut.find(sPart), std::string::npos) << sOut;
        EXPECT_NE(shell.errors().find(c.sErr), std::string::npos) << shell.errors();
        // An empty part is found at position 0 of any text, so the absence check has to be skipped
        // for it, whereas the search for an empty sErr above simply succeeds.
        if (!c.sNotOut.empty()) {
            EXPECT_EQ(sOut.find(c.sNotOut), std::string::npos) << sOut;
        }
    }
    // help and \? both list the commands; \q ended the script before its last statement.
    CliProcess commands(cliCommand({"shell"}), cliEnvironment(mondrianUrl()), false, "\\?\nhelp\n\\q\nSELECT 1;\n");
    EXPECT_EQ(commands.wait(seconds(60)), 0) << commands.errors();
    // One match for each of the two listings. Fewer would mean that one of the spellings did not
    // print the list.
    EXPECT_EQ(occurrences(commands.output(), "\\d TYPE"), 2u) << commands.output();
    // Exactly one total in the file shows that the first statement was redirected there and that
    // the second, run after the bare \o, was not added to it.
    EXPECT_EQ(occurrences(readFile(sResults), sTotal), 1u) << readFile(sResults);
}

TEST(CliShellTest, TypedTextReachesTheServerAsUtf8AndCtrlCDiscardsTheLine) {
    TestHttpServer server;
    // The environment's locale is C: the shell still reads the terminal as UTF-8.
    CliProcess shell(cliCommand({"shell", "--catalog", "SalesDemo", "--format", "none"}), cliEnvironment(scriptedUrl(server)),
                     true);
    // Typing starts only after the prompt has been seen, when the shell is ready to read a line.
    ASSERT_TRUE(shell.waitForOutput("quillet> ", seconds(30))) << shell.output();
    shell.type("SELECT FROM [Sales]\r");
    // The line had no semicolon, so the statement is still open and the continuation prompt
    // appears. Ctrl-C must then drop the lines already entered, not just the current one.
    ASSERT_TRUE(shell.waitForOutput("    ...> ", seconds(5))) << shell.output();
    shell.type("\x03");
    ASSERT_TRUE(shell.waitForOutput("quillet> ", seconds(5))) << shell.output();
    // This time the line is abandoned before Enter and right after a character of two bytes in
    // UTF-8. Leftovers of either discarded text would end up in front of the next statement and
    // break the comparison at the end.
    shell.type("SELECT {[Store].[Switzerland].[Zü");
    shell.type("\x03");
    ASSERT_TRUE(shell.waitForOutput("quillet> ", seconds(5))) << shell.output();
    shell.type("SELECT {[Store].[Germany].[München], [Store].[Switzerland].[Genève]} ON 0 FROM [Sales];\r");
    EXPECT_TRUE(shell.waitForOutput("axes=", seconds(30))) << shell.output();
    shell.type("\\q\r");
    EXPECT_EQ(shell.wait(seconds(10)), 0) << shell.output();
    // The whole list is compared, so this also proves that neither discarded text was sent. The
    // closing semicolon belongs to the shell and is not part of the request.
    EXPECT_EQ(executedStatements(server), std::vector<std::string>{
                                              "SELECT {[Store].[Germany].[München], [Store].[Switzerland].[Genève]} ON 0 "
                                              "FROM [Sales]"});
}

TEST(CliShellTest, HistoryIsKeptBetweenSessions) {
    TestHttpServer server;
    const TestTempDir home;
    struct Case {
        std::vector<std::string> vEnvironment;
        std::string sHistoryFile;  // where the history is kept; empty for nowhere
    };
    const Case aCases[] = {
        {{"HOME=" + home.path()}, home.file(".quillet_history")},
        {{"HOME=" + home.path(), "QUILLET_HISTFILE=" + home.file("moved")}, home.file("moved")},
        {{"HOME=" + home.path(), "QUILLET_HISTFILE=" + home.file("no/such/directory")}, ""},
    };
    // One shell from start to \q. The second wait for the prompt can be met only by output after
    // the first match, so \q is not typed until the shell has prompted again. A failed ASSERT
    // leaves just this lambda, and the test goes on with its next step.
    const auto session = [&](const Case& c, const std::string& sKeys) {
        CliProcess shell(cliCommand({"shell", "--catalog", "SalesDemo", "--format", "none"}),
                         cliEnvironment(scriptedUrl(server), c.vEnvironment), true);
        ASSERT_TRUE(shell.waitForOutput("quillet> ", seconds(30))) << shell.output();
        shell.type(sKeys);
        ASSERT_TRUE(shell.waitForOutput("quillet> ", seconds(30))) << shell.output();
        shell.type("\\q\r");
        EXPECT_EQ(shell.wait(seconds(10)), 0) << shell.output();
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.vEnvironment.back());
        // The cases share one home directory. Without this, the file written by the first case
        // would still be there when the last case checks that none was created.
        std::filesystem::remove(home.file(".quillet_history"));
        // The server is shared too and keeps the requests of earlier cases. The trailing comment
        // makes the statement differ from case to case, so the count below covers the current one
        // alone.
        const std::string sStatement = "SELECT FROM [Sales] -- " + c.vEnvironment.back();
        session(c, sStatement + "\r\r");
        // Two arrows up in the next session bring the statement back (past the \q after it),
        // and the blank line runs it.
        session(c, "\033[A\033[A\r\r");
        const std::vector<std::string> vStatements = executedStatements(server);
        const size_t nRuns = static_cast<size_t>(std::count(vStatements.begin(), vStatements.end(), sStatement));
        // With a history the statement runs twice, once typed and once recalled by the second
        // session. Without one the arrows have nothing to bring back and the count stays at 1. The
        // unusable path must not make the shell fall back to the file in the home directory
        // either.
        if (c.sHistoryFile.empty()) {
            EXPECT_EQ(nRuns, 1u);
            EXPECT_FALSE(std::filesystem::exists(home.file(".quillet_history")));
        } else {
            EXPECT_EQ(nRuns, 2u);
            EXPECT_NE(readFile(c.sHistoryFile).find("[Sales]"), std::string::npos);
            // Masks out the group bits: a mode of 0600 leaves none, while 0640 would leave group
            // read and fail.
            EXPECT_EQ(std::filesystem::status(c.sHistoryFile).permissions() & std::filesystem::perms::group_all,
                      std::filesystem::perms::none);
        }
    }
}

TEST(CliShellTest, CtrlCEndsAScriptWithTheStatusOfACancel) {
    TestHttpServer server;
    CliProcess shell(cliCommand({"shell", "--catalog", "SalesDemo"}), cliEnvironment(scriptedUrl(server, "?stall=20000")),
                     false, "SELECT 1 FROM [Sales];\nSELECT 2 FROM [Sales];\n");
    // Polls for up to 5 seconds (100 times 50 ms) until the first statement has arrived, so that
    // the signal hits a shell waiting for a response and not one still starting.
    for (int n = 0; n < 100 && executedStatements(server).empty(); ++n) std::this_thread::sleep_for(milliseconds(50));
    shell.signal(SIGINT);
    // 130 is 128 plus SIGINT, which is 2. The single recorded statement then shows that the cancel
    // ended the whole script and did not move on to the second one.
    EXPECT_EQ(shell.wait(seconds(10)), 130) << shell.errors();
    EXPECT_EQ(executedStatements(server), std::vector<std::string>{"SELECT 1 FROM [Sales]"});
}

TEST(CliShellTest, CtrlCAtThePasswordPromptEndsTheCommandAtOnce) {
    struct Case {
        std::string sKeys;
        int nStatus;
        std::string sAuthorization;  // empty when nothing may be sent
    };
    // The two DEL characters take "ec" off "sec", so with "cret" the password entered is "scret".
    // The literal is split after the second \x7f because a hex escape takes in all hex digits that
    // follow, and the c of "cret" is one.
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
        // The limit is far shorter than a user might leave the prompt open, so a Ctrl-C that is
        // noticed only after Enter fails here with -1.
        EXPECT_EQ(command.wait(seconds(10)), c.nStatus) << command.output();
        EXPECT_EQ(command.output().find("waiting for the server"), std::string::npos) << command.output();
        const std::vector<RecordedRequest> vRequests = server.requests();
        if (c.sAuthorization.empty()) {
            EXPECT_TRUE(vRequests.empty());
        } else {
            // These two are ASSERTs because the next lines call back() on the list and dereference
            // the header pointer.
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
    // Progress may be redrawn several times while the server stalls, so the last one is the one
    // that must be followed by the erase.
    const size_t nLastProgress = sShown.rfind("MB received");
    ASSERT_NE(nLastProgress, std::string::npos) << sShown;
    // The carriage return moves the cursor to the start of the line and ESC [ K clears from there
    // to its end. The output has to follow directly, or remains of the progress text would show
    // beside it.
    const std::string sErasedThenOutput = "MB received\r\033[KSlicer: Q1";
    EXPECT_EQ(sShown.substr(nLastProgress, sErasedThenOutput.size()), sErasedThenOutput) << sShown;
}

TEST(CliShellTest, CtrlCWhilePrintingStopsTheOutput) {
    CliProcess command(cliCommand({"execute", LARGE_STATEMENT, "--format", "csv"}), cliEnvironment(mondrianUrl()), true);
    // The terminal turns a newline into "\r\n", so the "\r" here marks the end of the header row
    // and printing has begun. From this point the test reads nothing until wait() drains the
    // terminal, which leaves the command in the middle of its output when Ctrl-C arrives.
    ASSERT_TRUE(command.waitForOutput("Unit Sales\r", seconds(60))) << command.output();
    command.type("\x03");
    EXPECT_EQ(command.wait(seconds(30)), 130);
    EXPECT_NE(command.output().find("quillet: interrupted"), std::string::npos);

    // On a terminal the shell stops the output and waits for the next statement.
    CliProcess shell(cliCommand({"shell", "--format", "csv"}), cliEnvironment(mondrianUrl()), true);
    ASSERT_TRUE(shell.waitForOutput("quillet> ", seconds(30))) << shell.output();
    shell.type(std::string(LARGE_STATEMENT) + ";\r");
    // The echo of the typed statement also contains "Unit Sales", but followed by "]", so it
    // cannot be taken for the header row.
    ASSERT_TRUE(shell.waitForOutput("Unit Sales\r", seconds(60))) << shell.output();
    shell.type("\x03");
    // The search starts after the header row, so the prompt shown before the statement does not
    // count. The command above had to end with 130, whereas the shell must prompt again and then
    // leave with 0 on \q.
    EXPECT_TRUE(shell.waitForOutput("quillet> ", seconds(30)));
    shell.type("\\q\r");
    EXPECT_EQ(shell.wait(seconds(10)), 0);
}

// The script runs one statement inside a session and one after it, then a bare \session, which is
// a usage error. That last line accounts for the exit status 2 and the message on standard error.
TEST(CliShellTest, SessionBeginsAnExplicitSessionThatTheStatementsRunWithinUntilItEnds) {
    TestHttpServer server;
    const std::string sUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/session";
    CliProcess shell(cliCommand({"shell", "--catalog", "SalesDemo", "--format", "none"}), cliEnvironment(sUrl), false,
                     "\\session begin\nSELECT FROM [Sales];\n\\session end\nSELECT FROM [Sales];\n\\session\n");
    EXPECT_EQ(shell.wait(seconds(60)), 2) << shell.errors();
    EXPECT_NE(shell.output().find("Session s-1 is open.\n"), std::string::npos) << shell.output();
    EXPECT_NE(shell.output().find("No session is open.\n"), std::string::npos) << shell.output();
    EXPECT_NE(shell.errors().find("\\session takes begin or end"), std::string::npos) << shell.errors();
    // Beginning and ending the session may send requests of their own, so the bodies are filtered
    // to those that carry a statement before they are counted.
    std::vector<std::string> vExecuteBodies;
    for (const RecordedRequest& request : server.requests()) {
        if (request.sBody.find("<Statement>") != std::string::npos) vExecuteBodies.push_back(request.sBody);
    }
    ASSERT_EQ(vExecuteBodies.size(), 2u);
    EXPECT_NE(vExecuteBodies[0].find("<Session xmlns=\"urn:schemas-microsoft-com:xml-analysis\" SessionId=\"s-1\""),
              std::string::npos);
    // The search is for the bare word, so after \session end no trace of a session header may
    // remain in the request.
    EXPECT_EQ(vExecuteBodies[1].find("Session"), std::string::npos);
    // The last request of all is a statement, so nothing is sent after it, neither for the bare
    // \session nor when the shell ends with its session already closed.
    EXPECT_NE(server.requests().back().sBody.find("<Statement>"), std::string::npos);
}
