// The quillet command against real servers that the tests start on 127.0.0.1: the sample
// Mondrian server for results, formats, logging and the shell on a terminal, and the scripted
// HTTP server for the failures' exit statuses, a time limit and Ctrl-C.
#include "CliProcess.h"
#include "integration/MondrianServer.h"
#include "integration/TestHttpServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The port is read at run time, so tests never assume a fixed one. The path /xmla is the same one
// the tests use for the scripted server.
std::string mondrianUrl() { return "http://127.0.0.1:" + std::to_string(MondrianServer::shared().port()) + "/xmla"; }

// What is left of a command once it has ended: its exit status and the full text of both output
// streams, kept apart so that a test can demand a message on one and not the other.
struct Finished {
    int nStatus;
    std::string sOut;
    std::string sErr;
};

// Runs the command to its end and collects the result. The default URL is evaluated at each call
// that leaves it out, so a test that passes its own URL does not touch the shared Mondrian server
// through this function. Tests that must type, send a signal or set environment variables use
// CliProcess directly.
Finished run(const std::vector<std::string>& vArguments, const std::string& sUrl = mondrianUrl()) {
    CliProcess process(cliCommand(vArguments), cliEnvironment(sUrl));
    // The output is read only after the wait, so the expectations see what the whole run printed
    // and not a part of it.
    const int nStatus = process.wait(seconds(60));
    return {nStatus, process.output(), process.errors()};
}

}  // namespace

// Runs one command per case against Mondrian and checks the exit status and a fragment of each
// stream. Fragments are used because much of the output, such as byte counts and column widths, is
// not what a case is about.
TEST(CliLiveTest, MondrianResultsInEachFormat) {
    // The expected number comes from the server's reference value and not from a literal, so the
    // cases stay right when the sample data changes.
    const std::string sUnitSales = MondrianServer::shared().reference("[Measures].[Unit Sales]");
    struct Case {
        std::vector<std::string> vArguments;
        int nStatus;
        std::string sOut;  // a part of standard output
        std::string sErr;  // a part of standard error
    };
    // Three statuses occur here: 0 for an answer, 4 when the server itself reports a fault (an
    // unknown cube or rowset), and 2 when the arguments are refused (a name with a blank, an
    // unknown number, a parameter without '=', a restriction that is no element name). A query
    // without axes still has one cell, hence axes=0 with cells=1.
    const Case aCases[] = {
        {{"discover", "MDSCHEMA_CUBES", "--format", "csv"}, 0, "QuilletSales,QuilletSales,Sales,CUBE", ""},
        {{"discover", "mdschema_levels", "--restrict", "CUBE_NAME=Sales", "--restrict", "LEVEL_NAME=Country",
          "--format", "tsv"},
         0, "\t[Store].[Country]\t", ""},
        {{"execute", "SELECT FROM [Sales]", "--format", "json"}, 0, "\"rows\":[\n[" + sUnitSales + "]]}", ""},
        {{"execute", "SELECT {[Measures].[Unit Sales]} ON 0, [Store].[Country].Members ON 1 FROM [Sales] "
                     "WHERE [Time].[2024]"},
         0, "Slicer: 2024\nStore       | Unit Sales\n", ""},
        {{"execute", "SELECT FROM [Sales]", "--format", "none"}, 0, "axes=0 tuples=0 slicer=0 cells=1 bytes=", ""},
        // Quarters of two years: the table tells the two Q1 apart.
        {{"execute", "SELECT {[Measures].[Unit Sales]} ON 0, [Time].[Quarter].Members ON 1 FROM [Sales]"},
         0, "\n[Time].[2023].[Q4] |", ""},
        {{"discover", "MDSCHEMA_DIMENSIONS", "--restrict", "CUBE_NAME=Sales", "--format", "json"},
         0, "\"Sales Cube - Store Dimension\",false,false,0,true]", ""},
        {{"execute", "SELECT FROM [NoSuchCube]"}, 4, "", "SOAP-ENV:Client.00HSBD01"},
        {{"discover", "DISCOVER_ENUMERATORS", "--format", "csv"}, 0, "\nProviderType,", ""},
        // Any rowset by name, sent in upper case; one Mondrian lacks is its fault.
        {{"discover", "dbschema_catalogs", "--format", "csv"}, 0, "\nQuilletSales,", ""},
        {{"discover", "NO_SUCH_ROWSET"}, 4, "", "NO_SUCH_ROWSET"},
        {{"discover", "NO SUCH"}, 2, "", "NO SUCH"},
        {{"discover", "99"}, 2, "", "unknown request type 99"},
        {{"execute", "--tabular", "SELECT {[Measures].[Unit Sales]} ON 0, [Store].[Country].Members ON 1 FROM [Sales]",
          "--format", "csv"},
         0, "[Store].[Country].[MEMBER_CAPTION],[Measures].[Unit Sales]\r\n", ""},
        {{"execute", "--param", "Year=2024", "--param", "Label=<a&b>", "SELECT FROM [Sales]", "--format", "json"},
         0, "\"rows\":[\n[" + sUnitSales + "]]}", ""},
        {{"execute", "--param", "Year", "SELECT FROM [Sales]"}, 2, "", "NAME=VALUE"},
        {{"discover", "MDSCHEMA_CUBES", "--restrict", "CUBE_NAME><X/=1"}, 2, "", "is no XML element name"},
    };
    for (const Case& c : aCases) {
        const Finished result = run(c.vArguments);
        // Names the rowset, option or statement of the failing case. It reads the second argument,
        // so each case needs at least two.
        SCOPED_TRACE(c.vArguments[1]);
        EXPECT_EQ(result.nStatus, c.nStatus) << result.sErr;
        // Searching for an empty part succeeds at position 0, so a case that leaves a part empty
        // demands nothing of that stream.
        EXPECT_NE(result.sOut.find(c.sOut), std::string::npos) << result.sOut;
        EXPECT_NE(result.sErr.find(c.sErr), std::string::npos) << result.sErr;
    }
}

