// Tests of XMLADataset and XMLAEdgeInfo that need no answer: the dataset of a result without
// axes, the refusal of a missing handler, and a failed hand-over that leaves a partly filled
// dataset to be freed by its destructor. Datasets of parsed answers are tested with the parse.
#include "quillet/parsing/XMLAExecuteResponse.h"
#include "quillet/platform/base/I18NConverter.h"
#include "quillet/results/XMLADataset.h"

#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(XMLADataset, ResultWithoutAxesHasOnlyTheCellRowsetOfOneCoordinate) {
    I18NConverter converter("UTF-8");
    XMLAExecuteResponseHandler handler(converter, 0, 0, 1, 0, nullptr);
    XMLADataset dataset;
    dataset.init(&handler, 0);
    EXPECT_EQ(dataset.m_nAxisCount, 0u);
    EXPECT_EQ(dataset.m_bSlicerOmitted, 0);
    EXPECT_EQ(dataset.m_pEdgeInfo, nullptr);
    EXPECT_EQ(dataset.m_pAxisRowsets, nullptr);
    ASSERT_NE(dataset.m_pCellRowset, nullptr);
    EXPECT_EQ(dataset.m_pCellRowset->rowCount(), 1u);

    // The cell array is gone from the handler: a second dataset fails part-way and frees
    // what it holds when destroyed.
    XMLADataset second;
    try {
        second.init(&handler, 0);
        ADD_FAILURE() << "nothing raised";
    } catch (const BrimAssertError& e) {
        EXPECT_EQ(e.getBackTrace().back().m_sFunction, "XMLADataset::init");
    }
}

TEST(XMLADataset, MissingHandlerIsRefused) {
    XMLADataset dataset;
    expectAssert([&] { dataset.init(nullptr, 0); }, "Brim_ASSERT(NULL != pExecuteResponseHandler);");
    XMLAEdgeInfo edge;
    expectAssert([&] { edge.init(0, nullptr); }, "Brim_ASSERT(NULL != pExecuteResponseHandler);");
    EXPECT_EQ(edge.dimensionColumnCount(0), 0u);
    edge.m_nDimensionCount = 1;
    expectAssert([&] { edge.dimensionColumnCount(0); }, "Brim_ASSERT(NULL != m_pDimensionNumColumns);");
}

}  // namespace
