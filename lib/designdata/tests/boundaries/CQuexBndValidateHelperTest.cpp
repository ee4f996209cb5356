#include "QuexBoundaryTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CInfiniteGroundPlaneSupport.h"
#include "designdata/boundaries/CQuexBndValidateHelper.h"

#include <gtest/gtest.h>

using namespace qxtest;
using bndtest::Shapes;
using H = CQuexBndValidateHelper;

namespace
{
struct HelperFixture : ::testing::Test, QuexFixtureBase
{
    HelperFixture() { bndtest::AddStandardShapes(model); }
    static CEntityIDList Faces(std::vector<id::ID> faces, std::vector<id::ID> bodies = {})
    {
        CEntityIDList list;
        for (id::ID f : faces)
            list.AddFace(f);
        for (id::ID b : bodies)
            list.AddBody(b);
        return list;
    }
    H helper{&model, nullptr};
};
} // namespace

TEST(ValidateHelperStatic, PerpendicularVectors)
{
    struct Case
    {
        CVec3D a, b;
        bool perpendicular;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, true},
        {{10, 0, 0}, {0.0002, 1, 0}, false}, // the dot product 0.002 is not below 0.001
        {{10, 0, 0}, {0.00005, 1, 0}, true},
        {{0, 0, 0}, {0, 1, 0}, false}, // a zero vector is perpendicular to nothing
        {{1, 0, 0}, {0, 0, 0}, false},
        {{1e-310, 0, 0}, {0, 1, 0}, false}, // below the smallest normal double
    };
    for (const Case& c : cases)
        EXPECT_EQ(H::AreVectorsPerpendicular(c.a, c.b), c.perpendicular) << c.a.x << " " << c.b.x;
}

TEST(ValidateHelperStatic, PointOnSegmentAndLine)
{
    const double t = 1e-3;
    struct Case
    {
        CPos3D a, b, p;
        bool onSegment, onLine;
    };
    const Case cases[] = {
        // Along z: inside, beyond B within and beyond the tolerance.
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 0.5}, true, true},
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 1.0005}, true, true},
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 1.01}, false, true},
        {{0, 0, 0}, {0, 0, 1}, {0.01, 0, 0.5}, false, false},
        // Along y and along x.
        {{0, 0, 0}, {0, 2, 0}, {0, 1, 0}, true, true},
        {{0, 0, 0}, {0, 2, 0}, {0, 3, 0}, false, true},
        {{0, 0, 0}, {2, 0, 0}, {-0.5, 0, 0}, false, true},
        // Oblique in x-y, in x-z and in space.
        {{0, 0, 0}, {2, 2, 0}, {1, 1, 0}, true, true},
        {{0, 0, 0}, {2, 2, 0}, {1, 1.1, 0}, false, false},
        {{0, 0, 0}, {2, 0, 2}, {3, 0, 3}, false, true},
        {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}, true, true},
        // x constant, y and z varying.
        {{0, 0, 0}, {0, 2, 4}, {0, 1, 2}, true, true},
        {{0, 0, 0}, {0, 2, 4}, {0.1, 1, 2}, false, false},
        // P equal to A within T counts even on a degenerate segment.
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1.0005}, true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(H::IsPointOnSegment(c.a, c.b, c.p, t), c.onSegment)
            << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(H::IsPointOnLine(c.a, c.b, c.p, t), c.onLine) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}

TEST(ValidateHelperStatic, EqualSegmentsInEitherDirection)
{
    EXPECT_TRUE(H::AreSegmentsEqual({0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}, 1e-9));
    EXPECT_TRUE(H::AreSegmentsEqual({0, 0, 0}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, 1e-9));
    EXPECT_TRUE(H::AreSegmentsEqual({0, 0, 0}, {1, 2, 3}, {1, 2, 3.0005}, {0, 0, 0}, 1e-3));
    EXPECT_FALSE(H::AreSegmentsEqual({0, 0, 0}, {1, 2, 3}, {1, 2, 3.1}, {0, 0, 0}, 1e-3));
}

