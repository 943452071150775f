// The Execute handler reading CellData: each cell becomes the row of its ordinal in the cell
// array, with defaults applied first and error cells stored with the one error code; with a
// receiver, the cells are handed over one by one, each read into the same row.
#include "quillet/parsing/XMLAExecuteResponse.h"

#include "quillet/parsing/internal/XMLAExecuteShared.h"
#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADatasetReceiver.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/util/XMLAUtils.h"

#include <xercesc/sax2/Attributes.hpp>

#include <memory>
#include <string>

namespace {

// What each column's text buffer of the receiver's row starts with, as the collected text does.
constexpr size_t kStreamedTextCapacity = 256;

// An ordinal of one to nine plain digits, as nearly every one is, read straight from the
// parser's text: it cannot overflow and reads as parseInt32 reads it. False for any other text.
bool readPlainOrdinal(const XMLCh* pUnits, int32_t& nOrdinal) {
    int32_t nValue = 0;
    size_t n = 0;
    for (; pUnits[n] != 0; ++n) {
        if (n == 9 || pUnits[n] < u'0' || pUnits[n] > u'9') return false;
        nValue = nValue * 10 + static_cast<int32_t>(pUnits[n] - u'0');
    }
    if (n == 0) return false;
    nOrdinal = nValue;
    return true;
}

}  // namespace

void XMLAExecuteResponseHandler::startCell() {
    m_eState = InCell;
    int32_t nOrdinal = m_nNextCellOrdinal;
    const int nOrdinalAt = m_vAttributeAt[OrdinalSlot];
    if (nOrdinalAt < 0 && m_bConcise == 0) {
        errorMissingAttribute(m_names.m_cellOrdinal.m_sText.c_str(), m_names.m_sCell.c_str(),
                              xmla_execute::kStartElement);
    }
    const char* psOrdinal = nullptr;
    if (nOrdinalAt >= 0 &&
        !readPlainOrdinal(m_pAttributes->getValue(static_cast<XMLSize_t>(nOrdinalAt)), nOrdinal)) {
        psOrdinal = getAttribute(OrdinalSlot);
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
    m_pCurrentRow = m_pReceiver != nullptr ? streamedRow(static_cast<unsigned>(nOrdinal))
                                           : m_pCellResultArray->newRow(static_cast<unsigned>(nOrdinal));
    xmla_execute::applyDefaults(m_pCurrentRow, m_mCellDefaults);
}

void XMLAExecuteResponseHandler::handOverAxes() {
    if (m_pStreamedAxes != nullptr) return;
    m_nCellSpace = coordinateCount(0);
    m_pStreamedAxes = std::make_unique<XMLADataset>();
    m_pStreamedAxes->initAxes(this, m_bReturnSlicer != 0 ? 0 : m_nExpectedAxisCount);
    if (!m_pReceiver->receiveAxes(*m_pStreamedAxes)) stopForReceiver();
}

XMLAResultRow* XMLAExecuteResponseHandler::streamedRow(unsigned nOrdinal) {
    m_nStreamedOrdinal = nOrdinal;
    const unsigned nColumns = m_pCellResultArray->columnCount();
    // An answer may declare cell properties again after cells: the row then grows with them.
    if (m_pStreamedRow == nullptr || m_pStreamedRow->columnCount() != nColumns) {
        m_pStreamedRow = std::make_unique<XMLAResultRow>(m_pCellResultArray, nColumns, m_pRequestContext);
        m_vStreamedTexts.resize(nColumns, BrimByteBuffer(kStreamedTextCapacity));
    } else {
        m_pStreamedRow->setColumnsNull();
    }
    return m_pStreamedRow.get();
}

void XMLAExecuteResponseHandler::handOverCell() {
    if (m_pCurrentRow == nullptr) return;
    m_pCurrentRow = nullptr;
    if (!m_pReceiver->receiveCell(m_nStreamedOrdinal, XMLACellView(*m_pCellResultArray, *m_pStreamedRow))) {
        stopForReceiver();
    }
}

void XMLAExecuteResponseHandler::stopForReceiver() {
    m_bInterrupted = 1;
    throw XMLAInterruptedException();
}

const char* XMLAExecuteResponseHandler::keepCellText(int nColumn, const char* psText, size_t nLength,
                                                     XMLAResultArray* pArray) {
    if (pArray != m_pCellResultArray || m_pReceiver == nullptr) {
        return pArray->shareText(psText, nLength, static_cast<unsigned>(nColumn));
    }
    BrimByteBuffer& text = m_vStreamedTexts[static_cast<size_t>(nColumn)];
    if (psText != text.getContents()) {
        text.reset();
        text.append(psText, nLength);
    }
    return text.getContents();
}

BrimByteBuffer* XMLAExecuteResponseHandler::cellPropertyText() {
    // The text a cell of the receiver's row borrows needs no copy when it was collected where
    // it is kept. A concise text may be a dictionary entry, which is collected as usual.
    if (m_pReceiver == nullptr || m_bConcise != 0 || m_nCurrentColumn < 0 || m_pCurrentRow == nullptr ||
        static_cast<size_t>(m_nCurrentColumn) >= m_vStreamedTexts.size()) {
        return &m_bufText;
    }
    BrimByteBuffer& text = m_vStreamedTexts[static_cast<size_t>(m_nCurrentColumn)];
    text.reset();
    return &text;
}

void XMLAExecuteResponseHandler::storeCellProperty() {
    m_eState = InCell;
    // A property CellInfo did not declare, or one of a cell outside the cell space, is not
    // stored, but in the concise form its text still takes its place in the dictionary.
    const bool bStored = m_nCurrentColumn >= 0 && m_pCurrentRow != nullptr;
    const BrimByteBuffer& text = *m_pPropertyText;
    m_pPropertyText = &m_bufText;
    if (m_bIsErrorCell != 0) {
        if (bStored) {
            m_pCurrentRow->setColumnError(static_cast<unsigned>(m_nCurrentColumn), xmla_execute::kCellErrorCode);
        }
        return;
    }
    size_t nLength = text.getCount();
    const char* psPropValue = m_bConcise != 0 ? resolveValue(false, &nLength) : text.getContents();
    if (bStored) storeValue(m_nCurrentColumn, psPropValue, nLength, m_pCellResultArray, m_mCellSharedEntries);
}