// Checks the cells against a figure obtained another way: the csv rows of all cities are added up
// and must give the reference total of the measure.
TEST(CliLiveTest, PivotCellsAddUpToTheSqlTotal) {
    const Finished result =
        run({"execute", "SELECT {[Measures].[Unit Sales]} ON 0, [Store].[City].Members ON 1 FROM [Sales]", "--format",
             "csv"});
    // An assertion and not an expectation, because the parsing below would throw on output that
    // holds no rows.
    ASSERT_EQ(result.nStatus, 0) << result.sErr;
    std::istringstream lines(result.sOut);
    std::string sLine;
    // Takes the header off first, since its last field is a name that stol cannot convert. getline
    // removes only the line feed, which is why the expected header still ends in a carriage
    // return.
    std::getline(lines, sLine);
    EXPECT_EQ(sLine, "Store,Unit Sales\r");
    long nTotal = 0;
    int nCities = 0;
    while (std::getline(lines, sLine)) {
        // The measure is the last field, so the search runs from the right and a comma inside a
        // city name does no harm. stol stops at the carriage return: "Bern,120\r" adds 120.
        nTotal += std::stol(sLine.substr(sLine.rfind(',') + 1));
        ++nCities;
    }
    // With a single row the sum would equal the total without showing that anything was split by
    // city.
    EXPECT_GT(nCities, 1);
    EXPECT_EQ(std::to_string(nTotal), MondrianServer::shared().reference("[Measures].[Unit Sales]"));
}

