#include "basekit/geom/CTransf3D.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTol = 1e-12;

void ExpectNear(const CPos3D& got, const CPos3D& want)
{
    EXPECT_LT(got.Distance(want), kTol) << got << " vs " << want;
}
void ExpectNear(const CVec3D& got, const CVec3D& want)
{
    EXPECT_LT((got - want).Norm(), kTol) << got << " vs " << want;
}

TEST(Transf3DTest, Matrix3x3Algebra)
{
    const CMatrix3x3 m(2, 0, 1, 1, 3, 0, 0, 1, 4);
    EXPECT_DOUBLE_EQ(m.Determinant(), 25.0);
    EXPECT_LT((m * m.Inverse()).MaxAbsDifference(CMatrix3x3()), kTol);
    EXPECT_EQ(m.Transpose()(0, 1), 1.0);
    EXPECT_EQ(CVec3D(1, 0, 0) * m, CVec3D(2, 0, 1)); // row vector picks row 0
    EXPECT_EQ(m * CVec3D(1, 0, 0), CVec3D(2, 1, 0)); // column vector picks column 0

    diag::AssertionCapture capture;
    const CMatrix3x3 singular(1, 2, 3, 2, 4, 6, 0, 0, 1);
    EXPECT_EQ(singular.Inverse(), CMatrix3x3());
    EXPECT_TRUE(capture.Contains("Determinant() != 0.0"));
}

TEST(Transf3DTest, PointsAndVectors)
{
    CTransf3D t = CTransf3D::RotationZ(kPi / 2);
    t.SetTranslationXComp(10);
    t.SetTranslationYComp(20);
    t.SetTranslationZComp(30);
    ExpectNear(t.Transform(CPos3D(1, 0, 0)), CPos3D(10, 21, 30));
    ExpectNear(t.Transform(CVec3D(1, 0, 0)), CVec3D(0, 1, 0)); // no translation for vectors
    ExpectNear(CPos3D(0, 1, 0) * t, CPos3D(9, 20, 30));
    ExpectNear(t.TransformVector(CPos3D(0, 0, 2)), CPos3D(0, 0, 2));
}

// A * B maps through A first, then through B.
TEST(Transf3DTest, CompositionOrder)
{
    const CTransf3D rotate = CTransf3D::RotationZ(kPi / 2);
    const CTransf3D shift = CTransf3D::Translation(1, 0, 0);
    const CPos3D p(1, 0, 0);

    ExpectNear((rotate * shift).Transform(p), CPos3D(1, 1, 0)); // rotate, then shift
    ExpectNear((shift * rotate).Transform(p), CPos3D(0, 2, 0)); // shift, then rotate
    ExpectNear((rotate * shift).Transform(p), shift.Transform(rotate.Transform(p)));

    CTransf3D inPlace = rotate;
    inPlace *= shift;
    EXPECT_EQ(inPlace, rotate * shift);

    const CTransf3D a = CTransf3D::Rotation(CVec3D(1, 1, 0), 0.3) * CTransf3D::Translation(1, 2, 3);
    const CTransf3D b = CTransf3D::Scale(2, 1, 0.5) * CTransf3D::RotationX(-1.1);
    const CTransf3D c = CTransf3D::Translation(-4, 0, 1);
    const CPos3D q(0.3, -2, 5);
    ExpectNear(((a * b) * c).Transform(q), (a * (b * c)).Transform(q));
    ExpectNear((a * b * c).Transform(q), c.Transform(b.Transform(a.Transform(q))));
}

TEST(Transf3DTest, InverseRoundTrip)
{
    const CTransf3D t = CTransf3D::Rotation(CVec3D(1, 2, 3), 0.7) * CTransf3D::Scale(2, 3, 4) *
                        CTransf3D::Translation(5, -6, 7);
    const CTransf3D inv = t.Inverse();
    const CPos3D points[] = {{0, 0, 0}, {1, -2, 3}, {100, 0.5, -7}};
    for (const CPos3D& p : points)
    {
        ExpectNear(inv.Transform(t.Transform(p)), p);
        ExpectNear(t.Transform(inv.Transform(p)), p);
    }
    EXPECT_TRUE((t * inv).IsIdentity(1e-12));

    diag::AssertionCapture capture;
    EXPECT_EQ(CTransf3D::Scale(1, 0, 1).Inverse(), CTransf3D());
    EXPECT_TRUE(capture.Contains("Determinant() != 0.0"));
}

