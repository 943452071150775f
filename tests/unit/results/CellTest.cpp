// Tests of XMLACell: the NULL and error states, the conversions of every stored type through
// every getter, the text forms (c_str, getString, dump), string ownership and the parse errors
// that string cells pass on with the getter's name.
#include "quillet/results/XMLACell.h"

#include "quillet/platform/base/I18NString.h"
#include "quillet/util/XMLAUtils.h"

#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Setter = std::function<void(XMLACell&)>;

// The same evening serves as a date, a time and a day number: 2000-01-01 is day 36526 and 18:00 is
// three quarters of a day, which gives 36526.75. The last field counts milliseconds, so 500 prints
// as .500.
const BrimDate2 kJan1{2000, 1, 1};
const BrimTime2 kEvening{18, 0, 0, 500};
const BrimTimestamp2 kJan1Evening{2000, 1, 1, 18, 0, 0, 500};

// The setter captures the pointer and not the characters, so the text has to live until the setter
// has run. String literals do.
Setter asString(const char* psText) {
    return [psText](XMLACell& cell) { cell.setStringValue(psText); };
}

// A NULL cell still answers its getters: numbers read as 0, c_str gives a question mark, and
// getString returns 0. The string starts as "old" to show that it is emptied even though there is
// no value to hand over.
TEST(XMLACell, NewCellIsNull) {
    XMLACell cell;
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    std::string sText = "old";
    EXPECT_EQ(cell.isNull(), 1);
    EXPECT_EQ(cell.isError(), 0);
    EXPECT_EQ(cell.getType(), brimDTypeUnknown);
    EXPECT_STREQ(cell.c_str(buffer), "?");
    EXPECT_EQ(cell.getInt32Value(), 0);
    EXPECT_EQ(cell.getFloat64Value(), 0.0);
    EXPECT_EQ(cell.getString(sText), 0);
    EXPECT_EQ(sText, "");
}

// An error cell is not NULL and reports Int32 as its type, yet its code comes out only through the
// integer getters and c_str. The float getters give 0, and the string and date getters return 0
// after clearing their output, so a caller has to ask isError before taking 32 for a value.
TEST(XMLACell, ErrorCellReadsAsItsCodeThroughTheIntegerGettersOnly) {
    XMLACell cell;
    // A stored string comes first, so that setError has to replace a text the cell owns.
    cell.setStringValue("replaced");
    cell.setError(32);
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    I18NString sText("old");
    BrimDate2 date{1, 1, 1};
    EXPECT_EQ(cell.isError(), 1);
    EXPECT_EQ(cell.isNull(), 0);
    EXPECT_EQ(cell.getType(), brimDTypeInt32);
    EXPECT_EQ(cell.getInt32Value(), 32);
    EXPECT_EQ(cell.getInt64Value(), 32);
    EXPECT_EQ(cell.getFloat32Value(), 0.0f);
    EXPECT_EQ(cell.getFloat64Value(), 0.0);
    EXPECT_EQ(cell.getString(sText), 0);
    EXPECT_TRUE(sText.isEmpty());
    EXPECT_EQ(cell.getDate2Value(date), 0);
    EXPECT_EQ(textOf(date), "0000-00-00");
    EXPECT_STREQ(cell.c_str(buffer), "32");
}

// NULL, error and value exclude one another. The steps go from error to value, to NULL and back to
// error, so that each state is entered from a different one and a flag left standing would show.
TEST(XMLACell, EverySetterClearsTheOtherStates) {
    XMLACell cell;
    cell.setError(4);
    cell.setInt32Value(7);
    EXPECT_EQ(cell.isError(), 0);
    EXPECT_EQ(cell.isNull(), 0);
    cell.setNull();
    EXPECT_EQ(cell.isNull(), 1);
    EXPECT_EQ(cell.getType(), brimDTypeUnknown);
    cell.setError(1);
    EXPECT_EQ(cell.isNull(), 0);
    EXPECT_EQ(cell.isError(), 1);
}

// One stored value with the result expected from each number getter. The last flag concerns
// getFloat64Value alone: for a time that getter asserts, while the other three return 0.
struct NumberCase {
    const char* psName;
    Setter set;
    int32_t nInt32;
    int64_t nInt64;
    float fFloat32;
    double fFloat64;  // ignored when bFloat64Asserts
    bool bFloat64Asserts;
};

