// XMLAResultArray: the in-memory table behind every result: a Discover rowset, the tuples of
// an Execute axis, the cells of an Execute dataset. It owns its named columns (XMLAColumnInfo)
// and its rows (XMLAResultRow). Response handlers add columns and rows while they parse; an
// XMLARowset takes the finished array over and hosts read it through that.
//
// Rows are addressed by an unsigned index that may leave gaps: an Execute cell array creates
// its rows by cell ordinal, and a slot below the row count may hold no row. Rows sit in a
// vector of row pointers indexed by row index while the indices are dense enough (8 bytes a
// slot); indices far beyond the rows that exist go to an ordered map instead, so that a lone
// huge ordinal cannot make the vector enormous.
//
// Columns are found through hash indexes of the names given to addColumn, one by name and one
// by (hierarchy, name), each keeping the first column of its key: an answer may declare
// columns by the hundred thousand.
#pragma once

#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class XMLABlockArena;
class XMLACell;
class XMLAColumnInfo;
class XMLAElementValues;
class XMLAResultRow;
class XMLATextPool;

class QUILLET_API XMLAResultArray {
public:
    explicit XMLAResultArray(REQUEST_CONTEXT* pRequestContext);
    ~XMLAResultArray();
    XMLAResultArray(const XMLAResultArray&) = delete;
    XMLAResultArray& operator=(const XMLAResultArray&) = delete;

    // Appends a column and answers its index; duplicates are not checked, rows are not touched.
    unsigned addColumn(const char* psColumnName);
    unsigned addColumn(const char* psHierarchyName, const char* psColumnName);
    // The first column whose name matches exactly (and whose hierarchy matches when
    // psHierarchyName is not empty), or -1.
    int getColumnIndex(const char* psHierarchyName, const char* psColumnName) const;
    int getColumnIndex(const char* psColumnName) const;
    unsigned columnCount() const { return static_cast<unsigned>(m_vColumns.size()); }
    // Null for an index at or beyond the column count.
    XMLAColumnInfo* getColumnInfo(unsigned nColumnIndex);
    const XMLAColumnInfo* getColumnInfo(unsigned nColumnIndex) const;

    // The row at that index, created with one NULL cell per current column when there is
    // none; the row count grows to cover it.
    XMLAResultRow* newRow(unsigned nRowIndex);
    // The same with cells for the first nColumnCount columns only (at most the column count,
    // at least one while there are columns): the columns beyond read as NULL through getColumn
    // and the rowsets. A
    // Discover row that names few of many columns costs only what it holds.
    XMLAResultRow* newRow(unsigned nRowIndex, unsigned nColumnCount);
    // newRow at the number of rows that exist, which appends when rows were made densely.
    XMLAResultRow* newRow();

    unsigned getRowCount() const { return m_nRowCount; }
    // 0 for an index at or beyond the row count; otherwise 1, with *ppResultRow the row or
    // null for a slot that holds no row.
    int getRow(unsigned nRowIndex, XMLAResultRow** ppResultRow);
    // The cell; null for a bad column index, a row index beyond the count or an empty slot;
    // the shared NULL cell for a column added after the row was made.
    XMLACell* getColumn(unsigned nRowIndex, int nColumnIndex);

    // A copy of the text that the array keeps until it is destroyed, for cells to share
    // (XMLAResultRow::setColumnSharedText); equal texts share one copy.
    const char* shareText(const char* psText, size_t nLength);
    // A text for cells of the column: kept once as shareText keeps it while the column's texts
    // repeat; a column whose texts turn out to be mostly new gets a plain copy per text from then
    // on, since finding each in a large pool costs more time than the copies cost memory.
    const char* shareText(const char* psText, size_t nLength, unsigned nColumnIndex);

    // Every value of column elements that a row repeats or that hold child elements (Discover
    // rowsets); null while no row had such a column, so ordinary tables hold nothing for it.
    const XMLAElementValues* getElementValues() const { return m_pElementValues.get(); }
    // The same, made on first use, for the response handler that fills the table.
    XMLAElementValues& elementValues();

    // One past the highest row index created, unless the owner replaces it (the Execute handler
    // sets the number of cell coordinates); readers treat indices below it as the table's rows.
    unsigned m_nRowCount = 0;

private:
    // Rows live in the row arena and are destroyed in place.
    struct RowDestroyer {
        void operator()(XMLAResultRow* pRow) const noexcept;
    };
    using RowPointer = std::unique_ptr<XMLAResultRow, RowDestroyer>;

    XMLAResultRow* findRow(unsigned nRowIndex) const;
    void storeRow(unsigned nRowIndex, RowPointer& pRow);

    // Declared before the rows, so that it outlives them.
    std::unique_ptr<XMLABlockArena> m_pRowArena;
    std::vector<RowPointer> m_vRows;               // slot i is row i or null
    std::map<unsigned, RowPointer> m_mSparseRows;  // indices >= m_vRows.size()
    size_t m_nRowsCreated = 0;
    std::vector<std::unique_ptr<XMLAColumnInfo>> m_vColumns;
    std::unordered_map<std::string, unsigned> m_mFirstByName;
    // Keyed by the hierarchy name, a NUL and the column name; the names come as C strings, so
    // the NUL cannot occur in either.
    std::unordered_map<std::string, unsigned> m_mFirstByPair;
    XMLATextPool& textPool();

    std::unique_ptr<XMLATextPool> m_pTextPool;
    std::unique_ptr<XMLAElementValues> m_pElementValues;
    // Per column: how many of its texts were looked up in the pool and how many were found;
    // a column that stopped pooling has its looked-up count at the largest value.
    // The column's last few texts are given again, without a look-up, for an equal text: a
    // cell's format string repeats with the measure, and a few measures take turns.
    static constexpr size_t kRecentTextCount = 4;
    struct RecentText {
        const char* m_psText = nullptr;
        size_t m_nLength = 0;
    };
    struct TextUse {
        uint32_t m_nLookedUp = 0;
        uint32_t m_nFound = 0;
        RecentText m_vRecent[kRecentTextCount];
        size_t m_nNextRecent = 0;
    };
    std::vector<TextUse> m_vTextUse;
    REQUEST_CONTEXT* m_pRequestContext;
};
