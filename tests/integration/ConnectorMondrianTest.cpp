// The connector against the sample Mondrian server, in streaming and in buffered (logging) mode:
// connect finds the published DataSourceInfo, every Discover type Mondrian serves answers its
// rowset under restrictions, Execute datasets hold the cells that SQL computes from the same
// rows, and Mondrian's refusals (a bad statement, the Cancel method it lacks) reach the host as
// SOAP-fault exceptions with Mondrian's own fault code and string.
#include "integration/ConnectorMondrianSupport.h"
#include "integration/MondrianServer.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// What Mondrian publishes of the sample data source: provider and driver, never the
// connection's user or password.
const char* const DATA_SOURCE_INFO = "Provider=mondrian; JdbcDrivers=org.hsqldb.jdbc.JDBCDriver";

// Sorts the values so that a check does not depend on the order Mondrian sends. Duplicates stay,
// one text per row, and a column the rowset lacks gives an empty list.
std::vector<std::string> columnTexts(XMLARowset& rowset, const char* psColumn) {
    std::vector<std::string> vTexts;
    const int nColumn = rowset.getColumnIndex(I18NString(psColumn));
    for (unsigned nRow = 0; nColumn >= 0 && nRow < rowset.rowCount(); ++nRow) {
        I18NString value;
        rowset.stringFromRowColumn(nRow, nColumn, value);
        vTexts.push_back(value.toUTF8());
    }
    std::sort(vTexts.begin(), vTexts.end());
    return vTexts;
}

// Takes ownership of the dataset the connector returns. The rowsets from discover are held by
// plain pointer in these tests and not deleted by them.
std::unique_ptr<XMLADataset> execute(XMLAConnector& connector, const std::string& sStatement) {
    return std::unique_ptr<XMLADataset>(connector.execute(I18NString(sStatement), 0));
}

}  // namespace

// Follows one value through three places: the connector after connect, its trace line, and the
// request of a later Execute. The Execute is needed for the last, since only a sent request can
// show that the value found is used.
TEST(ConnectorMondrianTest, ConnectFindsThePublishedDataSourceInfoAndSendsItOn) {
    for (MondrianMode eMode : MONDRIAN_MODES) {
        SCOPED_TRACE(modeName(eMode));
        MondrianConnection connection(eMode);
        EXPECT_EQ(connection.connector().getDataSourceInfo().toUTF8(), DATA_SOURCE_INFO);
        EXPECT_TRUE(connection.logger().holds(std::string("XMLAConnector::connect: Using DataSourceInfo=") +
                                              DATA_SOURCE_INFO + "."));

        // Has no axes, so the empty count list expects just the slicer and a single cell, the
        // total of the default measure.
        std::unique_ptr<XMLADataset> pDataset = execute(connection.connector(), "SELECT FROM [Sales]");
        expectCellsMatchReferences(*pDataset, {});
        connection.expectLoggedExchange(std::string("<DataSourceInfo>") + DATA_SOURCE_INFO + "</DataSourceInfo>",
                                        "<cxmla:ExecuteResponse");
    }
}

