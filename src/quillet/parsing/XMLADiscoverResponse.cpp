/*
 * Turns the elements of a rowset answer into rows of shared text, driven by a state that is in the
 * rowset, in a row or in a column. A column's start clears the text buffer, characters fill it,
 * and its end finds the column by tag and stores the text; the row's end then builds the cells in
 * one go. Child elements and repeated columns are noted beside the row and passed on after its
 * cells. Envelope events are filtered out before the state is looked at.
 */
#include "quillet/parsing/XMLADiscoverResponse.h"

#include "quillet/parsing/internal/XMLAColumnMarkup.h"
#include "quillet/parsing/internal/XMLATagColumns.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"

#include <algorithm>
#include <cstring>
#include <exception>

XERCES_CPP_NAMESPACE_USE

XMLADiscoverResponseHandler::XMLADiscoverResponseHandler(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext)
    : XMLARowsetHandler(converter, pRequestContext) {}

// Defined here, where XMLAColumnMarkup is complete, as the unique_ptr member needs for its
// deletion.
XMLADiscoverResponseHandler::~XMLADiscoverResponseHandler() = default;

void XMLADiscoverResponseHandler::startElement(const XMLCh* const uri, const XMLCh* const localname,
                                               const XMLCh* const qname, const Attributes& attributes) {
    switch (startEnvelopeElement(uri, localname, qname, attributes)) {
        case RootStarted:
            // Also drops a state that a Fault left in mid-row or mid-column.
            m_eState = InRowset;
            break;
        case ContentElement:
            startInState(localname, qname, attributes);
            break;
        case EnvelopeElement:
            break;
    }
}

void XMLADiscoverResponseHandler::startInState(const XMLCh* const localname, const XMLCh* const qname,
                                               const Attributes& attributes) {
    switch (m_eState) {
        case InRowset:
            if (xmlaIsName(localname, m_names.m_sRow)) {
                m_eState = InRow;
                beginRowsetRow();
                // Null marks a column this row has not set; without the clearing, the previous
                // row's texts would show up in this one.
                m_vRowValues.assign(m_vRowValues.size(), nullptr);
                // A row that a Fault cut short leaves what it kept.
                if (!m_vKeptValues.empty() || !m_vKeptChildren.empty()) forgetKeptValues();
            } else if (xmlaIsName(localname, m_names.m_sMessages)) {
                enterMessages();
            }
            break;
        case InRow:
            m_eState = InColumn;
            m_sCurrentTag.assign(localname);
            m_bufText.reset();
            m_nColumnDepth = 1;
            // Children noted from here on belong to this column, earlier ones to the row's
            // previous columns.
            m_nFirstChild = m_vKeptChildren.size();
            if (m_pMarkup) m_pMarkup->reset();
            break;
        case InColumn:
            startColumnChild(localname, qname, attributes);
            break;
    }
}

void XMLADiscoverResponseHandler::endElement(const XMLCh* const uri, const XMLCh* const localname,
                                             const XMLCh* const qname) {
    if (endEnvelopeElement(uri, localname, qname)) return;
    switch (m_eState) {
        case InRowset:
            if (m_names.m_root.matches(localname, uri, qname)) endRowset();
            break;
        case InRow:
            addRow(localname);
            break;
        case InColumn:
            // For a column whose child has a child of its own the depth runs 1, 2, 3, 2, 1, 0:
            // back at 1 the direct child is complete, at 0 the column.
            if (--m_nColumnDepth == 0) {
                storeColumnValue();
                m_eState = InRow;
                break;
            }
            // Not null here: a depth above 1 is reached only through startColumnChild, which makes
            // the markup.
            m_pMarkup->endElement(qname, m_bufText);
            if (m_nColumnDepth == 1) endColumnChild();
            break;
    }
}

void XMLADiscoverResponseHandler::startPrefixMapping(const XMLCh* const prefix, const XMLCh* const uri) {
    // SAX reports a mapping before the start of the element that declares it, so the declaration
    // waits in the markup for that start.
    if (m_eState == InColumn) columnMarkup().declarePrefix(prefix, uri);
}

