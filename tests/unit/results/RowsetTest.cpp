// Tests of XMLARowset: the cursor (rewind, nextRow, setRow and their refusals), cells of the
// current or a given row, row slots that hold no row, table queries with and without an array,
// the typed accessors' answers for present, NULL, error and missing cells, ownership of the
// array it is given, and the values kept beside the cells (repeated column elements, children).
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/results/internal/XMLAElementValues.h"

#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows 0 to nRows-1 with the text "r<row>" in column Name and the row number in column N.
XMLAResultArray* makeArray(unsigned nRows) {
    auto* pArray = new XMLAResultArray(nullptr);
    pArray->addColumn("Name");
    pArray->addColumn("N");
    for (unsigned n = 0; n < nRows; ++n) {
        XMLAResultRow* pRow = pArray->newRow();
        pRow->setColumnValue(0, "r" + std::to_string(n), brimDTypeString, nullptr);
        pRow->setColumnValue(1, std::to_string(n), brimDTypeInt32, nullptr);
    }
    return pArray;
}

TEST(XMLARowset, WithoutAnArrayAnswersEmptyValuesButRefusesToMove) {
    XMLARowset rowset;
    XMLAResultRow* pRow = nullptr;
    I18NString sText("old");
    EXPECT_EQ(rowset.rowCount(), 0u);
    EXPECT_EQ(rowset.columnCount(), 0u);
    EXPECT_EQ(rowset.getColumnIndex(I18NString("Name")), -1);
    EXPECT_EQ(rowset.getColumnInfo(0), nullptr);
    EXPECT_EQ(rowset.getColumn(0), nullptr);
    EXPECT_EQ(rowset.int32FromColumn(0), 0);
    EXPECT_EQ(rowset.stringFromColumn(0, sText), 0);
    EXPECT_TRUE(sText.isEmpty());
    EXPECT_EQ(rowset.getResultRow(0, &pRow), 0);
    expectAssert([&] { rowset.nextRow(); }, "Brim_ASSERT(NULL != m_pResultArray);");
    expectAssert([&] { rowset.setRow(0); }, "Brim_ASSERT(NULL != m_pResultArray);");
    expectAssert([&] { rowset.int32FromRowColumn(0, 0); }, "Brim_ASSERT(NULL != m_pResultArray);");
}

TEST(XMLARowset, CursorWalksForwardAndStaysOnTheLastRow) {
    XMLARowset rowset(makeArray(3));
    EXPECT_EQ(rowset.getColumn(1), nullptr);  // before the first row
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(rowset.nextRow(), 1);
        EXPECT_EQ(rowset.int32FromColumn(1), n);
    }
    EXPECT_EQ(rowset.nextRow(), 0);
    EXPECT_EQ(rowset.nextRow(), 0);
    EXPECT_EQ(rowset.int32FromColumn(1), 2);
    EXPECT_EQ(rowset.setRow(5), 0);
    EXPECT_EQ(rowset.int32FromColumn(1), 2);
    EXPECT_EQ(rowset.int32FromRowColumn(5, 1), 0);
    EXPECT_EQ(rowset.int32FromColumn(1), 2);

    rowset.rewind();
    EXPECT_EQ(rowset.getColumn(1), nullptr);
    ASSERT_EQ(rowset.nextRow(), 1);
    EXPECT_EQ(rowset.int32FromColumn(1), 0);

    I18NString sText;
    EXPECT_EQ(rowset.stringFromRowColumn(1, 0, sText), 1);
    EXPECT_EQ(sText.toUTF8(), "r1");
    EXPECT_EQ(rowset.int32FromColumn(1), 1);  // the accessor moved the cursor
    ASSERT_EQ(rowset.nextRow(), 1);
    EXPECT_EQ(rowset.int32FromColumn(1), 2);
}

TEST(XMLARowset, TableQueriesAnswerFromTheArray) {
    XMLARowset rowset(makeArray(2));
    EXPECT_EQ(rowset.rowCount(), 2u);
    EXPECT_EQ(rowset.columnCount(), 2u);
    EXPECT_EQ(rowset.getColumnIndex(I18NString("N")), 1);
    EXPECT_EQ(rowset.getColumnIndex(I18NString("n")), -1);
    ASSERT_NE(rowset.getColumnInfo(1), nullptr);
    EXPECT_EQ(rowset.getColumnInfo(1)->m_eDatatype, brimDTypeInt32);
    EXPECT_EQ(rowset.getColumnInfo(2), nullptr);
    EXPECT_EQ(rowset.getColumnInfo(-1), nullptr);
}

