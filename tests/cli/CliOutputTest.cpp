// The quillet command's output formats on small grids: quoting and escaping per format, JSON's
// types and its arrays and objects for Discover columns, and the table's alignment, cut-off,
// footer and expanded display; the visible form and display width of server texts.
#include "CliDisplayWidth.h"
#include "CliOutput.h"
#include "CliRowsetColumns.h"
#include "CliRowsetPrinter.h"
#include "CliVisibleText.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLACell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Serves the rows it was given, without range checks, so each row needs a value for each header.
// The notes are the same for each grid, which is why the whole outputs expected below begin with
// the slicer.
class FixedGrid : public CliGrid {
public:
    FixedGrid(std::vector<std::string> vHeaders, std::vector<std::vector<CliValue>> vRows, size_t nHeaderColumns = 0)
        : m_vHeaders(std::move(vHeaders)), m_vRows(std::move(vRows)), m_nHeaderColumns(nHeaderColumns) {}
    size_t columnCount() const override { return m_vHeaders.size(); }
    std::string header(size_t nColumn) const override { return m_vHeaders[nColumn]; }
    size_t rowCount() const override { return m_vRows.size(); }
    CliValue value(size_t nRow, size_t nColumn) const override { return m_vRows[nRow][nColumn]; }
    size_t headerColumnCount() const override { return m_nHeaderColumns; }
    std::vector<std::string> notes() const override { return {"Slicer: 2024"}; }

private:
    std::vector<std::string> m_vHeaders;
    std::vector<std::vector<CliValue>> m_vRows;
    size_t m_nHeaderColumns;
};

std::string written(const CliGrid& grid, CliFormat eFormat, const CliTableStyle& style = {}) {
    std::ostringstream out;
    writeGrid(grid, eFormat, out, style);
    return out.str();
}

// One row per difficulty: quotes with a comma, a line break beside a null, a tab beside an error,
// a number JSON has no literal for, and a grouped number that JSON cannot take bare and CSV must
// quote for its comma.
const FixedGrid g_mixed({"Name", "Sales"}, {{CliValue::text("Caf\xC3\xA9, \"cr\xC3\xA8me\""), CliValue::number("2.5")},
                                            {CliValue::text("line\nbreak"), CliValue::null()},
                                            {CliValue::text("tab\there"), CliValue::error(-17)},
                                            {CliValue::text("inf"), CliValue::number("INF")},
                                            {CliValue::text("grouped"), CliValue::number("42,288")}});

}  // namespace

TEST(CliOutputTest, EachFormatQuotesWhatItMust) {
    struct Case {
        std::string sText, sCsv, sTsv, sJson;
    };
    const Case aCases[] = {
        {"plain", "plain", "plain", "\"plain\""},
        {"a,b", "\"a,b\"", "a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"two\r\nlines", "\"two\r\nlines\"", "two\\r\\nlines", "\"two\\r\\nlines\""},
        {"a\tb\\c", "a\tb\\c", "a\\tb\\\\c", "\"a\\tb\\\\c\""},
        {std::string("nul\x01", 4), std::string("nul\x01", 4), std::string("nul\x01", 4), "\"nul\\u0001\""},
        {"M\xC3\xBCnchen", "M\xC3\xBCnchen", "M\xC3\xBCnchen", "\"M\xC3\xBCnchen\""},
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(csvField(c.sText), c.sCsv) << c.sText;
        EXPECT_EQ(tsvField(c.sText), c.sTsv) << c.sText;
        EXPECT_EQ(jsonString(c.sText), c.sJson) << c.sText;
    }
}

TEST(CliOutputTest, JsonKeepsNumbersNullsAndErrorCells) {
    // Of the three values made by CliValue::number only 2.5 stays bare: INF and 42,288 are not
    // valid JSON numbers, so they come out as strings.
    EXPECT_EQ(written(g_mixed, CliFormat::eJson),
              "{\"notes\":[\"Slicer: 2024\"],\n"
              "\"columns\":[\"Name\",\"Sales\"],\n"
              "\"rows\":[\n"
              "[\"Caf\xC3\xA9, \\\"cr\xC3\xA8me\\\"\",2.5],\n"
              "[\"line\\nbreak\",null],\n"
              "[\"tab\\there\",{\"error\":-17}],\n"
              "[\"inf\",\"INF\"],\n"
              "[\"grouped\",\"42,288\"]]}\n");
}

