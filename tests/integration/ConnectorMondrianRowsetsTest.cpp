// Discover rowsets named by the host against the sample Mondrian server, in streaming and in
// buffered (logging) mode: every rowset beyond the enumerated ones that Mondrian serves answers
// with its rows, and the ones it lacks are refused with its SOAP fault.
#include "integration/ConnectorMondrianSupport.h"
#include "integration/MondrianServer.h"
#include "support/ExpectErrors.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Returns one text per row, in row order and with duplicates kept. A missing column fails the test
// through EXPECT_GE, since ASSERT can't be used in a function that returns a value; the loop
// condition then keeps the index of -1 from being used, and the result is empty.
std::vector<std::string> columnTexts(XMLARowset& rowset, const char* psColumn) {
    std::vector<std::string> vTexts;
    const int nColumn = rowset.getColumnIndex(I18NString(psColumn));
    EXPECT_GE(nColumn, 0) << psColumn;
    for (unsigned nRow = 0; nColumn >= 0 && nRow < rowset.rowCount(); ++nRow) {
        I18NString value;
        rowset.stringFromRowColumn(nRow, nColumn, value);
        vTexts.push_back(value.toUTF8());
    }
    return vTexts;
}

// Compares whole texts: "Sales" isn't found in a column that holds just "Sales:Customer:(All)".
bool holds(const std::vector<std::string>& vTexts, const std::string& sText) {
    return std::find(vTexts.begin(), vTexts.end(), sText) != vTexts.end();
}

}  // namespace

TEST(ConnectorMondrianRowsetsTest, RowsetsByNameAnswerTheirRows) {
    const std::string sCatalog = MondrianServer::s_psCatalog;
    const struct {
        const char* psName;
        // Name and value of each restriction put on the request; an empty list asks for the whole
        // rowset.
        std::vector<std::pair<const char*, const char*>> vRestrictions;
        const char* psColumn;
        // Texts the column holds, and whether they are all it holds.
        std::vector<std::string> vTexts;
        // True compares the column with vTexts as a whole, so order, number and repeats count.
        // DBSCHEMA_COLUMNS has false although it is restricted to one table, because that table's
        // name may come back once for each of its columns.
        bool bAll;
    } vCases[] = {
        {"DISCOVER_SCHEMA_ROWSETS", {}, "SchemaName",
         {"DBSCHEMA_CATALOGS", "DBSCHEMA_COLUMNS", "DBSCHEMA_TABLES", "DISCOVER_KEYWORDS", "DISCOVER_LITERALS",
          "MDSCHEMA_CUBES"},
         false},
        {"DISCOVER_KEYWORDS", {}, "Keyword", {"$AdjustedProbability"}, false},
        {"DISCOVER_LITERALS", {}, "LiteralName", {"DBLITERAL_CATALOG_NAME"}, false},
        {"DBSCHEMA_CATALOGS", {}, "CATALOG_NAME", {sCatalog}, true},
        {"DBSCHEMA_SCHEMATA", {}, "SCHEMA_NAME", {sCatalog}, true},
        {"DBSCHEMA_TABLES", {}, "TABLE_NAME", {"Sales", "Sales:Customer:(All)"}, false},
        {"DBSCHEMA_TABLES_INFO", {}, "TABLE_NAME", {"Sales"}, true},
        {"DBSCHEMA_COLUMNS", {{"TABLE_NAME", "Sales"}}, "TABLE_NAME", {"Sales"}, false},
        {"DBSCHEMA_PROVIDER_TYPES", {}, "TYPE_NAME", {"INTEGER"}, false},
    };
    for (MondrianMode eMode : MONDRIAN_MODES) {
        // One connection serves all the cases of a mode, and its catalog is set once, ahead of the
        // first Discover.
        MondrianConnection connection(eMode);
        connection.connector().setCatalog(I18NString(sCatalog));
        for (const auto& c : vCases) {
            SCOPED_TRACE(std::string(modeName(eMode)) + ": " + c.psName);
            XMLADiscoverQuery query(c.psName);
            for (const auto& restriction : c.vRestrictions) query.addRestriction(restriction.first, restriction.second);
            XMLARowset* pRowset = connection.connector().discover(query, 0);
            ASSERT_NE(pRowset, nullptr);
            const std::vector<std::string> vTexts = columnTexts(*pRowset, c.psColumn);
            for (const std::string& sText : c.vTexts) EXPECT_TRUE(holds(vTexts, sText)) << sText;
            if (c.bAll) {
                EXPECT_EQ(vTexts, c.vTexts);
            } else {
                // Integer division: six listed texts ask for more than 3 rows, a single one for
                // more than 0. Rows are counted, not distinct texts.
                EXPECT_GT(vTexts.size(), c.vTexts.size() / 2);
            }
            // The first text is looked for in the logged request and the second in its answer, so
            // this has to follow its own Discover before the next case sends another.
            connection.expectLoggedExchange(std::string("<RequestType>") + c.psName + "</RequestType>",
                                            "<cxmla:DiscoverResponse");
        }
    }
}

// The three names go through the same connection, so each fault must also leave the connector able
// to send the next request.
TEST(ConnectorMondrianRowsetsTest, RowsetsMondrianLacksRaiseItsSoapFault) {
    MondrianConnection connection(MondrianMode::Buffered);
    connection.connector().setCatalog(I18NString(MondrianServer::s_psCatalog));
    for (const char* psName : {"MDSCHEMA_KPIS", "MDSCHEMA_MEASUREGROUPS", "DISCOVER_XML_METADATA"}) {
        SCOPED_TRACE(psName);
        XMLADiscoverQuery query(psName);
        const VexException e =
            expectVexException([&] { connection.connector().discover(query, 0); }, QUILLET_ERROR_SOAP_FAULT);
        // The fault's text has to name the rowset asked for, which tells this refusal from some
        // other SOAP fault. The logged answer is checked for the same name below.
        EXPECT_NE(std::string(e.what()).find(psName), std::string::npos) << e.what();
        connection.expectLoggedExchange(std::string("<RequestType>") + psName + "</RequestType>", psName);
    }
}
