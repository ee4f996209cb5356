#include "DesignDataTestSupport.h"
#include "PortTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CSolverPortData.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace porttest;
using designdata_test::Parse;
using qxtest::Key;

namespace
{
struct ModalFixture : PortFixture, ::testing::Test
{
    ModalFixture()
    {
        port = AddWave("P1", {Shapes::kGapFace}, 3);
        data = DataOf<TestWavePort>(port);
        data->EnsureModeCount();
    }
    void SetLine(int i, const CGeometryPosition& a, const CGeometryPosition& b, int group = 0)
    {
        PortModeData& m = data->GetModes()[static_cast<size_t>(i)];
        m.UseIntLine = true;
        m.IntLineStart = a;
        m.IntLineEnd = b;
        m.AlignmentGroup = group;
    }
    CBoundary* port = nullptr;
    TestWavePort* data = nullptr;
};
} // namespace

TEST_F(ModalFixture, ModesRoundTrip)
{
    SetLine(0, At(2, 0, 1), At(2, 0, 2), 1);
    data->GetModes()[0].CharImp = "Zpv";
    data->GetModes()[1].RenormImp = Value(75.0, Units::kOhm);
    io::CBlock block("BoundData");
    EXPECT_EQ(data->DoDataExchange(block, false), io::kNoError);
    const io::CBlock* modes = block.FindBlock("Modes");
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->Size(), 3u);
    const io::CBlock* second = modes->FindBlock("Mode2");
    // A mode without a line writes neither its line nor CharImp nor AlignmentGroup; a zero
    // renormalisation impedance is not written.
    EXPECT_EQ(second->FindItem("IntLine"), nullptr);
    EXPECT_EQ(second->FindItem("CharImp"), nullptr);
    EXPECT_EQ(second->FindItem("AlignmentGroup"), nullptr);
    EXPECT_NE(second->FindItem("RenormImp"), nullptr);
    EXPECT_EQ(modes->FindBlock("Mode1")->FindItem("RenormImp"), nullptr);

    CBoundary* back = AddWave("P2", {Shapes::kGapFace}, 3);
    EXPECT_EQ(DataOf<TestWavePort>(back)->DoDataExchange(block, true), io::kNoError);
    EXPECT_TRUE(DataOf<TestWavePort>(back)->IsEqual(*data));
    EXPECT_FALSE(DataOf<TestWavePort>(back)->DiffersForSolve(*data));
}

TEST_F(ModalFixture, OlderKeysAndSkippedModes)
{
    io::CBlock block =
        Parse("$begin 'BoundData'\nPolarizeEField=true\nDoRenorm=true\nRenormValue='50ohm'\n"
              "$begin 'Modes'\n$begin 'Mode1'\nModeNum=0\nUseIntLine=false\nRenormImp='7ohm'\n$end 'Mode1'\n"
              "$begin 'Mode2'\nModeNum=4\nUseIntLine=false\nRenormImp='8ohm'\n$end 'Mode2'\n"
              "$begin 'Mode3'\nModeNum=2\nUseIntLine=false\n$end 'Mode3'\n"
              "$end 'Modes'\n$end 'BoundData'\n");
    EXPECT_EQ(data->DoDataExchange(block, true), io::kMissing); // no "ParentBndID"
    EXPECT_TRUE(data->GetUseLineModeAlignment());
    EXPECT_DOUBLE_EQ(data->GetModes()[1].RenormImp.GetValue(), 50.0); // the port-wide default
    EXPECT_DOUBLE_EQ(data->GetModes()[0].RenormImp.GetValue(), 0.0);  // ModeNum 0 skipped
    EXPECT_DOUBLE_EQ(data->GetModes()[2].RenormImp.GetValue(), 0.0);  // ModeNum 4 skipped
    io::CBlock written("BoundData");
    EXPECT_EQ(data->DoDataExchange(written, false), io::kNoError);
    EXPECT_NE(written.FindItem("UseLineModeAlignment"), nullptr);
    EXPECT_EQ(written.FindItem("PolarizeEField"), nullptr);

    // A malformed mode line is a read error of the record, not a partial success.
    io::CBlock bad = Parse("$begin 'BoundData'\nParentBndID=-1\n$begin 'Modes'\n$begin 'Mode1'\nModeNum=1\n"
                           "UseIntLine=true\n$begin 'IntLine'\nStart(1, 2)\nEnd(0, 0, 1)\n$end 'IntLine'\n"
                           "$end 'Mode1'\n$end 'Modes'\n$end 'BoundData'\n");
    EXPECT_LT(data->DoDataExchange(bad, true), 0);
    EXPECT_TRUE(rec.HasMessage(kWarningMessage, ddmsg::kModeLineWarning));
}

TEST_F(ModalFixture, ModeCountsAreBounded)
{
    data->numModes = 1 << 30;
    data->EnsureModeCount();
    EXPECT_EQ(data->GetModes().size(), static_cast<size_t>(CPortDataBase::kMaxModes));
    data->numModes = -5;
    data->EnsureModeCount();
    EXPECT_EQ(data->GetNumModes(), 0);
    EXPECT_EQ(data->GetModes().size(), static_cast<size_t>(CPortDataBase::kMaxModes)); // never shrinks
}

