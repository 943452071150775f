// The connector against the scripted test server: connecting (address, credentials, the
// data-source lookup, the internal dispatcher), the status rules and faults in both exchange
// modes, retries after broken connections into fresh result objects, attachments, request
// and response log files, and requests refused before anything is sent.
#include "integration/ConnectorTestSupport.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/platform/base/internal/BrimBase64.h"
#include "quillet/platform/config/internal/BrimConfiguration.h"
#include "quillet/platform/soap/PloverException.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

namespace {

// The Execute test below compares the request body with this text written out again, so a change
// here has to be made there too.
const char* const EXECUTE_STATEMENT = "SELECT {[Measures].[Sales]} ON 0 FROM [Sales]";
// Request types the tests send; the data-sources lookup of connect is told apart by its own.
const char* const CUBES_TYPE = "<RequestType>MDSCHEMA_CUBES</RequestType>";

// The column is looked up by name on each call, so the order of columns in the answer does not
// matter.
std::string catalogOf(XMLARowset& rowset, unsigned nRow) {
    I18NString value;
    rowset.stringFromRowColumn(nRow, rowset.getColumnIndex(I18NString("CATALOG_NAME")), value);
    return value.toUTF8();
}

// The rowset belongs to the query, which ends with this function, so only the count is handed
// back. A null rowset counts as 0, which fails a caller's comparison instead of crashing. The
// scripted answer has two rows, and each attachment a test asks for adds one.
unsigned discoverCubeRows(XMLAConnector& connector) {
    XMLADiscoverQuery query(XMLADiscoverCubes);
    XMLARowset* pRowset = connector.discover(query, 0);
    return pRowset == nullptr ? 0 : pRowset->rowCount();
}

// Both exchange modes: logging Discover and Execute traffic makes the connector buffer answers.
void setBuffered(XMLAConnector& connector, int bBuffered) {
    // Both switches are set together so that one call fits a test of either request kind.
    connector.setLogDiscover(bBuffered);
    connector.setLogExecute(bBuffered);
}

TEST(ConnectorConnect, SessionCredentialsAndDataSource) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla", logger);
    pConnector->setCatalog(I18NString("SalesDemo"));
    // The password holds a colon on purpose. Basic credentials are split at the first colon, so
    // "ana:s3cr:t" has to go out unchanged and still means the user ana.
    pConnector->connect(I18NString("ana"), I18NString("s3cr:t"), 0, 0, 0);
    EXPECT_TRUE(pConnector->isConnected());
    EXPECT_EQ(pConnector->getHost(), "127.0.0.1");
    EXPECT_EQ(pConnector->getPort(), server.port());
    EXPECT_EQ(pConnector->getDataSourceInfo().toUTF8().rfind("Provider=mondrian;", 0), 0u);
    EXPECT_TRUE(logger.holds("XMLAConnector::connect: Opening session with Host=127.0.0.1, Path=/xmla, Port=" +
                             std::to_string(server.port()) +
                             ", Authenticated=true, SecureSockets=false, UseNonBlockingSockets=false, "
                             "UsePassport=false."));
    EXPECT_TRUE(logger.holds("XMLAConnector::connect: Using DataSourceInfo=Provider=mondrian;"));

    // The data-sources rowset has no catalog column, so only the property names the catalog.
    const RecordedRequest lookup = server.lastRequest();
    // The lookup exists to find out the data source, so it cannot name one yet; the Discover
    // further down has to carry the text that the lookup brought back.
    EXPECT_NE(lookup.sBody.find("<RequestType>DISCOVER_DATASOURCES</RequestType>"), std::string::npos);
    EXPECT_NE(lookup.sBody.find("<Catalog>SalesDemo</Catalog>"), std::string::npos);
    EXPECT_EQ(lookup.sBody.find("CATALOG_NAME"), std::string::npos);
    EXPECT_EQ(lookup.sBody.find("<DataSourceInfo>"), std::string::npos);
    const std::string sCredentials = "ana:s3cr:t";
    ASSERT_NE(lookup.header("Authorization"), nullptr);
    EXPECT_EQ(*lookup.header("Authorization"), "Basic " + BrimBase64Encode(sCredentials.data(), sCredentials.size()));

    EXPECT_EQ(discoverCubeRows(*pConnector), 2u);
    const RecordedRequest cubes = server.lastRequest();
    // The cubes rowset does have a catalog column, so here the catalog is sent as a restriction as
    // well.
    EXPECT_NE(cubes.sBody.find("<CATALOG_NAME>SalesDemo</CATALOG_NAME>"), std::string::npos);
    EXPECT_NE(cubes.sBody.find("<DataSourceInfo>Provider=mondrian;"), std::string::npos);
    // The search uses only the part of the password before its colon, so a password cut at that
    // colon would be caught too. The word Basic stands for the whole header, whose encoded
    // credentials would not show the password.
    for (const std::string& sLine : logger.lines()) {
        EXPECT_EQ(sLine.find("s3cr"), std::string::npos) << sLine;
        EXPECT_EQ(sLine.find("Basic"), std::string::npos) << sLine;
    }

    // The refused second connect leaves the first session open, which the disconnect after it then
    // closes.
    expectAssert([&] { pConnector->connect(0, 0, 0); }, "A connection was already established");
    pConnector->disconnect();
    EXPECT_FALSE(pConnector->isConnected());
    expectAssert([&] { discoverCubeRows(*pConnector); }, "A request was made without an established connection");
    // Closing twice is allowed: the second call only writes a trace line.
    pConnector->disconnect();
    EXPECT_TRUE(logger.holds("XMLAConnector::disconnect: Session was already closed; ignoring."));

    // Connected again without credentials: no authorisation header any more.
    pConnector->connect(0, 0, 0);
    // Credentials belong to one session; a connect without them must not send those of the session
    // before.
    EXPECT_EQ(server.lastRequest().header("Authorization"), nullptr);
    EXPECT_TRUE(logger.holds("Authenticated=false"));
}

