// Tests of XMLAResultArray and XMLAResultRow: column lookup by one or two names, rows created
// by index with gaps and far-apart indices, the row count the owner may replace, cells of
// columns added after a row, and storing, nulling and erroring cells through a row.
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/util/XMLAUtils.h"

#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Fetches a row whose index must lie below the row count. getRow answers 1 for an empty slot as
// well and sets the pointer to null, so callers compare the result with null to test for a gap. An
// index at or beyond the count fails the expectation in here.
XMLAResultRow* rowAt(XMLAResultArray& array, unsigned nIndex) {
    XMLAResultRow* pRow = reinterpret_cast<XMLAResultRow*>(&array);  // must be overwritten
    EXPECT_EQ(array.getRow(nIndex, &pRow), 1);
    return pRow;
}

TEST(XMLAResultArray, NewArrayIsEmpty) {
    XMLAResultArray array(nullptr);
    // The pointer starts out non-null on purpose: getRow must set it to null even when it answers
    // 0, so that a caller who ignores the result holds no stale row.
    XMLAResultRow* pRow = reinterpret_cast<XMLAResultRow*>(&array);
    EXPECT_EQ(array.getRowCount(), 0u);
    EXPECT_EQ(array.getRow(0, &pRow), 0);
    EXPECT_EQ(pRow, nullptr);
    EXPECT_EQ(array.getColumn(0, 0), nullptr);
    EXPECT_EQ(array.getColumnIndex("A"), -1);
    EXPECT_EQ(array.columnCount(), 0u);
    EXPECT_EQ(array.getColumnInfo(0), nullptr);
    expectAssert([&] { array.getRow(0, nullptr); }, "Brim_ASSERT(NULL != ppResultRow);");
}

// addColumn answers the index of the new column, counted from 0, and that index stays the column's
// identity even when its names repeat an earlier column.
TEST(XMLAResultArray, ColumnsAreFoundByExactNameWithinAHierarchyOrAnywhere) {
    XMLAResultArray array(nullptr);
    EXPECT_EQ(array.addColumn("Geography", "City"), 0u);
    EXPECT_EQ(array.addColumn("Customer", "City"), 1u);
    EXPECT_EQ(array.addColumn("Name"), 2u);
    // Duplicates are kept; lookups still answer the first.
    EXPECT_EQ(array.addColumn("Geography", "City"), 3u);
    EXPECT_EQ(array.addColumn("Name"), 4u);
    EXPECT_EQ(array.columnCount(), 5u);
    EXPECT_EQ(array.getColumnInfo(1)->m_sHierarchyName, "Customer");

    // An empty hierarchy matches any, like the one-name form, so both find the first "City" at 0.
    // A hierarchy that is given must match exactly: {"Customer", "Name"} gives -1 because "Name"
    // was added without one. Case, a shortened name and a trailing blank each prevent a match.
    const struct {
        const char* psHierarchy;  // null: the one-name form
        const char* psName;
        int nIndex;
    } vCases[] = {
        {"Customer", "City", 1}, {"Geography", "City", 0}, {"", "City", 0},  {nullptr, "City", 0},
        {nullptr, "Name", 2},    {"", "Name", 2},          {nullptr, "city", -1}, {"Customer", "Name", -1},
        {"customer", "City", -1}, {nullptr, "Cit", -1},     {nullptr, "City ", -1},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(std::string(c.psHierarchy ? c.psHierarchy : "(one-name)") + "/" + c.psName);
        const int nIndex = c.psHierarchy ? array.getColumnIndex(c.psHierarchy, c.psName) : array.getColumnIndex(c.psName);
        EXPECT_EQ(nIndex, c.nIndex);
    }
    expectAssert([&] { array.addColumn(nullptr); }, "Brim_ASSERT(NULL != psColumnName);");
    // A null hierarchy is refused in the two-name form and is not taken as "any"; the empty string
    // is the way to ask for that.
    expectAssert([&] { array.getColumnIndex(nullptr, "City"); }, "Brim_ASSERT(NULL != psHierarchyName);");
    expectAssert([&] { array.getColumnIndex(nullptr); }, "Brim_ASSERT(NULL != psColumnName);");
    EXPECT_EQ(array.columnCount(), 5u);
}