// Runs the table of Discover types over one connection per mode. For each type the values of one
// telling column are compared as a complete sorted list, so a missing, extra or repeated row fails
// as well as a wrong one.
TEST(ConnectorMondrianTest, EveryDiscoverTypeMondrianServesAnswersItsRestrictedRowset) {
    using Restrictions = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        XMLADiscoverTypeEnum eType;
        // With the catalog set, the connector adds the CATALOG_NAME restriction itself (not to
        // the server-wide types 2, 3 and 15); DISCOVER_DATASOURCES has no such column.
        bool bCatalog;
        Restrictions vRestrictions;
        const char* psColumn;
        std::vector<std::string> vExpected;  // sorted
    };
    // The expected lists must be in the byte order std::sort gives: "[Store].[(All)]" precedes
    // "[Store].[City]" because a parenthesis sorts before letters. A value sent several times is
    // listed as often.
    const Case aCases[] = {
        {XMLADiscoverDataSources, false, {{"DataSourceName", MondrianServer::s_psDataSource}}, "DataSourceName",
         {MondrianServer::s_psDataSource}},
        {XMLADiscoverProviderProperties, true, {{"PropertyName", "Catalog"}}, "PropertyName", {"Catalog"}},
        // Mondrian lists every enumerator, restricted or not.
        {XMLADiscoverEnumerators, true, {}, "EnumName",
         {"Access", "Access", "Access", "AuthenticationMode", "AuthenticationMode", "AuthenticationMode",
          "ProviderType", "ProviderType", "ProviderType", "TREE_OP", "TREE_OP", "TREE_OP", "TREE_OP", "TREE_OP",
          "TREE_OP"}},
        {XMLADiscoverCatalogs, true, {}, "CATALOG_NAME", {MondrianServer::s_psCatalog}},
        {XMLADiscoverSchemata, true, {}, "SCHEMA_NAME", {MondrianServer::s_psCatalog}},
        {XMLADiscoverCubes, true, {{"CUBE_NAME", "Sales"}}, "CUBE_NAME", {"Sales"}},
        // Without the cube restriction Mondrian also lists the shared dimensions.
        {XMLADiscoverDimensions, true, {{"CUBE_NAME", "Sales"}}, "DIMENSION_UNIQUE_NAME",
         {"[Customer]", "[Measures]", "[Product]", "[Store]", "[Time]"}},
        {XMLADiscoverHierarchies, true, {{"CUBE_NAME", "Sales"}, {"DIMENSION_UNIQUE_NAME", "[Store]"}},
         "HIERARCHY_UNIQUE_NAME", {"[Store]"}},
        {XMLADiscoverLevels, true, {{"CUBE_NAME", "Sales"}, {"HIERARCHY_UNIQUE_NAME", "[Store]"}}, "LEVEL_UNIQUE_NAME",
         {"[Store].[(All)]", "[Store].[City]", "[Store].[Country]"}},
        {XMLADiscoverMembers, true, {{"CUBE_NAME", "Sales"}, {"LEVEL_UNIQUE_NAME", "[Store].[City]"}},
         "MEMBER_UNIQUE_NAME",
         {"[Store].[Germany].[Berlin]", "[Store].[Germany].[M\xC3\xBCnchen]", "[Store].[Switzerland].[Gen\xC3\xA8ve]",
          "[Store].[Switzerland].[Z\xC3\xBCrich]", "[Store].[USA].[Boston]", "[Store].[USA].[Seattle]"}},
        {XMLADiscoverMeasures, true, {{"CUBE_NAME", "Sales"}, {"MEASURE_NAME", "Profit"}}, "MEASURE_UNIQUE_NAME",
         {"[Measures].[Profit]"}},
        {XMLADiscoverSets, true, {{"CUBE_NAME", "Sales"}}, "SET_NAME", {"[Alpine Cities]"}},
        {XMLADiscoverProperties, true, {{"CUBE_NAME", "Sales"}}, "PROPERTY_NAME", {"Unit Price"}},
        // Mondrian knows no actions: the rowset is there, without rows.
        {XMLADiscoverActions, true, {{"CUBE_NAME", "Sales"}}, "ACTION_NAME", {}},
        {XMLADiscoverFunctions, true, {{"FUNCTION_NAME", "Crossjoin"}}, "FUNCTION_NAME", {"Crossjoin"}},
    };
    for (MondrianMode eMode : MONDRIAN_MODES) {
        MondrianConnection connection(eMode);
        for (const Case& c : aCases) {
            XMLADiscoverQuery query(c.eType);
            SCOPED_TRACE(std::string(modeName(eMode)) + ": " + query.GetRequestType());
            // Set in every pass, since the first case clears the catalog that the connection's
            // constructor had set and the next one needs it back.
            connection.connector().setCatalog(I18NString(c.bCatalog ? MondrianServer::s_psCatalog : ""));
            for (const auto& restriction : c.vRestrictions) query.addRestriction(restriction.first, restriction.second);

            XMLARowset* pRowset = connection.connector().discover(query, 0);
            ASSERT_NE(pRowset, nullptr);
            EXPECT_EQ(columnTexts(*pRowset, c.psColumn), c.vExpected);
            // Has to run before the next request: in buffered mode two files per answered request
            // are expected, and uncollected ones from this case would make it four.
            connection.expectLoggedExchange(std::string("<RequestType>") + query.GetRequestType() + "</RequestType>",
                                            "<cxmla:DiscoverResponse");
        }
    }
}

