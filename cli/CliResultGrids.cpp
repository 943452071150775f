#include "CliResultGrids.h"

#include "CliRowsetJson.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/XMLARowset.h"

#include <string_view>
#include <vector>

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

constexpr std::string_view SLICER_AXIS = "SlicerAxis";

// An axis of the cell space: not the slicer, and handed over with its tuples (the dataset keeps
// the last axis without its array when the axis count was not the one expected).
bool isDataAxis(const XMLADataset& dataset, unsigned nAxis) {
    const XMLAEdgeInfo& edge = dataset.m_pEdgeInfo[nAxis];
    return edge.m_sName != SLICER_AXIS && (edge.m_nDimensionCount == 0 || dataset.m_pAxisRowsets[nAxis].columnCount() > 0);
}

// The cell of a rowset, or null for a row slot that holds no row (an empty cell) or no row.
const XMLACell* cellAt(XMLARowset& rowset, size_t nRow, int nColumn) {
    XMLAResultRow* pRow = nullptr;
    if (nColumn < 0 || rowset.getResultRow(static_cast<unsigned>(nRow), &pRow) == 0 || pRow == nullptr) return nullptr;
    return rowset.getRowColumn(static_cast<unsigned>(nRow), nColumn);
}

// One axis as the pivot reads it: per hierarchy its name and the column of its member captions
// (the unique name when the server sent no caption).
class CliAxis {
public:
    CliAxis(const XMLAEdgeInfo& edge, XMLARowset& rowset) : m_rowset(rowset), m_nTupleCount(edge.m_nTupleCount) {
        int nFirst = 0;
        for (unsigned nDim = 0; nDim < edge.m_nDimensionCount; ++nDim) {
            const int nCount = static_cast<int>(edge.dimensionColumnCount(nDim));
            m_vHierarchies.push_back(describeHierarchy(nFirst, nCount));
            nFirst += nCount;
        }
    }

    size_t tupleCount() const { return m_nTupleCount; }
    // An axis without tuples still spans one coordinate of the cell space.
    size_t span() const { return m_nTupleCount == 0 ? 1 : m_nTupleCount; }
    size_t hierarchyCount() const { return m_vHierarchies.size(); }
    const std::string& hierarchyName(size_t nHierarchy) const { return m_vHierarchies[nHierarchy].sName; }

    std::string caption(size_t nTuple, size_t nHierarchy) const {
        return CliValue::fromCell(cellAt(m_rowset, nTuple, m_vHierarchies[nHierarchy].nCaptionColumn)).sText;
    }
    // The captions of the tuple's members, joined.
    std::string tupleCaption(size_t nTuple) const {
        std::string sCaption;
        for (size_t h = 0; h < m_vHierarchies.size(); ++h) sCaption += (h > 0 ? " / " : "") + caption(nTuple, h);
        return sCaption;
    }

private:
    struct Hierarchy {
        std::string sName;
        int nCaptionColumn = -1;
    };

    Hierarchy describeHierarchy(int nFirst, int nCount) const {
        Hierarchy hierarchy;
        if (nCount == 0) return hierarchy;
        hierarchy.sName = m_rowset.getColumnInfo(nFirst)->m_sHierarchyName;
        hierarchy.nCaptionColumn = nFirst;
        int nUniqueName = -1;
        for (int c = nFirst; c < nFirst + nCount; ++c) {
            const std::string& sName = m_rowset.getColumnInfo(c)->m_sName;
            if (endsWith(sName, "MEMBER_CAPTION]") || sName == "Caption") {
                hierarchy.nCaptionColumn = c;
                return hierarchy;
            }
            if (nUniqueName < 0 && (endsWith(sName, "MEMBER_UNIQUE_NAME]") || sName == "UName")) nUniqueName = c;
        }
        if (nUniqueName >= 0) hierarchy.nCaptionColumn = nUniqueName;
        return hierarchy;
    }

    XMLARowset& m_rowset;
    size_t m_nTupleCount;
    std::vector<Hierarchy> m_vHierarchies;
};

// What the dataset grids share: the axes without the slicer, the slicer note and the cells.
class CliDatasetGrid : public CliGrid {
public:
    explicit CliDatasetGrid(XMLADataset& dataset) : m_cells(*dataset.m_pCellRowset) {
        for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) {
            const XMLAEdgeInfo& edge = dataset.m_pEdgeInfo[nAxis];
            XMLARowset& rowset = dataset.m_pAxisRowsets[nAxis];
            if (isDataAxis(dataset, nAxis)) {
                m_vAxes.emplace_back(edge, rowset);
            } else if (edge.m_sName == SLICER_AXIS && rowset.columnCount() > 0) {
                const CliAxis slicer(edge, rowset);
                if (slicer.hierarchyCount() > 0 && slicer.tupleCount() > 0) m_sSlicer = slicer.tupleCaption(0);
            }
        }
        m_nValueColumn = columnOf("VALUE", 0);
        m_nFormattedColumn = columnOf("FORMATTED_VALUE", -1);
    }

    std::vector<std::string> notes() const override {
        if (m_sSlicer.empty()) return {};
        return {"Slicer: " + m_sSlicer};
    }

protected:
    // The formatted value when the server sent one and it is asked for, else the value.
    CliValue cell(size_t nOrdinal, bool bFormatted) const {
        const XMLACell* pValue = cellAt(m_cells, nOrdinal, m_nValueColumn);
        const CliValue value = CliValue::fromCell(pValue);
        if (!bFormatted || value.eKind == CliValue::eError) return value;
        CliValue formatted = CliValue::fromCell(cellAt(m_cells, nOrdinal, m_nFormattedColumn));
        if (formatted.eKind != CliValue::eText || formatted.sText.empty()) return value;
        // A formatted number is still a number: the table aligns it as one.
        if (value.eKind == CliValue::eNumber) formatted.eKind = CliValue::eNumber;
        return formatted;
    }

    std::vector<CliAxis> m_vAxes;
    XMLARowset& m_cells;

