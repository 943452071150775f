// `quillet parse` run as a process on saved answers: what it prints in each format, and the
// exit status and message of each kind of failure.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct CommandRun {
    int nStatus = -1;
    std::string sOut;
    std::string sErr;
};

// Runs the command through the shell with the given arguments (already quoted where needed).
CommandRun runCommand(const std::string& sArguments) {
    // ctest runs the tests of this file side by side: each process has a file of its own.
    const std::string sErrFile = testing::TempDir() + "quillet_parse_stderr_" + std::to_string(getpid()) + ".txt";
    const std::string sCommand = std::string("'") + QUILLET_COMMAND + "' " + sArguments + " 2>'" + sErrFile + "'";
    CommandRun run;
    FILE* pPipe = popen(sCommand.c_str(), "r");
    if (pPipe == nullptr) return run;
    char szChunk[4096];
    size_t nRead = 0;
    while ((nRead = fread(szChunk, 1, sizeof szChunk, pPipe)) > 0) run.sOut.append(szChunk, nRead);
    const int nWait = pclose(pPipe);
    run.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    std::ifstream err(sErrFile);
    std::ostringstream text;
    text << err.rdbuf();
    run.sErr = text.str();
    return run;
}

std::string fixture(const char* psName) { return std::string("'") + QUILLET_TEST_FIXTURES + "/" + psName + "'"; }

