// The grids the quillet command prints a dataset through: as a pivot table (one or two
// axes: row headers from the row axis' members, column headers from the column axis, the slicer
// as a note), as its single value (no axes), or as one line per cell with its coordinates
// (three axes or more); the cells come from a CliCells.
#pragma once

#include "CliGrid.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class XMLADataset;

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

// The cells of an Execute answer as the dataset grids read them, by ordinal, each as it is shown.
class CliCells {
public:
    virtual ~CliCells() = default;
    // NULL for a cell the answer left out.
    virtual CliValue value(size_t nOrdinal) const = 0;
    // The ordinals below nLimit that hold a cell, ascending.
    virtual std::vector<size_t> ordinals(size_t nLimit) const = 0;
};

// What a cell shows: its formatted value when the server sent one and bFormatted asks for it
// (for people rather than programs), else its value.
CliValue cliShownValue(CliValue value, CliValue formatted, bool bFormatted);

// A dataset's grid. Its rows follow the cell ordinals, so that an answer can be printed while
// its cells arrive in ascending order: once a cell of some row came, the rows before it are
// complete.
class CliDatasetGrid : public CliGrid {
public:
    // The row that shows the cell of this ordinal; where the rows are known only at the
    // answer's end (one line per cell), 0 until then.
    virtual size_t rowOf(size_t nOrdinal) const = 0;
};

// The grid that shows the answer best, from the axes of a dataset (its cell rowset is not read)
// and the cells; valid while both live.
std::unique_ptr<CliDatasetGrid> makeDatasetGrid(XMLADataset& axes, const CliCells& cells, CliLabels eLabels);
