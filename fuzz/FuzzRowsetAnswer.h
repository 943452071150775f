// The read of a rowset answer shared by the harnesses of the handlers that answer one table
// (Discover, tabular Execute): parsed with a new handler, checked for faults as the connector
// checks it, and read back as a host reads the rowset; then parsed again with every row handed
// to a receiver that reads it as it comes.
#pragma once

#include "FuzzSupport.h"

#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLAResultArray.h"
#include "quillet/results/XMLARowset.h"
#include "quillet/results/XMLARowsetReceiver.h"

#include <string>

// What the connector would make of the answer read with a new Handler (a response handler that
// collects faults and holds its table in m_pResultArray until it is taken): the parser's
// verdict, the checks' error with psFunction as the raising function, or the rowset's
// description.
template <typename Handler>
std::string fuzzReadRowsetAnswer(const std::string& sAnswer, size_t nPiece, const char* psFunction) {
    I18NConverter converter("UTF-8");
    Handler handler(converter, nullptr);
    FuzzDigest digest;
    std::string sRejected;
    const std::string sRefusal = fuzzRefusing([&] {
        if (!fuzzParse(handler, sAnswer, nPiece, sRejected)) return;
        handler.checkForFaults(psFunction, nullptr);
        handler.checkForException(psFunction, nullptr);
        XMLARowset rowset(handler.m_pResultArray);
        handler.m_pResultArray = nullptr;
        fuzzExpectBounded(fuzzReadBack(rowset, ~0u, digest), sAnswer.size());
    });
    if (!sRefusal.empty()) return sRefusal;
    return sRejected.empty() ? digest.str() : sRejected;
}

// A host's receiver: every row read through the view's accessors while it is handed over.
class FuzzRowReader : public XMLARowsetReceiver {
public:
    explicit FuzzRowReader(FuzzDigest& digest) : m_digest(digest) {}
    bool receiveColumns(const XMLAResultArray& columns) override {
        m_digest += "columns " + std::to_string(columns.columnCount()) + "\n";
        return true;
    }
    bool receiveRow(XMLARowView& row) override {
        const size_t nRead = fuzzReadRow(row, row.columnCount(), m_digest);
        if (nRead > m_nMostRead) m_nMostRead = nRead;
        return true;
    }
    void receiveEnd() override { m_digest += "end\n"; }

    // The most cells and kept values one row held: a row's live only until the next is handed over.
    size_t m_nMostRead = 0;

private:
    FuzzDigest& m_digest;
};

// The answer handed to a receiver row by row: each row it reads must stay within what the answer
// carries.
template <typename Handler>
void fuzzStreamRowsetAnswer(const std::string& sAnswer, const char* psFunction) {
    I18NConverter converter("UTF-8");
    Handler handler(converter, nullptr);
    FuzzDigest digest;
    FuzzRowReader reader(digest);
    handler.m_pReceiver = &reader;
    std::string sRejected;
    fuzzRefusing([&] {
        if (!fuzzParse(handler, sAnswer, 0, sRejected)) return;
        handler.checkForFaults(psFunction, nullptr);
        handler.checkForException(psFunction, nullptr);
        reader.receiveEnd();
    });
    fuzzExpectBounded(reader.m_nMostRead, sAnswer.size());
}

// The harness's check of one input: two reads of the answer, from memory and streamed in
// pieces of a size its length picks, give the same result, and the receiver's read holds.
template <typename Handler>
void fuzzCheckRowsetAnswer(const uint8_t* pData, size_t nSize, const char* psFunction) {
    fuzzStartLibrary();
    const std::string sAnswer = fuzzAnswerBody(pData, nSize);
    fuzzExpectSame(fuzzReadRowsetAnswer<Handler>(sAnswer, 0, psFunction),
                   fuzzReadRowsetAnswer<Handler>(sAnswer, 1 + nSize % 61, psFunction), fuzzHoldsNul(sAnswer));
    fuzzStreamRowsetAnswer<Handler>(sAnswer, psFunction);
}
