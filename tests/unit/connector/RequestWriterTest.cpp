// The request writer: whole rendered envelopes for the four methods, with and without the SOAP
// header blocks and the optional properties; the rules that split a server address.
#include "quillet/connector/XMLAConnector.h"
#include "quillet/connector/internal/XMLAServerAddress.h"
#include "quillet/errors/XMLAException.h"
#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/platform/trace/VexException.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "support/ExpectErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Reaches the writer and the members connect and setLocale would fill, without a server.
class XMLAConnectorTestAccess {
public:
    static void setConnected(XMLAConnector& connector, int bUsePassport, const char* psDataSourceInfo,
                             const char* psLCID) {
        connector.m_bUsePassport = bUsePassport;
        connector.m_sDataSourceInfo = I18NString(psDataSourceInfo);
        connector.m_sLCID = I18NString(psLCID);
    }
    static void setLocaleText(XMLAConnector& connector, const char* psLocale) {
        connector.m_sLocale = I18NString(psLocale);
    }
    static std::string render(XMLAConnector& connector, const std::function<void(XMLAConnector&)>& method) {
        connector.renderRequest([&] { method(connector); });
        return std::string(connector.m_requestStream.getContents(), connector.m_requestStream.getCount());
    }
    static void discover(XMLAConnector& c, XMLADiscoverQuery& q) { c.writeDiscoverRequest(q); }
    static void execute(XMLAConnector& c, const char* psStatement) { c.writeExecuteRequest(I18NString(psStatement)); }
    static void execute(XMLAConnector& c, const I18NString& statement) { c.writeExecuteRequest(statement); }
    static void prepare(XMLAConnector& c, const char* psStatement) { c.writePrepareRequest(I18NString(psStatement)); }
    static void prepare(XMLAConnector& c, const I18NString& statement) { c.writePrepareRequest(statement); }
    static void cancel(XMLAConnector& c, const char* psRequestId) { c.writeCancelRequest(psRequestId); }
};

