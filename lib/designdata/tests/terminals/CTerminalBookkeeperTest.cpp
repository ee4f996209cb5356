#include "TerminalTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "basekit/diag/Assert.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/terminals/CTerminalBookkeeper.h"

#include <gtest/gtest.h>

using namespace termtest;

namespace
{
// Extra sheets: S (body 7) on the wave-port plane x = 20 (y 2..3, z 1..2), R (body 8) on the
// lumped-port plane x = 2 (y 0..1, z 3..4); edge 20001 runs along the ground from the lumped
// port (x = 2) to the wave port (x = 20).
struct BookFixture : Microstrip, ::testing::Test
{
    static constexpr id::ID kS = 7, kR = 8, kSFace = 701, kRFace = 801, kLongEdge = 20001;
    BookFixture()
    {
        tmodel.AddSheet(kS, "S", {20, 2, 1}, {20, 3, 2});
        tmodel.AddSheet(kR, "R", {2, 0, 3}, {2, 1, 4});
        tmodel.AddEdge(kLongEdge, kGround, {2, 0, 0}, {20, 0, 0});
    }
    CBoundary* Terminal(const AString& name, std::vector<id::ID> faces, std::vector<id::ID> edges = {})
    {
        return tmgr.AddKind(boundarykind::kTerminal, name, faces, {}, edges);
    }
    void Attach(CBoundary* port, CBoundary* terminal)
    {
        ASSERT_TRUE(tmgr.AttachTerminalToPort(nullptr, port->GetID(), terminal->GetID(), -1));
    }
    static id::ID Parent(const CBoundary* terminal) { return terminal->GetBoundData()->GetParentBndID(); }
    OrvaneCommandInfo* GeometryEdit(OrvaneCommand& command, id::ID body)
    {
        auto* info = command.GetOrCreateInfo<OrvaneCommandInfo>(id::kGeometryInfo);
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
        info->AddEditedElement(body);
        return info;
    }
    CTerminalBookkeeper keeper{tmgr, &tmodel, &tmodel};
};
} // namespace

TEST_F(BookFixture, AreEntitiesOnPort)
{
    CBoundary* wave = AddWavePort();
    // Edge 20005 lies outside the port face but 1e-7 from its edge at y = 5.
    tmodel.AddEdge(20005, kS, {20, 5 + 1e-7, 3}, {20, 5 + 1e-7, 4});
    struct Case
    {
        const char* what;
        std::vector<id::ID> faces, bodies, edges;
        bool on;
    };
    const Case cases[] = {
        {"empty list", {}, {}, {}, false},
        {"face on the port", {kSFace}, {}, {}, true},
        {"face off the port", {kRFace}, {}, {}, false},
        {"body by its first face", {}, {kS}, {}, true},
        {"edge ending on the port", {}, {}, {kLongEdge}, true},
        {"edge near the port's perimeter", {}, {}, {20005}, true},
        {"one entity off", {kSFace, kRFace}, {}, {}, false},
    };
    for (const Case& c : cases)
    {
        CEntityIDList list;
        for (id::ID f : c.faces)
            list.AddFace(f);
        for (id::ID b : c.bodies)
            list.AddBody(b);
        for (id::ID e : c.edges)
            list.AddEdge(e);
        EXPECT_EQ(keeper.AreEntitiesOnPort(&list, wave->GetID()), c.on) << c.what;
    }
    CEntityIDList face;
    face.AddFace(kSFace);
    diag::AssertionCapture asserts;
    EXPECT_FALSE(keeper.AreEntitiesOnPort(&face, ground->GetID())); // no port
    EXPECT_FALSE(keeper.AreEntitiesOnPort(&face, 9999));
    EXPECT_TRUE(asserts.Contains("port->GetBoundData()->IsPort()"));
}

