// An Execute answer through the parser and the Execute handler, in the full and then in the
// concise form, the fault and exception checks, and the dataset built as the connector builds
// it, its edge infos, axis tuples and cells all read back through the rowsets. Each form is
// parsed from memory and streamed in pieces, and both must give the same result; then once more
// with a receiver that reads the axes and every cell as they are handed over. The handler's
// options and the piece size follow from the input's length, so that the corpus reaches every
// combination.
#include "FuzzSupport.h"

#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADatasetReceiver.h"
#include "quillet/results/XMLARowset.h"

namespace {

// A host walks the cell space ordinal by ordinal; past this many the walk proves nothing more.
constexpr unsigned CELL_READ_LIMIT = 1u << 16;

// The axes' tables a dataset holds.
size_t readAxes(XMLADataset& dataset, FuzzDigest& digest) {
    digest += "axes " + std::to_string(dataset.m_nAxisCount) + (dataset.m_bSlicerOmitted ? " slicer omitted\n" : "\n");
    size_t nCells = 0;
    for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) {
        const XMLAEdgeInfo& edge = dataset.m_pEdgeInfo[nAxis];
        digest += "edge " + std::to_string(edge.m_nTupleCount) + ":";
        for (unsigned nDim = 0; nDim <= edge.m_nDimensionCount; ++nDim) {
            digest += " " + std::to_string(edge.dimensionColumnCount(nDim));
        }
        digest += "\n";
        nCells += fuzzReadBack(dataset.m_pAxisRowsets[nAxis], CELL_READ_LIMIT, digest);
    }
    return nCells;
}

// The cells the dataset's tables hold.
size_t readDataset(XMLADataset& dataset, FuzzDigest& digest) {
    return readAxes(dataset, digest) + fuzzReadBack(*dataset.m_pCellRowset, CELL_READ_LIMIT, digest);
}

// A host's receiver: the axes and every property of every cell read while they are handed over.
class CellReader : public XMLADatasetReceiver {
public:
    explicit CellReader(FuzzDigest& digest) : m_digest(digest) {}
    bool receiveAxes(XMLADataset& axes) override {
        m_nAxisCells = readAxes(axes, m_digest);
        return true;
    }
    bool receiveCell(unsigned nOrdinal, const XMLACellView& cell) override {
        m_digest += "cell " + std::to_string(nOrdinal) + ":";
        for (unsigned nColumn = 0; nColumn <= cell.columnCount(); ++nColumn) {
            const XMLACell* pCell = cell.getColumn(nColumn);
            const char* psName = cell.getColumnName(nColumn);
            m_digest += std::string(" ") + (psName != nullptr ? psName : "-") + "@" +
                        std::to_string(psName != nullptr ? cell.getColumnIndex(psName) : -1);
            fuzzRefusing([&] {
                I18NString sText;
                if (pCell != nullptr && pCell->getString(sText) != 0) m_digest += "=" + sText.toUTF8();
            });
        }
        m_digest += "\n";
        if (cell.columnCount() > m_nMostColumns) m_nMostColumns = cell.columnCount();
        return true;
    }
    void receiveEnd() override { m_digest += "end\n"; }

    size_t m_nAxisCells = 0;
    size_t m_nMostColumns = 0;

private:
    FuzzDigest& m_digest;
};

// The answer handed to a receiver: the axes and each cell must stay within what the answer carries.
void streamAnswer(const std::string& sAnswer, int bConcise, size_t nVariant) {
    const unsigned nExpectedAxisCount = static_cast<unsigned>((nVariant >> 1) & 3);
    I18NConverter converter("UTF-8");
    XMLAExecuteResponseHandler handler(converter, bConcise, 1000, static_cast<int>(nVariant & 1), nExpectedAxisCount,
                                       nullptr);
    FuzzDigest digest;
    CellReader reader(digest);
    handler.m_pReceiver = &reader;
    std::string sRejected;
    fuzzRefusing([&] {
        if (!fuzzParse(handler, sAnswer, 0, sRejected)) return;
        handler.checkForFaults("XMLAConnector::execute", nullptr);
        handler.checkForException("XMLAConnector::execute", nullptr);
        reader.receiveEnd();
    });
    fuzzExpectBounded(reader.m_nAxisCells + reader.m_nMostColumns, sAnswer.size());
}

// What the connector would make of the answer: the parser's verdict, the checks' error or the
// dataset's description. nPiece 0 parses from memory.
std::string readAnswer(const std::string& sAnswer, int bConcise, size_t nVariant, size_t nPiece) {
    const int bReturnSlicer = static_cast<int>(nVariant & 1);
    const unsigned nExpectedAxisCount = static_cast<unsigned>((nVariant >> 1) & 3);
    static const unsigned nLimits[] = {1000, 0, 3, 5};
    const unsigned nDictionaryLimit = nLimits[(nVariant >> 3) & 3];
    I18NConverter converter("UTF-8");
    XMLAExecuteResponseHandler handler(converter, bConcise, nDictionaryLimit, bReturnSlicer, nExpectedAxisCount,
                                       nullptr);
    XMLADataset dataset;
    FuzzDigest digest;
    std::string sRejected;
    const std::string sRefusal = fuzzRefusing([&] {
        if (!fuzzParse(handler, sAnswer, nPiece, sRejected)) return;
        handler.checkForFaults("XMLAConnector::execute", nullptr);
        handler.checkForException("XMLAConnector::execute", nullptr);
        digest += "cells " + std::to_string(handler.coordinateCount(0)) + ", dictionary " +
                   std::to_string(handler.getStringDictionary().size()) + "\n";
        for (unsigned nAxis = 0; nAxis < handler.axisCount(); ++nAxis) {
            for (unsigned nDim = 0; nDim < handler.getAxisDimensionCount(nAxis); ++nDim) {
                I18NString sName;
                handler.getAxisDimensionName(nAxis, nDim, sName);
                digest += "hierarchy " + sName.toUTF8() + " #" + std::to_string(dataset.internalisedId(sName)) + "/" +
                           std::to_string(dataset.internalise(sName)->length()) + "\n";
            }
        }
        dataset.init(&handler, nExpectedAxisCount);
        fuzzExpectBounded(readDataset(dataset, digest), sAnswer.size());
    });
    if (!sRefusal.empty()) return sRefusal;
    return sRejected.empty() ? digest.str() : sRejected;
}

void checkForm(const std::string& sAnswer, int bConcise, size_t nVariant) {
    fuzzExpectSame(readAnswer(sAnswer, bConcise, nVariant, 0),
                   readAnswer(sAnswer, bConcise, nVariant, 1 + (nVariant >> 5) % 61), fuzzHoldsNul(sAnswer));
    streamAnswer(sAnswer, bConcise, nVariant);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzStartLibrary();
    const std::string sAnswer = fuzzAnswerBody(pData, nSize);
    checkForm(sAnswer, 0, nSize);
    checkForm(sAnswer, 1, nSize);
    return 0;
}
