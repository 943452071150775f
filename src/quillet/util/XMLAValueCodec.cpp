/*
 * Converts value texts into typed values and typed values back into text, leaving the actual
 * number and date formats to the base library. Parsing hands the text to a base routine and turns
 * a refusal into one of two exceptions, numeric or date-time, that carry the text and the name of
 * the calling function. Printing has its real work in the buffer forms. The stream forms run those
 * on a local buffer and write the resulting bytes, so both outputs stay identical.
 */
#include "quillet/errors/XMLAException.h"
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/platform/base/internal/BrimNumberText.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/internal/BrimTypeCast.h"
#include "quillet/platform/base/KivStreams.h"
#include "quillet/util/XMLAUtils.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The catalogue's true and false words.
const char* trueWord() { return OrmetI18Nres::getChar(0); }
const char* falseWord() { return OrmetI18Nres::getChar(1); }

// Being noreturn, this lets parseBool end in a call to it without a return value. It must
// therefore leave by exception on every path.
[[noreturn]] void raiseBadNumeric(const char* psTypeName, const char* pBuf, REQUEST_CONTEXT* pRequestContext,
                                  const char* psFunction) {
    Brim_THROW(XMLAException::CreateBadNumericParseException(psTypeName, pBuf, pRequestContext, nullptr),
               psFunction);
}

[[noreturn]] void raiseBadDateTime(const char* pBuf, REQUEST_CONTEXT* pRequestContext, const char* psFunction) {
    Brim_THROW(XMLAException::CreateBadDateTimeParseException(pBuf, pRequestContext, nullptr), psFunction);
}

// The number parses share one shape: preset zero, let the base library decide, name the type
// in the error.
template <typename Value, int (*Parse)(const char*, Value*)>
Value parseNumber(const char* pBuf, REQUEST_CONTEXT* pRequestContext, const char* psTypeName,
                  const char* psFunction) {
    Value value = 0;
    // The base parsers report refusal by returning 0, which is separate from the parsed value: a
    // text of "0" that is accepted yields the value 0 and no error.
    if (Parse(pBuf, &value) == 0) raiseBadNumeric(psTypeName, pBuf, pRequestContext, psFunction);
    return value;
}

// Callers that do not need the length pass null.
void reportLength(int* pLen, int length) {
    if (pLen != nullptr) *pLen = length;
}

template <typename Record>
void printDateTime(int (*print)(char*, const Record*), const Record& value, char* pBuf, int* pLen) {
    Brim_ASSERT(nullptr != pBuf);
    // The base routine returns a state rather than a length, so the length is measured from the
    // finished text afterwards. A value it cannot print trips the assertion below; no date-time
    // exception is raised for it.
    const int state = print(pBuf, &value);
    Brim_ASSERT(brimColumnStateOk == state);
    reportLength(pLen, static_cast<int>(std::strlen(pBuf)));
}

// The stream forms format exactly as their buffer twins and hand over the text alone.
template <typename Value>
void printToStream(void (*print)(Value, char*, int*), Value value, KivOutputStream& stream) {
    // The print functions receive no buffer size, so this array must keep the full size they are
    // promised.
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    int length = 0;
    print(value, buffer, &length);
    // Writes exactly the reported length, which is why every buffer form must report it without
    // the terminator.
    stream.write(buffer, length);
}

}  // namespace

// Only the first character matters for digits, whereas the words must match completely and in the
// same case. Anything left over raises the numeric error with the type name Boolean.
int XMLAUtils::parseBool(const char* pBuf, REQUEST_CONTEXT* pRequestContext) {
    Brim_ASSERT(nullptr != pBuf);
    // A leading digit decides before the words are compared, so "10" and "1x" read as true.
    if (pBuf[0] == '1') return 1;
    if (std::strcmp(pBuf, trueWord()) == 0) return 1;
    if (pBuf[0] == '0') return 0;
    if (std::strcmp(pBuf, falseWord()) == 0) return 0;
    raiseBadNumeric("Boolean", pBuf, pRequestContext, "XMLAUtils::parseBool");
}

int32_t XMLAUtils::parseInt32(const char* pBuf, REQUEST_CONTEXT* pRequestContext) {
    // The base parser is a template argument, so its signature must match the value type at
    // compile time. The other number parses follow the same pattern.
    return parseNumber<int32_t, asciiToInt32>(pBuf, pRequestContext, "Int32", "XMLAUtils::parseInt32");
}

int64_t XMLAUtils::parseInt64(const char* pBuf, REQUEST_CONTEXT* pRequestContext) {
    return parseNumber<int64_t, asciiToInt64>(pBuf, pRequestContext, "Int64", "XMLAUtils::parseInt64");
}

float XMLAUtils::parseFloat32(const char* pBuf, REQUEST_CONTEXT* pRequestContext) {
    return parseNumber<float, asciiToFloat32>(pBuf, pRequestContext, "Float32", "XMLAUtils::parseFloat32");
}

double XMLAUtils::parseFloat64(const char* pBuf, REQUEST_CONTEXT* pRequestContext) {
    return parseNumber<double, asciiToFloat64>(pBuf, pRequestContext, "Float64", "XMLAUtils::parseFloat64");
}

