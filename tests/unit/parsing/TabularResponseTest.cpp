// XMLATabularResponseHandler over hand-made tabular answers: columns and types from the inline
// schema, names decoded from their XML encoding, untyped columns typed by each value, NULL for
// what a row leaves out, the server's text for a value its type cannot read, faults, and the stop
// at the cancel flag; and the name decoding rule.
#include "ParsingTestSupport.h"

#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/parsing/XMLATabularResponse.h"
#include "quillet/parsing/internal/XMLAEncodedNames.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/util/XMLAUtils.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

class TabularResponseTest : public RowsetHandlerTest<XMLATabularResponseHandler> {
protected:
    XMLACell* cell(unsigned nRow, const char* psColumn) {
        const int nColumn = table().getColumnIndex(psColumn);
        EXPECT_GE(nColumn, 0) << psColumn;
        return table().getColumn(nRow, nColumn);
    }

    // The cell's type and text, "null" for a NULL cell.
    std::string typed(unsigned nRow, const char* psColumn) {
        XMLACell* pCell = cell(nRow, psColumn);
        if (pCell == nullptr || pCell->isNull() != 0) return "null";
        char vBuffer[XMLA_PRINT_BUFFER_SIZE];
        const BrimDBDatatype eType = pCell->getType();
        if (eType == brimDTypeDateTime) {
            BrimTimestamp2 at{};
            pCell->getTimestamp2Value(at);
            return "datetime " + std::to_string(at.year) + "-" + std::to_string(at.month) + "-" +
                   std::to_string(at.day) + " " + std::to_string(at.hour) + ":" + std::to_string(at.minute) + ":" +
                   std::to_string(at.second);
        }
        if (eType == brimDTypeDate) {
            BrimDate2 on{};
            pCell->getDate2Value(on);
            return "date " + std::to_string(on.year) + "-" + std::to_string(on.month) + "-" + std::to_string(on.day);
        }
        if (eType == brimDTypeTime) {
            BrimTime2 at{};
            pCell->getTime2Value(at);
            return "time " + std::to_string(at.hour) + ":" + std::to_string(at.minute) + ":" + std::to_string(at.second);
        }
        return std::to_string(static_cast<int>(eType)) + " " + pCell->c_str(vBuffer);
    }

    // A cell of the table and its type and text as typed gives them.
    struct TypedCase {
        unsigned nRow;
        const char* psColumn;
        std::string sExpected;
    };
    void expectTyped(const TypedCase& c) { EXPECT_EQ(typed(c.nRow, c.psColumn), c.sExpected) << c.nRow << " " << c.psColumn; }

};

std::string utf8(const std::u16string& sText) {
    std::string sOut;
    for (char16_t c : sText) {
        if (c < 0x80) {
            sOut.push_back(static_cast<char>(c));
        } else {
            sOut += "\\u" + std::to_string(static_cast<unsigned>(c));
        }
    }
    return sOut;
}

TEST(EncodedNames, EscapesDecodeAndLookAlikesStay) {
    const struct {
        const char16_t* psEncoded;
        const char* psDecoded;
    } vCases[] = {
        {u"_x005b_Measures_x005d_._x005B_Unit_x0020_Sales_x005D_", "[Measures].[Unit Sales]"},
        {u"Table_x005B_Column_x005D_", "Table[Column]"},
        {u"plain_name", "plain_name"},
        {u"_x00e9_", "\\u233"},
        {u"_x0001F600_", "\\u55357\\u56832"},
        // Look-alikes: too few digits, a non-digit, no closing underscore, NUL, a lone surrogate.
        {u"_x05b_", "_x05b_"},
        {u"_x005g_", "_x005g_"},
        {u"_x005b", "_x005b"},
        {u"_x0000_", "_x0000_"},
        {u"_xD800_", "_xD800_"},
        {u"a_x", "a_x"},
    };
    for (const auto& c : vCases) {
        EXPECT_EQ(utf8(xmlaDecodeName(c.psEncoded)), c.psDecoded) << utf8(c.psEncoded);
    }
}

