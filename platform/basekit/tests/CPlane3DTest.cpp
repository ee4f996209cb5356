#include "basekit/geom/CPlane3D.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(Plane3DTest, DistanceProjectionAndSide)
{
    const CPlane3D plane(CPos3D(0, 0, 2), CVec3D(0, 0, 4)); // z = 2, normal normalised
    EXPECT_EQ(plane.GetNormal(), CVec3D(0, 0, 1));
    EXPECT_EQ(plane.GetRoot(), CPos3D(0, 0, 2));
    EXPECT_DOUBLE_EQ(plane.GetOffset(), 2.0);
    EXPECT_DOUBLE_EQ(plane.SignedDistance(CPos3D(5, 5, 5)), 3.0);
    EXPECT_DOUBLE_EQ(plane.SignedDistance(CPos3D(5, 5, -1)), -3.0);
    EXPECT_EQ(plane.Project(CPos3D(1, 2, 7)), CPos3D(1, 2, 2));
    EXPECT_EQ(plane.Reflect(CPos3D(1, 2, 3)), CPos3D(1, 2, 1));
    EXPECT_EQ(plane.Side(CPos3D(0, 0, 3)), 1);
    EXPECT_EQ(plane.Side(CPos3D(0, 0, 1)), -1);
    EXPECT_EQ(plane.Side(CPos3D(0, 0, 2.0005), 1e-3), 0);
    EXPECT_TRUE(plane.IsPointOnPlane(CPos3D(9, -9, 2.0005), 1e-3));
    EXPECT_FALSE(plane.IsPointOnPlane(CPos3D(9, -9, 2.01), 1e-3));

    CPos3D hit;
    EXPECT_TRUE(plane.IntersectLine(CPos3D(1, 1, 0), CVec3D(1, 0, 1), hit));
    EXPECT_EQ(hit, CPos3D(3, 1, 2));
    EXPECT_FALSE(plane.IntersectLine(CPos3D(1, 1, 0), CVec3D(1, 0, 0), hit));

    const CPlane3D tilted = CPlane3D::FromPoints(CPos3D(1, 0, 0), CPos3D(0, 1, 0), CPos3D(0, 0, 1));
    EXPECT_NEAR(tilted.SignedDistance(CPos3D()), -1.0 / std::sqrt(3.0), 1e-15);

    EXPECT_EQ(CPlane3D().GetNormal(), CVec3D(0, 0, 1));
}

TEST(Plane3DTest, ZeroNormalIsReported)
{
    diag::AssertionCapture capture;
    const CPlane3D plane(0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(capture.Contains("norm > 0.0"));
    EXPECT_EQ(plane.SignedDistance(CPos3D(1, 2, 3)), 0.0);
}

} // namespace