BrimDate2 XMLAUtils::parseDate2(const char* pBuf, REQUEST_CONTEXT* pRequestContext) {
    Brim_ASSERT(nullptr != pBuf);
    BrimDate2 date{};
    // Success is brimColumnStateOk here, unlike the number parsers, where 0 means refusal.
    if (BrimTypeCast::string2date(&date, pBuf) != brimColumnStateOk) {
        raiseBadDateTime(pBuf, pRequestContext, "XMLAUtils::parseDate2");
    }
    return date;
}

BrimTime2 XMLAUtils::parseTime2(const char* pBuf, REQUEST_CONTEXT* pRequestContext) {
    Brim_ASSERT(nullptr != pBuf);
    BrimTime2 time{};
    // A copy is needed because the designator is cut off below and the caller's text is const.
    std::string sText(pBuf);
    // Must come before the call to back(), which is undefined for an empty string.
    if (sText.empty()) raiseBadDateTime(sText.c_str(), pRequestContext, "XMLAUtils::parseTime2");
    // Servers mark UTC times with the zone designator; the time itself is the same.
    if (sText.back() == 'z' || sText.back() == 'Z') sText.pop_back();
    // Just one designator is removed. A text of "Z" alone is empty by now, and the base library
    // decides about it.
    if (BrimTypeCast::string2time(&time, sText.c_str()) != brimColumnStateOk) {
        // The error shows the shortened text: a refused "12:99:00Z" is reported as "12:99:00".
        raiseBadDateTime(sText.c_str(), pRequestContext, "XMLAUtils::parseTime2");
    }
    return time;
}

BrimTimestamp2 XMLAUtils::parseTimestamp2(const char* pBuf, REQUEST_CONTEXT* pRequestContext) {
    Brim_ASSERT(nullptr != pBuf);
    BrimTimestamp2 timestamp{};
    // The text goes to the base library unchanged; the removal of a zone designator in parseTime2
    // has no counterpart here.
    if (BrimTypeCast::string2timestamp(&timestamp, pBuf) != brimColumnStateOk) {
        raiseBadDateTime(pBuf, pRequestContext, "XMLAUtils::parseTimestamp2");
    }
    return timestamp;
}

void XMLAUtils::printBool(int value, char* pBuf, int* pLen) {
    Brim_ASSERT(nullptr != pBuf);
    // Any non-zero value prints the true word, so 2 does not survive a round trip through
    // parseBool but returns as 1.
    const int length =
        std::snprintf(pBuf, XMLA_PRINT_BUFFER_SIZE, "%s", value != 0 ? trueWord() : falseWord());
    Brim_ASSERT(length >= 0);
    reportLength(pLen, length);
}

void XMLAUtils::printInt32(int32_t value, char* pBuf, int* pLen) {
    Brim_ASSERT(nullptr != pBuf);
    // The conversion runs while the argument is evaluated, so the text is written even when pLen
    // is null. Its return value is taken as the text length.
    reportLength(pLen, int32ToAscii(pBuf, value));
}

void XMLAUtils::printInt64(int64_t value, char* pBuf, int* pLen) {
    Brim_ASSERT(nullptr != pBuf);
    reportLength(pLen, int64ToAscii(pBuf, value));
}

void XMLAUtils::printFloat32(float value, char* pBuf, int* pLen) {
    Brim_ASSERT(nullptr != pBuf);
    reportLength(pLen, float32ToAscii(pBuf, value));
}

void XMLAUtils::printFloat64(double value, char* pBuf, int* pLen) {
    Brim_ASSERT(nullptr != pBuf);
    reportLength(pLen, float64ToAscii(pBuf, value));
}

void XMLAUtils::printDate2(const BrimDate2& value, char* pBuf, int* pLen) {
    // The record type follows from the arguments, so the print routine and the value must agree on
    // it.
    printDateTime(BrimTypeCast::date2string, value, pBuf, pLen);
}

void XMLAUtils::printTime2(const BrimTime2& value, char* pBuf, int* pLen) {
    printDateTime(BrimTypeCast::time2string, value, pBuf, pLen);
}

void XMLAUtils::printTimestamp2(const BrimTimestamp2& value, char* pBuf, int* pLen) {
    printDateTime(BrimTypeCast::timestamp2string, value, pBuf, pLen);
}

void XMLAUtils::printBool(int value, KivOutputStream& stream) {
    // The helper's parameter type selects the buffer overload of the same name; the stream
    // overload does not fit, so this does not call itself.
    printToStream<int>(XMLAUtils::printBool, value, stream);
}

void XMLAUtils::printInt32(int32_t value, KivOutputStream& stream) {
    printToStream<int32_t>(XMLAUtils::printInt32, value, stream);
}

void XMLAUtils::printInt64(int64_t value, KivOutputStream& stream) {
    printToStream<int64_t>(XMLAUtils::printInt64, value, stream);
}

void XMLAUtils::printFloat32(float value, KivOutputStream& stream) {
    // Stays with float throughout, so the digits come from float32ToAscii and not from a value
    // widened to double.
    printToStream<float>(XMLAUtils::printFloat32, value, stream);
}

void XMLAUtils::printFloat64(double value, KivOutputStream& stream) {
    printToStream<double>(XMLAUtils::printFloat64, value, stream);
}
