// How the shell cuts what it reads into statements: ';' ends one only outside literals, names
// and comments; a blank line ends one; statements share lines and span them.
#include "CliStatementSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every case starts with a new splitter and feeds it one line at a time, so quotes, names,
// comments and unfinished text must carry over from one addLine call to the next.
TEST(CliStatementSplitterTest, StatementsEndAtSemicolonsOutsideQuotesNamesAndComments) {
    struct Case {
        std::vector<std::string> vLines;
        std::vector<std::string> vStatements;
        bool bPending;  // after the last line
    };
    // In the second case the first line yields "SELECT FROM [A]" and keeps "SELECT"; the next line
    // is joined to it by a newline, giving "SELECT\nFROM [B]". In [c]];d] the doubled bracket does
    // not close the name, so the ';' after it splits nothing. A blank line inside a literal or
    // block comment stays in the statement.
    const Case aCases[] = {
        {{"SELECT FROM [A]; SELECT FROM [B];"}, {"SELECT FROM [A]", "SELECT FROM [B]"}, false},
        {{"SELECT FROM [A]; SELECT", "FROM [B];"}, {"SELECT FROM [A]", "SELECT\nFROM [B]"}, false},
        {{"SELECT FROM [A]; SELECT"}, {"SELECT FROM [A]"}, true},
        {{"SELECT [a;b].[c]];d] FROM [S];"}, {"SELECT [a;b].[c]];d] FROM [S]"}, false},
        {{"WITH MEMBER m AS 'x;''y' SELECT;"}, {"WITH MEMBER m AS 'x;''y' SELECT"}, false},
        {{"SELECT \"a;b\" FROM [S] ;"}, {"SELECT \"a;b\" FROM [S]"}, false},
        {{"SELECT -- not; the end", "FROM [S]; // nor; this"}, {"SELECT -- not; the end\nFROM [S]"}, false},
        {{"SELECT /* a;", "", "b; */ 1;"}, {"SELECT /* a;\n\nb; */ 1"}, false},
        {{"SELECT", "FROM [S]", "  "}, {"SELECT\nFROM [S]"}, false},
        {{"SELECT 'a", "", "b';"}, {"SELECT 'a\n\nb'"}, false},
        {{"SELECT [a", "b]"}, {}, true},
        {{"-- a comment alone", "/* and another */", ""}, {}, false},
        {{";;", " ; "}, {}, false},
    };
    for (const Case& c : aCases) {
        // Reads the first line, so a case needs at least one.
        SCOPED_TRACE(c.vLines[0]);
        CliStatementSplitter splitter;
        std::vector<std::string> vStatements;
        for (const std::string& sLine : c.vLines) {
            for (const std::string& sStatement : splitter.addLine(sLine)) vStatements.push_back(sStatement);
        }
        EXPECT_EQ(vStatements, c.vStatements);
        EXPECT_EQ(splitter.pending(), c.bPending);
    }
}

// If the open quote outlived clear(), the ';' of the next line would fall inside the literal and
// end nothing.
TEST(CliStatementSplitterTest, ClearForgetsTheStatementBegun) {
    CliStatementSplitter splitter;
    EXPECT_TRUE(splitter.addLine("SELECT 'open").empty());
    splitter.clear();
    EXPECT_FALSE(splitter.pending());
    EXPECT_EQ(splitter.addLine("SELECT 1;"), std::vector<std::string>{"SELECT 1"});
}
