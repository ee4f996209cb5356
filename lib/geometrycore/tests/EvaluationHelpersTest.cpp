// The small helpers of an operation's evaluation: kernel and marks of the context, external
// coordinate systems, moving a body in a coordinate system, edge lengths and axis components.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/COperationEvaluationContext.h"
#include "geometrycore/OperationEvaluationHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

// An edge of a given length only.
class LengthEdge : public IEdge
{
public:
    explicit LengthEdge(double length) : m_Length(length) {}
    double GetLength() const override { return m_Length; }
    id::ID GetID() const override { return id::invalidID; }
    id::ID GetBodyID() const override { return id::invalidID; }
    bool GetName(AString&) const override { return false; }
    bool GetAttributeValue(const AString&, AString&) const override { return false; }
    void Release() override {}
    IEdge* Clone() const override { return nullptr; }
    bool IsSameEntity(const IEdge*) const override { return false; }
    void GetFaces(std::vector<IFace*>&) const override {}
    void GetVertices(std::vector<IVertex*>&) const override {}
    bool GetClosestPoint(const CPos3D&, CPos3D&) const override { return false; }
    bool EvaluateAt(double, CPos3D&) const override { return false; }
    bool GetParameterAtPoint(const CPos3D&, double&) const override { return false; }
    int GetKind() const override { return halvex::kLineEdge; }
    bool GetDisplayPolyline(std::vector<CPos3D>&, double) const override { return false; }
    int ClassifyPoint(const CPos3D&, double) const override { return halvex::kPointOff; }
    bool IsAtEdgeCenter(const CPos3D&, double) const override { return false; }
    bool GetArcCenter(CPos3D&) const override { return false; }

private:
    double m_Length;
};

} // namespace

TEST(EvaluationHelpers, EdgeLengthsAndAxisComponents)
{
    struct LengthCase
    {
        double a, b, absolute, relative;
        bool equal;
    };
    const LengthCase lengths[] = {
        {1.0, 1.0005, 0.001, 0.0, true},
        {100.0, 100.15, 0.001, 0.001, true}, // the relative test scales with the sum
        {1.0, 2.0, 0.1, 0.1, false},
    };
    for (const LengthCase& c : lengths)
    {
        EXPECT_EQ(AreEdgeLengthsEqual(LengthEdge(c.a), LengthEdge(c.b), c.absolute, c.relative), c.equal)
            << c.a << " " << c.b;
    }
    const CVec3D v(0, 0, 1e-9);
    EXPECT_TRUE(IsAxisComponentBelowTolerance(v, 0, 1e-6));
    EXPECT_FALSE(IsAxisComponentBelowTolerance(v, 3, 1e-6));
    EXPECT_FALSE(IsAxisComponentBelowTolerance(CVec3D(1e-6, 0, 0), 1, 1e-6)); // equal is not below
    EXPECT_TRUE(IsAxisComponentBelowTolerance(CVec3D(5, -1e-7, 5), 2, 1e-6));
}

TEST(EvaluationHelpers, ContextKernelMarksAndExternalSystemsAndMovingABody)
{
    ManagerPtr manager = MakeManager();
    CGeometryManagerInstance* instance = manager->GetMainInstance();
    COperationEvaluationContext context(instance, false, false, true, true);
    EXPECT_EQ(context.GetNativeKernel(), instance->GetNativeKernel());
    EXPECT_FALSE(context.IsOperationSelected(42));
    context.MarkVisited(42);
    EXPECT_TRUE(context.IsOperationSelected(42));

    context.SetTransform(7, CNamedTransform(CTransf3D::Translation(1, 2, 3), "Ext1"));
    CNamedTransform record(CTransf3D(), "kept");
    EXPECT_FALSE(context.GetExternalCSTransform(7, record, 1));
    EXPECT_EQ(record.m_Name, "kept");
    ASSERT_TRUE(context.GetExternalCSTransform(7, record, id::invalidID));
    EXPECT_EQ(record.m_Name, "Ext1");

    INativeKernel* kernel = context.GetNativeKernel();
    struct MoveCase
    {
        CTransf3D system;
        CPos3D expectedMin;
    };
    const MoveCase moves[] = {
        {CTransf3D(), CPos3D(0.5, -0.5, -0.5)},
        // A system turned 90 degrees about Z: its X is the global Y.
        {CTransf3D::RotationZ(std::numbers::pi / 2) * CTransf3D::Translation(5, 0, 0),
         CPos3D(-0.5, 0.5, -0.5)},
    };
    for (const MoveCase& c : moves)
    {
        IEditableBody* body = kernel->CreateBox(1, 1, 1, halvex::kCurrentVersion);
        ASSERT_NE(body, nullptr);
        TranslateBodyInCoordinateSystem(body, kernel, CVec3D(1, 0, 0), c.system, halvex::kCurrentVersion);
        CBox3D box;
        ASSERT_TRUE(body->GetBoundingBox(box));
        EXPECT_NEAR(box.GetMin().x, c.expectedMin.x, 1e-9);
        EXPECT_NEAR(box.GetMin().y, c.expectedMin.y, 1e-9);
        halvex::DisposeBody(body);
    }
}
