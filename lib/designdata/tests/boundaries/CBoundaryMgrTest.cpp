// ctest-label: sanitize
#include "BoundaryTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/msg/ProgressMonitor.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "designdata/boundaries/CGlobalBoundData.h"
#include "designdata/boundaries/CSolverBoundaryMgr.h"

#include <gtest/gtest.h>

using namespace bndtest;

namespace
{

std::vector<AString> Names(const CBoundaryMgr& mgr)
{
    std::vector<AString> names;
    for (auto it = mgr.BoundariesBegin(); it != mgr.BoundariesEnd(); ++it)
        names.push_back((*it)->GetName());
    return names;
}

class BoundaryMgrFixture : public ::testing::Test
{
protected:
    TestBoundaryMgr m_Mgr;
    RecordingMessageManager m_Rec;
    MessageManagerScope m_Scope{m_Rec};
};

TEST_F(BoundaryMgrFixture, InsertPositionsAndUndoOrderAndOwnership)
{
    m_Mgr.Add(boundarykind::kPerfectE, "A0");
    m_Mgr.Add(boundarykind::kLumpedPort, "P1");
    m_Mgr.Add(boundarykind::kPerfectE, "A1");
    m_Mgr.Add(boundarykind::kLumpedPort, "P2");
    ASSERT_EQ(Names(m_Mgr), (std::vector<AString>{"A0", "A1", "P1", "P2"}));

    auto delta = m_Mgr.CreateListDeltaState(true, true);
    CBoundary* nonPort =
        m_Mgr.AddBoundary(m_Mgr.CreateBoundary(boundarykind::kPerfectE, nullptr, "N"), delta.get());
    CBoundary* port =
        m_Mgr.AddBoundary(m_Mgr.CreateBoundary(boundarykind::kLumpedPort, nullptr, "P3"), delta.get());
    ASSERT_EQ(delta->GetChanges().size(), 2u);
    EXPECT_EQ(delta->GetChanges()[0].nodePos, 2u);
    EXPECT_EQ(delta->GetChanges()[1].nodePos, 5u);
    EXPECT_EQ(Names(m_Mgr), (std::vector<AString>{"A0", "A1", "N", "P1", "P2", "P3"}));
    (void)nonPort;
    (void)port;

    // (A, 3, inserted) then (B, 0, removed): undo puts B back at the front first, then takes
    // A out of index 3.
    auto undo = m_Mgr.CreateListDeltaState(true, true);
    CBoundary* a = m_Mgr.AddBoundary(m_Mgr.CreateBoundary(boundarykind::kPerfectE, nullptr, "A"), undo.get());
    CBoundary* b = m_Mgr.FindBoundaryByName("A0");
    m_Mgr.RemoveBoundary(b, undo.get());
    ASSERT_EQ(undo->GetChanges()[0].nodePos, 3u);
    ASSERT_EQ(undo->GetChanges()[1].nodePos, 0u);
    std::unique_ptr<CBoundary> missing = m_Mgr.CreateBoundary(boundarykind::kPerfectE, nullptr, "Out");
    m_Mgr.RemoveBoundary(missing.get(), undo.get()); // not in the list: nothing recorded
    EXPECT_EQ(undo->GetChanges().size(), 2u);

    diag::AssertionCapture asserts;
    undo->UndoIt();
    EXPECT_TRUE(asserts.Empty());
    EXPECT_EQ(Names(m_Mgr).front(), "A0");
    EXPECT_EQ(m_Mgr.FindBoundaryByID(a->GetID()), nullptr);

    // Destroyed while undone: it owns the inserted A only.
    Destroyed() = 0;
    undo.reset();
    EXPECT_EQ(Destroyed(), 1);

    // Destroyed after redo: it owns the removed boundary only.
    auto redo = m_Mgr.CreateListDeltaState(true, true);
    m_Mgr.RemoveBoundary(m_Mgr.FindBoundaryByName("A1"), redo.get());
    redo->UndoIt();
    redo->RedoIt();
    Destroyed() = 0;
    redo.reset();
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_EQ(m_Mgr.FindBoundaryByName("A1"), nullptr);
}

TEST_F(BoundaryMgrFixture, NameTests)
{
    CBoundary* first = m_Mgr.Add(boundarykind::kLumpedPort, "Port1");
    CBoundary* second = m_Mgr.Add(boundarykind::kPerfectE, "Wall");
    EXPECT_FALSE(m_Mgr.ValidateBoundaryName("PORT1", second->GetID(), true));
    ASSERT_EQ(m_Rec.Ids(), std::vector<MessageKey>{KeyOf(ddmsg::kDuplicateBoundaryName)});
    EXPECT_EQ(m_Rec.Records()[0].args, (std::vector<AString>{"boundary", first->GetName()}));

    m_Rec.Clear();
    EXPECT_FALSE(m_Mgr.ValidateBoundaryName("bad name", second->GetID(), true));
    auto rec = m_Rec.Find(ddmsg::kInvalidBoundaryName);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->args.at(0), "boundary");
    EXPECT_TRUE(m_Mgr.ValidateBoundaryName("Wall", second->GetID(), true));

