// DRILLTHROUGH executed in the tabular form against the sample Mondrian server: the rows of a
// cell are its fact rows, as many as the cell's Sales Count and adding up to its measures as SQL
// computes them from the same data; MAXROWS and RETURN shape them. Mondrian puts a row before
// the fact rows that holds, in every column, the count of all the cell's fact rows; the rowset
// hands it over as its first row.
#include "integration/ConnectorMondrianSupport.h"
#include "integration/MondrianServer.h"

#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A cell of products by cities: the members' unique names and the captions its fact rows carry.
struct DrillCell {
    const char* psProduct;
    const char* psStore;
    const char* psProductCaption;
    const char* psCityCaption;
};

const DrillCell CHEESE_IN_ZURICH = {"[Product].[Dairy].[Cheese]", "[Store].[Switzerland].[Zürich]", "Cheese", "Zürich"};

std::string reference(const std::string& sMeasure, const DrillCell& cell) {
    return MondrianServer::shared().reference(sMeasure + " " + cell.psProduct + " " + cell.psStore);
}

// The number of the cell's fact rows, and a measure's total over them: 0 for a cell no row reaches.
double referenceTotal(const std::string& sMeasure, const DrillCell& cell) {
    const std::string& sValue = reference(sMeasure, cell);
    return sValue == "null" ? 0 : std::stod(sValue);
}

std::string drillthrough(const DrillCell& cell, const std::string& sClauses = std::string(),
                         const std::string& sReturn = std::string()) {
    return "DRILLTHROUGH " + sClauses + " SELECT FROM [Sales] WHERE (" + cell.psProduct + ", " + cell.psStore + ")" +
           (sReturn.empty() ? "" : " RETURN " + sReturn);
}

int column(XMLARowset& rowset, const char* psName) {
    const int nColumn = rowset.getColumnIndex(I18NString(psName));
    EXPECT_GE(nColumn, 0) << psName << " in " << ::testing::PrintToString(columnNames(rowset));
    return nColumn;
}

// The first row: the count of all the cell's fact rows in every column, as text in a text
// column and as a number in a numeric one.
void expectCountRow(XMLARowset& rowset, unsigned nFacts) {
    ASSERT_GE(rowset.rowCount(), 1u);
    for (unsigned i = 0; i < rowset.columnCount(); ++i) {
        SCOPED_TRACE(rowset.getColumnInfo(static_cast<int>(i))->m_sName);
        XMLACell* pCell = rowset.getRowColumn(0, static_cast<int>(i));
        ASSERT_NE(pCell, nullptr);
        ASSERT_EQ(pCell->isNull(), 0);
        if (pCell->getType() == brimDTypeString) {
            std::string sText;
            pCell->getString(sText);
            EXPECT_EQ(sText, std::to_string(nFacts));
        } else {
            EXPECT_DOUBLE_EQ(pCell->getFloat64Value(), nFacts);
        }
    }
}

// A column's total over the fact rows, the rows after the first.
double factTotal(XMLARowset& rowset, const char* psColumn) {
    const int nColumn = column(rowset, psColumn);
    double total = 0;
    for (unsigned nRow = 1; nRow < rowset.rowCount(); ++nRow) total += rowset.float64FromRowColumn(nRow, nColumn);
    return total;
}

}  // namespace

TEST(ConnectorMondrianDrillthroughTest, TheRowsOfACellAreItsFactRows) {
    const DrillCell aCells[] = {
        CHEESE_IN_ZURICH,
        {"[Product].[Dairy].[Milk]", "[Store].[USA].[Boston]", "Milk", "Boston"},
        // Never sold there: the count row alone.
        {"[Product].[Bakery].[Bagel]", "[Store].[Germany].[Berlin]", "Bagel", "Berlin"},
    };
    for (MondrianMode eMode : MONDRIAN_MODES) {
        SCOPED_TRACE(modeName(eMode));
        MondrianConnection connection(eMode);
        for (const DrillCell& cell : aCells) {
            SCOPED_TRACE(std::string(cell.psProduct) + " " + cell.psStore);
            const std::unique_ptr<XMLARowset> pRowset(
                connection.connector().executeTabular(I18NString(drillthrough(cell))));
            ASSERT_NE(pRowset, nullptr);
            const unsigned nFacts = static_cast<unsigned>(referenceTotal("[Measures].[Sales Count]", cell));
            ASSERT_EQ(pRowset->rowCount(), nFacts + 1);
            expectCountRow(*pRowset, nFacts);
            // Every level of the cube, and the cell's measure.
            const int nProduct = column(*pRowset, "Product");
            const int nCity = column(*pRowset, "City");
            ASSERT_GE(nProduct, 0);
            ASSERT_GE(nCity, 0);
            for (const char* psLevel : {"Category", "Country", "Year", "Quarter", "Month", "Segment", "Customer"}) {
                column(*pRowset, psLevel);
            }
            for (unsigned nRow = 1; nRow < pRowset->rowCount(); ++nRow) {
                I18NString product;
                I18NString city;
                pRowset->stringFromRowColumn(nRow, nProduct, product);
                pRowset->stringFromRowColumn(nRow, nCity, city);
                EXPECT_EQ(product.toUTF8(), cell.psProductCaption) << "row " << nRow;
                EXPECT_EQ(city.toUTF8(), cell.psCityCaption) << "row " << nRow;
            }
            EXPECT_DOUBLE_EQ(factTotal(*pRowset, "Unit Sales"), referenceTotal("[Measures].[Unit Sales]", cell));
            connection.expectLoggedExchange("DRILLTHROUGH", "urn:schemas-microsoft-com:xml-analysis:rowset");
        }
    }
}

TEST(ConnectorMondrianDrillthroughTest, ReturnChoosesTheColumnsAndMaxrowsCutsTheRows) {
    MondrianConnection connection(MondrianMode::Streaming);
    const char* const psReturn = "[Customer].[Customer], [Measures].[Unit Sales], [Measures].[Store Sales], "
                                 "[Measures].[Store Cost]";
    const std::vector<std::string> vColumns = {"Customer", "Unit Sales", "Store Sales", "Store Cost"};
    const unsigned nFacts = static_cast<unsigned>(referenceTotal("[Measures].[Sales Count]", CHEESE_IN_ZURICH));
    ASSERT_GT(nFacts, 5u);

    const std::unique_ptr<XMLARowset> pAll(
        connection.connector().executeTabular(I18NString(drillthrough(CHEESE_IN_ZURICH, "", psReturn))));
    EXPECT_EQ(columnNames(*pAll), vColumns);
    ASSERT_EQ(pAll->rowCount(), nFacts + 1);
    expectCountRow(*pAll, nFacts);
    for (const char* psMeasure : {"Unit Sales", "Store Sales", "Store Cost"}) {
        SCOPED_TRACE(psMeasure);
        EXPECT_DOUBLE_EQ(factTotal(*pAll, psMeasure),
                         referenceTotal(std::string("[Measures].[") + psMeasure + "]", CHEESE_IN_ZURICH));
    }

    // The count row still counts every fact row of the cell.
    const std::unique_ptr<XMLARowset> pFirst(
        connection.connector().executeTabular(I18NString(drillthrough(CHEESE_IN_ZURICH, "MAXROWS 5", psReturn))));
    EXPECT_EQ(columnNames(*pFirst), vColumns);
    EXPECT_EQ(pFirst->rowCount(), 6u);
    expectCountRow(*pFirst, nFacts);
}