TEST_F(BookFixture, BoundaryUsesBodyAndTerminalQueries)
{
    CBoundary* a = Terminal("TA", {kSFace});
    CBoundary* b = Terminal("TB", {}, {kLongEdge});
    EXPECT_TRUE(keeper.BoundaryUsesBody(a->GetID(), kS));
    EXPECT_FALSE(keeper.BoundaryUsesBody(a->GetID(), kR));
    EXPECT_TRUE(keeper.BoundaryUsesBody(b->GetID(), kGround));
    EXPECT_FALSE(keeper.BoundaryUsesBody(9999, kS));
    EXPECT_EQ(keeper.GetNumTerminals(), 2);
    EXPECT_EQ(keeper.GetTerminalData(1), b->GetBoundData());
    EXPECT_EQ(keeper.GetTerminalData(2), nullptr);
    EXPECT_EQ(keeper.GetTerminalData(-1), nullptr);
}

TEST_F(BookFixture, DeletingPortDeletesItsTerminalsAndUndoRestoresBoth)
{
    CBoundary* wave = AddWavePort();
    CBoundary* t = Terminal("T1", {kSFace});
    Attach(wave, t);
    const id::ID portID = wave->GetID(), terminalID = t->GetID();

    OrvaneCommand command;
    auto delta = tmgr.CreateListDeltaState(true, true);
    tmgr.RemoveBoundary(wave, delta.get());
    command.AddDeltaState(std::move(delta));
    tmgr.GetBoundaryCmdInfo(&command)->AddDeletedElement(portID);

    keeper.UpdateTerminalsAfterCommand(&command);
    EXPECT_EQ(tmgr.GetBoundaryByID(terminalID), nullptr);
    EXPECT_TRUE(tmgr.GetBoundaryCmdInfo(&command)->IsDeletedElement(terminalID));

    ASSERT_TRUE(command.Undo());
    ASSERT_NE(tmgr.GetBoundaryByID(portID), nullptr);
    ASSERT_NE(tmgr.GetBoundaryByID(terminalID), nullptr);
    EXPECT_TRUE(tmgr.PortListsTerminal(portID, terminalID));
    EXPECT_EQ(Parent(tmgr.GetBoundaryByID(terminalID)), portID);
}

TEST_F(BookFixture, NewTerminalGoesToFirstPortItLiesOnLumpedFirst)
{
    CBoundary* wave = AddWavePort();
    CBoundary* lumped = AddLumpedPort();
    OrvaneCommand command;
    CBoundary* t = Terminal("TE", {}, {kLongEdge}); // ends on both ports
    CBoundary* s = Terminal("TS", {kSFace});        // on the wave port only
    // A parent read from a block that names no port counts as no parent.
    s->GetBoundData()->SetParentBndID(ground->GetID());
    CBoundaryCmdInfo* info = tmgr.GetBoundaryCmdInfo(&command);
    info->AddNewElement(t->GetID());
    info->AddNewElement(s->GetID());

    keeper.UpdateTerminalsAfterCommand(&command);
    EXPECT_EQ(Parent(t), lumped->GetID());
    EXPECT_TRUE(tmgr.PortListsTerminal(lumped->GetID(), t->GetID()));
    EXPECT_FALSE(tmgr.PortListsTerminal(wave->GetID(), t->GetID()));
    EXPECT_EQ(Parent(s), wave->GetID());
    EXPECT_TRUE(tmgr.PortListsTerminal(wave->GetID(), s->GetID()));

    ASSERT_TRUE(command.Undo()); // the ports' records come back as they were
    EXPECT_TRUE(PortOf(lumped)->GetTerminalRecords().empty());
    EXPECT_TRUE(PortOf(wave)->GetTerminalRecords().empty());
}