// The integer getters narrow without an error: 4294967297 is 2^32 + 1, so its low 32 bits leave 1.
// Fractions are cut toward zero, which takes -2.7 to -2 and not to -3. A date gives its day number
// only through the float getters and reads as 0 through the integer ones.
TEST(XMLACell, NumberGettersConvertEveryStoredType) {
    const std::vector<NumberCase> vCases = {
        {"String", asString("12"), 12, 12, 12.0f, 12.0, false},
        {"Int32", [](XMLACell& c) { c.setInt32Value(-7); }, -7, -7, -7.0f, -7.0, false},
        {"Int64 keeps its low 32 bits", [](XMLACell& c) { c.setInt64Value(4294967297LL); }, 1, 4294967297LL,
         4294967297.0f, 4294967297.0, false},
        {"Float truncates", [](XMLACell& c) { c.setFloat32Value(2.5f); }, 2, 2, 2.5f, 2.5, false},
        {"Double truncates toward zero", [](XMLACell& c) { c.setFloat64Value(-2.7); }, -2, -2, -2.7f, -2.7, false},
        {"Date", [](XMLACell& c) { c.setDate2Value(kJan1); }, 0, 0, 36526.0f, 36526.0, false},
        {"DateTime", [](XMLACell& c) { c.setTimestamp2Value(BrimTimestamp2{2000, 1, 1, 18, 0, 0, 0}); }, 0, 0,
         36526.75f, 36526.75, false},
        {"Time", [](XMLACell& c) { c.setTime2Value(kEvening); }, 0, 0, 0.0f, 0.0, true},
    };
    for (const NumberCase& c : vCases) {
        SCOPED_TRACE(c.psName);
        XMLACell cell;
        c.set(cell);
        EXPECT_EQ(cell.getInt32Value(), c.nInt32);
        EXPECT_EQ(cell.getInt64Value(), c.nInt64);
        // The comparison allows a few units in the last place, which 4294967297 needs little of: a
        // float cannot hold it, and both sides round to 4294967296.
        EXPECT_FLOAT_EQ(cell.getFloat32Value(), c.fFloat32);
        if (c.bFloat64Asserts) {
            // The assertion takes the place of a result here, so there is no value to compare for
            // this case.
            expectAssert([&] { cell.getFloat64Value(); });
        } else {
            EXPECT_DOUBLE_EQ(cell.getFloat64Value(), c.fFloat64);
        }
    }
}

// For each record getter, the returned flag and the text of the record afterwards. The text is
// expected even where the flag is 0, because a getter that finds nothing must still zero the
// record.
struct RecordCase {
    const char* psName;
    Setter set;
    int bDate;
    std::string sDate;
    int bTime;
    std::string sTime;
    int bTimestamp;
    std::string sTimestamp;
};

// A day number fills a date and a timestamp but not a time: 36526.75 gives 2000-01-01 and 18:00,
// since 0.75 of 24 hours is 18, yet getTime2Value returns 0. A date becomes a timestamp at
// midnight. A time has no day, so it gives neither a date nor a timestamp.
TEST(XMLACell, RecordGettersFillWhatTheValueHasAndZeroTheRest) {
    const std::string kZeroDate = "0000-00-00", kZeroTime = "00:00:00.000";
    const std::string kZeroTimestamp = kZeroDate + " " + kZeroTime;
    const std::vector<RecordCase> vCases = {
        {"NULL", [](XMLACell&) {}, 0, kZeroDate, 0, kZeroTime, 0, kZeroTimestamp},
        {"Int32", [](XMLACell& c) { c.setInt32Value(5); }, 0, kZeroDate, 0, kZeroTime, 0, kZeroTimestamp},
        {"Int64", [](XMLACell& c) { c.setInt64Value(5); }, 0, kZeroDate, 0, kZeroTime, 0, kZeroTimestamp},
        {"Double day number", [](XMLACell& c) { c.setFloat64Value(36526.75); }, 1, "2000-01-01", 0, kZeroTime, 1,
         "2000-01-01 18:00:00.000"},
        {"Float day number", [](XMLACell& c) { c.setFloat32Value(36526.5f); }, 1, "2000-01-01", 0, kZeroTime, 1,
         "2000-01-01 12:00:00.000"},
        {"Date", [](XMLACell& c) { c.setDate2Value(kJan1); }, 1, "2000-01-01", 0, kZeroTime, 1,
         "2000-01-01 00:00:00.000"},
        {"Time", [](XMLACell& c) { c.setTime2Value(kEvening); }, 0, kZeroDate, 1, "18:00:00.500", 0, kZeroTimestamp},
        {"DateTime", [](XMLACell& c) { c.setTimestamp2Value(kJan1Evening); }, 1, "2000-01-01", 1, "18:00:00.500", 1,
         "2000-01-01 18:00:00.500"},
    };
    for (const RecordCase& c : vCases) {
        SCOPED_TRACE(c.psName);
        XMLACell cell;
        c.set(cell);
        // Records start filled so that zeroing shows.
        BrimDate2 date{9, 9, 9};
        BrimTime2 time{9, 9, 9, 9};
        BrimTimestamp2 timestamp{9, 9, 9, 9, 9, 9, 9};
        // The three getters read one cell in turn, so the later ones also show that an earlier
        // read left the value alone.
        EXPECT_EQ(cell.getDate2Value(date), c.bDate);
        EXPECT_EQ(textOf(date), c.sDate);
        EXPECT_EQ(cell.getTime2Value(time), c.bTime);
        EXPECT_EQ(textOf(time), c.sTime);
        EXPECT_EQ(cell.getTimestamp2Value(timestamp), c.bTimestamp);
        EXPECT_EQ(textOf(timestamp), c.sTimestamp);
    }
}

