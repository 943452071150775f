// XMLARowsetReceiver: what a host implements to be handed a rowset answer (a Discover, or an
// Execute in the tabular form) while it is parsed (XMLAConnector::discoverStreaming and
// executeTabularStreaming) instead of receiving a whole XMLARowset: memory stays that of one
// row, whatever the answer's size, and the first row reaches the host as soon as its bytes
// arrive. XMLARowView is how the receiver reads the row it is handed.
//
// The calls come on the request's thread, in this order:
// - receiveColumns, once, before the first row: when the first row has been read, or at the
//   answer's end for an answer without rows. A tabular answer's columns are those its schema
//   declares, in its order, with their types (brimDTypeUnknown for an untyped column, whose
//   values carry their own types). A Discover rowset's columns are named by the rows' elements
//   as they are first met, all text: these are the first row's. The columns stay valid until
//   the request returns; a later row that names a new column adds it at the end, and the view
//   of that row counts it.
// - receiveRow, for each row, in answer order: a view of its cells, read through the accessors
//   of a stored row's cells (XMLARowCells), repeated values and children of Discover column
//   elements included; valid only during the call.
// - receiveEnd, once the whole answer was read and it carried no fault, server exception or
//   error status. After a fault, an exception or a broken connection the request raises that
//   error instead, and the host has seen only part of the answer.
// receiveColumns and receiveRow answer true to go on; false stops the request, which then
// raises the query-cancelled error as a cancel does.
#pragma once

#include "quillet/platform/base/QuilletExport.h"
#include "quillet/results/XMLARowCells.h"

class XMLAColumnInfo;
class XMLAElementValues;
class XMLAResultArray;
class XMLAResultRow;

// One row as it is being handed over: its cells in the rowset's columns.
class QUILLET_API XMLARowView : public XMLARowCells {
public:
    XMLARowView(XMLAResultArray& columns, XMLAResultRow& row, const XMLAElementValues* pValues)
        : m_columns(columns), m_row(row), m_pValues(pValues) {}

    unsigned columnCount() const;
    // The first column of that name, or -1.
    int getColumnIndex(const char* psColumnName) const;
    // The column's name and type; null beyond the columns.
    const XMLAColumnInfo* getColumnInfo(int nColumnIndex) const;
    // The cell (NULL when the row left the column out); null beyond the columns.
    XMLACell* getColumn(int nColumnIndex) override;

protected:
    const XMLAElementValues* elementValues(unsigned& nRow) const override;

private:
    XMLAResultArray& m_columns;
    XMLAResultRow& m_row;
    // The row's repeated values and children, kept as row 0; null when it has none.
    const XMLAElementValues* m_pValues;
};

class QUILLET_API XMLARowsetReceiver {
public:
    virtual ~XMLARowsetReceiver();

    // The columns' names and types (XMLAColumnInfo) by index.
    virtual bool receiveColumns(const XMLAResultArray& columns) = 0;
    virtual bool receiveRow(XMLARowView& row) = 0;
    virtual void receiveEnd() = 0;
};
