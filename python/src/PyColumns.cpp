/*
 * Turns cells into Python values and whole rowsets into columns that NumPy can hold. Each column
 * is read in two passes: the first looks at the cells to pick a storage kind, the second fills an
 * array or list of that kind. Missing rows, missing columns and NULL cells are folded into one
 * null pointer early, so the later steps test for a single case. Everything here creates Python
 * objects, so callers must hold the GIL.
 */
#include "PyColumns.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/XMLARowset.h"

#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <string>

namespace py = pybind11;

namespace {

enum class Kind { eEmpty, eFloat, eInteger, eObject };

bool isInteger(BrimDBDatatype eType) { return eType == brimDTypeInt32 || eType == brimDTypeInt64; }
bool isFloat(BrimDBDatatype eType) { return eType == brimDTypeFloat || eType == brimDTypeDouble; }

const XMLACell* valueCell(const XMLACell* pCell) {
    return pCell == nullptr || pCell->isNull() != 0 ? nullptr : pCell;
}

// The narrowest array kind that holds every cell of the column: integers stay integers unless a
// float joins them; anything else (text, dates, error cells) makes objects.
Kind kindOf(size_t nCount, const PyCellAt& cellAt, bool& bMissing) {
    // The kind only widens: 1, NULL, 2.5 goes from eInteger to eFloat with bMissing set, and a
    // later integer leaves it at eFloat. It stays eEmpty when there are no cells or none has a
    // value.
    Kind eKind = Kind::eEmpty;
    bMissing = false;
    for (size_t i = 0; i < nCount; ++i) {
        const XMLACell* pCell = valueCell(cellAt(i));
        if (pCell == nullptr) {
            bMissing = true;
            continue;
        }
        const BrimDBDatatype eType = pCell->getType();
        // A decimal beyond a double's precision stays exact, as a decimal.Decimal.
        if (pCell->isError() != 0 || pCell->hasDecimalText() != 0 || (!isInteger(eType) && !isFloat(eType))) {
            // Leaving here means later cells are not looked at, so bMissing may be incomplete.
            // That does no harm, as pyColumn reads it for integer columns alone.
            return Kind::eObject;
        }
        if (isFloat(eType)) {
            eKind = Kind::eFloat;
        } else if (eKind == Kind::eEmpty) {
            eKind = Kind::eInteger;
        }
    }
    return eKind;
}

// Python's date takes the years 1 to 9999 and raises ValueError outside them, which reaches the
// caller as a C++ exception and ends the whole column.
py::object dateObject(const BrimDate2& date) {
    return py::module_::import("datetime").attr("date")(date.year, date.month, date.day);
}

}  // namespace

py::object pyCellValue(const XMLACell* pCell) {
    pCell = valueCell(pCell);
    if (pCell == nullptr) return py::none();
    // Tested before the type, so an error cell never reaches the switch. The CellError is returned
    // as a value, not raised, and one bad cell leaves the rest of the column readable.
    if (pCell->isError() != 0) {
        return py::module_::import("quillet.errors").attr("CellError")(pCell->getInt32Value());
    }
    switch (pCell->getType()) {
        case brimDTypeInt32:
        case brimDTypeInt64:
            return py::int_(pCell->getInt64Value());
        case brimDTypeFloat:
        case brimDTypeDouble:
            // kindOf makes the same hasDecimalText test to choose a list for the column; the two
            // must agree, or a Decimal would have to fit into an array of doubles.
            if (pCell->hasDecimalText() != 0) {
                std::string sText;
                pCell->getString(sText);
                return py::module_::import("decimal").attr("Decimal")(sText);
            }
            return py::float_(pCell->getFloat64Value());
        case brimDTypeDate: {
            BrimDate2 date;
            pCell->getDate2Value(date);
            return dateObject(date);
        }
        case brimDTypeTime: {
            BrimTime2 time;
            pCell->getTime2Value(time);
            // Python's fourth argument is in microseconds, so the fraction counts as milliseconds:
            // 250 becomes 250000. The datetime case below does the same.
            return py::module_::import("datetime").attr("time")(time.hour, time.minute, time.second,
                                                                time.fraction * 1000);
        }
        case brimDTypeDateTime: {
            BrimTimestamp2 stamp;
            pCell->getTimestamp2Value(stamp);
            return py::module_::import("datetime").attr("datetime")(stamp.year, stamp.month, stamp.day, stamp.hour,
                                                                    stamp.minute, stamp.second,
                                                                    stamp.fraction * 1000);
        }
        default: {
            std::string sText;
            pCell->getString(sText);
            return py::str(sText);
        }
    }
}

