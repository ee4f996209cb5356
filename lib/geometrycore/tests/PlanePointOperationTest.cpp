// Plane and point operations: evaluation in the reference coordinate system into the model
// instance, records that do not validate, and regeneration passes.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CCSPlaneOperation.h"
#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"
#include "geometrycore/COperationEvaluationContext.h"
#include "geometrycore/CPlane3DDefinition.h"
#include "geometrycore/CPlaneOperation.h"
#include "geometrycore/CPoint3DDefinition.h"
#include "geometrycore/CPointOperation.h"
#include "geometrycore/CRelativeCSParameters.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

namespace
{

Value Mm(double number)
{
    return Value(number * 1e-3, Units::kMm);
}

class PlanePointOperationTest : public ::testing::Test
{
protected:
    CGeomOperationsManager& Operations() { return *m_Manager->GetOperationsManager(); }
    CPlaneParameters Plane(const CPos3D& base, const CVec3D& normal)
    {
        CPlaneParameters record(m_Manager.get(), Units::kMm);
        record.SetValues(Mm(base.x), Mm(base.y), Mm(base.z), Mm(normal.x), Mm(normal.y), Mm(normal.z));
        return record;
    }
    // A system at (10, 0, 0) mm turned 90 degrees about Z (its X is the global Y).
    id::ID TurnedSystem()
    {
        CRelativeCSParameters record(m_Manager.get(), Units::kMm);
        auto n = [](double v) { return Value(v, Units::kNoUnits); };
        record.SetOrigin(Mm(10), Mm(0), Mm(0));
        record.SetXAxis(n(0), n(1), n(0));
        record.SetYAxis(n(-1), n(0), n(0));
        CCoordinateSystem* cs = Operations().CreateRelativeCoordinateSystem(record, "Turned", id::invalidID);
        return cs ? cs->GetID() : id::invalidID;
    }

    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
    ManagerPtr m_Manager = MakeManager();
};

} // namespace

TEST_F(PlanePointOperationTest, PlanesInTheirCoordinateSystem)
{
    const id::ID turned = TurnedSystem();
    ASSERT_NE(turned, id::invalidID);
    struct Case
    {
        id::ID cs;
        CPos3D root;
        CVec3D normal;
    };
    const Case cases[] = {
        {Operations().GetGlobalCSID(), CPos3D(1, 2, 3), CVec3D(0, 0, 5)},
        // The root moves and turns, the normal only turns.
        {turned, CPos3D(8, 1, 3), CVec3D(0, 0, 5)},
    };
    for (const Case& c : cases)
    {
        const id::ID planeID = Operations().FetchNextObjectID();
        CPlaneOperation plane(planeID, &Operations(), c.cs);
        const CPlaneParameters record = Plane(CPos3D(1, 2, 3), CVec3D(0, 0, 5));
        std::optional<CPlane3D> made = plane.Evaluate(&record, true);
        ASSERT_TRUE(made.has_value()) << c.cs;
        CPlane3D stored;
        ASSERT_TRUE(m_Manager->GetMainInstance()->FindPlane(planeID, stored));
        EXPECT_NEAR(stored.GetRoot().x, c.root.x, 1e-12) << c.cs;
        EXPECT_NEAR(stored.GetRoot().y, c.root.y, 1e-12) << c.cs;
        EXPECT_NEAR(stored.GetRoot().z, c.root.z, 1e-12) << c.cs;
        const CVec3D direction = stored.GetNormal().Normalized();
        EXPECT_NEAR(direction.z, 1.0, 1e-12) << c.cs;
        m_Manager->GetMainInstance()->RemoveObject(planeID);
        EXPECT_FALSE(m_Manager->GetMainInstance()->FindPlane(planeID, stored));
    }
    // A zero normal: message 28, no record, no plane; evaluate-now false keeps a valid record.
    CPlaneOperation plane(Operations().FetchNextObjectID(), &Operations(), Operations().GetGlobalCSID());
    const CPlaneParameters zero = Plane(CPos3D(0, 0, 0), CVec3D(0, 0, 0));
    EXPECT_FALSE(plane.Evaluate(&zero, true).has_value());
    EXPECT_EQ(m_Messages.Ids(), (std::vector<MessageKey>{{7, 28, 120036}}));
    EXPECT_EQ(plane.GetParameters(), nullptr);
    const CPlaneParameters valid = Plane(CPos3D(0, 0, 0), CVec3D(1, 0, 0));
    EXPECT_FALSE(plane.Evaluate(&valid, false).has_value());
    ASSERT_NE(plane.GetPlaneParameters(), nullptr);
    CPlane3D stored;
    EXPECT_FALSE(m_Manager->GetMainInstance()->FindPlane(plane.GetID(), stored));
    // A regeneration pass computes it.
    COperationEvaluationContext context(m_Manager->GetMainInstance(), false, false, true, true);
    EXPECT_TRUE(plane.ApplyEvaluatedResult(context));
    EXPECT_TRUE(m_Manager->GetMainInstance()->FindPlane(plane.GetID(), stored));
    EXPECT_FALSE(plane.IsPartObject());
}

