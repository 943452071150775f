// Number text conversions for the value codec: parse the XML Schema lexical forms of integers,
// floats and doubles that servers send, and print values so that every printed text parses back
// to exactly the same value. Parsing is strict (null or empty text, blanks, trailing characters
// and out-of-range values fail; one leading '+' is allowed) and never depends on the C locale,
// which is why it sits on std::from_chars / std::to_chars rather than strtod or printf.
// Floats and doubles accept decimal and exponent forms ("1.", ".5", "1.5E-3") and the words
// INF, -INF and NaN; a magnitude beyond the type's range fails, and so does one so small that it
// would round to zero. They print the shortest text that round-trips, and INF, -INF, NaN.
// Print buffers must hold at least BRIM_NUMBER_TEXT_CAPACITY bytes.
#pragma once

#include <cstdint>

#include "quillet/platform/base/QuilletExport.h"

// Longest text any print below writes, terminator included, rounded up.
constexpr int BRIM_NUMBER_TEXT_CAPACITY = 32;

// Each parse returns non-zero on success and leaves *value unchanged on failure.
QUILLET_API int asciiToInt32(const char* psText, int32_t* value);
QUILLET_API int asciiToInt64(const char* psText, int64_t* value);
QUILLET_API int asciiToFloat32(const char* psText, float* value);
QUILLET_API int asciiToFloat64(const char* psText, double* value);

// Each print writes NUL-terminated text and returns its length without the terminator.
QUILLET_API int int32ToAscii(char* buffer, int32_t value);
QUILLET_API int int64ToAscii(char* buffer, int64_t value);
QUILLET_API int float32ToAscii(char* buffer, float value);
QUILLET_API int float64ToAscii(char* buffer, double value);
