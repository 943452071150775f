// An Execute answer through the parser and the Execute handler, in the full and then in the
// concise form, the fault and exception checks, and the dataset built as the connector builds
// it, its edge infos, axis tuples and cells all read back through the rowsets. The handler's
// options and the way the bytes arrive (from memory, or streamed in pieces) follow from the
// input's length, so that the corpus reaches every combination.
#include "FuzzSupport.h"

#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLARowset.h"

namespace {

// A host walks the cell space ordinal by ordinal; past this many the walk proves nothing more.
constexpr unsigned CELL_READ_LIMIT = 1u << 16;

unsigned readDataset(XMLADataset& dataset) {
    unsigned nFold = dataset.m_nAxisCount + dataset.m_bSlicerOmitted;
    for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) {
        const XMLAEdgeInfo& edge = dataset.m_pEdgeInfo[nAxis];
        nFold += edge.m_nTupleCount;
        for (unsigned nDim = 0; nDim <= edge.m_nDimensionCount; ++nDim) nFold += edge.dimensionColumnCount(nDim);
        nFold += fuzzReadBack(dataset.m_pAxisRowsets[nAxis], CELL_READ_LIMIT);
    }
    return nFold + fuzzReadBack(*dataset.m_pCellRowset, CELL_READ_LIMIT);
}

void parseAnswer(const std::string& sAnswer, int bConcise, size_t nVariant) {
    const int bReturnSlicer = static_cast<int>(nVariant & 1);
    const unsigned nExpectedAxisCount = static_cast<unsigned>((nVariant >> 1) & 3);
    static const unsigned nLimits[] = {1000, 0, 3, 5};
    const unsigned nDictionaryLimit = nLimits[(nVariant >> 3) & 3];
    I18NConverter converter("UTF-8");
    XMLAExecuteResponseHandler handler(converter, bConcise, nDictionaryLimit, bReturnSlicer, nExpectedAxisCount,
                                       nullptr);
    XMLADataset dataset;
    fuzzRefusing([&] {
        XMLASAXParser parser(&handler);
        int nParsed = 0;
        if ((nVariant & 16) != 0) {
            FuzzPieceStream stream(sAnswer.data(), sAnswer.size(), 1 + (nVariant >> 5) % 61);
            nParsed = parser.parse(stream);
        } else {
            nParsed = parser.parse(sAnswer.data(), static_cast<int>(sAnswer.size()));
        }
        if (nParsed == 0) return;
        handler.checkForFaults("XMLAConnector::execute", nullptr);
        handler.checkForException("XMLAConnector::execute", nullptr);
        unsigned nFold = handler.coordinateCount(0) + static_cast<unsigned>(handler.getStringDictionary().size());
        for (unsigned nAxis = 0; nAxis < handler.axisCount(); ++nAxis) {
            for (unsigned nDim = 0; nDim < handler.getAxisDimensionCount(nAxis); ++nDim) {
                I18NString sName;
                handler.getAxisDimensionName(nAxis, nDim, sName);
                nFold += static_cast<unsigned>(dataset.internalise(sName)->length());
            }
        }
        dataset.init(&handler, nExpectedAxisCount);
        volatile unsigned nKept = nFold + readDataset(dataset);
        (void)nKept;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzStartLibrary();
    const std::string sAnswer = fuzzAnswerBody(pData, nSize);
    parseAnswer(sAnswer, 0, nSize);
    parseAnswer(sAnswer, 1, nSize);
    return 0;
}
