// ctest-label: heavy
// Wall Q of a rectangular copper cavity on a refined mesh (each tetrahedron split in eight):
// TE101 and TE011 within 3 % of the closed form.

#include "QxTestMeshes.h"

#include "qx3d/QxEigenSolver.h"

#include <gtest/gtest.h>

namespace qx3d
{
namespace
{
constexpr double kA = 20e-3, kB = 15e-3, kD = 25e-3, kCopper = 5.8e7;

double Resonance(double a, double d)
{
    return kC0 / 2 * std::sqrt(1 / (a * a) + 1 / (d * d));
}

double WallQ(double a, double b, double d)
{
    const double f = Resonance(a, d), k = 2 * kPi * f / kC0;
    const double rs = std::sqrt(2 * kPi * f * kMu0 / (2 * kCopper));
    return std::pow(k * a * d, 3) * b * kEta0 / (2 * kPi * kPi * rs) /
           (2 * a * a * a * b + 2 * b * d * d * d + a * a * a * d + a * d * d * d);
}

TEST(QxEigenHeavy, CopperCavityQOnARefinedMesh)
{
    const CQxMesh mesh =
        test::BoxMesh(kA, kB, kD, 5e-3, {{"Walls", {"x0", "x1", "y0", "y1", "z0", "z1"}}}, 1);
    QxProblem p;
    p.order = QxBasisOrder::kSecond;
    p.materials["Body"] = QxMaterial();
    QxBoundary b{"Walls", QxBoundaryKind::kFiniteConductivity};
    b.conductivity = kCopper;
    p.boundaries.push_back(b);
    CQxEigenSolver solver(mesh, p);
    QxEigenResult r;
    const QxStatus st = solver.Solve(2, 8e9, {}, r);
    ASSERT_TRUE(st.Ok()) << st.message;
    ASSERT_EQ(r.modes.size(), 2u);
    EXPECT_LT(std::abs(r.modes[0].frequency.real() / Resonance(kA, kD) - 1), 1e-4);
    EXPECT_LT(std::abs(r.modes[1].frequency.real() / Resonance(kB, kD) - 1), 1e-4);
    EXPECT_LT(std::abs(r.modes[0].q / WallQ(kA, kB, kD) - 1), 0.03);
    EXPECT_LT(std::abs(r.modes[1].q / WallQ(kB, kA, kD) - 1), 0.03);
}
} // namespace
} // namespace qx3d