// Runs a query with logging on, finds the logged answer among the files written, and parses it
// offline. Equal output shows that the log holds the answer completely and that both paths print
// it alike.
TEST(CliLiveTest, ALoggedAnswerParsesBackToTheSameOutput) {
    const TestTempDir logs;
    const std::string sMdx = "SELECT {[Measures].[Unit Sales], [Measures].[Profit]} ON 0, [Product].[Category].Members "
                             "ON 1 FROM [Sales] WHERE [Store].[Germany]";
    const Finished live = run({"execute", sMdx, "--log-dir", logs.path()});
    ASSERT_EQ(live.nStatus, 0) << live.sErr;

    std::vector<std::string> vAnswers;
    // The test does not rely on the names or layout of the log: each entry below the directory,
    // subdirectories included, is offered to the parse command, and the result decides.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(logs.path())) {
        const std::string sText = entry.path().string();
        CliProcess probe(cliCommand({"parse", sText, "--format", "none"}), cliEnvironment(""));
        // rfind with position 0 tests for a prefix. Only the summary of a dataset starts with
        // "axes=", so an answer to a discover request made on the way, which has no axes, is not
        // counted.
        if (probe.wait(seconds(30)) == 0 && probe.output().rfind("axes=", 0) == 0) vAnswers.push_back(sText);
    }
    // Exactly one is required: none would leave vAnswers[0] out of range, and several would leave
    // open which belongs to the query.
    ASSERT_EQ(vAnswers.size(), 1u) << "one logged answer holds a dataset";
    const Finished parsed = run({"parse", vAnswers[0]}, "");
    EXPECT_EQ(parsed.nStatus, 0) << parsed.sErr;
    EXPECT_EQ(parsed.sOut, live.sOut);
}

// Walks through the ways a request can fail and pins the exit status of each: 3 for a connection
// or HTTP failure, 6 for refused credentials, 1 for a malformed answer, 5 for a time limit and 130
// for an interrupt.
TEST(CliLiveTest, FailuresEndWithTheirExitStatus) {
    TestHttpServer server;
    const std::string sServer = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string sStalled = sServer + "/fixture/mondrian/01_discover_datasources.http?stall=20000";
    int nClosedPort = 0;
    {
        // Borrows a port from a server that is destroyed at the end of this block, before any case
        // connects, so the number is one that was just in use and has been given up.
        const TestHttpServer gone;
        nClosedPort = gone.port();
    }
    struct Case {
        std::string sUrl;
        int nStatus;
        const char* psErr;
    };
    const Case aCases[] = {
        {"http://127.0.0.1:" + std::to_string(nClosedPort) + "/xmla", 3, "quillet: cannot reach the server: the connection to"},
        {sServer + "/status/401", 6, "The server refused the user name or password (HTTP 401)."},
        {sServer + "/status/403", 6, "The server refused the user name or password (HTTP 403)."},
        {sServer + "/status/404", 3, "no XMLA service at path /status/404"},
        {sServer + "/status/500", 3, "HTTP error 500"},
        {sServer + "/xmla?truncate=300", 1, "Malformed response"},
    };
    for (const Case& c : aCases) {
        // Naming the catalog keeps the lookup of the first catalog out of the run.
        const Finished result = run({"discover", "MDSCHEMA_CUBES", "--catalog", "SalesDemo", "--retries", "0"}, c.sUrl);
        SCOPED_TRACE(c.sUrl);
        EXPECT_EQ(result.nStatus, c.nStatus) << result.sErr;
        EXPECT_NE(result.sErr.find(c.psErr), std::string::npos) << result.sErr;
        // In the user's words: no part of the library named, the error number at the end.
        EXPECT_EQ(result.sErr.find("Plover"), std::string::npos) << result.sErr;
        // The first line feed must also be the last character, so the message is exactly one line.
        // Empty output would pass this check alone, as both sides would then be the largest
        // size_t, but the next one demands text.
        EXPECT_EQ(result.sErr.find('\n'), result.sErr.size() - 1) << result.sErr;
        EXPECT_NE(result.sErr.find(" (error "), std::string::npos) << result.sErr;
    }

    const auto start = std::chrono::steady_clock::now();
    const Finished timedOut = run({"discover", "MDSCHEMA_CUBES", "--timeout", "1"}, sStalled);
    EXPECT_EQ(timedOut.nStatus, 5) << timedOut.sErr;
    // The bound is well above the one-second limit, to leave room for starting the process, yet
    // low enough to show that the limit and not the server ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(5));
    // Without a query limit, the connect limit ends a connection whose first answer never comes.
    const auto connectStart = std::chrono::steady_clock::now();
    const Finished notConnected = run({"discover", "MDSCHEMA_CUBES", "--connect-timeout", "1"}, sStalled);
    EXPECT_EQ(notConnected.nStatus, 5) << notConnected.sErr;
    EXPECT_LT(std::chrono::steady_clock::now() - connectStart, seconds(5));

    CliProcess interrupted(cliCommand({"discover", "MDSCHEMA_CUBES"}), cliEnvironment(sStalled));
    // Gives the command time to start and reach the stalled request. A signal sent too early would
    // meet a process that has not yet set up its handling.
    std::this_thread::sleep_for(milliseconds(500));
    interrupted.signal(SIGINT);
    // 130 is the shell convention for an end by SIGINT: 128 plus signal number 2.
    EXPECT_EQ(interrupted.wait(seconds(5)), 130) << interrupted.errors();
    EXPECT_NE(interrupted.errors().find("cancel"), std::string::npos) << interrupted.errors();
}