TEST_F(ModalFixture, AlignmentGroups)
{
    struct Case
    {
        std::vector<int> groups;
        std::vector<MessageKey> expected;
        bool sameLines = false;
        bool reversed = false;
    };
    const Case cases[] = {
        {{1, 1, 2}, {}},
        {{1, 3}, {Key(ddmsg::kAlignmentGroupSkips)}},
        {{2, 2}, {Key(ddmsg::kAlignmentFirstGroupNotOne)}},
        {{1, 0, 1}, {Key(ddmsg::kAlignmentGroupAfterGap)}},
        {{0, 1}, {Key(ddmsg::kAlignmentGroupAfterNone)}},
        {{1, 1}, {Key(ddmsg::kAlignmentSameLine)}, true},
        {{1, 1}, {Key(ddmsg::kAlignmentSameLine)}, true, true},
    };
    data->SetUseLineModeAlignment(true);
    for (const Case& c : cases)
    {
        data->numModes = static_cast<int>(c.groups.size());
        data->GetModes().assign(c.groups.size(), PortModeData());
        for (size_t i = 0; i < c.groups.size(); ++i)
        {
            // Distinct lines across the gap, unless the case asks for the same one.
            const double x = c.sameLines ? 1.0 : 1.0 + static_cast<double>(i);
            const bool flip = c.reversed && i == 1;
            SetLine(static_cast<int>(i), At(x, 0, flip ? 2 : 1), At(x, 0, flip ? 1 : 2), c.groups[i]);
        }
        rec.Clear();
        EXPECT_EQ(data->ValidateModes(nullptr), c.expected.empty()) << c.groups.size() << " " << c.groups[1];
        EXPECT_EQ(rec.Ids(), c.expected) << c.groups.size() << " " << c.groups[1];
    }

    data->numModes = 1;
    rec.Clear();
    EXPECT_FALSE(data->ValidateModes(nullptr));
    EXPECT_TRUE(rec.HasMessage(ddmsg::kAlignmentNeedsTwoModes));
}

TEST_F(ModalFixture, LinesAndSolverData)
{
    SetLine(0, At(2, 0, 1), At(2, 0, 2));
    SetLine(1, At(2, 0, 1), At(2, 0, 5)); // leaves the gap face
    EXPECT_FALSE(data->ValidateModes(nullptr));
    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{Key(ddmsg::kIntLineOffFaces)}));

    CSolverPortData solver;
    data->FillSolverPortData(solver);
    ASSERT_EQ(solver.GetModes().size(), 3u);
    EXPECT_TRUE(solver.GetModes()[0].UseIntLine);
    EXPECT_EQ(solver.GetModes()[0].End, CPos3D(2, 0, 2));
    EXPECT_FALSE(solver.GetModes()[2].UseIntLine);

    // A line on a vanished body is reported, then reset with a warning.
    CGeometryPosition onEdge;
    onEdge.SetEntityPosition(13012, CGeometryPosition::kOnEdge, 0.5);
    SetLine(2, At(2, 0, 1), onEdge);
    model.RemoveBody(Shapes::kGap);
    rec.Clear();
    EXPECT_TRUE(data->CheckGeometryPositions(true));
    EXPECT_TRUE(data->GetModes()[2].UseIntLine);
    EXPECT_TRUE(data->CheckGeometryPositions(false));
    EXPECT_FALSE(data->GetModes()[2].UseIntLine);
    EXPECT_TRUE(rec.HasMessage(kWarningMessage, ddmsg::kModeLineReset));
}

TEST_F(ModalFixture, WithoutManagerAModalDesignIsAssumed)
{
    TestWavePort alone;
    EXPECT_TRUE(alone.IsDrivenModal());
    EXPECT_EQ(alone.GetNumModes(), 1);
    // A record of another kind is not equal, and comparing does not throw.
    EXPECT_FALSE(data->IsEqual(*DataOf<CBoundData>(Add(boundarykind::kRobin, "R1", {Shapes::kCellXLow}))));
}

namespace
{
struct TerminalPortFixture : PortFixture, ::testing::Test
{
    TerminalPortFixture() : PortFixture(solutiontype::kTransient) {}
};
} // namespace

TEST_F(TerminalPortFixture, TerminalsValidateAndFillTheSolverData)
{
    CBoundary* port = AddWave("P1", {Shapes::kGapFace}, 1);
    auto* data = DataOf<TestWavePort>(port);
    EXPECT_FALSE(data->ValidateForModel(nullptr, true));
    EXPECT_TRUE(rec.HasMessage(ddmsg::kPortTerminalsInvalid));

    CBoundary* t1 = AddTerminal(port, "T1", {13012});
    rec.Clear();
    EXPECT_TRUE(data->ValidateForModel(nullptr, true)) << rec.Ids().size();
    EXPECT_EQ(data->GetNumModes(), 1);
    EXPECT_TRUE(data->IsSourceActive(0));

    CSolverPortData solver;
    data->FillSolverPortData(solver);
    ASSERT_EQ(solver.GetTerminals().size(), 1u);
    const auto& entry = solver.GetTerminals()[0];
    EXPECT_EQ(entry.Name, "T1");
    ASSERT_EQ(entry.Edges.size(), 1u);
    EXPECT_EQ(entry.Edges[0].Middle, CPos3D(2, 0, 2));
    EXPECT_EQ(entry.Edges[0].Face1, Shapes::kGapFace);
    EXPECT_EQ(solver.GetTimeProfiles().count(t1->GetID()), 1u); // a transient design

    // Two terminals in a transient design: 10921, unless the older behaviour is asked for.
    AddTerminal(port, "T2", {13014});
    rec.Clear();
    EXPECT_FALSE(data->ValidateForModel(nullptr, true));
    EXPECT_TRUE(rec.HasMessage(ddmsg::kTransientPortTerminals));
    setenv("ORVANE_TRANSIENT_R15", "1", 1);
    rec.Clear();
    EXPECT_TRUE(data->ValidateForModel(nullptr, true));
    unsetenv("ORVANE_TRANSIENT_R15");

    // A terminal follows its port's activity.
    port->GetBoundData()->SetActive(false);
    EXPECT_FALSE(t1->GetBoundData()->IsActive());
    EXPECT_FALSE(data->IsSourceActive(0));
}
