// The cell view handed to a dataset receiver, read through the row and columns of the cell array.
#include "quillet/results/XMLADatasetReceiver.h"

#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"

XMLADatasetReceiver::~XMLADatasetReceiver() = default;

unsigned XMLACellView::columnCount() const { return m_columns.columnCount(); }

const char* XMLACellView::getColumnName(unsigned nColumnIndex) const {
    const XMLAColumnInfo* pInfo = m_columns.getColumnInfo(nColumnIndex);
    return pInfo != nullptr ? pInfo->m_sName.c_str() : nullptr;
}

int XMLACellView::getColumnIndex(const char* psColumnName) const { return m_columns.getColumnIndex(psColumnName); }

const XMLACell* XMLACellView::getColumn(unsigned nColumnIndex) const {
    return nColumnIndex < m_columns.columnCount() ? m_row.getColumn(nColumnIndex) : nullptr;
}