// The address "(internal)" is no host. It makes connect take host, port and path from the
// configuration file and use a fixed data source, so this test sets up its own connector instead
// of calling makeConnector.
TEST(ConnectorConnect, InternalDispatcherFromTheConfiguration) {
    TestHttpServer server;
    TestTempDir directory;
    const std::string sConfig = directory.file("quillet.xml");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the configuration is pointed at it.
    std::ofstream(sConfig) << "<configuration><internalDispatcher>http://127.0.0.1:" << server.port()
                           << "/xmla</internalDispatcher></configuration>";
    IBrimConfiguration& configuration = BrimConfigurationFactory::getInstance();
    configuration.setConfigurationFile(I18NString(sConfig));

    CapturingLogger logger;
    XMLAConnector connector(0);
    connector.setConnectionLogger(&logger);
    connector.setServerAddress(I18NString("(internal)"));
    connector.setPassport(I18NString("pass<port>"));
    connector.connect(0, 0, 0);
    // The configuration comes from a factory and not from this connector, so the file name is
    // cleared again before the scratch directory goes.
    configuration.setConfigurationFile(I18NString());

    EXPECT_EQ(connector.getHost(), "127.0.0.1");
    EXPECT_EQ(connector.getPath(), "/xmla");
    EXPECT_EQ(connector.getUsePassport(), 1);
    EXPECT_EQ(connector.getDataSourceInfo().toUTF8(), "Provider=InternalDispatcher");
    // Connect alone sent nothing: with the data source already fixed there is no lookup to make,
    // and the Discover below is the first request.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(discoverCubeRows(connector), 2u);
    const std::string sBody = server.lastRequest().sBody;
    EXPECT_NE(sBody.find("<DataSourceInfo>Provider=InternalDispatcher</DataSourceInfo>"), std::string::npos);
    // The passport is text inside XML, so its angle brackets have to arrive as references; written
    // raw, "<port>" would open an element.
    EXPECT_NE(sBody.find(">pass&lt;port&gt;</token>"), std::string::npos);
}

TEST(ConnectorConnect, BracketedIPv6AddressReachesTheServer) {
    TestHttpServer server(TestHttpServer::Tls{}, "::1");
    // A machine without IPv6 cannot listen on this address, so the test is skipped there rather
    // than failed.
    if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();
    XMLAConnector connector(0);
    connector.setServerAddress(I18NString("http://[::1]:" + std::to_string(server.port()) + "/xmla"));
    connector.connect(0, 0, 0);
    // The brackets are URL syntax that keeps the address apart from the port. They are dropped
    // from the host name used to connect and put back in the Host header checked below.
    EXPECT_EQ(connector.getHost(), "::1");
    EXPECT_EQ(connector.getPort(), server.port());
    EXPECT_EQ(discoverCubeRows(connector), 2u);
    const RecordedRequest request = server.lastRequest();
    ASSERT_NE(request.header("Host"), nullptr);
    EXPECT_EQ(*request.header("Host"), "[::1]:" + std::to_string(server.port()));
}

TEST(ConnectorConnect, PortTextThatIsNoNumberOpensNothing) {
    XMLAConnector connector(0);
    connector.setServerAddress(I18NString("127.0.0.1"));
    // The text starts with digits, so a lenient conversion would read it as port 80; the whole
    // text has to be a number. No server is needed because the connect ends before anything is
    // opened.
    connector.setPortText(I18NString("80a"));
    expectVexException([&] { connector.connect(0, 0, 0); }, QUILLET_ERROR_BAD_NUMERIC_PARSE);
    EXPECT_FALSE(connector.isConnected());
}

// Every status rule and fault kind, for Discover and Execute, streamed and buffered. Only a 2xx
// answer whose root is the SOAP 1.1 Envelope is read as an answer.
TEST(ConnectorAnswers, StatusRulesAndFaultsInBothModes) {
    // One server answers every combination of option, action and mode, and each combination gets a
    // connector of its own, so no state passes from one case to the next.
    TestHttpServer server;
    const struct {
        const char* psOptions;
        int nCode;
        // A text the exception's message must hold, when not null.
        const char* psText = nullptr;
    } vCases[] = {
        {"status=401", QUILLET_ERROR_USER_NAME, "(HTTP 401)."},
        {"status=403", QUILLET_ERROR_USER_NAME, "(HTTP 403)."},
        {"status=407", QUILLET_ERROR_USER_NAME, "(HTTP 407)."},
        // The schemes the server offers are named, their parameters are not.
        {"status=401&authenticate=Negotiate|Basic%20realm%3D%22sales%20realm%22", QUILLET_ERROR_USER_NAME,
         "(HTTP 401; it offers Negotiate, Basic)."},
        {"status=407&authenticate=Basic%20realm%3D%22proxy%20realm%22", QUILLET_ERROR_USER_NAME,
         "(HTTP 407; it offers Basic)."},
        {"status=404", QUILLET_ERROR_PATH_NOT_FOUND},
        {"status=502", QUILLET_ERROR_HTTP},
        // A redirect leads away from the service, here to a login page: no answer either.
        {"status=302&location=/login", QUILLET_ERROR_HTTP, "HTTP error 302: Found"},
        {"status=303&location=/login&@=handmade/xhtml_login_page.xml", QUILLET_ERROR_HTTP, "HTTP error 303"},
        {"status=204&truncate=0", QUILLET_ERROR_MALFORMED_RESPONSE},
        // A 500 whose body holds no fault is reported as the HTTP error after the parse, and so is
        // one whose body is empty or no envelope at all.
        {"status=500", QUILLET_ERROR_HTTP},
        {"status=500&truncate=0", QUILLET_ERROR_HTTP, "HTTP error 500: Internal Server Error"},
        {"status=500&@=handmade/xhtml_login_page.xml", QUILLET_ERROR_HTTP, "HTTP error 500"},
        // XML that is no SOAP 1.1 envelope, under 200.
        {"@=handmade/xhtml_login_page.xml", QUILLET_ERROR_MALFORMED_RESPONSE,
         "{http://www.w3.org/1999/xhtml}html where {http://schemas.xmlsoap.org/soap/envelope/}Envelope is required"},
        {"@=handmade/foo_root.xml", QUILLET_ERROR_MALFORMED_RESPONSE, "Root element refused: {}foo where"},
        {"@=handmade/soap12_envelope.xml", QUILLET_ERROR_MALFORMED_RESPONSE,
         "{http://www.w3.org/2003/05/soap-envelope}Envelope where"},
        {"status=500&@=handmade/fault_prefixed_with_errors.xml", QUILLET_ERROR_SOAP_FAULT},
        {"@=handmade/fault_prefixed_with_errors.xml", QUILLET_ERROR_SOAP_FAULT},
        {"@=handmade/native_fault_dorn.xml", QUILLET_ERROR_SOAP_FAULT},
        {"@=handmade/execute_server_exception.xml", QUILLET_ERROR_SERVER},
        {"truncate=700", QUILLET_ERROR_MALFORMED_RESPONSE},
    };
    for (const int bBuffered : {0, 1}) {
        for (const auto& c : vCases) {
            for (const char* psAction : {"discover", "execute"}) {
                std::string sOptions = c.psOptions;
                const size_t nAt = sOptions.find('@');
                // The at sign stands for the action, so one row serves both kinds of request:
                // "status=500&@=handmade/xhtml_login_page.xml" becomes
                // "status=500&execute=handmade/xhtml_login_page.xml" in the Execute round.
                if (nAt != std::string::npos) sOptions.replace(nAt, 1, psAction);
                const std::string sCase = std::string(psAction) + " " + sOptions + (bBuffered ? " buffered" : "");
                CapturingLogger logger;
                // The session opens outside the expected failure, so the options must spare the
                // data-source lookup and strike only the request that follows.
                std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla?" + sOptions, logger);
                // Buffering is switched on after connect, so both modes start from the same kind
                // of session.
                setBuffered(*pConnector, bBuffered);
                const VexException e = expectVexException(
                    [&] {
                        if (std::string(psAction) == "discover") {
                            discoverCubeRows(*pConnector);
                        } else {
                            // Execute hands its dataset over to the caller, so a call that wrongly
                            // succeeds still has to free it. Deleting null does nothing.
                            delete pConnector->execute(I18NString(EXECUTE_STATEMENT), 0);
                        }
                    },
                    c.nCode);
                const std::string sFailed = std::string("XMLAConnector::") + psAction + ": Query failed: ";
                // Exactly one line also shows that these failures are not retried: a second
                // attempt would log a second one.
                EXPECT_EQ(logger.linesStartingWith(sFailed).size(), 1u) << sCase;
                if (c.nCode == QUILLET_ERROR_HTTP) {
                    // Skips the seven characters of "status=" and takes three digits, so
                    // "status=502" gives "502". Each row that expects the HTTP error therefore has
                    // to begin with its status option.
                    EXPECT_NE(std::string(e.what()).find(sOptions.substr(7, 3)), std::string::npos) << sCase;
                }
                if (c.psText != nullptr) {
                    EXPECT_NE(std::string(e.what()).find(c.psText), std::string::npos) << sCase << ": " << e.what();
                }
                // Checked for every row, though only the two that send a realm in their challenge
                // give it something to find.
                EXPECT_EQ(std::string(e.what()).find("realm"), std::string::npos) << sCase << ": " << e.what();
                // A failed request leaves the session usable.
                EXPECT_TRUE(pConnector->isConnected()) << sCase;
            }
        }
    }
}

