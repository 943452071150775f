// The row view handed to a rowset receiver, read through the row and columns of the rowset.
#include "quillet/results/XMLARowsetReceiver.h"

#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"

XMLARowsetReceiver::~XMLARowsetReceiver() = default;

unsigned XMLARowView::columnCount() const { return m_columns.columnCount(); }

int XMLARowView::getColumnIndex(const char* psColumnName) const { return m_columns.getColumnIndex(psColumnName); }

const XMLAColumnInfo* XMLARowView::getColumnInfo(int nColumnIndex) const {
    return nColumnIndex < 0 ? nullptr : m_columns.getColumnInfo(static_cast<unsigned>(nColumnIndex));
}

XMLACell* XMLARowView::getColumn(int nColumnIndex) {
    const unsigned nColumn = static_cast<unsigned>(nColumnIndex);
    if (nColumnIndex < 0 || nColumn >= m_columns.columnCount()) return nullptr;
    // The row holds cells up to the last column it names; the other columns read as NULL.
    if (nColumn >= m_row.columnCount()) return XMLACell::getNullCell(nullptr);
    return m_row.getColumn(nColumn);
}

const XMLAElementValues* XMLARowView::elementValues(unsigned& nRow) const {
    nRow = 0;
    return m_pValues;
}