TEST_F(TabularResponseTest, SchemaGivesColumnsTypesAndDecodedNames) {
    parse(readFixture("handmade/execute_tabular_types.xml"));
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"[Store].[Store Country].[MEMBER_CAPTION]", "Count", "Big",
                                                        "Ratio", "Price", "Opened", "Active",
                                                        "[Measures].[Unit Sales]", "Note"}));
    ASSERT_EQ(table().getRowCount(), 3u);
    const TypedCase vCases[] = {
        {0, "[Store].[Store Country].[MEMBER_CAPTION]", "1 USA"},
        {0, "Count", "6 42"},
        {0, "Big", "8 9000000000"},
        {0, "Ratio", "11 0.25"},
        // A decimal keeps the text the server wrote where its double would print otherwise.
        {0, "Price", "11 12.50"},
        {0, "Opened", "datetime 1997-3-4 5:6:7"},
        {0, "Active", "6 1"},
        // The untyped measure column is typed by each value's xsi:type, and text without one.
        {0, "[Measures].[Unit Sales]", "11 266773"},
        {1, "[Measures].[Unit Sales]", "6 7"},
        {2, "[Measures].[Unit Sales]", "1 n/a"},
        // Nil and left-out values are NULL; so is everything before a column a row does not reach.
        {1, "Count", "null"},
        {1, "Big", "null"},
        {1, "Active", "null"},
        {2, "[Store].[Store Country].[MEMBER_CAPTION]", "null"},
        {2, "Active", "6 0"},
        {2, "Note", "1 not in the schema"},
        {0, "Note", "null"},
    };
    for (const TypedCase& c : vCases) expectTyped(c);
    // Typed columns carry their type before and whatever their values; the measure column saw three.
    EXPECT_EQ(table().getColumnInfo(1)->m_eDatatype, brimDTypeInt32);
    EXPECT_EQ(table().getColumnInfo(5)->m_eDatatype, brimDTypeDateTime);
    EXPECT_EQ(table().getColumnInfo(7)->m_eDatatype, brimDTypeMixed);
}

TEST(TabularValueAttributes, NilAndTypeAreKnownByTheirNamespaceUnderAnyPrefix) {
    const std::string sInstance = "http://www.w3.org/2001/XMLSchema-instance";
    const struct {
        std::string sValue;
        std::string sExpected;
    } vCases[] = {
        {"<V xsi:nil=\"true\">5</V>", "null"},
        {"<V xsi:nil=\"1\"/>", "null"},
        {"<V i:nil=\"true\" xmlns:i=\"" + sInstance + "\">5</V>", "null"},
        {"<V xsi:nil=\"false\">5</V>", "1 5"},
        // The same local names in another namespace, or in none, say nothing of the value.
        {"<V o:nil=\"true\" xmlns:o=\"urn:other\">5</V>", "1 5"},
        {"<V nil=\"true\" type=\"xsd:int\">5</V>", "1 5"},
        {"<V o:type=\"xsd:int\" xmlns:o=\"urn:other\">7</V>", "1 7"},
        {"<V xsi:type=\"xsd:int\">7</V>", "6 7"},
        {"<V i:type=\"xsd:double\" xmlns:i=\"" + sInstance + "\" xsi:nil=\"false\">7</V>", "11 7"},
        {"<V a=\"1\" b=\"2\" xsi:type=\"xsd:int\" xsi:nil=\"true\">7</V>", "null"},
    };
    I18NConverter converter("UTF-8");
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.sValue);
        XMLATabularResponseHandler handler(converter, nullptr);
        const std::string sAnswer = "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\" xmlns:xsi=\"" +
                                    sInstance + "\"><row>" + c.sValue + "</row></root>";
        XMLASAXParser parser(&handler);
        ASSERT_EQ(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), 1) << parser.errorString();
        const XMLACell* pCell = handler.m_pResultArray->getColumn(0, 0);
        char vBuffer[XMLA_PRINT_BUFFER_SIZE];
        EXPECT_EQ(pCell == nullptr || pCell->isNull() != 0
                      ? std::string("null")
                      : std::to_string(static_cast<int>(pCell->getType())) + " " + pCell->c_str(vBuffer),
                  c.sExpected);
    }
}

TEST_F(TabularResponseTest, TabularModelAnswerToEvaluate) {
    parse(readFixture("handmade/execute_tabular_evaluate.xml"));
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"Date[Calendar Year]", "Product[Color]", "[Total Sales]"}));
    ASSERT_EQ(table().getRowCount(), 3u);
    EXPECT_EQ(typed(0, "Date[Calendar Year]"), "8 2005");
    EXPECT_EQ(typed(0, "[Total Sales]"), "11 1234.5678");
    EXPECT_EQ(typed(1, "Product[Color]"), "1 Red");
    EXPECT_EQ(typed(1, "[Total Sales]"), "null");
    EXPECT_EQ(typed(2, "Product[Color]"), "null");
    EXPECT_EQ(typed(2, "[Total Sales]"), "11 -12345678901234567890.25");
}

