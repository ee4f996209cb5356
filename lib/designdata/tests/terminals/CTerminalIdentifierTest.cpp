#include "TerminalTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/terminals/CTerminalIdentifier.h"

#include <gtest/gtest.h>

using namespace termtest;

namespace
{
struct IdentifyFixture : Microstrip, ::testing::Test
{
    CTerminalIdentifier identifier{tmgr, &tmodel, &tmodel};
    std::vector<const IPart*> parts;
    std::vector<ConductorRecord> solids, sheets;

    bool Run(IOrvaneCommand* command = nullptr)
    {
        return identifier.AutoIdentifyTerminals(nullptr, command, parts, solids, sheets, true);
    }
    std::vector<AString> TerminalNames(const CBoundary* port)
    {
        std::vector<AString> names;
        for (const auto& r : PortOf(port)->GetTerminalRecords())
        {
            const CBoundary* t = tmgr.GetBoundaryByID(r.TerminalID);
            names.push_back(t ? t->GetName() : AString("-"));
        }
        return names;
    }
    size_t Count(int textId)
    {
        size_t n = 0;
        for (const auto& r : rec.Records())
            n += r.textId == textId;
        return n;
    }
};
} // namespace

TEST_F(IdentifyFixture, WavePortGetsNamedTerminalsUnderOneUndoableCommand)
{
    CBoundary* port = AddWavePort();
    OrvaneCommand command;
    ASSERT_TRUE(Run(&command));
    EXPECT_EQ(TerminalNames(port), (std::vector<AString>{"Trace_", "WaveSheet_"}));
    const CBoundary* t = tmgr.GetBoundaryByName("Trace_");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetBoundData()->GetParentBndID(), port->GetID());
    auto* info = dynamic_cast<CBoundaryCmdInfo*>(command.GetInfo(id::kBoundaryInfo));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsNewElement(t->GetID()));

    ASSERT_TRUE(command.Undo());
    EXPECT_EQ(tmgr.GetBoundaryByName("Trace_"), nullptr);
    EXPECT_TRUE(PortOf(port)->GetTerminalRecords().empty());
    ASSERT_TRUE(command.Redo());
    EXPECT_EQ(TerminalNames(port).size(), 2u);
}

TEST_F(IdentifyFixture, LumpedPortWithTwoTerminalsGives10877)
{
    CBoundary* lumped = AddLumpedPort();
    CBoundary* wave = AddWavePort();
    EXPECT_FALSE(Run());
    EXPECT_EQ(PortOf(lumped)->GetTerminalRecords().size(), 2u);
    auto m = rec.Find(ddmsg::kTerminalIdentificationFailed);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->args.at(1), "Port1");         // argument 0: the manager's kind word
    EXPECT_EQ(TerminalNames(wave).size(), 2u); // the other port still ran
}

TEST_F(IdentifyFixture, NoConductorsOrOnlyReferenceConductorsGive10787PerPort)
{
    AddLumpedPort();
    AddWavePort();
    tmgr.SetReferenceConductors({kTrace, kGround, kRef});
    EXPECT_FALSE(Run());
    EXPECT_EQ(Count(ddmsg::kTerminalNoConductors.textId), 2u);

    // A model without parts: each port fails with 10787.
    TermModel empty;
    TermMgr mgr(&empty, &materials);
    mgr.AddKind(boundarykind::kLumpedPort, "P1", {1});
    mgr.AddKind(boundarykind::kWavePort, "P2", {2});
    CTerminalIdentifier bare(mgr, &empty, &empty);
    rec.Clear();
    EXPECT_FALSE(bare.AutoIdentifyTerminals(nullptr, nullptr, parts, solids, sheets, true));
    // Per port: once by the port flow (it filled the empty parts list) and once by the run.
    EXPECT_EQ(Count(ddmsg::kTerminalNoConductors.textId), 4u);
}

