/*
 * Takes the rows that a derived handler reads and either stores them in the table or passes them
 * one at a time to a receiver; each step tests m_pReceiver for null to choose. A row begins with
 * beginRowsetRow, gathers its texts, cells and kept values through the methods between, and ends
 * with endRowsetRow; endRowset closes the whole. The streamed path reuses one row and its buffers,
 * so their contents hold only until the next row.
 */
#include "quillet/parsing/XMLARowsetHandler.h"

#include "quillet/errors/internal/XMLAInterruptedException.h"
#include "quillet/parsing/internal/XMLATagColumns.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/XMLARowsetReceiver.h"
#include "quillet/results/internal/XMLAElementValues.h"

#include <exception>

namespace {

// How many column tags the handler remembers with their columns; a wider rowset finds the rest
// in its map.
constexpr size_t kTagColumnCount = 64;

}  // namespace

XMLARowsetHandler::XMLARowsetHandler(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext)
    : XMLAAnswerHandler(converter, pRequestContext) {
    try {
        // The table is made last because it is a raw pointer: if its construction throws, the tag
        // columns free themselves and m_pResultArray is still null.
        m_pTagColumns = std::make_unique<XMLATagColumns>(kTagColumnCount);
        m_pResultArray = new XMLAResultArray(pRequestContext);
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLARowsetHandler::XMLARowsetHandler");
    }
}

XMLARowsetHandler::~XMLARowsetHandler() {
    try {
        // The reused row was built with the table's address, so it goes first. After
        // takeResultArray the delete meets null and does nothing.
        m_pStreamedRow.reset();
        delete m_pResultArray;
    } catch (...) {
    }
    m_pResultArray = nullptr;
}

XMLAResultArray* XMLARowsetHandler::takeResultArray() {
    XMLAResultArray* pArray = m_pResultArray;
    m_pResultArray = nullptr;
    return pArray;
}

void XMLARowsetHandler::beginRowsetRow() {
    if (m_pReceiver == nullptr) return;
    // Only the count returns to 0; the strings stay in the deque, so the next row can reuse their
    // buffers.
    m_nStreamedTexts = 0;
    if (m_pStreamedValues) m_pStreamedValues->clear();
}

const char* XMLARowsetHandler::keepRowText(const char* psText, size_t nLength, unsigned nColumn) {
    if (m_pReceiver == nullptr) return m_pResultArray->shareText(psText, nLength, nColumn);
    return keepRowText(psText, nLength);
}

const char* XMLARowsetHandler::keepRowText(const char* psText, size_t nLength) {
    if (m_pReceiver == nullptr) return m_pResultArray->shareText(psText, nLength);
    try {
        // If one row keeps three texts and the next keeps two, the second row overwrites slots 0
        // and 1 and the deque stays at three; it grows only when a row needs a fourth.
        if (m_nStreamedTexts == m_vStreamedTexts.size()) m_vStreamedTexts.emplace_back();
        std::string& sText = m_vStreamedTexts[m_nStreamedTexts++];
        sText.assign(psText, nLength);
        return sText.c_str();
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLARowsetHandler::keepRowText");
    }
}

XMLAResultRow* XMLARowsetHandler::newRowsetRow(unsigned nWidth, unsigned& nRow) {
    if (m_pReceiver == nullptr) {
        nRow = m_pResultArray->getRowCount();
        return m_pResultArray->newRow(nRow, nWidth);
    }
    nRow = 0;
    // A row that names a new column makes the reused row grow with it.
    const unsigned nColumns = m_pResultArray->columnCount();
    // The width comes from the table, not from nWidth: when the table has gone from 5 columns to
    // 6, the row is rebuilt with 6 and the pointer returned earlier is dead.
    if (m_pStreamedRow == nullptr || m_pStreamedRow->columnCount() != nColumns) {
        try {
            m_pStreamedRow = std::make_unique<XMLAResultRow>(m_pResultArray, nColumns, m_pRequestContext);
        } catch (BrimThrowable& e) {
            Brim_RETHROW(e, "XMLARowsetHandler::newRowsetRow");
        } catch (const std::exception& e) {
            brimRaiseStd(e, BRIM_HERE, "XMLARowsetHandler::newRowsetRow");
        }
    } else {
        // Without this, a column missing from the new row would still show the value of the row
        // before.
        for (unsigned n = 0; n < nColumns; ++n) m_pStreamedRow->setColumnNull(n);
    }
    return m_pStreamedRow.get();
}

XMLAElementValues& XMLARowsetHandler::rowElementValues() {
    if (m_pReceiver == nullptr) return m_pResultArray->elementValues();
    if (!m_pStreamedValues) {
        try {
            m_pStreamedValues = std::make_unique<XMLAElementValues>();
        } catch (const std::exception& e) {
            brimRaiseStd(e, BRIM_HERE, "XMLARowsetHandler::rowElementValues");
        }
    }
    return *m_pStreamedValues;
}

void XMLARowsetHandler::endRowsetRow() {
    if (m_pReceiver == nullptr) return;
    handOverColumns();
    // The row is dereferenced here, so newRowsetRow must have run first; the kept values may be
    // null if no row has asked for them.
    XMLARowView row(*m_pResultArray, *m_pStreamedRow, m_pStreamedValues.get());
    if (!m_pReceiver->receiveRow(row)) stopForReceiver();
}

void XMLARowsetHandler::endRowset() {
    leaveRoot();
    if (m_pReceiver != nullptr) handOverColumns();
}

void XMLARowsetHandler::handOverColumns() {
    if (m_bColumnsHandedOver) return;
    // Set before the call, so a receiver that stops or throws is not told the columns twice.
    // Nothing here resets it, so columns that later rows add are not announced again.
    m_bColumnsHandedOver = true;
    if (!m_pReceiver->receiveColumns(*m_pResultArray)) stopForReceiver();
}

void XMLARowsetHandler::stopForReceiver() { throw XMLAInterruptedException(); }
