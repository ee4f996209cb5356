#include "BoundaryTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/cmd/DatasetCommandInfo.h"
#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"

#include <gtest/gtest.h>

using namespace bndtest;

namespace
{

MessageKey Key(const MessageCode& code)
{
    return KeyOf(code);
}

// A model with two bodies: body 1 (faces 11, 12, edge 13), body 2 (face 21) and a
// non-model body 3 (face 31).
class BoundaryFixture : public ::testing::Test
{
protected:
    BoundaryFixture() : m_Mgr(&m_Model)
    {
        m_Model.AddBody(1, {0, 0, 0}, {1, 1, 1});
        m_Model.AddFace(11, 1, {0, 0, 0}, {1, 1, 0});
        m_Model.AddFace(12, 1, {0, 0, 1}, {1, 1, 1});
        m_Model.AddEdge(13, 1);
        m_Model.AddBody(2, {2, 0, 0}, {3, 1, 1});
        m_Model.AddFace(21, 2, {2, 0, 0}, {3, 1, 0});
        m_Model.AddBody(3, {5, 0, 0}, {6, 1, 1}, false);
        m_Model.AddFace(31, 3, {5, 0, 0}, {6, 1, 0});
    }

    BoxModel m_Model;
    TestBoundaryMgr m_Mgr;
    RecordingMessageManager m_Rec;
    MessageManagerScope m_Scope{m_Rec};
};

TEST_F(BoundaryFixture, BlockKeysInOrderAndActiveOnlyWhenOff)
{
    CBoundary* b = m_Mgr.Add(boundarykind::kPerfectE, "PerfE1", {11, 12});
    io::CBlock block(b->GetName());
    b->Write(block);
    std::vector<AString> keys;
    for (const io::CBlock_item& item : block)
        keys.push_back(item.GetName());
    EXPECT_EQ(keys, (std::vector<AString>{"ID", "BoundType", "Faces", "ParentBndID", "Level", "Amount"}));
    EXPECT_EQ(block.FindValue("BoundType")->ToText(), "Perfect E");

    DataOf(b)->SetActive(false);
    io::CBlock inactive;
    b->Write(inactive);
    ASSERT_NE(inactive.FindValue("Active"), nullptr);

    // Reading a block without "Active" gives an active data; "BoundType" is not read.
    CBoundary* other = m_Mgr.Add(boundarykind::kPerfectE, "Other");
    DataOf(other)->SetActive(false);
    block.Remove("Active");
    EXPECT_EQ(other->Read(block), io::kNoError);
    EXPECT_TRUE(DataOf(other)->GetActive());
    EXPECT_EQ(other->GetEntityList()->GetCount(), 2);
    EXPECT_EQ(other->GetID(), b->GetID());
}

TEST_F(BoundaryFixture, ScriptedParentByNameAndFailedScriptedAssignmentKeepsOld)
{
    CBoundary* port = m_Mgr.Add(boundarykind::kLumpedPort, "Port1", {21});
    CBoundary* term = m_Mgr.Add(boundarykind::kTerminal, "T1", {11});
    DataOf(term)->SetParentBndID(port->GetID());

    term->SetIsInScripting(true);
    io::CBlock written;
    term->Write(written);
    EXPECT_EQ(written.FindItem("ID"), nullptr);
    EXPECT_EQ(written.FindValue("ParentBndID")->ToText(), "Port1");

    // A scripted assignment that does not read: message, previous assignment kept.
    io::CBlock bad;
    bad.AddVec("Faces").Add(12).Add("x");
    bad.Add("ParentBndID", "Nobody");
    term->Read(bad);
    EXPECT_TRUE(m_Rec.HasMessage(kErrorMessage, ddmsg::kScriptedAssignmentUnreadable));
    ASSERT_EQ(term->GetEntityList()->GetCount(), 1);
    EXPECT_EQ(term->GetEntityList()->Get(0).GetID(), 11);
    EXPECT_EQ(DataOf(term)->GetParentBndID(), port->GetID()); // unknown name: unchanged
}

struct AssignmentCase
{
    const char* label;
    int kind;
    std::vector<std::pair<int, id::ID>> entities; // (entity kind, id)
    bool expected;
    std::vector<MessageKey> messages;
};

TEST_F(BoundaryFixture, AssignmentValidationTable)
{
    const std::vector<AssignmentCase> cases = {
        {"wave without entity", 5, {}, true, {}},
        {"wave with an entity", 5, {{2, 11}}, false, {Key(ddmsg::kAssignmentNotAllowed)}},
        {"empty", 0, {}, false, {Key(ddmsg::kAssignmentEmpty)}},
        {"edge refused, loop goes on",
         0,
         {{3, 13}, {2, 99}},
         false,
         {Key(ddmsg::kEntityTypeNotAllowed), Key(ddmsg::kAssignedEntityMissing)}},
        {"non-model", 0, {{2, 31}}, false, {Key(ddmsg::kAssignedToNonModel)}},
        {"missing", 0, {{1, 77}}, false, {Key(ddmsg::kAssignedEntityMissing)}},
        {"both",
         0,
         {{2, 31}, {2, 98}},
         false,
         {Key(ddmsg::kAssignedToNonModel), Key(ddmsg::kAssignedEntityMissing)}},
        {"good", 0, {{1, 2}, {2, 11}}, true, {}},
    };
    for (const AssignmentCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_Rec.Clear();
        CBoundary* b = m_Mgr.Add(c.kind, "Bnd");
        CEntityIDList list;
        for (auto [kind, eid] : c.entities)
            list.Add(std::make_unique<CEntityID>(kind, eid));
        EXPECT_EQ(b->ValidateAssignment(nullptr, false, &list), c.expected);
        EXPECT_EQ(m_Rec.Ids(), c.messages);
        if (c.label == std::string("edge refused, loop goes on"))
        {
            auto rec = m_Rec.Find(ddmsg::kEntityTypeNotAllowed);
            ASSERT_TRUE(rec);
            EXPECT_EQ(rec->args, (std::vector<AString>{b->GetName(), "Edge"}));
        }
    }
}

TEST_F(BoundaryFixture, GeometryCommandDropsEntitiesAndRecordsOneDeltaState)
{
    CBoundary* three = m_Mgr.Add(boundarykind::kPerfectE, "Three", {11, 12, 21});
    CBoundary* onBody1 = m_Mgr.Add(boundarykind::kPerfectE, "OnBody1", {11});
    CBoundary* alsoOnBody1 = m_Mgr.Add(boundarykind::kPerfectE, "AlsoOnBody1", {12});
    CBoundary* untouched = m_Mgr.Add(boundarykind::kPerfectE, "Untouched", {21});

    m_Model.RemoveBody(1);
    OrvaneCommand cmd;
    cmd.AddInfo(id::kGeometryInfo, new OrvaneCommandInfo());
    EXPECT_TRUE(m_Mgr.UpdateFromCommand(&cmd));

    auto* info = dynamic_cast<CBoundaryCmdInfo*>(cmd.GetInfo(id::kBoundaryInfo));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->HasInfoType(OrvaneCommandInfo::kAffectsSolution));
    EXPECT_TRUE(info->IsEditedElement(three->GetID()));
    EXPECT_EQ(info->GetAssignmentChangedIDs(), std::vector<id::ID>{three->GetID()});
    EXPECT_EQ(info->GetDeletedElements(), (std::vector<id::ID>{onBody1->GetID(), alsoOnBody1->GetID()}));
    EXPECT_EQ(three->GetEntityList()->GetCount(), 1);
    EXPECT_EQ(m_Rec.Find(ddmsg::kAssignmentChanged)->args, (std::vector<AString>{"Boundary", "Three"}));
    EXPECT_EQ(m_Rec.Find(ddmsg::kAssignmentChanged)->severity, kWarningMessage);
    EXPECT_TRUE(m_Rec.HasMessage(kWarningMessage, ddmsg::kBoundaryDeletedWithAssignment));

