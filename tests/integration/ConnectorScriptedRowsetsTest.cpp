// Discover rowsets the sample Mondrian server refuses (KPIs, measure groups and their dimensions,
// the XML metadata of a database), named by the host and answered by the scripted server in
// the form the XMLA rowset schemas give them, in streaming and in buffered (logging) mode:
// the request carries the name and the restrictions, and every column and value reaches the
// host, a nested rowset as repeated values and a nested document whole.
#include "integration/ConnectorTestSupport.h"

#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The columns' texts of every row, "<null>" for a NULL cell.
std::vector<std::vector<std::string>> rowTexts(XMLARowset& rowset, const std::vector<std::string>& vColumns) {
    std::vector<std::vector<std::string>> vRows;
    // Rewinding first makes the result independent of the row the caller left the rowset on; the
    // loop then steps onto each row with nextRow and ends at the first return other than 1.
    rowset.rewind();
    while (rowset.nextRow() == 1) {
        std::vector<std::string> vRow;
        for (const std::string& sColumn : vColumns) {
            // The index is looked up by name, so the columns may be asked for in another order
            // than the rowset's: the first KPI case reads SCOPE last, though it stands before
            // KPI_TREND.
            const int nColumn = rowset.getColumnIndex(I18NString(sColumn.c_str()));
            const XMLACell* pCell = rowset.getColumn(nColumn);
            I18NString sText;
            rowset.stringFromColumn(nColumn, sText);
            // The pointer is tested before isNull, which would dereference it. A missing cell and
            // a NULL one both get the null text, so a NULL stays distinct from an empty value.
            vRow.push_back(pCell == nullptr || pCell->isNull() ? "<null>" : sText.toUTF8());
        }
        vRows.push_back(vRow);
    }
    return vRows;
}

std::vector<std::string> columnNames(XMLARowset& rowset) {
    std::vector<std::string> vNames;
    for (unsigned n = 0; n < rowset.columnCount(); ++n) {
        vNames.push_back(rowset.getColumnInfo(static_cast<int>(n))->m_sName);
    }
    return vNames;
}

}  // namespace