// Compares two ways to read a column: as the cell's text and as its list of values. First a known
// value is read from row 0, then the two readings are compared for every column of every row.
TEST(ConnectorMondrianTest, DataSourcesAndFunctionsHoldEveryColumnValueMondrianSends) {
    // Mondrian declares ProviderType unbounded but has one provider type; its functions have no
    // PARAMETERINFO. So every value is the cell, and the first function's values are these.
    const struct {
        XMLADiscoverTypeEnum eType;
        const char* psColumn;
        const char* psFirstValue;
    } aCases[] = {
        {XMLADiscoverDataSources, "ProviderType", "MDP"},
        {XMLADiscoverFunctions, "PARAMETER_LIST", "Numeric Expression, Numeric Expression"},
    };
    // Element 0 is the streaming mode; the test runs in that alone and so has no log files to
    // check.
    MondrianConnection connection(MONDRIAN_MODES[0]);
    for (const auto& c : aCases) {
        XMLADiscoverQuery query(c.eType);
        SCOPED_TRACE(query.GetRequestType());
        XMLARowset* pRowset = connection.connector().discover(query, 0);
        ASSERT_NE(pRowset, nullptr);
        ASSERT_GT(pRowset->rowCount(), 0u);
        I18NString sValue;
        I18NString sCell;
        // The value calls take no row number and read the current row, so one has to be chosen
        // first.
        ASSERT_EQ(pRowset->setRow(0), 1);
        const int nColumn = pRowset->getColumnIndex(I18NString(c.psColumn));
        ASSERT_EQ(pRowset->valueCount(nColumn), 1u);
        EXPECT_EQ(pRowset->stringFromColumnValue(nColumn, 0, sValue), 1);
        EXPECT_EQ(sValue.toUTF8(), c.psFirstValue);
        // Goes back from row 0, chosen above, to before the first row, so that nextRow steps
        // through all of them.
        for (pRowset->rewind(); pRowset->nextRow() == 1;) {
            for (int n = 0; n < static_cast<int>(pRowset->columnCount()); ++n) {
                const unsigned nValues = pRowset->valueCount(n);
                // A count of 0, for a column without a value in this row, is allowed; only a
                // second value would break the rule that the cell is the value.
                ASSERT_LE(nValues, 1u) << n;
                EXPECT_EQ(pRowset->childCount(n, 0), 0u) << n;
                pRowset->stringFromColumn(n, sCell);
                pRowset->stringFromColumnValue(n, 0, sValue);
                EXPECT_EQ(sValue.toUTF8(), sCell.toUTF8()) << n;
            }
        }
    }
}

