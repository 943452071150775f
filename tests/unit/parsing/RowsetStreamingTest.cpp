// The Discover and tabular handlers with a rowset receiver: the rows they hand over read, through
// the same accessors, as the stored rowset's rows, for every rowset answer the suite has; the
// columns come once before the first row; a receiver may stop the parse.
#include "ExecuteTestSupport.h"

#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLATabularResponse.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowsetReceiver.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A row as its reader sees it: every column's cell, and where a column holds more than its
// cell, every value with its children.
std::string rowText(XMLARowCells& row, unsigned nColumns) {
    std::string sText;
    for (unsigned n = 0; n < nColumns; ++n) {
        const int nColumn = static_cast<int>(n);
        sText += describe(row.getColumn(nColumn));
        const unsigned nValues = row.valueCount(nColumn);
        const bool bMore = nValues > 1 || row.childCount(nColumn, 0) > 0;
        for (unsigned nValue = 0; bMore && nValue < nValues; ++nValue) {
            I18NString sValue;
            I18NString sMarkup;
            row.stringFromColumnValue(nColumn, nValue, sValue);
            row.markupFromColumnValue(nColumn, nValue, sMarkup);
            sText += " [" + sValue.toUTF8() + " " + sMarkup.toUTF8();
            for (unsigned nChild = 0; nChild < row.childCount(nColumn, nValue); ++nChild) {
                I18NString sName;
                I18NString sChild;
                row.childFromColumnValue(nColumn, nValue, nChild, sName, sChild);
                sText += " " + sName.toUTF8() + "=" + sChild.toUTF8();
            }
            sText += "]";
        }
        sText += "|";
    }
    return sText;
}

std::string columnsText(const XMLAResultArray& columns) {
    std::string sText;
    for (unsigned n = 0; n < columns.columnCount(); ++n) {
        const XMLAColumnInfo* pInfo = columns.getColumnInfo(n);
        sText += pInfo->m_sName + ":" + std::to_string(pInfo->m_eDatatype) + "|";
    }
    return sText;
}

// Writes down what it is handed.
class RecordingRowReceiver : public XMLARowsetReceiver {
public:
    explicit RecordingRowReceiver(size_t nStopAfter = std::numeric_limits<size_t>::max())
        : m_nStopAfter(nStopAfter) {}

    bool receiveColumns(const XMLAResultArray& columns) override {
        ++m_nColumnsCalls;
        m_nColumnsAtStart = columns.columnCount();
        return m_nStopAfter > 0;
    }
    bool receiveRow(XMLARowView& row) override {
        EXPECT_EQ(m_nColumnsCalls, 1) << "a row before the columns";
        EXPECT_EQ(row.getColumn(static_cast<int>(row.columnCount())), nullptr);
        m_vRows.push_back(rowText(row, row.columnCount()));
        m_vRowColumns.push_back(row.columnCount());
        return m_vRows.size() < m_nStopAfter;
    }
    void receiveEnd() override { ADD_FAILURE() << "the handler never tells the end: the connector does"; }

    size_t m_nStopAfter;
    int m_nColumnsCalls = 0;
    unsigned m_nColumnsAtStart = 0;
    std::vector<std::string> m_vRows;
    // The columns each row's view counted.
    std::vector<unsigned> m_vRowColumns;
};

// Every row of the stored rowset, read through its cursor, padded to nColumns columns.
std::vector<std::string> storedRows(XMLARowset& rowset, unsigned nColumns) {
    std::vector<std::string> vRows;
    rowset.rewind();
    while (rowset.nextRow() != 0) vRows.push_back(rowText(rowset, nColumns));
    return vRows;
}

// One parse of an answer by the handler of its kind, stored or into a receiver.
struct RowsetParse {
    RowsetParse(const std::string& sAnswer, bool bTabular, XMLARowsetReceiver* pReceiver) {
        if (bTabular) {
            m_pHandler = std::make_unique<XMLATabularResponseHandler>(m_converter, nullptr);
        } else {
            m_pHandler = std::make_unique<XMLADiscoverResponseHandler>(m_converter, nullptr);
        }
        m_pHandler->m_pReceiver = pReceiver;
        XMLASAXParser parser(m_pHandler.get());
        try {
            m_nResult = parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size()));
        } catch (const XMLAInterruptedException&) {
            m_bStopped = true;
        }
    }

    I18NConverter m_converter{"UTF-8"};
    std::unique_ptr<XMLARowsetHandler> m_pHandler;
    int m_nResult = -1;
    bool m_bStopped = false;
};

