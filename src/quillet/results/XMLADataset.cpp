#include "quillet/results/XMLADataset.h"

#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/platform/base/BrimThrowable.h"

#include <exception>

void XMLAEdgeInfo::init(unsigned nAxis, XMLAExecuteResponseHandler* pExecuteResponseHandler) {
    Brim_ASSERT(NULL != pExecuteResponseHandler);
    try {
        m_nTupleCount = pExecuteResponseHandler->getAxisTupleCount(nAxis);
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

unsigned XMLAEdgeInfo::dimensionColumnCount(unsigned nDim) const {
    if (nDim >= m_nDimensionCount) return 0;
    Brim_ASSERT(NULL != m_pDimensionNumColumns);
    return m_pDimensionNumColumns[nDim];
}

XMLADataset::XMLADataset() = default;

XMLADataset::~XMLADataset() = default;

void XMLADataset::init(XMLAExecuteResponseHandler* pExecuteResponseHandler, unsigned expectedAxisCount) {
    Brim_ASSERT(NULL != pExecuteResponseHandler);
    try {
        m_nAxisCount = pExecuteResponseHandler->axisCount();
        m_bSlicerOmitted = pExecuteResponseHandler->m_bSlicerOmitted;
        // The cells first: their row count is read from the axis arrays, still in the handler.
        m_pCellRowset = std::make_unique<XMLARowset>();
        m_pCellRowset->setResultArray(pExecuteResponseHandler->hijackDataResultArray(m_nAxisCount));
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
        Brim_RETHROW(e, "XMLADataset::init");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLADataset::init");
    }
}

const I18NString* XMLADataset::internalise(const I18NString& s) {
    // One search serves both the look-up and, for a new string, the insertion point.
    auto it = m_mInternaliser.lower_bound(s);
    if (it == m_mInternaliser.end() || s < it->first) {
        it = m_mInternaliser.emplace_hint(it, s, m_nInternaliserSize + 1);
        ++m_nInternaliserSize;
    }
    return &it->first;
}

long XMLADataset::internalisedId(const I18NString& s) const {
    const auto it = m_mInternaliser.find(s);
    return it == m_mInternaliser.end() ? -1 : it->second;
}
