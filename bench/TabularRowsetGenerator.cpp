/*
 * Builds a whole answer in memory by appending, so the order of the calls is the order of the
 * document: head, schema, rows, tail. One table of columns drives both the schema and the tags of
 * the rows, which keeps the two in step. Values are computed from the row number, so the same
 * nValues gives the same rows on each run.
 */
#include "TabularRowsetGenerator.h"

#include "BenchFormat.h"

#include <cstdint>

namespace {

struct Column {
    const char* m_psTag;
    const char* m_psType;
};

// Tag and value are paired by index alone, so this order must match that of sValues in
// makeTabularAnswer. An entry left out would still compile and leave null pointers, which must not
// be appended to a string.
const Column COLUMNS[TABULAR_COLUMN_COUNT] = {
    {"_x005b_Store_x005d_._x005b_Store_x0020_Country_x005d_._x005b_MEMBER_CAPTION_x005d_", "xsd:string"},
    {"_x005b_Store_x005d_._x005b_Store_x0020_City_x005d_._x005b_MEMBER_CAPTION_x005d_", "xsd:string"},
    {"_x005b_Product_x005d_._x005b_Product_x0020_Name_x005d_._x005b_MEMBER_CAPTION_x005d_", "xsd:string"},
    {"_x005b_Measures_x005d_._x005b_Unit_x0020_Sales_x005d_", "xsd:double"},
    {"_x005b_Measures_x005d_._x005b_Store_x0020_Sales_x005d_", "xsd:double"},
    {"_x005b_Measures_x005d_._x005b_Store_x0020_Cost_x005d_", "xsd:decimal"},
    {"_x005b_Measures_x005d_._x005b_Sales_x0020_Count_x005d_", "xsd:int"},
    {"_x005b_Measures_x005d_._x005b_Customer_x0020_Count_x005d_", "xsd:long"},
};

const char* const COUNTRIES[] = {"USA", "Canada", "Mexico"};

// Uses the xsd prefix without declaring it, so the text is valid only inside an element that binds
// it.
void appendSchema(std::string& sOut) {
    sOut += "<xsd:schema targetNamespace=\"urn:schemas-microsoft-com:xml-analysis:rowset\" "
            "elementFormDefault=\"qualified\"><xsd:element name=\"root\"><xsd:complexType><xsd:sequence>"
            "<xsd:element name=\"row\" type=\"row\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
            "</xsd:sequence></xsd:complexType></xsd:element><xsd:complexType name=\"row\"><xsd:sequence>\n";
    for (const Column& column : COLUMNS) {
        sOut += "<xsd:element minOccurs=\"0\" name=\"";
        sOut += column.m_psTag;
        sOut += "\" type=\"";
        sOut += column.m_psType;
        sOut += "\"/>\n";
    }
    sOut += "</xsd:sequence></xsd:complexType></xsd:schema>\n";
}

}  // namespace

std::string makeTabularAnswer(size_t nValues) {
    // Rounds up to whole rows: 20 values give (20 + 7) / 8 = 3 rows holding 24 values, and 0 gives
    // a schema with no rows.
    const size_t nRows = (nValues + TABULAR_COLUMN_COUNT - 1) / TABULAR_COLUMN_COUNT;
    std::string sOut;
    sOut.reserve(nRows * 900 + 8192);
    appendRowsetHead(sOut, "ExecuteResponse");
    appendSchema(sOut);
    for (uint64_t i = 0; i < nRows; ++i) {
        // Row 4 reads Canada, City 4, Product 4, 104, 204.25, 84.1234, 4 and 5000000004. The last
        // column starts beyond the 32-bit range, as its xsd:long type allows.
        const std::string sValues[TABULAR_COLUMN_COUNT] = {COUNTRIES[i % 3],
                                                           formatNumber("City %" PRIu64, i % 100),
                                                           formatNumber("Product %" PRIu64, i % 1560),
                                                           formatNumber("%" PRIu64, 100 + i % 9000),
                                                           formatNumber("%" PRIu64 ".25", 200 + i % 19000),
                                                           formatNumber("%" PRIu64 ".1234", 80 + i % 7000),
                                                           formatNumber("%" PRIu64, i % 500),
                                                           formatNumber("%" PRIu64, 5000000000 + i)};
        sOut += "<row>";
        for (size_t c = 0; c < TABULAR_COLUMN_COUNT; ++c) {
            sOut += '<';
            sOut += COLUMNS[c].m_psTag;
            sOut += '>';
            sOut += sValues[c];
            sOut += "</";
            sOut += COLUMNS[c].m_psTag;
            sOut += '>';
        }
        sOut += "</row>\n";
    }
    appendRowsetTail(sOut, "ExecuteResponse");
    return sOut;
}
