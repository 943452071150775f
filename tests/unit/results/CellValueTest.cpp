// Tests of XMLAColumnInfo and XMLAUtils::updateCellValue: the column's datatype figures as
// values arrive, the cell each datatype makes from a text, the special float texts that become
// error cells, and that a refused text or datatype leaves cell and column as they were.
#include "quillet/lib/internal/OrmetI18Nres.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAColumnInfo.h"
#include "quillet/util/XMLAUtils.h"

#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Follows a text on its way into a cell and the figures this leaves on the column. The first tests
// drive the column's updateDatatype directly; the later ones go through updateCellValue, which
// parses the text, sets the cell and then records the datatype, so that a refused text changes
// neither. Expected figures are written as one record and compared field by field. Cells are read
// back as text, through c_str or, for dates and times, the record getters.
struct Figures {
    BrimDBDatatype eDatatype;
    int32_t nLength;
    int32_t nPrecision;
    int32_t nScale;
};

Figures figuresOf(const XMLAColumnInfo& column) {
    return {column.m_eDatatype, column.m_nLength, column.m_nPrecision, column.m_nScale};
}

// The reserved field is checked along with the figures: no copy or datatype update may change it
// from 0.
void expectFigures(const XMLAColumnInfo& column, const Figures& expected) {
    const Figures actual = figuresOf(column);
    EXPECT_EQ(actual.eDatatype, expected.eDatatype);
    EXPECT_EQ(actual.nLength, expected.nLength);
    EXPECT_EQ(actual.nPrecision, expected.nPrecision);
    EXPECT_EQ(actual.nScale, expected.nScale);
    EXPECT_EQ(column.m_nReserved, 0);
}

// With one argument the constructor takes the name; with two, the hierarchy comes first. A new
// column has the unknown datatype and a length of -1.
TEST(XMLAColumnInfo, ConstructorsAndCopies) {
    XMLAColumnInfo unnamed;
    expectFigures(unnamed, {brimDTypeUnknown, -1, 0, 0});
    EXPECT_EQ(unnamed.m_sName, "");
    EXPECT_EQ(unnamed.m_sHierarchyName, "");

    XMLAColumnInfo city("City");
    EXPECT_EQ(city.m_sName, "City");
    EXPECT_EQ(city.m_sHierarchyName, "");

    XMLAColumnInfo geographyCity("Geography", "City");
    EXPECT_EQ(geographyCity.m_sHierarchyName, "Geography");
    EXPECT_EQ(geographyCity.m_sName, "City");

    // The datatype is set before copying, so that the copy has figures to carry which a newly made
    // column would not show.
    geographyCity.updateDatatype(brimDTypeInt64);
    XMLAColumnInfo copy(geographyCity);
    expectFigures(copy, {brimDTypeInt64, 8, 19, 0});
    EXPECT_EQ(copy.m_sHierarchyName, "Geography");
    city = copy;
    // Assigning a column to itself must leave its names and figures intact.
    city = city;
    expectFigures(city, {brimDTypeInt64, 8, 19, 0});
    EXPECT_EQ(city.m_sName, "City");
    EXPECT_EQ(city.m_sHierarchyName, "Geography");
}

// The datatypes are stored in the order given, which matters because the first one fixes the
// figures.
struct DatatypeCase {
    std::vector<BrimDBDatatype> vStored;
    Figures expected;
};

// Storing the same datatype again changes nothing, while a different one turns the column mixed
// and sets its three figures to 255. There is no way back: Int32, Double, Int32 ends as mixed
// although the last value matches the first.
TEST(XMLAColumnInfo, FirstDatatypeFixesTheFiguresAndAnotherMakesItMixed) {
    const Figures kMixed{brimDTypeMixed, 255, 255, 255};
    const std::vector<DatatypeCase> vCases = {
        {{brimDTypeString}, {brimDTypeString, -1, 0, 0}},
        {{brimDTypeInt32}, {brimDTypeInt32, 4, 10, 0}},
        {{brimDTypeInt64}, {brimDTypeInt64, 8, 19, 0}},
        {{brimDTypeFloat}, {brimDTypeFloat, 4, 7, 0}},
        {{brimDTypeDouble}, {brimDTypeDouble, 8, 16, 0}},
        {{brimDTypeDate}, {brimDTypeDate, 4, 0, 0}},
        {{brimDTypeTime}, {brimDTypeTime, 4, 0, 0}},
        {{brimDTypeDateTime}, {brimDTypeDateTime, 8, 0, 0}},
        {{brimDTypeMixed}, kMixed},
        {{brimDTypeInt32, brimDTypeInt32}, {brimDTypeInt32, 4, 10, 0}},
        {{brimDTypeInt32, brimDTypeDouble}, kMixed},
        {{brimDTypeInt32, brimDTypeDouble, brimDTypeInt32}, kMixed},
    };
    for (const DatatypeCase& c : vCases) {
        SCOPED_TRACE(::testing::PrintToString(c.vStored));
        XMLAColumnInfo column("c");
        for (BrimDBDatatype eType : c.vStored) column.updateDatatype(eType);
        expectFigures(column, c.expected);
    }
}

