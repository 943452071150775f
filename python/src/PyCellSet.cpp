/*
 * Turns a dataset into Python lists and dicts: axes become hierarchies with a column for each
 * property, and cells become columns indexed by ordinal. The axis conversion is a free function
 * over a borrowed dataset, so the streaming classes can use it before any PyCellSet exists. Cell
 * columns take their length from the axes' tuple counts, not from the rows that arrived.
 */
#include "PyCellSet.h"

#include "PyColumns.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLAColumnInfo.h"

#include <string>

namespace py = pybind11;

namespace {

const char* const SLICER_AXIS = "SlicerAxis";

// "[Product].[MEMBER_CAPTION]" -> "MEMBER_CAPTION"; a name without the hierarchy as it is.
std::string propertyName(const XMLAColumnInfo& info) {
    // With hierarchy "Product" the prefix "[Product].[" has 11 characters. The 26-character name
    // in the example above then yields 26 - 11 - 1 = 14 characters from position 11.
    const std::string sPrefix = "[" + info.m_sHierarchyName + "].[";
    const std::string& sName = info.m_sName;
    // The size test comes first, so the closing bracket is not part of the prefix and the length
    // passed to substr cannot wrap below zero.
    if (sName.size() > sPrefix.size() && sName.compare(0, sPrefix.size(), sPrefix) == 0 && sName.back() == ']') {
        return sName.substr(sPrefix.size(), sName.size() - sPrefix.size() - 1);
    }
    return sName;
}

}  // namespace

py::list pyAxes(XMLADataset& dataset) {
    py::list axes;
    for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) {
        const XMLAEdgeInfo& edge = dataset.m_pEdgeInfo[nAxis];
        XMLARowset& rowset = dataset.m_pAxisRowsets[nAxis];
        const size_t nTuples = edge.m_nTupleCount;
        py::list hierarchies;
        // First rowset column of the current dimension. Dimensions of 2 and 3 columns take columns
        // 0-1 and 2-4.
        unsigned nColumn = 0;
        for (unsigned nDim = 0; nDim < edge.m_nDimensionCount; ++nDim) {
            const unsigned nColumns = edge.dimensionColumnCount(nDim);
            if (nColumns == 0) continue;
            py::dict properties;
            std::string sHierarchy;
            // The second bound stops at the rowset's end when the edge info counts more columns
            // than the rowset has.
            for (unsigned c = nColumn; c < nColumn + nColumns && c < rowset.columnCount(); ++c) {
                const XMLAColumnInfo& info = *rowset.getColumnInfo(static_cast<int>(c));
                sHierarchy = info.m_sHierarchyName;
                // A property name that repeats within the hierarchy replaces the earlier column.
                properties[py::str(propertyName(info))] =
                    pyColumn(nTuples, [&rowset, c](size_t nTuple) { return pyCellOf(rowset, nTuple, c); });
            }
            nColumn += nColumns;
            py::dict hierarchy;
            hierarchy["name"] = sHierarchy;
            hierarchy["properties"] = properties;
            hierarchies.append(hierarchy);
        }
        py::dict axis;
        axis["name"] = edge.m_sName;
        axis["tuples"] = nTuples;
        axis["hierarchies"] = hierarchies;
        axes.append(axis);
    }
    return axes;
}

size_t PyCellSet::cellCount() const {
    // Starts at 1, the neutral value of a product: axes of 3 and 4 tuples give 12 cells, no axes
    // give one, and an empty axis gives 0.
    size_t nCells = 1;
    for (unsigned nAxis = 0; nAxis < m_pDataset->m_nAxisCount; ++nAxis) {
        const XMLAEdgeInfo& edge = m_pDataset->m_pEdgeInfo[nAxis];
        if (edge.m_sName != SLICER_AXIS) nCells *= edge.m_nTupleCount;
    }
    return nCells;
}

py::list PyCellSet::cellProperties() const {
    py::list names;
    XMLARowset* pCells = m_pDataset->m_pCellRowset.get();
    for (unsigned c = 0; pCells != nullptr && c < pCells->columnCount(); ++c) {
        names.append(pCells->getColumnInfo(static_cast<int>(c))->m_sName);
    }
    return names;
}

py::dict PyCellSet::cellColumn(const std::string& sProperty) const {
    XMLARowset* pCells = m_pDataset->m_pCellRowset.get();
    // A missing cell rowset and an unknown property both end as -1, and so as the same KeyError.
    const int nColumn = pCells != nullptr ? pCells->getColumnIndex(I18NString(sProperty)) : -1;
    if (nColumn < 0) throw py::key_error(sProperty);
    const unsigned c = static_cast<unsigned>(nColumn);
    return pyColumn(cellCount(), [pCells, c](size_t nOrdinal) { return pyCellOf(*pCells, nOrdinal, c); });
}
