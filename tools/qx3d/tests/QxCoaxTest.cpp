// ctest-label: heavy
// A quarter of a coaxial line (the cut planes are natural symmetry planes of the TEM wave)
// between coaxial lumped ports: the characteristic impedance and the propagation constant
// from the section's S against 60 / sqrt(eps_r) ln(b / a) and k.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"

#include <gtest/gtest.h>

namespace qx3d
{
namespace
{
constexpr double kA = 1e-3, kB = 2.3e-3, kL = 5e-3, kEpsr = 2.2, kF = 3e9;

CQxMesh QuarterCoax(double size, int perCircle, int geometryOrder)
{
    return test::QuarterCoaxMesh(kA, kB, kL, size, perCircle, geometryOrder);
}

struct CoaxResult
{
    double z0Error;
    double betaError;
    int unknowns;
};

CoaxResult SolveCoax(const CQxMesh& mesh)
{
    QxProblem p;
    p.frequency = kF;
    p.order = QxBasisOrder::kSecond;
    QxMaterial m;
    m.epsr = {kEpsr, kEpsr, kEpsr};
    p.materials["Body"] = m;
    p.boundaries.push_back({"Conductors", QxBoundaryKind::kPerfectE});
    const Complex zport = 200.0;
    p.ports.push_back({"P1", "P1", {kA, 0, 0}, {kB, 0, 0}, zport, QxPortShape::kCoaxial});
    p.ports.push_back({"P2", "P2", {kA, 0, kL}, {kB, 0, kL}, zport, QxPortShape::kCoaxial});
    CQxDrivenSolver solver(mesh, p);
    QxDrivenResult r;
    const QxStatus st = solver.Solve({}, r);
    EXPECT_TRUE(st.Ok()) << st.message;
    if (!st.Ok())
        return {1.0, 1.0, 0};
    // ABCD of the section: cosh(gamma L) = A, Zc = sqrt(B / C); the quarter carries a quarter
    // of the current, so its impedance is four times the line's.
    const auto& S = r.S;
    const Complex s11 = S[0][0], s12 = S[0][1], s21 = S[1][0], s22 = S[1][1];
    const Complex b = zport * ((1.0 + s11) * (1.0 + s22) - s12 * s21) / (2.0 * s21);
    const Complex c = ((1.0 - s11) * (1.0 - s22) - s12 * s21) / (2.0 * s21 * zport);
    const Complex a = ((1.0 + s11) * (1.0 - s22) + s12 * s21) / (2.0 * s21);
    const double z0 = std::sqrt(b / c).real() / 4.0;
    const double expected = kEta0 / (2 * kPi * std::sqrt(kEpsr)) * std::log(kB / kA);
    const double beta = std::abs(std::acosh(a).imag()) / kL;
    const double k = 2 * kPi * kF / kC0 * std::sqrt(kEpsr);
    std::printf(
        "coax: Z0 %.5f ohm (closed form %.5f, relative error %.2e), beta %.4f (k %.4f), %d unknowns\n", z0,
        expected, z0 / expected - 1, beta, k, r.unknowns);
    EXPECT_LT(r.balance[0].relativeError, 1e-6);
    EXPECT_LT(std::abs(S[0][1] - S[1][0]), 1e-8);
    return {std::abs(z0 / expected - 1), std::abs(beta / k - 1), r.unknowns};
}

TEST(QxCoax, CurvedElementsGiveTheImpedanceOnACoarseMesh)
{
    // Second-order geometry follows the round conductors; 24 segments per circle.
    const CoaxResult r = SolveCoax(QuarterCoax(1e-3, 24, 2));
    EXPECT_LT(r.z0Error, 0.01);
    EXPECT_LT(r.betaError, 0.01);
}

TEST(QxCoax, StraightElementsNeedFineCircles)
{
    // Straight-sided elements make the conductors polygons, whose impedance error falls as the
    // square of the segments per circle (24: 1.5 %, 40: 0.8 %, 48: 0.6 %).
    const CoaxResult r = SolveCoax(QuarterCoax(1e-3, 48, 1));
    EXPECT_LT(r.z0Error, 0.01);
    EXPECT_LT(r.betaError, 0.01);
}
} // namespace
} // namespace qx3d