// The datatype is written before the assertion is raised, so a caller that catches the error finds
// the column changed but its length still -1. Booleans stored through updateCellValue do not come
// this way, as they are recorded as Int32.
TEST(XMLAColumnInfo, DatatypeWithoutFiguresIsRefusedAfterBeingRecorded) {
    for (BrimDBDatatype eType : {brimDTypeBoolean, brimDTypeUnknown}) {
        XMLAColumnInfo column("c");
        expectAssert([&] { column.updateDatatype(eType); },
                     "Brim_ASSERT_NAMED(false, \"Unsupported column type\");");
        EXPECT_EQ(column.m_eDatatype, eType);
        EXPECT_EQ(column.m_nLength, -1);
    }
}

// The given datatype, the cell's and the column's are separate because they can differ: unknown is
// stored as a string, and a boolean as an Int32 of 1 or 0.
struct StoreCase {
    const char* psText;
    BrimDBDatatype eGiven;
    BrimDBDatatype eCellType;
    std::string sValue;  // the cell read back through c_str or a record getter
    BrimDBDatatype eColumn;
};

// Dates and times need the record getters because c_str asserts on them. Returning a std::string
// copies the characters before the local buffer goes out of scope.
std::string valueOf(const XMLACell& cell) {
    char buffer[XMLA_PRINT_BUFFER_SIZE];
    switch (cell.getType()) {
        case brimDTypeDate: { BrimDate2 d; cell.getDate2Value(d); return textOf(d); }
        case brimDTypeTime: { BrimTime2 t; cell.getTime2Value(t); return textOf(t); }
        case brimDTypeDateTime: { BrimTimestamp2 t; cell.getTimestamp2Value(t); return textOf(t); }
        default: return cell.c_str(buffer);
    }
}

TEST(XMLAUtilsUpdateCellValue, StoresTheTextByDatatypeAndRecordsItInTheColumn) {
    const std::vector<StoreCase> vCases = {
        {"abc", brimDTypeUnknown, brimDTypeString, "abc", brimDTypeString},
        {"", brimDTypeString, brimDTypeString, "", brimDTypeString},
        {"-42", brimDTypeInt32, brimDTypeInt32, "-42", brimDTypeInt32},
        {"9000000000", brimDTypeInt64, brimDTypeInt64, "9000000000", brimDTypeInt64},
        {"1.5", brimDTypeFloat, brimDTypeFloat, "1.5", brimDTypeFloat},
        {"2.25E3", brimDTypeDouble, brimDTypeDouble, "2250", brimDTypeDouble},
        {"2000-01-02", brimDTypeDate, brimDTypeDate, "2000-01-02", brimDTypeDate},
        {"18:00:01Z", brimDTypeTime, brimDTypeTime, "18:00:01.000", brimDTypeTime},
        {"2000-01-02T18:00:01", brimDTypeDateTime, brimDTypeDateTime, "2000-01-02 18:00:01.000", brimDTypeDateTime},
        {OrmetI18Nres::getChar(0), brimDTypeBoolean, brimDTypeInt32, "1", brimDTypeInt32},
        {OrmetI18Nres::getChar(1), brimDTypeBoolean, brimDTypeInt32, "0", brimDTypeInt32},
        {"1", brimDTypeBoolean, brimDTypeInt32, "1", brimDTypeInt32},
    };
    for (const StoreCase& c : vCases) {
        SCOPED_TRACE(std::string(c.psText) + " as " + std::to_string(c.eGiven));
        XMLACell cell;
        // The cell starts as an error, so the checks below show that storing a value clears that
        // state.
        cell.setError(32);
        XMLAColumnInfo column("c");
        XMLAUtils::updateCellValue(&cell, &column, c.psText, c.eGiven, nullptr);
        EXPECT_EQ(cell.isNull(), 0);
        EXPECT_EQ(cell.isError(), 0);
        EXPECT_EQ(cell.getType(), c.eCellType);
        EXPECT_EQ(valueOf(cell), c.sValue);
        EXPECT_EQ(column.m_eDatatype, c.eColumn);
    }
}

// These resource texts stand for a failed calculation, not a number. The cell takes code 32, and
// the column stays unknown, so an error arriving first does not fix the datatype for the values
// after it.
TEST(XMLAUtilsUpdateCellValue, SpecialFloatTextsMakeErrorCellsAndLeaveTheColumn) {
    const struct {
        long nEntry;
        int nCode;
    } vCases[] = {{2230, 32}, {2231, 32}, {2232, 32}};
    for (const auto& c : vCases) {
        for (BrimDBDatatype eType : {brimDTypeFloat, brimDTypeDouble}) {
            const char* psText = OrmetI18Nres::getChar(c.nEntry);
            SCOPED_TRACE(std::string(psText) + " as " + std::to_string(eType));
            XMLACell cell;
            XMLAColumnInfo column("c");
            XMLAUtils::updateCellValue(&cell, &column, psText, eType, nullptr);
            EXPECT_EQ(cell.isError(), 1);
            EXPECT_EQ(cell.getInt32Value(), c.nCode);
            EXPECT_EQ(column.m_eDatatype, brimDTypeUnknown);
        }
    }
    // Only float columns know these texts: an integer column parses them and refuses them.
    XMLACell cell;
    XMLAColumnInfo column("c");
    const char* psInf = OrmetI18Nres::getChar(2230);
    // As an Int32 the same text is an ordinary parse failure, and the error carries the text as it
    // was given.
    expectParseError([&] { XMLAUtils::updateCellValue(&cell, &column, psInf, brimDTypeInt32, nullptr); },
                     kBadNumericParseCode, {"Int32", psInf}, nullptr);
}