    // Both emptied boundaries left the list in one delta state.
    EXPECT_EQ(m_Mgr.GetBoundaryCount(), 2u);
    EXPECT_EQ(cmd.GetNumDeltaStates(), 1u);
    EXPECT_EQ(m_Mgr.FindBoundaryByName("Untouched"), untouched);

    // Undo brings both back with their assignments.
    ASSERT_TRUE(cmd.Undo());
    EXPECT_EQ(m_Mgr.GetBoundaryCount(), 4u);
    EXPECT_EQ(three->GetEntityList()->GetCount(), 3);
    EXPECT_EQ(onBody1->GetEntityList()->GetCount(), 1);
}

TEST_F(BoundaryFixture, DatasetEditReachesOnlyDataReferencingIt)
{
    CBoundary* b = m_Mgr.Add(boundarykind::kPerfectE, "B");
    OrvaneCommand cmd;
    cmd.AddInfo(id::kDesignDataset, new DatasetCommandInfo());
    EXPECT_FALSE(DataOf(b)->UpdateFromCommand(&cmd));
    EXPECT_EQ(cmd.GetInfo(id::kBoundaryInfo), nullptr);
}

TEST_F(BoundaryFixture, TerminalFollowsParentAndSurvivesCycle)
{
    CBoundary* port = m_Mgr.Add(boundarykind::kLumpedPort, "P1", {21});
    CBoundary* t1 = m_Mgr.Add(boundarykind::kTerminal, "T1", {11});
    CBoundary* t2 = m_Mgr.Add(boundarykind::kTerminal, "T2", {12});
    DataOf(t1)->SetParentBndID(port->GetID());
    EXPECT_TRUE(DataOf(t1)->IsActive());
    DataOf(port)->SetActive(false);
    EXPECT_FALSE(DataOf(t1)->IsActive());
    EXPECT_FALSE(m_Mgr.HasActivePorts());

    // A corrupt file: two terminals naming each other.
    DataOf(t1)->SetParentBndID(t2->GetID());
    DataOf(t2)->SetParentBndID(t1->GetID());
    diag::AssertionCapture asserts;
    EXPECT_FALSE(DataOf(t1)->IsActive());
    EXPECT_TRUE(asserts.Contains("parent chain has no cycle"));
}

