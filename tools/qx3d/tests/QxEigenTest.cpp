// Resonances of a rectangular copper cavity against the closed forms (frequencies of TE101
// and TE011, Q of the walls and of a lossy filling).

#include "QxTestMeshes.h"

#include "qx3d/QxEigenSolver.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qx3d
{
namespace
{
constexpr double kA = 20e-3, kB = 15e-3, kD = 25e-3, kCopper = 5.8e7;

const CQxMesh& Cavity()
{
    static const CQxMesh mesh =
        test::BoxMesh(kA, kB, kD, 5e-3, {{"Walls", {"x0", "x1", "y0", "y1", "z0", "z1"}}});
    return mesh;
}

QxProblem CavityProblem(QxBoundaryKind walls, double tand)
{
    QxProblem p;
    p.order = QxBasisOrder::kSecond;
    QxMaterial m;
    m.dielectricLossTangent = tand;
    p.materials["Body"] = m;
    QxBoundary b{"Walls", walls};
    b.conductivity = kCopper;
    p.boundaries.push_back(b);
    return p;
}

double Resonance(double a, double d)
{
    return kC0 / 2 * std::sqrt(1 / (a * a) + 1 / (d * d));
}

// TE101 wall Q of an a x b x d cavity.
double WallQ(double a, double b, double d)
{
    const double f = Resonance(a, d), k = 2 * kPi * f / kC0;
    const double rs = std::sqrt(2 * kPi * f * kMu0 / (2 * kCopper));
    return std::pow(k * a * d, 3) * b * kEta0 / (2 * kPi * kPi * rs) /
           (2 * a * a * a * b + 2 * b * d * d * d + a * a * a * d + a * d * d * d);
}

TEST(QxEigen, CopperCavityTE101AndTE011)
{
    CQxEigenSolver solver(Cavity(), CavityProblem(QxBoundaryKind::kFiniteConductivity, 0.0));
    QxEigenResult r;
    const QxStatus st = solver.Solve(2, 8e9, {}, r);
    ASSERT_TRUE(st.Ok()) << st.message;
    ASSERT_EQ(r.modes.size(), 2u);
    const double f101 = Resonance(kA, kD), f011 = Resonance(kB, kD);
    const double q101 = WallQ(kA, kB, kD), q011 = WallQ(kB, kA, kD);
    std::printf(
        "unknowns %d, TE101 %.3e, TE011 %.3e, Q101 %.3e, Q011 %.3e (factor %.3f s, Arnoldi %.3f s, %d "
        "applications)\n",
        r.unknowns, r.modes[0].frequency.real() / f101 - 1, r.modes[1].frequency.real() / f011 - 1,
        r.modes[0].q / q101 - 1, r.modes[1].q / q011 - 1, r.factorSeconds, r.arnoldiSeconds,
        r.operatorApplications);
    EXPECT_LT(std::abs(r.modes[0].frequency.real() / f101 - 1), 1e-3);
    EXPECT_LT(std::abs(r.modes[1].frequency.real() / f011 - 1), 1e-3);
    // The wall loss takes H from the curl of E, one degree lower: on this coarse mesh Q is low
    // by 2 % (TE101) and 4 % (TE011); the heavy check refines it.
    EXPECT_LT(std::abs(r.modes[0].q / q101 - 1), 0.03);
    EXPECT_LT(std::abs(r.modes[1].q / q011 - 1), 0.05);
}

TEST(QxEigen, LossyFillingGivesComplexFrequency)
{
    CQxEigenSolver solver(Cavity(), CavityProblem(QxBoundaryKind::kPerfectE, 0.01));
    QxEigenResult r;
    ASSERT_TRUE(solver.Solve(1, 8e9, {}, r).Ok());
    ASSERT_EQ(r.modes.size(), 1u);
    EXPECT_GT(r.modes[0].frequency.imag(), 0.0);
    EXPECT_NEAR(r.modes[0].q, 100.0, 0.5);
    EXPECT_NEAR(r.modes[0].qVolume, 100.0, 0.5);
}

TEST(QxEigen, BadInput)
{
    QxEigenResult r;
    {
        CQxEigenSolver solver(Cavity(), CavityProblem(QxBoundaryKind::kPerfectE, 0.0));
        EXPECT_EQ(solver.Solve(0, 8e9, {}, r).code, QxStatusCode::kBadProblem);
        EXPECT_EQ(solver.Solve(1, 0.0, {}, r).code, QxStatusCode::kBadProblem);
    }
    {
        QxProblem p = CavityProblem(QxBoundaryKind::kRadiation, 0.0);
        CQxEigenSolver solver(Cavity(), p);
        const QxStatus st = solver.Solve(1, 8e9, {}, r);
        EXPECT_NE(st.message.find("eigenmode solve takes"), std::string::npos) << st.message;
    }
}
} // namespace
} // namespace qx3d