// Infinities and NaN as XML Schema and Java servers write them are values, printed back in the
// XML Schema spelling.
TEST(XMLAUtilsUpdateCellValue, InfinitiesAndNaNAreFloatValues) {
    // Unlike the error texts above, these set the column's datatype like any other number. Both
    // spellings of infinity are read, but only the short one is printed, so "Infinity" comes back
    // as "INF".
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* psText;
        double nValue;
        const char* psPrinted;
    } vCases[] = {
        {"INF", inf, "INF"},
        {"-INF", -inf, "-INF"},
        {"Infinity", inf, "INF"},
        {"-Infinity", -inf, "-INF"},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : vCases) {
        for (BrimDBDatatype eType : {brimDTypeFloat, brimDTypeDouble}) {
            SCOPED_TRACE(std::string(c.psText) + " as " + std::to_string(eType));
            XMLACell cell;
            XMLAColumnInfo column("c");
            XMLAUtils::updateCellValue(&cell, &column, c.psText, eType, nullptr);
            EXPECT_EQ(cell.isError(), 0);
            EXPECT_EQ(cell.getType(), eType);
            EXPECT_EQ(column.m_eDatatype, eType);
            const double nValue = cell.getFloat64Value();
            // NaN compares unequal to itself, so that case has to be tested with isnan.
            EXPECT_TRUE(std::isnan(c.nValue) ? std::isnan(nValue) : nValue == c.nValue) << nValue;
            char szBuffer[XMLA_PRINT_BUFFER_SIZE];
            EXPECT_STREQ(cell.c_str(szBuffer), c.psPrinted);
        }
    }
}

TEST(XMLAUtilsUpdateCellValue, RefusedTextOrDatatypeLeavesCellAndColumnAsTheyWere) {
    XMLACell cell;
    XMLAColumnInfo column("c");
    // A good value comes first, so that there is a cell and a column to be left unchanged.
    XMLAUtils::updateCellValue(&cell, &column, "7", brimDTypeInt32, nullptr);

    expectParseError([&] { XMLAUtils::updateCellValue(&cell, &column, "7x", brimDTypeInt32, nullptr); },
                     kBadNumericParseCode, {"Int32", "7x"}, nullptr);
    expectParseError([&] { XMLAUtils::updateCellValue(&cell, &column, "yes", brimDTypeBoolean, nullptr); },
                     kBadNumericParseCode, {"Boolean", "yes"}, nullptr);
    // Month 13 is refused. Had the date type been recorded before parsing, the Int32 column would
    // now be mixed.
    expectParseError([&] { XMLAUtils::updateCellValue(&cell, &column, "2000-13-01", brimDTypeDate, nullptr); },
                     kBadDateTimeParseCode, {"2000-13-01"}, nullptr);
    // Mixed describes a column, not a value: updateDatatype accepts it, but no cell can be made
    // from it.
    expectAssert([&] { XMLAUtils::updateCellValue(&cell, &column, "7", brimDTypeMixed, nullptr); });
    EXPECT_EQ(cell.getType(), brimDTypeInt32);
    EXPECT_EQ(cell.getInt32Value(), 7);
    expectFigures(column, {brimDTypeInt32, 4, 10, 0});

    // A Double that parses does turn the column mixed, so the unchanged figures above came from
    // the refusals.
    XMLAUtils::updateCellValue(&cell, &column, "7.5", brimDTypeDouble, nullptr);
    EXPECT_EQ(column.m_eDatatype, brimDTypeMixed);
}

// The first call passes null for cell, column and text alike, and each later call supplies one
// more, so the message shows which check comes first. The closing checks confirm that nothing was
// stored on the way.
TEST(XMLAUtilsUpdateCellValue, NullArgumentsAreCheckedInOrder) {
    XMLACell cell;
    XMLAColumnInfo column("c");
    expectAssert([] { XMLAUtils::updateCellValue(nullptr, nullptr, nullptr, brimDTypeString, nullptr); },
                 "Brim_ASSERT(NULL != pCell);");
    expectAssert([&] { XMLAUtils::updateCellValue(&cell, nullptr, nullptr, brimDTypeString, nullptr); },
                 "Brim_ASSERT(NULL != pColInfo);");
    expectAssert([&] { XMLAUtils::updateCellValue(&cell, &column, nullptr, brimDTypeString, nullptr); },
                 "Brim_ASSERT(NULL != psValue);");
    EXPECT_EQ(cell.isNull(), 1);
    EXPECT_EQ(column.m_eDatatype, brimDTypeUnknown);
}

}  // namespace