// Three outcomes must be kept apart: a row, an empty slot below the count (getRow answers 1 with a
// null row), and an index beyond the count (getRow answers 0). With row 5 alone the count is 6, so
// 3 is a gap and 6 is beyond.
TEST(XMLAResultArray, RowsByIndexLeaveEmptySlotsBelowTheRowCount) {
    XMLAResultArray array(nullptr);
    array.addColumn("Value");
    XMLAResultRow* pFive = array.newRow(5);
    ASSERT_NE(pFive, nullptr);
    EXPECT_EQ(array.getRowCount(), 6u);
    EXPECT_EQ(rowAt(array, 5), pFive);
    EXPECT_EQ(rowAt(array, 3), nullptr);
    EXPECT_EQ(array.getColumn(3, 0), nullptr);
    XMLAResultRow* pRow = nullptr;
    EXPECT_EQ(array.getRow(6, &pRow), 0);

    // Asking for an index that is taken returns the existing row and leaves the count alone, so
    // newRow can be called repeatedly for one index without losing the cells stored there.
    EXPECT_EQ(array.newRow(5), pFive);
    EXPECT_EQ(array.getRowCount(), 6u);
    // newRow() numbers by the rows that exist (one), not by the row count.
    XMLAResultRow* pAppended = array.newRow();
    EXPECT_EQ(rowAt(array, 1), pAppended);
    EXPECT_EQ(array.getRowCount(), 6u);
}

// Row indices in creation order; each must come back as the same row and leave the others'
// slots empty, however far apart the indices lie.
TEST(XMLAResultArray, RowIndicesOfAnySpreadKeepTheirRows) {
    // Ascending, descending, gapped and widely spread orders. 4294967294 is the largest index
    // whose count, index plus one, still fits in 32 unsigned bits; one more would wrap the count
    // to 0. The last list starts at 10 and then jumps about between 100 and 301.
    const std::vector<std::vector<unsigned>> vCases = {
        {0, 1, 2, 3},
        {3, 2, 1, 0},
        {0, 4, 5},
        {0, 1000000, 5, 70, 2000000000u, 4294967294u},
        {10, 300, 200, 100, 299, 301},
    };
    for (const auto& vIndices : vCases) {
        SCOPED_TRACE(::testing::PrintToString(vIndices));
        XMLAResultArray array(nullptr);
        std::map<unsigned, XMLAResultRow*> mRows;
        unsigned nHighest = 0;
        for (unsigned nIndex : vIndices) {
            mRows[nIndex] = array.newRow(nIndex);
            nHighest = std::max(nHighest, nIndex);
        }
        // The count follows the highest index and not the number of rows: {0, 4, 5} makes three
        // rows and a count of 6.
        EXPECT_EQ(array.getRowCount(), nHighest + 1);
        for (const auto& entry : mRows) {
            EXPECT_EQ(rowAt(array, entry.first), entry.second);
            EXPECT_EQ(array.newRow(entry.first), entry.second);
            // The test for 0 comes first because the index is unsigned and 0 - 1 would wrap round
            // to the largest value. In {0, 4, 5}, row 4 checks slot 3, while row 5 skips its lower
            // neighbour, which exists.
            if (entry.first > 0 && mRows.count(entry.first - 1) == 0) {
                EXPECT_EQ(rowAt(array, entry.first - 1), nullptr);
            }
            // The upper neighbour is checked only below the highest index. Above it the slot lies
            // beyond the row count, where getRow answers 0 and rowAt would report a failure.
            if (mRows.count(entry.first + 1) == 0 && entry.first + 1 < nHighest) {
                EXPECT_EQ(rowAt(array, entry.first + 1), nullptr);
            }
        }
    }
}

TEST(XMLAResultArray, DenseRowsFillingUpToAFarRowFindIt) {
    XMLAResultArray array(nullptr);
    XMLAResultRow* pFar = array.newRow(1000);
    std::vector<XMLAResultRow*> vRows;
    // Row 1000 exists before the loop reaches it, so newRow(1000) must return that same row and
    // the rows after it must carry on from there. A second row at this index would leave pFar
    // pointing at one that lookups no longer find.
    for (unsigned n = 0; n < 2000; ++n) vRows.push_back(array.newRow(n));
    EXPECT_EQ(vRows[1000], pFar);
    EXPECT_EQ(array.getRowCount(), 2000u);
    for (unsigned n = 0; n < 2000; ++n) ASSERT_EQ(rowAt(array, n), vRows[n]) << n;
}