TEST_F(BookFixture, NewPortCollectsPortlessTerminalsAndDropsStrayRecords)
{
    CBoundary* s = Terminal("TS", {kSFace});
    CBoundary* r = Terminal("TR", {kRFace}); // not on the wave port
    CBoundary* wave = AddWavePort();
    PortOf(wave)->SetTerminalID(r->GetID(), -1);
    PortOf(wave)->SetTerminalID(9999, -1); // names no boundary
    OrvaneCommand command;
    tmgr.GetBoundaryCmdInfo(&command)->AddNewElement(wave->GetID());

    keeper.UpdateTerminalsAfterCommand(&command);
    std::vector<id::ID> listed;
    PortOf(wave)->GetTerminalIDs(listed);
    EXPECT_EQ(listed, (std::vector<id::ID>{s->GetID()}));
    EXPECT_EQ(Parent(s), wave->GetID());
}

TEST_F(BookFixture, EditedPortDeletesTerminalsItNoLongerLists)
{
    CBoundary* wave = AddWavePort();
    CBoundary* t = Terminal("T1", {kSFace});
    Attach(wave, t);
    const id::ID terminalID = t->GetID();
    OrvaneCommand command;
    tmgr.RecordEditedBoundary(&command, wave);
    PortOf(wave)->RemoveTerminal(terminalID);

    keeper.UpdateTerminalsAfterCommand(&command);
    EXPECT_EQ(tmgr.GetBoundaryByID(terminalID), nullptr);
    CBoundaryCmdInfo* info = tmgr.GetBoundaryCmdInfo(&command);
    EXPECT_TRUE(info->IsDeletedElement(terminalID));
    EXPECT_TRUE(info->HasInfoType(OrvaneCommandInfo::kAffectsSolution));
    ASSERT_TRUE(command.Undo());
    EXPECT_TRUE(tmgr.PortListsTerminal(wave->GetID(), terminalID));
}

TEST_F(BookFixture, MovingConductorOffItsPortDetachesItsTerminal)
{
    CBoundary* wave = AddWavePort();
    CBoundary* t = Terminal("T1", {kSFace});
    Attach(wave, t);
    tmodel.Move(kS, {0, 0, 100});
    OrvaneCommand command;
    GeometryEdit(command, kS);
    keeper.UpdateTerminalsAfterCommand(&command);
    EXPECT_FALSE(tmgr.PortListsTerminal(wave->GetID(), t->GetID()));
    EXPECT_EQ(Parent(t), id::invalidID);
    ASSERT_TRUE(command.Undo());
    EXPECT_TRUE(tmgr.PortListsTerminal(wave->GetID(), t->GetID()));
    EXPECT_EQ(Parent(t), wave->GetID());
}

TEST_F(BookFixture, LumpedPortRefusesSecondTerminalMovedOntoIt)
{
    CBoundary* lumped = AddLumpedPort();
    CBoundary* wave = AddWavePort();
    CBoundary* r = Terminal("TR", {kRFace});
    CBoundary* s = Terminal("TS", {kSFace});
    Attach(lumped, r);
    Attach(wave, s);
    tmodel.Move(kS, {-18, -3, 0}); // now x = 2, y -1..0: on the lumped port only
    OrvaneCommand command;
    GeometryEdit(command, kS);
    keeper.UpdateTerminalsAfterCommand(&command);
    std::vector<id::ID> listed;
    PortOf(lumped)->GetTerminalIDs(listed);
    EXPECT_EQ(listed, (std::vector<id::ID>{r->GetID()}));
    EXPECT_FALSE(tmgr.PortListsTerminal(wave->GetID(), s->GetID()));
    EXPECT_EQ(Parent(s), id::invalidID);
}

TEST_F(BookFixture, MovedPortPicksUpTerminalsButKeepsEmptyOnes)
{
    tmodel.Move(kS, {10, 0, 0}); // S at x = 30, off the port
    CBoundary* wave = AddWavePort();
    CBoundary* s = Terminal("TS", {kSFace});
    CBoundary* empty = Terminal("TEmpty", {});
    Attach(wave, empty);
    tmodel.Move(kWaveSheet, {10, 0, 0});
    OrvaneCommand command;
    GeometryEdit(command, kWaveSheet);
    keeper.UpdateTerminalsAfterCommand(&command);
    EXPECT_TRUE(tmgr.PortListsTerminal(wave->GetID(), s->GetID()));
    EXPECT_EQ(Parent(s), wave->GetID());
    // The empty terminal lies on no port but is never detached.
    EXPECT_TRUE(tmgr.PortListsTerminal(wave->GetID(), empty->GetID()));
    EXPECT_EQ(Parent(empty), wave->GetID());
}

