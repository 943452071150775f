// The SOAP toolkit and the answer parsers against a live Mondrian XMLA server: the data source
// it publishes, cell values of Execute answers checked against totals the server computed by
// SQL from the same rows (Unicode member names included), and Mondrian's way of reporting a
// bad statement, a SOAP Fault under HTTP 200.
#include "integration/MondrianServer.h"

#include "quillet/parsing/XMLADiscoverResponse.h"
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/parsing/internal/XMLAFault.h"
#include "quillet/parsing/XMLASAXParser.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLACell.h"
#include "quillet/results/XMLAResultArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string executeRequest(const std::string& sStatement) {
    return soapEnvelope("<Execute xmlns=\"urn:schemas-microsoft-com:xml-analysis\">"
                        "<Command><Statement>" + sStatement + "</Statement></Command>"
                        "<Properties><PropertyList><Content>Data</Content><Catalog>" +
                        MondrianServer::s_psCatalog +
                        "</Catalog><Format>Multidimensional</Format><AxisFormat>TupleFormat</AxisFormat>"
                        "</PropertyList></Properties></Execute>");
}

std::string text(XMLAResultArray& table, unsigned nRow, int nColumn) {
    XMLACell* pCell = table.getColumn(nRow, nColumn);
    if (pCell == nullptr || pCell->isNull()) return "<null>";
    std::string sValue;
    pCell->getString(sValue);
    return sValue;
}

// The number in a cell as Mondrian typed it; the totals are exact in binary floating point.
double number(XMLAResultArray& table, unsigned nRow, int nColumn) {
    XMLACell* pCell = table.getColumn(nRow, nColumn);
    if (pCell == nullptr || pCell->isNull()) {
        ADD_FAILURE() << "no value in cell " << nRow;
        return -1;
    }
    if (pCell->getType() == brimDTypeInt32) return pCell->getInt32Value();
    EXPECT_EQ(pCell->getType(), brimDTypeDouble) << "cell " << nRow;
    return pCell->getFloat64Value();
}

// Posts an Execute and parses its answer from the toolkit's stream as the connector does.
struct ExecuteAnswer {
    explicit ExecuteAnswer(const std::string& sStatement)
        : m_exchange(MondrianServer::shared(), XMLA_EXECUTE_ACTION, executeRequest(sStatement)) {
        m_sStatus = m_exchange.status();
        XMLASAXParser parser(&m_handler);
        m_nParsed = parser.parse(m_exchange.envelope());
        if (m_nParsed == 0 && parser.errorString() != nullptr) m_sError = parser.errorString();
    }

    MondrianExchange m_exchange;
    I18NConverter m_converter{"UTF-8"};
    XMLAExecuteResponseHandler m_handler{m_converter, 0, 0, 1, 0, nullptr};
    std::string m_sStatus;
    int m_nParsed = 0;
    std::string m_sError;
};

}  // namespace

TEST(MondrianTransportTest, DiscoverDataSourcesDescribesTheSampleDataSource) {
    const MondrianServer& server = MondrianServer::shared();
    MondrianExchange exchange(server, XMLA_DISCOVER_ACTION,
                              soapEnvelope("<Discover xmlns=\"urn:schemas-microsoft-com:xml-analysis\">"
                                           "<RequestType>DISCOVER_DATASOURCES</RequestType>"
                                           "<Restrictions><RestrictionList/></Restrictions>"
                                           "<Properties><PropertyList><Content>Data</Content>"
                                           "<Format>Tabular</Format></PropertyList></Properties></Discover>"));
    ASSERT_EQ(exchange.status(), "200");
    I18NConverter converter("UTF-8");
    XMLADiscoverResponseHandler handler(converter, nullptr);
    XMLASAXParser parser(&handler);
    ASSERT_EQ(parser.parse(exchange.envelope()), 1) << parser.errorString();
    ASSERT_EQ(handler.getFault(), nullptr);
    ASSERT_NE(handler.m_pResultArray, nullptr);

    XMLAResultArray& table = *handler.m_pResultArray;
    ASSERT_EQ(table.getRowCount(), 1u);
    EXPECT_EQ(text(table, 0, table.getColumnIndex("DataSourceName")), MondrianServer::s_psDataSource);
    EXPECT_EQ(text(table, 0, table.getColumnIndex("URL")),
              "http://127.0.0.1:" + std::to_string(server.port()) + MondrianServer::s_psPath);
    // Mondrian publishes the provider and driver, never the connection's user or password.
    EXPECT_EQ(text(table, 0, table.getColumnIndex("DataSourceInfo")),
              "Provider=mondrian; JdbcDrivers=org.hsqldb.jdbc.JDBCDriver");
    EXPECT_EQ(text(table, 0, table.getColumnIndex("ProviderType")), "MDP");
}

