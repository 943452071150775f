/*
 * Turns a cell into the kind and text that the grids hand to the writers. Null and error are
 * settled first, and only then does the cell's type decide between text and number.
 */
#include "CliValue.h"

#include "quillet/platform/base/BrimDateTypes.h"
#include "quillet/results/XMLACell.h"
#include "quillet/util/XMLAUtils.h"

#include <string>

namespace {

// Dates and times in their XML Schema forms, as the value codec prints them.
template <typename Record>
std::string printed(void (*print)(const Record&, char*, int*), const Record& value) {
    char szText[XMLA_PRINT_BUFFER_SIZE];
    // The printer fills a local buffer, which the return copies into a string before it goes away.
    print(value, szText, nullptr);
    return szText;
}

}  // namespace

CliValue CliValue::fromCell(const XMLACell* pCell) {
    // A missing cell counts as null, so callers can pass a failed lookup straight in.
    if (pCell == nullptr || pCell->isNull()) return null();
    if (pCell->isError()) return error(pCell->getInt32Value());
    switch (pCell->getType()) {
        case brimDTypeString: {
            std::string sValue;
            pCell->getString(sValue);
            return text(std::move(sValue));
        }
        case brimDTypeDate: {
            BrimDate2 date{};
            pCell->getDate2Value(date);
            return text(printed(&XMLAUtils::printDate2, date));
        }
        case brimDTypeTime: {
            BrimTime2 time{};
            pCell->getTime2Value(time);
            return text(printed(&XMLAUtils::printTime2, time));
        }
        case brimDTypeDateTime: {
            BrimTimestamp2 stamp{};
            pCell->getTimestamp2Value(stamp);
            return text(printed(&XMLAUtils::printTimestamp2, stamp));
        }
        // Types without a case above become numbers, which the table aligns right; a new type that
        // isn't numeric needs its own case.
        default: {
            char szBuffer[XMLA_PRINT_BUFFER_SIZE];
            return number(pCell->c_str(szBuffer));
        }
    }
}
