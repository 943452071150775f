#include "CliResultGrids.h"


#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/results/XMLARowset.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

constexpr std::string_view SLICER_AXIS = "SlicerAxis";

// The cell of a rowset, or null for a row slot that holds no row (an empty cell) or no row.
const XMLACell* cellAt(XMLARowset& rowset, size_t nRow, int nColumn) {
    XMLAResultRow* pRow = nullptr;
    if (nColumn < 0 || rowset.getResultRow(static_cast<unsigned>(nRow), &pRow) == 0 || pRow == nullptr) return nullptr;
    return rowset.getRowColumn(static_cast<unsigned>(nRow), nColumn);
}

// One axis as the pivot reads it: per hierarchy its name and the columns of its members'
// captions and unique names, and how its members are labelled.
class CliAxis {
public:
    CliAxis(const XMLAEdgeInfo& edge, XMLARowset& rowset, CliLabels eLabels)
        : m_rowset(rowset), m_nTupleCount(edge.m_nTupleCount), m_eLabels(eLabels) {
        int nFirst = 0;
        for (unsigned nDim = 0; nDim < edge.m_nDimensionCount; ++nDim) {
            const int nCount = static_cast<int>(edge.dimensionColumnCount(nDim));
            m_vHierarchies.push_back(describeHierarchy(nFirst, nCount));
            nFirst += nCount;
        }
        if (eLabels == CliLabels::eAuto) findRepeatedCaptions();
    }

    size_t tupleCount() const { return m_nTupleCount; }
    // An axis without tuples still spans one coordinate of the cell space.
    size_t span() const { return m_nTupleCount == 0 ? 1 : m_nTupleCount; }
    size_t hierarchyCount() const { return m_vHierarchies.size(); }
    const std::string& hierarchyName(size_t nHierarchy) const { return m_vHierarchies[nHierarchy].sName; }

    std::string label(size_t nTuple, size_t nHierarchy) const {
        const Hierarchy& hierarchy = m_vHierarchies[nHierarchy];
        const std::string sCaption = text(nTuple, hierarchy.nCaptionColumn);
        const std::string sUnique = text(nTuple, hierarchy.nUniqueColumn);
        if (hierarchy.nCaptionColumn < 0 || hierarchy.nUniqueColumn < 0) return hierarchy.nCaptionColumn < 0 ? sUnique : sCaption;
        switch (m_eLabels) {
            case CliLabels::eUnique:
                return sUnique;
            case CliLabels::eBoth:
                return sCaption + " (" + sUnique + ")";
            case CliLabels::eAuto:
                return hierarchy.repeatedCaptions.count(sCaption) != 0 ? sUnique : sCaption;
            case CliLabels::eCaption:
                break;
        }
        return sCaption;
    }
    // The labels of the tuple's members, joined.
    std::string tupleLabel(size_t nTuple) const {
        std::string sLabel;
        for (size_t h = 0; h < m_vHierarchies.size(); ++h) sLabel += (h > 0 ? " / " : "") + label(nTuple, h);
        return sLabel;
    }

private:
    struct Hierarchy {
        std::string sName;
        int nCaptionColumn = -1;
        int nUniqueColumn = -1;
        // Captions that more than one member of the axis shows (Q1 of each year).
        std::set<std::string> repeatedCaptions;
    };

    std::string text(size_t nTuple, int nColumn) const {
        return nColumn < 0 ? std::string() : CliValue::fromCell(cellAt(m_rowset, nTuple, nColumn)).sText;
    }

    Hierarchy describeHierarchy(int nFirst, int nCount) const {
        Hierarchy hierarchy;
        if (nCount == 0) return hierarchy;
        hierarchy.sName = m_rowset.getColumnInfo(nFirst)->m_sHierarchyName;
        for (int c = nFirst; c < nFirst + nCount; ++c) {
            const std::string& sName = m_rowset.getColumnInfo(c)->m_sName;
            if (hierarchy.nCaptionColumn < 0 && (endsWith(sName, "MEMBER_CAPTION]") || sName == "Caption")) {
                hierarchy.nCaptionColumn = c;
            }
            if (hierarchy.nUniqueColumn < 0 && (endsWith(sName, "MEMBER_UNIQUE_NAME]") || sName == "UName")) {
                hierarchy.nUniqueColumn = c;
            }
        }
        // Neither: the first property the server sent stands for the member.
        if (hierarchy.nCaptionColumn < 0 && hierarchy.nUniqueColumn < 0) hierarchy.nCaptionColumn = nFirst;
        return hierarchy;
    }