TEST_F(PlanePointOperationTest, PointsAndMissingSystems)
{
    const id::ID turned = TurnedSystem();
    CPointOperation point(Operations().FetchNextObjectID(), &Operations(), turned);
    CPointParameters record(m_Manager.get(), Units::kMm);
    record.SetPosition(CPos3D(0.001, 0.002, 0.003)); // (1, 2, 3) mm
    std::optional<CPos3D> made = point.Evaluate(&record);
    ASSERT_TRUE(made.has_value());
    EXPECT_NEAR(made->x, 8.0, 1e-12);
    EXPECT_NEAR(made->y, 1.0, 1e-12);
    CPos3D stored;
    ASSERT_TRUE(m_Manager->GetMainInstance()->FindPoint(point.GetID(), stored));
    EXPECT_NEAR(stored.z, 3.0, 1e-12);

    // A reference system that is gone: no point, nothing stored.
    CPointOperation orphan(Operations().FetchNextObjectID(), &Operations(), id::invalidID);
    orphan.SetCoordinateSystem(id::invalidID);
    COperationEvaluationContext context(m_Manager->GetMainInstance(), false, false, true, true);
    diag::AssertionCapture capture;
    EXPECT_FALSE(orphan.ApplyEvaluatedResult(context));
    EXPECT_FALSE(m_Manager->GetMainInstance()->FindPoint(orphan.GetID(), stored));
}

TEST_F(PlanePointOperationTest, PrincipalPlaneIDsFollowTheirSystem)
{
    CGeometry3DIDMap map(false);
    map.SetNewOperationID(40, 140);
    CCSPlaneOperation global(id::invalidID - 3, &Operations(), Operations().GetGlobalCSID());
    CCSPlaneOperation relative(40, &Operations(), Operations().GetGlobalCSID());
    CCSPlaneOperation unmapped(41, &Operations(), Operations().GetGlobalCSID());
    diag::AssertionCapture capture;
    global.MapIDs(map);
    relative.MapIDs(map);
    EXPECT_TRUE(capture.Empty());
    unmapped.MapIDs(map);
    EXPECT_TRUE(capture.Contains("newID != id::invalidID"));
    EXPECT_EQ(global.GetID(), id::invalidID - 3);
    EXPECT_EQ(relative.GetID(), 140);
    relative.RenumberIDs(map); // the system renumbers its planes
    EXPECT_EQ(relative.GetID(), 140);
}