// m_nRowCount alone bounds the lookups. Raised to 10, index 7 counts as an empty slot; lowered to
// 2, row 3 is out of reach although it was created, for getRow and getColumn alike.
TEST(XMLAResultArray, OwnerMayReplaceTheRowCount) {
    XMLAResultArray array(nullptr);
    for (unsigned n = 0; n < 4; ++n) array.newRow(n);
    XMLAResultRow* pRow = nullptr;
    array.m_nRowCount = 10;
    EXPECT_EQ(array.getRow(7, &pRow), 1);
    EXPECT_EQ(pRow, nullptr);
    array.m_nRowCount = 2;
    EXPECT_EQ(array.getRow(3, &pRow), 0);
    EXPECT_EQ(pRow, nullptr);
    EXPECT_EQ(array.getColumn(3, 0), nullptr);
}

TEST(XMLAResultArray, ColumnAddedAfterARowReadsAsTheSharedNullCell) {
    // Serves just as a non-null address for the context. The null cell answered below is the same
    // one that getNullCell gives for a null context.
    int nContext = 0;
    XMLAResultArray array(reinterpret_cast<REQUEST_CONTEXT*>(&nContext));
    array.addColumn("A");
    array.addColumn("B");
    XMLAResultRow* pRow = array.newRow(0);
    array.addColumn("C");
    // A row gets its cells when it is created, one for each column known then, so "C" gives this
    // row no third cell. The array covers the difference with the shared null cell for index 2,
    // whereas the row itself answers null. Index 3 and -1 name no column and give null from the
    // array too.
    EXPECT_EQ(pRow->columnCount(), 2u);
    EXPECT_EQ(array.getColumn(0, 1), pRow->getColumn(1));
    EXPECT_EQ(array.getColumn(0, 2), XMLACell::getNullCell(nullptr));
    EXPECT_EQ(pRow->getColumn(2), nullptr);
    EXPECT_EQ(array.getColumn(0, 3), nullptr);
    EXPECT_EQ(array.getColumn(0, -1), nullptr);
    EXPECT_EQ(array.newRow(1)->columnCount(), 3u);
}

// A row made while the array had no columns has no cell block, so the row's own access asserts
// instead of answering null as it does for an index beyond existing cells. Reading through the
// array still gives the shared null cell.
TEST(XMLAResultArray, RowWithoutCellsRefusesEveryColumn) {
    XMLAResultArray array(nullptr);
    XMLAResultRow* pRow = array.newRow(0);
    array.addColumn("A");
    EXPECT_EQ(pRow->columnCount(), 0u);
    expectAssert([&] { pRow->getColumn(0); }, "Brim_ASSERT(NULL != m_pColumns);");
    expectAssert([&] { pRow->setColumnNull(0); });
    EXPECT_EQ(array.getColumn(0, 0), XMLACell::getNullCell(nullptr));
}

TEST(XMLAResultRow, SetColumnValueParsesIntoTheCellAndTypesTheColumn) {
    XMLAResultArray array(nullptr);
    array.addColumn("Name");
    array.addColumn("Count");
    XMLAResultRow* pRow = array.newRow();
    // A text without a known datatype is stored as a string, and the column is typed to match, as
    // the check on column 0 below shows.
    pRow->setColumnValue(0, std::string("Rome"), brimDTypeUnknown, nullptr);
    pRow->setColumnValue(1, "12", brimDTypeInt32, nullptr);
    std::string sName;
    EXPECT_EQ(pRow->getColumn(0)->getString(sName), 1);
    EXPECT_EQ(sName, "Rome");
    EXPECT_EQ(pRow->getColumn(1)->getInt32Value(), 12);
    EXPECT_EQ(array.getColumnInfo(0)->m_eDatatype, brimDTypeString);
    EXPECT_EQ(array.getColumnInfo(1)->m_eDatatype, brimDTypeInt32);

    // The refusal happens before the cell is touched, so the 12 stored earlier is still there.
    expectParseError([&] { pRow->setColumnValue(1, "twelve", brimDTypeInt32, nullptr); }, kBadNumericParseCode,
                     {"Int32", "twelve"}, nullptr);
    EXPECT_EQ(pRow->getColumn(1)->getInt32Value(), 12);

    // An index beyond the row's cells is ignored; nulling and erroring change the cell in place.
    pRow->setColumnValue(2, "x", brimDTypeString, nullptr);
    pRow->setColumnError(2, 32);
    pRow->setColumnNull(2);
    // Nulling resets the cell's datatype to Unknown as well. Erroring replaces the value with the
    // code, so the 12 in column 1 reads as 32 afterwards.
    pRow->setColumnNull(0);
    EXPECT_EQ(pRow->getColumn(0)->isNull(), 1);
    EXPECT_EQ(pRow->getColumn(0)->getType(), brimDTypeUnknown);
    pRow->setColumnError(1, 32);
    EXPECT_EQ(pRow->getColumn(1)->isError(), 1);
    EXPECT_EQ(pRow->getColumn(1)->getInt32Value(), 32);
}