// Without --catalog the command names the server's first catalog, looked up after connect, but
// only for requests that use one: the catalogs rowset itself would be cut to that one catalog.
TEST(CliLiveTest, TheFirstCatalogIsLookedUpOnlyForRequestsThatUseOne) {
    TestHttpServer server;
    const std::string sUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/xmla";
    // The expected number of requests per run. Two are the data-source lookup of connect and the
    // rowset itself; a third is the catalog lookup in between.
    const struct {
        const char* psType;
        size_t nRequests;
    } vCases[] = {{"DBSCHEMA_CATALOGS", 2}, {"DISCOVER_PROPERTIES", 2}, {"MDSCHEMA_CUBES", 3}};
    for (const auto& c : vCases) {
        // One server serves all cases and its record keeps growing, so each case counts only what
        // was added since this point.
        const size_t nBefore = server.requests().size();
        const Finished finished = run({"discover", c.psType, "--format", "none"}, sUrl);
        EXPECT_EQ(finished.nStatus, 0) << c.psType << finished.sErr;
        const std::vector<RecordedRequest> vRequests = server.requests();
        ASSERT_EQ(vRequests.size() - nBefore, c.nRequests) << c.psType;
        // Ties the two observations together: the last request carries a catalog restriction
        // exactly when the extra lookup was made. For MDSCHEMA_CUBES both sides are false, for the
        // other two both are true.
        EXPECT_EQ(vRequests.back().sBody.find("<CATALOG_NAME>") == std::string::npos, c.nRequests == 2) << c.psType;
    }
}

// Drives one interactive session step by step. Each step waits for its own output before the next
// is typed, and settings carry over: the expanded display changes how the second \d prints.
TEST(CliLiveTest, ShellRunsStatementsOnATerminal) {
    CliProcess shell(cliCommand({"shell"}), cliEnvironment(mondrianUrl()), true);
    ASSERT_TRUE(shell.waitForOutput("quillet> ", seconds(30))) << shell.output();
    // A carriage return is what the Enter key sends on a terminal, so typed lines end in it and
    // not in a line feed.
    shell.type("\\d MDSCHEMA_CUBES\r");
    EXPECT_TRUE(shell.waitForOutput("QuilletSales", seconds(30))) << shell.output();
    shell.type("\\x\r");
    EXPECT_TRUE(shell.waitForOutput("Expanded display is on.", seconds(5))) << shell.output();
    shell.type("\\d MDSCHEMA_CUBES\r");
    EXPECT_TRUE(shell.waitForOutput("-[ RECORD 1 ]", seconds(30))) << shell.output();
    EXPECT_TRUE(shell.waitForOutput("CUBE_NAME ", seconds(5))) << shell.output();
    shell.type("\\format csv\r");
    ASSERT_TRUE(shell.waitForOutput("quillet> ", seconds(5)));
    // A statement over two lines, ended by ';'.
    shell.type("SELECT {[Measures].[Unit Sales]} ON 0\rFROM [Sales];\r");
    EXPECT_TRUE(shell.waitForOutput(MondrianServer::shared().reference("[Measures].[Unit Sales]"), seconds(30))) << shell.output();
    shell.type("\\q\r");
    EXPECT_EQ(shell.wait(seconds(10)), 0) << shell.output();
}