TEST(ConnectorAnswers, ExecuteReturnsEveryAxisAndTheCells) {
    TestHttpServer server;
    for (const int bBuffered : {0, 1}) {
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
        setBuffered(*pConnector, bBuffered);
        // The caller owns the dataset, hence the unique_ptr; a rowset from discover, by contrast,
        // stays with its query.
        std::unique_ptr<XMLADataset> pDataset(pConnector->execute(I18NString(EXECUTE_STATEMENT), 2));
        ASSERT_NE(pDataset, nullptr);
        EXPECT_EQ(pDataset->m_nAxisCount, 3u);
        EXPECT_GT(pDataset->m_pEdgeInfo[0].m_nTupleCount, 0u);
        EXPECT_GT(pDataset->m_pCellRowset->rowCount(), 0u);
        EXPECT_TRUE(logger.holds("XMLAConnector::execute: Query succeeded."));
        const RecordedRequest request = server.lastRequest();
        ASSERT_NE(request.header("SOAPAction"), nullptr);
        EXPECT_NE(request.header("SOAPAction")->find("xml-analysis:Execute"), std::string::npos);
        EXPECT_NE(request.sBody.find("<Statement>SELECT {[Measures].[Sales]} ON 0 FROM [Sales]</Statement>"),
                  std::string::npos);
    }
}

// A broken connection is retried up to the retry count; an answer cut off after its first row
// must not leave that row in the retried answer's result.
TEST(ConnectorRetries, AttemptsRetryLinesAndFreshResults) {
    TestHttpServer server;
    // nAttempts counts requests sent, the first one included. A cut on every answer uses up all
    // retries, so 2 retries give 3 attempts; with first=1 only the first answer breaks, so the
    // second attempt succeeds and the remaining retry is not used.
    const struct {
        int nRetries;
        const char* psOptions;
        bool bSucceeds;
        size_t nAttempts;
    } vCases[] = {
        {0, "cut=%3C%2Frow%3E", false, 1},
        {2, "cut=%3C%2Frow%3E", false, 3},
        {2, "cut=%3C%2Frow%3E&first=1", true, 2},
        {1, "reset=900&first=1", true, 2},
    };
    int nScenario = 0;
    for (const int bBuffered : {0, 1}) {
        for (const auto& c : vCases) {
            // Each run its own path, so that first= counts for this run alone.
            const std::string sPath = "/xmla?run=" + std::to_string(++nScenario) + "&" + c.psOptions;
            // The server keeps recording across the runs, so each run is measured as a difference.
            // It is taken before connectTo, and nAttempts leaves no room for the data-source
            // lookup, so queryRequests must not count that.
            const size_t nBefore = queryRequests(server).size();
            CapturingLogger trace;
            CapturingLogger connection;
            std::unique_ptr<XMLAConnector> pConnector = connectTo(server, sPath, trace, c.nRetries);
            // A separate connection logger makes it possible to tell which of the two loggers each
            // line went to.
            pConnector->setConnectionLogger(&connection);
            setBuffered(*pConnector, bBuffered);
            const std::string sCase = sPath + (bBuffered ? " buffered" : "");
            if (c.bSucceeds) {
                // The broken answer had already delivered one row, so a result carried over into
                // the retry would show three rows here instead of two.
                EXPECT_EQ(discoverCubeRows(*pConnector), 2u) << sCase;
            } else {
                // When the retries run out, the transport's own exception comes through, not the
                // VexException that status errors and faults raise.
                EXPECT_THROW(discoverCubeRows(*pConnector), PloverException) << sCase;
            }
            EXPECT_EQ(queryRequests(server).size() - nBefore, c.nAttempts) << sCase;
            // Discover's retry line goes to the connection logger, its other lines to the trace logger.
            EXPECT_EQ(connection.linesStartingWith("XMLAConnector::discover: Connection broken; retrying.").size(),
                      c.nAttempts - 1)
                << sCase;
            // Each broken attempt logs one failure, the last one included. Three failed attempts
            // give three failure lines but two retry lines; one break followed by success gives
            // one of each.
            EXPECT_EQ(trace.linesStartingWith("XMLAConnector::discover: Query failed: ").size(),
                      c.bSucceeds ? c.nAttempts - 1 : c.nAttempts)
                << sCase;
        }
    }

    // Execute: cells parsed before the cut are not counted twice either.
    CapturingLogger logger;
    // An unbroken exchange supplies the expected sizes, so the comparison holds if the scripted
    // answer is ever replaced.
    std::unique_ptr<XMLAConnector> pWhole = connectTo(server, "/xmla", logger);
    std::unique_ptr<XMLADataset> pExpected(pWhole->execute(I18NString(EXECUTE_STATEMENT), 0));
    std::unique_ptr<XMLAConnector> pRetried = connectTo(server, "/xmla?cut=%3C%2FCell%3E&first=1", logger, 1);
    std::unique_ptr<XMLADataset> pDataset(pRetried->execute(I18NString(EXECUTE_STATEMENT), 0));
    EXPECT_EQ(pDataset->m_pCellRowset->rowCount(), pExpected->m_pCellRowset->rowCount());
    // The axes arrive in the same answer as the cells, so their tuples could be doubled by a retry
    // just as the cells could.
    EXPECT_EQ(pDataset->m_pEdgeInfo[0].m_nTupleCount, pExpected->m_pEdgeInfo[0].m_nTupleCount);
    EXPECT_TRUE(logger.holds("XMLAConnector::execute: Connection broken; retrying."));
}