// String cells are parsed on reading, by the format the getter asks for. A time may end in Z,
// which leaves the hour as written, and a fraction of .25 is a quarter of a second, so it comes
// back as 250 milliseconds.
TEST(XMLACell, StringCellsParseForRecordGetters) {
    BrimDate2 date{};
    BrimTime2 time{};
    BrimTimestamp2 timestamp{};
    XMLACell cell;
    cell.setStringValue("2000-01-02");
    EXPECT_EQ(cell.getDate2Value(date), 1);
    EXPECT_EQ(textOf(date), "2000-01-02");
    cell.setStringValue("06:30:15Z");
    EXPECT_EQ(cell.getTime2Value(time), 1);
    EXPECT_EQ(textOf(time), "06:30:15.000");
    cell.setStringValue("2000-01-02T06:30:15.25");
    EXPECT_EQ(cell.getTimestamp2Value(timestamp), 1);
    EXPECT_EQ(textOf(timestamp), "2000-01-02 06:30:15.250");
}

// The parameters are those the error carries: the numeric getters give the name of the wanted type
// and then the text, the date and time getters the text alone.
struct ParseErrorCase {
    const char* psGetter;
    std::function<void(const XMLACell&)> read;
    int nCode;
    std::vector<std::string> vParameters;
};

// Storing "abc" succeeds, and the failure comes only when a getter wants a number or a date. The
// error has to name that getter, which is how a caller learns which conversion was refused.
TEST(XMLACell, StringThatFailsToParseRaisesWithTheGetterNamedAndKeepsItsText) {
    const std::vector<ParseErrorCase> vCases = {
        {"XMLACell::getInt32Value", [](const XMLACell& c) { c.getInt32Value(); }, kBadNumericParseCode,
         {"Int32", "abc"}},
        {"XMLACell::getInt64Value", [](const XMLACell& c) { c.getInt64Value(); }, kBadNumericParseCode,
         {"Int64", "abc"}},
        {"XMLACell::getFloat32Value", [](const XMLACell& c) { c.getFloat32Value(); }, kBadNumericParseCode,
         {"Float32", "abc"}},
        {"XMLACell::getFloat64Value", [](const XMLACell& c) { c.getFloat64Value(); }, kBadNumericParseCode,
         {"Float64", "abc"}},
        {"XMLACell::getDate2Value", [](const XMLACell& c) { BrimDate2 d; c.getDate2Value(d); },
         kBadDateTimeParseCode, {"abc"}},
        {"XMLACell::getTime2Value", [](const XMLACell& c) { BrimTime2 t; c.getTime2Value(t); },
         kBadDateTimeParseCode, {"abc"}},
        {"XMLACell::getTimestamp2Value", [](const XMLACell& c) { BrimTimestamp2 t; c.getTimestamp2Value(t); },
         kBadDateTimeParseCode, {"abc"}},
    };
    for (const ParseErrorCase& c : vCases) {
        SCOPED_TRACE(c.psGetter);
        XMLACell cell;
        cell.setStringValue("abc");
        expectParseError([&] { c.read(cell); }, c.nCode, c.vParameters, c.psGetter);
        // Reading the text after the failure shows that parsing changed neither the value nor the
        // cell's state.
        std::string sText;
        EXPECT_EQ(cell.getString(sText), 1);
        EXPECT_EQ(sText, "abc");
    }
}

