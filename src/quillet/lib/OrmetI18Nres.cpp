// The catalogue is one sorted table searched by halving: getChar sits on the parsers' hot
// paths, so a lookup must cost a few comparisons and no allocation.
#include "quillet/lib/internal/OrmetI18Nres.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

struct CatalogueEntry {
    long m_nId;
    const char* m_psText;
};

constexpr CatalogueEntry g_vEntries[] = {
    // The boolean words and the empty text.
    {0, "true"},
    {1, "false"},
    {3, ""},

    // Escape texts for <, >, the double quote, the apostrophe, & and the carriage return.
    {110, "&lt;"},
    {111, "&gt;"},
    {112, "&quot;"},
    {113, "&apos;"},
    {114, "&amp;"},
    {115, "&#13;"},

    // Request envelope: schema types, configuration separator, the XMLA namespace attribute.
    {627, "xsd:string"},
    {629, "xsd:boolean"},
    {672, "/"},
    {693, "xmlns"},

    // Log details of the Discover request types (part of log-file names, so plain words).
    {875, "ProviderProperties"},
    {877, "Catalogs"},
    {878, "Schemata"},
    {879, "Cubes"},
    {880, "Dimensions"},
    {882, "Hierarchies"},
    {883, "Measures"},
    {893, "Sets"},

    // XML Schema instance attributes, the toolkit's request option and response fields.
    {1250, "xsi:nil"},
    {1251, "xsi:type"},
    {1252, "SOAP-ENC:arrayType"},
    {1264, "xmlns:xsi"},
    {1266, "http://www.w3.org/2001/XMLSchema-instance"},
    {1683, "KeepAlive"},
    {2030, ":status"},
    {2031, ":reason"},

    // Request envelope, header blocks, configuration lookup names, method children and
    // properties. 2036 and 2038 are also matched by qualified name in answers, so they carry the
    // prefix servers write, which 2102 declares for requests.
    {2032, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
    {2034, "urn:schemas-microsoft-com:xml-analysis"},
    {2035, "SOAP-ENV:Envelope"},
    {2036, "SOAP-ENV:Header"},
    {2037, "SOAP-ENV:Body"},
    {2038, "SOAP-ENV:Fault"},
    {2039, "tarnel:TarnelHeader"},
    {2040, "tarnel:PreferenceVars"},
    {2041, "instance"},
    {2043, "property"},
    {2044, "value"},
    {2045, "value"},
    {2046, "tarnel:Zelm"},
    {2047, "passport"},
    {2048, "token"},
    {2049, "encrypted"},
    {2050, "item"},
    {2051, "name"},
    {2052, "value"},
    {2053, "DataSourceInfo"},
    {2054, "Catalog"},
    {2055, "Format"},
    {2056, "Content"},
    {2057, "AxisFormat"},
    {2058, "RequestType"},
    {2059, "Restrictions"},
    {2060, "RestrictionList"},
    {2061, "Properties"},
    {2062, "PropertyList"},
    {2063, "ConciseFormat"},
    {2064, "StringDictionaryLimit"},
    {2065, "Command"},
    {2066, "Statement"},

    // Response vocabulary: SOAP fault, XMLA errors, rowset and MDDataSet elements. The root is
    // matched by qualified name and servers write it unprefixed under a default namespace.
    {2067, "faultcode"},
    {2068, "faultstring"},
    {2069, "faultactor"},
    {2070, "Error"},
    {2073, "ErrorCode"},
    {2074, "Source"},
    {2075, "Description"},
    {2076, "HelpFile"},
    {2077, "root"},
    {2078, "row"},
    {2079, "OlapInfo"},
    {2080, "CubeInfo"},
    {2081, "Cube"},
    {2082, "CubeName"},
    {2083, "AxesInfo"},
    {2084, "AxisInfo"},
    {2085, "HierarchyInfo"},
    {2086, "CellInfo"},
    {2087, "Value"},
    {2090, "Axes"},
    {2091, "Axis"},
    {2092, "Tuples"},
    {2093, "Tuple"},
    {2094, "Member"},
    {2095, "CellData"},
    {2096, "Cell"},
    {2097, "Default"},
    {2099, "RequestId"},
    {2100, "Exception"},
    {2101, "Messages"},

    // Namespace declarations, Member and Cell attributes, header block types, property values
    // and method elements. Execute asks for Content Data so the server sends no inline schema.
    {2102, "xmlns:SOAP-ENV"},
    {2103, "xmlns:SOAP-ENC"},
    {2104, "xmlns:xsd"},
    {2105, "xmlns:tarnel"},
    {2106, "SOAP-ENV:encodingStyle"},
    {2108, "Hierarchy"},
    {2109, "CellOrdinal"},
    {2110, "http://schemas.xmlsoap.org/soap/envelope/"},
    {2111, "http://schemas.xmlsoap.org/soap/encoding/"},
    {2112, "http://www.w3.org/2001/XMLSchema"},
    {2113, "urn:quillet:tarnel"},
    {2114, "SOAP-ENC:Array"},
    {2115, "xml:space"},
    {2116, "preserve"},
    {2117, "locale"},
    {2118, "tarnel:ZelmCredential"},
    {2119, "tarnel:Passport"},
    {2120, "tarnel:PreferenceVar"},
    {2121, "tarnel:PreferenceVar[1]"},
    {2122, "Tabular"},
    {2123, "Data"},
    {2124, "Multidimensional"},
    {2125, "TupleFormat"},
    {2126, "Data"},
    {2127, "Discover"},
    {2128, "Execute"},
    {2129, "Prepare"},
    {2130, "Cancel"},

    // SOAP actions of Discover, Execute, Prepare and Cancel.
    {2131, "urn:schemas-microsoft-com:xml-analysis:Discover"},
    {2132, "urn:schemas-microsoft-com:xml-analysis:Execute"},
    {2133, "urn:schemas-microsoft-com:xml-analysis:Prepare"},
    {2134, "urn:schemas-microsoft-com:xml-analysis:Cancel"},

    // RequestType texts of the Discover request types, and the catalog restriction.
    {2135, "DISCOVER_PROPERTIES"},
    {2136, "DISCOVER_ENUMERATORS"},
    {2137, "DISCOVER_DATASOURCES"},
    {2139, "DBSCHEMA_CATALOGS"},
    {2140, "DBSCHEMA_SCHEMATA"},
    {2141, "MDSCHEMA_CUBES"},
    {2142, "MDSCHEMA_DIMENSIONS"},
    {2143, "MDSCHEMA_LEVELS"},
    {2144, "MDSCHEMA_MEMBERS"},
    {2145, "MDSCHEMA_HIERARCHIES"},
    {2146, "MDSCHEMA_MEASURES"},
    {2147, "MDSCHEMA_PROPERTIES"},
    {2148, "MDSCHEMA_FUNCTIONS"},
    {2149, "MDSCHEMA_ACTIONS"},
    {2150, "MDSCHEMA_SETS"},
    {2151, "CATALOG_NAME"},

    // Internal dispatcher, converter character set.
    {2208, "(internal)"},
    {2211, "Provider=InternalDispatcher"},
    {2212, "UTF-8"},

    // Log-file name formats: directory, start clock, counter, then the detail text or the
    // attachment number. No other conversion may appear.
    {2213, "%s/discover_%ld_%d_request.xml"},
    {2214, "%s/discover_%ld_%d_%s_request.xml"},
    {2215, "%s/execute_%ld_%d_request.xml"},
    {2216, "%s/prepare_%ld_%d_request.xml"},
    {2217, "%s/cancel_%ld_%d_request.xml"},
    {2218, "%s/other_%ld_%d_request.xml"},
    {2219, "%s/discover_%ld_%d_response.xml"},
    {2220, "%s/discover_%ld_%d_%s_response.xml"},
    {2221, "%s/execute_%ld_%d_response.xml"},
    {2222, "%s/prepare_%ld_%d_response.xml"},
    {2223, "%s/cancel_%ld_%d_response.xml"},
    {2224, "%s/other_%ld_%d_response.xml"},
    {2225, "%s/discover_%ld_%d_attachment_%d.xml"},
    {2226, "%s/execute_%ld_%d_attachment_%d.xml"},
    {2227, "%s/prepare_%ld_%d_attachment_%d.xml"},

    // Toolkit echo argument.
    {2228, "socket-echo"},

    // Special floating-point texts that become error cells instead of failing the parse; they
    // are compared in table order except that 2236 comes before 2235.
    {2229, "NaN"},
    {2230, "1.#INF"},
    {2231, "-1.#INF"},
    {2232, "-1.#IND"},
    {2233, "INF"},
    {2234, "-INF"},
    {2235, "-Infinity"},
    {2236, "Infinity"},

    // Locale identifier property, and the remaining request-type log details.
    {2243, "LocaleIdentifier"},
    {2269, "Levels"},
    {2270, "Members"},
    {2271, "Actions"},
    {2272, "Functions"},
    {2273, "DataSources"},
    {2274, "Enumerators"},

    // Inside a SOAP Fault: the detail element, and the element of the server's own error record
    // in it that holds its description (Mondrian writes code and desc children).
    {2290, "detail"},
    {2291, "desc"},

    // Explicit sessions: the SOAP Header blocks that begin, use and end one, and the Cancel
    // command sent within one.
    {2310, "BeginSession"},
    {2311, "Session"},
    {2312, "EndSession"},
    {2313, "SessionId"},
    {2314, "mustUnderstand"},
    {2315, "1"},
    {2316, "http://schemas.microsoft.com/analysisservices/2003/engine"},
    {2317, "SessionID"},

    // The tabular form of Execute: its Format and Content values (with the schema, which gives
    // the rowset's column types), and the statement's parameters: Parameters holding one
    // Parameter per name with its Name and Value.
    {2318, "Tabular"},
    {2319, "SchemaData"},
    {2320, "Parameters"},
    {2321, "Parameter"},
    {2322, "Name"},
    {2323, "Value"},
};

constexpr bool isStrictlyAscending() {
    for (size_t n = 1; n < std::size(g_vEntries); ++n) {
        if (g_vEntries[n - 1].m_nId >= g_vEntries[n].m_nId) {
            return false;
        }
    }
    return true;
}
static_assert(isStrictlyAscending(), "catalogue entries must be sorted by number without repeats");

const CatalogueEntry* findEntry(long id) {
    const CatalogueEntry* pEnd = std::end(g_vEntries);
    const CatalogueEntry* pFound = std::lower_bound(
        std::begin(g_vEntries), pEnd, id,
        [](const CatalogueEntry& entry, long nId) { return entry.m_nId < nId; });
    return (pFound != pEnd && pFound->m_nId == id) ? pFound : nullptr;
}

} // namespace

const char* OrmetI18Nres::getChar(long id) {
    const CatalogueEntry* pEntry = findEntry(id);
    return pEntry ? pEntry->m_psText : "";
}

bool OrmetI18Nres::hasEntry(long id) {
    return findEntry(id) != nullptr;
}