// Can be made in mid-column, since the markup is given the whole of m_bufText on each call and so
// still gets the text before the first child.
XMLAColumnMarkup& XMLADiscoverResponseHandler::columnMarkup() {
    if (!m_pMarkup) {
        try {
            m_pMarkup = std::make_unique<XMLAColumnMarkup>(*m_pConverter, m_pRequestContext);
        } catch (const std::exception& e) {
            brimRaiseStd(e, BRIM_HERE, "XMLADiscoverResponseHandler::columnMarkup");
        }
    }
    return *m_pMarkup;
}

void XMLADiscoverResponseHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
    // Text between rows and columns is dropped; text of nested elements joins the column's own in
    // m_bufText.
    if (envelopeCharacters(chars, length) || m_eState != InColumn) return;
    try {
        xmlaAppendText(*m_pConverter, chars, length, m_bufText, m_bufScratch, m_pRequestContext);
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLADiscoverResponseHandler::characters");
    }
}

// Tries m_pTagColumns, then the map, and only for a tag in neither converts the name and asks the
// array. The result is entered where it was missing, for the rows that follow.
int XMLADiscoverResponseHandler::findColumn() {
    if (const XMLATagColumns::Entry* pEntry = m_pTagColumns->find(nullptr, m_sCurrentTag.c_str())) {
        return pEntry->m_nColumn;
    }
    int nColumn = -1;
    const auto itTag = m_mTagToColumn.find(m_sCurrentTag);
    if (itTag != m_mTagToColumn.end()) {
        nColumn = itTag->second;
    } else {
        const char* psColumnName =
            xmlaNarrowName(*m_pConverter, m_sCurrentTag.c_str(), m_bufScratch, m_pRequestContext);
        nColumn = m_pResultArray->getColumnIndex(psColumnName);
        if (nColumn < 0) nColumn = static_cast<int>(m_pResultArray->addColumn(psColumnName));
        m_mTagToColumn.emplace(m_sCurrentTag, nColumn);
    }
    m_pTagColumns->add(nullptr, m_sCurrentTag, nColumn);
    return nColumn;
}

void XMLADiscoverResponseHandler::storeColumnValue() {
    const size_t nIndex = static_cast<size_t>(findColumn());
    if (nIndex >= m_vRowValues.size()) m_vRowValues.resize(nIndex + 1, nullptr);
    // Rowsets repeat their texts (catalog, cube and dimension names) from row to row, so the
    // array keeps them, each once in the columns where they repeat, and the cells borrow them.
    const char* psText = keepRowText(m_bufText.getContents(), m_bufText.getCount(), static_cast<unsigned>(nIndex));
    const size_t nChildren = m_vKeptChildren.size() - m_nFirstChild;
    // A value with children keeps its markup as well; only such a value made one.
    const char* psMarkup = nullptr;
    if (nChildren != 0) {
        size_t nLength = 0;
        const char* psWhole = m_pMarkup->finish(m_bufText, nLength);
        // The whole markup lies in a buffer that the next column clears, so the array has to keep
        // it now.
        psMarkup = keepRowText(psWhole, nLength);
    }
    if (m_vRowValues[nIndex] == nullptr) {
        m_vRowValues[nIndex] = psText;
        // Keeping a first value with children also sets the column's flag, so a repeat does not
        // add it a second time.
        if (nChildren != 0) keepValue(nIndex, psText, m_nFirstChild, nChildren, psMarkup);
        return;
    }
    // A repeated column element: the cell keeps the first value, the array every value.
    if (nIndex >= m_vColumnKept.size() || m_vColumnKept[nIndex] == 0) {
        // For values 1, 2, 3 of one column: at 2 the flag is unset, so 1 is noted and then 2; at 3
        // only 3 is noted. The child count of 0 holds, since a first value with children has set
        // the flag already.
        keepValue(nIndex, m_vRowValues[nIndex], m_nFirstChild, 0);
    }
    keepValue(nIndex, psText, m_nFirstChild, nChildren, psMarkup);
}

// nFirstChild counts from the start of the row's m_vKeptChildren, so it stays right when that
// vector grows and moves.
void XMLADiscoverResponseHandler::keepValue(size_t nColumn, const char* psText, size_t nFirstChild,
                                            size_t nChildCount, const char* psMarkup) {
    try {
        if (nColumn >= m_vColumnKept.size()) m_vColumnKept.resize(nColumn + 1, 0);
        m_vKeptValues.push_back(KeptValue{static_cast<unsigned>(nColumn),
                                          XMLAElementValues::Value{psText, static_cast<uint32_t>(nFirstChild),
                                                                   static_cast<uint32_t>(nChildCount), psMarkup}});
        m_vColumnKept[nColumn] = 1;
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLADiscoverResponseHandler::keepValue");
    }
}

