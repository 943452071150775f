// The quillet command's output formats on small grids: quoting and escaping per format, JSON's
// types, and the table's alignment and cut-off.
#include "CliOutput.h"

#include "quillet/results/XMLACell.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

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

std::string written(const CliGrid& grid, CliFormat eFormat) {
    std::ostringstream out;
    writeGrid(grid, eFormat, out);
    return out.str();
}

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

TEST(CliOutputTest, CsvIsRfc4180WithCrlfLines) {
    EXPECT_EQ(written(g_mixed, CliFormat::eCsv),
              "Slicer: 2024\r\nName,Sales\r\n\"Caf\xC3\xA9, \"\"cr\xC3\xA8me\"\"\",2.5\r\n\"line\nbreak\",\r\n"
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
                                                    sCut + " |  1234\n");
}

TEST(CliOutputTest, DateAndTimeCellsReadAsTheirXmlSchemaText) {
    XMLACell date;
    date.setDate2Value(BrimDate2{2024, 1, 31});
    XMLACell stamp;
    stamp.setTimestamp2Value(BrimTimestamp2{2024, 1, 31, 12, 30, 5, 250});
    EXPECT_EQ(CliValue::fromCell(&date).sText, "2024-01-31");
    EXPECT_EQ(CliValue::fromCell(&stamp).sText, "2024-01-31T12:30:05.250");
    EXPECT_EQ(CliValue::fromCell(&stamp).eKind, CliValue::eText);
}