TEST(XMLARowset, SlotWithoutARowMovesTheCursorThereButRefusesItsCells) {
    auto* pArray = new XMLAResultArray(nullptr);
    pArray->addColumn("Value");
    pArray->newRow(0)->setColumnValue(0, "1.5", brimDTypeDouble, nullptr);
    pArray->newRow(5);
    XMLARowset rowset(pArray);

    XMLAResultRow* pRow = reinterpret_cast<XMLAResultRow*>(pArray);
    EXPECT_EQ(rowset.getResultRow(4, &pRow), 1);
    EXPECT_EQ(pRow, nullptr);
    EXPECT_EQ(rowset.setRow(4), 1);
    expectAssert([&] { rowset.getColumn(0); }, "Brim_ASSERT(NULL != m_pCurrentRow);");
    expectAssert([&] { rowset.float64FromColumn(0); }, "Brim_ASSERT(NULL != m_pCurrentRow);");
    expectAssert([&] { rowset.float64FromRowColumn(3, 0); }, "Brim_ASSERT(NULL != m_pCurrentRow);");
    EXPECT_DOUBLE_EQ(rowset.float64FromRowColumn(0, 0), 1.5);
    EXPECT_EQ(rowset.nextRow(), 1);  // from row 0 to the empty slot 1
    expectAssert([&] { rowset.getColumn(0); });
}

// Row indices use the whole unsigned range: an Execute cell array can hold ordinals of 2^31
// and more, in a sparse array that costs only the rows that exist.
TEST(XMLARowset, RowsAtAndBeyondTwoToTheThirtyFirstAreReachable) {
    const unsigned kRows[] = {2147483647u, 2147483648u, 3000000000u, 4294967294u};
    auto* pArray = new XMLAResultArray(nullptr);
    pArray->addColumn("Ordinal");
    for (unsigned nRow : kRows) pArray->newRow(nRow)->setColumnValue(0, std::to_string(nRow), brimDTypeInt64, nullptr);
    XMLARowset rowset(pArray);
    ASSERT_EQ(rowset.rowCount(), 4294967295u);

    for (unsigned nRow : kRows) {
        const XMLACell* pCell = rowset.getRowColumn(nRow, 0);
        ASSERT_NE(pCell, nullptr) << nRow;
        EXPECT_EQ(pCell->getInt64Value(), static_cast<int64_t>(nRow));
        EXPECT_EQ(rowset.int64FromColumn(0), static_cast<int64_t>(nRow)) << nRow;
    }
    // nextRow steps across 2^31, and stops after the last index the count allows.
    ASSERT_EQ(rowset.setRow(kRows[0]), 1);
    ASSERT_EQ(rowset.nextRow(), 1);
    EXPECT_EQ(rowset.int64FromColumn(0), 2147483648);
    ASSERT_EQ(rowset.setRow(kRows[3]), 1);
    EXPECT_EQ(rowset.nextRow(), 0);
    EXPECT_EQ(rowset.int64FromColumn(0), 4294967294);
}

// Which cell the accessors read in the fixture row below: column 0 holds a number, 1 is an
// error cell, 2 a NULL cell, 3 does not exist, -1 is a bad index.
struct AccessorCase {
    int nColumn;
    int32_t nInt32;
    int64_t nInt64;
    double fFloat64;
    int bString;
    std::string sString;
    int bDate;
};

TEST(XMLARowset, TypedAccessorsAnswerTheCellOrTheEmptyValue) {
    auto* pArray = new XMLAResultArray(nullptr);
    for (const char* psName : {"Value", "Error", "Null"}) pArray->addColumn(psName);
    XMLAResultRow* pRow = pArray->newRow();
    pRow->setColumnValue(0, "36526.75", brimDTypeDouble, nullptr);
    pRow->setColumnError(1, 32);
    XMLARowset rowset(pArray);

    const std::vector<AccessorCase> vCases = {
        {0, 36526, 36526, 36526.75, 1, "36526.75", 1},
        {1, 32, 32, 0.0, 0, "", 0},
        {2, 0, 0, 0.0, 0, "", 0},
        {3, 0, 0, 0.0, 0, "", 0},
        {-1, 0, 0, 0.0, 0, "", 0},
    };
    for (const AccessorCase& c : vCases) {
        SCOPED_TRACE(c.nColumn);
        for (bool bByRow : {false, true}) {
            rowset.setRow(0);
            I18NString sText("old");
            BrimDate2 date{9, 9, 9};
            BrimTime2 time{9, 9, 9, 9};
            BrimTimestamp2 timestamp{9, 9, 9, 9, 9, 9, 9};
            if (bByRow) {
                EXPECT_EQ(rowset.int32FromRowColumn(0, c.nColumn), c.nInt32);
                EXPECT_EQ(rowset.int64FromRowColumn(0, c.nColumn), c.nInt64);
                EXPECT_FLOAT_EQ(rowset.float32FromRowColumn(0, c.nColumn), static_cast<float>(c.fFloat64));
                EXPECT_DOUBLE_EQ(rowset.float64FromRowColumn(0, c.nColumn), c.fFloat64);
                EXPECT_EQ(rowset.stringFromRowColumn(0, c.nColumn, sText), c.bString);
                EXPECT_EQ(rowset.date2FromRowColumn(0, c.nColumn, date), c.bDate);
                EXPECT_EQ(rowset.time2FromRowColumn(0, c.nColumn, time), 0);
                EXPECT_EQ(rowset.timestamp2FromRowColumn(0, c.nColumn, timestamp), c.bDate);
            } else {
                EXPECT_EQ(rowset.int32FromColumn(c.nColumn), c.nInt32);
                EXPECT_EQ(rowset.int64FromColumn(c.nColumn), c.nInt64);
                EXPECT_FLOAT_EQ(rowset.float32FromColumn(c.nColumn), static_cast<float>(c.fFloat64));
                EXPECT_DOUBLE_EQ(rowset.float64FromColumn(c.nColumn), c.fFloat64);
                EXPECT_EQ(rowset.stringFromColumn(c.nColumn, sText), c.bString);
                EXPECT_EQ(rowset.date2FromColumn(c.nColumn, date), c.bDate);
                EXPECT_EQ(rowset.time2FromColumn(c.nColumn, time), 0);
                EXPECT_EQ(rowset.timestamp2FromColumn(c.nColumn, timestamp), c.bDate);
            }
            EXPECT_EQ(sText.toUTF8(), c.sString);
            EXPECT_EQ(textOf(date), c.bDate ? "2000-01-01" : "0000-00-00");
            EXPECT_EQ(textOf(time), "00:00:00.000");
            EXPECT_EQ(textOf(timestamp), c.bDate ? "2000-01-01 18:00:00.000" : "0000-00-00 00:00:00.000");
        }
    }
    // An index beyond the current row's cells, or a negative one, has no cell at all.
    EXPECT_EQ(rowset.getColumn(3), nullptr);
    EXPECT_EQ(rowset.getColumn(-1), nullptr);
    EXPECT_EQ(rowset.getRowColumn(1, 0), nullptr);
}

