/*
 * Connects a logging or non-logging connector to the shared Mondrian server and compares Execute
 * datasets cell by cell with totals computed by SQL. A dataset's axis rowsets become tuples of one
 * measure plus other members; the tuples that meet in a cell are merged into a text key, and that
 * key fetches the expected value from the server object. The log check works by difference: a
 * connection remembers the file names it has met, so in buffered mode it has to be called once
 * after each request, or the next call counts the files of two.
 */
#include "integration/ConnectorMondrianSupport.h"

#include "integration/MondrianServer.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

// The cube's first measure, which Mondrian takes when a statement names none.
const char* const DEFAULT_MEASURE = "[Measures].[Unit Sales]";
const char* const MEASURES_HIERARCHY = "Measures";
const char* const PUBLISHED_DATA_SOURCE_INFO = "<DataSourceInfo>Provider=mondrian; JdbcDrivers=";

bool endsWith(const std::string& sText, const std::string& sEnd) {
    return sText.size() >= sEnd.size() && sText.compare(sText.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
}

std::string text(XMLARowset& rowset, unsigned nRow, int nColumn) {
    I18NString value;
    rowset.stringFromRowColumn(nRow, nColumn, value);
    return value.toUTF8();
}

// One tuple as the reference keys name it: the measure apart, the other members by unique
// name, All members (level number 0) left out.
struct TupleMembers {
    std::string sMeasure;
    std::vector<std::string> vMembers;
};

// The columns are scanned once for names such as [Store].[MEMBER_UNIQUE_NAME], each of which marks
// one hierarchy, and then every row is read through the column numbers found. A crossjoin simply
// yields several hierarchies per row.
std::vector<TupleMembers> readTuples(XMLARowset& axis) {
    struct Hierarchy {
        std::string sName;
        int nUniqueName;
        int nLevelNumber;
    };
    std::vector<Hierarchy> vHierarchies;
    for (unsigned nColumn = 0; nColumn < axis.columnCount(); ++nColumn) {
        const XMLAColumnInfo* pInfo = axis.getColumnInfo(static_cast<int>(nColumn));
        const std::string sPrefix = "[" + pInfo->m_sHierarchyName + "].";
        if (pInfo->m_sName == sPrefix + "[MEMBER_UNIQUE_NAME]") {
            vHierarchies.push_back({pInfo->m_sHierarchyName, static_cast<int>(nColumn),
                                    axis.getColumnIndex(I18NString(sPrefix + "[LEVEL_NUMBER]"))});
        }
    }
    // Sized by rows, not by members found, so a tuple made up of All members alone still counts
    // and keeps its position.
    std::vector<TupleMembers> vTuples(axis.rowCount());
    for (unsigned nRow = 0; nRow < axis.rowCount(); ++nRow) {
        for (const Hierarchy& hierarchy : vHierarchies) {
            const std::string sMember = text(axis, nRow, hierarchy.nUniqueName);
            if (hierarchy.sName == MEASURES_HIERARCHY) {
                vTuples[nRow].sMeasure = sMember;
            } else if (text(axis, nRow, hierarchy.nLevelNumber) != "0") {
                vTuples[nRow].vMembers.push_back(sMember);
            }
        }
    }
    return vTuples;
}

// Taken by value since the members are sorted here, which makes the key independent of the axis
// order. Members [Time].[2024] and [Product].[Dairy] without a measure give "[Measures].[Unit
// Sales] [Product].[Dairy] [Time].[2024]".
std::string referenceKey(TupleMembers coordinates) {
    std::sort(coordinates.vMembers.begin(), coordinates.vMembers.end());
    std::string sKey = coordinates.sMeasure.empty() ? DEFAULT_MEASURE : coordinates.sMeasure;
    for (const std::string& sMember : coordinates.vMembers) sKey += " " + sMember;
    return sKey;
}

}  // namespace

const char* modeName(MondrianMode eMode) { return eMode == MondrianMode::Streaming ? "streaming" : "buffered"; }

