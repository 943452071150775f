// The rule by which a statement counts as one that only reads, and so may be sent again after
// its answer was cut off: every doubt must come out as "may write".
#include "quillet/connector/internal/XMLAReadOnlyStatement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReadOnlyStatement, OnlyStatementsThatReadAreSafeToSendAgain) {
    const struct {
        const char16_t* psStatement;
        bool bReadOnly;
    } vCases[] = {
        {u"SELECT [Measures].[Sales] ON 0 FROM [Sales]", true},
        {u"  \r\n\tselect {} on 0 from [Sales]", true},
        {u"-- totals\nSeLeCt FROM [Sales]", true},
        {u"// totals\r/* by year */ SELECT FROM [Sales]", true},
        {u"WITH MEMBER [Measures].[X] AS 1 SELECT [Measures].[X] ON 0 FROM [Sales]", true},
        {u"DRILLTHROUGH MAXROWS 10 SELECT FROM [Sales] RETURN [Measures].[Sales]", true},
        {u"SELECT FROM [Sales];  ", true},
        // A long s that a server may read as an S.
        {u"\u017Felect FROM [Sales]", true},
        {u"", false},
        {u"   -- only a comment", false},
        {u"UPDATE CUBE [Sales] SET ([Time].[1997]) = 5", false},
        {u"COMMIT TRANSACTION", false},
        {u"CREATE MEMBER [Sales].[Measures].[X] AS 1", false},
        {u"DROP CUBE [Sales]", false},
        {u"<Batch xmlns=\"urn:schemas-microsoft-com:xml-analysis\"/>", false},
        {u"(SELECT FROM [Sales])", false},
        {u"SELECTX FROM [Sales]", false},
        // Writes behind a read's first word.
        {u"SELECT * INTO [New Model] FROM [Model]", false},
        {u"SELECT FROM [Sales]; COMMIT TRANSACTION", false},
        {u"SELECT FROM [Sales];SCOPE", false},
        {u"WITH t AS (SELECT 1) DELETE FROM t", false},
        {u"WITH MEMBER [Measures].[X] AS 1", false},
        {u"SELECT 1 \u0131nsert", false},
        {u"SELECT [Last Update] ON 0 FROM [Sales]", false},
        // Comments that may not end where they seem to.
        {u"/* /* */ SELECT */ UPDATE CUBE [Sales]", false},
        {u"/* never closed SELECT", false},
        {u"/* SELECT */ UPDATE CUBE [Sales]", false},
        {u"-- SELECT\nUPDATE CUBE [Sales]", false},
    };
    for (const auto& c : vCases) {
        const std::u16string sStatement(c.psStatement);
        EXPECT_EQ(isReadOnlyStatement(sStatement), c.bReadOnly)
            << std::string(sStatement.begin(), sStatement.end());
    }
}

}  // namespace