// Covers the trust settings against a server with a certificate made for the test: an authority
// file that vouches for it, no setting at all, and verification switched off.
TEST(CliLiveTest, HttpsTrustIsTheUsersChoice) {
    TestTempDir certificates;
    makeTestCertificates(certificates.path());
    TestHttpServer server(TestHttpServer::Tls{certificates.file("server.pem"), certificates.file("server.key")});
    const std::string sPort = std::to_string(server.port());
    struct Case {
        std::vector<std::string> vArguments;
        int nStatus;
        const char* psErr;
    };
    // The same failing command appears twice because each case checks one fragment: first the
    // cause, then the advice on --cafile.
    const Case aCases[] = {
        {{"--url", "https://127.0.0.1:" + sPort + "/xmla", "--cafile", certificates.file("ca.pem")}, 0, ""},
        {{"--url", "https://127.0.0.1:" + sPort + "/xmla"}, 3, "TLS connection"},
        {{"--url", "https://127.0.0.1:" + sPort + "/xmla"}, 3, "--cafile FILE trusts the authority"},
        // The certificate names 127.0.0.1 only.
        {{"--url", "https://localhost:" + sPort + "/xmla", "--insecure"}, 0, "warning: TLS verification is off"},
        // The scheme decides TLS whatever its case.
        {{"--url", "HTTPS://127.0.0.1:" + sPort + "/xmla", "--cafile", certificates.file("ca.pem")}, 0, ""},
    };
    for (const Case& c : aCases) {
        std::vector<std::string> vArguments = {"discover", "MDSCHEMA_CUBES", "--catalog", "SalesDemo", "--retries", "0"};
        vArguments.insert(vArguments.end(), c.vArguments.begin(), c.vArguments.end());
        const Finished result = run(vArguments, "");
        SCOPED_TRACE(c.vArguments[1]);
        EXPECT_EQ(result.nStatus, c.nStatus) << result.sErr;
        EXPECT_NE(result.sErr.find(c.psErr), std::string::npos) << result.sErr;
        // Warned once, not by the command and the library each.
        EXPECT_EQ(result.sErr.find("not checked"), result.sErr.rfind("not checked")) << result.sErr;
    }
}

TEST(CliLiveTest, CtrlCInTheShellCancelsTheStatementNotTheShell) {
    TestHttpServer server;
    // Every request but the data-source lookup of connect stalls.
    const std::string sStalling = "http://127.0.0.1:" + std::to_string(server.port()) + "/xmla?stall=20000";
    // The catalog is given because looking it up would be a stalling request too, and the prompt
    // would not appear in time.
    CliProcess shell(cliCommand({"shell", "--catalog", "SalesDemo"}), cliEnvironment(sStalling), true);
    ASSERT_TRUE(shell.waitForOutput("quillet> ", seconds(30))) << shell.output();
    shell.type("SELECT FROM [Sales];\r");
    // Lets the statement get under way, so that the key press meets a running query and not an
    // idle prompt.
    std::this_thread::sleep_for(milliseconds(300));
    // The byte 0x03 is what a terminal sends for Ctrl-C. It goes through the terminal here, unlike
    // the SIGINT that the test of a single command sends to the process.
    shell.type("\x03");
    EXPECT_TRUE(shell.waitForOutput("The query was cancelled.", seconds(5))) << shell.output();
    EXPECT_TRUE(shell.waitForOutput("quillet> ", seconds(5))) << shell.output();
    shell.type("\\q\r");
    // Status 0 after \q shows that the shell outlived the interrupt and ended normally; a single
    // command ends with 130 instead.
    EXPECT_EQ(shell.wait(seconds(10)), 0) << shell.output();
}