TEST_F(HelperFixture, PlanarityAndCoplanarity)
{
    struct Case
    {
        const char* what;
        CEntityIDList list;
        bool planar;
    };
    const Case cases[] = {
        {"polygon face", Faces({Shapes::kPolyFace}), true},
        {"cylinder face", Faces({Shapes::kCoaxSide}), false},
        {"flat face of the coax", Faces({Shapes::kCoaxEnd}), true},
        {"sheet body", Faces({}, {Shapes::kGap}), true},
        {"solid body", Faces({}, {Shapes::kCell}), false},
        {"empty list", Faces({}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helper.IsPlanarAssignment(c.list), c.planar) << c.what;

    const int before = model.Calls();
    EXPECT_TRUE(helper.AreFacesCoplanar(Faces({Shapes::kCoaxSide}))); // one face: not asked
    EXPECT_EQ(model.Calls(), before);
    EXPECT_TRUE(helper.AreFacesCoplanar(Faces({Shapes::kCellZLow, Shapes::kPolyFace})));
    EXPECT_FALSE(helper.AreFacesCoplanar(Faces({Shapes::kCellZLow, Shapes::kCellZHigh})));
}

TEST_F(HelperFixture, LinesOnFacesAndInFacePlanes)
{
    // The gap sheet y = 0, x 0..4, z 1..2.
    EXPECT_TRUE(helper.IsLineOnFaces({2, 0, 1}, {2, 0, 2}, Faces({Shapes::kGapFace})));
    EXPECT_FALSE(helper.IsLineOnFaces({2, 0, 1}, {2, 0, 2.5}, Faces({Shapes::kGapFace})));
    EXPECT_FALSE(helper.IsLineOnFaces({2, 0, 1}, {2, 0, 2}, Faces({})));
    // The two ends on two different faces of the list.
    EXPECT_TRUE(
        helper.IsLineOnFaces({35, 5, 0}, {35, 5, 10}, Faces({Shapes::kCellZLow, Shapes::kCellZHigh})));

    EXPECT_TRUE(helper.IsLineInFacePlane(Shapes::kGapFace, {-7, 0, 3}, {9, 0, -1}));
    EXPECT_FALSE(helper.IsLineInFacePlane(Shapes::kGapFace, {2, 0, 1}, {2, 1, 1}));
    EXPECT_FALSE(helper.IsLineInFacePlane(Shapes::kCoaxSide, {10, 0, 0}, {10, 0, 1})); // curved: no centre
}

TEST_F(HelperFixture, BoundariesOnTheSurfaceOfSolids)
{
    const CBoundary* onCell = mgr.AddData(std::make_unique<bndtest::TestData>(0, false, false), "OnCell",
                                          {Shapes::kCellXLow, Shapes::kCellXHigh});
    const CBoundary* gap =
        mgr.AddData(std::make_unique<bndtest::TestData>(0, false, false), "Gap", {Shapes::kGapFace});
    const CBoundary* none = mgr.AddData(std::make_unique<bndtest::TestData>(0, false, false), "None");
    std::vector<const CBoundary*> out;
    helper.FilterBoundariesOnSolids({onCell, gap, none}, out);
    // The gap sheet only touches the conductors' sides: it is not on a solid's surface.
    EXPECT_EQ(out, (std::vector<const CBoundary*>{onCell, none}));

    model.SetNonModel(Shapes::kCell);
    out.clear();
    helper.FilterBoundariesOnSolids({onCell, gap, none}, out);
    EXPECT_EQ(out, (std::vector<const CBoundary*>{none}));
}

namespace
{
struct GroundPlane : CInfiniteGroundPlaneSupport
{
};
} // namespace

TEST_F(HelperFixture, GroundPlaneNeedsPlanarFaces)
{
    CBoundary* b = mgr.AddData(std::make_unique<bndtest::TestData>(0, false, false), "PerfE1");
    GroundPlane plane;
    EXPECT_TRUE(plane.ValidateGroundPlaneAssignment(Faces({Shapes::kCoaxSide}), b, helper)); // flag clear
    plane.SetInfGroundPlane(true);
    EXPECT_TRUE(
        plane.ValidateGroundPlaneAssignment(Faces({Shapes::kPolyFace, Shapes::kCellZLow}), b, helper));
    EXPECT_TRUE(rec.Empty());
    EXPECT_FALSE(
        plane.ValidateGroundPlaneAssignment(Faces({Shapes::kCoaxEnd, Shapes::kCoaxSide}), b, helper));
    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{Key(ddmsg::kInfiniteGroundPlaneNotPlanar)}));
}
