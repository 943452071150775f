// The Execute handler with a dataset receiver: the axes and cells it hands over are those the
// dataset would hold, for every Execute answer the suite has; a receiver may stop the parse.
#include "ExecuteTestSupport.h"

#include "quillet/errors/XMLAException.h"
#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/platform/base/BrimThrowable.h"

#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes down what it is handed, as the dataset texts below write a dataset.
class RecordingReceiver : public XMLADatasetReceiver {
public:
    explicit RecordingReceiver(size_t nStopAfter = std::numeric_limits<size_t>::max()) : m_nStopAfter(nStopAfter) {}

    bool receiveAxes(XMLADataset& axes) override {
        ++m_nAxesCalls;
        m_sAxes = axesText(axes);
        m_nAxisCount = axes.m_nAxisCount;
        m_bCellRowset = axes.m_pCellRowset != nullptr;
        return true;
    }
    bool receiveCell(unsigned nOrdinal, const XMLACellView& cell) override {
        EXPECT_EQ(m_nAxesCalls, 1) << "a cell before the axes";
        std::string sText;
        for (unsigned n = 0; n < cell.columnCount(); ++n) sText += describe(cell.getColumn(n)) + "|";
        m_vCells.emplace_back(nOrdinal, sText);
        EXPECT_EQ(cell.getColumn(cell.columnCount()), nullptr);
        return m_vCells.size() < m_nStopAfter;
    }
    void receiveEnd() override { ADD_FAILURE() << "the handler never tells the end: the connector does"; }

    size_t m_nStopAfter;
    int m_nAxesCalls = 0;
    unsigned m_nAxisCount = 0;
    bool m_bCellRowset = false;
    std::string m_sAxes;
    // Ordinal and properties of each cell, in the order handed over.
    std::vector<std::pair<unsigned, std::string>> m_vCells;
};

// The cells a dataset holds by ordinal, gaps left out, written as the receiver writes them.
std::map<unsigned, std::string> storedCells(XMLARowset& cells) {
    std::map<unsigned, std::string> mCells;
    for (unsigned nRow = 0; nRow < cells.rowCount(); ++nRow) {
        XMLAResultRow* pRow = nullptr;
        if (cells.getResultRow(nRow, &pRow) == 0 || pRow == nullptr) continue;
        std::string& sText = mCells[nRow];
        for (unsigned n = 0; n < cells.columnCount(); ++n) sText += describe(cells, nRow, static_cast<int>(n)) + "|";
    }
    return mCells;
}

struct AnswerCase {
    const char* psFixture;
    int nConcise;
    unsigned nDictionaryLimit;
    int nReturnSlicer;
    unsigned nExpectedAxisCount;
};

std::string answerOf(const std::string& sFixture) {
    return sFixture.size() > 5 && sFixture.substr(sFixture.size() - 5) == ".http" ? readAnswer(sFixture)
                                                                                   : readFixture(sFixture);
}

TEST(StreamedExecute, HandsOverWhatTheDatasetHoldsForEveryAnswer) {
    const AnswerCase vCases[] = {
        {"handmade/execute_cells_defaults_errors.xml", 0, 0, 1, 0},
        {"handmade/execute_concise.xml", 1, 5, 1, 0},
        {"handmade/execute_names_beyond_latin1.xml", 0, 0, 1, 0},
        {"handmade/execute_numbers.xml", 0, 0, 1, 0},
        {"handmade/execute_slicer.xml", 0, 0, 1, 0},
        {"handmade/execute_slicer.xml", 0, 0, 0, 2},
        // Expecting more axes than came keeps the last axis out of its rowset.
        {"handmade/execute_slicer.xml", 0, 0, 0, 4},
        {"mondrian/20_execute_md_tuple_2axes_slicer_content_data.http", 0, 0, 1, 0},
        {"mondrian/20_execute_md_tuple_2axes_slicer_schema_data.http", 0, 0, 1, 0},
        {"mondrian/24_execute_empty_cells_content_data.http", 0, 0, 1, 0},
        {"mondrian/29_execute_zero_axes_content_data.http", 0, 0, 1, 0},
        {"mondrian/31_execute_unicode_content_data.http", 0, 0, 1, 0},
        {"mondrian/35_execute_non_empty_no_rows_content_data.http", 0, 0, 1, 0},
        {"mondrian/38_execute_cdata_statement_content_data.http", 0, 0, 1, 0},
    };
    for (const AnswerCase& c : vCases) {
        const std::string sCase = std::string(c.psFixture) + " slicer " + std::to_string(c.nReturnSlicer) + "/" +
                                  std::to_string(c.nExpectedAxisCount);
        const std::string sAnswer = answerOf(c.psFixture);
        ExecuteOptions options;
        options.nConcise = c.nConcise;
        options.nDictionaryLimit = c.nDictionaryLimit;
        options.nReturnSlicer = c.nReturnSlicer;
        options.nExpectedAxisCount = c.nExpectedAxisCount;
        ExecuteParse stored(sAnswer, options);
        ASSERT_EQ(stored.m_nResult, 1) << sCase << ": " << stored.m_sError;
        XMLADataset& dataset = stored.dataset(c.nReturnSlicer != 0 ? 0 : c.nExpectedAxisCount);

        RecordingReceiver receiver;
        options.pReceiver = &receiver;
        ExecuteParse streamed(sAnswer, options);
        ASSERT_EQ(streamed.m_nResult, 1) << sCase << ": " << streamed.m_sError;
        EXPECT_EQ(receiver.m_nAxesCalls, 1) << sCase;
        EXPECT_EQ(receiver.m_nAxisCount, dataset.m_nAxisCount) << sCase;
        EXPECT_FALSE(receiver.m_bCellRowset) << sCase;
        EXPECT_EQ(receiver.m_sAxes, axesText(dataset)) << sCase;
        // A dataset merges the cells an answer sends twice under one ordinal; streamed, each is
        // handed over with what it carries. Every other cell is the dataset's.
        const std::map<unsigned, std::string> mStored = storedCells(*dataset.m_pCellRowset);
        std::map<unsigned, int> mTimes;
        for (const auto& cell : receiver.m_vCells) ++mTimes[cell.first];
        EXPECT_EQ(mTimes.size(), mStored.size()) << sCase;
        for (const auto& cell : receiver.m_vCells) {
            const auto it = mStored.find(cell.first);
            ASSERT_NE(it, mStored.end()) << sCase << ": ordinal " << cell.first;
            if (mTimes[cell.first] == 1) {
                EXPECT_EQ(cell.second, it->second) << sCase << ": ordinal " << cell.first;
            }
        }
    }
}

