// XMLADataset: the multidimensional result of an Execute that the connector hands to the host.
// Per axis it holds an XMLAEdgeInfo (tuple count, hierarchies and the columns each contributes
// to the axis' tuple rows) and an XMLARowset over the axis' tuples; one more rowset reads the
// cells by cell ordinal. It is filled once from a parsed XMLAExecuteResponseHandler, whose
// result arrays it takes over, and then no longer depends on the handler. Its string
// internaliser lets the host keep one shared copy of each distinct string (member names, for
// instance) and compare them by address. Hosts read the fields directly.
#pragma once

#include "quillet/platform/base/I18NString.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/results/XMLARowset.h"

#include <map>
#include <memory>
#include <string>

class XMLAExecuteResponseHandler;

class QUILLET_API XMLAEdgeInfo {
public:
    // Reads the axis' tuple count and hierarchy column counts from the handler, before the
    // axis array is handed over.
    void init(unsigned nAxis, XMLAExecuteResponseHandler* pExecuteResponseHandler);
    // The columns hierarchy nDim contributes; 0 for a hierarchy the axis does not have.
    unsigned dimensionColumnCount(unsigned nDim) const;

    unsigned m_nDimensionCount = 0;
    // One entry per hierarchy; null when the axis has none. The tuple rows hold the
    // hierarchies' columns one hierarchy after another, in this order.
    std::unique_ptr<unsigned[]> m_pDimensionNumColumns;
    unsigned m_nTupleCount = 0;
    // The axis' name as the answer declared it: "Axis0", "Axis1", ... or "SlicerAxis".
    std::string m_sName;
};

class QUILLET_API XMLADataset {
public:
    XMLADataset();
    ~XMLADataset();
    XMLADataset(const XMLADataset&) = delete;
    XMLADataset& operator=(const XMLADataset&) = delete;

    // Takes the handler's cell array and axis arrays. When expectedAxisCount is non-zero and
    // differs from the axis count, the last axis' rowset stays without an array (its array is
    // freed with the handler). Called once, after the handler passed the fault checks.
    void init(XMLAExecuteResponseHandler* pExecuteResponseHandler, unsigned expectedAxisCount);
    // The axes alone, as init takes them, for a dataset receiver while the cells are still to
    // come: the cell rowset stays null.
    void initAxes(XMLAExecuteResponseHandler* pExecuteResponseHandler, unsigned expectedAxisCount);

    // The dataset's own copy of s, the same pointer for equal strings, valid while the dataset
    // lives. A new string gets the next identifier, counting from 1.
    const I18NString* internalise(const I18NString& s);
    // The identifier of s, or -1 when s has not been internalised.
    long internalisedId(const I18NString& s) const;
    long getInternaliserSize() const { return m_nInternaliserSize; }

    // Axes, the slicer included when it was returned.
    unsigned m_nAxisCount = 0;
    // The answer had a slicer axis that was left out.
    int m_bSlicerOmitted = 0;
    // m_nAxisCount entries each, in axis order; null without axes.
    std::unique_ptr<XMLAEdgeInfo[]> m_pEdgeInfo;
    std::unique_ptr<XMLARowset[]> m_pAxisRowsets;
    // Rows are cell ordinals, columns the cell properties.
    std::unique_ptr<XMLARowset> m_pCellRowset;
    long m_nInternaliserSize = 0;
    std::map<I18NString, long> m_mInternaliser;
};
