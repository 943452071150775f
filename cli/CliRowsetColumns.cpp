/*
 * Gives the text values of a rowset a boolean or number kind in two steps: cliRowsetColumnKind
 * looks a column's name up in two fixed sets, and cliTypedRowsetValue then tests each value's text
 * against the kind found. Only the kind changes, the text stays as it came, and a text that does
 * not fit its column stays a text.
 */
#include "CliRowsetColumns.h"

#include <cstdlib>
#include <set>

namespace {

const std::set<std::string>& booleanColumns() {
    static const std::set<std::string> s_columns = {
        "DIMENSION_IS_SHARED", "DIMENSION_IS_VISIBLE", "HIERARCHY_IS_VISIBLE", "IS_DATAMEMBER",
        "IS_DRILLTHROUGH_ENABLED", "IS_LINKABLE", "IS_NULLABLE", "IS_PLACEHOLDERMEMBER",
        "IS_READWRITE", "IS_SQL_ENABLED", "IS_VIRTUAL", "IS_WRITE_ENABLED",
        "IsRequired", "LEVEL_IS_VISIBLE", "MEASURE_IS_VISIBLE", "PARENT_CHILD"};
    return s_columns;
}

const std::set<std::string>& numericColumns() {
    static const std::set<std::string> s_columns = {
        "CHARACTER_MAXIMUM_LENGTH", "CHARACTER_OCTET_LENGTH", "CHILDREN_CARDINALITY", "COORDINATE_TYPE",
        "CUSTOM_ROLLUP_SETTINGS", "DATA_TYPE", "DEPTH", "DIMENSION_CARDINALITY", "DIMENSION_ORDINAL",
        "DIMENSION_TYPE", "DIMENSION_UNIQUE_SETTINGS", "HIERARCHY_CARDINALITY", "HIERARCHY_ORDINAL",
        "HIERARCHY_ORIGIN", "LEVEL_CARDINALITY", "LEVEL_NUMBER", "LEVEL_ORIGIN", "LEVEL_TYPE",
        "LEVEL_UNIQUE_SETTINGS", "LiteralMaxLength", "MEASURE_AGGREGATOR", "MEMBER_ORDINAL", "MEMBER_TYPE",
        "NUMERIC_PRECISION", "NUMERIC_SCALE", "ORIGIN", "PARENT_COUNT", "PARENT_LEVEL", "PROPERTY_CONTENT_TYPE",
        "PROPERTY_ORIGIN", "PROPERTY_TYPE", "RETURN_TYPE", "SCOPE", "STRUCTURE"};
    return s_columns;
}

// Decimal digits with an optional sign and fraction, as the servers write these figures ("4.0").
bool isDecimal(const std::string& sText) {
    // An empty text starts at 0 and fails the digit check below; "-4.0" starts at 1, takes the 4,
    // then the 0 after the point, and ends at its size, 4.
    size_t i = sText.empty() || (sText[0] != '-' && sText[0] != '+') ? 0 : 1;
    const size_t nDigitsFrom = i;
    while (i < sText.size() && sText[i] >= '0' && sText[i] <= '9') ++i;
    if (i == nDigitsFrom) return false;
    if (i < sText.size() && sText[i] == '.') {
        const size_t nFractionFrom = ++i;
        while (i < sText.size() && sText[i] >= '0' && sText[i] <= '9') ++i;
        if (i == nFractionFrom) return false;
    }
    // Anything left over, such as the exponent of "1e5", makes it no decimal.
    return i == sText.size();
}

}  // namespace

CliValue::Kind cliRowsetColumnKind(const std::string& sColumn) {
    // Names match exactly, case included.
    if (booleanColumns().count(sColumn) != 0) return CliValue::eBoolean;
    return numericColumns().count(sColumn) != 0 ? CliValue::eNumber : CliValue::eText;
}

CliValue cliTypedRowsetValue(CliValue::Kind eColumnKind, CliValue value) {
    if (value.eKind != CliValue::eText) return value;
    // Only these two lower-case spellings count: "1" or "True" stays a text even in a boolean
    // column.
    if (eColumnKind == CliValue::eBoolean && (value.sText == "true" || value.sText == "false")) {
        value.eKind = CliValue::eBoolean;
    } else if (eColumnKind == CliValue::eNumber && isDecimal(value.sText)) {
        value.eKind = CliValue::eNumber;
    }
    return value;
}