    EXPECT_EQ(m_Mgr.GetBoundaryTypeByName("RADIATION"), boundarykind::kRadiation);
    EXPECT_EQ(m_Mgr.GetBoundaryTypeByName("Nothing"), -4);
    EXPECT_EQ(m_Mgr.GetBoundaryTypeName(-3), "");
    // A requested name in use gets the name server's unique form.
    EXPECT_EQ(m_Mgr.Add(boundarykind::kPerfectE, "Wall")->GetName(), "Wall1");
}

io::CBlock ManagerBlock(const std::vector<std::pair<AString, AString>>& boundaries, bool withProduct = true)
{
    io::CBlock block("BoundaryMgr");
    io::CBlock& list = block.AddBlock("Boundaries");
    list.Add("NextUniqueID", 10);
    for (const auto& [name, type] : boundaries)
    {
        io::CBlock& b = list.AddBlock(name);
        if (!type.empty())
            b.Add("BoundType", type);
    }
    if (withProduct)
        block.AddBlock("ProductSpecificData");
    return block;
}

struct ReadCase
{
    const char* label;
    io::CBlock block;
    io::ReadError expected;
    std::vector<AString> names;
};

TEST_F(BoundaryMgrFixture, ReadCodes)
{
    io::CBlock noBoundaries("BoundaryMgr");
    const std::vector<ReadCase> cases = {
        {"missing Boundaries", noBoundaries, io::kMissing, {}},
        {"missing BoundType", ManagerBlock({{"A", ""}, {"B", "Perfect E"}}, false), io::kMissing, {"B"}},
        {"unknown kind", ManagerBlock({{"A", "Warp Drive"}, {"B", "Perfect E"}}, false), io::kNotMade, {"B"}},
        {"kind in lower case", ManagerBlock({{"R", "radiation"}}, false), io::kNoError, {"R"}},
        {"same name twice",
         ManagerBlock({{"Dup", "Perfect E"}, {"Dup", "Perfect E"}}, false),
         io::kNoError,
         {"Dup", "Dup"}},
        {"the worst result wins over the product block",
         ManagerBlock({{"A", "Warp Drive"}}, true),
         io::kNotMade,
         {}},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestBoundaryMgr mgr;
        io::CBlock block = c.block;
        EXPECT_EQ(mgr.DoDataExchange(block, true), c.expected);
        EXPECT_EQ(Names(mgr), c.names);
    }

    // A kind without a record is kept as its block and written back at its place, unchanged.
    {
        TestBoundaryMgr kept;
        io::CBlock block = ManagerBlock({{"B", "Perfect E"}, {"A", "Warp Drive"}, {"C", "Perfect E"}}, false);
        ASSERT_EQ(kept.DoDataExchange(block, true), io::kNotMade);
        EXPECT_EQ(kept.GetNumKeptBoundaryBlocks(), 1u);
        io::CBlock written("BoundaryMgr");
        kept.Write(written);
        const io::CBlock* boundaries = written.FindBlock("Boundaries");
        ASSERT_TRUE(boundaries);
        std::vector<AString> order;
        for (const io::CBlock_item& item : *boundaries)
            if (item.AsBlock())
                order.push_back(item.AsBlock()->GetName());
        EXPECT_EQ(order, (std::vector<AString>{"B", "A", "C"}));
        ASSERT_TRUE(boundaries->FindBlock("A"));
        EXPECT_EQ(boundaries->FindBlock("A")->ToText(),
                  block.FindBlock("Boundaries")->FindBlock("A")->ToText());
    }

    // A boundary without "ID" takes the next identifier of the restored server.
    TestBoundaryMgr mgr;
    io::CBlock block = ManagerBlock({{"A", "Perfect E"}});
    mgr.DoDataExchange(block, true);
    EXPECT_EQ(mgr.FindBoundaryByName("A")->GetID(), 10);
}