// The rowset of a Discover answer, read while the library runs.
std::string discoverJson(const std::string& sAnswer) {
    QuilletInitialize();
    std::string sJson;
    {
        I18NConverter converter("UTF-8");
        XMLADiscoverResponseHandler handler(converter, nullptr);
        CliOptions options;
        options.eFormat = CliFormat::eJson;
        std::ostringstream out;
        std::ostringstream err;
        const CliStopwatch stopwatch;
        CliRowsetPrinter printer(options, out, err, nullptr, [] { return size_t(0); }, stopwatch);
        handler.m_pReceiver = &printer;
        XMLASAXParser parser(&handler);
        EXPECT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 1);
        printer.receiveEnd();
        sJson = out.str();
    }
    QuilletTerminate();
    return sJson;
}

TEST(CliOutputTest, JsonShowsRepeatedColumnsAsArraysAndChildrenAsObjects) {
    // A child name given twice holds its texts as an array; every text is quoted as JSON.
    EXPECT_EQ(discoverJson("<root><row><A>1</A><R><N>x</N><N>y</N><T>t</T></R><R>plain</R>"
                           "<Q>\"q\"</Q><Q>2</Q></row></root>"),
              "{\"notes\":[],\n\"columns\":[\"A\",\"R\",\"Q\"],\n\"rows\":[\n"
              "[\"1\",[{\"N\":[\"x\",\"y\"],\"T\":\"t\"},\"plain\"],[\"\\\"q\\\"\",\"2\"]]]}\n");
}

// Values are printed as the server wrote them, decimals included; JSON writes bare only what
// its number form allows.
TEST(CliOutputTest, JsonWritesBareOnlyNumbersOfItsOwnForm) {
    const struct {
        const char* psText;
        bool bBare;
    } vCases[] = {
        {"12345678901234567", true}, {"-0.25", true}, {"19.90", true}, {"1e+21", true}, {"-2E-7", true},
        {"0", true},  {"+0.5", false}, {".5", false}, {"5.", false}, {"007", false}, {"-", false},
        {"1e", false}, {" 1", false}, {"NaN", false}, {"0x10", false},
    };
    for (const auto& c : vCases) {
        const FixedGrid grid({"Value"}, {{CliValue::number(c.psText)}});
        const std::string sValue = c.bBare ? c.psText : jsonString(c.psText);
        EXPECT_NE(written(grid, CliFormat::eJson).find("[\n[" + sValue + "]]"), std::string::npos) << c.psText;
    }
}

TEST(CliOutputTest, CsvIsRfc4180WithCrlfLinesAndNoNotes) {
    EXPECT_EQ(written(g_mixed, CliFormat::eCsv),
              "Name,Sales\r\n\"Caf\xC3\xA9, \"\"cr\xC3\xA8me\"\"\",2.5\r\n\"line\nbreak\",\r\n"
              "tab\there,#ERR -17\r\ninf,INF\r\ngrouped,\"42,288\"\r\n");
}

TEST(CliOutputTest, TableAlignsNumbersRightAndCutsLongTexts) {
    const std::string sLong(70, 'x');
    const FixedGrid grid({"Store", "Units"}, {{CliValue::text("M\xC3\xBCnchen"), CliValue::number("7")},
                                              {CliValue::text(sLong), CliValue::number("1234")}},
                         1);
    const std::string sCut = std::string(59, 'x') + "~";
    EXPECT_EQ(written(grid, CliFormat::eTable), "Slicer: 2024\n"
                                                "Store" + std::string(55, ' ') + " | Units\n" +
                                                    std::string(60, '-') + "-+------\n"
                                                    "M\xC3\xBCnchen" + std::string(53, ' ') + " |     7\n" +
                                                    sCut + " |  1234\n"
                                                    "(2 rows)\n");
}

TEST(CliOutputTest, DateAndTimeCellsReadAsTheirXmlSchemaText) {
    XMLACell date;
    date.setDate2Value(BrimDate2{2024, 1, 31});
    XMLACell stamp;
    // The last field, 250, is printed as the three decimals .250.
    stamp.setTimestamp2Value(BrimTimestamp2{2024, 1, 31, 12, 30, 5, 250});
    EXPECT_EQ(CliValue::fromCell(&date).sText, "2024-01-31");
    EXPECT_EQ(CliValue::fromCell(&stamp).sText, "2024-01-31T12:30:05.250");
    EXPECT_EQ(CliValue::fromCell(&stamp).eKind, CliValue::eText);
}