TEST(XMLAResultRow, SharedTextsAreBorrowedByTheCellsAndKeptByTheArray) {
    XMLAResultArray array(nullptr);
    array.addColumn("Default");
    const std::string sText = "one copy";
    // The length decides what is shared: 3 of the 8 characters give "one", and the copy is
    // terminated although the source goes on at that point.
    const char* psShared = array.shareText(sText.data(), 3);
    EXPECT_STREQ(psShared, "one");
    XMLAResultRow* pFirst = array.newRow();
    XMLAResultRow* pSecond = array.newRow();
    char vBuffer[XMLA_PRINT_BUFFER_SIZE];
    for (XMLAResultRow* pRow : {pFirst, pSecond}) {
        pRow->setColumnSharedText(0, psShared);
        pRow->setColumnSharedText(1, psShared);  // beyond the row's cells: nothing
        EXPECT_EQ(pRow->getColumn(0)->getType(), brimDTypeString);
        // This compares addresses, so the cell must hand out the array's own copy and use neither
        // the buffer nor a text of its own. Both rows thus share one text, and the array must
        // outlive any use of it.
        EXPECT_EQ(pRow->getColumn(0)->c_str(vBuffer), psShared);
    }
    EXPECT_EQ(array.getColumnInfo(0)->m_eDatatype, brimDTypeString);
    // Replacing or clearing a borrowed text leaves the array's copy alone.
    pFirst->setColumnValue(0, "own", brimDTypeString, nullptr);
    pSecond->setColumnNull(0);
    pSecond->setColumnSharedText(0, psShared);
    pSecond->setColumnCount(1);
    EXPECT_STREQ(psShared, "one");
    EXPECT_STREQ(pFirst->getColumn(0)->c_str(vBuffer), "own");
}

// Shared texts are pooled: equal texts come back as one copy, different ones (texts that
// differ only after an embedded NUL, the empty text, texts longer than a pool block) stay apart,
// and every copy survives the pool's growth.
TEST(XMLAResultArray, EqualSharedTextsAreOneCopy) {
    XMLAResultArray array(nullptr);
    // The length given to std::string keeps the embedded NUL; without it both texts would end at
    // "a" and be equal. The two long texts are followed by 20000 small ones, so the pool has to
    // grow after the earlier pointers were handed out.
    std::vector<std::string> vTexts = {"", std::string("a\0b", 3), std::string("a\0c", 3),
                                       std::string(70000, 'L'), std::string(20000, 'M')};
    for (int n = 0; n < 20000; ++n) vTexts.push_back("#,##0." + std::to_string(n));
    std::vector<const char*> vCopies;
    for (const std::string& sText : vTexts) vCopies.push_back(array.shareText(sText.data(), sText.size()));
    std::map<const char*, size_t> mSeen;
    // Runs after all texts are shared, so a copy that moved or was overwritten during growth is
    // caught here. The comparison uses the known length because a text may contain NUL.
    for (size_t n = 0; n < vTexts.size(); ++n) {
        ASSERT_EQ(std::string(vCopies[n], vTexts[n].size()), vTexts[n]) << n;
        EXPECT_EQ(vCopies[n][vTexts[n].size()], '\0') << n;
        EXPECT_TRUE(mSeen.emplace(vCopies[n], n).second) << n << " shares the copy of " << mSeen[vCopies[n]];
        // A fresh string puts the same characters at another address, so getting the first copy
        // back shows that the pool compares content and not the source pointer.
        const std::string sAgain = vTexts[n];
        EXPECT_EQ(array.shareText(sAgain.data(), sAgain.size()), vCopies[n]) << n;
    }
}

