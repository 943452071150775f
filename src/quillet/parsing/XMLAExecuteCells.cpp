// The Execute handler reading CellData: each cell becomes the row of its ordinal in the cell
// array, with defaults applied first and error cells stored with the one error code.
#include "quillet/parsing/XMLAExecuteResponse.h"

#include "quillet/parsing/internal/XMLAExecuteShared.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/util/XMLAUtils.h"

void XMLAExecuteResponseHandler::startCell() {
    m_eState = InCell;
    int32_t nOrdinal = m_nNextCellOrdinal;
    const char* psOrdinal = getAttribute(OrdinalSlot);
    if (psOrdinal == nullptr && m_bConcise == 0) {
        errorMissingAttribute(m_names.m_cellOrdinal.m_sText.c_str(), m_names.m_sCell.c_str(),
                              xmla_execute::kStartElement);
    }
    if (psOrdinal != nullptr) {
        try {
            nOrdinal = XMLAUtils::parseInt32(psOrdinal, m_pRequestContext);
        } catch (BrimThrowable& e) {
            Brim_RETHROW(e, xmla_execute::kStartElement);
        }
    }
    // Ordinals are row indices, taken as unsigned: counting on past the largest int wraps
    // instead of overflowing. Only the concise form counts on.
    if (m_bConcise != 0) m_nNextCellOrdinal = static_cast<int>(static_cast<unsigned>(nOrdinal) + 1u);
    if (static_cast<unsigned>(nOrdinal) >= m_nCellSpace) {
        m_pCurrentRow = nullptr;
        return;
    }
    m_pCurrentRow = m_pCellResultArray->newRow(static_cast<unsigned>(nOrdinal));
    xmla_execute::applyDefaults(m_pCurrentRow, m_mCellDefaults);
}

void XMLAExecuteResponseHandler::storeCellProperty() {
    m_eState = InCell;
    // A property CellInfo did not declare, or one of a cell outside the cell space, is not
    // stored, but in the concise form its text still takes its place in the dictionary.
    const bool bStored = m_nCurrentColumn >= 0 && m_pCurrentRow != nullptr;
    if (m_bIsErrorCell != 0) {
        if (bStored) {
            m_pCurrentRow->setColumnError(static_cast<unsigned>(m_nCurrentColumn), xmla_execute::kCellErrorCode);
        }
        return;
    }
    size_t nLength = m_bufText.getCount();
    const char* psPropValue = m_bConcise != 0 ? resolveValue(false, &nLength) : m_bufText.getContents();
    if (bStored) storeValue(m_nCurrentColumn, psPropValue, nLength, m_pCellResultArray, m_mCellSharedEntries);
}