TEST_F(IdentifyFixture, ElevenPortsSplitTheRange)
{
    struct Recorder : CTerminalIdentifier
    {
        using CTerminalIdentifier::CTerminalIdentifier;
        std::vector<std::pair<int, int>> ranges;
        bool IdentifyTerminalsOnPort(IProgressMonitor*, int a, int b, IOrvaneCommand*, DeltaState*&, id::ID,
                                     bool, std::vector<const IPart*>&, std::vector<ConductorRecord>&,
                                     std::vector<ConductorRecord>&) override
        {
            ranges.emplace_back(a, b);
            return true;
        }
    } recorder(tmgr, &tmodel, &tmodel);
    for (int i = 0; i < 11; ++i)
        tmgr.AddKind(boundarykind::kWavePort, AString::Fmt("W%d", i), {kWaveFace});
    EXPECT_TRUE(recorder.AutoIdentifyTerminals(nullptr, nullptr, parts, solids, sheets, true));
    ASSERT_EQ(recorder.ranges.size(), 11u);
    EXPECT_EQ(recorder.ranges.front(), (std::pair<int, int>(30, 36)));
    EXPECT_EQ(recorder.ranges.back(), (std::pair<int, int>(93, 100)));
}

TEST_F(IdentifyFixture, RecordsMatchByStartPointsWhenEndPointsShareACandidate)
{
    CBoundary* port = AddWavePort();
    auto& records = PortOf(port)->GetTerminalRecords();
    PortTerminalData r0, r1;
    r0.LineStart = At(20, 0, 5.05); // on the trace's end face
    r0.LineEnd = At(20, 0, 0);      // on the port's bottom edge
    r1.LineStart = At(20, 3, 0);
    r1.LineEnd = At(20, -3, 0);
    records = {r0, r1};
    ASSERT_TRUE(Run());
    ASSERT_EQ(records.size(), 2u);
    const CBoundary* t0 = tmgr.GetBoundaryByID(records[0].TerminalID);
    const CBoundary* t1 = tmgr.GetBoundaryByID(records[1].TerminalID);
    ASSERT_TRUE(t0 && t1);
    EXPECT_EQ(t0->GetEntityList()->Get(0).GetID(), kTraceEnd);
    EXPECT_EQ(t1->GetEntityList()->Get(0).GetID(), 5011);
}

TEST_F(IdentifyFixture, OneCandidateForTwoRecordsGoesToTheFirstOnly)
{
    CBoundary* port = AddWavePort();
    PortTerminalData r0, r1;
    r0.LineStart = r0.LineEnd = At(20, 0, 5.05);
    r1.LineStart = r1.LineEnd = At(20, 0.5, 5.05); // same candidate by both points
    PortOf(port)->GetTerminalRecords() = {r0, r1};
    EXPECT_FALSE(Run()); // the second record stays unassigned: 10789
    EXPECT_TRUE(rec.HasMessage(ddmsg::kTerminalUnassigned));
    // Every terminal owns its own list: distinct assignments.
    std::vector<id::ID> terminals;
    tmgr.GetTerminalIDs(terminals);
    ASSERT_EQ(terminals.size(), 2u);
    EXPECT_NE(tmgr.GetBoundaryByID(terminals[0])->GetEntityList(),
              tmgr.GetBoundaryByID(terminals[1])->GetEntityList());
    EXPECT_EQ(PortOf(port)->GetTerminalRecords().size(), 2u);
}

TEST_F(IdentifyFixture, FirstConductorNameInNaturalOrder)
{
    tmodel.AddSheet(7, "b2", {0, 0, 40}, {1, 1, 40});
    tmodel.AddSheet(8, "B1", {2, 0, 40}, {3, 1, 40});
    CEntityIDList list;
    list.AddFace(701);
    list.AddFace(801);
    AString name;
    ASSERT_TRUE(identifier.GetFirstConductorName(list, name));
    EXPECT_EQ(name, "B1");
    EXPECT_EQ(identifier.MakeTerminalName(list), "B1_");
    EXPECT_FALSE(identifier.GetFirstConductorName(CEntityIDList(), name));
}