TEST(CliLiveTest, PropertiesTravelWithTheRequest) {
    TestHttpServer server;
    const std::string sUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/xmla";
    const Finished result = run({"discover", "MDSCHEMA_CUBES", "--catalog", "SalesDemo", "--property", "Timeout=30",
                                 "--property", "Content=SchemaData", "--format", "none"},
                                sUrl);
    ASSERT_EQ(result.nStatus, 0) << result.sErr;
    // The summary counts the answer's bytes: those of the cubes fixture's body.
    std::ifstream fixture(std::string(QUILLET_TEST_FIXTURES) + "/mondrian/03_mdschema_cubes.http", std::ios::binary);
    const std::string sFixture((std::istreambuf_iterator<char>(fixture)), std::istreambuf_iterator<char>());
    // The body starts after the blank line that ends the headers. That separator is 4 bytes long:
    // in a file of 1104 bytes with the separator at 100, the body has 1000.
    const size_t nBody = sFixture.size() - sFixture.find("\r\n\r\n") - 4;
    EXPECT_NE(result.sOut.find(" bytes=" + std::to_string(nBody) + " "), std::string::npos) << result.sOut;
    // The closing tag belongs to the expected text, so the two properties must come last in the
    // list and in the order of the options.
    EXPECT_NE(server.lastRequest().sBody.find("<Timeout>30</Timeout><Content>SchemaData</Content></PropertyList>"),
              std::string::npos)
        << server.lastRequest().sBody;
    // A property without '=' is a usage error, as it is for --param.
    EXPECT_EQ(run({"discover", "MDSCHEMA_CUBES", "--property", "Timeout"}, sUrl).nStatus, 2);
}

TEST(CliLiveTest, TheStatementIsSentAsTheUserWroteIt) {
    TestHttpServer server;
    const std::string sUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/xmla";
    const TestTempDir files;
    const std::string sFile = files.file("query.mdx");
    // Saved by an editor that starts UTF-8 files with a byte-order mark.
    std::ofstream(sFile, std::ios::binary) << "\xEF\xBB\xBFSELECT FROM [Sales]";
    const Finished result = run({"execute", "--file", sFile, "--catalog", "SalesDemo", "--format", "none"}, sUrl);
    ASSERT_EQ(result.nStatus, 0) << result.sErr;
    // The statement must follow its opening tag directly, so a byte-order mark left in place would
    // make this fail.
    EXPECT_NE(server.lastRequest().sBody.find("<Statement>SELECT FROM [Sales]</Statement>"), std::string::npos)
        << server.lastRequest().sBody;

    // No terminal to ask for the password on, and no variable named: refused before anything is sent.
    const size_t nRequests = server.requests().size();
    const Finished noPassword = run({"discover", "MDSCHEMA_CUBES", "--catalog", "SalesDemo", "--user", "alice"}, sUrl);
    EXPECT_EQ(noPassword.nStatus, 2) << noPassword.sErr;
    EXPECT_NE(noPassword.sErr.find("--user alice needs a password: name the environment variable"), std::string::npos)
        << noPassword.sErr;
    // An unchanged count shows that not even the data-source lookup of connect was sent.
    EXPECT_EQ(server.requests().size(), nRequests);
}

