/*
 * Keeps the cells of one row, either in the bytes directly behind the row object or in a heap
 * block of their own, and passes values on to them. A row built by create gets its cells with the
 * storage its caller sized through storageSize, while a row made with new gets them from
 * setColumnCount. Both ways end in constructCells, and destroyCells undoes its work before a new
 * set of cells or at the row's end. The setters for one column reach their cell through getColumn,
 * and those that store a value also involve the array's column info.
 */
#include "quillet/results/XMLAResultRow.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/util/XMLAUtils.h"

#include <exception>
#include <memory>
#include <new>

// Inline cells start right behind the row, so the row's size must keep them aligned.
static_assert(sizeof(XMLAResultRow) % alignof(XMLACell) == 0, "inline cells follow the row unpadded");

// The inline capacity stays 0 here, so setColumnCount takes a separate block for a count above 0.
XMLAResultRow::XMLAResultRow(XMLAResultArray* pResultArray, unsigned nColumnCount, REQUEST_CONTEXT* pRequestContext)
    : m_pResultArray(pResultArray), m_pRequestContext(pRequestContext) {
    Brim_ASSERT(NULL != pResultArray);
    setColumnCount(nColumnCount);
}

XMLAResultRow::XMLAResultRow(InlineCells, XMLAResultArray* pResultArray, unsigned nColumnCount,
                             REQUEST_CONTEXT* pRequestContext)
    : m_nInlineCapacity(nColumnCount), m_pResultArray(pResultArray), m_pRequestContext(pRequestContext) {
    // Cannot fail: the storage is already there and cells construct without allocating.
    if (nColumnCount != 0) constructCells(inlineCells(), nColumnCount);
}

size_t XMLAResultRow::storageSize(unsigned nColumnCount) {
    return sizeof(XMLAResultRow) + size_t(nColumnCount) * sizeof(XMLACell);
}

XMLAResultRow* XMLAResultRow::create(void* pStorage, XMLAResultArray* pResultArray, unsigned nColumnCount,
                                     REQUEST_CONTEXT* pRequestContext) {
    Brim_ASSERT(NULL != pResultArray);
    // The class declares its own operator new, which hides the placement form, so the global one
    // has to be named.
    return ::new (pStorage) XMLAResultRow(InlineCells(), pResultArray, nColumnCount, pRequestContext);
}

XMLAResultRow::~XMLAResultRow() {
    destroyCells();
}

void* XMLAResultRow::operator new(size_t nSize) {
    return ::operator new(nSize);
}

void XMLAResultRow::operator delete(void* pRow) {
    ::operator delete(pRow);
}

// The address belongs to the row only when m_nInlineCapacity is not 0; behind a row made with new
// lies foreign memory.
XMLACell* XMLAResultRow::inlineCells() {
    return reinterpret_cast<XMLACell*>(reinterpret_cast<unsigned char*>(this) + sizeof(XMLAResultRow));
}

void XMLAResultRow::destroyCells() {
    if (m_pColumns == nullptr) return;
    std::destroy_n(m_pColumns, m_nColumnCount);
    // Inline cells are part of the row's storage and must not be freed here. With a capacity of 0
    // the cells can only be a separate block.
    if (m_nInlineCapacity == 0 || m_pColumns != inlineCells()) ::operator delete(m_pColumns);
    // Cleared so that a second call does nothing, for example when the destructor runs after
    // setColumnCount(0).
    m_pColumns = nullptr;
    m_nColumnCount = 0;
}

void XMLAResultRow::setColumnCount(unsigned nColumnCount) {
    destroyCells();
    if (nColumnCount == 0) return;
    XMLACell* pCells = nullptr;
    // With an inline capacity of 4, a count of 6 takes a heap block, and a later count of 2 frees
    // that block and uses the inline storage again.
    if (nColumnCount <= m_nInlineCapacity) {
        pCells = inlineCells();
    } else {
        // The old cells are gone by now, so a failed allocation leaves a valid row without cells.
        try {
            pCells = static_cast<XMLACell*>(::operator new(size_t(nColumnCount) * sizeof(XMLACell)));
        } catch (const std::exception& e) {
            brimRaiseStd(e, BRIM_HERE, "XMLAResultRow::setColumnCount");
        }
    }
    constructCells(pCells, nColumnCount);
}

void XMLAResultRow::constructCells(XMLACell* pCells, unsigned nColumnCount) {
    for (unsigned n = 0; n < nColumnCount; ++n) {
        ::new (static_cast<void*>(pCells + n)) XMLACell();
        pCells[n].setContext(m_pRequestContext);
    }
    // Overwrites the pointer without freeing anything, so earlier cells must have gone through
    // destroyCells first.
    m_pColumns = pCells;
    m_nColumnCount = nColumnCount;
}

// On a row without cells the setters that take an index raise the assertion error here too,
// whatever the index.
XMLACell* XMLAResultRow::getColumn(unsigned nColumnIndex) {
    Brim_ASSERT(NULL != m_pColumns);
    return nColumnIndex < m_nColumnCount ? m_pColumns + nColumnIndex : nullptr;
}

void XMLAResultRow::setColumnValue(unsigned nColumnIndex, const char* psValue, BrimDBDatatype eType,
                                   REQUEST_CONTEXT* pRequestContext) {
    XMLAColumnInfo* pColInfo = m_pResultArray->getColumnInfo(nColumnIndex);
    XMLACell* pCell = getColumn(nColumnIndex);
    // A row may have fewer cells than the array has columns: with 10 columns and 3 cells, index 5
    // has a column info but no cell, and the value is dropped.
    if (pCell != nullptr) XMLAUtils::updateCellValue(pCell, pColInfo, psValue, eType, pRequestContext);
}

void XMLAResultRow::setColumnValue(unsigned nColumnIndex, const std::string& sValue, BrimDBDatatype eType,
                                   REQUEST_CONTEXT* pRequestContext) {
    // Passed on as a C string, so the text ends at the first NUL inside sValue.
    setColumnValue(nColumnIndex, sValue.c_str(), eType, pRequestContext);
}

void XMLAResultRow::setColumnSharedText(unsigned nColumnIndex, const char* psSharedText) {
    XMLAColumnInfo* pColInfo = m_pResultArray->getColumnInfo(nColumnIndex);
    XMLACell* pCell = getColumn(nColumnIndex);
    if (pCell == nullptr) return;
    // Checked before the cell is touched, so a failure leaves its old value in place.
    Brim_ASSERT(NULL != pColInfo);
    pCell->setSharedStringValue(psSharedText);
    // This path bypasses updateCellValue, so the datatype has to be recorded here.
    pColInfo->updateDatatype(brimDTypeString);
}

void XMLAResultRow::setColumnError(unsigned nColumnIndex, int nCode) {
    XMLACell* pCell = getColumn(nColumnIndex);
    if (pCell != nullptr) pCell->setError(nCode);
}

void XMLAResultRow::setColumnNull(unsigned nColumnIndex) {
    XMLACell* pCell = getColumn(nColumnIndex);
    if (pCell != nullptr) pCell->setNull();
}

// Does not go through getColumn, so a row without cells is accepted and nothing happens.
void XMLAResultRow::setColumnsNull() {
    for (unsigned n = 0; n < m_nColumnCount; ++n) m_pColumns[n].setNull();
}