TEST_F(BoundaryMgrFixture, FailedBoundaryReadIsNotHiddenAndRereadDoesNotDuplicate)
{
    io::CBlock block = ManagerBlock({{"A", "Perfect E"}, {"Bad", "Perfect E"}, {"C", "Perfect E"}});
    block.FindBlock("Boundaries")->FindBlock("Bad")->Add("Level", "not a number");
    EXPECT_EQ(m_Mgr.DoDataExchange(block, true), io::kBadValue);
    EXPECT_EQ(Names(m_Mgr), std::vector<AString>{"A"});

    io::CBlock good = ManagerBlock({{"A", "Perfect E"}, {"C", "Perfect E"}});
    EXPECT_EQ(m_Mgr.DoDataExchange(good, true), io::kNoError);
    EXPECT_EQ(m_Mgr.DoDataExchange(good, true), io::kNoError);
    EXPECT_EQ(Names(m_Mgr), (std::vector<AString>{"A", "C"}));
}

TEST_F(BoundaryMgrFixture, BlockRoundTripsInListOrder)
{
    m_Mgr.SetGlobalBoundData(std::make_unique<CGlobalBoundData>());
    m_Mgr.Add(boundarykind::kLumpedPort, "Port1", {5});
    m_Mgr.Add(boundarykind::kPerfectE, "PerfE1", {1, 2});
    CBoundary* wave = m_Mgr.Add(boundarykind::kIncidentWave, "Wave1");
    DataOf(wave)->SetActive(false);
    DataOf(wave)->m_Level = 7;
    CBoundary* term = m_Mgr.Add(boundarykind::kTerminal, "T1", {3});
    DataOf(term)->SetParentBndID(m_Mgr.FindBoundaryByName("Port1")->GetID());

    io::CBlock written("BoundaryMgr");
    m_Mgr.Write(written);
    std::vector<AString> top;
    for (const io::CBlock_item& item : written)
        top.push_back(item.GetName());
    EXPECT_EQ(top, (std::vector<AString>{"GlobalBoundData", "Boundaries", "ProductSpecificData"}));

    TestBoundaryMgr other;
    other.SetGlobalBoundData(std::make_unique<CGlobalBoundData>());
    EXPECT_EQ(other.Read(written), io::kNoError);
    EXPECT_EQ(Names(other), (std::vector<AString>{"PerfE1", "Wave1", "T1", "Port1"}));
    io::CBlock again("BoundaryMgr");
    other.Write(again);
    EXPECT_EQ(again.ToText(), written.ToText());

    // The solver side gets every boundary it knows a kind for and continues the numbering.
    CSolverBoundaryMgr solver;
    solver.RegisterTypeName("perfect e");
    solver.RegisterTypeName("Lumped Port");
    other.SetupSolverBoundaries(solver);
    ASSERT_EQ(solver.GetBoundaries().size(), 2u);
    EXPECT_EQ(solver.GetBoundaries()[0]->m_Name, "PerfE1");
    EXPECT_EQ(solver.GetBoundaries()[0]->m_FaceIDs, (std::vector<id::ID>{1, 2}));
    EXPECT_EQ(solver.GetIDServer().GetNextUniqueID(), other.GetNextUniqueID());
}

// Records the ranges handed to each pair check.
class RangeRecordingMgr : public TestBoundaryMgr
{
public:
    using TestBoundaryMgr::TestBoundaryMgr;
    bool CheckPairOverlap(const VariableValues* v, CBoundary* a, CBoundary* b, IProgressMonitor* p, int s,
                          int e) override
    {
        m_Ranges.emplace_back(s, e);
        return TestBoundaryMgr::CheckPairOverlap(v, a, b, p, s, e);
    }
    std::vector<std::pair<int, int>> m_Ranges;
};

class OverlapFixture : public BoundaryMgrFixture
{
protected:
    OverlapFixture()
    {
        // Body 1: faces 11 and 12 coincide (two sheets on one place); body 2 far away.
        m_Model.AddBody(1, {0, 0, 0}, {1, 1, 1});
        m_Model.AddFace(11, 1, {0, 0, 0}, {1, 1, 0});
        m_Model.AddFace(12, 1, {0, 0, 0}, {1, 1, 0});
        m_Model.AddFace(13, 1, {0, 0, 1}, {1, 1, 1});
        m_Model.AddBody(2, {5, 5, 5}, {6, 6, 6});
        m_Model.AddFace(21, 2, {5, 5, 5}, {6, 6, 5});
    }
    BoxModel m_Model;
    RangeRecordingMgr m_Overlap{&m_Model};
};

