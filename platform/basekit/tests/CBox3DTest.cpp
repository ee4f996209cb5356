#include "basekit/geom/CBox3D.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

TEST(Box3DTest, EmptyBoxAndExpansion)
{
    CBox3D box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.GetMin().x, std::numeric_limits<double>::max());
    EXPECT_EQ(box.GetMax().x, -std::numeric_limits<double>::max());
    EXPECT_EQ(box.GetSize(), CVec3D());
    box.AddPadding(1.0);
    EXPECT_TRUE(box.IsEmpty());

    box.Expand(CPos3D(1, 2, 3));
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.GetMin(), CPos3D(1, 2, 3));
    EXPECT_EQ(box.GetMax(), CPos3D(1, 2, 3));
    box.Expand(CPos3D(-1, 4, 3));
    box.Expand(CBox3D()); // an empty box changes nothing
    box.Expand(CPos3D(std::numeric_limits<double>::quiet_NaN(), 0, 0));
    EXPECT_EQ(box.GetMin(), CPos3D(-1, 2, 3));
    EXPECT_EQ(box.GetMax(), CPos3D(1, 4, 3));
    EXPECT_EQ(box.GetCenter(), CPos3D(0, 3, 3));
    EXPECT_EQ(box.GetSize(), CVec3D(2, 2, 0));

    box.AddPadding(0.5);
    EXPECT_EQ(box.GetMin(), CPos3D(-1.5, 1.5, 2.5));
    EXPECT_EQ(box.GetMax(), CPos3D(1.5, 4.5, 3.5));
    box.AddPadding(-2.0); // shrinking past the centre empties the box
    EXPECT_TRUE(box.IsEmpty());

    // Corners in any order.
    EXPECT_EQ(CBox3D(CPos3D(1, 0, 5), CPos3D(0, 1, 4)), CBox3D(CPos3D(0, 0, 4), CPos3D(1, 1, 5)));
}

TEST(Box3DTest, PointInBoxCodes)
{
    const CBox3D box(CPos3D(0, 0, 0), CPos3D(1, 1, 1));
    struct Case
    {
        CPos3D p;
        double tol;
        int code;
    } cases[] = {
        {{0.5, 0.5, 0.5}, 0.0, 3},  {{0.5, 0.5, 0.5}, 0.1, 3},  {{2.0, 0.5, 0.5}, 0.1, 1},
        {{1.0, 0.5, 0.5}, 0.0, 2},  {{1.05, 0.5, 0.5}, 0.1, 2}, {{0.95, 0.5, 0.5}, 0.1, 2},
        {{0.5, -0.2, 0.5}, 0.1, 1}, {{0.0, 0.0, 0.0}, 1e-9, 2}, {{0.5, 0.5, 1.0 + 2e-9}, 1e-9, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.TestPointInBox(c.p, c.tol), c.code) << c.p << " tol " << c.tol;
    EXPECT_EQ(CBox3D().TestPointInBox(CPos3D(), 1.0), CBox3D::kPointOutside);
}

TEST(Box3DTest, BoxAgainstBoxCodes)
{
    const CBox3D a(CPos3D(0, 0, 0), CPos3D(10, 10, 10));
    struct Case
    {
        CBox3D b;
        double tol;
        int code;
    } cases[] = {
        {CBox3D(CPos3D(2, 2, 2), CPos3D(3, 3, 3)), 1e-6, 2},      // inside
        {CBox3D(CPos3D(9, 9, 9), CPos3D(11, 11, 11)), 1e-6, 3},   // overlapping
        {CBox3D(CPos3D(20, 0, 0), CPos3D(21, 1, 1)), 1e-6, 1},    // apart
        {CBox3D(CPos3D(10, 0, 0), CPos3D(12, 1, 1)), 0.0, 3},     // touching a face
        {CBox3D(CPos3D(10.5, 0, 0), CPos3D(12, 1, 1)), 1.0, 3},   // within the tolerance
        {CBox3D(CPos3D(-1, -1, -1), CPos3D(11, 11, 11)), 0.0, 3}, // a lies inside b
        {a, 1e-6, 2},                                             // the same box is inside
        {a, -1e-6, 3},                                            // but not strictly inside
        {CBox3D(CPos3D(1, 1, 1), CPos3D(9, 9, 9)), -1e-6, 2},
        {CBox3D(), 1.0, 1}, // an empty box meets nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.TestBox(c.b, c.tol), c.code) << c.b << " tol " << c.tol;
    EXPECT_EQ(CBox3D().TestBox(a, 1.0), CBox3D::kBoxesApart);
}

} // namespace