TEST(ConnectorAnswers, AttachmentsAreParsedInBothModes) {
    TestHttpServer server;
    for (const int bBuffered : {0, 1}) {
        CapturingLogger logger;
        // Asks for two attachments, one of them compressed, to show that both kinds end up in the
        // one rowset.
        std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla?attachments=rowset,gzip", logger);
        setBuffered(*pConnector, bBuffered);
        XMLADiscoverQuery query(XMLADiscoverCubes);
        XMLARowset* pRowset = pConnector->discover(query, 0);
        ASSERT_NE(pRowset, nullptr);
        // Two rows come from the envelope and one from each attachment.
        ASSERT_EQ(pRowset->rowCount(), 4u);
        // Rows keep the order in which the parts arrive: 0 and 1 from the envelope, 2 from the
        // first attachment, 3 from the second.
        EXPECT_EQ(catalogOf(*pRowset, 0), "SalesDemo");
        EXPECT_EQ(catalogOf(*pRowset, 2), "attachment 1");
        EXPECT_EQ(catalogOf(*pRowset, 3), "attachment 2");
        const std::string sFunction =
            bBuffered ? "XMLAConnector::processSOAPRequestWithBuffering" : "XMLAConnector::processSOAPRequest";
        for (const char* psNumber : {"1", "2"}) {
            EXPECT_EQ(logger.linesStartingWith(sFunction + ": Elapsed time to parse attachment #" + psNumber + " was ")
                          .size(),
                      1u)
                << sFunction;
        }
        // Only the buffered mode reads an attachment whole before it parses it, so only that mode
        // has a reading time to report, once for each of the two.
        EXPECT_EQ(logger.linesStartingWith(sFunction + ": Elapsed time to read attachment #").size(),
                  bBuffered ? 2u : 0u);
    }
}

// The files a step added to a directory.
std::vector<std::string> addedFiles(const std::vector<std::string>& vBefore, const std::string& sDirectory) {
    // The result keeps the order in which filesIn lists the names, and callers index into it
    // relying on that order. A file that was overwritten under its old name does not count as
    // added.
    std::vector<std::string> vAdded;
    for (const std::string& sName : filesIn(sDirectory)) {
        if (std::find(vBefore.begin(), vBefore.end(), sName) == vBefore.end()) vAdded.push_back(sName);
    }
    return vAdded;
}

bool endsWith(const std::string& sText, const std::string& sTail) {
    // The size is compared first because the subtraction is unsigned: with a text shorter than the
    // tail it would wrap round to a huge position and compare would throw.
    return sText.size() >= sTail.size() && sText.compare(sText.size() - sTail.size(), sTail.size(), sTail) == 0;
}

TEST(ConnectorLogging, FilesPerRequestSecretsMaskedPathsContained) {
    TestHttpServer server;
    // Other tests write into this directory too, so each step is judged by the files it added and
    // not by the full listing.
    const std::string& sLogs = connectorLogsDirectory();
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla?attachments=rowset", logger);
    pConnector->setPassport(I18NString("PASSPORT-TEXT"));
    pConnector->connect(I18NString("ana"), I18NString("pw-SECRET"), 1, 0, 0);
    pConnector->setLogDiscover(1);
    // A plain request id becomes the name of a subdirectory, which holds the request and response
    // files of the requests sent under it.
    pConnector->setRequestId("req-1");

    std::vector<std::string> vBefore = filesIn(sLogs);
    // Two rows from the envelope and one from the attachment.
    ASSERT_EQ(discoverCubeRows(*pConnector), 3u);
    const std::vector<std::string> vRequestFiles = filesIn(sLogs + "/req-1");
    ASSERT_EQ(vRequestFiles.size(), 2u);
    EXPECT_TRUE(endsWith(vRequestFiles[0], "_Cubes_request.xml")) << vRequestFiles[0];
    EXPECT_TRUE(endsWith(vRequestFiles[1], "_Cubes_response.xml")) << vRequestFiles[1];
    const std::string sRequest = readFile(sLogs + "/req-1/" + vRequestFiles[0]);
    // Masking keeps the element and replaces just its text, so the log still shows that a passport
    // was sent. The mask's fixed width does not give away the length.
    EXPECT_NE(sRequest.find("<token xsi:type=\"xsd:string\" xml:space=\"preserve\">********</token>"),
              std::string::npos);
    EXPECT_EQ(sRequest.find("PASSPORT-TEXT"), std::string::npos);
    // The server still got the passport itself.
    EXPECT_NE(server.lastRequest().sBody.find("PASSPORT-TEXT"), std::string::npos);
    EXPECT_NE(readFile(sLogs + "/req-1/" + vRequestFiles[1]).find("<CATALOG_NAME>SalesDemo</CATALOG_NAME>"),
              std::string::npos);

    // The attachment goes straight into the logs directory and ends with four comment lines.
    std::vector<std::string> vAdded = addedFiles(vBefore, sLogs);
    // The new subdirectory is listed as well; without it only the saved attachment should be left.
    vAdded.erase(std::remove(vAdded.begin(), vAdded.end(), "req-1"), vAdded.end());
    ASSERT_EQ(vAdded.size(), 1u);
    EXPECT_TRUE(endsWith(vAdded[0], "_attachment_1.xml")) << vAdded[0];
    const std::string sAttachment = readFile(sLogs + "/" + vAdded[0]);
    // The content ends where the first appended comment line starts. The line break before that
    // comment is not part of it, so the size taken here has to equal the length the file states
    // for itself.
    const std::string sContent = sAttachment.substr(0, sAttachment.find("\n<!--Content-id: "));
    EXPECT_TRUE(endsWith(sAttachment, "-->\n<!--Content-type: text/xml-->\n<!--isGzipped: 0-->\n"
                                      "<!--Content-length-received : " +
                                          std::to_string(sContent.size()) + " bytes-->\n"))
        << sAttachment;

    // A request id that is no plain name logs straight into the logs directory.
    for (const std::string& sRequestId : std::vector<std::string>{"../escape", "a/b", "..", std::string(129, 'x')}) {
        // Two of these ids climb out of the directory, one would need a nested one, and the last
        // is simply too long at 129 characters. The request itself still has to succeed under each
        // of them.
        pConnector->setRequestId(sRequestId);
        vBefore = filesIn(sLogs);
        ASSERT_EQ(discoverCubeRows(*pConnector), 3u);
        // Request, response and attachment now lie side by side in the logs directory, which makes
        // three new files.
        EXPECT_EQ(addedFiles(vBefore, sLogs).size(), 3u) << sRequestId;
    }
    // This is where the first id would have led had it been joined to the path as it stands.
    EXPECT_TRUE(filesIn(sLogs + "/../escape").empty());

    // Execute traffic is not logged by the Discover switch alone, and no log holds a secret.
    std::unique_ptr<XMLAConnector> pPlain = connectTo(server, "/xmla", logger);
    pPlain->setLogDiscover(1);
    vBefore = filesIn(sLogs);
    delete pPlain->execute(I18NString(EXECUTE_STATEMENT), 0);
    EXPECT_TRUE(addedFiles(vBefore, sLogs).empty());
    for (const std::string& sName : filesIn(sLogs)) {
        const std::string sText = readFile(sLogs + "/" + sName);
        // The search covers whatever lies in the directory by now. The blank after Basic aims at
        // an authorisation value rather than at the bare word.
        EXPECT_EQ(sText.find("pw-SECRET"), std::string::npos) << sName;
        EXPECT_EQ(sText.find("Basic "), std::string::npos) << sName;
    }
}

