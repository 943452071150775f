// The two type vocabularies of responses and the names of conversion status codes.
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/util/XMLAUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how type names, type letters and status codes are translated by XMLAUtils, one table per
// vocabulary. Schema names are combined with both accepted prefixes and go through two lookups,
// one for the data type and one that singles out decimal. Unrecognised names, letters and codes
// give an unknown result instead of an exception; a null schema name is an assertion error.
TEST(XMLATypeTablesTest, XmlSchemaNamesNeedAnExactPrefixAndName) {
    const struct {
        const char* psLocalName;
        BrimDBDatatype eExpected;
    } table[] = {
        {"boolean", brimDTypeBoolean}, {"int", brimDTypeInt32},      {"short", brimDTypeInt32},
        {"integer", brimDTypeInt32},   {"long", brimDTypeInt64},     {"float", brimDTypeDouble},
        {"double", brimDTypeDouble},   {"decimal", brimDTypeDouble}, {"string", brimDTypeString},
        {"time", brimDTypeTime},       {"date", brimDTypeDate},      {"dateTime", brimDTypeDateTime},
        {"unsignedInt", brimDTypeUnknown}, {"Int", brimDTypeUnknown}, {"", brimDTypeUnknown},
        {"int ", brimDTypeUnknown},
    };
    for (const auto& entry : table) {
        // Every row runs under both prefixes, so "int" is tried as "xs:int" and "xsd:int", and the
        // empty row leaves a bare prefix, which must be unknown.
        for (const char* psPrefix : {"xs:", "xsd:"}) {
            const std::string sName = std::string(psPrefix) + entry.psLocalName;
            EXPECT_EQ(XMLAUtils::xsToBrimDBDatatype(sName.c_str()), entry.eExpected) << sName;
            // Of the names read as doubles, only decimal may carry more digits than a double.
            EXPECT_EQ(XMLAUtils::xsIsDecimal(sName.c_str()), std::string(entry.psLocalName) == "decimal") << sName;
        }
    }
    // The local name is valid in all of these, so only the prefix can cause the refusal: missing,
    // in the wrong case, empty or simply different.
    for (const char* psName : {"int", "XS:int", "Xsd:int", "xsi:int", "s:int", ":int"}) {
        EXPECT_EQ(XMLAUtils::xsToBrimDBDatatype(psName), brimDTypeUnknown) << psName;
    }
    // One flaw per name: no prefix, a prefix in capitals, a capital in the local name, a trailing
    // blank.
    for (const char* psName : {"decimal", "XSD:decimal", "xsd:Decimal", "xsd:decimal "}) {
        EXPECT_EQ(XMLAUtils::xsIsDecimal(psName), 0) << psName;
    }
    EXPECT_THROW(XMLAUtils::xsToBrimDBDatatype(nullptr), BrimAssertError);
}

// Both 'd' and '.' mean double, so a date has to be 'y' and a date with time 'u'. Capitals are not
// folded: 'D' and 'I' are unknown.
TEST(XMLATypeTablesTest, ConciseLettersAreCaseSensitive) {
    const struct {
        char cLetter;
        BrimDBDatatype eExpected;
    } table[] = {
        {'d', brimDTypeDouble}, {'.', brimDTypeDouble}, {'b', brimDTypeBoolean},  {'i', brimDTypeInt32},
        {'l', brimDTypeInt64},  {'s', brimDTypeString}, {'t', brimDTypeTime},     {'u', brimDTypeDateTime},
        {'y', brimDTypeDate},   {'D', brimDTypeUnknown}, {'I', brimDTypeUnknown}, {'f', brimDTypeUnknown},
        {'\0', brimDTypeUnknown},
    };
    for (const auto& entry : table) {
        // The letter is printed as a number because the NUL row would be invisible as a character.
        EXPECT_EQ(XMLAUtils::conciseToBrimDBDatatype(entry.cLetter), entry.eExpected) << int(entry.cLetter);
    }
}

TEST(XMLATypeTablesTest, ConversionStatusNames) {
    // The named codes run from -1 to -16 with a gap at -2. The last four rows test that gap and
    // the values just outside the range: 0, 1 and -17.
    const struct {
        int nCode;
        const char* psName;
    } table[] = {
        {-1, "I18N_MEMORY_ALLOCATION_ERROR"},
        {-3, "I18N_INVALID_ENCODING"},
        {-4, "I18N_CONVERSION_ERROR"},
        {-5, "I18N_INVALID_LOCALE"},
        {-6, "I18N_RESOURCE_ERROR"},
        {-7, "I18N_SYSTEM_ERROR"},
        {-8, "I18N_FORMAT_ERROR"},
        {-9, "I18N_BUFFER_OVERFLOW_ERROR"},
        {-10, "I18N_INVALID_PARAMETER_ERROR"},
        {-11, "I18N_CONVERSION_TRUNCATED_ERROR"},
        {-12, "I18N_UNSUPPORTED_ERROR"},
        {-13, "I18N_INTERNAL_PATTERN_ERROR"},
        {-14, "I18N_INVALID_PATTERN_ERROR"},
        {-15, "I18N_PARSE_ERROR"},
        {-16, "I18N_UNSUPPORTED_CALENDAR_ERROR"},
        {-2, "Unknown"},
        {0, "Unknown"},
        {1, "Unknown"},
        {-17, "Unknown"},
    };
    for (const auto& entry : table) {
        // Compares the characters, not the pointers, and the fallback is a real string, "Unknown",
        // rather than null.
        EXPECT_STREQ(XMLAUtils::I18NErrorCodeToString(static_cast<I18NErrorCodes>(entry.nCode)), entry.psName)
            << entry.nCode;
    }
}

}  // namespace
