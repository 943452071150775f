// The hand-over of a parsed Execute answer to its XMLADataset: the edge infos read the axes'
// counts from the handler, and the dataset takes the handler's cell and axis arrays. It lives
// with the handler rather than with the dataset, so that the result model never depends on the
// parser that fills it.
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLADataset.h"

#include <exception>

void XMLAEdgeInfo::init(unsigned nAxis, XMLAExecuteResponseHandler* pExecuteResponseHandler) {
    Brim_ASSERT(NULL != pExecuteResponseHandler);
    try {
        m_nTupleCount = pExecuteResponseHandler->getAxisTupleCount(nAxis);
        m_sName = pExecuteResponseHandler->getAxisName(nAxis);
        m_nDimensionCount = pExecuteResponseHandler->getAxisDimensionCount(nAxis);
        if (m_nDimensionCount == 0) return;
        m_pDimensionNumColumns = std::make_unique<unsigned[]>(m_nDimensionCount);
        for (unsigned nDim = 0; nDim < m_nDimensionCount; ++nDim) {
            m_pDimensionNumColumns[nDim] = pExecuteResponseHandler->getAxisDimensionColumnCount(nAxis, nDim);
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLAEdgeInfo::init");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLAEdgeInfo::init");
    }
}

void XMLADataset::init(XMLAExecuteResponseHandler* pExecuteResponseHandler, unsigned expectedAxisCount) {
    Brim_ASSERT(NULL != pExecuteResponseHandler);
    try {
        // The cells first: their row count is read from the axis arrays, still in the handler.
        m_pCellRowset = std::make_unique<XMLARowset>();
        m_pCellRowset->setResultArray(
            pExecuteResponseHandler->hijackDataResultArray(pExecuteResponseHandler->axisCount()));
        initAxes(pExecuteResponseHandler, expectedAxisCount);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLADataset::init");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLADataset::init");
    }
}

void XMLADataset::initAxes(XMLAExecuteResponseHandler* pExecuteResponseHandler, unsigned expectedAxisCount) {
    Brim_ASSERT(NULL != pExecuteResponseHandler);
    try {
        m_nAxisCount = pExecuteResponseHandler->axisCount();
        m_bSlicerOmitted = pExecuteResponseHandler->m_bSlicerOmitted;
        if (m_nAxisCount == 0) return;
        m_pEdgeInfo = std::make_unique<XMLAEdgeInfo[]>(m_nAxisCount);
        m_pAxisRowsets = std::make_unique<XMLARowset[]>(m_nAxisCount);
        const bool bKeepLastAxis = expectedAxisCount != 0 && expectedAxisCount != m_nAxisCount;
        for (unsigned nAxis = 0; nAxis < m_nAxisCount; ++nAxis) {
            m_pEdgeInfo[nAxis].init(nAxis, pExecuteResponseHandler);
            if (bKeepLastAxis && nAxis + 1 == m_nAxisCount) break;
            m_pAxisRowsets[nAxis].setResultArray(pExecuteResponseHandler->hijackAxisResultArray(nAxis));
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLADataset::initAxes");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLADataset::initAxes");
    }
}