// A file of the test's own with this text, removed with the object.
class TempFile {
public:
    TempFile(const std::string& sName, const std::string& sText)
        : m_sPath(testing::TempDir() + "quillet_" + std::to_string(getpid()) + "_" + sName) {
        std::ofstream(m_sPath, std::ios::binary) << sText;
    }
    ~TempFile() { std::remove(m_sPath.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::string quoted() const { return "'" + m_sPath + "'"; }

private:
    std::string m_sPath;
};

}  // namespace

TEST(CliParseCommandTest, PrintsAPivotWithItsSlicerAndFormattedValues) {
    const CommandRun run = runCommand("parse " + fixture("mondrian/20_execute_md_tuple_2axes_slicer_content_data.http"));
    ASSERT_EQ(run.nStatus, 0) << run.sErr;
    EXPECT_EQ(run.sOut.substr(0, run.sOut.find('\n', run.sOut.find("Bakery")) + 1),
              "Slicer: Q1\n"
              "Product   | Store   | Unit Sales | Store Sales | Profit\n"
              "----------+---------+------------+-------------+--------\n"
              "Bakery    | USA     |         29 |       97.10 |  $44.80\n");
}

TEST(CliParseCommandTest, PrintsEveryShapeOfAnswer) {
    struct Case {
        const char* psArguments;
        const char* psExpected;  // a part of the output
    };
    const Case aCases[] = {
        // Raw values in machine formats, the formatted ones only in the table.
        {"--format csv mondrian/20_execute_md_tuple_2axes_slicer_content_data.http", "Bakery,USA,29,97.1,44.8"},
        {"--format json mondrian/31_execute_unicode_content_data.http", "[\"Berlin\",138]"},
        {"mondrian/29_execute_zero_axes_content_data.http", "Value\n------\n11,045\n"},
        {"--format csv mondrian/03_mdschema_cubes.http", ",\"Sales fact, one row per sale\"\r\n"},
        {"--format none mondrian/24_execute_empty_cells_content_data.http", "axes=3 tuples=7 cells=4 bytes="},
        // NON EMPTY that removes every tuple: the row axis' header alone.
        {"--format tsv mondrian/35_execute_non_empty_no_rows_content_data.http", "Product\n"},
    };
    for (const Case& c : aCases) {
        std::string sArguments = c.psArguments;
        const size_t nFile = sArguments.rfind(' ') + 1;
        sArguments = "parse " + sArguments.substr(0, nFile) + fixture(sArguments.substr(nFile).c_str());
        const CommandRun run = runCommand(sArguments);
        EXPECT_EQ(run.nStatus, 0) << sArguments << ": " << run.sErr;
        EXPECT_NE(run.sOut.find(c.psExpected), std::string::npos) << sArguments << " printed:\n" << run.sOut;
    }
}

TEST(CliParseCommandTest, ReadsABareBodyFromStandardInput) {
    // The cubes answer without its status line and headers, as a response log file holds it.
    std::ifstream captured(std::string(QUILLET_TEST_FIXTURES) + "/mondrian/03_mdschema_cubes.http", std::ios::binary);
    std::ostringstream text;
    text << captured.rdbuf();
    const std::string sBodyFile = testing::TempDir() + "quillet_cubes_body_" + std::to_string(getpid()) + ".xml";
    std::ofstream(sBodyFile, std::ios::binary) << text.str().substr(text.str().find("\r\n\r\n") + 4);

    const CommandRun run = runCommand("parse - --format tsv < '" + sBodyFile + "'");
    EXPECT_EQ(run.nStatus, 0) << run.sErr;
    EXPECT_NE(run.sOut.find("SalesDemo\tSalesDemo\tSales\tCUBE"), std::string::npos) << run.sOut;
}

TEST(CliParseCommandTest, FailuresHaveTheirExitStatusAndOneLine) {
    const TempFile notXml("plain.txt", "SELECT FROM [Sales]\n");
    const TempFile otherRoot("foo.xml", "<?xml version=\"1.0\"?>\n<!-- saved by hand -->\n<foo/>\n");
    const TempFile request("request.xml",
                           "\xEF\xBB\xBF<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                           "<Execute xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><Command><Statement>SELECT FROM "
                           "[Sales]</Statement></Command></Execute></soap:Body></soap:Envelope>");
    const TempFile empty("empty.xml", "");
    const TempFile blank("blank.mdx", "\xEF\xBB\xBF \n\t\n");
    // Nothing listens there: an empty statement would fail only when sent.
    const std::string sNoServer = "http://127.0.0.1:1/xmla";
    struct Case {
        std::string sArguments;
        int nStatus;
        const char* psMessage;
    };
    const Case aCases[] = {
        {"parse " + fixture("mondrian/21_execute_invalid_mdx_syntax.http"), 4,
         "SOAP-ENV:Client.00HSBD01: XMLA MDX parse failed"},
        {"parse " + fixture("handmade/execute_server_exception.xml"), 4, "(error -5150012)"},
        {"parse /nonexistent/answer.xml", 1, "cannot open /nonexistent/answer.xml: No such file or directory"},
        {"parse " + testing::TempDir(), 1, ": Is a directory"},
        {"parse " + notXml.quoted(), 1, "holds no XMLA answer: it does not start with an XML element"},
        {"parse " + otherRoot.quoted(), 1, "holds no XMLA answer: its root element is <foo>, not a SOAP Envelope"},
        {"parse " + request.quoted(), 1, "holds no XMLA answer but a request (Execute)"},
        {"parse " + empty.quoted(), 1, "holds no answer: it is empty"},
        {"parse - < " + otherRoot.quoted(), 1, "standard input holds no XMLA answer"},
        {"parse --format yaml -", 2, "--format: 'yaml' is no output format; use one of csv, json, none, table, tsv\n"},
        {"frobnicate", 2, "unknown subcommand 'frobnicate': use one of discover, execute, shell, cancel, parse\n"},
        {"exec 'SELECT FROM [Sales]'", 2, "unknown subcommand 'exec' (did you mean execute?)\n"},
        {"--format csv", 2, "a subcommand is required: discover, execute, shell, cancel, parse\n"},
        {"--frobnicate parse -", 2, "--frobnicate"},
        {"execute X --retries -1", 2, "--retries: Value -1 not in range 0 to 100\n"},
        {"execute X --url 'not a url'", 2, "'not a url' is no server address"},
        {"execute '' --url " + sNoServer, 2, "the statement is empty"},
        {"execute --url " + sNoServer + " < " + blank.quoted(), 2, "the statement is empty"},
        {"execute --url " + sNoServer + " --file " + blank.quoted(), 2, "the statement is empty"},
        {"execute --url " + sNoServer + " --file /nonexistent/query.mdx", 1,
         "cannot open /nonexistent/query.mdx: No such file or directory"},
    };
    for (const Case& c : aCases) {
        // The execute cases fail before they would need a server.
        const CommandRun run = runCommand(c.sArguments);
        EXPECT_EQ(run.nStatus, c.nStatus) << c.sArguments << ": " << run.sErr;
        EXPECT_NE(run.sErr.find(c.psMessage), std::string::npos) << c.sArguments << " said: " << run.sErr;
        EXPECT_EQ(run.sErr.rfind("quillet: ", 0), 0u) << c.sArguments << " said: " << run.sErr;
    }
}

TEST(CliParseCommandTest, OptionsComeBeforeOrAfterTheSubcommand) {
    const std::string sCubes = fixture("mondrian/03_mdschema_cubes.http");
    const CommandRun after = runCommand("parse " + sCubes + " --format tsv");
    const CommandRun before = runCommand("--format tsv parse " + sCubes);
    ASSERT_EQ(after.nStatus, 0) << after.sErr;
    EXPECT_EQ(before.nStatus, 0) << before.sErr;
    EXPECT_EQ(before.sOut, after.sOut);
}

TEST(CliParseCommandTest, VersionAndHelpWithDefaults) {
    const CommandRun version = runCommand("--version");
    EXPECT_EQ(version.nStatus, 0) << version.sErr;
    EXPECT_EQ(version.sOut.rfind("quillet ", 0), 0u) << version.sOut;
    const CommandRun help = runCommand("execute --help");
    EXPECT_EQ(help.nStatus, 0) << help.sErr;
    for (const char* psDefault : {"--format FORMAT=table ", "--retries N=1 ", "--timeout SECONDS=0 "}) {
        EXPECT_NE(help.sOut.find(psDefault), std::string::npos) << psDefault << " in:\n" << help.sOut;
    }
}
