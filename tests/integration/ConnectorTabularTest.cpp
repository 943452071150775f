// Execute in the tabular form against the scripted server: what the request asks for, a
// hand-made answer read through the connector into the caller's rowset, the retry rule of
// execute (a broken answer is asked for again only for a statement that reads), and statement
// parameters on the wire.
#include "integration/ConnectorTestSupport.h"

#include "quillet/platform/base/BrimThrowable.h"
#include "quillet/errors/XMLAException.h"
#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLARowset.h"
#include "support/ExpectErrors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Already holds a question mark, so a test adds further options with an ampersand, as the one with
// the broken answer does.
const char g_sTypesAnswer[] = "/xmla?execute=handmade/execute_tabular_types.xml";

}  // namespace

TEST(ConnectorTabularTest, RequestAsksForRowsetAndAnswerReachesCaller) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, g_sTypesAnswer, logger);
    // The caller owns the rowset that executeTabular returns, hence the unique_ptr.
    std::unique_ptr<XMLARowset> pRowset(pConnector->executeTabular(I18NString("SELECT FROM [Sales]")));
    ASSERT_EQ(pRowset->rowCount(), 3u);
    const int nSales = pRowset->getColumnIndex(I18NString("[Measures].[Unit Sales]"));
    ASSERT_GE(nSales, 0);
    EXPECT_EQ(pRowset->float64FromRowColumn(0, nSales), 266773.0);
    EXPECT_TRUE(logger.holds("XMLAConnector::executeTabular: Query succeeded."));

    const std::string sBody = queryRequests(server).at(0).sBody;
    EXPECT_NE(sBody.find("<Format>Tabular</Format>"), std::string::npos) << sBody;
    EXPECT_NE(sBody.find("<Content>SchemaData</Content>"), std::string::npos) << sBody;
    EXPECT_EQ(sBody.find("AxisFormat"), std::string::npos) << sBody;
}

TEST(ConnectorTabularTest, BrokenAnswerIsAskedForAgainOnlyForReadingStatements) {
    const struct {
        const char* psStatement;
        // Counts the first attempt too: 2 is the broken answer and one repeat, 1 means the error
        // was raised at once.
        size_t nRequests;
        bool bSucceeds;
    } vCases[] = {
        {"SELECT FROM [Sales]", 2, true},
        {"DRILLTHROUGH SELECT FROM [Sales]", 2, true},
        {"EVALUATE 'Sales'", 1, false},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.psStatement);
        TestHttpServer server;
        CapturingLogger logger;
        // first=1 confines the break to the first answer, so a repeated request reads a whole one.
        // EVALUATE is not among the statements the connector repeats, so its case ends with the
        // error.
        std::unique_ptr<XMLAConnector> pConnector =
            connectTo(server, std::string(g_sTypesAnswer) + "&break=envelope&first=1", logger, 1);
        std::unique_ptr<XMLARowset> pRowset;
        // A throw leaves pRowset null, since reset is not reached; that is how success is told
        // below.
        try {
            pRowset.reset(pConnector->executeTabular(I18NString(c.psStatement)));
        } catch (const BrimThrowable&) {
        }
        EXPECT_EQ(pRowset != nullptr, c.bSucceeds);
        if (pRowset != nullptr) {
            EXPECT_EQ(pRowset->rowCount(), 3u);
        }
        EXPECT_EQ(queryRequests(server).size(), c.nRequests);
    }
}

TEST(ConnectorTabularTest, ParametersTravelEscapedInEitherFormAndBadNamesSendNothing) {
    TestHttpServer server;
    CapturingLogger logger;
    std::unique_ptr<XMLAConnector> pConnector = connectTo(server, g_sTypesAnswer, logger);
    // Parameters stay with the connector until clearParameters, so the tabular and the
    // multidimensional request below both carry these two, in the order added.
    pConnector->addParameter("Year", "1997");
    pConnector->addParameter("Label", "a <b> & \"c\"");
    std::unique_ptr<XMLARowset>(pConnector->executeTabular(I18NString("SELECT FROM [Sales]")));
    // The answer is a rowset, which the multidimensional form refuses: only its request counts.
    EXPECT_ANY_THROW(std::unique_ptr<XMLADataset>(pConnector->execute(I18NString("SELECT FROM [Sales]"), 0)));
    pConnector->clearParameters();
    std::unique_ptr<XMLARowset>(pConnector->executeTabular(I18NString("SELECT FROM [Sales]")));
    const std::vector<RecordedRequest> vRequests = queryRequests(server);
    // Two requests with parameters and one after the clearing. The answer that execute refused is
    // not asked for again, or there would be four.
    ASSERT_EQ(vRequests.size(), 3u);
    // The text runs from the end of Properties to the end of Execute, which pins the place of
    // Parameters as well as their content.
    const std::string sParameters =
        "</Properties><Parameters><Parameter><Name>Year</Name><Value>1997</Value></Parameter>"
        "<Parameter><Name>Label</Name><Value>a &lt;b&gt; &amp; &quot;c&quot;</Value></Parameter></Parameters>"
        "</Execute>";
    EXPECT_NE(vRequests[0].sBody.find(sParameters), std::string::npos) << vRequests[0].sBody;
    EXPECT_NE(vRequests[1].sBody.find(sParameters), std::string::npos) << vRequests[1].sBody;
    EXPECT_EQ(vRequests[2].sBody.find("<Parameters>"), std::string::npos) << vRequests[2].sBody;

    for (const char* psName : {"a b", "1st", "x<y", ""}) {
        SCOPED_TRACE(psName);
        // addParameter accepts a bad name, and the error comes with the request. Without the
        // clearing, the previous bad name would still be there and could fail in place of this
        // one.
        pConnector->clearParameters();
        pConnector->addParameter(psName, "v");
        const VexException e = expectVexException(
            [&] { delete pConnector->executeTabular(I18NString("SELECT FROM [Sales]")); }, QUILLET_ERROR_INVALID_NAME);
        EXPECT_NE(std::string(e.what()).find("parameter name"), std::string::npos) << e.what();
    }
    pConnector->clearParameters();
    // The length is given because a plain literal would end at the NUL; the value is n, u, l and
    // NUL, which XML 1.0 cannot express even as a character reference.
    pConnector->addParameter("Text", std::string("nul\0", 4));
    expectVexException([&] { delete pConnector->executeTabular(I18NString("SELECT FROM [Sales]")); },
                       QUILLET_ERROR_UNWRITABLE_TEXT);
    // Five refused calls, four for names and one for a value, added nothing to the three requests
    // counted above.
    EXPECT_EQ(queryRequests(server).size(), 3u);
}
