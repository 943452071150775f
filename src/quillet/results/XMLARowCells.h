// XMLARowCells: the typed accessors that read the cells of one row, shared by the rowset cursor
// (XMLARowset, its current row) and by the row a rowset receiver is handed (XMLARowView), so
// that a host reads a streamed row as it reads a stored one. A NULL cell, an error cell and a
// missing cell all read as 0, 0.0 or an empty string, except that the integer accessors give
// an error cell's code; a reader that must tell them apart asks the cell from getColumn.
#pragma once

#include "quillet/platform/base/BrimDateTypes.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/results/internal/XMLAElementValues.h"

#include <cstddef>
#include <cstdint>

class I18NString;
class XMLACell;

class QUILLET_API XMLARowCells {
public:
    virtual ~XMLARowCells();

    // The row's cell of the column; null without a row and beyond the columns.
    virtual XMLACell* getColumn(int nColumnIndex) = 0;

    // The cell getter's answer, or the empty answer without a cell.
    int stringFromColumn(int nColumnIndex, I18NString& sValue);
    int32_t int32FromColumn(int nColumnIndex);
    int64_t int64FromColumn(int nColumnIndex);
    float float32FromColumn(int nColumnIndex);
    double float64FromColumn(int nColumnIndex);
    int date2FromColumn(int nColumnIndex, BrimDate2& value);
    int time2FromColumn(int nColumnIndex, BrimTime2& value);
    int timestamp2FromColumn(int nColumnIndex, BrimTimestamp2& value);

    // Every value of a column element in the row. A Discover row may repeat a column element
    // (one its rowset's schema declares unbounded, such as ProviderType) and a column element
    // may hold child elements (PARAMETERINFO, Restrictions); its cell holds the first value's
    // text, in which the texts of the children run together. A value's children are its child
    // elements' names and texts in answer order; deeper elements' texts run together into the
    // text of the child that holds them.
    // The number of values: 0 without a row, without a cell and for a NULL cell, 1 for an
    // ordinary cell.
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

protected:
    // The values kept beside the row's cells, and the row's index among them in nRow; null
    // when the cells are all there is.
    virtual const XMLAElementValues* elementValues(unsigned& nRow) const = 0;

    // The accessors' answers for a cell that may be missing.
    static int stringOf(const XMLACell* pCell, I18NString& sValue);
    static int32_t int32Of(const XMLACell* pCell);
    static int64_t int64Of(const XMLACell* pCell);
    static float float32Of(const XMLACell* pCell);
    static double float64Of(const XMLACell* pCell);
    static int date2Of(const XMLACell* pCell, BrimDate2& value);
    static int time2Of(const XMLACell* pCell, BrimTime2& value);
    static int timestamp2Of(const XMLACell* pCell, BrimTimestamp2& value);

private:
    // The values kept beside the row's cell of the column (their table in *ppValues when asked),
    // or null when the cell is all there is.
    const XMLAElementValues::Value* keptValues(int nColumnIndex, size_t& nCount,
                                               const XMLAElementValues** ppValues) const;
};
