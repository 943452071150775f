// The grids the quillet command prints results through: a rowset as it is (Discover answers,
// the standard columns' values in their types), and a dataset as a pivot table (one or two
// axes: row headers from the row axis' members, column headers from the column axis, the slicer
// as a note), as its single value (no axes), or as one line per cell with its coordinates
// (three axes or more).
#pragma once

#include "CliGrid.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class XMLADataset;
class XMLARowset;

class CliRowsetGrid : public CliGrid {
public:
    explicit CliRowsetGrid(XMLARowset& rowset);
    size_t columnCount() const override;
    std::string header(size_t nColumn) const override;
    size_t rowCount() const override;
    CliValue value(size_t nRow, size_t nColumn) const override;

private:
    XMLARowset& m_rowset;
    // Booleans and numbers in the columns the schema rowsets define as such.
    std::vector<CliValue::Kind> m_vColumnKinds;
};

// An axis of the cell space: not the slicer, and handed over with its tuples.
bool cliIsDataAxis(const XMLADataset& dataset, unsigned nAxis);
// The members the slicer holds; 0 without one.
size_t cliSlicerMemberCount(const XMLADataset& dataset);

// How the members of the axes are labelled: by caption, by unique name, by both
// ("Q1 ([Time].[2024].[Q1])"), or by caption save where an axis shows a caption for more than
// one member (Q1 of each year): those show their unique names.
enum class CliLabels { eAuto, eCaption, eUnique, eBoth };

// caption, unique and both, as --labels takes them.
const std::map<std::string, CliLabels>& cliLabelNames();

// The grid that shows the dataset best, valid while the dataset lives. bFormatted prefers the
// server's formatted values to the raw ones (for people rather than programs).
std::unique_ptr<CliGrid> makeDatasetGrid(XMLADataset& dataset, bool bFormatted, CliLabels eLabels);