TEST_F(BoundaryFixture, UnitCheckAndKindWordCase)
{
    CBoundary* b = m_Mgr.Add(boundarykind::kPerfectE, "Imp1");
    const Value zero(0.0, Units::kMeter);
    const Value one(1.0, Units::kMeter);
    EXPECT_TRUE(DataOf(b)->CheckValueUnits(zero, Units::kResistance, MessageCode{4, 1, 2}, true));
    EXPECT_FALSE(DataOf(b)->CheckValueUnits(one, Units::kResistance, MessageCode{4, 1, 2}, false));
    EXPECT_TRUE(m_Rec.Empty());
    EXPECT_FALSE(DataOf(b)->CheckValueUnits(one, Units::kResistance, MessageCode{4, 1, 2}, true));
    EXPECT_EQ(m_Rec.Records().at(0).severity, kWarningMessage);
    EXPECT_EQ(m_Rec.Records().at(0).args, (std::vector<AString>{"Boundary", "Imp1"}));

    b->AddBoundaryMessage(kErrorMessage, MessageCode{5, 1, 1}, false);
    EXPECT_EQ(m_Rec.Records().back().args.at(0), "boundary");
}

TEST(QuexBoundaryMgrTest, KindWordsIncludingRobin)
{
    CQuexBoundaryMgr mgr;
    const std::vector<std::pair<int, const char*>> cases = {
        {4, "Port"},     {21, "Port"},     {14, "Excitation"}, {9, "Source"}, {24, "Terminal"},
        {6, "Boundary"}, {-2, "Boundary"}, {22, "Boundary"},   {25, "kept"}};
    for (auto [kind, word] : cases)
    {
        AString singular = "kept";
        AString plural;
        mgr.GetKindWords(kind, singular, plural);
        EXPECT_EQ(singular, word) << kind;
    }
    EXPECT_EQ(mgr.GetBoundaryTypeByName("finite conductivity"), boundarykind::kFiniteConductivity);
}

TEST(BoundaryCmdInfoTest, AssignmentChangesKeepRepeats)
{
    CBoundaryCmdInfo info;
    info.AddAssignmentChanged(7);
    info.AddAssignmentChanged(7);
    EXPECT_EQ(info.GetAssignmentChangedIDs(), (std::vector<id::ID>{7, 7}));
    CBoundaryMgr mgr;
    OrvaneCommand cmd;
    CBoundaryCmdInfo* first = mgr.GetBoundaryCmdInfo(&cmd);
    EXPECT_EQ(mgr.GetBoundaryCmdInfo(&cmd), first);
    EXPECT_EQ(cmd.GetInfo(id::kBoundaryInfo), first);
}

TEST(LengthUnitsTest, FactorsAndUnknownUnit)
{
    EXPECT_DOUBLE_EQ(GetLengthUnitsPerMeter(Units::kMm), 1000.0);
    EXPECT_DOUBLE_EQ(ConvertAreaToSI(1e6, Units::kMm), 1.0);
    EXPECT_DOUBLE_EQ(ConvertVolumeToSI(1e6, Units::kCm), 1.0);
    EXPECT_DOUBLE_EQ(ConvertFifthPowerToSI(1e15, Units::kMm), 1.0);
    EXPECT_EQ(GetLengthUnitsPerMeter(Units::kDeg), 0.0);
    EXPECT_EQ(ConvertAreaToSI(5.0, Units::kDeg), 0.0);
}

} // namespace