TEST(ConnectorScriptedRowsetsTest, RowsetsMondrianLacksReachTheHostWithEveryColumn) {
    // Order counts here, since columnNames is compared with this list as a whole vector: a column
    // missing, added or moved fails the case.
    const std::string sKpiColumns[] = {"CATALOG_NAME", "CUBE_NAME", "MEASUREGROUP_NAME", "KPI_NAME", "KPI_CAPTION",
                                       "KPI_DESCRIPTION", "KPI_DISPLAY_FOLDER", "KPI_VALUE", "KPI_GOAL",
                                       "KPI_STATUS", "KPI_STATUS_GRAPHIC", "SCOPE", "KPI_TREND", "KPI_TREND_GRAPHIC",
                                       "KPI_WEIGHT", "KPI_CURRENT_TIME_MEMBER", "KPI_PARENT_KPI_NAME"};
    // An empty vColumns skips the comparison of columns, while an empty vRows is a real
    // expectation: the metadata of database Unknown must come as a rowset without rows, not as an
    // error.
    const struct {
        const char* psName;
        // Element name and value of each restriction. The test looks for them unescaped in the
        // request body, so a value with a character that XML escapes, such as an ampersand, would
        // not be found.
        std::vector<std::pair<const char*, const char*>> vRestrictions;
        // The rowset's columns in the order they first come, then the rows' texts of some.
        std::vector<std::string> vColumns;
        // Columns handed to rowTexts; each row in vRows needs one text per name listed here, in
        // the same order.
        std::vector<std::string> vRead;
        std::vector<std::vector<std::string>> vRows;
    } vCases[] = {
        {"MDSCHEMA_KPIS",
         {{"CUBE_NAME", "Sales"}},
         std::vector<std::string>(std::begin(sKpiColumns), std::end(sKpiColumns)),
         {"KPI_NAME", "KPI_DESCRIPTION", "KPI_DISPLAY_FOLDER", "KPI_GOAL", "KPI_TREND", "KPI_PARENT_KPI_NAME", "SCOPE"},
         {{"Profit Margin", "Profit & loss against sales", "Finance\\Margins", "[Measures].[Profit Margin Goal]",
           "<null>", "<null>", "1"},
          {"Growth", "<null>", "<null>", "<null>", "[Measures].[Growth Trend]", "Profit Margin", "2"}}},
        {"MDSCHEMA_KPIS", {{"KPI_NAME", "Growth"}}, {}, {"KPI_NAME", "KPI_CURRENT_TIME_MEMBER"},
         {{"Growth", "[Time].[1997].[Q4]"}}},
        {"MDSCHEMA_MEASUREGROUPS",
         {},
         {"CATALOG_NAME", "CUBE_NAME", "MEASUREGROUP_NAME", "DESCRIPTION", "IS_WRITE_ENABLED", "MEASUREGROUP_CAPTION"},
         {"CUBE_NAME", "MEASUREGROUP_NAME", "DESCRIPTION", "IS_WRITE_ENABLED", "MEASUREGROUP_CAPTION"},
         {{"Sales", "Sales", "Sales fact, one row per sale", "false", "Sales"},
          {"Warehouse", "Inventory", "<null>", "true", "Inventory <stock>"}}},
        {"MDSCHEMA_MEASUREGROUP_DIMENSIONS",
         {{"CUBE_NAME", "Sales"}, {"MEASUREGROUP_NAME", "Sales"}},
         {"CATALOG_NAME", "CUBE_NAME", "MEASUREGROUP_NAME", "MEASUREGROUP_CARDINALITY", "DIMENSION_UNIQUE_NAME",
          "DIMENSION_CARDINALITY", "DIMENSION_IS_VISIBLE", "DIMENSION_IS_FACT_DIMENSION", "DIMENSION_GRANULARITY",
          "DIMENSION_PATH"},
         {"DIMENSION_UNIQUE_NAME", "DIMENSION_CARDINALITY", "DIMENSION_IS_VISIBLE", "DIMENSION_PATH",
          "DIMENSION_GRANULARITY"},
         {{"[Customers]", "ONE", "true", "<null>", "[Customers].[Customer]"},
          {"[Region]", "ONE", "true", "[Customers]", "[Region].[Sales Region]"}}},
        {"DISCOVER_XML_METADATA", {{"DatabaseID", "Unknown"}}, {}, {"METADATA"}, {}},
    };
    // 0 streams, 1 buffers. Each mode gets a server and a connector of its own, which its cases
    // then share, so a discover after the first also runs on a connector that earlier cases have
    // used.
    for (const int bLog : {0, 1}) {
        TestHttpServer server;
        CapturingLogger logger;
        std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla?rowsets=1", logger);
        pConnector->setLogDiscover(bLog);
        for (const auto& c : vCases) {
            SCOPED_TRACE(std::string(c.psName) + (bLog ? ", buffered" : ", streaming"));
            XMLADiscoverQuery query(c.psName);
            for (const auto& restriction : c.vRestrictions) query.addRestriction(restriction.first, restriction.second);
            XMLARowset* pRowset = pConnector->discover(query, 0);
            // A null rowset ends the whole test, since the lines below dereference it; the cases
            // still to come then do not run.
            ASSERT_NE(pRowset, nullptr);
            if (!c.vColumns.empty()) EXPECT_EQ(columnNames(*pRowset), c.vColumns);
            EXPECT_EQ(rowTexts(*pRowset, c.vRead), c.vRows);
            // Read after this discover and before the next one, so that the last request is this
            // case's own.
            const std::string sBody = server.lastRequest().sBody;
            EXPECT_NE(sBody.find(std::string("<RequestType>") + c.psName + "</RequestType>"), std::string::npos);
            for (const auto& restriction : c.vRestrictions) {
                const std::string sRestriction =
                    std::string("<") + restriction.first + ">" + restriction.second + "</" + restriction.first + ">";
                EXPECT_NE(sBody.find(sRestriction), std::string::npos) << sBody;
            }
        }
    }
}

