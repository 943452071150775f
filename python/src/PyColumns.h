// Columns of a rowset as NumPy arrays, for the Python module's DataFrames: one array per column,
// typed by what the column's cells hold (float64 with NaN for NULL, int64 with a mask, bool, or
// objects: str, datetime, date, time, None), filled in C++ rather than by a Python loop.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <functional>

class XMLACell;
class XMLARowset;

// The cell of a column at a position, or null where the position has none (a row the server
// left out, a row without that column, NULL). Answered for positions 0 .. nCount-1.
using PyCellAt = std::function<const XMLACell*(size_t nPosition)>;

// A column as {"values": array, "mask": bool array or None}: the mask is set for an integer
// column with missing values, whose values array then holds 0 there (pandas' nullable Int64).
pybind11::dict pyColumn(size_t nCount, const PyCellAt& cellAt);

// The value of one cell as a Python object: None, int, float, str, datetime, date or time.
pybind11::object pyCellValue(const XMLACell* pCell);

// The cell at a row and column of a rowset; null where the row or its column is missing.
const XMLACell* pyCellOf(XMLARowset& rowset, size_t nRow, unsigned nColumn);

// A rowset's columns in order, as {"names": [...], "columns": [pyColumn, ...]}.
pybind11::dict pyRowsetColumns(XMLARowset& rowset);
