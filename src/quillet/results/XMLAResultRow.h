// XMLAResultRow: one row of an XMLAResultArray, a fixed number of XMLACell values by column
// index. Response handlers fill rows through setColumnValue (which parses the text by datatype
// and records it in the array's column info), setColumnError and setColumnNull; hosts read the
// cells through XMLARowset. Rows the array creates carry their cells in the same storage as the
// row, because an Execute answer makes one row per cell and a second allocation per row would
// cost as much memory as the cells themselves.
#pragma once

#include "quillet/platform/base/BrimDBDatatype.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <cstddef>
#include <string>

class XMLACell;
class XMLAResultArray;

class QUILLET_API XMLAResultRow {
public:
    // A row of nColumnCount NULL cells; the owning array must be given.
    XMLAResultRow(XMLAResultArray* pResultArray, unsigned nColumnCount, REQUEST_CONTEXT* pRequestContext);
    virtual ~XMLAResultRow();
    XMLAResultRow(const XMLAResultRow&) = delete;
    XMLAResultRow& operator=(const XMLAResultRow&) = delete;

    // Rows made with new are plain heap objects; the rows an array makes live in the array's
    // storage with their cells and are destroyed in place by the array, never deleted.
    static void* operator new(size_t nSize);
    static void operator delete(void* pRow);

    // Replaces all cells by nColumnCount NULL cells; pointers to the old cells become invalid.
    void setColumnCount(unsigned nColumnCount);
    unsigned columnCount() const { return m_nColumnCount; }

    // The cell, or null beyond the row's cells. A row without cells raises the assertion error.
    XMLACell* getColumn(unsigned nColumnIndex);

    // Parses the text by datatype into the cell and records the datatype in the array's column
    // info; nothing happens for an index beyond the row's cells.
    void setColumnValue(unsigned nColumnIndex, const char* psValue, BrimDBDatatype eType,
                        REQUEST_CONTEXT* pRequestContext);
    void setColumnValue(unsigned nColumnIndex, const std::string& sValue, BrimDBDatatype eType,
                        REQUEST_CONTEXT* pRequestContext);
    // Stores a text the array keeps (XMLAResultArray::shareText) as a string value without
    // copying it; nothing happens for an index beyond the row's cells.
    void setColumnSharedText(unsigned nColumnIndex, const char* psSharedText);
    void setColumnError(unsigned nColumnIndex, int nCode);
    void setColumnNull(unsigned nColumnIndex);
    // Every cell NULL again, as the row was made.
    void setColumnsNull();

private:
    friend class XMLAResultArray;

    // The bytes a row with nColumnCount cells directly behind it takes, and such a row made in
    // storage of that size and the row's alignment.
    static size_t storageSize(unsigned nColumnCount);
    static XMLAResultRow* create(void* pStorage, XMLAResultArray* pResultArray, unsigned nColumnCount,
                                 REQUEST_CONTEXT* pRequestContext);
    struct InlineCells {};
    XMLAResultRow(InlineCells, XMLAResultArray* pResultArray, unsigned nColumnCount,
                  REQUEST_CONTEXT* pRequestContext);

    XMLACell* inlineCells();
    // Makes nColumnCount NULL cells in pCells, which hold no cells, and takes them as the row's.
    void constructCells(XMLACell* pCells, unsigned nColumnCount);
    void destroyCells();

    unsigned m_nColumnCount = 0;
    // How many cells fit behind the row in its own allocation; 0 for rows made with new.
    unsigned m_nInlineCapacity = 0;
    XMLACell* m_pColumns = nullptr;  // the inline cells, a separate block, or null for no cells
    XMLAResultArray* m_pResultArray;
    REQUEST_CONTEXT* m_pRequestContext;
};