TEST(ConnectorScriptedRowsetsTest, NestedRowsetAndNestedDocumentReadWhole) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, "/xmla?rowsets=1", logger);

    // A reference dimension's path: one value per dimension, each a nested row of one column.
    XMLADiscoverQuery dimensions("MDSCHEMA_MEASUREGROUP_DIMENSIONS");
    dimensions.addRestriction("DIMENSION_UNIQUE_NAME", "[Region]");
    XMLARowset* pDimensions = pConnector->discover(dimensions, 0);
    ASSERT_EQ(pDimensions->rowCount(), 1u);
    // valueCount and the calls ending in ColumnValue take no row number: they read the current
    // row, so setRow has to come first.
    ASSERT_EQ(pDimensions->setRow(0), 1);
    const int nPath = pDimensions->getColumnIndex(I18NString("DIMENSION_PATH"));
    ASSERT_EQ(pDimensions->valueCount(nPath), 2u);
    const char* vPath[] = {"[Customers]", "[Store]"};
    for (unsigned nValue = 0; nValue < 2; ++nValue) {
        I18NString sName;
        I18NString sText;
        // The third argument picks the child within the value; the nested row's one column is
        // child 0. The call returns 1 when it has filled in name and text.
        ASSERT_EQ(pDimensions->childFromColumnValue(nPath, nValue, 0, sName, sText), 1);
        EXPECT_EQ(sName.toUTF8(), "MeasureGroupDimension");
        EXPECT_EQ(sText.toUTF8(), vPath[nValue]);
        // The markup is what the value holds, tags included; DIMENSION_PATH, the column's own
        // element, is not part of it. sText is reused, so the text from the call above is gone
        // after this.
        EXPECT_EQ(pDimensions->markupFromColumnValue(nPath, nValue, sText), 1);
        EXPECT_EQ(sText.toUTF8(), std::string("<MeasureGroupDimension>") + vPath[nValue] + "</MeasureGroupDimension>");
    }

    // The database's definition: one row, one column holding a document of its own.
    XMLADiscoverQuery metadata("DISCOVER_XML_METADATA");
    metadata.addRestriction("DatabaseID", "FoodMart");
    metadata.addRestriction("ObjectExpansion", "ExpandFull");
    XMLARowset* pMetadata = pConnector->discover(metadata, 0);
    ASSERT_EQ(pMetadata->rowCount(), 1u);
    ASSERT_EQ(pMetadata->columnCount(), 1u);
    ASSERT_EQ(pMetadata->setRow(0), 1);
    I18NString sDocument;
    ASSERT_EQ(pMetadata->markupFromColumnValue(0, 0, sDocument), 1);
    // Used twice below: as the default namespace and, with /2 appended, as that of the ddl2
    // prefix.
    const std::string sEngine = "http://schemas.microsoft.com/analysisservices/2003/engine";
    // Compared as one string, so the order of the namespace declarations counts too. The ampersand
    // and the less-than sign come escaped, which keeps the markup well-formed, and the nil Owner
    // comes as a start and an end tag.
    EXPECT_EQ(sDocument.toUTF8(),
              "<Database xmlns=\"" + sEngine + "\" xmlns:ddl2=\"" + sEngine +
                  "/2\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                  "<ID>FoodMart</ID><Name>FoodMart</Name><Description>Sales &amp; inventory</Description>"
                  "<Cubes><Cube><ID>Sales</ID><Name>Sales</Name><MeasureGroups><MeasureGroup ddl2:Visible=\"true\">"
                  "<ID>Sales</ID><Name>Sales</Name></MeasureGroup></MeasureGroups></Cube></Cubes>"
                  "<Annotations><Annotation><Name>note</Name><Value>cost &lt; price</Value></Annotation>"
                  "</Annotations><ddl2:Owner xsi:nil=\"true\"></ddl2:Owner></Database>");
    // The cell keeps the texts run together, as for any column with children.
    I18NString sCell;
    pMetadata->stringFromColumn(0, sCell);
    // Here the characters are unescaped. FoodMart comes twice, from the database's ID and Name,
    // and Sales four times after the description, from ID and Name of the cube and of its measure
    // group.
    EXPECT_EQ(sCell.toUTF8(), "FoodMartFoodMartSales & inventorySalesSalesSalesSalesnotecost < price");
    EXPECT_NE(server.lastRequest().sBody.find("<ObjectExpansion>ExpandFull</ObjectExpansion>"), std::string::npos);
}
