// Plain date and time records held by typed cells. BrimTypeCast turns them into text and back,
// the value codec turns them into day numbers; `fraction` always counts milliseconds. The
// records are trivially copyable so that cells can keep them by value inside a union.
#pragma once

#include <cstdint>

struct BrimDate2 {
    uint16_t year;
    uint8_t month;  // 1 to 12
    uint8_t day;    // 1 to 31
};

struct BrimTime2 {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint32_t fraction;  // milliseconds, 0 to 999
};

struct BrimTimestamp2 {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint32_t fraction;  // milliseconds, 0 to 999
};
