// The grids the quillet command prints results through: a rowset as it is (Discover answers),
// and a dataset as a pivot table (one or two axes: row headers from the row axis' captions,
// column headers from the column axis, the slicer as a note), as its single value (no axes), or
// as one line per cell with its coordinates (three axes or more).
#pragma once

#include "CliGrid.h"

#include <memory>

class XMLADataset;
class XMLARowset;

class CliRowsetGrid : public CliGrid {
public:
    explicit CliRowsetGrid(XMLARowset& rowset) : m_rowset(rowset) {}
    size_t columnCount() const override;
    std::string header(size_t nColumn) const override;
    size_t rowCount() const override;
    CliValue value(size_t nRow, size_t nColumn) const override;
    std::string json(size_t nRow, size_t nColumn) const override;

private:
    XMLARowset& m_rowset;
};

// The grid that shows the dataset best, valid while the dataset lives. bFormatted prefers the
// server's formatted values to the raw ones (for people rather than programs).
std::unique_ptr<CliGrid> makeDatasetGrid(XMLADataset& dataset, bool bFormatted);
