// An explicit session with the sample Mondrian server: begun, used by Discover and Execute
// requests whose answers echo its id, and ended; the next session gets an id of its own.
#include "integration/ConnectorMondrianSupport.h"

#include "quillet/results/XMLADataset.h"
#include "quillet/results/XMLADiscoverQuery.h"
#include "quillet/results/XMLARowset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(ConnectorMondrianSessionTest, ASessionIsBegunEchoedByEveryAnswerWithinItAndEnded) {
    for (MondrianMode eMode : MONDRIAN_MODES) {
        SCOPED_TRACE(modeName(eMode));
        MondrianConnection connection(eMode);
        XMLAConnector& connector = connection.connector();

        connector.beginSession();
        const std::string sId = connector.getSessionId();
        ASSERT_FALSE(sId.empty());
        const std::string sIdAttribute = "SessionId=\"" + sId + "\"";
        connection.expectLoggedExchange(
            "<BeginSession xmlns=\"urn:schemas-microsoft-com:xml-analysis\" mustUnderstand=\"1\"/>", sIdAttribute);

        XMLADiscoverQuery cubes(XMLADiscoverCubes);
        XMLARowset* pCubes = connector.discover(cubes, 0);
        ASSERT_NE(pCubes, nullptr);
        EXPECT_GT(pCubes->rowCount(), 0);
        connection.expectLoggedExchange(sIdAttribute, sIdAttribute);

        std::unique_ptr<XMLADataset> pDataset(connector.execute(
            I18NString("SELECT {[Measures].[Unit Sales], [Measures].[Profit]} ON COLUMNS FROM [Sales]"), 0));
        ASSERT_NE(pDataset, nullptr);
        expectCellsMatchReferences(*pDataset, {"2"});
        connection.expectLoggedExchange(sIdAttribute, sIdAttribute);

        connector.endSession();
        EXPECT_EQ(connector.getSessionId(), "");
        connection.expectLoggedExchange("<EndSession xmlns=\"urn:schemas-microsoft-com:xml-analysis\" " + sIdAttribute,
                                        "<cxmla:DiscoverResponse");

        connector.beginSession();
        EXPECT_NE(connector.getSessionId(), sId);
        connection.expectLoggedExchange("<BeginSession ", "SessionId=\"" + connector.getSessionId() + "\"");
        connector.endSession();
        connection.expectLoggedExchange("<EndSession ", "<cxmla:DiscoverResponse");
    }
}
