// XMLAElementValues: what a Discover row's cells cannot hold by themselves. A rowset's schema may
// declare a column unbounded (ProviderType, Restrictions), so that a row repeats its element,
// and a column element may hold child elements of its own (PARAMETERINFO, Restrictions). The
// cell keeps the first value's text; this keeps, for the few (row, column) pairs that need it,
// every value in answer order with each value's child elements as name and text, and the XML
// text of each value that has child elements (XMLAColumnMarkup). A result
// array makes one only when a row needs it, so ordinary rowsets hold nothing more. The texts
// are borrowed from the array's text pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class XMLAElementValues {
public:
    struct Child {
        const char* m_psName;
        const char* m_psText;
    };
    // One value of a column element; its children are m_nChildCount children from m_nFirstChild
    // on (of the children given to add, then of children()). m_psMarkup is the XML text of a
    // value with children, null for one without.
    struct Value {
        const char* m_psText;
        uint32_t m_nFirstChild;
        uint32_t m_nChildCount;
        const char* m_psMarkup = nullptr;
    };

    // Keeps the nCount values of the column in the row, taking each value's children from
    // pChildren; a pair given twice keeps the later values. A failed allocation raises
    // std::bad_alloc.
    void add(unsigned nRow, unsigned nColumn, const Value* pValues, size_t nCount, const Child* pChildren);

    // Forgets every value, keeping the storage for the next ones.
    void clear();

    // The values of the column in the row and their count, or null when none were kept.
    const Value* find(unsigned nRow, unsigned nColumn, size_t& nCount) const;
    const Child* children(const Value& value) const { return m_vChildren.data() + value.m_nFirstChild; }

private:
    struct Range {
        size_t m_nFirst;
        size_t m_nCount;
    };
    static uint64_t key(unsigned nRow, unsigned nColumn) { return (uint64_t(nRow) << 32) | nColumn; }

    std::unordered_map<uint64_t, Range> m_mRanges;
    std::vector<Value> m_vValues;
    std::vector<Child> m_vChildren;
};
