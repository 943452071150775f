// Execute in the tabular form against the sample Mondrian server, in streaming and in buffered
// (logging) mode: an MDX SELECT answered as one rowset whose caption and measure columns hold
// the totals SQL computes from the same rows, with empty cells read as NULL.
#include "integration/ConnectorMondrianSupport.h"
#include "integration/MondrianServer.h"

#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks every row's measures against the server's reference for the member the row's caption
// column names under sMemberPrefix ("[Product].[" for a category).
void expectRowsMatchReferences(XMLARowset& rowset, const char* psCaptionColumn, const std::string& sMemberPrefix,
                               const std::vector<std::string>& vMeasures) {
    const int nCaption = rowset.getColumnIndex(I18NString(psCaptionColumn));
    ASSERT_GE(nCaption, 0) << ::testing::PrintToString(columnNames(rowset));
    rowset.rewind();
    while (rowset.nextRow() != 0) {
        I18NString caption;
        ASSERT_EQ(rowset.stringFromColumn(nCaption, caption), 1);
        const std::string sMember = sMemberPrefix + caption.toUTF8() + "]";
        for (const std::string& sMeasure : vMeasures) {
            SCOPED_TRACE(sMeasure + " " + sMember);
            const int nColumn = rowset.getColumnIndex(I18NString(sMeasure));
            ASSERT_GE(nColumn, 0) << ::testing::PrintToString(columnNames(rowset));
            const std::string& sExpected = MondrianServer::shared().reference(sMeasure + " " + sMember);
            XMLACell* pCell = rowset.getColumn(nColumn);
            if (sExpected == "null") {
                EXPECT_TRUE(pCell == nullptr || pCell->isNull() != 0);
            } else {
                ASSERT_NE(pCell, nullptr);
                EXPECT_DOUBLE_EQ(pCell->getFloat64Value(), std::stod(sExpected));
            }
        }
    }
}

}  // namespace

TEST(ConnectorMondrianTabularTest, SelectAnsweredAsRowsetMatchesSqlTotals) {
    for (MondrianMode eMode : MONDRIAN_MODES) {
        SCOPED_TRACE(modeName(eMode));
        MondrianConnection connection(eMode);
        const std::vector<std::string> vMeasures = {"[Measures].[Unit Sales]", "[Measures].[Sales Count]"};
        std::unique_ptr<XMLARowset> pRowset(connection.connector().executeTabular(
            I18NString("SELECT {[Measures].[Unit Sales], [Measures].[Sales Count]} ON COLUMNS, "
                       "[Product].[Category].Members ON ROWS FROM [Sales]")));
        ASSERT_NE(pRowset, nullptr);
        EXPECT_EQ(pRowset->rowCount(), expectedCount("members [Product].[Category]"));
        expectRowsMatchReferences(*pRowset, "[Product].[Category].[MEMBER_CAPTION]", "[Product].[", vMeasures);
        connection.expectLoggedExchange("<Format>Tabular</Format>", "urn:schemas-microsoft-com:xml-analysis:rowset");
    }
}
