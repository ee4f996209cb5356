// Boundary conditions and anisotropic materials on a parallel-plate line (perfect H sides):
// terminations by the absorbing condition and by an impedance sheet, lossy plates of finite
// conductivity, and a diagonal material of which the TEM wave sees eps_y and mu_x only.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"

#include <gtest/gtest.h>

namespace qx3d
{
namespace
{
constexpr double kW = 4e-3, kH = 2e-3, kL = 20e-3;

const CQxMesh& Line()
{
    static const CQxMesh mesh =
        test::BoxMesh(kW, kH, kL, 1.5e-3,
                      {{"Plates", {"y0", "y1"}}, {"Sides", {"x0", "x1"}}, {"P1", {"z0"}}, {"P2", {"z1"}}});
    return mesh;
}

QxProblem Base(double f)
{
    QxProblem p;
    p.frequency = f;
    p.order = QxBasisOrder::kSecond;
    p.materials["Body"] = QxMaterial();
    p.boundaries.push_back({"Plates", QxBoundaryKind::kPerfectE});
    p.boundaries.push_back({"Sides", QxBoundaryKind::kSymmetryH});
    return p;
}

QxLumpedPort Port1(Complex z)
{
    return {"P1", "P1", {kW / 2, 0, 0}, {kW / 2, kH, 0}, z};
}
QxLumpedPort Port2(Complex z)
{
    return {"P2", "P2", {kW / 2, 0, kL}, {kW / 2, kH, kL}, z};
}

QxDrivenResult Solve(const QxProblem& p)
{
    CQxDrivenSolver solver(Line(), p);
    QxDrivenResult r;
    const QxStatus st = solver.Solve({}, r);
    EXPECT_TRUE(st.Ok()) << st.message;
    for (const auto& b : r.balance)
        EXPECT_LT(b.relativeError, 1e-6);
    return r;
}

TEST(QxBoundary, TerminationsReflectAsTheirLoad)
{
    const double f = 10e9, k = 2 * kPi * f / kC0;
    const double z0 = kEta0 * kH / kW;
    // Absorbing end: the TEM wave leaves without reflection, all power radiated.
    {
        QxProblem p = Base(f);
        p.boundaries.push_back({"P2", QxBoundaryKind::kRadiation});
        p.ports.push_back(Port1(z0));
        const QxDrivenResult r = Solve(p);
        std::printf("absorbing end: |S11| %.2e, radiated %.6f W of input %.6f W\n", std::abs(r.S[0][0]),
                    r.balance[0].radiated, r.balance[0].input);
        EXPECT_LT(std::abs(r.S[0][0]), 1e-3);
        EXPECT_NEAR(r.balance[0].radiated, 0.5, 1e-3);
    }
    // Impedance sheet of 2 eta0 per square: a load of 2 Z0, S11 = 1/3 exp(-2 j k L).
    {
        QxProblem p = Base(f);
        QxBoundary b{"P2", QxBoundaryKind::kImpedance};
        b.impedance = 2 * kEta0;
        p.boundaries.push_back(b);
        p.ports.push_back(Port1(z0));
        const QxDrivenResult r = Solve(p);
        const Complex expected = 1.0 / 3.0 * std::exp(Complex(0, -2 * k * kL));
        std::printf("impedance end: S11 %.6f%+.6fj, expected %.6f%+.6fj\n", r.S[0][0].real(),
                    r.S[0][0].imag(), expected.real(), expected.imag());
        EXPECT_LT(std::abs(r.S[0][0] - expected), 2e-3);
        EXPECT_NEAR(r.balance[0].wallLoss, 0.5 * (1 - 1.0 / 9.0), 1e-3);
    }
}

TEST(QxBoundary, FiniteConductivityPlatesAttenuateAsTheClosedForm)
{
    // TEM between plates of surface resistance Rs: alpha_c = Rs / (eta0 h).
    const double f = 10e9, sigma = 1e5;
    QxProblem p = Base(f);
    p.boundaries[0] = {"Plates", QxBoundaryKind::kFiniteConductivity, sigma, 1.0};
    const double z0 = kEta0 * kH / kW;
    p.ports.push_back(Port1(z0));
    p.ports.push_back(Port2(z0));
    const QxDrivenResult r = Solve(p);
    const double rs = std::sqrt(2 * kPi * f * kMu0 / (2 * sigma));
    const double alpha = rs / (kEta0 * kH);
    const double measured = -std::log(std::abs(r.S[1][0])) / kL;
    std::printf("wall loss: alpha %.5f Np/m, closed form %.5f, relative error %.2e\n", measured, alpha,
                measured / alpha - 1);
    EXPECT_NEAR(measured / alpha, 1.0, 0.03);
    EXPECT_GT(r.balance[0].wallLoss, 0.0);
}

TEST(QxBoundary, DiagonalMaterialActsThroughItsTransverseComponents)
{
    // E_y and H_x only: beta = k0 sqrt(eps_y mu_x), Zc = eta0 sqrt(mu_x / eps_y) h / w.
    const double f = 5e9, k0 = 2 * kPi * f / kC0;
    QxProblem p = Base(f);
    QxMaterial m;
    m.epsr = {5.0, 2.2, 7.0};
    m.mur = {1.5, 3.0, 4.0};
    p.materials["Body"] = m;
    const double zc = kEta0 * std::sqrt(1.5 / 2.2) * kH / kW;
    p.ports.push_back(Port1(zc));
    p.ports.push_back(Port2(zc));
    const QxDrivenResult r = Solve(p);
    const double beta = k0 * std::sqrt(2.2 * 1.5);
    const Complex expected = std::exp(Complex(0, -beta * kL));
    std::printf("anisotropic: S21 %.6f%+.6fj, expected %.6f%+.6fj, |S11| %.2e\n", r.S[1][0].real(),
                r.S[1][0].imag(), expected.real(), expected.imag(), std::abs(r.S[0][0]));
    EXPECT_LT(std::abs(r.S[1][0] - expected), 2e-3);
    EXPECT_LT(std::abs(r.S[0][0]), 2e-3);
}
} // namespace
} // namespace qx3d