// Each case pairs the command's options and environment with what the server is told to demand,
// and no secret may show up in the output, whether the run succeeds or fails.
TEST(CliLiveTest, AuthenticationSchemesTakeTheirSecretsFromTheEnvironmentOrACommand) {
    const TestTempDir directory;
    const std::string sSecrets = directory.file("secrets");
    // The server reads the accepted secrets from this file, which keeps them out of the URL. The
    // token tok-0 is not listed, so the case that offers it ends with status 6.
    std::ofstream(sSecrets) << "password=pw-made-up-here\ntokens=tok-1,tok-2\n";
    // Prints tok-1, then tok-2 from its second run on: the second token replaces the first once
    // the server has taken tok-1 for one request.
    const std::string sCounter = directory.file("runs");
    // The command has no memory between runs, so the file's existence serves as one: the first run
    // creates it and prints tok-1, later runs find it and print tok-2.
    const std::string sTokenCommand = "if [ -e '" + sCounter + "' ]; then echo tok-2; else touch '" + sCounter +
                                      "'; echo tok-1; fi";
    TestHttpServer server;
    const std::string sServer = "http://127.0.0.1:" + std::to_string(server.port()) + "/xmla?secrets=" + sSecrets;
    struct Case {
        std::vector<std::string> vArguments;
        std::vector<std::string> vEnvironment;
        int nStatus;
        const char* psErr;
    };
    const Case aCases[] = {
        {{"--auth", "bearer", "--token-env", "TOKEN"}, {"TOKEN=tok-1"}, 0, ""},
        {{"--auth", "bearer", "--token-env", "TOKEN"}, {"TOKEN=tok-0"}, 6, "(HTTP 401; it offers Bearer)"},
        {{"--auth", "bearer", "--token-command", sTokenCommand}, {}, 0, ""},
        {{"--auth", "bearer", "--token-command", "exit 3"}, {}, 1, "--token-command failed with status 3"},
        {{"--auth", "bearer"}, {}, 2, "--auth bearer needs --token-env VAR or --token-command CMD"},
        {{"--auth", "ntlm", "--user", "QUILLET\\ana", "--password-env", "PW"}, {"PW=pw-made-up-here"}, 0, ""},
        {{"--auth", "any", "--user", "QUILLET\\ana", "--password-env", "PW"}, {"PW=pw-made-up-here"}, 0, ""},
        {{"--auth", "ntlm", "--user", "QUILLET\\ana", "--password-env", "PW"}, {"PW=wrong"}, 6, "(HTTP 401"},
    };
    // Runs parallel to aCases by index, so an entry added to one needs its partner in the other.
    // With uses=1 the first token is spent by the lookup of connect, and the rowset request needs
    // the second.
    const std::vector<std::string> vChecks = {"&auth=bearer&uses=9", "&auth=bearer", "&auth=bearer&uses=1",
                                              "&auth=bearer", "&auth=bearer", "&auth=ntlm&user=ana&domain=QUILLET",
                                              "&auth=ntlm&user=ana&domain=QUILLET&offer=Basic,NTLM",
                                              "&auth=ntlm&user=ana&domain=QUILLET"};
    for (size_t i = 0; i < std::size(aCases); ++i) {
        const Case& c = aCases[i];
        std::vector<std::string> vArguments = {"discover", "MDSCHEMA_CUBES", "--catalog", "SalesDemo", "--retries", "0"};
        vArguments.insert(vArguments.end(), c.vArguments.begin(), c.vArguments.end());
        // Each case has a path of its own, and so tokens whose uses are its own.
        const std::string sUrl = sServer + vChecks[i] + "&case=" + std::to_string(i);
        CliProcess process(cliCommand(vArguments), cliEnvironment(sUrl, c.vEnvironment));
        const int nStatus = process.wait(seconds(60));
        SCOPED_TRACE(vChecks[i]);
        EXPECT_EQ(nStatus, c.nStatus) << process.errors();
        EXPECT_NE(process.errors().find(c.psErr), std::string::npos) << process.errors();
        // Looks for all the secrets in every case, not only for those the case uses, and in both
        // streams, since an error message is as likely to quote one as the result.
        for (const char* psSecret : {"pw-made-up-here", "tok-1", "tok-2", "tok-0"}) {
            EXPECT_EQ(process.errors().find(psSecret), std::string::npos) << process.errors();
            EXPECT_EQ(process.output().find(psSecret), std::string::npos) << process.output();
        }
    }
}