py::dict pyColumn(size_t nCount, const PyCellAt& cellAt) {
    bool bMissing = false;
    // cellAt is asked for each position again when the values are filled in, so it must give the
    // same cells both times; the fill loops rely on the kind found here and don't check types
    // again.
    const Kind eKind = kindOf(nCount, cellAt, bMissing);
    py::dict column;
    column["mask"] = py::none();
    // A column with rows but no value at all becomes an array of NaN. With nCount 0 the kind is
    // eEmpty too, but the last branch takes it and gives an empty list.
    if (eKind == Kind::eFloat || (eKind == Kind::eEmpty && nCount > 0)) {
        py::array_t<double> values(static_cast<py::ssize_t>(nCount));
        double* pValues = values.mutable_data();
        for (size_t i = 0; i < nCount; ++i) {
            const XMLACell* pCell = valueCell(cellAt(i));
            pValues[i] = pCell != nullptr ? pCell->getFloat64Value() : std::numeric_limits<double>::quiet_NaN();
        }
        column["values"] = values;
    } else if (eKind == Kind::eInteger) {
        py::array_t<int64_t> values(static_cast<py::ssize_t>(nCount));
        // The mask is filled along with the values but handed out only if something is missing: 7,
        // NULL, 9 gives the values 7, 0, 9 and the mask false, true, false, while 7, 8, 9 leaves
        // it None.
        py::array_t<bool> mask(static_cast<py::ssize_t>(nCount));
        int64_t* pValues = values.mutable_data();
        bool* pMask = mask.mutable_data();
        for (size_t i = 0; i < nCount; ++i) {
            const XMLACell* pCell = valueCell(cellAt(i));
            pValues[i] = pCell != nullptr ? pCell->getInt64Value() : 0;
            pMask[i] = pCell == nullptr;
        }
        column["values"] = values;
        if (bMissing) column["mask"] = mask;
    } else {
        py::list values(nCount);
        for (size_t i = 0; i < nCount; ++i) values[i] = pyCellValue(cellAt(i));
        column["values"] = values;
    }
    return column;
}

const XMLACell* pyCellOf(XMLARowset& rowset, size_t nRow, unsigned nColumn) {
    XMLAResultRow* pRow = nullptr;
    // A row may hold fewer columns than the rowset, so its own count is checked before getColumn
    // is asked.
    if (rowset.getResultRow(static_cast<unsigned>(nRow), &pRow) == 0 || pRow == nullptr ||
        nColumn >= pRow->columnCount()) {
        return nullptr;
    }
    return pRow->getColumn(nColumn);
}

py::dict pyRowsetColumns(XMLARowset& rowset) {
    py::list names;
    py::list columns;
    const unsigned nRows = rowset.rowCount();
    for (unsigned nColumn = 0; nColumn < rowset.columnCount(); ++nColumn) {
        names.append(rowset.getColumnInfo(static_cast<int>(nColumn))->m_sName);
        // The lambda's reference to the rowset is used only during this pyColumn call, which
        // copies the cell values out, so the rowset may be freed once the result is built.
        columns.append(pyColumn(nRows, [&rowset, nColumn](size_t nRow) { return pyCellOf(rowset, nRow, nColumn); }));
    }
    py::dict result;
    result["names"] = names;
    result["columns"] = columns;
    return result;
}