void XMLADiscoverResponseHandler::startColumnChild(const XMLCh* pLocalName, const XMLCh* pQName,
                                                   const Attributes& attributes) {
    columnMarkup().startElement(pQName, attributes, m_bufText);
    // Only direct children are noted by name; deeper elements appear in the markup and add their
    // text to the direct child's.
    if (++m_nColumnDepth != 2) return;
    const char* psName = xmlaNarrowName(*m_pConverter, pLocalName, m_bufScratch, m_pRequestContext);
    m_psChildName = keepRowText(psName, std::strlen(psName));
    m_nChildTextStart = m_bufText.getCount();
}

void XMLADiscoverResponseHandler::endColumnChild() {
    // With 2 bytes of column text before the child and 4 at its end, the child's text is the last
    // 2.
    const char* psText =
        keepRowText(m_bufText.getContents() + m_nChildTextStart, m_bufText.getCount() - m_nChildTextStart);
    try {
        m_vKeptChildren.push_back(XMLAElementValues::Child{m_psChildName, psText});
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLADiscoverResponseHandler::endColumnChild");
    }
}

void XMLADiscoverResponseHandler::keepElementValues(unsigned nRow) {
    try {
        // Each column's values go to the array together, in answer order.
        std::stable_sort(m_vKeptValues.begin(), m_vKeptValues.end(),
                         [](const KeptValue& a, const KeptValue& b) { return a.m_nColumn < b.m_nColumn; });
        XMLAElementValues& values = rowElementValues();
        // Walks runs of equal columns: kept columns 2, 0, 2 sort to 0, 2, 2 and give two add
        // calls, one value for column 0 and two for column 2.
        for (size_t nFirst = 0; nFirst < m_vKeptValues.size();) {
            const unsigned nColumn = m_vKeptValues[nFirst].m_nColumn;
            m_vColumnValues.clear();
            size_t nEnd = nFirst;
            for (; nEnd < m_vKeptValues.size() && m_vKeptValues[nEnd].m_nColumn == nColumn; ++nEnd) {
                m_vColumnValues.push_back(m_vKeptValues[nEnd].m_value);
            }
            values.add(nRow, nColumn, m_vColumnValues.data(), m_vColumnValues.size(), m_vKeptChildren.data());
            nFirst = nEnd;
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLADiscoverResponseHandler::keepElementValues");
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLADiscoverResponseHandler::keepElementValues");
    }
    forgetKeptValues();
}

void XMLADiscoverResponseHandler::forgetKeptValues() {
    // Clears just the flags that were set, and must come before the list that names them is
    // emptied.
    for (const KeptValue& kept : m_vKeptValues) m_vColumnKept[kept.m_nColumn] = 0;
    m_vKeptValues.clear();
    m_vKeptChildren.clear();
}

void XMLADiscoverResponseHandler::addRow(const XMLCh* pLocalName) {
    // Column elements end in the InColumn state, so the end met here must be the row's; another
    // name fails the assertion.
    if (!xmlaIsName(pLocalName, m_names.m_sRow)) {
        brimAssertFailed(BRIM_HERE, "Brim_ASSERT(m_sLocalName == ormeti18nres_XMLA_row_char);");
    }
    m_eState = InRowset;
    // Cells up to the last column the row names: a row of one value among many columns must
    // not cost a cell for every column.
    size_t nWidth = m_vRowValues.size();
    while (nWidth > 0 && m_vRowValues[nWidth - 1] == nullptr) --nWidth;
    unsigned nRow = 0;
    // Row values x, null, y, null give a width of 3: the trailing column costs no cell and the
    // middle one is left unset.
    m_pCurrentRow = newRowsetRow(static_cast<unsigned>(nWidth), nRow);
    for (size_t i = 0; i < nWidth; ++i) {
        if (m_vRowValues[i] != nullptr) m_pCurrentRow->setColumnSharedText(static_cast<unsigned>(i), m_vRowValues[i]);
    }
    // Needs the nRow that newRowsetRow supplied, and comes before endRowsetRow closes the row.
    if (!m_vKeptValues.empty()) keepElementValues(nRow);
    endRowsetRow();
}
