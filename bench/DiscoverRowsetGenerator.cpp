/*
 * Builds one SOAP answer in a single string: the envelope head, the inline schema, the rows, then
 * the tail. One column table names the elements in both the schema and the rows, so the two agree.
 * Texts go in without XML escaping, so names and values must contain no markup characters.
 */
#include "DiscoverRowsetGenerator.h"

#include "BenchFormat.h"

#include <cstdint>

namespace {

// The order must match sValues in makeDiscoverAnswer, which is paired with this table by index
// alone.
const char* const COLUMNS[DISCOVER_COLUMN_COUNT] = {
    "CATALOG_NAME",      "SCHEMA_NAME", "CUBE_NAME",          "DIMENSION_UNIQUE_NAME", "HIERARCHY_UNIQUE_NAME",
    "LEVEL_UNIQUE_NAME", "LEVEL_NUMBER", "MEMBER_ORDINAL",    "MEMBER_NAME",           "MEMBER_UNIQUE_NAME",
    "MEMBER_TYPE",       "MEMBER_CAPTION", "CHILDREN_CARDINALITY"};

// Uses the xsd and sql prefixes that appendRowsetHead declares on the root, so it has to be
// written inside that element.
void appendSchema(std::string& sOut) {
    sOut += "<xsd:schema targetNamespace=\"urn:schemas-microsoft-com:xml-analysis:rowset\" "
            "elementFormDefault=\"qualified\"><xsd:element name=\"root\"><xsd:complexType><xsd:sequence>"
            "<xsd:element name=\"row\" type=\"row\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
            "</xsd:sequence></xsd:complexType></xsd:element><xsd:complexType name=\"row\"><xsd:sequence>\n";
    for (const char* psColumn : COLUMNS) {
        sOut += "<xsd:element sql:field=\"";
        sOut += psColumn;
        sOut += "\" name=\"";
        sOut += psColumn;
        sOut += "\" type=\"xsd:string\" minOccurs=\"0\"/>\n";
    }
    sOut += "</xsd:sequence></xsd:complexType></xsd:schema>\n";
}

}  // namespace

// With nRows 0 the answer is still complete, as the schema's minOccurs of 0 allows a root without
// rows.
std::string makeDiscoverAnswer(size_t nRows) {
    std::string sOut;
    sOut.reserve(nRows * 520 + 8192);
    appendRowsetHead(sOut, "DiscoverResponse");
    appendSchema(sOut);
    for (size_t i = 0; i < nRows; ++i) {
        const std::string sName = formatNumber("Customer %" PRIu64, i);
        // Row 7 gets the ordinal 7, the name and caption Customer 7 and the unique name
        // [Customers].[All Customers].[Customer 7]; the other nine values are the same in every
        // row.
        const std::string sValues[DISCOVER_COLUMN_COUNT] = {"FoodMart",
                                                            "FoodMart",
                                                            "Sales",
                                                            "[Customers]",
                                                            "[Customers]",
                                                            "[Customers].[Name]",
                                                            "4",
                                                            formatNumber("%" PRIu64, i),
                                                            sName,
                                                            "[Customers].[All Customers].[" + sName + "]",
                                                            "1",
                                                            sName,
                                                            "0"};
        sOut += "<row>";
        for (size_t c = 0; c < DISCOVER_COLUMN_COUNT; ++c) {
            sOut += '<';
            sOut += COLUMNS[c];
            sOut += '>';
            sOut += sValues[c];
            sOut += "</";
            sOut += COLUMNS[c];
            sOut += '>';
        }
        sOut += "</row>\n";
    }
    // Needs the name given to appendRowsetHead, or the closing tag would not match.
    appendRowsetTail(sOut, "DiscoverResponse");
    return sOut;
}
