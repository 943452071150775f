// XMLADatasetReceiver: what a host implements to be handed an Execute answer while it is parsed
// (XMLAConnector::executeStreaming) instead of receiving a whole XMLADataset: memory stays as
// small as one cell and the axes, whatever the answer's size, and the first cell reaches the host
// as soon as its bytes arrive. XMLACellView is how the receiver reads the cell it is handed.
//
// The calls come on the request's thread, in this order:
// - receiveAxes, once, before any cell: when the Axes element has ended (or, in an answer
//   without one, when the cells or the answer's end come). The dataset holds the edge infos and
//   axis rowsets that execute's dataset would hold and no cell rowset (m_pCellRowset is null);
//   it stays valid until the request returns.
// - receiveCell, for each cell inside the axes' cell space, in the order the answer sends them
//   (the servers we know send ascending ordinals; nothing here checks that): its ordinal and a
//   view of its properties, valid only during the call. Cells the answer leaves out are not
//   handed over (they read as gaps in a dataset); an ordinal sent twice is handed over twice,
//   each time with what that cell carries, where a dataset merges the two.
// - receiveEnd, once the whole answer was read and it carried no fault, server exception or
//   error status. After a fault, an exception or a broken connection the request raises that
//   error instead, and the host has seen only part of the answer.
// receiveAxes and receiveCell answer true to go on; false stops the request, which then raises
// the query-cancelled error as a cancel does.
#pragma once

#include "quillet/platform/base/QuilletExport.h"

class XMLACell;
class XMLADataset;
class XMLAResultArray;
class XMLAResultRow;

// One cell as it is being handed over: its properties in the columns the cell array declares
// (Value, FmtValue, ...), each read through the accessors of a stored cell.
class QUILLET_API XMLACellView {
public:
    XMLACellView(const XMLAResultArray& columns, XMLAResultRow& row) : m_columns(columns), m_row(row) {}

    unsigned columnCount() const;
    // The property's name ("Value", "FmtValue", ...); null for an index beyond the columns.
    const char* getColumnName(unsigned nColumnIndex) const;
    // The first property column of that name, or -1.
    int getColumnIndex(const char* psColumnName) const;
    // The property's cell (NULL when the answer left it out); null for an index beyond the columns.
    const XMLACell* getColumn(unsigned nColumnIndex) const;

private:
    const XMLAResultArray& m_columns;
    XMLAResultRow& m_row;
};

class QUILLET_API XMLADatasetReceiver {
public:
    virtual ~XMLADatasetReceiver();

    virtual bool receiveAxes(XMLADataset& axes) = 0;
    virtual bool receiveCell(unsigned nOrdinal, const XMLACellView& cell) = 0;
    virtual void receiveEnd() = 0;
};