TEST_F(TabularResponseTest, EmptyAnswerStillHasTypedColumns) {
    std::string sAnswer = readFixture("handmade/execute_tabular_evaluate.xml");
    const size_t nFirst = sAnswer.find("<row>");
    sAnswer.erase(nFirst, sAnswer.find("</root>") - nFirst);
    parse(sAnswer);
    EXPECT_EQ(table().getRowCount(), 0u);
    ASSERT_EQ(table().columnCount(), 3u);
    EXPECT_EQ(table().getColumnInfo(0)->m_eDatatype, brimDTypeInt64);
    EXPECT_EQ(table().getColumnInfo(2)->m_eDatatype, brimDTypeDouble);
}

TEST_F(TabularResponseTest, FaultsAndMessagesAreRaisedAfterTheParse) {
    parse(readAnswer("handmade/fault_prefixed_with_errors.xml"));
    ASSERT_NE(m_handler.getFault(), nullptr);
    EXPECT_THROW(m_handler.checkForFaults("XMLAConnector::executeTabular", nullptr), BrimThrowable);

    XMLATabularResponseHandler handler(m_converter, nullptr);
    const std::string sMessages = readFixture("handmade/discover_rows_and_messages.xml");
    XMLASAXParser parser(&handler);
    ASSERT_EQ(parser.parse(sMessages.data(), static_cast<int>(sMessages.size())), 1) << parser.errorString();
    EXPECT_FALSE(handler.getErrors().empty());
    EXPECT_THROW(handler.checkForException("XMLAConnector::executeTabular", nullptr), BrimThrowable);
}

// Mondrian's drill-through count row holds the count in every column, and servers write other
// values their column's type cannot read: each keeps the server's text in its row, and the rest
// of the answer reads in its types.
TEST_F(TabularResponseTest, ValueItsTypeCannotReadKeepsTheServersText) {
    parse(readFixture("handmade/execute_tabular_count_row.xml"));
    ASSERT_EQ(table().getRowCount(), 4u);
    const TypedCase vCases[] = {
        {0, "City", "1 37"},
        {0, "Day", "1 37"},
        {0, "At", "1 37"},
        {0, "Stamp", "1 37"},
        {0, "Promoted", "1 37"},
        {0, "Units", "6 37"},
        {0, "Sales", "11 37"},
        {0, "Measure", "1 37"},
        {1, "Day", "date 1997-3-4"},
        {1, "At", "time 5:6:7"},
        {1, "Stamp", "datetime 1997-3-4 5:6:7"},
        {1, "Promoted", "6 1"},
        {1, "Units", "6 3"},
        {1, "Sales", "11 4.5"},
        {1, "Measure", "6 3"},
        // Unreadable in every typed column, and in the column typed by the value's own xsi:type.
        {2, "Day", "1 1997-13-45"},
        {2, "At", "1 noon"},
        {2, "Promoted", "1 maybe"},
        {2, "Units", "1 abc"},
        {2, "Sales", "1 n/a"},
        {2, "Measure", "1 abc"},
        // The row's readable values keep their types.
        {2, "City", "1 Bern"},
        {2, "Stamp", "datetime 1997-3-5 8:0:0"},
        {3, "Day", "date 1997-3-6"},
        {3, "At", "time 10:11:12"},
        {3, "Stamp", "null"},
        {3, "Promoted", "6 0"},
        {3, "Units", "6 5"},
        {3, "Sales", "11 -1.25"},
        {3, "Measure", "11 5.5"},
    };
    for (const TypedCase& c : vCases) expectTyped(c);
    // A column that holds such a text says so: its cells are of more than one type.
    EXPECT_EQ(table().getColumnInfo(0)->m_eDatatype, brimDTypeString);
    for (unsigned n = 1; n < table().columnCount(); ++n) EXPECT_EQ(table().getColumnInfo(n)->m_eDatatype, brimDTypeMixed) << n;
}

TEST_F(TabularResponseTest, BadValueOfTypedColumnKeepsItsTextInItsRowOnly) {
    std::string sAnswer = readFixture("handmade/execute_tabular_evaluate.xml");
    const std::string sYear = ">2006<";
    sAnswer.replace(sAnswer.find(sYear), sYear.size(), ">two thousand<");
    parse(sAnswer);
    ASSERT_EQ(table().getRowCount(), 3u);
    EXPECT_EQ(typed(1, "Date[Calendar Year]"), "8 2005");
    EXPECT_EQ(typed(2, "Date[Calendar Year]"), "1 two thousand");
    EXPECT_EQ(typed(2, "[Total Sales]"), "11 -12345678901234567890.25");
}

TEST_F(TabularResponseTest, CancelFlagStopsTheParse) {
    std::atomic<int> bCancelled{1};
    m_handler.m_pInterruptFlag = &bCancelled;
    const std::string sAnswer = readFixture("handmade/execute_tabular_evaluate.xml");
    XMLASAXParser parser(&m_handler);
    EXPECT_THROW(parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size())), XMLAInterruptedException);
}

}  // namespace
