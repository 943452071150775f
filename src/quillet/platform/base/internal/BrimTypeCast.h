// Date and time text for the value codec: parses the XML Schema lexical forms of date
// (YYYY-MM-DD), time (hh:mm:ss[.f...]) and dateTime (YYYY-MM-DDThh:mm:ss[.f...]), each with an
// optional zone designator (Z or +hh:mm / -hh:mm), into the plain records of BrimDateTypes.h,
// and prints the records back. Zoned values are normalised to UTC: a dateTime is shifted as an
// instant (carrying across days, months and years), a time wraps within the day and a date
// ignores its zone. Fractional seconds of any length are kept to the millisecond, truncated.
// The end of a day, 24:00:00, is stored as the next day's midnight (a time wraps to 00:00:00).
// Years run from 0001 to 65535, the record's range, in four digits or more without a leading
// zero; a year beyond that range is refused. Results are column states, so a
// caller can store them beside the value: brimColumnStateOk (0) or brimColumnStateInvalid.
#pragma once

#include "quillet/platform/base/BrimDateTypes.h"
#include "quillet/platform/base/QuilletExport.h"

enum BrimColumnState : int { brimColumnStateOk = 0, brimColumnStateInvalid = 1 };

class QUILLET_API BrimTypeCast {
public:
    // Parse: on failure the record is left unchanged.
    static int string2date(BrimDate2* date, const char* psText);
    static int string2time(BrimTime2* time, const char* psText);
    static int string2timestamp(BrimTimestamp2* timestamp, const char* psText);

    // Print into a buffer of at least BRIM_DATE_TEXT_CAPACITY bytes; NUL-terminated.
    // A record with fields out of range is refused (brimColumnStateInvalid, buffer emptied).
    static int date2string(char* buffer, const BrimDate2* date);
    static int time2string(char* buffer, const BrimTime2* time);
    static int timestamp2string(char* buffer, const BrimTimestamp2* timestamp);
};

// "YYYY-MM-DDThh:mm:ss.mmm" plus terminator, rounded up.
constexpr int BRIM_DATE_TEXT_CAPACITY = 32;