// Texts shared by column are pooled while the column repeats itself; a column of new texts gets
// copies from its 1025th text on, and every text reads back unchanged either way.
TEST(XMLAResultArray, ColumnsOfMostlyNewTextsGetCopies) {
    XMLAResultArray array(nullptr);
    array.addColumn("FMTVALUE");
    array.addColumn("FORMAT_STRING");
    const std::string sFormat = "#,##0.00";
    const char* psFormat = array.shareText(sFormat.data(), sFormat.size(), 1);
    std::vector<std::string> vValues;
    // 7919 and 100000 have no common factor, so the 3000 remainders are all different; n = 13
    // gives 102947 and so "2947.25". Column 0 therefore sees nothing but new texts and passes the
    // 1024 limit.
    for (int n = 0; n < 3000; ++n) vValues.push_back(std::to_string(n * 7919 % 100000) + ".25");
    std::vector<const char*> vCopies;
    for (const std::string& sValue : vValues) {
        vCopies.push_back(array.shareText(sValue.data(), sValue.size(), 0));
        // Column 1 repeats one text between the new texts of column 0 and must keep getting the
        // pooled copy. The decision to stop pooling is thus made per column and not for the whole
        // array.
        EXPECT_EQ(array.shareText(sFormat.data(), sFormat.size(), 1), psFormat);
    }
    for (size_t n = 0; n < vValues.size(); ++n) {
        EXPECT_EQ(vCopies[n], vValues[n]) << n;
        const char* psAgain = array.shareText(vValues[n].data(), vValues[n].size(), 0);
        EXPECT_STREQ(psAgain, vValues[n].c_str()) << n;
        // By now column 0 gets copies, even for its first 1024 texts that are still in the pool,
        // so a caller must compare such texts by content and not by address.
        EXPECT_NE(psAgain, vCopies[n]) << n;
    }
    // The column-free form, and an index beyond the columns, still pool: the first 1024 texts
    // of column 0 are found there.
    EXPECT_EQ(array.shareText(vValues[0].data(), vValues[0].size()), vCopies[0]);
    EXPECT_EQ(array.shareText(vValues[1].data(), vValues[1].size(), 2), vCopies[1]);
}

TEST(XMLAResultRow, CellCountCanBeReplacedAndACellWithoutColumnInfoIsRefused) {
    XMLAResultArray array(nullptr);
    array.addColumn("A");
    XMLAResultRow* pRow = array.newRow();
    pRow->setColumnValue(0, "kept until replaced", brimDTypeString, nullptr);
    // Changing the cell count discards the old cells: the text in cell 0 is gone and the cell
    // reads as null. Pointers taken from getColumn before this call must not be used after it.
    pRow->setColumnCount(3);
    EXPECT_EQ(pRow->columnCount(), 3u);
    EXPECT_EQ(pRow->getColumn(0)->isNull(), 1);
    pRow->setColumnValue(0, "inline again", brimDTypeString, nullptr);
    // The row now has three cells but the array has one column, so cell 2 exists without column
    // info to record a datatype in. The store is refused and the cell stays null, unlike an index
    // beyond the cells, which is ignored.
    expectAssert([&] { pRow->setColumnValue(2, "x", brimDTypeString, nullptr); }, "Brim_ASSERT(NULL != pColInfo);");
    EXPECT_EQ(pRow->getColumn(2)->isNull(), 1);
    pRow->setColumnCount(1);
    pRow->setColumnValue(0, "back in the row's own block", brimDTypeString, nullptr);
    // A count of 0 leaves the row without cells, and access then asserts as it does for a row
    // created before any column.
    pRow->setColumnCount(0);
    expectAssert([&] { pRow->getColumn(0); });
}

TEST(XMLAResultRow, RowsMadeDirectlyNeedAnArray) {
    XMLAResultArray array(nullptr);
    array.addColumn("A");
    expectAssert([] { XMLAResultRow row(nullptr, 1, nullptr); }, "Brim_ASSERT(NULL != pResultArray);");
    // The cell count comes from the constructor argument, so the row has two cells while the array
    // has one column. A row made this way is not entered in the array; the test owns it and
    // deletes it while the array still exists.
    auto* pRow = new XMLAResultRow(&array, 2, nullptr);
    pRow->setColumnValue(0, "owned by the test", brimDTypeString, nullptr);
    EXPECT_EQ(pRow->getColumn(1)->isNull(), 1);
    delete pRow;
}

}  // namespace