namespace {

const std::string g_sDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string g_sEnvelopeAttributes =
    " xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
const std::string g_sPlainOpen = "<SOAP-ENV:Envelope" + g_sEnvelopeAttributes + "><SOAP-ENV:Body>";
const std::string g_sHeaderOpen = "<SOAP-ENV:Envelope" + g_sEnvelopeAttributes +
                                  " xmlns:tarnel=\"urn:quillet:tarnel\"><SOAP-ENV:Header>"
                                  "<tarnel:TarnelHeader xsi:type=\"tarnel:TarnelHeader\">";
const std::string g_sPassportBlock =
    "<tarnel:Zelm xsi:type=\"tarnel:ZelmCredential\"><passport xsi:type=\"tarnel:Passport\">"
    "<token xsi:type=\"xsd:string\" xml:space=\"preserve\">p&amp;1</token>"
    "<encrypted xsi:type=\"xsd:boolean\" xml:space=\"preserve\">false</encrypted></passport></tarnel:Zelm>";
const std::string g_sLocaleBlock =
    "<tarnel:PreferenceVars xsi:type=\"SOAP-ENC:Array\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " SOAP-ENC:arrayType=\"tarnel:PreferenceVar[1]\"><item xsi:type=\"tarnel:PreferenceVar\">"
    "<name xsi:type=\"xsd:string\">locale</name><value xsi:type=\"xsd:string\">de_DE</value></item>"
    "</tarnel:PreferenceVars>";
const std::string g_sHeaderClose = "</tarnel:TarnelHeader></SOAP-ENV:Header><SOAP-ENV:Body>";
const std::string g_sClose = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
const std::string g_sMethodAttributes =
    " xmlns=\"urn:schemas-microsoft-com:xml-analysis\""
    " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"";

std::string discoverBody(const char* psType, const std::string& sRestrictions, const std::string& sProperties) {
    return "<Discover" + g_sMethodAttributes + "><RequestType>" + psType +
           "</RequestType><Restrictions><RestrictionList>" + sRestrictions +
           "</RestrictionList></Restrictions><Properties><PropertyList>" + sProperties +
           "</PropertyList></Properties></Discover>";
}

std::string executeBody(const std::string& sStatement, const std::string& sProperties) {
    return "<Execute" + g_sMethodAttributes + "><Command><Statement>" + sStatement +
           "</Statement></Command><Properties><PropertyList>" + sProperties + "</PropertyList></Properties></Execute>";
}

struct Settings {
    int bUsePassport = 0;
    const char* psPassport = "";
    const char* psLocale = "";
    const char* psCatalog = "";
    const char* psDataSourceInfo = "";
    const char* psLCID = "";
    int bConcise = 0;
    int bMdxCompatibility = 0;
    int bDisablePrefetchFacts = 0;
    // A host's own property, when named.
    const char* psPropertyName = nullptr;
    const char* psPropertyValue = nullptr;
};

std::string render(const Settings& settings, const std::function<void(XMLAConnector&)>& method) {
    XMLAConnector connector(0);
    XMLAConnectorTestAccess::setConnected(connector, settings.bUsePassport, settings.psDataSourceInfo,
                                          settings.psLCID);
    XMLAConnectorTestAccess::setLocaleText(connector, settings.psLocale);
    connector.setPassport(I18NString(settings.psPassport));
    connector.setCatalog(I18NString(settings.psCatalog));
    connector.setMdxCompatibility(settings.bMdxCompatibility);
    connector.setDisablePrefetchFacts(settings.bDisablePrefetchFacts);
    connector.updateParameterizedXMLABehavior(settings.bConcise, 250);
    if (settings.psPropertyName != nullptr) connector.addProperty(settings.psPropertyName, settings.psPropertyValue);
    return XMLAConnectorTestAccess::render(connector, method);
}

std::function<void(XMLAConnector&)> discoverOf(XMLADiscoverTypeEnum eType) {
    return [eType](XMLAConnector& connector) {
        XMLADiscoverQuery query(eType);
        query.addRestriction("CUBE_NAME", "Sales");
        XMLAConnectorTestAccess::discover(connector, query);
    };
}

TEST(RequestWriter, EnvelopesByMethodAndSettings) {
    const std::string sDiscoverFormat = "<Format>Tabular</Format><Content>Data</Content>";
    const std::string sExecuteFormat =
        "<Format>Multidimensional</Format><AxisFormat>TupleFormat</AxisFormat><Content>Data</Content>";
    const std::string sCube = "<CUBE_NAME>Sales</CUBE_NAME>";
    const struct {
        const char* psCase;
        Settings settings;
        std::function<void(XMLAConnector&)> method;
        std::string sExpected;
    } vCases[] = {
        {"cubes with catalog, data source and LCID",
         {0, "", "", "Food & Drink", "Provider=Mondrian", "1033"},
         discoverOf(XMLADiscoverCubes),
         g_sPlainOpen +
             discoverBody("MDSCHEMA_CUBES", "<CATALOG_NAME>Food &amp; Drink</CATALOG_NAME>" + sCube,
                          "<DataSourceInfo>Provider=Mondrian</DataSourceInfo><Catalog>Food &amp; Drink</Catalog>" +
                              sDiscoverFormat + "<LocaleIdentifier>1033</LocaleIdentifier>") +
             g_sClose},
        {"data sources: no data source, catalog property but no catalog restriction",
         {0, "", "", "FoodMart", "Provider=Mondrian"},
         discoverOf(XMLADiscoverDataSources),
         g_sPlainOpen +
             discoverBody("DISCOVER_DATASOURCES", sCube, "<Catalog>FoodMart</Catalog>" + sDiscoverFormat) + g_sClose},
        {"properties: no catalog at all",
         {0, "", "", "FoodMart", "DS"},
         discoverOf(XMLADiscoverProviderProperties),
         g_sPlainOpen + discoverBody("DISCOVER_PROPERTIES", sCube, "<DataSourceInfo>DS</DataSourceInfo>" + sDiscoverFormat) +
             g_sClose},
        {"enumerators: no catalog either",
         {0, "", "", "FoodMart", "DS"},
         discoverOf(XMLADiscoverEnumerators),
         g_sPlainOpen +
             discoverBody("DISCOVER_ENUMERATORS", sCube, "<DataSourceInfo>DS</DataSourceInfo>" + sDiscoverFormat) +
             g_sClose},
        {"functions with MDX compatibility and prefetch off",
         {0, "", "", "FoodMart", "", "", 0, 1, 1},
         discoverOf(XMLADiscoverFunctions),
         g_sPlainOpen +
             discoverBody("MDSCHEMA_FUNCTIONS", sCube,
                          sDiscoverFormat +
                              "<DbpropMsmdMDXCompatibility>2</DbpropMsmdMDXCompatibility>"
                              "<DbpropMsmdMDXUniqueNameStyle>0</DbpropMsmdMDXUniqueNameStyle>"
                              "<DisablePrefetchFacts>true</DisablePrefetchFacts>") +
             g_sClose},
        {"execute: escaped statement, empty catalog still sent",
         {},
         [](XMLAConnector& c) { XMLAConnectorTestAccess::execute(c, "SELECT \"a\" < 1 & 2"); },
         g_sPlainOpen + executeBody("SELECT &quot;a&quot; &lt; 1 &amp; 2", "<Catalog></Catalog>" + sExecuteFormat) +
             g_sClose},
        {"execute concise with passport header and LCID",
         {1, "p&1", "", "FoodMart", "DS", "1031", 1},
         [](XMLAConnector& c) { XMLAConnectorTestAccess::execute(c, "x"); },
         g_sHeaderOpen + g_sPassportBlock + g_sHeaderClose +
             executeBody("x", "<DataSourceInfo>DS</DataSourceInfo><Catalog>FoodMart</Catalog>" + sExecuteFormat +
                                  "<LocaleIdentifier>1031</LocaleIdentifier><ConciseFormat>true</ConciseFormat>"
                                  "<StringDictionaryLimit>250</StringDictionaryLimit>") +
             g_sClose},
        {"a host's property follows the connector's own, its value escaped",
         {0, "", "", "", "", "", 1, 0, 0, "Timeout", "3<0"},
         [](XMLAConnector& c) { XMLAConnectorTestAccess::execute(c, "x"); },
         g_sPlainOpen + executeBody("x", "<Catalog></Catalog>" + sExecuteFormat +
                                             "<ConciseFormat>true</ConciseFormat>"
                                             "<StringDictionaryLimit>250</StringDictionaryLimit><Timeout>3&lt;0</Timeout>") +
             g_sClose},
        {"a host's property on a Discover",
         {0, "", "", "", "", "", 0, 0, 0, "Timeout", "30"},
         discoverOf(XMLADiscoverCubes),
         g_sPlainOpen + discoverBody("MDSCHEMA_CUBES", sCube, sDiscoverFormat + "<Timeout>30</Timeout>") + g_sClose},
        {"prepare with locale only in the header",
         {1, "", "de_DE"},
         [](XMLAConnector& c) { XMLAConnectorTestAccess::prepare(c, "<s>"); },
         g_sHeaderOpen + g_sLocaleBlock + g_sHeaderClose + "<Prepare" + g_sMethodAttributes +
             ">&lt;s&gt;</Prepare>" + g_sClose},
        {"cancel with both header blocks",
         {1, "p&1", "de_DE"},
         [](XMLAConnector& c) { XMLAConnectorTestAccess::cancel(c, "id<7>"); },
         g_sHeaderOpen + g_sPassportBlock + g_sLocaleBlock + g_sHeaderClose + "<Cancel" + g_sMethodAttributes +
             "><RequestId>id&lt;7&gt;</RequestId></Cancel>" + g_sClose},
        {"a carriage return in a statement and in a restriction is written as its reference",
         {},
         [](XMLAConnector& c) {
             XMLAConnectorTestAccess::execute(c, "SELECT\r\n1");
             XMLADiscoverQuery query(XMLADiscoverCubes);
             query.addRestriction("CUBE_NAME", "a\rb");
             XMLAConnectorTestAccess::discover(c, query);
         },
         g_sPlainOpen + executeBody("SELECT&#13;\n1", "<Catalog></Catalog>" + sExecuteFormat) +
             discoverBody("MDSCHEMA_CUBES", "<CUBE_NAME>a&#13;b</CUBE_NAME>", sDiscoverFormat) + g_sClose},
        {"passport switched on but nothing to send: no header",
         {1},
         [](XMLAConnector& c) { XMLAConnectorTestAccess::cancel(c, "r"); },
         g_sPlainOpen + "<Cancel" + g_sMethodAttributes + "><RequestId>r</RequestId></Cancel>" + g_sClose},
        {"passport and locale set but passport switched off: no header",
         {0, "p&1", "de_DE"},
         [](XMLAConnector& c) { XMLAConnectorTestAccess::prepare(c, "s"); },
         g_sPlainOpen + "<Prepare" + g_sMethodAttributes + ">s</Prepare>" + g_sClose},
    };
    for (const auto& c : vCases) {
        EXPECT_EQ(render(c.settings, c.method), g_sDeclaration + c.sExpected) << c.psCase;
    }
}

TEST(RequestWriter, RowsetByNameCarriesTheCatalogButOnlyTheHostsRestrictions) {
    Settings settings;
    settings.psCatalog = "FoodMart";
    const std::string sRequest = render(settings, [](XMLAConnector& c) {
        XMLADiscoverQuery query("DBSCHEMA_TABLES");
        query.addRestriction("TABLE_NAME", "Sales");
        XMLAConnectorTestAccess::discover(c, query);
    });
    EXPECT_NE(sRequest.find("<RequestType>DBSCHEMA_TABLES</RequestType>"
                            "<Restrictions><RestrictionList><TABLE_NAME>Sales</TABLE_NAME></RestrictionList>"),
              std::string::npos)
        << sRequest;
    EXPECT_NE(sRequest.find("<Catalog>FoodMart</Catalog>"), std::string::npos) << sRequest;
}

TEST(RequestWriter, AnUnwritableRequestTypeIsRefused) {
    XMLAConnector connector(0);
    EXPECT_THROW(XMLAConnectorTestAccess::render(connector, discoverOf(static_cast<XMLADiscoverTypeEnum>(99))),
                 BrimAssertError);
    EXPECT_THROW(XMLAConnectorTestAccess::render(connector, [](XMLAConnector& c) {
                     XMLAConnectorTestAccess::cancel(c, nullptr);
                 }),
                 BrimAssertError);
}

// A NUL would cut the text short and a control character would make the server refuse the
// document: each is refused, naming the element that was to carry it.
TEST(RequestWriter, TextsXmlCannotCarryAreRefused) {
    const I18NString withNul(std::string("SELECT 1\0 DROP", 15));
    const struct {
        const char* psElement;
        Settings settings;
        std::function<void(XMLAConnector&)> method;
    } vCases[] = {
        {"Statement", {}, [&](XMLAConnector& c) { XMLAConnectorTestAccess::execute(c, withNul); }},
        {"Statement", {}, [](XMLAConnector& c) { XMLAConnectorTestAccess::execute(c, "SELECT \x01"); }},
        {"Prepare", {}, [&](XMLAConnector& c) { XMLAConnectorTestAccess::prepare(c, withNul); }},
        {"RequestId", {}, [](XMLAConnector& c) { XMLAConnectorTestAccess::cancel(c, "id\x1B"); }},
        {"token", {1, "pass\x02"}, [](XMLAConnector& c) { XMLAConnectorTestAccess::cancel(c, "r"); }},
        {"Catalog", {0, "", "", "Food\x0C"}, [](XMLAConnector& c) { XMLAConnectorTestAccess::execute(c, "x"); }},
        {"CUBE_NAME", {}, [](XMLAConnector& c) {
             XMLADiscoverQuery query(XMLADiscoverCubes);
             query.addRestriction("CUBE_NAME", I18NString(std::string("Sales\0x", 7)));
             XMLAConnectorTestAccess::discover(c, query);
         }},
    };
    for (const auto& c : vCases) {
        const VexException e =
            expectVexException([&] { render(c.settings, c.method); }, QUILLET_ERROR_UNWRITABLE_TEXT);
        EXPECT_NE(std::string(e.what()).find(std::string("the ") + c.psElement + " element"), std::string::npos)
            << e.what();
    }
}

TEST(ServerAddress, SchemePortAndPathRules) {
    const struct {
        const char* psAddress;
        const char* psPort;
        const char* psPath;
        XMLAServerAddress expected;
    } vCases[] = {
        {"https://olap.example:81/xmla/run", "", "", {"olap.example", "81", "/xmla/run", 1}},
        {"https://olap.example/xmla", "", "", {"olap.example", "443", "/xmla", 1}},
        {"https://olap.example/xmla", "8080", "", {"olap.example", "443", "/xmla", 1}},
        {"http://olap.example/xmla", "82", "", {"olap.example", "82", "/xmla"}},
        // Schemes are case-insensitive.
        {"HTTPS://olap.example/xmla", "", "", {"olap.example", "443", "/xmla", 1}},
        {"hTTpS://olap.example:81/xmla", "", "", {"olap.example", "81", "/xmla", 1}},
        {"HTTP://olap.example/xmla", "82", "", {"olap.example", "82", "/xmla"}},
        {"olap.example", "", "/xmla:81", {"olap.example", "81", "/xmla"}},
        {"olap.example:90", "", "/xmla:81", {"olap.example", "90", "/xmla:81"}},
        {"olap.example", "", "", {"olap.example", "80", ""}},
        {"olap.example/a/b", "7", "/ignored", {"olap.example", "7", "/a/b"}},
        // Credentials in the address are dropped, never read as a port.
        {"http://alice:s3cret@olap.example:81/xmla", "", "", {"olap.example", "81", "/xmla"}},
        {"https://alice:s3cret@olap.example/xmla", "", "", {"olap.example", "443", "/xmla", 1}},
        {"alice:s3:cr@t@olap.example", "", "", {"olap.example", "80", ""}},
        {"http://alice:[::1]@olap.example/xmla", "", "", {"olap.example", "80", "/xmla"}},
        // IPv6 addresses stand in brackets, with or without a port after them.
        {"http://[::1]:8080/xmla", "", "", {"::1", "8080", "/xmla"}},
        {"https://[2001:db8::7]/xmla", "", "", {"2001:db8::7", "443", "/xmla", 1}},
        {"[::1]", "", "/xmla:81", {"::1", "81", "/xmla"}},
        {"http://bob@[::1]:82", "", "", {"::1", "82", ""}},
        // Not a bracketed address: left for the session to refuse as no host name.
        {"http://[::1/xmla", "", "", {"[::1", "80", "/xmla"}},
        {"http://[::1]x:81/xmla", "", "", {"[::1]x:81", "80", "/xmla"}},
    };
    for (const auto& c : vCases) {
        const XMLAServerAddress address = splitServerAddress(c.psAddress, c.psPort, c.psPath, nullptr);
        EXPECT_EQ(address.m_sHost, c.expected.m_sHost) << c.psAddress;
        EXPECT_EQ(address.m_sPort, c.expected.m_sPort) << c.psAddress;
        EXPECT_EQ(address.m_sPath, c.expected.m_sPath) << c.psAddress;
        EXPECT_EQ(address.m_bSecure, c.expected.m_bSecure) << c.psAddress;
    }
}

// Addresses refused before anything is opened; no message shows any part of the user
// information (the texts here are all "pw" plus digits).
TEST(ServerAddress, UnsupportedSchemesAndUncertainUserInformationAreRefused) {
    const struct {
        const char* psAddress;
        int nCode;
    } vCases[] = {
        {"ftp://olap.example/xmla", QUILLET_ERROR_UNSUPPORTED_SCHEME},
        {"httpsx://olap.example/xmla", QUILLET_ERROR_UNSUPPORTED_SCHEME},
        {"://olap.example/xmla", QUILLET_ERROR_UNSUPPORTED_SCHEME},
        {"pw1:pw2://pw3@olap.example", QUILLET_ERROR_UNSUPPORTED_SCHEME},
        {"http://pw1:pw2/pw3@olap.example/xmla", QUILLET_ERROR_AMBIGUOUS_ADDRESS},
        {"http://pw1:pw2/pw3@olap.example", QUILLET_ERROR_AMBIGUOUS_ADDRESS},
        {"pw1@pw2/pw3@olap.example", QUILLET_ERROR_AMBIGUOUS_ADDRESS},
        {"http://olap.example/xmla@pw1", QUILLET_ERROR_AMBIGUOUS_ADDRESS},
    };
    for (const auto& c : vCases) {
        const VexException e = expectVexException([&] { splitServerAddress(c.psAddress, "", "", nullptr); }, c.nCode);
        EXPECT_EQ(std::string(e.what()).find("pw"), std::string::npos) << e.what();
    }
}

TEST(ConnectorLocale, IdentifierOnlyWhenAskedForAndKnown) {
    XMLAConnector connector(0);
    connector.setLocale(I18NString("de_DE"), 0);
    EXPECT_EQ(connector.getLocale().toUTF8(), "de_DE");
    EXPECT_TRUE(connector.getLCID().isEmpty());
    connector.setLocale(I18NString("de_DE"), 1);
    EXPECT_EQ(connector.getLCID().toUTF8(), "1031");
    EXPECT_THROW(connector.setLocale(I18NString("zz_no_such"), 1), VexException);
    EXPECT_EQ(connector.getLocale().toUTF8(), "zz_no_such");
    EXPECT_TRUE(connector.getLCID().isEmpty());
}

}  // namespace
