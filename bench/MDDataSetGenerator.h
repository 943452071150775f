// Makes Execute answers of a chosen size for the benchmarks, as servers write them: a SOAP
// envelope around an MDDataSet root with a column axis of one hierarchy and a row axis of two
// hierarchies per tuple, each member with five properties (UName, Caption, LName, LNum,
// DisplayInfo), and one cell per coordinate with a typed Value, a FmtValue and a FormatString
// (double, int, long and currency measures by column). The full form carries every name and
// ordinal (about 150 bytes a cell); the concise form uses the one-letter names, leaves out the
// ordinals and writes a repeated text as the base-62 index of its dictionary entry, keeping the
// dictionary exactly as the handler will (every text value while there is room).
#pragma once

#include <cstddef>
#include <string>

struct MDDataSetShape {
    size_t m_nColumns = 500;
    size_t m_nRows = 200;
    bool m_bConcise = false;
    // The concise form's dictionary limit; the handler must be made with the same.
    unsigned m_nDictionaryLimit = 65536;

    size_t cellCount() const { return m_nColumns * m_nRows; }
};

// About nCells cells: 1,000 columns (fewer for a small count) and as many rows as it takes.
MDDataSetShape shapeForCells(size_t nCells, bool bConcise);

std::string makeMDDataSetAnswer(const MDDataSetShape& shape);