// The server's header values go into comment lines of the saved attachment; they must not end
// them early.
TEST(ConnectorLogging, AttachmentHeaderValuesWithHyphensStayInsideTheirComments) {
    TestHttpServer server;
    const std::string& sLogs = connectorLogsDirectory();
    CapturingLogger logger;
    // Sends an id with two double hyphens and a hyphen at its end, the two forms that XML does not
    // allow in a comment.
    std::unique_ptr<XMLAConnector> pConnector =
        connectTo(server, "/xmla?attachments=rowset&attachment_id=%3Ca--b--%3E-", logger);
    pConnector->setLogDiscover(1);
    const std::vector<std::string> vBefore = filesIn(sLogs);
    EXPECT_EQ(discoverCubeRows(*pConnector), 3u);
    std::string sAttachment;
    for (const std::string& sName : addedFiles(vBefore, sLogs)) {
        if (endsWith(sName, "_attachment_1.xml")) sAttachment = readFile(sLogs + "/" + sName);
    }
    // A blank parts each double hyphen and another follows the last hyphen: "<a--b-->-" becomes
    // "<a- -b- ->-" and then " -->". Without that last blank the comment would end in three
    // hyphens, which is not well-formed.
    EXPECT_NE(sAttachment.find("<!--Content-id: <a- -b- ->- -->"), std::string::npos) << sAttachment;
}

// Logging reads each part whole before it is parsed; the parser must get exactly the bytes
// the server sent, and the saved attachment all of them, whatever the encoding and headers.
TEST(ConnectorLogging, LoggedAttachmentsAreParsedAndSavedAsReceived) {
    TestHttpServer server;
    const std::string& sLogs = connectorLogsDirectory();
    // The three cases are a control character in the id, bytes beyond ASCII in the id, and content
    // in another encoding.
    for (const char* psOptions : {"attachments=rowset&attachment_id=%3Cid%01%3E", "attachments=rowset&attachment_id=%3C%C3%A9%3E",
                                  "attachments=utf16"}) {
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectTo(server, std::string("/xmla?") + psOptions, logger);
        pConnector->setLogDiscover(1);
        const std::vector<std::string> vBefore = filesIn(sLogs);
        XMLADiscoverQuery query(XMLADiscoverCubes);
        XMLARowset* pRowset = pConnector->discover(query, 0);
        ASSERT_EQ(pRowset->rowCount(), 3u) << psOptions;
        // Row 2 is the attachment's own, which proves that the parser read it and not just the
        // envelope.
        EXPECT_EQ(catalogOf(*pRowset, 2), "attachment 1") << psOptions;
        std::string sAttachment;
        for (const std::string& sName : addedFiles(vBefore, sLogs)) {
            if (endsWith(sName, "_attachment_1.xml")) sAttachment = readFile(sLogs + "/" + sName);
        }
        // Counted from 0, the position of the first comment line is also the number of content
        // bytes before it. If 400 bytes were received, the break has to stand at 400; a byte lost
        // or converted on the way to the file would make the two numbers differ.
        const size_t nComments = sAttachment.find("\n<!--Content-id: ");
        ASSERT_NE(nComments, std::string::npos) << psOptions;
        EXPECT_TRUE(endsWith(sAttachment, "<!--Content-length-received : " + std::to_string(nComments) + " bytes-->\n"))
            << psOptions;
        // A file cut short together with an equally short stated length would pass the check
        // above, so a minimum size is asked for too.
        EXPECT_GT(nComments, 150u) << psOptions;
    }
}