std::string answerOf(const std::string& sFixture) {
    return sFixture.size() > 5 && sFixture.substr(sFixture.size() - 5) == ".http" ? readAnswer(sFixture)
                                                                                   : readFixture(sFixture);
}

const struct RowsetCase {
    const char* psFixture;
    bool bTabular;
} g_vRowsetCases[] = {
    {"handmade/discover_datasources_provider_types.xml", false},
    {"handmade/discover_rows_and_messages.xml", false},
    {"handmade/mdschema_functions_parameterinfo.xml", false},
    {"handmade/discover_xml_metadata.xml", false},
    {"handmade/fault_after_rows.xml", false},
    {"handmade/fault_prefixed_with_errors.xml", false},
    {"mondrian/01_discover_datasources.http", false},
    {"mondrian/03_mdschema_cubes.http", false},
    {"mondrian/08_mdschema_members_level.http", false},
    {"mondrian/15_discover_bad_requesttype.http", false},
    {"mondrian/40_discover_schema_rowsets.http", false},
    {"fuzz/discover/wide_row_then_empty_rows.xml", false},
    {"fuzz/discover/utf8_lead_byte_f6_dropped_from_memory.xml", false},
    {"fuzz/discover/nul_after_root_then_invalid_utf8.xml", false},
    {"handmade/execute_tabular_evaluate.xml", true},
    {"handmade/execute_tabular_types.xml", true},
    {"handmade/execute_tabular_count_row.xml", true},
    {"handmade/fault_after_rows.xml", true},
    {"handmade/discover_rows_and_messages.xml", true},
};

TEST(StreamedRowset, HandsOverWhatTheRowsetHoldsForEveryAnswer) {
    for (const RowsetCase& c : g_vRowsetCases) {
        const std::string sCase = std::string(c.psFixture) + (c.bTabular ? " tabular" : " discover");
        const std::string sAnswer = answerOf(c.psFixture);
        RowsetParse stored(sAnswer, c.bTabular, nullptr);
        RecordingRowReceiver receiver;
        RowsetParse streamed(sAnswer, c.bTabular, &receiver);
        EXPECT_EQ(streamed.m_nResult, stored.m_nResult) << sCase;

        // The receiver's table keeps the columns, with the types the values gave them, and no row.
        XMLARowset rowset(stored.m_pHandler->takeResultArray());
        const XMLAResultArray& columns = *streamed.m_pHandler->m_pResultArray;
        EXPECT_EQ(columns.getRowCount(), 0u) << sCase;
        std::string sStoredColumns;
        for (unsigned n = 0; n < rowset.columnCount(); ++n) {
            sStoredColumns += rowset.getColumnInfo(static_cast<int>(n))->m_sName + ":" +
                              std::to_string(rowset.getColumnInfo(static_cast<int>(n))->m_eDatatype) + "|";
        }
        EXPECT_EQ(columnsText(columns), sStoredColumns) << sCase;

        const std::vector<std::string> vStored = storedRows(rowset, rowset.columnCount());
        ASSERT_EQ(receiver.m_vRows.size(), vStored.size()) << sCase;
        for (size_t n = 0; n < vStored.size(); ++n) {
            // A streamed row counts the columns met up to it; the stored one every column.
            std::string sStreamed = receiver.m_vRows[n];
            for (unsigned nPad = receiver.m_vRowColumns[n]; nPad < rowset.columnCount(); ++nPad) sStreamed += "null|";
            EXPECT_EQ(sStreamed, vStored[n]) << sCase << " row " << n;
        }
        // The columns come once before the first row, or at the root's end without rows.
        if (!vStored.empty()) {
            EXPECT_EQ(receiver.m_nColumnsCalls, 1) << sCase;
            EXPECT_LE(receiver.m_nColumnsAtStart, rowset.columnCount()) << sCase;
        }
    }
}

// Stopping at the columns hands over no row; stopping at a row hands over no further one.
TEST(StreamedRowset, AReceiverThatAnswersFalseStopsTheParse) {
    for (const bool bTabular : {false, true}) {
        const std::string sAnswer =
            readFixture(bTabular ? "handmade/execute_tabular_types.xml" : "handmade/discover_datasources_provider_types.xml");
        for (const size_t nStopAfter : {size_t(0), size_t(1)}) {
            RecordingRowReceiver receiver(nStopAfter);
            RowsetParse streamed(sAnswer, bTabular, &receiver);
            EXPECT_TRUE(streamed.m_bStopped) << bTabular << " " << nStopAfter;
            EXPECT_EQ(receiver.m_nColumnsCalls, 1);
            EXPECT_EQ(receiver.m_vRows.size(), nStopAfter);
        }
    }
}

}  // namespace