TEST(CliOutputTest, ControlCharactersOfTheServerAreShownNotSent) {
    struct Case {
        std::string sText, sShown;
    };
    const Case aCases[] = {
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"del\x7f", "del\\x7f"},
        {"\xC2\x9B" "2J", "\\u009b2J"},
        {"\xC2\xA0nbsp \xE6\x97\xA5 \xF0\x9F\x98\x80", "\xC2\xA0nbsp \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        // Bytes that are not UTF-8: a stray 8-bit CSI, an overlong '/', a cut sequence, a surrogate.
        {"\x9b" "2J", "\\x9b2J"},
        {"\xC0\xAF", "\\xc0\\xaf"},
        {"cut\xE6\x97", "cut\\xe6\\x97"},
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
    };
    for (const Case& c : aCases) EXPECT_EQ(cliVisibleText(c.sText), c.sShown) << c.sShown;

    const FixedGrid grid({"Name\x1b[2J"}, {{CliValue::text("a\x1b]0;t\x07")}});
    const std::string sTable = written(grid, CliFormat::eTable);
    EXPECT_EQ(sTable.find('\x1b'), std::string::npos) << sTable;
    EXPECT_NE(sTable.find("Name\\x1b[2J"), std::string::npos) << sTable;
    EXPECT_NE(sTable.find("a\\x1b]0;t\\x07"), std::string::npos) << sTable;
    // The machine formats keep the data as it came.
    EXPECT_NE(written(grid, CliFormat::eCsv).find("a\x1b]0;t\x07"), std::string::npos);
}

TEST(CliOutputTest, DisplayWidthCountsTerminalColumns) {
    struct Case {
        std::string sText;
        size_t nWidth;
        size_t nFit;
        std::string sFitted;
    };
    const Case aCases[] = {
        {"abcdef", 6, 4, "abc~"},
        {"abc", 3, 0, "abc"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 6, 4, "\xE6\x97\xA5~"},   // CJK: two columns each
        {"\xEF\xBC\xA1\xEF\xBC\xA2", 4, 4, "\xEF\xBC\xA1\xEF\xBC\xA2"},  // fullwidth letters
        {"\xF0\x9F\x98\x80!", 3, 2, "~"},                                  // an emoji does not straddle the cut
        {"Caf\x65\xCC\x81s!", 6, 5, "Cafe\xCC\x81~"},                       // a combining accent takes none
        {"a\xE2\x80\x8B" "b", 2, 2, "a\xE2\x80\x8B" "b"},                  // zero width space
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(cliDisplayWidth(c.sText), c.nWidth) << c.sText;
        EXPECT_EQ(cliFitWidth(c.sText, c.nFit), c.sFitted) << c.sText;
    }

    const FixedGrid grid({"City", "Units"}, {{CliValue::text("\xE6\x9D\xB1\xE4\xBA\xAC"), CliValue::number("7")},
                                             {CliValue::text("Caf\x65\xCC\x81"), CliValue::number("12")}});
    EXPECT_EQ(written(grid, CliFormat::eTable), "Slicer: 2024\n"
                                                "City | Units\n"
                                                "-----+------\n"
                                                "\xE6\x9D\xB1\xE4\xBA\xAC |     7\n"
                                                "Caf\x65\xCC\x81 |    12\n"
                                                "(2 rows)\n");
}

TEST(CliOutputTest, TableWidthLimitFooterAndEmptyResults) {
    const std::string sLong(70, 'x');
    const FixedGrid grid({"Text"}, {{CliValue::text(sLong)}});
    struct Case {
        size_t nMaxWidth;
        std::string sShown;
    };
    const Case aCases[] = {{0, sLong}, {10, std::string(9, 'x') + "~"}, {80, sLong}};
    for (const Case& c : aCases) {
        CliTableStyle style;
        style.nMaxWidth = c.nMaxWidth;
        EXPECT_EQ(written(grid, CliFormat::eTable, style),
                  "Slicer: 2024\nText\n" + std::string(c.sShown.size(), '-') + "\n" + c.sShown + "\n(1 row)\n");
    }
    // Columns without rows keep their header; a rowset without columns is only its count.
    EXPECT_EQ(written(FixedGrid({"Product"}, {}), CliFormat::eTable), "Slicer: 2024\nProduct\n-------\n(0 rows)\n");
    EXPECT_EQ(written(FixedGrid({}, {}), CliFormat::eTable), "Slicer: 2024\n(0 rows)\n");
    EXPECT_EQ(written(FixedGrid({}, {{}, {}}), CliFormat::eTable), "Slicer: 2024\n(2 rows)\n");
}