TEST_F(BookFixture, ReattachGivesEachPortOneTerminal)
{
    CBoundary* lumped = AddLumpedPort();
    CBoundary* wave = AddWavePort();
    CBoundary* e = Terminal("TE", {}, {kLongEdge}); // on both ports
    CBoundary* s = Terminal("TS", {kSFace});
    CBoundary* s2 = Terminal("TS2", {kSFace});
    OrvaneCommand command;
    EXPECT_TRUE(keeper.ReattachTerminalsToPorts(&command, {e->GetID(), s->GetID(), s2->GetID()}));
    std::vector<id::ID> onLumped, onWave;
    PortOf(lumped)->GetTerminalIDs(onLumped);
    PortOf(wave)->GetTerminalIDs(onWave);
    EXPECT_EQ(onLumped, (std::vector<id::ID>{e->GetID()}));
    EXPECT_EQ(onWave, (std::vector<id::ID>{s->GetID()}));
    EXPECT_EQ(Parent(s2), id::invalidID);
}

TEST_F(BookFixture, CommandWithoutInfoChangesNothing)
{
    CBoundary* wave = AddWavePort();
    CBoundary* s = Terminal("TS", {kSFace});
    OrvaneCommand command;
    keeper.UpdateTerminalsAfterCommand(&command);
    keeper.UpdateTerminalsAfterCommand(nullptr);
    auto* info = command.GetOrCreateInfo<OrvaneCommandInfo>(id::kGeometryInfo); // model flag not set
    info->AddEditedElement(kWaveSheet);
    keeper.UpdateTerminalsAfterCommand(&command);
    EXPECT_TRUE(PortOf(wave)->GetTerminalRecords().empty());
    EXPECT_EQ(Parent(s), id::invalidID);
}

TEST_F(BookFixture, ManagerKeepsTerminalsPairedOnlyInTerminalDesignsWithAModel)
{
    // (solution type, model given) -> whether deleting the port also deletes its terminal
    const struct
    {
        int solutionType;
        bool withModel;
        bool terminalDeleted;
    } cases[] = {{1, true, true},  {3, true, true},  {4, true, true},
                 {0, true, false}, {2, true, false}, {1, false, false}};
    for (const auto& c : cases)
    {
        CQuexDesignDataMgr design;
        design.SetSolutionType(c.solutionType);
        tmgr.m_pDesign = &design;
        tmgr.SetTerminalModel(c.withModel ? &tmodel : nullptr, c.withModel ? &tmodel : nullptr);

        CBoundary* wave = AddWavePort();
        CBoundary* t = Terminal("T1", {kSFace});
        Attach(wave, t);
        const id::ID portID = wave->GetID(), terminalID = t->GetID();

        OrvaneCommand command;
        auto delta = tmgr.CreateListDeltaState(true, true);
        tmgr.RemoveBoundary(wave, delta.get());
        command.AddDeltaState(std::move(delta));
        tmgr.GetBoundaryCmdInfo(&command)->AddDeletedElement(portID);
        tmgr.UpdateFromCommand(&command);

        EXPECT_EQ(tmgr.GetBoundaryByID(terminalID) == nullptr, c.terminalDeleted) << c.solutionType;
        ASSERT_TRUE(command.Undo());
        // Removing without a delta state hands the boundary back to the caller.
        for (id::ID id : {terminalID, portID})
        {
            if (CBoundary* b = tmgr.GetBoundaryByID(id))
            {
                tmgr.RemoveBoundary(b, nullptr);
                delete b;
            }
        }
        tmgr.m_pDesign = nullptr;
    }
}