// A failed request's answer file holds what the server sent, so that it can be read again; why
// the request failed is written beside it. Only when nothing came does the failure take its place.
TEST(ConnectorLogging, AFailedExecuteKeepsTheServersAnswerAndLogsItsFailure) {
    TestHttpServer server;
    const std::string& sLogs = connectorLogsDirectory();
    // A null psFailure marks the case in which no answer arrives. The response file then holds the
    // failure message, and no separate failure file is written.
    const struct {
        const char* psOptions;
        int nLimit;
        int nCode;
        const char* psAnswer;
        const char* psFailure;
    } vCases[] = {
        {"status=404", -1, QUILLET_ERROR_PATH_NOT_FOUND, "<Cell CellOrdinal=\"29\">", "HTTP 404"},
        {"execute=mondrian/21_execute_invalid_mdx_syntax.http", -1, QUILLET_ERROR_SOAP_FAULT,
         "<faultstring>XMLA MDX parse failed</faultstring>", "XMLA MDX parse failed"},
        {"stall=30000", 1, QUILLET_ERROR_QUERY_TIMEOUT, nullptr, nullptr},
    };
    for (const auto& c : vCases) {
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectTo(server, std::string("/xmla?first=1&") + c.psOptions, logger);
        pConnector->setLogExecute(1);
        // Only the stalled case has a limit that matters: after one second the connector gives up
        // while the server is still silent.
        pConnector->setMaxQueryTimeout(c.nLimit);
        const std::vector<std::string> vBefore = filesIn(sLogs);
        std::string sMessage;
        try {
            delete pConnector->execute(I18NString(EXECUTE_STATEMENT), 0);
        } catch (const VexException& e) {
            EXPECT_EQ(e.getCode(), c.nCode) << c.psOptions;
            sMessage = e.what();
        }
        const std::vector<std::string> vAdded = addedFiles(vBefore, sLogs);
        // The names sort as request, then response.failure.txt, then response.xml, so the request
        // is always first and the response always last, with the failure between them if there is
        // one.
        ASSERT_EQ(vAdded.size(), c.psFailure != nullptr ? 3u : 2u) << c.psOptions;
        EXPECT_TRUE(endsWith(vAdded[0], "_request.xml")) << vAdded[0];
        const std::string sAnswer = readFile(sLogs + "/" + vAdded[vAdded.size() - 1]);
        EXPECT_TRUE(endsWith(vAdded[vAdded.size() - 1], "_response.xml")) << vAdded.back();
        if (c.psFailure == nullptr) {
            EXPECT_EQ(sAnswer, sMessage) << c.psOptions;
            continue;
        }
        EXPECT_TRUE(endsWith(vAdded[1], "_response.failure.txt")) << vAdded[1];
        const std::string sFailure = readFile(sLogs + "/" + vAdded[1]);
        // The failure file has to hold exactly the text of the exception the caller got, so that
        // log and caller tell the same story.
        EXPECT_EQ(sFailure, sMessage) << c.psOptions;
        EXPECT_NE(sFailure.find(c.psFailure), std::string::npos) << sFailure;
        // The file starts with the XML declaration and so without the HTTP status line and
        // headers. Together with the closing tag checked below, this shows that the body was kept
        // whole, even under a 404 whose body is not parsed as an answer.
        EXPECT_EQ(sAnswer.rfind("<?xml", 0), 0u) << c.psOptions;
        EXPECT_NE(sAnswer.find(c.psAnswer), std::string::npos) << c.psOptions;
        EXPECT_TRUE(endsWith(sAnswer, "</SOAP-ENV:Envelope>\n")) << c.psOptions;
    }
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
    pConnector->setLogExecute(1);
    std::vector<std::string> vBefore = filesIn(sLogs);

    // The Execute switch alone also saves a Cancel, request and answer.
    const std::vector<std::string> vCancelBefore = filesIn(sLogs);
    pConnector->cancel("q1");
    const std::vector<std::string> vCancel = addedFiles(vCancelBefore, sLogs);
    ASSERT_EQ(vCancel.size(), 2u);
    // The request file sorts before the response file, so index 0 is the Cancel that was sent and
    // index 1 is the answer to it.
    EXPECT_EQ(vCancel[0].rfind("cancel_", 0), 0u) << vCancel[0];
    EXPECT_NE(readFile(sLogs + "/" + vCancel[0]).find("<RequestId>q1</RequestId>"), std::string::npos);
    vBefore = filesIn(sLogs);

    // A request that fails before it is logged replaces no earlier request's file.
    pConnector->setCancelled(1);
    // Code -5 is the cancelled error. The flag is set before the call, so the request stops before
    // it is sent or logged.
    expectVexException([&] { delete pConnector->execute(I18NString(EXECUTE_STATEMENT), 0); }, -5);
    EXPECT_TRUE(addedFiles(vBefore, sLogs).empty());
    // addedFiles cannot see a file that was overwritten, so the Cancel's answer is read again to
    // show that the failed request did not put its message there.
    EXPECT_NE(readFile(sLogs + "/" + vCancel[1]).find("SOAP-ENV:Envelope"), std::string::npos);
}

TEST(ConnectorLogging, SocketEchoHoldsNoSecret) {
    TestHttpServer server;
    TestTempDir directory;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = makeConnector(server, "/xmla", logger);
    pConnector->setEchoSockets(1);
    pConnector->setPassport(I18NString("PASSPORT-TEXT"));
    // The echo file is named relative to the working directory, which is the scratch
    // directory while the session opens it.
    char sWorking[4096];
    ASSERT_NE(getcwd(sWorking, sizeof(sWorking)), nullptr);
    // This changes the directory of the whole process, so both the normal path and the handler
    // below have to go back before the test continues.
    ASSERT_EQ(chdir(directory.path().c_str()), 0);
    try {
        pConnector->connect(I18NString("ana"), I18NString("pw-SECRET"), 1, 0, 0);
    } catch (...) {
        ASSERT_EQ(chdir(sWorking), 0);
        throw;
    }
    ASSERT_EQ(chdir(sWorking), 0);
    // The file stays open after the directory is restored, so this Discover is echoed too.
    EXPECT_EQ(discoverCubeRows(*pConnector), 2u);
    pConnector->disconnect();
    const std::string sEcho = readFile(directory.file("socket-echo"));
    // Proves that the echo was written at all; an empty file would pass the search for secrets
    // below.
    EXPECT_NE(sEcho.find("MDSCHEMA_CUBES"), std::string::npos);
    const std::string sCredentials = "ana:pw-SECRET";
    // The password travels only in its encoded form, so that form is searched for as well. It can
    // be read back as easily as the plain text.
    for (const std::string& sSecret :
         {std::string("pw-SECRET"), std::string("PASSPORT-TEXT"), BrimBase64Encode(sCredentials.data(), sCredentials.size())}) {
        EXPECT_EQ(sEcho.find(sSecret), std::string::npos) << sSecret;
    }
}

TEST(ConnectorRequests, HeaderValueWithALineBreakIsRefusedUnsent) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger, 2);
    // CR LF, a lone LF and a lone CR are each refused, because a receiver may take any of them as
    // the end of a header line and read the rest as a new header.
    for (const char* psRequestId : {"a\r\nX-Injected: 1", "a\nb", "a\rb"}) {
        pConnector->setRequestId(psRequestId);
        const VexException e =
            expectVexException([&] { discoverCubeRows(*pConnector); }, QUILLET_ERROR_INVALID_HEADER_VALUE);
        EXPECT_NE(std::string(e.what()).find("RequestId"), std::string::npos);
        // Cancel sends the same header, so it has to refuse the value by itself; the Discover
        // before it does not cover this path.
        expectVexException([&] { pConnector->cancel("x"); }, QUILLET_ERROR_INVALID_HEADER_VALUE);
    }
    EXPECT_TRUE(queryRequests(server).empty());
    // Two retries are allowed, yet none is made, since sending the same bad value again could not
    // succeed.
    EXPECT_FALSE(logger.holds("retrying"));
    // The refused values leave nothing behind: the same session works once the id is plain.
    pConnector->setRequestId("plain-id");
    EXPECT_EQ(discoverCubeRows(*pConnector), 2u);
    ASSERT_NE(server.lastRequest().header("RequestId"), nullptr);
    EXPECT_EQ(*server.lastRequest().header("RequestId"), "plain-id");
}