// Stopping is a cancel: the parse ends at once, with nothing more handed over.
TEST(StreamedExecute, AReceiverThatStopsEndsTheParse) {
    RecordingReceiver receiver(2);
    ExecuteOptions options;
    options.pReceiver = &receiver;
    EXPECT_THROW(ExecuteParse(readAnswer("mondrian/20_execute_md_tuple_2axes_slicer_content_data.http"), options),
                 XMLAInterruptedException);
    EXPECT_EQ(receiver.m_vCells.size(), 2u);
}

// Cells come in the answer's order, an ordinal sent again handed over again.
TEST(StreamedExecute, CellsComeInTheAnswersOrder) {
    RecordingReceiver receiver;
    ExecuteOptions options;
    options.nConcise = 1;
    options.nDictionaryLimit = 5;
    options.pReceiver = &receiver;
    ExecuteParse parse(readFixture("handmade/execute_concise.xml"), options);
    ASSERT_EQ(parse.m_nResult, 1) << parse.m_sError;
    std::string sOrdinals;
    for (const auto& cell : receiver.m_vCells) sOrdinals += std::to_string(cell.first) + " ";
    EXPECT_EQ(sOrdinals, "1 2 0 1 ");
    EXPECT_EQ(receiver.m_vCells[3].second, "null|null|s:|");
}

// Answers that declare again after cells were handed over: axes after the hand-over have
// nowhere to go, so they are malformed; cell properties declared late reach the later cells.
TEST(StreamedExecute, DeclarationsAfterTheHandOver) {
    const struct {
        const char* psCase;
        std::string sAnswer;
        bool bMalformed;
        const char* psCells;
    } vCases[] = {
        {"axes again",
         "<root><OlapInfo><AxesInfo><AxisInfo name='Axis0'><HierarchyInfo name='H'><UName name='u'/>"
         "</HierarchyInfo></AxisInfo></AxesInfo><CellInfo><Value name='VALUE'/></CellInfo></OlapInfo>"
         "<Axes><Axis name='Axis0'><Tuples><Tuple><Member Hierarchy='H'><UName>a</UName></Member></Tuple>"
         "</Tuples></Axis></Axes><CellData><Cell CellOrdinal='0'><Value>1</Value></Cell></CellData>"
         "<Axes><Axis name='Axis0'><Tuples><Tuple><Member Hierarchy='H'><UName>b</UName></Member></Tuple>"
         "</Tuples></Axis></Axes></root>",
         true, "s:1|;"},
        {"cell properties later",
         "<root><OlapInfo><CellInfo><Value name='VALUE'/></CellInfo></OlapInfo>"
         "<CellData><Cell CellOrdinal='0'><Value>1</Value></Cell></CellData>"
         "<OlapInfo><CellInfo><FmtValue name='FORMATTED_VALUE'/></CellInfo></OlapInfo>"
         "<CellData><Cell CellOrdinal='0'><Value>2</Value><FmtValue>two</FmtValue></Cell></CellData></root>",
         false, "s:1|;s:2|s:two|;"},
    };
    for (const auto& c : vCases) {
        RecordingReceiver receiver;
        ExecuteOptions options;
        options.pReceiver = &receiver;
        if (c.bMalformed) {
            expectVexException([&] { ExecuteParse parse(c.sAnswer, options); }, QUILLET_ERROR_MALFORMED_RESPONSE);
        } else {
            ExecuteParse parse(c.sAnswer, options);
            EXPECT_EQ(parse.m_nResult, 1) << c.psCase << ": " << parse.m_sError;
        }
        std::string sCells;
        for (const auto& cell : receiver.m_vCells) sCells += cell.second + ";";
        EXPECT_EQ(sCells, c.psCells) << c.psCase;
    }
}

}  // namespace
