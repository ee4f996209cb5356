#include "basekit/geom/Vec3D.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/geom/UnitVector3D.h"

#include "basekit/diag/Assert.h"
#include "basekit/math/AComplex.h"

#include <gtest/gtest.h>

namespace
{

TEST(Vec3DTest, VectorAlgebra)
{
    const CVec3D a(1, 2, 3), b(-2, 0, 1);
    EXPECT_EQ(a + b, CVec3D(-1, 2, 4));
    EXPECT_EQ(a - b, CVec3D(3, 2, 2));
    EXPECT_EQ(a * 2.0, CVec3D(2, 4, 6));
    EXPECT_EQ(2.0 * a, a + a);
    EXPECT_EQ(a / 2.0, CVec3D(0.5, 1, 1.5));
    EXPECT_EQ(a.Dot(b), 1.0);
    EXPECT_EQ(a.Cross(b), CVec3D(2, -7, 4));
    EXPECT_EQ(a.Cross(b).Dot(a), 0.0);
    EXPECT_EQ(cross(CVec3D(1, 0, 0), CVec3D(0, 1, 0)), CVec3D(0, 0, 1));
    EXPECT_DOUBLE_EQ(CVec3D(3, 4, 12).Norm(), 13.0);

    CVec3D n(0, 3, 4);
    EXPECT_TRUE(n.Normalize());
    EXPECT_EQ(n, CVec3D(0, 0.6, 0.8));
    CVec3D zero;
    EXPECT_FALSE(zero.Normalize());
    EXPECT_EQ(zero, CVec3D());
}

TEST(Vec3DTest, PointsAndVectorsCombine)
{
    const CPos3D p(1, 1, 1), q(4, 5, 1);
    const CVec3D d = q - p;
    EXPECT_EQ(d, CVec3D(3, 4, 0));
    EXPECT_EQ(p + d, q);
    EXPECT_EQ(q - d, p);
    EXPECT_DOUBLE_EQ(p.Distance(q), 5.0);
    EXPECT_EQ((p + q) / 2.0, CPos3D(2.5, 3, 1));
    EXPECT_EQ(CPos3D(d), CPos3D(3, 4, 0));
    EXPECT_EQ(p[2], 1.0);

    diag::AssertionCapture capture;
    CPos3D r(p);
    r[3] = 9.0;
    EXPECT_EQ(r, p);
    EXPECT_EQ(capture.Failures().size(), 1u);
}

TEST(Vec3DTest, ComplexComponents)
{
    using C = AComplex<double>;
    const CVec3D_T<C> e(C(3, 4), C(0, 0), C(0, 0));
    EXPECT_DOUBLE_EQ(e.Norm(), 5.0); // |x|^2, not x^2
    const CVec3D_T<C> scaled = e * C(0, 1);
    EXPECT_EQ(scaled.x, C(-4, 3));
    EXPECT_EQ((e + e).x, C(6, 8));
}

TEST(Vec3DTest, UnitVectorNormalisesAndReportsZero)
{
    const CUnitVector3D u(0, 0, 5);
    EXPECT_EQ(u, CVec3D(0, 0, 1));
    CUnitVector3D w = CVec3D(3, 0, 4);
    EXPECT_DOUBLE_EQ(w.x, 0.6);
    EXPECT_DOUBLE_EQ(w.Norm(), 1.0);

    const CUnitVector3D unset;
    EXPECT_FALSE(unset.IsSet());
    EXPECT_EQ(unset, CVec3D(-10, -10, -10));
    EXPECT_TRUE(u.IsSet());

    diag::AssertionCapture capture;
    const CUnitVector3D z(0, 0, 0);
    w = CVec3D();
    EXPECT_EQ(capture.Failures().size(), 2u);
    EXPECT_TRUE(capture.Contains("norm > 0.0"));
    EXPECT_TRUE(z.IsZero());
    EXPECT_TRUE(w.IsZero());
}

} // namespace