// Every cell is looked up by the members that the dataset's own axes report, so the table holds no
// cell values, just tuple counts. A new case needs a reference on the server for each combination
// of members it produces.
TEST(ConnectorMondrianTest, ExecuteCellsEqualTheSqlReferences) {
    struct Case {
        const char* psName;
        const char* psStatement;
        // Per axis before the slicer: a number, or the key of a count the server computed.
        std::vector<std::string> vTupleCounts;
    };
    // The tuple counts multiply to the cell count. Two products crossed with three cities give 6
    // row tuples, and with one measure 1 * 6 = 6 cells. Three countries by three bakery products
    // give 9 cells, whose measure comes from the slicer. The Matcha case gives 1 * 0 = 0, so no
    // cell is compared.
    const Case aCases[] = {
        {"two axes and a slicer",
         "SELECT {[Measures].[Unit Sales], [Measures].[Store Sales]} ON COLUMNS, [Product].[Category].Members ON ROWS "
         "FROM [Sales] WHERE ([Time].[2024])",
         {"2", "members [Product].[Category]"}},
        {"a crossjoin on rows",
         "SELECT {[Measures].[Store Cost], [Measures].[Sales Count]} ON COLUMNS, "
         "CrossJoin([Product].[Category].Members, {[Time].[2023], [Time].[2024]}) ON ROWS FROM [Sales]",
         {"2", "6"}},
        {"a crossjoin of Unicode members",
         "SELECT {[Measures].[Unit Sales]} ON COLUMNS, "
         "CrossJoin({[Product].[Beverages].[Caf\xC3\xA9 Cr\xC3\xA8me], [Product].[Bakery].[Croissant]}, "
         "{[Store].[Switzerland].[Z\xC3\xBCrich], [Store].[Germany].[M\xC3\xBCnchen], "
         "[Store].[Switzerland].[Gen\xC3\xA8ve]}) ON ROWS FROM [Sales]",
         {"1", "6"}},
        {"zero axes", "SELECT FROM [Sales]", {}},
        {"zero axes, the measure in the slicer",
         "SELECT FROM [Sales] WHERE ([Measures].[Profit], [Product].[Dairy])", {}},
        {"a product never sold is an empty row",
         "SELECT {[Measures].[Unit Sales]} ON COLUMNS, [Product].[Product].Members ON ROWS FROM [Sales]",
         {"1", "members [Product].[Product]"}},
        {"NON EMPTY drops it",
         "SELECT {[Measures].[Unit Sales]} ON COLUMNS, NON EMPTY [Product].[Product].Members ON ROWS FROM [Sales]",
         {"1", "sold [Product].[Product]"}},
        {"NON EMPTY that drops every tuple",
         "SELECT {[Measures].[Unit Sales]} ON COLUMNS, NON EMPTY {[Product].[Beverages].[Matcha]} ON ROWS FROM [Sales]",
         {"1", "0"}},
        {"empty cells inside a grid",
         "SELECT [Store].[Country].Members ON COLUMNS, [Product].[Bakery].Children ON ROWS FROM [Sales] "
         "WHERE ([Measures].[Store Sales])",
         {"3", "3"}},
        {"a Unicode slicer",
         "SELECT {[Measures].[Unit Sales], [Measures].[Store Sales]} ON COLUMNS, "
         "[Product].[Beverages].Children ON ROWS FROM [Sales] WHERE ([Store].[Germany].[M\xC3\xBCnchen])",
         {"2", "5"}},
        {"the cube's calculated measure and one of the statement",
         "WITH MEMBER [Measures].[Average Price] AS [Measures].[Store Sales] / [Measures].[Unit Sales] "
         "SELECT {[Measures].[Profit], [Measures].[Average Price]} ON COLUMNS, [Product].[Category].Members ON ROWS "
         "FROM [Sales]",
         {"2", "members [Product].[Category]"}},
    };
    for (MondrianMode eMode : MONDRIAN_MODES) {
        MondrianConnection connection(eMode);
        for (const Case& c : aCases) {
            SCOPED_TRACE(std::string(modeName(eMode)) + ": " + c.psName);
            std::unique_ptr<XMLADataset> pDataset = execute(connection.connector(), c.psStatement);
            ASSERT_NE(pDataset, nullptr);
            // A failed ASSERT inside the helper leaves only the helper, so the log check below
            // still runs and collects this request's files.
            expectCellsMatchReferences(*pDataset, c.vTupleCounts);
            // The statement is searched for as written, which works as long as it has no character
            // that XML escapes, such as < or &.
            connection.expectLoggedExchange(std::string("<Statement>") + c.psStatement + "</Statement>",
                                            "<cxmla:ExecuteResponse");
        }
    }
}

// Mondrian ignores the request for the concise form and answers in the full one, which is
// read as such.
TEST(ConnectorMondrianTest, AskingForTheConciseFormReadsMondriansFullAnswer) {
    // The same statement as the first case of ExecuteCellsEqualTheSqlReferences, so the same
    // counts and cells are expected although another form is asked for.
    const char* const psStatement =
        "SELECT {[Measures].[Unit Sales], [Measures].[Store Sales]} ON COLUMNS, [Product].[Category].Members ON ROWS "
        "FROM [Sales] WHERE ([Time].[2024])";
    for (MondrianMode eMode : MONDRIAN_MODES) {
        SCOPED_TRACE(modeName(eMode));
        MondrianConnection connection(eMode);
        connection.connector().updateParameterizedXMLABehavior(1, 1000);
        std::unique_ptr<XMLADataset> pDataset = execute(connection.connector(), psStatement);
        ASSERT_NE(pDataset, nullptr);
        expectCellsMatchReferences(*pDataset, {"2", "members [Product].[Category]"});
        // In buffered mode this proves that the concise form was really asked for; without it the
        // test would pass on an ordinary request too.
        connection.expectLoggedExchange("<ConciseFormat>", "<cxmla:ExecuteResponse");
    }
}

