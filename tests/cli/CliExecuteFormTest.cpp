// How quillet execute and the shell choose the form of an Execute (the statement's kind, unless
// --tabular or --multidimensional forces one), seen in the requests the scripted server records,
// and a drill-through of the sample Mondrian server printed in every output format.
#include "CliProcess.h"
#include "integration/MondrianServer.h"
#include "integration/TestHttpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using std::chrono::seconds;

// The Format property of each Execute the server was sent, in order.
std::vector<std::string> executeFormats(const TestHttpServer& server) {
    std::vector<std::string> vFormats;
    for (const RecordedRequest& request : server.requests()) {
        if (request.sBody.find("<Statement>") == std::string::npos) continue;
        const size_t nStart = request.sBody.find("<Format>");
        const size_t nEnd = request.sBody.find("</Format>", nStart);
        vFormats.push_back(nStart == std::string::npos ? "" : request.sBody.substr(nStart + 8, nEnd - nStart - 8));
    }
    return vFormats;
}

}  // namespace

TEST(CliExecuteFormTest, TheStatementChoosesTheFormUnlessAnOptionForcesOne) {
    struct Case {
        std::vector<std::string> vArguments;
        std::string sInput;  // the shell's script
        std::vector<std::string> vFormats;
    };
    const Case aCases[] = {
        {{"execute", "SELECT FROM [Sales]"}, "", {"Multidimensional"}},
        {{"execute", "-- the facts\nDRILLTHROUGH MAXROWS 5 SELECT FROM [Sales]"}, "", {"Tabular"}},
        {{"execute", "EVALUATE Sales"}, "", {"Tabular"}},
        {{"execute", "DEFINE MEASURE Sales[N] = 1 EVALUATE ROW(\"N\", [N])"}, "", {"Tabular"}},
        {{"execute", "select * from $System.DISCOVER_SESSIONS"}, "", {"Tabular"}},
        {{"execute", "--tabular", "SELECT FROM [Sales]"}, "", {"Tabular"}},
        {{"execute", "--multidimensional", "DRILLTHROUGH SELECT FROM [Sales]"}, "", {"Multidimensional"}},
        {{"shell", "--format", "none"}, "DRILLTHROUGH SELECT FROM [Sales];\nSELECT FROM [Sales];\n",
         {"Tabular", "Multidimensional"}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.vArguments.back());
        const TestHttpServer server;
        std::vector<std::string> vArguments = c.vArguments;
        vArguments.insert(vArguments.end(), {"--catalog", "SalesDemo"});
        CliProcess process(cliCommand(vArguments),
                           cliEnvironment("http://127.0.0.1:" + std::to_string(server.port()) + "/xmla"), false,
                           c.sInput);
        EXPECT_GE(process.wait(seconds(60)), 0) << process.errors();
        EXPECT_EQ(executeFormats(server), c.vFormats) << process.errors();
    }
}

// The first row is the count of the cell's fact rows that Mondrian puts before them, in every
// column; values keep their columns' types, so json quotes the texts and not the numbers.
TEST(CliExecuteFormTest, DrillthroughRowsInEachFormat) {
    const std::string sCount = MondrianServer::shared().reference(
        "[Measures].[Sales Count] [Product].[Dairy].[Cheese] [Store].[Switzerland].[Zürich]");
    const std::string sStatement = "DRILLTHROUGH MAXROWS 2 SELECT FROM [Sales] WHERE ([Product].[Dairy].[Cheese], "
                                   "[Store].[Switzerland].[Zürich]) RETURN [Store].[City], [Customer].[Customer], "
                                   "[Measures].[Unit Sales], [Measures].[Store Sales]";
    const std::string& n = sCount;
    struct Case {
        const char* psFormat;
        std::string sOut;  // a part of standard output
    };
    const Case aCases[] = {
        {"table", "(3 rows)"},
        {"csv", "City,Customer,Unit Sales,Store Sales\r\n" + n + "," + n + "," + n + "," + n + "\r\nZürich,Customer "},
        {"tsv", "City\tCustomer\tUnit Sales\tStore Sales\n" + n + "\t" + n + "\t" + n + "\t" + n + "\nZürich\tCustomer "},
        {"json", "\"columns\":[\"City\",\"Customer\",\"Unit Sales\",\"Store Sales\"],\n\"rows\":[\n[\"" + n +
                     "\",\"" + n + "\"," + n + "," + n + "],\n[\"Zürich\",\"Customer "},
        {"none", "rows=3 columns=4 "},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.psFormat);
        CliProcess process(cliCommand({"execute", sStatement, "--format", c.psFormat}),
                           cliEnvironment("http://127.0.0.1:" + std::to_string(MondrianServer::shared().port()) + "/xmla"));
        EXPECT_EQ(process.wait(seconds(60)), 0) << process.errors();
        EXPECT_NE(process.output().find(c.sOut), std::string::npos) << process.output();
    }
}