    void findRepeatedCaptions() {
        for (Hierarchy& hierarchy : m_vHierarchies) {
            if (hierarchy.nCaptionColumn < 0 || hierarchy.nUniqueColumn < 0) continue;
            std::map<std::string, std::string> mUniqueOfCaption;
            for (size_t t = 0; t < m_nTupleCount; ++t) {
                const std::string sCaption = text(t, hierarchy.nCaptionColumn);
                const std::string sUnique = text(t, hierarchy.nUniqueColumn);
                const auto inserted = mUniqueOfCaption.emplace(sCaption, sUnique);
                if (!inserted.second && inserted.first->second != sUnique) hierarchy.repeatedCaptions.insert(sCaption);
            }
        }
    }

    XMLARowset& m_rowset;
    size_t m_nTupleCount;
    CliLabels m_eLabels;
    std::vector<Hierarchy> m_vHierarchies;
};

// What the dataset grids share: the axes without the slicer, the slicer note and the cells.
class CliAxesGrid : public CliDatasetGrid {
public:
    CliAxesGrid(XMLADataset& axes, const CliCells& cells, CliLabels eLabels) : m_cells(cells) {
        for (unsigned nAxis = 0; nAxis < axes.m_nAxisCount; ++nAxis) {
            const XMLAEdgeInfo& edge = axes.m_pEdgeInfo[nAxis];
            XMLARowset& rowset = axes.m_pAxisRowsets[nAxis];
            if (cliIsDataAxis(axes, nAxis)) {
                m_vAxes.emplace_back(edge, rowset, eLabels);
            } else if (edge.m_sName == SLICER_AXIS && rowset.columnCount() > 0) {
                const CliAxis slicer(edge, rowset, eLabels);
                if (slicer.hierarchyCount() > 0 && slicer.tupleCount() > 0) m_sSlicer = slicer.tupleLabel(0);
            }
        }
    }

    std::vector<std::string> notes() const override {
        if (m_sSlicer.empty()) return {};
        return {"Slicer: " + m_sSlicer};
    }

protected:
    std::vector<CliAxis> m_vAxes;
    const CliCells& m_cells;

private:
    std::string m_sSlicer;
};

// No axes: the one value.
class CliSingleValueGrid : public CliAxesGrid {
public:
    using CliAxesGrid::CliAxesGrid;
    size_t columnCount() const override { return 1; }
    std::string header(size_t) const override { return "Value"; }
    size_t rowCount() const override { return 1; }
    CliValue value(size_t, size_t) const override { return m_cells.value(0); }
    size_t rowOf(size_t) const override { return 0; }
};

// One or two axes: axis 0 across, axis 1 down with one header column per hierarchy.
class CliPivotGrid : public CliAxesGrid {
public:
    using CliAxesGrid::CliAxesGrid;

    size_t columnCount() const override { return headerColumnCount() + columns().tupleCount(); }
    size_t headerColumnCount() const override { return m_vAxes.size() > 1 ? rows().hierarchyCount() : 0; }
    std::string header(size_t nColumn) const override {
        const size_t nHeaders = headerColumnCount();
        if (nColumn < nHeaders) return rows().hierarchyName(nColumn);
        return columns().tupleLabel(nColumn - nHeaders);
    }
    size_t rowCount() const override { return m_vAxes.size() > 1 ? rows().tupleCount() : 1; }
    CliValue value(size_t nRow, size_t nColumn) const override {
        const size_t nHeaders = headerColumnCount();
        if (nColumn < nHeaders) return CliValue::text(rows().label(nRow, nColumn));
        return m_cells.value(nColumn - nHeaders + nRow * columns().span());
    }
    size_t rowOf(size_t nOrdinal) const override { return std::min(rowCount(), nOrdinal / columns().span()); }

private:
    const CliAxis& columns() const { return m_vAxes[0]; }
    const CliAxis& rows() const { return m_vAxes[1]; }
};

