#include "FuzzSupport.h"

#include "quillet/lib/QuilletLifecycle.h"
#include "quillet/lib/internal/XMLAMessages.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/util/XMLAUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void fuzzStartLibrary() {
    static const bool bStarted = [] {
        XMLAMessages::registerCatalogues();
        QuilletInitialize();
        return true;
    }();
    (void)bStarted;
}

void fuzzAbortOnWrappedStdException(const BrimStdExceptionError& error) {
    std::fprintf(stderr, "standard exception escaped the library: %s\n%s\n", error.getText().c_str(),
                 error.getBackTraceText().c_str());
    std::abort();
}

std::string fuzzAnswerBody(const uint8_t* pData, size_t nSize) {
    const std::string sInput(reinterpret_cast<const char*>(pData), nSize);
    if (sInput.compare(0, 5, "HTTP/") != 0) return sInput;
    for (const char* psEnd : {"\r\n\r\n", "\n\n"}) {
        const size_t nAt = sInput.find(psEnd);
        if (nAt != std::string::npos) return sInput.substr(nAt + std::strlen(psEnd));
    }
    return sInput;
}

int FuzzPieceStream::read(BrimByteBuffer& buffer, int nMaximum) {
    if (m_nOffset >= m_nSize) return -1;
    const size_t nCount = std::min({m_nPiece, static_cast<size_t>(std::max(nMaximum, 0)), m_nSize - m_nOffset});
    buffer.append(m_pData + m_nOffset, nCount);
    m_nOffset += nCount;
    return static_cast<int>(nCount);
}

namespace {

// Every typed view of one cell, the text views included; a cell's own conversions may refuse
// (a date read from a string cell, for one) with a library error.
unsigned readCell(const XMLACell& cell) {
    unsigned nFold = static_cast<unsigned>(cell.getType()) + cell.isNull() + cell.isError();
    nFold += static_cast<unsigned>(cell.getInt32Value());
    nFold += static_cast<unsigned>(cell.getInt64Value());
    nFold += cell.getFloat32Value() > 0 ? 1u : 0u;
    nFold += cell.getFloat64Value() > 0 ? 1u : 0u;
    BrimDate2 date{};
    BrimTime2 time{};
    BrimTimestamp2 timestamp{};
    nFold += cell.getDate2Value(date) + date.day;
    nFold += cell.getTime2Value(time) + time.fraction;
    nFold += cell.getTimestamp2Value(timestamp) + timestamp.second;
    std::string sText;
    nFold += cell.getString(sText) + static_cast<unsigned>(sText.size());
    I18NString sWide;
    nFold += cell.getString(sWide) + static_cast<unsigned>(sWide.length());
    fuzzRefusing([&] {
        char pConvBuf[XMLA_PRINT_BUFFER_SIZE];
        nFold += static_cast<unsigned>(std::strlen(cell.c_str(pConvBuf)));
    });
    I18NString sDump;
    cell.dump(sDump);
    return nFold + static_cast<unsigned>(sDump.length());
}

// The rowset's own accessors over the current row, as a host reads it.
unsigned readThroughRowset(XMLARowset& rowset, int nColumn) {
    unsigned nFold = static_cast<unsigned>(rowset.int32FromColumn(nColumn));
    nFold += static_cast<unsigned>(rowset.int64FromColumn(nColumn));
    nFold += rowset.float32FromColumn(nColumn) > 0 ? 1u : 0u;
    nFold += rowset.float64FromColumn(nColumn) > 0 ? 1u : 0u;
    I18NString sValue;
    nFold += rowset.stringFromColumn(nColumn, sValue) + static_cast<unsigned>(sValue.length());
    BrimDate2 date{};
    BrimTime2 time{};
    BrimTimestamp2 timestamp{};
    nFold += rowset.date2FromColumn(nColumn, date) + rowset.time2FromColumn(nColumn, time) +
             rowset.timestamp2FromColumn(nColumn, timestamp);
    return nFold;
}

}  // namespace

unsigned fuzzReadBack(XMLARowset& rowset, unsigned nRowLimit) {
    unsigned nFold = rowset.rowCount() + rowset.columnCount();
    for (unsigned nColumn = 0; nColumn < rowset.columnCount(); ++nColumn) {
        XMLAColumnInfo* pInfo = rowset.getColumnInfo(static_cast<int>(nColumn));
        if (pInfo == nullptr) continue;
        nFold += static_cast<unsigned>(pInfo->m_sName.size());
        nFold += static_cast<unsigned>(rowset.getColumnIndex(I18NString(pInfo->m_sName.c_str())));
    }
    const unsigned nRows = rowset.rowCount() < nRowLimit ? rowset.rowCount() : nRowLimit;
    for (unsigned nRow = 0; nRow < nRows; ++nRow) {
        XMLAResultRow* pRow = nullptr;
        if (rowset.getResultRow(nRow, &pRow) == 0) break;
        if (pRow == nullptr) continue;
        rowset.setRow(nRow);
        // One column past the end too: a host may ask for it and must get no cell.
        for (unsigned nColumn = 0; nColumn <= rowset.columnCount(); ++nColumn) {
            const XMLACell* pCell = rowset.getColumn(static_cast<int>(nColumn));
            if (pCell != nullptr) fuzzRefusing([&] { nFold += readCell(*pCell); });
            fuzzRefusing([&] { nFold += readThroughRowset(rowset, static_cast<int>(nColumn)); });
        }
    }
    return nFold;
}