TEST_F(PlanePointOperationTest, PointAndPlaneDefinitionsUndoTheirAttributes)
{
    auto operation = std::make_unique<CPointOperation>(Operations().FetchNextObjectID(), &Operations(),
                                                       Operations().GetGlobalCSID());
    CPointParameters record(m_Manager.get(), Units::kMm);
    record.SetPosition(CPos3D(0.001, 0, 0));
    ASSERT_TRUE(operation->Evaluate(&record).has_value());
    CPoint3DDefinition point(std::move(operation), &Operations());
    CPos3D where;
    ASSERT_TRUE(point.GetPosition(where));
    EXPECT_NEAR(where.x, 1.0, 1e-12);
    {
        OrvaneCommand command;
        m_Manager->ReplaceUndoMgr(&command);
        ASSERT_TRUE(m_Manager->StartOperation(nullptr, true));
        point.Rename("P1");
        EXPECT_EQ(point.SetColorValue(0x102030), 0);
        EXPECT_EQ(point.SetColorValue(0x405060), 0x102030);
        auto* info = dynamic_cast<CGeometryOrvaneCommandInfo*>(command.GetInfo(id::kGeometryInfo));
        std::vector<int> edited;
        EXPECT_EQ(info->GetEditedPoints(edited), (std::vector<int>{point.GetID()}));
        ASSERT_TRUE(m_Manager->EndOperation());
        EXPECT_FALSE(Operations().IsNameUnique("P1"));
        ASSERT_TRUE(command.Undo());
        EXPECT_EQ(point.GetName(), "");
        EXPECT_EQ(point.GetColorValue(), 0);
        EXPECT_TRUE(Operations().IsNameUnique("P1"));
        m_Manager->ReplaceUndoMgr(nullptr);
    }
    // Block round trip; a block without its operation is dropped.
    io::CBlock block(CPoint3DDefinition::GetItemName());
    {
        diag::AssertionCapture capture;          // no undo manager now: reported, the change made
        EXPECT_TRUE(point.SetColor(300, -5, 7)); // clamped
        point.SetName("P2");
        EXPECT_TRUE(capture.Contains("m_undoMgr"));
    }
    ASSERT_EQ(point.DoDataExchange(block, false), io::kNoError);
    io::CReadError result;
    auto read = CPoint3DDefinition::ReadPointDefinition(&Operations(), block, result);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "P2");
    EXPECT_EQ(read->GetID(), point.GetID());
    EXPECT_EQ(read->GetColorValue(), 0xFF0007);
    ASSERT_TRUE(block.Remove("Operation"));
    io::CReadError dropped;
    EXPECT_EQ(CPoint3DDefinition::ReadPointDefinition(&Operations(), block, dropped), nullptr);
    EXPECT_EQ(static_cast<io::ReadError>(dropped), io::kBadValue);

    // A plane's rename undoes to its old name too.
    CPlane3DDefinition plane(Operations().FetchNextObjectID(), &Operations());
    OrvaneCommand rename;
    m_Manager->ReplaceUndoMgr(&rename);
    ASSERT_TRUE(plane.SetName("Cut1"));
    ASSERT_TRUE(rename.Undo());
    EXPECT_EQ(plane.GetName(), "");
    m_Manager->ReplaceUndoMgr(nullptr);
}

TEST_F(PlanePointOperationTest, PointsTravelWithTheProjectAndRegenerate)
{
    // A written model with one point at (1, 2, 3) mm in the turned system added to "Points".
    const id::ID turned = TurnedSystem();
    io::CBlock parent("Design");
    ASSERT_TRUE(m_Manager->WriteToBlock(parent));
    const id::ID pointID = Operations().FetchNextObjectID();
    auto operation = std::make_unique<CPointOperation>(pointID, &Operations(), turned);
    CPointParameters record(m_Manager.get(), Units::kMm);
    record.SetPosition(CPos3D(0.001, 0.002, 0.003));
    ASSERT_TRUE(operation->Evaluate(&record).has_value());
    CPoint3DDefinition point(std::move(operation), &Operations());
    io::CBlock pointBlock(CPoint3DDefinition::GetItemName());
    ASSERT_EQ(point.DoDataExchange(pointBlock, false), io::kNoError);
    io::CBlock* points =
        parent.FindBlock("GeometryCore")->FindBlock("GeometryOperations")->FindBlock("Points");
    ASSERT_NE(points, nullptr);
    points->AddBlock(pointBlock);

    ManagerPtr target = MakeManager();
    ASSERT_EQ(target->ReadFromBlock(parent), io::kNoError);
    ASSERT_NE(target->GetOperationsManager()->FindPoint(pointID), nullptr);
    ASSERT_TRUE(target->RegenerateMainInstance(nullptr));
    CPos3D where;
    ASSERT_TRUE(target->GetMainInstance()->FindPoint(pointID, where));
    EXPECT_NEAR(where.x, 8.0, 1e-12);
    EXPECT_NEAR(where.y, 1.0, 1e-12);
    EXPECT_GT(target->GetOperationsManager()->FetchNextObjectID(), pointID); // its ID is taken

    io::CBlock again("Design");
    ASSERT_TRUE(target->WriteToBlock(again));
    io::CBlock* written =
        again.FindBlock("GeometryCore")->FindBlock("GeometryOperations")->FindBlock("Points");
    ASSERT_EQ(written->Size(), 1u);
    // A point block without its operation makes the read report it; the point is dropped.
    ASSERT_TRUE(points->GetItem(0).AsBlock()->Remove("Operation"));
    ManagerPtr broken = MakeManager();
    EXPECT_EQ(broken->ReadFromBlock(parent), io::kBadValue);
}