// Two tests share this record. In the dump test the text is the whole dump line and must not be
// null, since it is appended to a std::string there.
struct TextCase {
    const char* psName;
    Setter set;
    const char* psText;  // null: c_str raises the assertion error
};

// Numbers are printed into the caller's buffer. Dates and times have no text form here: c_str and
// getString both assert, and a caller has to use the record getters for them.
TEST(XMLACell, CStrPrintsNumbersIntoTheBufferAndRefusesDatesAndTimes) {
    const std::vector<TextCase> vCases = {
        {"Int32", [](XMLACell& c) { c.setInt32Value(-7); }, "-7"},
        {"Int64", [](XMLACell& c) { c.setInt64Value(4294967297LL); }, "4294967297"},
        {"Float", [](XMLACell& c) { c.setFloat32Value(2.5f); }, "2.5"},
        {"Double", [](XMLACell& c) { c.setFloat64Value(-2.7); }, "-2.7"},
        {"Date", [](XMLACell& c) { c.setDate2Value(kJan1); }, nullptr},
        {"Time", [](XMLACell& c) { c.setTime2Value(kEvening); }, nullptr},
        {"DateTime", [](XMLACell& c) { c.setTimestamp2Value(kJan1Evening); }, nullptr},
    };
    for (const TextCase& c : vCases) {
        SCOPED_TRACE(c.psName);
        XMLACell cell;
        c.set(cell);
        char buffer[XMLA_PRINT_BUFFER_SIZE];
        if (c.psText == nullptr) {
            expectAssert([&] { cell.c_str(buffer); });
            std::string sText;
            expectAssert([&] { cell.getString(sText); });
            continue;
        }
        // Compares addresses, not texts: for a number the returned pointer is the caller's buffer,
        // so the text lasts only as long as that buffer does.
        EXPECT_EQ(cell.c_str(buffer), static_cast<const char*>(buffer));
        EXPECT_STREQ(buffer, c.psText);
        I18NString sText;
        EXPECT_EQ(cell.getString(sText), 1);
        EXPECT_EQ(sText.toUTF8(), c.psText);
    }
    XMLACell cell;
    // The buffer is required even of a cell that holds no value.
    expectAssert([&] { cell.c_str(nullptr); }, "Brim_ASSERT(NULL != pConvBuf);");
}

// A string cell hands out its own text and leaves the buffer unused, so the returned pointer is
// good only until the cell's value is replaced or the cell goes away.
TEST(XMLACell, StringValueIsAPrivateCopyReturnedWithoutTheBuffer) {
    std::string sSource = "caf\xc3\xa9";
    XMLACell cell;
    cell.setStringValue(sSource.c_str());
    // Changing the source after the call would show through if the cell had kept the pointer
    // instead of copying.
    sSource[0] = 'X';
    char buffer[XMLA_PRINT_BUFFER_SIZE] = "";
    const char* psText = cell.c_str(buffer);
    EXPECT_NE(psText, static_cast<const char*>(buffer));
    EXPECT_STREQ(psText, "caf\xc3\xa9");
    I18NString sText;
    ASSERT_EQ(cell.getString(sText), 1);
    // The text is five bytes in UTF-8 but four UTF-16 units, because the accented letter takes two
    // bytes and one unit.
    EXPECT_EQ(sText, I18NString(u"caf\u00e9", 4));

    // A text taken from the cell itself survives being stored again.
    cell.setStringValue(cell.c_str(buffer));
    // Argument and old value were the same memory, so the setter has to copy before it frees.
    EXPECT_STREQ(cell.c_str(buffer), "caf\xc3\xa9");
    // Replacing and nulling free the text (AddressSanitizer reports a leak or a double free).
    cell.setInt32Value(1);
    cell.setStringValue("again");
    cell.setNull();
    // An empty text is a value of its own: it reads back as "", where a NULL cell would give "?".
    cell.setStringValue("");
    EXPECT_STREQ(cell.c_str(buffer), "");
    expectAssert([&] { cell.setStringValue(nullptr); }, "Brim_ASSERT(NULL != psValue);");
    // The null argument was refused before the old value was touched.
    EXPECT_STREQ(cell.c_str(buffer), "");
}