TEST(XMLARowset, NewArrayReplacesTheOldOneAndRestartsTheCursor) {
    XMLARowset rowset(makeArray(3));
    rowset.setRow(2);
    rowset.setResultArray(makeArray(1));  // the first array is deleted (AddressSanitizer checks)
    EXPECT_EQ(rowset.rowCount(), 1u);
    EXPECT_EQ(rowset.getColumn(0), nullptr);
    ASSERT_EQ(rowset.nextRow(), 1);
    EXPECT_EQ(rowset.int32FromColumn(1), 0);
    EXPECT_EQ(rowset.nextRow(), 0);

    rowset.setResultArray(nullptr);
    EXPECT_EQ(rowset.rowCount(), 0u);
    expectAssert([&] { rowset.nextRow(); });
}

}  // namespace

TEST(XMLARowset, ColumnValuesAreTheCellsUnlessMoreWereKept) {
    XMLAResultArray* pArray = makeArray(3);
    const XMLAElementValues::Child vChildren[] = {{"Name", "TABLE_NAME"}, {"Type", "xsd:string"}};
    const XMLAElementValues::Value vValues[] = {{"r1", 0, 0}, {"second", 0, 2}};
    pArray->elementValues().add(1, 0, vValues, 2, vChildren);
    XMLAResultRow* pRow = nullptr;
    ASSERT_EQ(pArray->getRow(2, &pRow), 1);
    pRow->setColumnNull(0);
    XMLARowset rowset(pArray);
    I18NString sText("old");
    I18NString sName("old");

    // Before the first row there is no value at all.
    EXPECT_EQ(rowset.valueCount(0), 0u);
    EXPECT_EQ(rowset.stringFromColumnValue(0, 0, sText), 0);
    EXPECT_TRUE(sText.toUTF8().empty());

    // An ordinary cell, an integer one included, is its one value, without children.
    ASSERT_EQ(rowset.setRow(0), 1);
    EXPECT_EQ(rowset.valueCount(1), 1u);
    EXPECT_EQ(rowset.stringFromColumnValue(1, 0, sText), 1);
    EXPECT_EQ(sText.toUTF8(), "0");
    EXPECT_EQ(rowset.stringFromColumnValue(1, 1, sText), 0);
    EXPECT_EQ(rowset.childCount(1, 0), 0u);
    EXPECT_EQ(rowset.childFromColumnValue(1, 0, 0, sName, sText), 0);
    EXPECT_EQ(rowset.valueCount(5), 0u);

    // The kept values of row 1 column 0, the second with two children.
    ASSERT_EQ(rowset.setRow(1), 1);
    EXPECT_EQ(rowset.valueCount(0), 2u);
    EXPECT_EQ(rowset.valueCount(1), 1u);
    EXPECT_EQ(rowset.stringFromColumnValue(0, 1, sText), 1);
    EXPECT_EQ(sText.toUTF8(), "second");
    EXPECT_EQ(rowset.childCount(0, 0), 0u);
    ASSERT_EQ(rowset.childCount(0, 1), 2u);
    EXPECT_EQ(rowset.childFromColumnValue(0, 1, 1, sName, sText), 1);
    EXPECT_EQ(sName.toUTF8() + "=" + sText.toUTF8(), "Type=xsd:string");
    EXPECT_EQ(rowset.childFromColumnValue(0, 1, 2, sName, sText), 0);
    EXPECT_TRUE(sName.toUTF8().empty() && sText.toUTF8().empty());
    EXPECT_EQ(rowset.childCount(0, 2), 0u);

    // A NULL cell has no value.
    ASSERT_EQ(rowset.setRow(2), 1);
    EXPECT_EQ(rowset.valueCount(0), 0u);
}
