#include "quillet/platform/base/internal/BrimNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace {

// One leading '+' is part of the XML Schema lexical forms but not of what from_chars reads;
// it may not be followed by a second sign. Returns null when the text cannot be a number.
const char* skipPlus(const char* psText) {
    if (psText == nullptr || *psText == '\0') {
        return nullptr;
    }
    if (*psText != '+') {
        return psText;
    }
    ++psText;
    return *psText == '\0' || *psText == '-' || *psText == '+' ? nullptr : psText;
}

// from_chars also reads "inf", "infinity" and "nan(...)" in any case; only the XML Schema
// spellings INF (signed or not) and NaN (unsigned) are numbers here, and Infinity (signed or
// not), which Java servers write for a double's infinity.
template <typename T>
int parseSpecial(const char* psText, const char* begin, T* value) {
    const bool negative = *begin == '-';
    const char* word = negative ? begin + 1 : begin;
    if (std::strcmp(word, "INF") == 0 || std::strcmp(word, "Infinity") == 0) {
        *value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return 1;
    }
    if (std::strcmp(word, "NaN") == 0 && !negative && begin == psText) {
        *value = std::numeric_limits<T>::quiet_NaN();
        return 1;
    }
    return 0;
}

// from_chars reports a value beyond the type's range and one below its smallest denormal alike.
// The second is a valid number that rounds to zero, as XML Schema reads it; this tells them
// apart by the decimal position of the first significant digit of the well-formed text.
bool underflowsToZero(const char* begin, const char* end) {
    const char* p = *begin == '-' ? begin + 1 : begin;
    long nIntegerDigits = 0;
    long nZerosAfterPoint = 0;
    bool bAfterPoint = false;
    bool bSignificant = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            bAfterPoint = true;
        } else if (bSignificant || *p != '0') {
            bSignificant = true;
            if (!bAfterPoint) ++nIntegerDigits;
        } else if (bAfterPoint) {
            ++nZerosAfterPoint;
        }
    }
    long nExponent = 0;
    if (p < end) {
        const bool bNegative = p[1] == '-';
        for (const char* q = p + (p[1] == '-' || p[1] == '+' ? 2 : 1); q < end; ++q) {
            nExponent = nExponent > 100000000 ? nExponent : nExponent * 10 + (*q - '0');
        }
        if (bNegative) nExponent = -nExponent;
    }
    return (nIntegerDigits > 0 ? nIntegerDigits : -nZerosAfterPoint) + nExponent <= 0;
}

// The plain decimals that nearly every answer's values are (a sign, at most 15 digits around
// one point, no exponent) are read without from_chars: the digits as an integer, below 2^53,
// divided by a power of ten that a double holds exactly is one correctly rounded division, the
// value from_chars gives. Answers false, leaving the value alone, for any other text.
bool parsePlainDecimal(const char* begin, double* value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kMostDigits = 15;
    const bool negative = *begin == '-';
    uint64_t mantissa = 0;
    int nDigits = 0;
    int nFractionDigits = 0;
    bool bPoint = false;
    for (const char* p = negative ? begin + 1 : begin; *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++nDigits > kMostDigits) return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            if (bPoint) ++nFractionDigits;
        } else if (*p == '.' && !bPoint) {
            bPoint = true;
        } else {
            return false;
        }
    }
    if (nDigits == 0) return false;
    const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[nFractionDigits];
    *value = negative ? -magnitude : magnitude;
    return true;
}

template <typename T>
int parseWhole(const char* psText, T* value) {
    const char* begin = skipPlus(psText);
    if (begin == nullptr || value == nullptr) {
        return 0;
    }
    if constexpr (std::is_floating_point_v<T>) {
        const char first = *begin == '-' ? begin[1] : *begin;
        if (first == 'I' || first == 'N' || first == 'i' || first == 'n') {
            return parseSpecial(psText, begin, value);
        }
    }
    if constexpr (std::is_same_v<T, double>) {
        if (parsePlainDecimal(begin, value)) return 1;
    }
    const char* end = begin + std::strlen(begin);
    T parsed{};
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        result = std::from_chars(begin, end, parsed, std::chars_format::general);
    } else {
        result = std::from_chars(begin, end, parsed);
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (result.ec == std::errc::result_out_of_range && result.ptr == end && underflowsToZero(begin, end)) {
            *value = *begin == '-' ? -T(0) : T(0);
            return 1;
        }
    }
    if (result.ec != std::errc() || result.ptr != end) {
        return 0;
    }
    *value = parsed;
    return 1;
}

// Infinities and NaN are printed in their XML Schema spelling, which the parse reads back.
template <typename T>
int printNumber(char* buffer, T value) {
    if constexpr (std::is_floating_point_v<T>) {
        const char* special = nullptr;
        if (std::isnan(value)) {
            special = "NaN";
        } else if (std::isinf(value)) {
            special = value < 0 ? "-INF" : "INF";
        }
        if (special != nullptr) {
            std::strcpy(buffer, special);
            return static_cast<int>(std::strlen(special));
        }
    }
    const std::to_chars_result result = std::to_chars(buffer, buffer + BRIM_NUMBER_TEXT_CAPACITY - 1, value);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - buffer);
}

}  // namespace

int asciiToInt32(const char* psText, int32_t* value) { return parseWhole(psText, value); }
int asciiToInt64(const char* psText, int64_t* value) { return parseWhole(psText, value); }
int asciiToFloat32(const char* psText, float* value) { return parseWhole(psText, value); }
int asciiToFloat64(const char* psText, double* value) { return parseWhole(psText, value); }

int int32ToAscii(char* buffer, int32_t value) { return printNumber(buffer, value); }
int int64ToAscii(char* buffer, int64_t value) { return printNumber(buffer, value); }
int float32ToAscii(char* buffer, float value) { return printNumber(buffer, value); }
int float64ToAscii(char* buffer, double value) { return printNumber(buffer, value); }
