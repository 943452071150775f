#include "quillet/parsing/internal/XMLADecimalText.h"

#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLAResultRow.h"
#include "quillet/util/XMLAUtils.h"

#include <cstring>

void xmlaKeepDecimalText(XMLAResultRow& row, XMLAResultArray& array, unsigned nColumn, const char* psText,
                         size_t nLength) {
    XMLACell* pCell = row.getColumn(nColumn);
    if (pCell == nullptr || pCell->isError() != 0) return;
    char vPrinted[XMLA_PRINT_BUFFER_SIZE];
    int nPrinted = 0;
    XMLAUtils::printFloat64(pCell->getFloat64Value(), vPrinted, &nPrinted);
    if (static_cast<size_t>(nPrinted) == nLength && std::memcmp(vPrinted, psText, nLength) == 0) return;
    pCell->keepDecimalText(array.shareText(psText, nLength, nColumn));
}