MondrianConnection::MondrianConnection(MondrianMode eMode) : m_eMode(eMode) {
    // Counts the connections of both modes over the whole process, so ids run like
    // mondrian-1-streaming, mondrian-2-buffered, and no two connections of a run share a log
    // directory.
    static int s_nConnections = 0;
    const std::string sRequestId = "mondrian-" + std::to_string(++s_nConnections) + "-" + modeName(eMode);
    m_sLogDirectory = connectorLogsDirectory() + "/" + sRequestId;

    const MondrianServer& server = MondrianServer::shared();
    m_pConnector = std::make_unique<XMLAConnector>(0);
    m_pConnector->setServerAddress(I18NString("http://127.0.0.1"));
    m_pConnector->setPortText(I18NString(std::to_string(server.port())));
    m_pConnector->setPath(MondrianServer::s_psPath);
    m_pConnector->setTraceLogger(&m_logger);
    m_pConnector->setConnectionLogger(&m_logger);
    m_pConnector->setRequestId(sRequestId);
    // Set before connect so that the data-sources lookup is logged as well, which the check after
    // it relies on in buffered mode.
    const int bLog = eMode == MondrianMode::Buffered ? 1 : 0;
    m_pConnector->setLogDiscover(bLog);
    m_pConnector->setLogExecute(bLog);
    m_pConnector->connect(0, 0, 0);
    // Also marks the lookup's files as seen, so the caller's first check finds just its own
    // request.
    expectLoggedExchange("<RequestType>DISCOVER_DATASOURCES</RequestType>", PUBLISHED_DATA_SOURCE_INFO);
    m_pConnector->setCatalog(I18NString(MondrianServer::s_psCatalog));
}

void MondrianConnection::expectLoggedExchange(const std::string& sRequestText, const std::string& sResponseText) {
    std::vector<std::string> vNew;
    for (const std::string& sName : filesIn(m_sLogDirectory)) {
        if (std::find(m_vSeenFiles.begin(), m_vSeenFiles.end(), sName) == m_vSeenFiles.end()) vNew.push_back(sName);
    }
    // Recorded before any check can leave the method, so a failed check does not carry its files
    // over into the next.
    m_vSeenFiles.insert(m_vSeenFiles.end(), vNew.begin(), vNew.end());
    if (m_eMode == MondrianMode::Streaming) {
        EXPECT_TRUE(vNew.empty()) << "streaming mode logged " << vNew.front();
        return;
    }
    // A failed request has a third file, beside its answer, that tells why it failed.
    const size_t nFailures = static_cast<size_t>(std::count_if(
        vNew.begin(), vNew.end(), [](const std::string& sName) { return endsWith(sName, "_response.failure.txt"); }));
    // Three new files with one failure file give 3 - 1 = 2, the same as two files without a
    // failure.
    ASSERT_EQ(vNew.size() - nFailures, 2u) << "new log files in " << m_sLogDirectory;
    ASSERT_LE(nFailures, 1u) << "new log files in " << m_sLogDirectory;
    for (const std::string& sName : vNew) {
        const bool bRequest = endsWith(sName, "_request.xml");
        ASSERT_TRUE(bRequest || endsWith(sName, "_response.xml") || endsWith(sName, "_response.failure.txt")) << sName;
        const std::string& sExpected = bRequest ? sRequestText : sResponseText;
        EXPECT_NE(readFile(m_sLogDirectory + "/" + sName).find(sExpected), std::string::npos)
            << sName << " does not hold " << sExpected;
    }
}

std::vector<std::string> columnNames(XMLARowset& rowset) {
    std::vector<std::string> vNames;
    for (unsigned i = 0; i < rowset.columnCount(); ++i) vNames.push_back(rowset.getColumnInfo(static_cast<int>(i))->m_sName);
    return vNames;
}

