// `quillet parse` run as a process on saved answers: what it prints in each format, and the
// exit status and message of each kind of failure.
#include <gtest/gtest.h>

#include <signal.h>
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
        // The standard columns of a rowset in their types.
        {"--format json mondrian/03_mdschema_cubes.http", "\"2026-12-22T14:59:37\",true,false,false,false,\"Inventory\""},
        {"--format json mondrian/08_mdschema_members_level.http", "\"[Store].[City]\",2,2,\"Montr"},
        // The slicer apart from the axes.
        {"--format none mondrian/24_execute_empty_cells_content_data.http", "axes=2 tuples=6 slicer=2 cells=4 bytes="},
        {"--format none mondrian/29_execute_zero_axes_content_data.http", "axes=0 tuples=0 slicer=0 cells=1 bytes="},
        // NON EMPTY that removes every tuple: the row axis' header alone.
        {"--format tsv mondrian/35_execute_non_empty_no_rows_content_data.http", "Product\n"},
        // A repeated column is an array in answer order, a column with children an object; the
        // other formats show the first value.
        {"--format json handmade/discover_datasources_provider_types.xml",
         "\"OLAP Server\",[\"TDP\",\"MDP\",\"DMP\"],\"Authenticated\"]"},
        {"--format csv handmade/discover_datasources_provider_types.xml", "OLAP Server,TDP,Authenticated\r\n"},
        {"--format json handmade/mdschema_functions_parameterinfo.xml",
         "\"\",{\"NAME\":\"Precision\",\"DESCRIPTION\":\"Digits after the second\",\"OPTIONAL\":\"true\"}]"},
        {"--format json mondrian/40_discover_schema_rowsets.http",
         "[\"DBSCHEMA_CATALOGS\",{\"Name\":\"CATALOG_NAME\",\"Type\":\"xsd:string\"},"},
        // A saved answer in the tabular form: names decoded, values typed by the schema.
        {"--format json handmade/execute_tabular_types.xml",
         "\"columns\":[\"[Store].[Store Country].[MEMBER_CAPTION]\",\"Count\",\"Big\",\"Ratio\",\"Price\",\"Opened\","},
        {"--format json handmade/execute_tabular_types.xml", "[\"USA\",42,9000000000,0.25,12.50,\"1997-03-04T05:06:07\",1,"},
        // Decimals as the server wrote them; infinities and NaN as values.
        {"--format csv handmade/execute_numbers.xml",
         "\r\n12345678901234567,19.90,+0.1234567890123456789,0.25,12345678901234568,INF,-INF,INF,NaN\r\n"},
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
         "SOAP-ENV:Client.00HSBD01: XMLA MDX parse failed Server detail: The Mondrian XML: Mondrian Error:Syntax error "
         "at line 1, column 1, token 'SELEC' (error -5150003)"},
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
        {"execute X --url 'not a url'", 2, "the server address is no http or https URL"},
        // A password in an address the command refuses is not repeated.
        {"execute X --url 'ftp://ana:SECRET@host/xmla'", 2, "the server address is no http or https URL"},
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
        EXPECT_EQ(run.sErr.find("SECRET"), std::string::npos) << c.sArguments << " said: " << run.sErr;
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

TEST(CliParseCommandTest, CsvAndTsvHoldOnlyTheHeaderAndTheRows) {
    for (const char* psFormat : {"csv", "tsv"}) {
        const CommandRun run = runCommand(std::string("parse --format ") + psFormat + " " +
                                          fixture("mondrian/20_execute_md_tuple_2axes_slicer_content_data.http"));
        ASSERT_EQ(run.nStatus, 0) << run.sErr;
        EXPECT_EQ(run.sOut.rfind("Product", 0), 0u) << run.sOut;
        EXPECT_EQ(run.sErr, "Slicer: Q1\n");
    }
}

