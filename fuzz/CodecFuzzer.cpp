// The value codec's parse operations over any text, each value that parses printed and parsed
// again (a print must read back as the same value), dates and timestamps through their day
// numbers and back, the type vocabularies and base-62 indices, and the text stored into a cell
// under every datatype, as a response handler stores it, then read back.
#include "FuzzSupport.h"

#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/util/XMLAUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void roundTripFailed(const char* psWhat, const std::string& sText, const char* psPrinted) {
    std::fprintf(stderr, "%s: '%s' printed as '%s' does not read back as the same value\n", psWhat, sText.c_str(),
                 psPrinted);
    std::abort();
}

bool sameTime(const BrimTime2& a, const BrimTime2& b) {
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.fraction == b.fraction;
}

bool sameDate(const BrimDate2& a, const BrimDate2& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool sameTimestamp(const BrimTimestamp2& a, const BrimTimestamp2& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.fraction == b.fraction;
}

template <typename Value>
bool sameNumber(Value a, Value b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Parses sText; when it parses, prints the value and checks that the print reads back equal.
template <typename Value, typename PrintArgument, typename Same>
void roundTrip(const char* psWhat, const std::string& sText, Value (*parse)(const char*, REQUEST_CONTEXT*),
               void (*print)(PrintArgument, char*, int*), Same same) {
    fuzzRefusing([&] {
        const Value value = parse(sText.c_str(), nullptr);
        char pPrinted[XMLA_PRINT_BUFFER_SIZE];
        int nLength = -1;
        print(value, pPrinted, &nLength);
        if (nLength < 0 || nLength >= XMLA_PRINT_BUFFER_SIZE || std::strlen(pPrinted) != static_cast<size_t>(nLength)) {
            roundTripFailed(psWhat, sText, "(a wrong length)");
        }
        Value again{};
        try {
            again = parse(pPrinted, nullptr);
        } catch (const BrimThrowable&) {
            roundTripFailed(psWhat, sText, pPrinted);
        }
        if (!same(value, again)) roundTripFailed(psWhat, sText, pPrinted);
    });
}

// A date or timestamp that parses must come back from its day number unchanged (a record of
// year 0 has no day number to come back from).
template <typename Record>
void checkDayNumber(const char* psWhat, const std::string& sText, Record (*parse)(const char*, REQUEST_CONTEXT*),
                    double (*toDouble)(const Record&), void (*fromDouble)(Record&, double),
                    bool (*same)(const Record&, const Record&)) {
    fuzzRefusing([&] {
        const Record value = parse(sText.c_str(), nullptr);
        const double dayNumber = toDouble(value);
        Record back{};
        fromDouble(back, dayNumber);
        if (value.year >= 1 && !same(value, back)) {
            char pDayNumber[64];
            std::snprintf(pDayNumber, sizeof pDayNumber, "day number %.17g", dayNumber);
            roundTripFailed(psWhat, sText, pDayNumber);
        }
    });
}

void storeInCells(const std::string& sText) {
    static const BrimDBDatatype eTypes[] = {brimDTypeString, brimDTypeInt32, brimDTypeInt64,   brimDTypeFloat,
                                            brimDTypeDouble, brimDTypeDate,  brimDTypeTime,    brimDTypeDateTime,
                                            brimDTypeBoolean, brimDTypeUnknown, brimDTypeMixed};
    XMLAColumnInfo column("fuzz");
    for (BrimDBDatatype eType : eTypes) {
        XMLACell cell;
        fuzzRefusing([&] {
            XMLAUtils::updateCellValue(&cell, &column, sText.c_str(), eType, nullptr);
            BrimTimestamp2 timestamp{};
            volatile unsigned nKept = static_cast<unsigned>(cell.getInt64Value()) + cell.getTimestamp2Value(timestamp);
            (void)nKept;
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    fuzzStartLibrary();
    // The handlers pass NUL-terminated texts: a NUL inside the input ends the text as it would there.
    const std::string sText(reinterpret_cast<const char*>(pData), strnlen(reinterpret_cast<const char*>(pData), nSize));

    roundTrip("Boolean", sText, XMLAUtils::parseBool, XMLAUtils::printBool,
                   [](int a, int b) { return (a != 0) == (b != 0); });
    roundTrip("Int32", sText, XMLAUtils::parseInt32, XMLAUtils::printInt32,
                       [](int32_t a, int32_t b) { return a == b; });
    roundTrip("Int64", sText, XMLAUtils::parseInt64, XMLAUtils::printInt64,
                       [](int64_t a, int64_t b) { return a == b; });
    roundTrip("Float32", sText, XMLAUtils::parseFloat32, XMLAUtils::printFloat32, sameNumber<float>);
    roundTrip("Float64", sText, XMLAUtils::parseFloat64, XMLAUtils::printFloat64, sameNumber<double>);
    roundTrip("Date", sText, XMLAUtils::parseDate2, XMLAUtils::printDate2, sameDate);
    roundTrip("Time", sText, XMLAUtils::parseTime2, XMLAUtils::printTime2, sameTime);
    roundTrip("Timestamp", sText, XMLAUtils::parseTimestamp2, XMLAUtils::printTimestamp2,
                              sameTimestamp);
    checkDayNumber("date", sText, XMLAUtils::parseDate2, XMLAUtils::brimDate2ToDouble, XMLAUtils::brimDate2FromDouble,
                   sameDate);
    checkDayNumber("timestamp", sText, XMLAUtils::parseTimestamp2, XMLAUtils::brimTimestamp2ToDouble,
                   XMLAUtils::brimTimestamp2FromDouble, sameTimestamp);

    volatile unsigned nKept = static_cast<unsigned>(XMLAUtils::xsToBrimDBDatatype(sText.c_str())) +
                              static_cast<unsigned>(XMLAUtils::conciseToBrimDBDatatype(sText.empty() ? '\0' : sText[0]));
    const int32_t nIndex = XMLAUtils::decodeBase62(sText.c_str());
    if (nIndex >= 0) {
        char pEncoded[8];
        XMLAUtils::encodeBase62(nIndex, pEncoded);
        if (XMLAUtils::decodeBase62(pEncoded) != nIndex) roundTripFailed("base 62", sText, pEncoded);
    }
    (void)nKept;
    storeInCells(sText);
    return 0;
}
