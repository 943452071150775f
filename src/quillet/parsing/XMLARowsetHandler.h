// XMLARowsetHandler: what the Discover and tabular response handlers share beyond the envelope:
// the rowset's table, the column tags met so far, and where each row goes when it has been read:
// into the table (a new row, its texts kept by the table), or, with a receiver set, into one
// reused row whose texts live until the next row, handed to the receiver as it ends
// (XMLARowsetReceiver.h says when each call comes). Both paths parse alike; only the row's
// storage and its end differ, so a streamed row reads as the stored one would.
#pragma once

#include "quillet/parsing/XMLAAnswerHandler.h"
#include "quillet/platform/base/QuilletExport.h"
#include "quillet/platform/trace/VexaRequestContext.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

class I18NConverter;
class XMLAElementValues;
class XMLAResultArray;
class XMLAResultRow;
class XMLARowsetReceiver;
class XMLATagColumns;

class QUILLET_API XMLARowsetHandler : public XMLAAnswerHandler {
public:
    ~XMLARowsetHandler() override;

    // The rowset's table, owned by the handler until the connector takes it and sets this to
    // null. With a receiver it holds the columns only.
    XMLAResultArray* m_pResultArray = nullptr;
    // Set before the parse to hand the rows over as they are read; a receiver that answers
    // false stops the parse with XMLAInterruptedException, as a cancel does. Not owned; null
    // after construction.
    XMLARowsetReceiver* m_pReceiver = nullptr;

    // The table, now the caller's; m_pResultArray is null after.
    XMLAResultArray* takeResultArray();

protected:
    XMLARowsetHandler(I18NConverter& converter, REQUEST_CONTEXT* pRequestContext);

    // A row starts: the texts kept for the row before are no longer needed.
    void beginRowsetRow();
    // A text for a cell or child of the row being read: kept by the table (per column, where
    // nColumn names one), or, for a receiver, until the next row starts.
    const char* keepRowText(const char* psText, size_t nLength, unsigned nColumn);
    const char* keepRowText(const char* psText, size_t nLength);
    // The row's cells, for at least its first nWidth columns, and the table of kept values with
    // the row's index there.
    XMLAResultRow* newRowsetRow(unsigned nWidth, unsigned& nRow);
    XMLAElementValues& rowElementValues();
    // The row is complete: for a receiver, the columns once, then the row.
    void endRowsetRow();
    // The root ended: the parse leaves it, and a receiver that has had no row is told the columns.
    void endRowset();

    // The columns of the tags met so far, in the order they come, searched before a handler's
    // map of every tag.
    std::unique_ptr<XMLATagColumns> m_pTagColumns;

private:
    void handOverColumns();
    [[noreturn]] void stopForReceiver();

    // For a receiver: the reused row, the kept values of the row (as row 0), the row's texts
    // (a deque, so that a text stays where it is while more are added) and how many of them the
    // row uses.
    std::unique_ptr<XMLAResultRow> m_pStreamedRow;
    std::unique_ptr<XMLAElementValues> m_pStreamedValues;
    std::deque<std::string> m_vStreamedTexts;
    size_t m_nStreamedTexts = 0;
    bool m_bColumnsHandedOver = false;
};
