#include "DesignDataTestSupport.h"
#include "PortTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CRobinData.h"
#include "designdata/boundaries/CSolverRobinBoundary.h"
#include "designdata/boundaries/DatasetDependencyCollector.h"

#include "basekit/value/DatasetManager.h"
#include "basekit/value/VariableNameSpace.h"

#include <gtest/gtest.h>

using namespace porttest;

namespace
{
struct RobinFixture : PortFixture, ::testing::Test
{
};
} // namespace

TEST_F(RobinFixture, ValuesAreSavedAndHandedToTheSolver)
{
    CBoundary* robin = Add(boundarykind::kRobin, "Robin1", {Shapes::kCellXLow});
    auto* data = DataOf<CRobinData>(robin);
    EXPECT_DOUBLE_EQ(data->m_Resistance.GetValue(), CRobinData::kFreeSpaceImpedance);
    data->m_SecondReactance = Value(12.0, Units::kNoUnits);

    // The user's values survive a save and reload (the record used to drop them).
    io::CBlock block("BoundData");
    EXPECT_EQ(data->DoDataExchange(block, false), io::kNoError);
    CRobinData back;
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    EXPECT_TRUE(back.IsEqual(*data));

    CSolverRobinBoundary solver("Robin");
    data->SetupSolverBoundary(&solver);
    EXPECT_DOUBLE_EQ(solver.m_SecondReactance.GetValue(), 12.0);
    EXPECT_DOUBLE_EQ(solver.m_Reactance.GetValue(), CRobinData::kFreeSpaceImpedance);

    CEntityIDList empty;
    rec.Clear();
    EXPECT_FALSE(data->ValidateAssignment(empty, nullptr, true));
    EXPECT_TRUE(rec.HasMessage(ddmsg::kRobinNotAssigned));
}

TEST_F(RobinFixture, ReferencedDatasetsAreCollectedByServer)
{
    CBoundary* robin = Add(boundarykind::kRobin, "Robin1", {Shapes::kCellXLow});
    auto* data = DataOf<CRobinData>(robin);
    DatasetManager datasets("dm");
    const int32_t loss = datasets.AddDataset("loss", {{0, 1}, {1e9, 2}});
    const int32_t gain = datasets.AddDataset("gain", {{0, 3}});
    {
        VariableNameSpace ns;
        ns.AddDatasetServer(&datasets);
        ASSERT_TRUE(data->m_Reactance.SetValueText("pwl(loss, Freq)*2", Units::kNoUnits));
        ASSERT_TRUE(data->m_SecondReactance.SetValueText("pwl(gain, Freq)+pwl(loss, Freq)", Units::kNoUnits));
    }
    DatasetDependencyCollector collector;
    robin->AppendReferencedDatasets(collector);
    ASSERT_EQ(collector.GetDatasets().size(), 1u);
    EXPECT_EQ(collector.GetDatasets().at(&datasets), (std::set<int32_t>{loss, gain}));
}