// A NUL would cut the statement short, so the server would run another one: nothing goes out,
// and no attempt is retried. A carriage return reaches the server as its reference.
TEST(ConnectorRequests, TextXmlCannotCarryIsRefusedUnsent) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger, 2);
    // The text is put together as a std::string, which knows its length, so the NUL and the words
    // after it really reach the connector. A plain C string would have ended at the NUL.
    const I18NString withNul(std::string(EXECUTE_STATEMENT) + '\0' + " WHERE x");
    expectVexException([&] { delete pConnector->execute(withNul, 1); }, QUILLET_ERROR_UNWRITABLE_TEXT);
    XMLADiscoverQuery query(XMLADiscoverCubes);
    // XML 1.0 has no way to write this control character, not even as a reference, so the
    // restriction cannot be escaped and has to be refused.
    query.addRestriction("CUBE_NAME", "Sales\x01");
    expectVexException([&] { pConnector->discover(query, 0); }, QUILLET_ERROR_UNWRITABLE_TEXT);
    EXPECT_TRUE(queryRequests(server).empty());
    EXPECT_FALSE(logger.holds("retrying"));

    XMLADiscoverQuery withReturn(XMLADiscoverCubes);
    withReturn.addRestriction("CUBE_NAME", "Sa\r\nles");
    ASSERT_NE(pConnector->discover(withReturn, 0), nullptr);
    // An XML parser turns a literal CR LF into a single LF, which would change the value. Written
    // as a reference the CR survives, while the LF may stay as it is.
    EXPECT_NE(server.lastRequest().sBody.find("<CUBE_NAME>Sa&#13;\nles</CUBE_NAME>"), std::string::npos);
}

TEST(ConnectorRequests, ConnectionLoggerLinesStayOffWhenThatLoggerIs) {
    TestHttpServer server;
    CapturingLogger trace;
    CapturingLogger connection;
    connection.m_nTraceEnabled = 0;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", trace);
    pConnector->setConnectionLogger(&connection);
    // Connecting has already written trace lines, so only those after this point belong to the
    // Discover.
    const size_t nTraceLines = trace.lines().size();
    XMLADiscoverQuery query(XMLADiscoverCubes);
    ASSERT_NE(pConnector->discover(query, 1), nullptr);
    EXPECT_TRUE(connection.lines().empty());
    // The exchange's own lines still go to the trace logger, the request's lines do not.
    for (size_t n = nTraceLines; n < trace.lines().size(); ++n) {
        // A line found here would mean that the request's lines had moved to the trace logger
        // because the connection logger was off.
        EXPECT_NE(trace.lines()[n].rfind("XMLAConnector::discover", 0), 0u) << trace.lines()[n];
    }
    EXPECT_TRUE(trace.holds("XMLAConnector::doPostQuery: Query finished with elapsed time "));
}

TEST(ConnectorRequests, CancelIsPostedAndItsAnswerCheckedForAFault) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
    pConnector->cancel("query<7>");
    const RecordedRequest request = server.lastRequest();
    // The id is sent as element text, so its angle brackets have to be escaped; raw, "<7>" would
    // break the request.
    EXPECT_NE(request.sBody.find("<RequestId>query&lt;7&gt;</RequestId></Cancel>"), std::string::npos);
    ASSERT_NE(request.header("SOAPAction"), nullptr);
    EXPECT_NE(request.header("SOAPAction")->find("xml-analysis:Cancel"), std::string::npos);
    EXPECT_TRUE(logger.holds("XMLAConnector::cancel: Query succeeded."));

    // A server that refuses the cancel says so in a Fault, which is no success; an answer that
    // is no XML is no success either. The status rules still come first.
    const struct {
        const char* psPath;
        int nCode;
    } aRefusals[] = {
        {"/xmla?cancel=mondrian/21_execute_invalid_mdx_syntax.http", QUILLET_ERROR_SOAP_FAULT},
        {"/xmla?truncate=3", QUILLET_ERROR_MALFORMED_RESPONSE},
        {"/xmla?status=403", QUILLET_ERROR_USER_NAME},
    };
    for (const auto& refusal : aRefusals) {
        SCOPED_TRACE(refusal.psPath);
        // The connect still succeeds with these options, so the failure expected next is the
        // Cancel's own.
        std::unique_ptr<XMLAConnector> pRefused = connectTo(server, refusal.psPath, logger);
        expectVexException([&] { pRefused->cancel("q"); }, refusal.nCode);
    }
}

TEST(ConnectorRequests, EnumeratorsAreSentAndPrepareReturnsARowset) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla", logger);
    XMLADiscoverQuery enumerators(XMLADiscoverEnumerators);
    XMLARowset* pEnumerators = pConnector->discover(enumerators, 0);
    ASSERT_NE(pEnumerators, nullptr);
    // The pointer returned is the query's own rowset. It must not be deleted, and it is good only
    // as long as the query lives.
    EXPECT_EQ(pEnumerators, enumerators.getRowset());
    EXPECT_EQ(pEnumerators->rowCount(), 2u);
    ASSERT_EQ(queryRequests(server).size(), 1u);
    EXPECT_NE(server.lastRequest().sBody.find("<RequestType>DISCOVER_ENUMERATORS</RequestType>"), std::string::npos);

    XMLADiscoverQuery query(XMLADiscoverCubes);
    // Prepare sends a statement but fills the rowset of the query it is given, as discover does.
    XMLARowset* pRowset = pConnector->prepare(query, I18NString("SELECT 1 & 2"));
    ASSERT_NE(pRowset, nullptr);
    EXPECT_EQ(pRowset, query.getRowset());
    EXPECT_EQ(pRowset->rowCount(), 2u);
    EXPECT_NE(server.lastRequest().sBody.find(">SELECT 1 &amp; 2</Prepare>"), std::string::npos);
    // The query's own request type must not be sent: it serves here only to receive the rows.
    EXPECT_EQ(server.lastRequest().sBody.find(CUBES_TYPE), std::string::npos);
}