unsigned expectedCount(const std::string& sCount) {
    // An empty text is no number and goes to the reference lookup. The unsigned char parameter
    // keeps isdigit defined for bytes above 127.
    const bool bNumber = !sCount.empty() && std::all_of(sCount.begin(), sCount.end(), [](unsigned char c) {
        return std::isdigit(c) != 0;
    });
    return static_cast<unsigned>(std::stoul(bNumber ? sCount : MondrianServer::shared().reference(sCount)));
}

void expectCellsMatchReferences(XMLADataset& dataset, const std::vector<std::string>& vTupleCounts) {
    const unsigned nAxes = static_cast<unsigned>(vTupleCounts.size());
    // An empty vTupleCounts stands for a statement without axes: the slicer is then the one axis,
    // and nCells stays 1.
    ASSERT_EQ(dataset.m_nAxisCount, nAxes + 1) << "the statement's axes and the slicer";
    std::vector<std::vector<TupleMembers>> vAxes;
    unsigned nCells = 1;
    for (unsigned nAxis = 0; nAxis <= nAxes; ++nAxis) {
        const unsigned nTuples = nAxis < nAxes ? expectedCount(vTupleCounts[nAxis]) : 1;
        EXPECT_EQ(dataset.m_pEdgeInfo[nAxis].m_nTupleCount, nTuples) << "axis " << nAxis;
        vAxes.push_back(readTuples(dataset.m_pAxisRowsets[nAxis]));
        // Has to stop on a mismatch, because the sizes serve below as divisors and index bounds.
        // An axis with 0 tuples makes nCells 0, so the loop that divides by it does not run.
        ASSERT_EQ(vAxes.back().size(), nTuples) << "axis " << nAxis;
        if (nAxis < nAxes) nCells *= nTuples;
    }

    XMLARowset& cells = *dataset.m_pCellRowset;
    if (nCells > 0) {
        EXPECT_EQ(cells.rowCount(), nCells);
    }
    const int nValue = cells.getColumnIndex(I18NString("VALUE"));
    ASSERT_GE(nValue, 0);
    for (unsigned nOrdinal = 0; nOrdinal < nCells; ++nOrdinal) {
        // The first axis counts fastest; the slicer's one tuple belongs to every cell.
        TupleMembers coordinates;
        // With axes of 2 and 6 tuples, ordinal 7 gives 7 % 2 = 1 on the first axis, leaves 7 / 2 =
        // 3, and gives 3 % 6 = 3 on the second.
        unsigned nRest = nOrdinal;
        for (unsigned nAxis = 0; nAxis <= nAxes; ++nAxis) {
            const size_t nTuples = vAxes[nAxis].size();
            const TupleMembers& tuple = vAxes[nAxis][nAxis < nAxes ? nRest % nTuples : 0];
            if (nAxis < nAxes) nRest /= static_cast<unsigned>(nTuples);
            if (!tuple.sMeasure.empty()) coordinates.sMeasure = tuple.sMeasure;
            coordinates.vMembers.insert(coordinates.vMembers.end(), tuple.vMembers.begin(), tuple.vMembers.end());
        }
        const std::string sKey = referenceKey(coordinates);
        const std::string& sExpected = MondrianServer::shared().reference(sKey);

        XMLAResultRow* pRow = nullptr;
        // An ordinal without a row, a row without a cell and a null cell all count as empty.
        cells.getResultRow(nOrdinal, &pRow);
        const XMLACell* pCell = pRow == nullptr ? nullptr : cells.getRowColumn(nOrdinal, nValue);
        const bool bEmpty = pCell == nullptr || pCell->isNull();
        if (sExpected == "null") {
            EXPECT_TRUE(bEmpty) << "cell " << nOrdinal << " (" << sKey << ") should be empty";
        } else if (bEmpty) {
            ADD_FAILURE() << "cell " << nOrdinal << " (" << sKey << ") is empty, SQL gives " << sExpected;
        } else {
            // Compared without tolerance, so the reference text has to parse to the very double
            // the cell holds.
            EXPECT_EQ(pCell->getFloat64Value(), std::stod(sExpected)) << "cell " << nOrdinal << " (" << sKey << ")";
        }
    }
}
