// Execute answers captured from a Mondrian XMLA server, parsed and turned into datasets as the
// connector does: tuple captions and unique names, values typed by xsi:type, empty-cell gaps
// under the row count of the axes, the slicer as the last axis, and Mondrian's faults.
#include "ExecuteTestSupport.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/results/XMLAColumnInfo.h"

#include <string>
#include <vector>

namespace {

// Builds the path from the bare capture name, so "29_execute_zero_axes_content_data" is read from
// "mondrian/29_execute_zero_axes_content_data.http". Files of another directory or extension go
// straight to readAnswer or readFixture.
std::string answer(const char* psName) {
    return readAnswer(std::string("mondrian/") + psName + ".http");
}

// The hierarchy's columns are UName, Caption, LName, LNum, DisplayInfo, one hierarchy after another.
constexpr int g_nUName = 0;
constexpr int g_nCaption = 1;
// A column index is hierarchy * 5 + offset: the caption of the second hierarchy is 1 * 5 + 1 = 6.
constexpr int g_nPerHierarchy = 5;

// The parameter is a capture name as answer() takes it, without directory or extension.
class MondrianTwoAxesWithSlicer : public ::testing::TestWithParam<const char*> {};

// Asked with Content Data and with Content SchemaData: the inline schema changes nothing.
TEST_P(MondrianTwoAxesWithSlicer, AxesTuplesAndTypedCells) {
    ExecuteParse parse(answer(GetParam()));
    // Stops the test here on a failed parse, before anything is read from the dataset, and prints
    // the parser's error.
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLADataset& dataset = parse.dataset();

    // Two query axes plus the slicer at index 2. This has to be an ASSERT because the lines below
    // index the arrays up to 2.
    ASSERT_EQ(dataset.m_nAxisCount, 3u);
    EXPECT_EQ(dataset.m_bSlicerOmitted, 0);
    EXPECT_EQ(dataset.m_pEdgeInfo[0].m_nTupleCount, 3u);
    EXPECT_EQ(dataset.m_pEdgeInfo[1].m_nTupleCount, 10u);
    EXPECT_EQ(dataset.m_pEdgeInfo[2].m_nTupleCount, 1u);
    EXPECT_EQ(dataset.m_pEdgeInfo[1].m_nDimensionCount, 2u);
    EXPECT_EQ(dataset.m_pEdgeInfo[1].dimensionColumnCount(0), 5u);
    EXPECT_EQ(dataset.m_pEdgeInfo[1].dimensionColumnCount(1), 5u);
    // Index 2 is one past the two dimensions of this axis; the answer there is 0 columns.
    EXPECT_EQ(dataset.m_pEdgeInfo[1].dimensionColumnCount(2), 0u);

    XMLARowset& rows = dataset.m_pAxisRowsets[1];
    // Two hierarchies of five columns each, which makes column 6 below a valid index.
    ASSERT_EQ(rows.columnCount(), 10u);
    EXPECT_EQ(rows.getColumnInfo(g_nPerHierarchy + g_nCaption)->m_sHierarchyName, "Store");
    EXPECT_EQ(rows.getColumnInfo(g_nPerHierarchy + g_nCaption)->m_sName, "[Store].[MEMBER_CAPTION]");
    // Columns 1 and 6 of the same row are the two members of one tuple, Bakery crossed with
    // Germany.
    EXPECT_EQ(describe(rows, 1, g_nCaption), "s:Bakery");
    EXPECT_EQ(describe(rows, 1, g_nPerHierarchy + g_nCaption), "s:Germany");
    EXPECT_EQ(describe(rows, 9, g_nUName), "s:[Product].[Snacks]");
    EXPECT_EQ(describe(dataset.m_pAxisRowsets[0], 2, g_nCaption), "s:Profit");
    EXPECT_EQ(describe(dataset.m_pAxisRowsets[2], 0, g_nUName), "s:[Time].[2023].[Q1]");

    XMLARowset& cells = *dataset.m_pCellRowset;
    // 3 tuples times 10 tuples; the slicer's single tuple leaves the product at 30. The first axis
    // varies fastest, so row 29 is column tuple 2 of row tuple 9 (2 + 3 * 9).
    ASSERT_EQ(cells.rowCount(), 30u);
    EXPECT_EQ(cells.getColumnInfo(1)->m_sName, "FORMATTED_VALUE");
    EXPECT_EQ(describe(cells, 0, 0), "i:29");
    EXPECT_EQ(describe(cells, 1, 0), "d:97.1");
    EXPECT_EQ(describe(cells, 2, 1), "s:$44.80");
    EXPECT_EQ(describe(cells, 2, 2), "s:$#,##0.00");
    EXPECT_EQ(describe(cells, 29, 0), "d:76.96");
    // Row 0 holds an integer and row 1 a double, so no single type fits the value column.
    EXPECT_EQ(cells.getColumnInfo(0)->m_eDatatype, brimDTypeMixed);
}

// Both captures run through the same expectations, so a replacement for either must hold the same
// result.
INSTANTIATE_TEST_SUITE_P(ContentDataAndSchemaData, MondrianTwoAxesWithSlicer,
                         ::testing::Values("20_execute_md_tuple_2axes_slicer_content_data",
                                           "20_execute_md_tuple_2axes_slicer_schema_data"));

TEST(MondrianExecute, EmptyCellsAreGapsUnderTheAxesRowCount) {
    ExecuteParse parse(answer("24_execute_empty_cells_content_data"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLADataset& dataset = parse.dataset();
    ASSERT_EQ(dataset.m_nAxisCount, 3u);
    EXPECT_EQ(dataset.m_pEdgeInfo[2].m_nDimensionCount, 2u);
    EXPECT_EQ(describe(dataset.m_pAxisRowsets[2], 0, g_nPerHierarchy + g_nCaption), "s:Mexico");

    XMLARowset& cells = *dataset.m_pCellRowset;
    // The count comes from the axes, not from the cells the server sent: rows 1 to 5 have no cell
    // and still count.
    ASSERT_EQ(cells.rowCount(), 9u);
    // A cell that was sent without a value reads as null, which differs from the gap of a cell
    // that was not sent.
    EXPECT_EQ(describe(cells, 0, 0), "null");  // no Value element
    EXPECT_EQ(describe(cells, 0, 1), "s:");    // an empty FmtValue
    EXPECT_EQ(describe(cells, 0, 2), "s:#,###");
    for (unsigned nGap = 1; nGap <= 5; ++nGap) EXPECT_EQ(describe(cells, nGap, 0), "gap") << nGap;
    EXPECT_EQ(describe(cells, 6, 0), "i:10");
    EXPECT_EQ(describe(cells, 7, 0), "d:4.62");
    EXPECT_EQ(describe(cells, 8, 1), "s:1");
    // Row 9 is the first one past the nine rows, and is told apart from a gap.
    EXPECT_EQ(describe(cells, 9, 0), "beyond");
}

TEST(MondrianExecute, ZeroAxesLeaveTheSlicerAndOneCell) {
    ExecuteParse parse(answer("29_execute_zero_axes_content_data"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLADataset& dataset = parse.dataset();
    // With no query axes the slicer moves to index 0, so code must find it as the last axis and
    // not at a fixed index.
    ASSERT_EQ(dataset.m_nAxisCount, 1u);
    // The slicer keeps one tuple although it has no dimensions, and that leaves exactly one cell.
    EXPECT_EQ(dataset.m_pEdgeInfo[0].m_nTupleCount, 1u);
    EXPECT_EQ(dataset.m_pEdgeInfo[0].m_nDimensionCount, 0u);
    // Without dimensions there is no array of column counts, so check m_nDimensionCount before
    // reading through this pointer.
    EXPECT_EQ(dataset.m_pEdgeInfo[0].m_pDimensionNumColumns, nullptr);
    EXPECT_EQ(dataset.m_pAxisRowsets[0].columnCount(), 0u);
    ASSERT_EQ(dataset.m_pCellRowset->rowCount(), 1u);
    EXPECT_EQ(describe(*dataset.m_pCellRowset, 0, 0), "i:11045");
    EXPECT_EQ(describe(*dataset.m_pCellRowset, 0, 1), "s:11,045");
}

TEST(MondrianExecute, UnicodeMembersArriveAsUTF8) {
    ExecuteParse parse(answer("31_execute_unicode_content_data"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLADataset& dataset = parse.dataset();
    XMLARowset& stores = dataset.m_pAxisRowsets[1];
    EXPECT_EQ(describe(stores, 2, g_nCaption), "s:M\xC3\xBCnchen");
    // The literal is split because a hex escape swallows every hex digit after it: unsplit, the
    // "a" of "al" would join \xA9.
    EXPECT_EQ(describe(stores, 3, g_nCaption),
              "s:Montr\xC3\xA9"
              "al");
    EXPECT_EQ(describe(*dataset.m_pCellRowset, 3, 0), "i:126");
}

TEST(MondrianExecute, NoRowsGiveEmptyAxesAndOneCoordinate) {
    ExecuteParse parse(answer("35_execute_non_empty_no_rows_content_data"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLADataset& dataset = parse.dataset();
    // Axes without tuples still count as axes, and the slicer still follows them.
    ASSERT_EQ(dataset.m_nAxisCount, 3u);
    EXPECT_EQ(dataset.m_pEdgeInfo[0].m_nTupleCount, 0u);
    EXPECT_EQ(dataset.m_pEdgeInfo[1].m_nTupleCount, 0u);
    EXPECT_EQ(dataset.m_pAxisRowsets[1].rowCount(), 0u);
    // The product of the axes is 0 here, yet the cell rowset reports one row, and that row reads
    // as a gap.
    EXPECT_EQ(dataset.m_pCellRowset->rowCount(), 1u);
    EXPECT_EQ(describe(*dataset.m_pCellRowset, 0, 0), "gap");
}

TEST(MondrianExecute, QuartersOfTheCDataStatement) {
    ExecuteParse parse(answer("38_execute_cdata_statement_content_data"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    XMLADataset& dataset = parse.dataset();
    EXPECT_EQ(describe(dataset.m_pAxisRowsets[1], 3, g_nCaption), "s:Q4");
    EXPECT_EQ(describe(dataset.m_pAxisRowsets[2], 0, g_nCaption), "s:USA");
    EXPECT_EQ(describe(*dataset.m_pCellRowset, 2, 0), "i:391");
}

// One faulty answer and the messages expected from it. The path is complete, since the cases come
// from two directories.
struct FaultFixture {
    const char* psPath;
    const char* psFaultCode;
    const char* psFaultString;
    // The message after the fault's, empty when there is none.
    const char* psNext;
};

TEST(MondrianExecute, FaultsRaiseTheSOAPFault) {
    const FaultFixture vCases[] = {
        {"mondrian/21_execute_invalid_mdx_syntax.http", "SOAP-ENV:Client.00HSBD01", "XMLA MDX parse failed",
         "Server detail: The Mondrian XML: Mondrian Error:Syntax error at line 1, column 1, token 'SELEC'"},
        // Declared ISO-8859-1; Mondrian puts the accented member name in its own detail element,
        // which is no XMLA Error record.
        {"mondrian/31b_execute_unicode_member_not_found.http", "SOAP-ENV:Client.00HSBD01", "XMLA MDX parse failed",
         "Server detail: The Mondrian XML: Mondrian Error:MDX object '[Store].[Montr\xC3\xA9"
         "al]' not found in cube 'Sales'"},
        {"handmade/fault_latin1.xml", "SOAP-ENV:Client.00HSBD01",
         "Membre \xC2\xAB[Store].[Montr\xC3\xA9"
         "al]\xC2\xBB introuvable",
         "Server error 1: Cube \xC2\xABVentes\xC2\xBB: caf\xC3\xA9 cr\xC3\xA8me (source Mondrian, help file )"},
    };
    for (const FaultFixture& c : vCases) {
        ExecuteParse parse(readAnswer(c.psPath));
        // A fault is still a successful parse: the handler keeps it, and only checkForFaults
        // raises it.
        ASSERT_EQ(parse.m_nResult, 1) << c.psPath << parse.m_sError;
        EXPECT_EQ(parse.m_handler.axisCount(), 0u) << c.psPath;
        const VexException e = expectVexException(
            [&] { parse.m_handler.checkForFaults("XMLAConnector::execute", nullptr); }, QUILLET_ERROR_SOAP_FAULT);
        ASSERT_FALSE(e.getMessages().empty()) << c.psPath;
        // The first message is compared by its parameters, fault code then fault string, so its
        // wording is not tested; the second is compared as rendered text.
        EXPECT_EQ(parametersOf(e.getMessages()[0]), (std::vector<std::string>{c.psFaultCode, c.psFaultString}))
            << c.psPath;
        // Guards the index 1 below. Being an ASSERT, it also ends the whole test, so later cases
        // do not run after a failure.
        ASSERT_EQ(e.getMessages().size(), 2u) << c.psPath;
        EXPECT_EQ(e.getMessages()[1].render(), c.psNext) << c.psPath;
    }
}

TEST(MondrianExecute, Latin1ErrorRecordKeepsItsAccents) {
    ExecuteParse parse(readFixture("handmade/fault_latin1.xml"));
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    const VexException e = expectVexException(
        [&] { parse.m_handler.checkForFaults("XMLAConnector::execute", nullptr); }, QUILLET_ERROR_SOAP_FAULT);
    ASSERT_EQ(e.getMessages().size(), 2u);
    // The parameters behind the "Server error 1" text of the test above: code, description, source
    // and an empty help file. The accents are expected as two-byte UTF-8, such as C3 A9 for the
    // single Latin-1 byte E9.
    EXPECT_EQ(parametersOf(e.getMessages()[1]),
              (std::vector<std::string>{"1", "Cube \xC2\xABVentes\xC2\xBB: caf\xC3\xA9 cr\xC3\xA8me", "Mondrian", ""}));
}

}  // namespace