// Rotation angles are the rotations about x, then y, then z.
TEST(Transf3DTest, RotationAngles)
{
    const double cases[][3] = {
        {0.1, 0.2, 0.3}, {-1.0, 0.5, 2.5}, {kPi / 2, 0, 0}, {0, 0, -kPi / 3}, {0.4, -1.2, -3.0}, {0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const CTransf3D t =
            CTransf3D::RotationX(c[0]) * CTransf3D::RotationY(c[1]) * CTransf3D::RotationZ(c[2]);
        double ax, ay, az;
        t.GetRotationAngles(ax, ay, az);
        EXPECT_NEAR(ax, c[0], 1e-12);
        EXPECT_NEAR(ay, c[1], 1e-12);
        EXPECT_NEAR(az, c[2], 1e-12);
        EXPECT_EQ(CTransf3D::FromRotationAngles(c[0], c[1], c[2]), t);
        // Scale along the local axes and a translation do not change the angles.
        const CVec3D scaled =
            (CTransf3D::Scale(2, 3, 4) * t * CTransf3D::Translation(1, 1, 1)).GetRotationAngles();
        ExpectNear(scaled, CVec3D(c[0], c[1], c[2]));
    }

    // Gimbal lock: the angles still rebuild the same rotation.
    const CTransf3D locked = CTransf3D::FromRotationAngles(0.3, kPi / 2, 0.2);
    const CVec3D a = locked.GetRotationAngles();
    EXPECT_NEAR(a.y, kPi / 2, 1e-7);
    EXPECT_LT(CTransf3D::FromRotationAngles(a.x, a.y, a.z).GetAffine().MaxAbsDifference(locked.GetAffine()),
              1e-7);

    // The right-hand rule about an arbitrary axis agrees with the axis rotations.
    EXPECT_LT(CTransf3D::Rotation(CVec3D(0, 2, 0), 0.4)
                  .GetAffine()
                  .MaxAbsDifference(CTransf3D::RotationY(0.4).GetAffine()),
              kTol);
}

TEST(Transf3DTest, CoordinateSystemFrame)
{
    // Origin (1, 0, 0), X along global Y, Y along global -X.
    const CTransf3D cs = coordinate_transf(CPos3D(1, 0, 0), CVec3D(0, 1, 0), CVec3D(-1, 0, 0));
    ExpectNear(cs.Transform(CPos3D(1, 0, 0)), CPos3D(1, 1, 0));
    ExpectNear(cs.Transform(CPos3D(0, 1, 0)), CPos3D(0, 0, 0));
    ExpectNear(cs.Transform(CPos3D(0, 0, 1)), CPos3D(1, 0, 1));
    EXPECT_TRUE(cs.IsRigid());

    // Y is made perpendicular to X on its own side; X keeps its direction.
    const CTransf3D skew = coordinate_transf(CPos3D(), CVec3D(2, 0, 0), CVec3D(1, 1, 0));
    ExpectNear(skew.GetAffine().GetRow(1), CVec3D(0, 1, 0));
    ExpectNear(skew.GetAffine().GetRow(0), CVec3D(1, 0, 0));

    // A local frame placed in a parent frame: L *= R maps local -> parent -> global.
    CTransf3D local = coordinate_transf(CPos3D(0, 0, 1), CVec3D(1, 0, 0), CVec3D(0, 1, 0));
    local *= cs;
    ExpectNear(local.Transform(CPos3D(1, 0, 0)), CPos3D(1, 1, 1));

    diag::AssertionCapture capture;
    const CTransf3D parallel = coordinate_transf(CPos3D(1, 2, 3), CVec3D(1, 0, 0), CVec3D(2, 0, 0));
    EXPECT_TRUE(capture.Contains("norm > 0.0"));
    EXPECT_EQ(parallel, CTransf3D::Translation(1, 2, 3));
}

} // namespace