// Sends each bad statement, takes the exception apart into the fault's code, string and detail,
// and then runs a valid statement on the same connection. Several faults in a row on one
// connection are part of the test.
TEST(ConnectorMondrianTest, BadStatementsRaiseMondriansSoapFault) {
    struct Case {
        const char* psName;
        const char* psStatement;
        const char* psFaultCode;
        const char* psFaultString;
        // What Mondrian's detail says, which its fault string does not.
        const char* psDetail;
    };
    // All three cases share the fault code and string, so only psDetail tells them apart. It is a
    // fragment of the message: the unknown member's starts inside a quoted name, hence the lone
    // apostrophe.
    const Case aCases[] = {
        {"syntax error", "SELEC {[Measures].[Unit Sales]} ON COLUMNS FROM [Sales]", "SOAP-ENV:Client.00HSBD01",
         "XMLA MDX parse failed", "Syntax error at line 1, column 1, token 'SELEC'"},
        {"unknown member",
         "SELECT {[Measures].[Unit Sales]} ON COLUMNS FROM [Sales] WHERE ([Store].[\xC3\x96sterreich])",
         "SOAP-ENV:Client.00HSBD01", "XMLA MDX parse failed", "[Store].[\xC3\x96sterreich]' not found"},
        {"unknown cube", "SELECT {[Measures].[Unit Sales]} ON COLUMNS FROM [Salez]", "SOAP-ENV:Client.00HSBD01",
         "XMLA MDX parse failed", "MDX cube 'Salez' not found"},
    };
    for (MondrianMode eMode : MONDRIAN_MODES) {
        MondrianConnection connection(eMode);
        for (const Case& c : aCases) {
            SCOPED_TRACE(std::string(modeName(eMode)) + ": " + c.psName);
            const VexException fault =
                expectVexException([&] { execute(connection.connector(), c.psStatement); }, QUILLET_ERROR_SOAP_FAULT);
            // Mondrian's detail holds its own error element, no XMLA Error records: its
            // description is the one message after the fault's.
            ASSERT_EQ(fault.getMessages().size(), 2u) << fault.what();
            // The first message belongs to the fault and carries exactly two parameters, the code
            // followed by the string.
            EXPECT_EQ(parametersOf(fault.getMessages()[0]),
                      (std::vector<std::string>{c.psFaultCode, c.psFaultString}));
            // Searched for in the whole text of the exception, because the detail is not among the
            // first message's parameters.
            EXPECT_NE(std::string(fault.what()).find(c.psDetail), std::string::npos) << fault.what();
            // A failed request's response file holds Mondrian's fault, and the file beside it the failure.
            connection.expectLoggedExchange(c.psStatement, c.psFaultString);
        }
        // The session stays usable after a fault.
        std::unique_ptr<XMLADataset> pDataset = execute(connection.connector(), "SELECT FROM [Sales]");
        // The log files of this last request are left uncollected, since the connection ends with
        // this pass.
        expectCellsMatchReferences(*pDataset, {});
    }
}

// Cancels an id that no request of this connection has, and expects Mondrian's refusal of the
// method itself: the fault says that the body is not correctly formed, not that the id is unknown.
TEST(ConnectorMondrianTest, CancelMethodRefusedByMondrianRaisesTheSoapFault) {
    for (MondrianMode eMode : MONDRIAN_MODES) {
        SCOPED_TRACE(modeName(eMode));
        MondrianConnection connection(eMode);
        // Caught by hand so that a cancel that returns normally can be reported with its own
        // explanation, and the log check after the block still runs.
        try {
            connection.connector().cancel("mondrian-unknown-request");
            ADD_FAILURE() << "Mondrian answers the Cancel method with a SOAP Fault under HTTP 200 "
                             "(SOAP-ENV:Client.00HSBA01, \"SOAP Body not correctly formed\"), but "
                             "XMLAConnector::cancel returned as if the server had cancelled the request: "
                             "the Cancel answer is never parsed, so its Fault goes unseen";
        } catch (const VexException& fault) {
            EXPECT_EQ(fault.getCode(), QUILLET_ERROR_SOAP_FAULT) << fault.what();
            // Stops the test before message 0 is read from an empty list.
            ASSERT_FALSE(fault.getMessages().empty());
            EXPECT_EQ(parametersOf(fault.getMessages()[0]),
                      (std::vector<std::string>{"SOAP-ENV:Client.00HSBA01", "SOAP Body not correctly formed"}));
        }
        // Reached whether cancel threw or returned: in buffered mode the request with this id and
        // the fault in its answer must have been logged.
        connection.expectLoggedExchange("<RequestId>mondrian-unknown-request</RequestId>", "SOAP-ENV:Fault");
    }
}
