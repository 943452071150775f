// XMLARowset: the object a host receives for every tabular result: a Discover or Prepare answer,
// each axis of an Execute dataset and the dataset's cells. It owns one XMLAResultArray and adds
// a forward cursor over its rows; the typed accessors of XMLARowCells read the current row, and
// those named FromRowColumn read a given row, moving the cursor there, in one call.
#pragma once

#include "quillet/platform/base/BrimDateTypes.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/results/XMLARowCells.h"

#include <cstdint>
#include <memory>

class I18NString;
class XMLACell;
class XMLAColumnInfo;
class XMLAResultArray;
class XMLAResultRow;

class QUILLET_API XMLARowset : public XMLARowCells {
public:
    XMLARowset();
    // Takes ownership of the array.
    explicit XMLARowset(XMLAResultArray* pResultArray);
    ~XMLARowset() override;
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
    XMLACell* getColumn(int nColumnIndex) override;
    // setRow, then getColumn; null when setRow answers 0.
    XMLACell* getRowColumn(unsigned nRowIndex, int nColumnIndex);
    // 0 without an array (ppResultRow untouched), else the array's getRow.
    int getResultRow(unsigned nRowIndex, XMLAResultRow** ppResultRow);

    int getColumnIndex(const I18NString& sColumnName) const;
    XMLAColumnInfo* getColumnInfo(int nColumnIndex);
    unsigned columnCount() const;
    unsigned rowCount() const;

    // setRow, then the typed accessor of XMLARowCells; the empty answer when setRow answers 0.
    int stringFromRowColumn(unsigned nRowIndex, int nColumnIndex, I18NString& sValue);
    int32_t int32FromRowColumn(unsigned nRowIndex, int nColumnIndex);
    int64_t int64FromRowColumn(unsigned nRowIndex, int nColumnIndex);
    float float32FromRowColumn(unsigned nRowIndex, int nColumnIndex);
    double float64FromRowColumn(unsigned nRowIndex, int nColumnIndex);
    int date2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimDate2& value);
    int time2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimTime2& value);
    int timestamp2FromRowColumn(unsigned nRowIndex, int nColumnIndex, BrimTimestamp2& value);

protected:
    const XMLAElementValues* elementValues(unsigned& nRow) const override;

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
