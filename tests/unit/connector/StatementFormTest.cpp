// The rule by which a statement gets the tabular form of Execute: drill-throughs, DAX queries
// and queries of the server's own tables, told apart from MDX by their words alone.
#include "quillet/connector/XMLAStatementForm.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StatementForm, TableStatementsAreToldFromMdx) {
    const struct {
        const char16_t* psStatement;
        bool bTabular;
    } vCases[] = {
        {u"DRILLTHROUGH MAXROWS 10 SELECT FROM [Sales] RETURN [Measures].[Unit Sales]", true},
        {u"  -- the facts of a cell\n/* one */ drillthrough SELECT FROM [Sales]", true},
        {u"EVALUATE Sales", true},
        {u"// measures first\r\nDEFINE MEASURE Sales[Total] = 1 EVALUATE ROW(\"x\", [Total])", true},
        {u"SELECT * FROM $SYSTEM.DISCOVER_SESSIONS", true},
        {u"select [TABLE_NAME] from\n  -- the schema rowsets\n  $system.dbschema_tables where 1 = 1", true},
        // A long s that a server may read as an S.
        {u"\u017Felect * FROM $\u017Fystem.MDSCHEMA_CUBES", true},
        {u"SELECT [Measures].[Unit Sales] ON 0 FROM [Sales]", false},
        {u"WITH MEMBER [Measures].[X] AS 1 SELECT [Measures].[X] ON 0 FROM [Sales]", false},
        {u"SELECT FROM [$SYSTEM Sales]", false},
        {u"SELECT * FROM $SYSTEM", false},
        {u"SELECT * FROM $SYSTEMS.X", false},
        {u"SELECT [FromDate] ON 0 FROM [Sales] WHERE [$SYSTEM].x", false},
        {u"EVALUATED", false},
        {u"(EVALUATE Sales)", false},
        {u"", false},
        {u"-- DRILLTHROUGH\nSELECT FROM [Sales]", false},
        {u"/* /* */ DRILLTHROUGH */ SELECT FROM [Sales]", false},
        {u"/* never closed DRILLTHROUGH", false},
    };
    for (const auto& c : vCases) {
        const std::u16string sStatement(c.psStatement);
        EXPECT_EQ(xmlaIsTabularStatement(sStatement), c.bTabular) << std::string(sStatement.begin(), sStatement.end());
    }
}

}  // namespace
