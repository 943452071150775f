/*
 * Tells whether a decimal's text differs from what its cell's float64 prints as, so that the
 * number alone would not give the text back; an error cell gives false.
 */
#include "quillet/parsing/internal/XMLADecimalText.h"

#include "quillet/results/XMLACell.h"
#include "quillet/util/XMLAUtils.h"

#include <cstring>

bool xmlaDecimalNeedsText(const XMLACell& cell, const char* psText, size_t nLength) {
    if (cell.isError() != 0) return false;
    char vPrinted[XMLA_PRINT_BUFFER_SIZE];
    int nPrinted = 0;
    XMLAUtils::printFloat64(cell.getFloat64Value(), vPrinted, &nPrinted);
    return static_cast<size_t>(nPrinted) != nLength || std::memcmp(vPrinted, psText, nLength) != 0;
}
