#include "DesignDataTestSupport.h"
#include "PortTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CRobinData.h"
#include "designdata/boundaries/CSolverRobinBoundary.h"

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