TEST(ConnectorRequests, AFaultsDetailIsReportedAndItsSizeBounded) {
    TestHttpServer server;
    CapturingLogger logger;
    // A description of 4 MiB, most of it a stack trace.
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla?faultdetail=4096", logger);
    XMLADiscoverQuery query(XMLADiscoverCubes);
    const VexException e = expectVexException([&] { pConnector->discover(query, 0); }, QUILLET_ERROR_SOAP_FAULT);
    // The fault string and the server's detail are kept as two messages, and what() joins them
    // with a line break.
    ASSERT_EQ(e.getMessages().size(), 2u) << e.what();
    const std::string sWhat = e.what();
    EXPECT_NE(sWhat.find("XMLA MDX parse failed\nServer detail: The Mondrian XML: Mondrian Error:Syntax error at "
                         "line 1, column 1, token 'SELEC' at mondrian.olap.Parser.parse(Parser.java:42) at"),
              std::string::npos)
        << sWhat.substr(0, 400);
    // The detail runs to millions of characters, but the text stays under 4096, so a server cannot
    // flood a log or a message box through its faults.
    EXPECT_LT(sWhat.size(), 4096u);
}

}  // namespace

// An https address is spoken to over TLS, whatever the case of its scheme and even with secure
// sockets off: the credentials never go out in the clear.
TEST(ConnectorConnect, HttpsAddressInAnyCaseIsSpokenToOverTls) {
    TestTempDir certificates;
    makeTestCertificates(certificates.path());
    TestHttpServer server(TestHttpServer::Tls{certificates.file("server.pem"), certificates.file("server.key")});
    for (const char* psScheme : {"https", "HTTPS", "hTtPs"}) {
        SCOPED_TRACE(psScheme);
        CapturingLogger logger;
        XMLAConnector connector(0);
        // TLS is asked for by the scheme alone: the connect below passes 0 for secure sockets.
        connector.setServerAddress(
            I18NString(std::string(psScheme) + "://127.0.0.1:" + std::to_string(server.port()) + "/xmla"));
        connector.setCertificateAuthorities(certificates.file("ca.pem"));
        connector.setConnectionLogger(&logger);
        connector.connect(I18NString("ana"), I18NString("pw"), 0, 0, 0);
        // A data source can only have come from an answered lookup, so this shows that the
        // exchange over TLS worked in full.
        EXPECT_FALSE(connector.getDataSourceInfo().isEmpty());
        EXPECT_TRUE(logger.holds("SecureSockets=true")) << psScheme;
        ASSERT_NE(server.lastRequest().header("Authorization"), nullptr);
        connector.disconnect();
    }
}

namespace {

// Connects over TLS and checks that the server took the connection, or that the transport
// refused it without showing sSecret.
void expectTlsConnect(XMLAConnector& connector, bool bAccepted, const std::string& sSecret = std::string()) {
    try {
        connector.connect(0, 1, 0);
        EXPECT_TRUE(bAccepted);
        EXPECT_FALSE(connector.getDataSourceInfo().isEmpty());
    } catch (const PloverException& e) {
        // Only the transport's exception counts as a refusal. Any other type passes through and
        // fails the test.
        EXPECT_FALSE(bAccepted) << e.getText();
        // An empty text is found at position 0 of any string, so a call that gives no secret has
        // to skip the search or it would always fail.
        if (!sSecret.empty()) {
            EXPECT_EQ(e.getText().find(sSecret), std::string::npos);
        }
    }
    // Runs after a refusal as well, when there may be no session to close; disconnect puts up with
    // that.
    connector.disconnect();
}

}  // namespace

TEST(ConnectorConnect, HttpsTrustsTheCertificateAuthoritiesItIsGiven) {
    TestTempDir certificates;
    makeTestCertificates(certificates.path());
    TestHttpServer server(TestHttpServer::Tls{certificates.file("server.pem"), certificates.file("server.key")});
    struct Case {
        const char* psHost;
        std::string sAuthorities;
        int bVerify;
        bool bAccepted;
    };
    // The first three rows differ only in the authorities given, so the result hangs on them
    // alone. The last one has neither a known authority nor a matching host name and passes only
    // because verification is off.
    const Case aCases[] = {
        {"127.0.0.1", certificates.file("ca.pem"), 1, true},
        {"127.0.0.1", "", 1, false},  // the system's authorities do not know the test one
        {"127.0.0.1", certificates.file("other-ca.pem"), 1, false},
        {"localhost", "", 0, true},  // the certificate names 127.0.0.1 only
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::string(c.psHost) + " " + c.sAuthorities);
        CapturingLogger logger;
        XMLAConnector connector(0);
        connector.setServerAddress(I18NString(std::string("https://") + c.psHost + ":" + std::to_string(server.port()) +
                                              "/xmla"));
        connector.setCertificateAuthorities(c.sAuthorities);
        connector.setVerifyCertificate(c.bVerify);
        connector.setConnectionLogger(&logger);
        expectTlsConnect(connector, c.bAccepted);
    }
}

TEST(ConnectorConnect, HttpsShowsTheClientCertificateAServerAsksFor) {
    TestTempDir certificates;
    makeTestCertificates(certificates.path());
    // The third entry names the authority for client certificates; with it the server insists on
    // one, so a client without it is turned away.
    TestHttpServer server(TestHttpServer::Tls{certificates.file("server.pem"), certificates.file("server.key"),
                                              certificates.file("ca.pem")});
    // Takes the first 24 characters as the pass phrase, so that whatever follows them in the file,
    // such as a line end, does not become part of it.
    const I18NString passPhrase(readFile(certificates.file("client.pass")).substr(0, 24));
    struct Case {
        const char* psWhat;
        std::string sCertificate;
        std::string sKey;
        I18NString keyPassword;
        bool bAccepted;
    };
    const Case aCases[] = {
        {"a plain key", certificates.file("client.pem"), certificates.file("client.key"), I18NString(), true},
        {"a key under its pass phrase", certificates.file("client.pem"), certificates.file("client-locked.key"),
         passPhrase, true},
        {"a wrong pass phrase", certificates.file("client.pem"), certificates.file("client-locked.key"),
         I18NString("not-the-pass-phrase"), false},
        {"no certificate", "", "", I18NString(), false},
        {"a certificate the server's authority did not sign", certificates.file("server.pem"),
         certificates.file("server.key"), I18NString(), false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.psWhat);
        XMLAConnector connector(0);
        connector.setServerAddress(I18NString("https://127.0.0.1:" + std::to_string(server.port()) + "/xmla"));
        // The server's certificate is trusted in every case, so a refusal can only come from the
        // client's side of the handshake.
        connector.setCertificateAuthorities(certificates.file("ca.pem"));
        connector.setClientCertificate(c.sCertificate, c.sKey, c.keyPassword);
        // The right pass phrase is searched for in every refusal, whichever case caused it.
        expectTlsConnect(connector, c.bAccepted, passPhrase.toUTF8());
    }
}
