// Plane and point operations: evaluation in the reference coordinate system into the model
// instance, records that do not validate, and regeneration passes.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/COperationEvaluationContext.h"
#include "geometrycore/CPlaneOperation.h"
#include "geometrycore/CPointOperation.h"
#include "geometrycore/CRelativeCSParameters.h"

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