TEST(CliOutputTest, ExpandedDisplayShowsOneFieldPerLine) {
    const FixedGrid grid({"Name", "Sales"}, {{CliValue::text("Bakery"), CliValue::number("29")},
                                             {CliValue::text("Beverages and more"), CliValue::number("1234")}},
                         1);
    const std::string sExpanded = "Slicer: 2024\n"
                                  "-[ RECORD 1 ]-------------\n"
                                  "Name  | Bakery\n"
                                  "Sales | 29\n"
                                  "-[ RECORD 2 ]-------------\n"
                                  "Name  | Beverages and more\n"
                                  "Sales | 1234\n";
    const std::string sRows = "Slicer: 2024\n"
                              "Name               | Sales\n"
                              "-------------------+------\n"
                              "Bakery             |    29\n"
                              "Beverages and more |  1234\n"
                              "(2 rows)\n";
    struct Case {
        CliExpanded eExpanded;
        size_t nTerminalWidth;
        const std::string& sExpected;
    };
    // The rows are 26 columns wide.
    const Case aCases[] = {
        {CliExpanded::eOn, 0, sExpanded},   {CliExpanded::eOff, 10, sRows},  {CliExpanded::eAuto, 25, sExpanded},
        {CliExpanded::eAuto, 26, sRows},    {CliExpanded::eAuto, 0, sRows},
    };
    for (const Case& c : aCases) {
        CliTableStyle style;
        style.eExpanded = c.eExpanded;
        style.nTerminalWidth = c.nTerminalWidth;
        const CliTable table(grid, style);
        std::ostringstream out;
        table.write(out);
        EXPECT_EQ(out.str(), c.sExpected) << c.nTerminalWidth;
        EXPECT_EQ(table.lineCount(), static_cast<size_t>(std::count(c.sExpected.begin(), c.sExpected.end(), '\n')));
    }
    // A name column wider than the record's rule puts the rule's '+' where the '|' stands.
    const FixedGrid wide({"A rather long column name"}, {{CliValue::text("v")}});
    CliTableStyle style;
    style.eExpanded = CliExpanded::eOn;
    EXPECT_EQ(written(wide, CliFormat::eTable, style),
              "Slicer: 2024\n-[ RECORD 1 ]-------------+--\nA rather long column name | v\n");
    EXPECT_EQ(written(FixedGrid({"Name"}, {}), CliFormat::eTable, style), "Slicer: 2024\n(0 rows)\n");
}

TEST(CliOutputTest, RowsetColumnsKeepTheirTypesInJson) {
    struct Case {
        const char* psColumn;
        const char* psText;
        const char* psJson;
    };
    const Case aCases[] = {
        {"IS_VIRTUAL", "true", "true"},         {"IS_VIRTUAL", "1", "\"1\""},
        {"IsRequired", "false", "false"},       {"LEVEL_NUMBER", "4.0", "4.0"},
        {"LEVEL_NUMBER", "-2", "-2"},           {"LEVEL_NUMBER", "1e5", "\"1e5\""},
        {"LEVEL_NUMBER", "", "\"\""},           {"LEVEL_NUMBER", "0x10", "\"0x10\""},
        {"CUBE_NAME", "2024", "\"2024\""},      {"CUBE_NAME", "true", "\"true\""},
    };
    for (const Case& c : aCases) {
        const FixedGrid grid({c.psColumn}, {{cliTypedRowsetValue(cliRowsetColumnKind(c.psColumn), CliValue::text(c.psText))}});
        const std::string sJson = written(grid, CliFormat::eJson);
        EXPECT_NE(sJson.find(std::string("\n[") + c.psJson + "]]}"), std::string::npos) << c.psColumn << " " << sJson;
    }
}

// Past a block of rows the table is written block by block, each with the first block's
// widths: a wider value further down widens its own line only.
TEST(CliOutputTest, LongTablesKeepTheWidthsOfTheirFirstBlock) {
    std::vector<std::vector<CliValue>> vRows(1000, {CliValue::text("x"), CliValue::number("1")});
    vRows.push_back({CliValue::text("a longer name"), CliValue::number("12345")});
    const std::string sTable = written(FixedGrid({"Name", "N"}, vRows), CliFormat::eTable);
    EXPECT_EQ(sTable.substr(0, sTable.find("x    | 1\n")), "Slicer: 2024\nName | N\n-----+--\n");
    EXPECT_EQ(sTable.substr(sTable.rfind("x    | 1\n")), "x    | 1\na longer name | 12345\n(1001 rows)\n");
    // The first block alone is the whole table.
    vRows.pop_back();
    vRows.back() = {CliValue::text("a longer name"), CliValue::number("12345")};
    const std::string sTop = "Slicer: 2024\nName          | N\n--------------+------\nx             |     1\n";
    EXPECT_EQ(written(FixedGrid({"Name", "N"}, vRows), CliFormat::eTable).substr(0, sTop.size()), sTop);
    // Wide rows make smaller blocks: 200 columns, 500 rows a block.
    std::vector<std::vector<CliValue>> vWide(501, std::vector<CliValue>(200, CliValue::text("v")));
    const std::vector<std::string> vHeaders(200, "h");
    vWide[500][0] = CliValue::text("wide");
    EXPECT_NE(written(FixedGrid(vHeaders, vWide), CliFormat::eTable).find("\nv | v"), std::string::npos);
    vWide[500][0] = CliValue::text("v");
    vWide[499][0] = CliValue::text("wide");
    EXPECT_NE(written(FixedGrid(vHeaders, vWide), CliFormat::eTable).find("\nv    | v"), std::string::npos);
}