TEST(MondrianTransportTest, ExecuteCellsMatchTheSqlTotals) {
    struct Case {
        const char* psStatement;
        std::vector<const char*> vReferences;  // by cell ordinal
        const char* psRowMember;               // unique name of the single row tuple, or null
        const char* psSlicerMember;            // unique name of the slicer tuple, or null
    };
    const Case aCases[] = {
        {"SELECT {[Measures].[Unit Sales], [Measures].[Store Sales], [Measures].[Profit]} ON COLUMNS FROM [Sales]",
         {"[Measures].[Unit Sales]", "[Measures].[Store Sales]", "[Measures].[Profit]"}, nullptr, nullptr},
        {"SELECT {[Measures].[Unit Sales]} ON COLUMNS, {[Product].[Beverages].[Caf\xC3\xA9 Cr\xC3\xA8me]} ON ROWS "
         "FROM [Sales] WHERE ([Store].[Switzerland].[Z\xC3\xBCrich])",
         {"[Measures].[Unit Sales] [Product].[Beverages].[Caf\xC3\xA9 Cr\xC3\xA8me] "
          "[Store].[Switzerland].[Z\xC3\xBCrich]"}, "[Product].[Beverages].[Caf\xC3\xA9 Cr\xC3\xA8me]",
         "[Store].[Switzerland].[Z\xC3\xBCrich]"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.psStatement);
        ExecuteAnswer answer(c.psStatement);
        ASSERT_EQ(answer.m_sStatus, "200");
        ASSERT_EQ(answer.m_nParsed, 1) << answer.m_sError;
        ASSERT_EQ(answer.m_handler.getFault(), nullptr) << answer.m_handler.getFault()->getFaultString();

        XMLAExecuteResponseHandler& handler = answer.m_handler;
        const unsigned nAxes = handler.axisCount();
        // The cells first: their count is read from the axes, which are handed over after.
        std::unique_ptr<XMLAResultArray> pCells(handler.hijackDataResultArray(0));
        const int nValue = pCells->getColumnIndex("VALUE");
        ASSERT_GE(nValue, 0);
        for (unsigned nOrdinal = 0; nOrdinal < c.vReferences.size(); ++nOrdinal) {
            const std::string& sExpected = MondrianServer::shared().reference(c.vReferences[nOrdinal]);
            EXPECT_EQ(number(*pCells, nOrdinal, nValue), std::stod(sExpected)) << c.vReferences[nOrdinal];
        }
        if (c.psRowMember != nullptr) {
            ASSERT_EQ(nAxes, 3u);
            std::unique_ptr<XMLAResultArray> pRows(handler.hijackAxisResultArray(1));
            ASSERT_EQ(pRows->getRowCount(), 1u);
            EXPECT_EQ(text(*pRows, 0, pRows->getColumnIndex("Product", "[Product].[MEMBER_UNIQUE_NAME]")),
                      c.psRowMember);
        }
        if (c.psSlicerMember != nullptr) {
            std::unique_ptr<XMLAResultArray> pSlicer(handler.hijackAxisResultArray(nAxes - 1));
            ASSERT_EQ(pSlicer->getRowCount(), 1u);
            EXPECT_EQ(text(*pSlicer, 0, pSlicer->getColumnIndex("Store", "[Store].[MEMBER_UNIQUE_NAME]")),
                      c.psSlicerMember);
        }
    }
}

TEST(MondrianTransportTest, InvalidMdxIsASoapFaultWithStatus200) {
    ExecuteAnswer answer("SELEC {[Measures].[Unit Sales]} ON COLUMNS FROM [Sales]");
    EXPECT_EQ(answer.m_sStatus, "200");
    ASSERT_EQ(answer.m_nParsed, 1) << answer.m_sError;
    const XMLAFault* pFault = answer.m_handler.getFault();
    ASSERT_NE(pFault, nullptr);
    EXPECT_EQ(pFault->getFaultCode(), "SOAP-ENV:Client.00HSBD01");
    EXPECT_EQ(pFault->getFaultString(), "XMLA MDX parse failed");
    EXPECT_EQ(pFault->getFaultActor(), "Mondrian");
}
