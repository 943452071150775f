// XMLARowset: the object a host receives for every tabular result: a Discover or Prepare answer,
// each axis of an Execute dataset and the dataset's cells. It owns one XMLAResultArray and adds
// a forward cursor over its rows, and typed accessors that read one cell of the current row (or
// of a given row, moving the cursor there) in one call. A NULL cell, an error cell and a missing
// cell all read as 0, 0.0 or an empty string, except that the integer accessors give an error
// cell's code; a reader that must tell them apart asks the cell from getColumn.
#pragma once

#include "quillet/platform/base/BrimDateTypes.h"
#include "quillet/platform/base/QuilletExport.h"

#include <cstdint>
#include <memory>

class I18NString;
class XMLACell;
class XMLAColumnInfo;
class XMLAResultArray;
class XMLAResultRow;

class QUILLET_API XMLARowset {
public:
    XMLARowset();
    // Takes ownership of the array.
    explicit XMLARowset(XMLAResultArray* pResultArray);
    virtual ~XMLARowset();
    XMLARowset(const XMLARowset&) = delete;
    XMLARowset& operator=(const XMLARowset&) = delete;

    // Deletes the array held, takes ownership of the new one and goes before the first row.
    void setResultArray(XMLAResultArray* pResultArray);

    // Cursor. The reading loop is: rewind, then while nextRow answers 1 read the columns.
    // setRow and nextRow answer 0 and leave the cursor where it was beyond the last row; both
    // need an array (assertion error otherwise).
    void rewind() { m_nCurrentRow = kBeforeFirstRow; }
    int setRow(unsigned nRowIndex);
    int nextRow();

    // The current row's cell; null before the first row and beyond the row's cells. A row slot
    // that holds no row raises the assertion error (test it first with getResultRow).
    XMLACell* getColumn(int nColumnIndex);
    // setRow, then getColumn; null when setRow answers 0.
    XMLACell* getRowColumn(unsigned nRowIndex, int nColumnIndex);
    // 0 without an array (ppResultRow untouched), else the array's getRow.
    int getResultRow(unsigned nRowIndex, XMLAResultRow** ppResultRow);

    int getColumnIndex(const I18NString& sColumnName) const;
    XMLAColumnInfo* getColumnInfo(int nColumnIndex);
    unsigned columnCount() const;
    unsigned rowCount() const;

    // Typed accessors: the cell getter's answer, or the empty answer without a cell.
    int stringFromColumn(int nColumnIndex, I18NString& sValue);
    int stringFromRowColumn(unsigned nRowIndex, int nColumnIndex, I18NString& sValue);
    int32_t int32FromColumn(int nColumnIndex);
    int32_t int32FromRowColumn(unsigned nRowIndex, int nColumnIndex);
    int64_t int64FromColumn(int nColumnIndex);
    int64_t int64FromRowColumn(unsigned nRowIndex, int nColumnIndex);
    float float32FromColumn(int nColumnIndex);
    float float32FromRowColumn(unsigned nRowIndex, int nColumnIndex);
    double float64FromColumn(int nColumnIndex);
    double float64FromRowColumn(unsigned nRowIndex, int nColumnIndex);
    int date2FromColumn(int nColumnIndex, BrimDate2& value);
    int date2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimDate2& value);
    int time2FromColumn(int nColumnIndex, BrimTime2& value);
    int time2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimTime2& value);
    int timestamp2FromColumn(int nColumnIndex, BrimTimestamp2& value);
    int timestamp2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimTimestamp2& value);

    // Every value of a column element in the current row. A Discover row may repeat a column
    // element (one its rowset's schema declares unbounded, such as ProviderType) and a column
    // element may hold child elements (PARAMETERINFO, Restrictions); its cell holds the first
    // value's text, in which the texts of the children run together. A value's children are
    // its child elements' names and texts in answer order; deeper elements' texts run together
    // into the text of the child that holds them.
    // The number of values: 0 before the first row, without a cell and for a NULL cell, 1 for
    // an ordinary cell.
    unsigned valueCount(int nColumnIndex);
    // Value nValue's text (value 0's is the cell's); 0 and an emptied string beyond the values.
    int stringFromColumnValue(int nColumnIndex, unsigned nValue, I18NString& sValue);
    // The number of child elements of value nValue; 0 beyond the values.
    unsigned childCount(int nColumnIndex, unsigned nValue);
    // Child nChild of value nValue: its element name and its text; 0 with both strings emptied
    // beyond the children.
    int childFromColumnValue(int nColumnIndex, unsigned nValue, unsigned nChild, I18NString& sName,
                             I18NString& sText);
    // Value nValue whole, as the XML text of its content: a column that holds a document of its
    // own (the METADATA of DISCOVER_XML_METADATA) reads back as that document, its elements
    // under their qualified names with their attributes and the namespace declarations made
    // inside the column, its texts escaped; bindings declared outside the column (the rowset's
    // default namespace) are not repeated. A value without child elements gives its text
    // escaped. 0 and an emptied string beyond the values.
    int markupFromColumnValue(int nColumnIndex, unsigned nValue, I18NString& sMarkup);

private:
    // Row indices use the whole unsigned range. The largest value is never a row (the count is
    // an unsigned as well, so the last row is at most one below it) and, plus one, wraps to row
    // 0: the mark before the first row.
    static constexpr unsigned kBeforeFirstRow = ~0u;

    std::unique_ptr<XMLAResultArray> m_pResultArray;
    unsigned m_nCurrentRow = kBeforeFirstRow;
    // The row at m_nCurrentRow, null for a slot without a row; meaningful only on a row.
    XMLAResultRow* m_pCurrentRow = nullptr;
};