// A Double cell that keeps its decimal text reads as that text and converts as its nearest
// double; another value drops the text, which the cell never owned.
TEST(XMLACell, DecimalTextIsTheTextAndItsNearestDoubleTheValue) {
    // The cell will point at this string without copying it, so the string is declared first and
    // outlives the cell.
    const std::string sText = "12345678901234567.50";
    XMLACell cell;
    // The number has to be stored before its text, as keepDecimalText accepts only a cell that
    // already holds a Double.
    cell.setFloat64Value(12345678901234567.5);
    cell.keepDecimalText(sText.c_str());
    EXPECT_EQ(cell.getType(), brimDTypeDouble);
    char buffer[XMLA_PRINT_BUFFER_SIZE] = "";
    EXPECT_STREQ(cell.c_str(buffer), "12345678901234567.50");
    std::string sValue;
    ASSERT_EQ(cell.getString(sValue), 1);
    EXPECT_EQ(sValue, sText);
    // Between 2^53 and 2^54 neighbouring doubles lie 2 apart, so 12345678901234567.5 falls between
    // ...566 and ...568 and rounds to the nearer, ...568. Only the text still has the .50.
    EXPECT_EQ(cell.getFloat64Value(), 12345678901234568.0);
    EXPECT_EQ(cell.getInt64Value(), 12345678901234568);
    EXPECT_EQ(cell.getFloat32Value(), 12345678901234568.0f);
    I18NString sDump;
    cell.dump(sDump);
    EXPECT_EQ(sDump.toUTF8(), "cell dump: type=brimDTypeDouble; value=12345678901234567.50");

    // A new number drops the kept text even though the type stays Double; otherwise the cell would
    // print the old amount.
    cell.setFloat64Value(0.5);
    EXPECT_STREQ(cell.c_str(buffer), "0.5");
    cell.keepDecimalText(sText.c_str());
    // Storing a string over the kept text and then nulling must free the string alone. Freeing the
    // borrowed text would break sText.
    cell.setStringValue("x");
    cell.setNull();
    EXPECT_STREQ(cell.c_str(buffer), "?");
    // Only a Double value has a decimal text.
    cell.setInt32Value(1);
    expectAssert([&] { cell.keepDecimalText(sText.c_str()); });
}

// dump writes a type and a value for NULL and error cells too, with words in place of the value.
// An error cell shows the type Int32 but not its code.
TEST(XMLACell, DumpAppendsTypeAndValue) {
    const std::vector<TextCase> vCases = {
        {"NULL", [](XMLACell&) {}, "cell dump: type=brimDTypeUnknown; value=NULL Cell"},
        {"error", [](XMLACell& c) { c.setError(32); }, "cell dump: type=brimDTypeInt32; value=Error Cell"},
        {"String", asString("x y"), "cell dump: type=brimDTypeString; value=x y"},
        {"Int64", [](XMLACell& c) { c.setInt64Value(-5); }, "cell dump: type=brimDTypeInt64; value=-5"},
        {"Double", [](XMLACell& c) { c.setFloat64Value(0.5); }, "cell dump: type=brimDTypeDouble; value=0.5"},
    };
    for (const TextCase& c : vCases) {
        SCOPED_TRACE(c.psName);
        XMLACell cell;
        c.set(cell);
        // The prefix shows that dump appends and does not overwrite.
        I18NString sText("> ");
        cell.dump(sText);
        EXPECT_EQ(sText.toUTF8(), std::string("> ") + c.psText);
    }
    XMLACell cell;
    cell.setDate2Value(kJan1);
    I18NString sText;
    expectAssert([&] { cell.dump(sText); });
    // The assertion comes after the type and "value=" have been appended, so the caller's string
    // is left with the line begun.
    EXPECT_EQ(sText.toUTF8(), "cell dump: type=brimDTypeDate; value=");
}

TEST(XMLACell, SharedNullCellIsOneNullCell) {
    // The integer only lends a non-null address. No context stands behind it, so getNullCell must
    // not read through the pointer.
    int nContext = 0;
    XMLACell* pCell = XMLACell::getNullCell(reinterpret_cast<REQUEST_CONTEXT*>(&nContext));
    ASSERT_NE(pCell, nullptr);
    // With or without a context the same cell comes back. A caller must not store into it, as the
    // value would then show up wherever else the shared cell is used.
    EXPECT_EQ(pCell, XMLACell::getNullCell(nullptr));
    EXPECT_EQ(pCell->isNull(), 1);
    EXPECT_EQ(pCell->getInt32Value(), 0);
}

}  // namespace
