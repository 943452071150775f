// The Execute handler reading OlapInfo: the axes, hierarchies and cell properties an answer
// declares, which become the columns of the axis and cell arrays, and their defaults.
#include "quillet/parsing/XMLAExecuteResponse.h"

#include "quillet/parsing/internal/XMLAExecuteShared.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLAResultArray.h"

#include <cstring>
#include <exception>

// Adds the axis in document order, which gives it the number the later accessors use, and enters
// it by name for startAxis to find.
void XMLAExecuteResponseHandler::declareAxis() {
    m_eState = InAxisInfo;
    const char* psName = getAttribute(NameSlot);
    if (psName == nullptr)
        errorMissingAttribute(m_names.m_name.m_sText.c_str(), m_names.m_sAxisInfo.c_str(), xmla_execute::kStartElement);
    if (std::strcmp(psName, xmla_execute::kSlicerAxis) == 0) {
        m_bInSlicer = 1;
        // The count is compared at the moment the slicer is met. With two axes declared before it,
        // an expected count of 3 takes the slicer in as the third, 2 leaves it out, and 0 takes it
        // in regardless.
        if (m_nExpectedAxisCount != 0 && m_nExpectedAxisCount != m_vAxes.size() + 1) {
            m_bSlicerOmitted = 1;
            return;
        }
        // From here on the skipping tests in the SAX callbacks let the slicer's content through,
        // here and again under Axes.
        m_bReturnSlicer = 1;
    }
    try {
        m_vAxes.push_back(std::make_unique<XMLAAxisDetail>(psName, m_pRequestContext));
        // The map borrows its pointers; they stay valid when m_vAxes grows because the axes
        // themselves do not move. With a repeated name emplace keeps the earlier entry.
        m_mAxesByName.emplace(psName, m_vAxes.back().get());
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, xmla_execute::kStartElement);
    }
    m_pCurrentAxis = m_vAxes.back().get();
}

void XMLAExecuteResponseHandler::declareHierarchy() {
    m_eState = InHierarchyInfo;
    const char* psName = getAttribute(NameSlot);
    if (psName == nullptr) {
        errorMissingAttribute(m_names.m_name.m_sText.c_str(), m_names.m_sHierarchyInfo.c_str(), xmla_execute::kStartElement);
    }
    Brim_ASSERT(NULL != m_pCurrentAxis);
    try {
        m_pCurrentAxis->m_vDimensions.push_back(std::make_unique<XMLADimensionDetail>(psName));
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, xmla_execute::kStartElement);
    }
    m_pCurrentDim = m_pCurrentAxis->m_vDimensions.back().get();
}

void XMLAExecuteResponseHandler::declareHierarchyProperty(const XMLCh* pLocalName) {
    m_eState = InHierarchyPropertyDef;
    // The tag is kept until the property's end tag, as endInState compares against it and
    // storeAxisDefault looks up the column by it.
    m_sCurrentTag.assign(pLocalName);
    const char* psColumnName = getAttribute(NameSlot);
    if (psColumnName == nullptr) {
        setLocalName(pLocalName);
        errorMissingAttribute(m_names.m_name.m_sText.c_str(), m_sLocalName.c_str(), xmla_execute::kStartElement);
    }
    Brim_ASSERT(NULL != m_pCurrentAxis && NULL != m_pCurrentDim);
    XMLAResultArray* pArray = m_pCurrentAxis->m_pResultArray;
    if (pArray->getColumnIndex(m_pCurrentDim->m_sName.c_str(), psColumnName) >= 0) return;
    XMLATagToColumnMap& mTagToColumn = m_pCurrentDim->getTagToColumnMap();
    // Members name their properties by tag alone, so within a hierarchy one tag cannot lead to two
    // columns.
    if (mTagToColumn.find(m_sCurrentTag) != mTagToColumn.end()) {
        errorMalformed("Non-unique tags in HierarchyInfo section", xmla_execute::kStartElement);
    }
    // The cache may already hold this tag as having no column, so it is emptied before the map
    // changes.
    forgetTagColumns();
    mTagToColumn[m_sCurrentTag] = static_cast<int>(pArray->addColumn(m_pCurrentDim->m_sName.c_str(), psColumnName));
}

void XMLAExecuteResponseHandler::declareCellProperty(const XMLCh* pLocalName) {
    m_eState = InCellPropertyDef;
    m_sCurrentTag.assign(pLocalName);
    const char* psColumnName = getAttribute(NameSlot);
    if (psColumnName == nullptr) {
        setLocalName(pLocalName);
        errorMissingAttribute(m_names.m_name.m_sText.c_str(), m_sLocalName.c_str(), xmla_execute::kStartElement);
    }
    // A column name that is already there adds nothing, so declaring the same cell properties
    // again leaves the columns as they are.
    if (m_pCellResultArray->getColumnIndex(psColumnName) >= 0) return;
    forgetTagColumns();
    m_mCellTagToColumn[m_sCurrentTag] = static_cast<int>(m_pCellResultArray->addColumn(psColumnName));
}

// A Default of a property that added no column of its own has nowhere to go and is dropped.
void XMLAExecuteResponseHandler::storeAxisDefault() {
    const int nColumn = xmla_execute::findColumn(m_pCurrentDim->getTagToColumnMap(), m_sCurrentTag);
    if (nColumn < 0) return;
    // The array takes charge of the text because m_bufText is reset for the next one.
    m_pCurrentAxis->m_mDefaults[nColumn] =
        m_pCurrentAxis->m_pResultArray->shareText(m_bufText.getContents(), m_bufText.getCount());
}

// Works as storeAxisDefault does, but for the cell array; startCell applies these defaults to each
// row it opens.
void XMLAExecuteResponseHandler::storeCellDefault() {
    const int nColumn = xmla_execute::findColumn(m_mCellTagToColumn, m_sCurrentTag);
    if (nColumn >= 0) m_mCellDefaults[nColumn] = m_pCellResultArray->shareText(m_bufText.getContents(), m_bufText.getCount());
}
