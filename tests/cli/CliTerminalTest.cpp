// `quillet parse` with its output on a terminal (a pseudo-terminal whose size COLUMNS and LINES
// give): expanded display when rows are wider than the terminal, and the pager for output
// longer than it, neither of which happens when the output is no terminal.
#include "CliProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string g_sPivot = std::string(QUILLET_TEST_FIXTURES) + "/mondrian/20_execute_md_tuple_2axes_slicer_content_data.http";

struct Shown {
    int nStatus;
    std::string sOut;
};

// The options go behind the command, "parse" and the answer's path. PATH is copied from the test's
// own environment, or left empty if unset, so that a pager named without a directory, such as sed,
// can be found. The output is read after the wait, which is given 30 seconds.
Shown parseOnTerminal(std::vector<std::string> vOptions, const std::vector<std::string>& vEnvironment, bool bTerminal = true) {
    vOptions.insert(vOptions.begin(), {QUILLET_COMMAND, "parse", g_sPivot});
    std::vector<std::string> vFullEnvironment = vEnvironment;
    const char* psPath = std::getenv("PATH");
    vFullEnvironment.push_back(std::string("PATH=") + (psPath != nullptr ? psPath : ""));
    CliProcess process(vOptions, vFullEnvironment, bTerminal);
    const int nStatus = process.wait(std::chrono::seconds(30));
    return {nStatus, process.output()};
}

bool contains(const std::string& sText, const std::string& sPart) { return sText.find(sPart) != std::string::npos; }

}  // namespace

TEST(CliTerminalTest, WideRowsSwitchToExpandedDisplay) {
    // The pivot's rows take 54 columns; no pager, which would also take the wide rows.
    struct Case {
        std::vector<std::string> vOptions;
        std::string sColumns;
        bool bExpanded;
    };
    // With no option the width decides: 54 columns exceed 40 but fit in 120. The last two cases
    // force the opposite result at the same widths.
    const Case aCases[] = {
        {{}, "COLUMNS=40", true},
        {{}, "COLUMNS=120", false},
        {{"--expanded=off"}, "COLUMNS=40", false},
        {{"--expanded"}, "COLUMNS=120", true},
    };
    for (const Case& c : aCases) {
        const Shown shown = parseOnTerminal(c.vOptions, {c.sColumns, "LINES=500", "TERM=dumb", "PAGER="});
        SCOPED_TRACE(c.sColumns + (c.vOptions.empty() ? "" : " " + c.vOptions[0]));
        EXPECT_EQ(shown.nStatus, 0) << shown.sOut;
        // The record heading marks the expanded display and the row count the table, so exactly
        // one of them must appear.
        EXPECT_EQ(contains(shown.sOut, "-[ RECORD 1 ]"), c.bExpanded) << shown.sOut;
        EXPECT_EQ(contains(shown.sOut, "(10 rows)"), !c.bExpanded) << shown.sOut;
    }
}

TEST(CliTerminalTest, LongOutputGoesThroughThePagerOnATerminalOnly) {
    // sed prefixes every line it passes on, which shows whether the output went through the pager.
    // The quoted argument contains a space and has to reach sed as one piece.
    const std::string sPager = "PAGER=sed 's/^/paged: /'";
    struct Case {
        std::vector<std::string> vOptions;
        std::vector<std::string> vEnvironment;
        bool bTerminal;
        bool bPaged;
    };
    // Ten rows overflow 5 lines but not 500. Apart from that second case, each later one changes a
    // single thing in the first: the option, an empty pager, or no terminal.
    const Case aCases[] = {
        {{}, {sPager, "LINES=5"}, true, true},
        {{}, {sPager, "LINES=500"}, true, false},
        {{"--no-pager"}, {sPager, "LINES=5"}, true, false},
        {{}, {"PAGER=", "LINES=5"}, true, false},
        {{}, {sPager, "LINES=5"}, false, false},
    };
    for (const Case& c : aCases) {
        std::vector<std::string> vEnvironment = c.vEnvironment;
        // At 200 columns the 54-column rows stay a table, which the "Bakery    | USA" checks rely
        // on.
        vEnvironment.insert(vEnvironment.end(), {"COLUMNS=200", "TERM=dumb"});
        const Shown shown = parseOnTerminal(c.vOptions, vEnvironment, c.bTerminal);
        SCOPED_TRACE(c.vEnvironment[0] + " " + c.vEnvironment[1] + (c.bTerminal ? " on a terminal" : ""));
        EXPECT_EQ(shown.nStatus, 0) << shown.sOut;
        EXPECT_TRUE(contains(shown.sOut, "Bakery    | USA")) << shown.sOut;
        EXPECT_EQ(contains(shown.sOut, "paged: Bakery    | USA"), c.bPaged) << shown.sOut;
        // The row count comes after the rows, so its prefix shows that the pager received the end
        // of the output too.
        EXPECT_EQ(contains(shown.sOut, "paged: (10 rows)"), c.bPaged) << shown.sOut;
    }
}