private:
    int columnOf(const char* psName, int nFallback) const {
        const int nColumn = m_cells.getColumnIndex(I18NString(psName));
        return nColumn >= 0 ? nColumn : nFallback;
    }

    std::string m_sSlicer;
    int m_nValueColumn = 0;
    int m_nFormattedColumn = -1;
};

// No axes: the one value.
class CliSingleValueGrid : public CliDatasetGrid {
public:
    CliSingleValueGrid(XMLADataset& dataset, bool bFormatted) : CliDatasetGrid(dataset), m_bFormatted(bFormatted) {}
    size_t columnCount() const override { return 1; }
    std::string header(size_t) const override { return "Value"; }
    size_t rowCount() const override { return 1; }
    CliValue value(size_t, size_t) const override { return cell(0, m_bFormatted); }

private:
    bool m_bFormatted;
};

// One or two axes: axis 0 across, axis 1 down with one header column per hierarchy. Values are
// the server's formatted ones when it sent them, unless raw values are asked for.
class CliPivotGrid : public CliDatasetGrid {
public:
    CliPivotGrid(XMLADataset& dataset, bool bFormatted) : CliDatasetGrid(dataset), m_bFormatted(bFormatted) {}

    size_t columnCount() const override { return headerColumnCount() + columns().tupleCount(); }
    size_t headerColumnCount() const override { return m_vAxes.size() > 1 ? rows().hierarchyCount() : 0; }
    std::string header(size_t nColumn) const override {
        const size_t nHeaders = headerColumnCount();
        if (nColumn < nHeaders) return rows().hierarchyName(nColumn);
        return columns().tupleCaption(nColumn - nHeaders);
    }
    size_t rowCount() const override { return m_vAxes.size() > 1 ? rows().tupleCount() : 1; }
    CliValue value(size_t nRow, size_t nColumn) const override {
        const size_t nHeaders = headerColumnCount();
        if (nColumn < nHeaders) return CliValue::text(rows().caption(nRow, nColumn));
        return cell(nColumn - nHeaders + nRow * columns().span(), m_bFormatted);
    }

private:
    const CliAxis& columns() const { return m_vAxes[0]; }
    const CliAxis& rows() const { return m_vAxes[1]; }

    bool m_bFormatted;
};

// Three axes or more: one line per cell that holds something, its coordinates first.
class CliCellListGrid : public CliDatasetGrid {
public:
    CliCellListGrid(XMLADataset& dataset, bool bFormatted) : CliDatasetGrid(dataset), m_bFormatted(bFormatted) {
        size_t nSpace = 1;
        for (const CliAxis& axis : m_vAxes) nSpace *= axis.span();
        for (size_t nOrdinal = 0; nOrdinal < nSpace && nOrdinal < m_cells.rowCount(); ++nOrdinal) {
            XMLAResultRow* pRow = nullptr;
            if (m_cells.getResultRow(static_cast<unsigned>(nOrdinal), &pRow) != 0 && pRow != nullptr) {
                m_vOrdinals.push_back(nOrdinal);
            }
        }
    }

    size_t columnCount() const override { return m_vAxes.size() + 1; }
    size_t headerColumnCount() const override { return m_vAxes.size(); }
    std::string header(size_t nColumn) const override {
        return nColumn < m_vAxes.size() ? "Axis" + std::to_string(nColumn) : "Value";
    }
    size_t rowCount() const override { return m_vOrdinals.size(); }
    CliValue value(size_t nRow, size_t nColumn) const override {
        size_t nOrdinal = m_vOrdinals[nRow];
        if (nColumn == m_vAxes.size()) return cell(nOrdinal, m_bFormatted);
        for (size_t a = 0; a < nColumn; ++a) nOrdinal /= m_vAxes[a].span();
        return CliValue::text(m_vAxes[nColumn].tupleCaption(nOrdinal % m_vAxes[nColumn].span()));
    }

private:
    bool m_bFormatted;
    std::vector<size_t> m_vOrdinals;
};

}  // namespace

size_t CliRowsetGrid::columnCount() const { return m_rowset.columnCount(); }

std::string CliRowsetGrid::header(size_t nColumn) const {
    return m_rowset.getColumnInfo(static_cast<int>(nColumn))->m_sName;
}

size_t CliRowsetGrid::rowCount() const { return m_rowset.rowCount(); }

CliValue CliRowsetGrid::value(size_t nRow, size_t nColumn) const {
    return CliValue::fromCell(cellAt(m_rowset, nRow, static_cast<int>(nColumn)));
}

std::string CliRowsetGrid::json(size_t nRow, size_t nColumn) const {
    // Finding the cell puts the rowset's cursor on its row, where the column's values are read.
    if (cellAt(m_rowset, nRow, static_cast<int>(nColumn)) == nullptr) return std::string();
    return columnValuesJson(m_rowset, static_cast<int>(nColumn));
}

std::unique_ptr<CliGrid> makeDatasetGrid(XMLADataset& dataset, bool bFormatted) {
    size_t nAxes = 0;
    for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) {
        if (isDataAxis(dataset, nAxis)) ++nAxes;
    }
    if (nAxes == 0) return std::make_unique<CliSingleValueGrid>(dataset, bFormatted);
    if (nAxes <= 2) return std::make_unique<CliPivotGrid>(dataset, bFormatted);
    return std::make_unique<CliCellListGrid>(dataset, bFormatted);
}