// Three axes or more: one line per cell that holds something, its coordinates first. Which
// cells those are is known only once every cell is in: these rows wait for the answer's end.
class CliCellListGrid : public CliAxesGrid {
public:
    using CliAxesGrid::CliAxesGrid;

    size_t columnCount() const override { return m_vAxes.size() + 1; }
    size_t headerColumnCount() const override { return m_vAxes.size(); }
    std::string header(size_t nColumn) const override {
        return nColumn < m_vAxes.size() ? "Axis" + std::to_string(nColumn) : "Value";
    }
    size_t rowCount() const override { return ordinals().size(); }
    CliValue value(size_t nRow, size_t nColumn) const override {
        size_t nOrdinal = ordinals()[nRow];
        if (nColumn == m_vAxes.size()) return m_cells.value(nOrdinal);
        for (size_t a = 0; a < nColumn; ++a) nOrdinal /= m_vAxes[a].span();
        return CliValue::text(m_vAxes[nColumn].tupleLabel(nOrdinal % m_vAxes[nColumn].span()));
    }
    // Until the rows are counted every cell is taken for the first row's, which is never
    // complete before the end.
    size_t rowOf(size_t nOrdinal) const override {
        if (!m_bCounted) return 0;
        return static_cast<size_t>(std::lower_bound(m_vOrdinals.begin(), m_vOrdinals.end(), nOrdinal) - m_vOrdinals.begin());
    }

private:
    // Counted when the rows are first asked for, which is after the answer's end.
    const std::vector<size_t>& ordinals() const {
        if (!m_bCounted) {
            size_t nSpace = 1;
            for (const CliAxis& axis : m_vAxes) nSpace *= axis.span();
            m_vOrdinals = m_cells.ordinals(nSpace);
            m_bCounted = true;
        }
        return m_vOrdinals;
    }

    mutable std::vector<size_t> m_vOrdinals;
    mutable bool m_bCounted = false;
};

}  // namespace

// The dataset keeps the last axis without its array when the axis count was not the one expected.
bool cliIsDataAxis(const XMLADataset& dataset, unsigned nAxis) {
    const XMLAEdgeInfo& edge = dataset.m_pEdgeInfo[nAxis];
    return edge.m_sName != SLICER_AXIS && (edge.m_nDimensionCount == 0 || dataset.m_pAxisRowsets[nAxis].columnCount() > 0);
}

size_t cliSlicerMemberCount(const XMLADataset& dataset) {
    for (unsigned nAxis = 0; nAxis < dataset.m_nAxisCount; ++nAxis) {
        const XMLAEdgeInfo& edge = dataset.m_pEdgeInfo[nAxis];
        if (edge.m_sName == SLICER_AXIS && edge.m_nTupleCount > 0) return edge.m_nDimensionCount;
    }
    return 0;
}

const std::map<std::string, CliLabels>& cliLabelNames() {
    static const std::map<std::string, CliLabels> s_mNames = {
        {"caption", CliLabels::eCaption}, {"unique", CliLabels::eUnique}, {"both", CliLabels::eBoth}};
    return s_mNames;
}

CliValue cliShownValue(CliValue value, CliValue formatted, bool bFormatted) {
    if (!bFormatted || value.eKind == CliValue::eError) return value;
    if (formatted.eKind != CliValue::eText || formatted.sText.empty()) return value;
    // A formatted number is still a number: the table aligns it as one.
    if (value.eKind == CliValue::eNumber) formatted.eKind = CliValue::eNumber;
    return formatted;
}

std::unique_ptr<CliDatasetGrid> makeDatasetGrid(XMLADataset& axes, const CliCells& cells, CliLabels eLabels) {
    size_t nAxes = 0;
    for (unsigned nAxis = 0; nAxis < axes.m_nAxisCount; ++nAxis) {
        if (cliIsDataAxis(axes, nAxis)) ++nAxes;
    }
    if (nAxes == 0) return std::make_unique<CliSingleValueGrid>(axes, cells, eLabels);
    if (nAxes <= 2) return std::make_unique<CliPivotGrid>(axes, cells, eLabels);
    return std::make_unique<CliCellListGrid>(axes, cells, eLabels);
}
