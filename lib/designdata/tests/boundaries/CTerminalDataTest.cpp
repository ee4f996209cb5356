#include "DesignDataTestSupport.h"
#include "PortTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CSolverTerminalBoundary.h"

#include <gtest/gtest.h>

using namespace porttest;
using designdata_test::Parse;

namespace
{
struct TerminalDataFixture : PortFixture, ::testing::Test
{
    TerminalDataFixture()
    {
        port = Add(boundarykind::kLumpedPort, "Port1", {Shapes::kGapFace});
        terminal = AddTerminal(port, "T1", {13012});
        data = DataOf<CTerminalData>(terminal);
    }
    CBoundary* port = nullptr;
    CBoundary* terminal = nullptr;
    CTerminalData* data = nullptr;
};
} // namespace

TEST_F(TerminalDataFixture, TimeProfileOnlyInTransientDesigns)
{
    io::CBlock block = Parse("$begin 'BoundData'\nTimeProfile='TDR'\nRiseTime='30ps'\n$end 'BoundData'\n");
    (void)data->DoDataExchange(block, true);
    EXPECT_EQ(data->GetTimeProfile()->GetKind(), CTimeProfile::kBroadbandPulse); // driven: not read
    std::unique_ptr<CBoundData> other = data->Clone();
    static_cast<CTerminalData*>(other.get())->EditTimeProfile().SetKind(CTimeProfile::kTDR);
    EXPECT_TRUE(other->IsEqual(*data));

    design.SetSolutionType(solutiontype::kTransient);
    EXPECT_FALSE(other->IsEqual(*data));
    (void)data->DoDataExchange(block, true);
    EXPECT_EQ(data->GetTimeProfile()->GetKind(), CTimeProfile::kTDR);

    // An inactive terminal writes no profile.
    port->GetBoundData()->SetActive(false);
    io::CBlock written("BoundData");
    (void)data->DoDataExchange(written, false);
    EXPECT_EQ(written.FindItem("TimeProfile"), nullptr);
}

TEST_F(TerminalDataFixture, FrequencyDependenceAndSolverCopy)
{
    rec.Clear();
    EXPECT_TRUE(data->ValidateForModel(nullptr, true));
    data->SetTerminalResistance(Value("50ohm*(1+Freq/1e9)", Units::kOhm));
    EXPECT_FALSE(data->ValidateForModel(nullptr, true));
    EXPECT_TRUE(rec.HasMessage(ddmsg::kTerminalDependsOnFrequency));

    data->SetTerminalResistance(Value(75.0, Units::kOhm));
    CSolverTerminalBoundary solver("Terminal");
    data->SetupSolverBoundary(&solver);
    EXPECT_DOUBLE_EQ(solver.m_Resistance.GetValue(), 75.0);
    EXPECT_EQ(solver.m_ParentID, port->GetID());

    // A terminal whose parent names no boundary counts as active.
    data->SetParentBndID(4242);
    EXPECT_TRUE(data->IsActive());
}