TEST(CliParseCommandTest, AFaultStringCannotWriteToTheTerminal) {
    const TempFile fault("fault_controls.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
        "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>"
        "<faultstring>No member \xC2\x9B" "2J&#127;\tthere</faultstring></SOAP-ENV:Fault>"
        "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
    const CommandRun run = runCommand("parse " + fault.quoted());
    EXPECT_EQ(run.nStatus, 4);
    EXPECT_NE(run.sErr.find("No member \\u009b2J\\x7f there"), std::string::npos) << run.sErr;
    EXPECT_EQ(run.sErr.find("\xC2\x9B"), std::string::npos) << run.sErr;
}

TEST(CliParseCommandTest, OutputThatCannotBeWrittenFails) {
    const std::string sAnswer = fixture("mondrian/03_mdschema_cubes.http");
    struct Case {
        const char* psRedirection;
        const char* psMessage;
    };
    const Case aCases[] = {
        {">/dev/full", "quillet: cannot write the output: No space left on device\n"},
        {">&-", "quillet: cannot write the output: Bad file descriptor\n"},
    };
    for (const Case& c : aCases) {
        for (const char* psFormat : {"table", "csv", "none"}) {
            const CommandRun run = runCommand("parse --format " + std::string(psFormat) + " " + sAnswer + " " + c.psRedirection);
            EXPECT_EQ(run.nStatus, 7) << c.psRedirection << " " << psFormat;
            EXPECT_EQ(run.sErr, c.psMessage) << c.psRedirection << " " << psFormat;
        }
    }
}

TEST(CliParseCommandTest, AReaderThatWentAwayEndsTheCommandQuietly) {
    // The command's SIGPIPE ignored, as some hosts start their children: the write fails with
    // EPIPE instead of ending the process.
    int aPipe[2];
    ASSERT_EQ(pipe(aPipe), 0);
    close(aPipe[0]);
    const std::string sErrFile = testing::TempDir() + "quillet_pipe_stderr_" + std::to_string(getpid()) + ".txt";
    const std::string sAnswer = std::string(QUILLET_TEST_FIXTURES) + "/mondrian/03_mdschema_cubes.http";
    const pid_t nPid = fork();
    if (nPid == 0) {
        signal(SIGPIPE, SIG_IGN);
        dup2(aPipe[1], STDOUT_FILENO);
        freopen(sErrFile.c_str(), "w", stderr);
        execl(QUILLET_COMMAND, QUILLET_COMMAND, "parse", sAnswer.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(aPipe[1]);
    int nWait = 0;
    ASSERT_EQ(waitpid(nPid, &nWait, 0), nPid);
    EXPECT_TRUE(WIFSIGNALED(nWait) && WTERMSIG(nWait) == SIGPIPE) << "status " << nWait;
    std::ifstream err(sErrFile);
    std::ostringstream text;
    text << err.rdbuf();
    EXPECT_EQ(text.str(), "");
}

TEST(CliParseCommandTest, MembersWhoseCaptionsRepeatAreToldApart) {
    const auto member = [](const char* psYear, const char* psQuarter) {
        return std::string("<Tuple><Member Hierarchy=\"Time\"><UName>[Time].[") + psYear + "].[" + psQuarter +
               "]</UName><Caption>" + psQuarter + "</Caption></Member></Tuple>";
    };
    const TempFile answer("quarters.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
        "<ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
        "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\"><OlapInfo><AxesInfo>"
        "<AxisInfo name=\"Axis0\"><HierarchyInfo name=\"Measures\"><UName name=\"[Measures].[MEMBER_UNIQUE_NAME]\"/>"
        "<Caption name=\"[Measures].[MEMBER_CAPTION]\"/></HierarchyInfo></AxisInfo>"
        "<AxisInfo name=\"Axis1\"><HierarchyInfo name=\"Time\"><UName name=\"[Time].[MEMBER_UNIQUE_NAME]\"/>"
        "<Caption name=\"[Time].[MEMBER_CAPTION]\"/></HierarchyInfo></AxisInfo>"
        "</AxesInfo><CellInfo><Value name=\"VALUE\"/></CellInfo></OlapInfo><Axes>"
        "<Axis name=\"Axis0\"><Tuples><Tuple><Member Hierarchy=\"Measures\"><UName>[Measures].[Sales]</UName>"
        "<Caption>Sales</Caption></Member></Tuple></Tuples></Axis>"
        "<Axis name=\"Axis1\"><Tuples>" + member("2023", "Q1") + member("2023", "Q2") + member("2024", "Q1") +
        "</Tuples></Axis></Axes>"
        "<CellData><Cell CellOrdinal=\"0\"><Value>1</Value></Cell><Cell CellOrdinal=\"1\"><Value>2</Value></Cell>"
        "<Cell CellOrdinal=\"2\"><Value>3</Value></Cell></CellData>"
        "</root></return></ExecuteResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    struct Case {
        const char* psOptions;
        const char* psExpected;
    };
    const Case aCases[] = {
        // Only the captions that repeat on the axis show their unique names.
        {"", "Time               | Sales\n"
             "-------------------+------\n"
             "[Time].[2023].[Q1] | 1\n"
             "Q2                 | 2\n"
             "[Time].[2024].[Q1] | 3\n"
             "(3 rows)\n"},
        {"--labels caption", "Q1   | 1\nQ2   | 2\nQ1   | 3\n"},
        {"--format csv", "Time,Sales\r\nQ1,1\r\nQ2,2\r\nQ1,3\r\n"},
        {"--format csv --labels unique",
         "Time,[Measures].[Sales]\r\n[Time].[2023].[Q1],1\r\n[Time].[2023].[Q2],2\r\n[Time].[2024].[Q1],3\r\n"},
        {"--format tsv --labels both", "Time\tSales ([Measures].[Sales])\nQ1 ([Time].[2023].[Q1])\t1\n"},
    };
    for (const Case& c : aCases) {
        const CommandRun run = runCommand(std::string("parse ") + c.psOptions + " " + answer.quoted());
        EXPECT_EQ(run.nStatus, 0) << c.psOptions << ": " << run.sErr;
        EXPECT_NE(run.sOut.find(c.psExpected), std::string::npos) << c.psOptions << " printed:\n" << run.sOut;
    }
}

// An answer of 1,000 columns by 1,000 rows, printed while it is read: every row whole and in its
// place, as CSV and as JSON; an output that fails on the way ends it with its own status.
TEST(CliParseCommandTest, ALargeAnswerPrintsEveryCell) {
    constexpr unsigned COLUMNS = 1000;
    constexpr unsigned ROWS = 1000;
    std::string sAnswer =
        "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<SOAP-ENV:Body><ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
        "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\"><OlapInfo><AxesInfo>"
        "<AxisInfo name=\"Axis0\"><HierarchyInfo name=\"C\"><Caption name=\"[C].[MEMBER_CAPTION]\"/></HierarchyInfo></AxisInfo>"
        "<AxisInfo name=\"Axis1\"><HierarchyInfo name=\"R\"><Caption name=\"[R].[MEMBER_CAPTION]\"/></HierarchyInfo></AxisInfo>"
        "</AxesInfo><CellInfo><Value name=\"VALUE\"/><FmtValue name=\"FORMATTED_VALUE\"/></CellInfo></OlapInfo><Axes>";
    std::string sCsv = "R";
    std::string sJson = "{\"notes\":[],\n\"columns\":[\"R\"";
    const auto axis = [&](const char* psName, const char* psHierarchy, unsigned nCount) {
        sAnswer += std::string("<Axis name=\"") + psName + "\"><Tuples>";
        for (unsigned n = 0; n < nCount; ++n) {
            sAnswer += std::string("<Tuple><Member Hierarchy=\"") + psHierarchy + "\"><Caption>" + psHierarchy +
                       std::to_string(n) + "</Caption></Member></Tuple>";
        }
        sAnswer += "</Tuples></Axis>";
    };
    axis("Axis0", "C", COLUMNS);
    axis("Axis1", "R", ROWS);
    for (unsigned c = 0; c < COLUMNS; ++c) {
        sCsv += ",C" + std::to_string(c);
        sJson += ",\"C" + std::to_string(c) + "\"";
    }
    sCsv += "\r\n";
    sJson += "],\n\"rows\":[";
    sAnswer += "</Axes><CellData>";
    for (unsigned r = 0; r < ROWS; ++r) {
        sCsv += "R" + std::to_string(r);
        sJson += std::string(r > 0 ? "," : "") + "\n[\"R" + std::to_string(r) + "\"";
        for (unsigned c = 0; c < COLUMNS; ++c) {
            const std::string sOrdinal = std::to_string(r * COLUMNS + c);
            sAnswer += "<Cell CellOrdinal=\"" + sOrdinal + "\"><Value>" + sOrdinal + "</Value><FmtValue>#" + sOrdinal +
                       "</FmtValue></Cell>";
            sCsv += "," + sOrdinal;
            sJson += ",\"" + sOrdinal + "\"";
        }
        sCsv += "\r\n";
        sJson += "]";
    }
    sJson += "]}\n";
    sAnswer += "</CellData></root></return></ExecuteResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    const TempFile file("large_answer.xml", sAnswer);
    const CommandRun csv = runCommand("parse --format csv " + file.quoted());
    ASSERT_EQ(csv.nStatus, 0) << csv.sErr;
    EXPECT_TRUE(csv.sOut == sCsv) << csv.sOut.substr(0, 300);
    const CommandRun json = runCommand("parse --format json " + file.quoted());
    ASSERT_EQ(json.nStatus, 0) << json.sErr;
    EXPECT_TRUE(json.sOut == sJson) << json.sOut.substr(0, 300);
    // An output that fails while the rows stream out stops the command at once.
    const CommandRun full = runCommand("parse --format csv " + file.quoted() + " >/dev/full");
    EXPECT_EQ(full.nStatus, 7);
    EXPECT_EQ(full.sErr, "quillet: cannot write the output: No space left on device\n");
}
