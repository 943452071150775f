#include "CliValue.h"

#include "quillet/platform/base/BrimDateTypes.h"
#include "quillet/results/XMLACell.h"
#include "quillet/util/XMLAUtils.h"

#include <cstdio>

namespace {

std::string dateText(unsigned nYear, unsigned nMonth, unsigned nDay) {
    char szText[32];
    std::snprintf(szText, sizeof szText, "%04u-%02u-%02u", nYear, nMonth, nDay);
    return szText;
}

// Fractions count milliseconds; they are printed only when there is one.
std::string timeText(unsigned nHour, unsigned nMinute, unsigned nSecond, unsigned nFraction) {
    char szText[48];
    if (nFraction == 0) {
        std::snprintf(szText, sizeof szText, "%02u:%02u:%02u", nHour, nMinute, nSecond);
    } else {
        std::snprintf(szText, sizeof szText, "%02u:%02u:%02u.%03u", nHour, nMinute, nSecond, nFraction % 1000);
    }
    return szText;
}

}  // namespace

CliValue CliValue::fromCell(const XMLACell* pCell) {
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
            return text(dateText(date.year, date.month, date.day));
        }
        case brimDTypeTime: {
            BrimTime2 time{};
            pCell->getTime2Value(time);
            return text(timeText(time.hour, time.minute, time.second, time.fraction));
        }
        case brimDTypeDateTime: {
            BrimTimestamp2 stamp{};
            pCell->getTimestamp2Value(stamp);
            return text(dateText(stamp.year, stamp.month, stamp.day) + "T" +
                        timeText(stamp.hour, stamp.minute, stamp.second, stamp.fraction));
        }
        default: {
            char szBuffer[XMLA_PRINT_BUFFER_SIZE];
            return number(pCell->c_str(szBuffer));
        }
    }
}
