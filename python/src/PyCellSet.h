// The answer of an Execute as the Python module hands it over: the dataset, with its axes as
// member tables and its cells as NumPy columns by cell ordinal (see PyColumns.h). quillet's
// CellSet (Python) builds tuples, members and DataFrames from these.
#pragma once

#include "quillet/results/XMLADataset.h"

#include <pybind11/pybind11.h>

#include <memory>

// The axes of a dataset as PyCellSet::axes gives them.
pybind11::list pyAxes(XMLADataset& dataset);

class PyCellSet {
public:
    explicit PyCellSet(std::unique_ptr<XMLADataset> pDataset) : m_pDataset(std::move(pDataset)) {}

    // The axes in order, the slicer last when the server sent one, each as
    // {"name": "Axis0", "tuples": n, "hierarchies": [{"name": ..., "properties": {name: column}}]}
    // where every column is a pyColumn over the axis' tuples.
    pybind11::list axes() const { return pyAxes(*m_pDataset); }
    // The number of cells: the product of the tuple counts of the axes before the slicer.
    size_t cellCount() const;
    // The cell properties the answer has ("VALUE", "FORMATTED_VALUE", ...).
    pybind11::list cellProperties() const;
    // One cell property as a pyColumn over cell ordinals 0 .. cellCount()-1; a cell the server
    // left out is missing there. KeyError for a property the answer does not have.
    pybind11::dict cellColumn(const std::string& sProperty) const;

private:
    std::unique_ptr<XMLADataset> m_pDataset;
};
