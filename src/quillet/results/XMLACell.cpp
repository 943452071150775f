/*
 * Stores one typed value in a tagged union and converts it on each read. The value setters go
 * through becomeValue, which releases the old text and clears the flags before the new payload is
 * written; the getters switch on the type and convert without changing the cell. A text payload is
 * either owned or borrowed, and the shared flag decides both whether it is freed and whether a
 * Double cell holds a number or the decimal text it came from. A Double payload is therefore read
 * through doubleValue, or after testing that flag.
 */
#include "quillet/results/XMLACell.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/base/I18NString.h"
#include "quillet/util/XMLAUtils.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

// With 8-byte pointers the bound is 24 bytes, with 4-byte pointers 20. A wider payload member or
// one more flag beside the type breaks the build here instead of silently enlarging every row.
static_assert(sizeof(XMLACell) <= 16 + sizeof(void*), "a cell is its type word, payload and context");

namespace {

// Constant-initialised, so it exists before any other static object can ask for it.
XMLACell g_nullCell;

// Truncation toward zero that stays defined outside the target range: NaN gives 0 and
// values beyond the range give its nearest end.
template <typename Integer>
Integer truncateToInteger(double value) {
    if (std::isnan(value)) return 0;
    // The limits are tested before the cast because casting an out-of-range double to an integer
    // is undefined behaviour.
    if (value <= static_cast<double>(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
    // The comparison must include equality: the largest int64_t, 9223372036854775807, becomes
    // 9223372036854775808.0 as a double, which no longer fits. With > that value would reach the
    // cast below.
    if (value >= static_cast<double>(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

// Narrowing that gives the IEEE answer (an infinity) instead of undefined behaviour for a
// finite double beyond the float range.
float narrowToFloat(double value) {
    // Infinities and NaN skip this branch and pass through the plain cast, which keeps them as
    // they are.
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

const char* typeName(BrimDBDatatype eType) {
    switch (eType) {
        case brimDTypeUnknown: return "brimDTypeUnknown";
        case brimDTypeString: return "brimDTypeString";
        case brimDTypeInt32: return "brimDTypeInt32";
        case brimDTypeInt64: return "brimDTypeInt64";
        case brimDTypeFloat: return "brimDTypeFloat";
        case brimDTypeDouble: return "brimDTypeDouble";
        case brimDTypeDate: return "brimDTypeDate";
        case brimDTypeTime: return "brimDTypeTime";
        case brimDTypeDateTime: return "brimDTypeDateTime";
        default: return "default";
    }
}

}  // namespace

void XMLACell::setStringValue(const char* psValue) {
    Brim_ASSERT(NULL != psValue);
    // The copy is made before the old text goes, so a failed allocation changes nothing and
    // a text taken from this very cell is still readable while it is copied.
    char* psCopy = nullptr;
    try {
        const size_t nLength = std::strlen(psValue);
        psCopy = new char[nLength + 1];
        std::memcpy(psCopy, psValue, nLength + 1);
    } catch (const std::exception& e) {
        brimRaiseStd(e, BRIM_HERE, "XMLACell::setStringValue");
    }
    becomeValue(brimDTypeString);
    m_value.psString = psCopy;
}

// The pointer must not be text this cell owns, since becomeValue frees that text before the
// pointer is stored.
void XMLACell::setSharedStringValue(const char* psValue) {
    Brim_ASSERT(NULL != psValue);
    becomeValue(brimDTypeString);
    // The cast only fits the union's char* member; borrowed text is neither written nor deleted
    // through it.
    m_value.psString = const_cast<char*>(psValue);
    // Set after becomeValue, which clears the flag. Without it the cell would delete[] text that
    // belongs to the result array.
    m_bShared = 1;
}

void XMLACell::setInt32Value(int32_t value) {
    becomeValue(brimDTypeInt32);
    m_value.nInt32 = value;
}

void XMLACell::setInt64Value(int64_t value) {
    becomeValue(brimDTypeInt64);
    m_value.nInt64 = value;
}

void XMLACell::setFloat32Value(float value) {
    becomeValue(brimDTypeFloat);
    m_value.fFloat32 = value;
}

void XMLACell::setFloat64Value(double value) {
    becomeValue(brimDTypeDouble);
    m_value.fFloat64 = value;
}

void XMLACell::keepDecimalText(const char* psSharedText) {
    Brim_ASSERT(NULL != psSharedText);
    // The cell must already hold a Double, so setFloat64Value comes first. That call also releases
    // any owned string, which is why the payload can be overwritten here without freeing anything.
    Brim_ASSERT(m_eType == brimDTypeDouble && m_bError == 0);
    // The text takes the place of the double in the union, so from here on the number exists only
    // as text and reading m_value.fFloat64 would interpret pointer bytes.
    m_value.psString = const_cast<char*>(psSharedText);
    m_bShared = 1;
}

// The result is not kept, so each numeric read of such a cell parses the text again; a caller that
// needs the number repeatedly should hold on to it.
double XMLACell::parseDecimalText() const { return XMLAUtils::parseFloat64(m_value.psString, m_pRequestContext); }

void XMLACell::setDate2Value(const BrimDate2& value) {
    becomeValue(brimDTypeDate);
    m_value.date = value;
}

void XMLACell::setTime2Value(const BrimTime2& value) {
    becomeValue(brimDTypeTime);
    m_value.time = value;
}

void XMLACell::setTimestamp2Value(const BrimTimestamp2& value) {
    becomeValue(brimDTypeDateTime);
    m_value.timestamp = value;
}

void XMLACell::setError(int nCode) {
    // The order matters: setInt32Value clears the error flag through becomeValue, so the flag can
    // only be raised afterwards.
    setInt32Value(nCode);
    m_bError = 1;
}

XMLACell* XMLACell::getNullCell(REQUEST_CONTEXT* /*pRequestContext*/) {
    // The shared cell keeps no context: a NULL cell never parses, so the context would never
    // be read, and leaving it unwritten lets every thread share the cell without a data race.
    return &g_nullCell;
}

// The result may point to the cell's own or borrowed text instead of pConvBuf, so use the returned
// pointer, not the buffer, and only while both the cell's value and the buffer last.
const char* XMLACell::c_str(char* pConvBuf) const {
    Brim_ASSERT(NULL != pConvBuf);
    switch (m_eType) {
        case brimDTypeUnknown:
            pConvBuf[0] = '?';
            pConvBuf[1] = '\0';
            return pConvBuf;
        case brimDTypeString:
            return m_value.psString;
        case brimDTypeInt32:
            XMLAUtils::printInt32(m_value.nInt32, pConvBuf, nullptr);
            return pConvBuf;
        case brimDTypeInt64:
            XMLAUtils::printInt64(m_value.nInt64, pConvBuf, nullptr);
            return pConvBuf;
        case brimDTypeFloat:
            XMLAUtils::printFloat32(m_value.fFloat32, pConvBuf, nullptr);
            return pConvBuf;
        case brimDTypeDouble:
            // The kept text is returned before any printing, because the union holds no double in
            // this state and printing would lose the digits the text was kept for.
            if (m_bShared != 0) return m_value.psString;
            XMLAUtils::printFloat64(m_value.fFloat64, pConvBuf, nullptr);
            return pConvBuf;
        default:
            Brim_ASSERT_NAMED(false, "A date, time or timestamp cell has no c_str text");
            return nullptr;
    }
}

int XMLACell::getString(I18NString& sValue) const {
    // The flags are tested here because c_str ignores them: a NULL cell would otherwise yield "?"
    // and an error cell its code, both looking like real values.
    if (m_bNull || m_bError) {
        sValue = I18NString();
        return 0;
    }
    char convBuf[XMLA_PRINT_BUFFER_SIZE];
    sValue = I18NString(c_str(convBuf));
    return 1;
}

int XMLACell::getString(std::string& sValue) const {
    if (m_bNull || m_bError) {
        sValue.clear();
        return 0;
    }
    char convBuf[XMLA_PRINT_BUFFER_SIZE];
    sValue = c_str(convBuf);
    return 1;
}

// Text that cannot be parsed leaves as an exception instead of a 0, so a caller can tell it from a
// genuine zero or a NULL cell.
int32_t XMLACell::getInt32Value() const {
    if (m_bNull) return 0;
    try {
        switch (m_eType) {
            case brimDTypeString: return XMLAUtils::parseInt32(m_value.psString, m_pRequestContext);
            case brimDTypeInt32: return m_value.nInt32;
            // A 64-bit integer keeps its low 32 bits, whereas floating values are clamped:
            // 4294967297 gives 1 here, but 4294967297.0 in a Double cell gives 2147483647.
            case brimDTypeInt64: return static_cast<int32_t>(static_cast<uint32_t>(m_value.nInt64));
            case brimDTypeFloat: return truncateToInteger<int32_t>(m_value.fFloat32);
            case brimDTypeDouble: return truncateToInteger<int32_t>(doubleValue());
            case brimDTypeDate:
            case brimDTypeTime:
            case brimDTypeDateTime: return 0;
            default: break;
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLACell::getInt32Value");
    }
    Brim_ASSERT_NAMED(false, "Unexpected cell type");
    return 0;
}

int64_t XMLACell::getInt64Value() const {
    if (m_bNull) return 0;
    try {
        switch (m_eType) {
            case brimDTypeString: return XMLAUtils::parseInt64(m_value.psString, m_pRequestContext);
            case brimDTypeInt32: return m_value.nInt32;
            case brimDTypeInt64: return m_value.nInt64;
            case brimDTypeFloat: return truncateToInteger<int64_t>(m_value.fFloat32);
            // A kept decimal text also passes through a double, so integers beyond 2^53 can lose
            // their last digits: "9007199254740993" gives 9007199254740992. Read the text when
            // every digit counts.
            case brimDTypeDouble: return truncateToInteger<int64_t>(doubleValue());
            case brimDTypeDate:
            case brimDTypeTime:
            case brimDTypeDateTime: return 0;
            default: break;
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLACell::getInt64Value");
    }
    Brim_ASSERT_NAMED(false, "Unexpected cell type");
    return 0;
}

float XMLACell::getFloat32Value() const {
    // Unlike in the integer getters, the error flag is tested too, so an error code is never taken
    // for a measured number.
    if (m_bNull || m_bError) return 0.0f;
    try {
        switch (m_eType) {
            case brimDTypeString: return XMLAUtils::parseFloat32(m_value.psString, m_pRequestContext);
            case brimDTypeInt32: return static_cast<float>(m_value.nInt32);
            // A float has 24 significant bits, so larger integers are rounded: 16777217 gives
            // 16777216.
            case brimDTypeInt64: return static_cast<float>(m_value.nInt64);
            case brimDTypeFloat: return m_value.fFloat32;
            case brimDTypeDouble: return narrowToFloat(doubleValue());
            case brimDTypeDate: return narrowToFloat(XMLAUtils::brimDate2ToDouble(m_value.date));
            // A time cell quietly answers 0 here, while getFloat64Value raises an assertion for
            // the same cell.
            case brimDTypeTime: return 0.0f;
            case brimDTypeDateTime: return narrowToFloat(XMLAUtils::brimTimestamp2ToDouble(m_value.timestamp));
            default: break;
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLACell::getFloat32Value");
    }
    Brim_ASSERT_NAMED(false, "Unexpected cell type");
    return 0.0f;
}

double XMLACell::getFloat64Value() const {
    if (m_bNull || m_bError) return 0.0;
    try {
        switch (m_eType) {
            case brimDTypeString: return XMLAUtils::parseFloat64(m_value.psString, m_pRequestContext);
            case brimDTypeInt32: return m_value.nInt32;
            case brimDTypeInt64: return static_cast<double>(m_value.nInt64);
            case brimDTypeFloat: return m_value.fFloat32;
            case brimDTypeDouble: return doubleValue();
            case brimDTypeDate: return XMLAUtils::brimDate2ToDouble(m_value.date);
            case brimDTypeDateTime: return XMLAUtils::brimTimestamp2ToDouble(m_value.timestamp);
            default: break;
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLACell::getFloat64Value");
    }
    // Time cells reach this point through the default branch and get a message of their own; the
    // general assertion below covers the remaining types.
    Brim_ASSERT_NAMED(m_eType != brimDTypeTime, "A time cell has no day number");
    Brim_ASSERT_NAMED(false, "Unexpected cell type");
    return 0.0;
}

int XMLACell::getDate2Value(BrimDate2& value) const {
    value = BrimDate2();
    if (m_bNull || m_bError) return 0;
    try {
        switch (m_eType) {
            case brimDTypeString: value = XMLAUtils::parseDate2(m_value.psString, m_pRequestContext); return 1;
            // Floating values are taken as day numbers, the reverse of what getFloat64Value does
            // with a date cell.
            case brimDTypeFloat: XMLAUtils::brimDate2FromDouble(value, m_value.fFloat32); return 1;
            case brimDTypeDouble: XMLAUtils::brimDate2FromDouble(value, doubleValue()); return 1;
            case brimDTypeDate: value = m_value.date; return 1;
            case brimDTypeDateTime:
                value.year = m_value.timestamp.year;
                value.month = m_value.timestamp.month;
                value.day = m_value.timestamp.day;
                return 1;
            // Integers are not taken as day numbers, although floats and doubles are: an Int32
            // cell holding 40000 returns 0 and leaves the record zeroed.
            case brimDTypeInt32:
            case brimDTypeInt64:
            case brimDTypeTime: return 0;
            default: break;
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLACell::getDate2Value");
    }
    Brim_ASSERT_NAMED(false, "Unexpected cell type");
    return 0;
}

int XMLACell::getTime2Value(BrimTime2& value) const {
    value = BrimTime2();
    if (m_bNull || m_bError) return 0;
    try {
        switch (m_eType) {
            case brimDTypeString: value = XMLAUtils::parseTime2(m_value.psString, m_pRequestContext); return 1;
            case brimDTypeTime: value = m_value.time; return 1;
            case brimDTypeDateTime:
                value.hour = m_value.timestamp.hour;
                value.minute = m_value.timestamp.minute;
                value.second = m_value.timestamp.second;
                value.fraction = m_value.timestamp.fraction;
                return 1;
            // Numbers give no time of day, even a double with a fraction; getTimestamp2Value is
            // the getter that converts such a value.
            case brimDTypeInt32:
            case brimDTypeInt64:
            case brimDTypeFloat:
            case brimDTypeDouble:
            case brimDTypeDate: return 0;
            default: break;
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLACell::getTime2Value");
    }
    Brim_ASSERT_NAMED(false, "Unexpected cell type");
    return 0;
}

int XMLACell::getTimestamp2Value(BrimTimestamp2& value) const {
    value = BrimTimestamp2();
    if (m_bNull || m_bError) return 0;
    try {
        switch (m_eType) {
            case brimDTypeString:
                value = XMLAUtils::parseTimestamp2(m_value.psString, m_pRequestContext);
                return 1;
            case brimDTypeFloat: XMLAUtils::brimTimestamp2FromDouble(value, m_value.fFloat32); return 1;
            case brimDTypeDouble: XMLAUtils::brimTimestamp2FromDouble(value, doubleValue()); return 1;
            // Only the day fields are copied, so the hour, minute, second and fraction keep the
            // zeros set at the top and the result is midnight of that date.
            case brimDTypeDate:
                value.year = m_value.date.year;
                value.month = m_value.date.month;
                value.day = m_value.date.day;
                return 1;
            case brimDTypeDateTime: value = m_value.timestamp; return 1;
            case brimDTypeInt32:
            case brimDTypeInt64:
            case brimDTypeTime: return 0;
            default: break;
        }
    } catch (BrimThrowable& e) {
        Brim_RETHROW(e, "XMLACell::getTimestamp2Value");
    }
    Brim_ASSERT_NAMED(false, "Unexpected cell type");
    return 0;
}

void XMLACell::dump(I18NString& sText) const {
    sText += "cell dump: type=";
    sText += typeName(m_eType);
    // The error flag is looked at first because an error cell is an Int32 cell that is not NULL,
    // so its code would otherwise be printed as an ordinary value.
    if (m_bError) {
        sText += "; value=Error Cell";
    } else if (m_bNull) {
        sText += "; value=NULL Cell";
    } else {
        sText += "; value=";
        char convBuf[XMLA_PRINT_BUFFER_SIZE];
        sText += c_str(convBuf);
    }
}