TEST_F(OverlapFixture, PairRangesAndCoreWarning)
{
    m_Overlap.Add(boundarykind::kPerfectE, "A", {11});
    m_Overlap.Add(boundarykind::kPerfectE, "B", {12});
    m_Overlap.Add(boundarykind::kPerfectE, "C", {21});
    RecordingProgressMonitor progress;
    EXPECT_TRUE(m_Overlap.CheckOverlaps(nullptr, id::invalidID, &progress, 0, 90));
    EXPECT_EQ(m_Overlap.m_Ranges, (std::vector<std::pair<int, int>>{{0, 30}, {30, 60}, {60, 90}}));
    ASSERT_EQ(m_Rec.Ids(), std::vector<MessageKey>{KeyOf(ddmsg::kBoundariesOverlapWarning)});
    EXPECT_EQ(m_Rec.Records()[0].severity, kWarningMessage);
    EXPECT_EQ(m_Rec.Records()[0].args, (std::vector<AString>{"Boundary", "A", "Boundary", "B"}));

    // One boundary given: only its pairs.
    m_Overlap.m_Ranges.clear();
    (void)m_Overlap.CheckOverlaps(nullptr, m_Overlap.FindBoundaryByName("C")->GetID(), nullptr, 0,
                                  90); // counts ranges only
    EXPECT_EQ(m_Overlap.m_Ranges.size(), 2u);
}

TEST_F(OverlapFixture, DisjointBoxesMakeNoInterrogationCalls)
{
    CBoundary* a = m_Overlap.Add(boundarykind::kPerfectE, "A", {11});
    CBoundary* c = m_Overlap.Add(boundarykind::kPerfectE, "C", {21});
    EXPECT_TRUE(m_Overlap.CheckPairOverlap(nullptr, a, c, nullptr, 0, 100));
    EXPECT_EQ(m_Model.Calls(), 0);
    EXPECT_TRUE(m_Rec.Empty());
}

// Overlap is an error and touching is examined.
class StrictMgr : public TestBoundaryMgr
{
public:
    using TestBoundaryMgr::TestBoundaryMgr;
    bool GetPairCheckRules(const CBoundary*, const CBoundary*, bool& overlapIsError,
                           bool& checkTouching) const override
    {
        overlapIsError = true;
        checkTouching = true;
        return true;
    }
};

TEST_F(OverlapFixture, StrictRulesFailOnOverlapAndTouching)
{
    StrictMgr mgr(&m_Model);
    CBoundary* a = mgr.Add(boundarykind::kPerfectE, "A", {11});
    CBoundary* b = mgr.Add(boundarykind::kPerfectE, "B", {12});
    CBoundary* top = mgr.Add(boundarykind::kPerfectE, "Top", {13});
    EXPECT_FALSE(mgr.CheckPairOverlap(nullptr, a, b, nullptr, 0, 100));
    EXPECT_TRUE(m_Rec.HasMessage(kErrorMessage, ddmsg::kBoundariesOverlapError));
    m_Rec.Clear();
    // Face 13 lies 1 above face 11: apart, so the pair passes.
    EXPECT_TRUE(mgr.CheckPairOverlap(nullptr, a, top, nullptr, 0, 100));
    m_Model.AddFace(14, 1, {1, 0, 0}, {2, 1, 0}); // meets face 11 along an edge
    CBoundary* side = mgr.Add(boundarykind::kPerfectE, "Side", {14});
    EXPECT_FALSE(mgr.CheckPairOverlap(nullptr, a, side, nullptr, 0, 100));
    EXPECT_EQ(m_Rec.Ids(), std::vector<MessageKey>{KeyOf(ddmsg::kBoundariesIntersect)});
}

TEST_F(OverlapFixture, CancelledChecksDoNotPass)
{
    m_Overlap.Add(boundarykind::kPerfectE, "A", {13});
    m_Overlap.Add(boundarykind::kPerfectE, "B", {21});
    m_Overlap.Add(boundarykind::kPerfectE, "C", {21});
    RecordingProgressMonitor progress;
    progress.CancelAfter(1);
    EXPECT_FALSE(m_Overlap.CheckOverlaps(nullptr, id::invalidID, &progress, 0, 100));
    EXPECT_EQ(m_Overlap.m_Ranges.size(), 1u);
}

TEST_F(OverlapFixture, ValidateBoundariesPercentages)
{
    m_Overlap.Add(boundarykind::kPerfectE, "A", {11});
    m_Overlap.Add(boundarykind::kPerfectE, "B", {12});
    m_Overlap.Add(boundarykind::kPerfectE, "C", {21});
    m_Overlap.Add(boundarykind::kPerfectE, "D", {}); // fails (empty assignment); the others still run
    RecordingProgressMonitor progress;
    EXPECT_FALSE(m_Overlap.ValidateBoundaries(nullptr, &progress, 0, 100));
    EXPECT_EQ(progress.Progress(), (std::vector<int>{62, 74, 86, 98}));
    EXPECT_EQ(progress.StepTexts(), (std::vector<AString>{"A", "B", "C", "D"}));
    EXPECT_TRUE(m_Rec.HasMessage(ddmsg::kAssignmentEmpty));
}

} // namespace
