// Lines between lumped ports against their closed forms: a parallel-plate line (perfect E
// plates, perfect H sides) carries the TEM wave whose field the lumped port imposes exactly.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"

#include <gtest/gtest.h>
#include <omp.h>

namespace qx3d
{
namespace
{
constexpr double kW = 4e-3, kH = 2e-3, kL = 20e-3;

CQxMesh PlateLine(double size, int refinements = 0)
{
    return test::BoxMesh(kW, kH, kL, size,
                         {{"Plates", {"y0", "y1"}}, {"Sides", {"x0", "x1"}}, {"P1", {"z0"}}, {"P2", {"z1"}}},
                         refinements);
}

QxProblem PlateProblem(double f, QxBasisOrder order, double epsr, double tand, Complex z)
{
    QxProblem p;
    p.frequency = f;
    p.order = order;
    QxMaterial m;
    m.epsr = {epsr, epsr, epsr};
    m.dielectricLossTangent = tand;
    p.materials["Body"] = m;
    p.boundaries.push_back({"Plates", QxBoundaryKind::kPerfectE});
    p.boundaries.push_back({"Sides", QxBoundaryKind::kPerfectH});
    p.ports.push_back({"P1", "P1", {kW / 2, 0, 0}, {kW / 2, kH, 0}, z});
    p.ports.push_back({"P2", "P2", {kW / 2, 0, kL}, {kW / 2, kH, kL}, z});
    return p;
}

double LineImpedance(double epsr)
{
    return kEta0 / std::sqrt(epsr) * kH / kW;
}

struct Solved
{
    QxDrivenResult r;
    bool ok = false;
};

Solved SolveLine(const CQxMesh& mesh, const QxProblem& p)
{
    CQxDrivenSolver solver(mesh, p);
    Solved s;
    QxStatus st = solver.Solve({}, s.r);
    EXPECT_TRUE(st.Ok()) << st.message;
    s.ok = st.Ok();
    return s;
}

void ExpectNetworkIdentities(const QxDrivenResult& r)
{
    const size_t n = r.S.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            EXPECT_LT(std::abs(r.S[i][j] - r.S[j][i]), 1e-8) << i << "," << j;
    // I - S^H S >= 0: for two ports, the Hermitian 2x2 matrix needs a non-negative trace and determinant.
    Complex m[2][2];
    for (size_t i = 0; i < 2; ++i)
        for (size_t j = 0; j < 2; ++j)
        {
            m[i][j] = i == j ? 1.0 : 0.0;
            for (size_t k = 0; k < 2; ++k)
                m[i][j] -= std::conj(r.S[k][i]) * r.S[k][j];
        }
    const double tr = (m[0][0] + m[1][1]).real();
    const double det = (m[0][0] * m[1][1] - m[0][1] * m[1][0]).real();
    const double lmin = 0.5 * (tr - std::sqrt(std::max(0.0, tr * tr - 4 * det)));
    EXPECT_GT(lmin, -1e-9);
    for (const auto& b : r.balance)
        EXPECT_LT(b.relativeError, 1e-6);
}

// Propagation constant and characteristic impedance of the section from its S (reference z):
// the ABCD matrix gives cosh(gamma L) = A and Zc = sqrt(B / C).
struct LineParameters
{
    Complex gamma;
    Complex zc;
};
LineParameters FromS(const std::vector<std::vector<Complex>>& S, Complex z, double length)
{
    const Complex s11 = S[0][0], s12 = S[0][1], s21 = S[1][0], s22 = S[1][1];
    const Complex a = ((1.0 + s11) * (1.0 - s22) + s12 * s21) / (2.0 * s21);
    const Complex b = z * ((1.0 + s11) * (1.0 + s22) - s12 * s21) / (2.0 * s21);
    const Complex c = ((1.0 - s11) * (1.0 - s22) - s12 * s21) / (2.0 * s21 * z);
    // cosh is even: of +-gamma take the forward wave (beta > 0; beta L below pi here).
    Complex gl = std::acosh(a);
    if (gl.imag() < 0.0)
        gl = -gl;
    return {gl / length, std::sqrt(b / c)};
}

TEST(QxLine, MatchedLosslessLineTransmitsWithThePhaseOfTheLine)
{
    const double f = 10e9;
    const CQxMesh mesh = PlateLine(1.0e-3);
    for (QxBasisOrder order : {QxBasisOrder::kFirst, QxBasisOrder::kSecond})
    {
        const Solved s = SolveLine(mesh, PlateProblem(f, order, 1.0, 0.0, LineImpedance(1.0)));
        ASSERT_TRUE(s.ok);
        const Complex s21 = s.r.S[1][0];
        const double beta = 2 * kPi * f / kC0;
        double phaseErr = std::arg(s21 * std::exp(Complex(0, beta * kL))) * 180 / kPi;
        EXPECT_NEAR(std::abs(s21), 1.0, 1e-3) << "order " << static_cast<int>(order);
        EXPECT_LT(std::abs(s.r.S[0][0]), 1e-2);
        if (order == QxBasisOrder::kSecond)
        {
            EXPECT_LT(std::abs(phaseErr), 0.5);
        }
        std::printf("order %d: |S21| %.8f, phase error %.4f deg, |S11| %.2e, unknowns %d\n",
                    static_cast<int>(order), std::abs(s21), phaseErr, std::abs(s.r.S[0][0]), s.r.unknowns);
        ExpectNetworkIdentities(s.r);
    }
}
TEST(QxLine, DielectricLineHasTheImpedanceAndAttenuationOfTheClosedForm)
{
    // Ports of 50 ohm on a line of about 127 ohm: Zc and gamma from the section's S.
    const double f = 3e9, epsr = 2.2, tand = 0.01;
    const CQxMesh mesh = PlateLine(1.5e-3);
    const double k = 2 * kPi * f / kC0 * std::sqrt(epsr);
    {
        const Solved s = SolveLine(mesh, PlateProblem(f, QxBasisOrder::kSecond, epsr, 0.0, 50.0));
        ASSERT_TRUE(s.ok);
        const LineParameters lp = FromS(s.r.S, 50.0, kL);
        const double z0 = LineImpedance(epsr);
        std::printf("lossless: Zc %.6f%+.6fj (closed form %.6f), beta %.6f (closed form %.6f)\n",
                    lp.zc.real(), lp.zc.imag(), z0, lp.gamma.imag(), k);
        EXPECT_NEAR(lp.zc.real() / z0, 1.0, 0.01);
        EXPECT_NEAR(lp.gamma.imag() / k, 1.0, 1e-3);
        ExpectNetworkIdentities(s.r);
    }
    {
        const Solved s = SolveLine(mesh, PlateProblem(f, QxBasisOrder::kSecond, epsr, tand, 50.0));
        ASSERT_TRUE(s.ok);
        const LineParameters lp = FromS(s.r.S, 50.0, kL);
        const double alpha = k * tand / 2;
        std::printf("lossy: alpha %.6f Np/m (closed form %.6f), relative error %.2e\n", lp.gamma.real(),
                    alpha, lp.gamma.real() / alpha - 1);
        EXPECT_NEAR(lp.gamma.real() / alpha, 1.0, 0.02);
        ExpectNetworkIdentities(s.r);
        EXPECT_GT(s.r.balance[0].volumeLoss, 0.0);
    }
}

TEST(QxLine, FieldsAlongAMatchedLineFollowTheTravellingWave)
{
    const double f = 6e9;
    const CQxMesh mesh = PlateLine(1.0e-3);
    const double z = LineImpedance(1.0);
    CQxDrivenSolver solver(mesh, PlateProblem(f, QxBasisOrder::kSecond, 1.0, 0.0, z));
    QxDrivenResult r;
    ASSERT_TRUE(solver.Solve({}, r).Ok());
    // Incident wave of 1 sqrt(W): V(0) = sqrt(Z), E_y = V / h (V integrates E from y = 0 to h).
    const double k = 2 * kPi * f / kC0;
    double worstE = 0.0, worstH = 0.0;
    for (double zz : {3e-3, 7e-3, 11e-3, 17e-3})
    {
        CVec3 E, H;
        ASSERT_TRUE(solver.FieldsAt(0, {1.3e-3, 0.7e-3, zz}, E, H));
        const Complex v = std::sqrt(z) * std::exp(Complex(0, -k * zz));
        const Complex ey = v / kH;
        worstE = std::max(worstE, std::abs(E[1] - ey) / std::abs(ey));
        // H_x = -E_y / eta0 for a wave along +z.
        worstH = std::max(worstH, std::abs(H[0] + ey / kEta0) / std::abs(ey / kEta0));
        EXPECT_LT(std::abs(E[0]) + std::abs(E[2]), 1e-2 * std::abs(ey));
    }
    std::printf("field errors: E %.2e, H %.2e\n", worstE, worstH);
    EXPECT_LT(worstE, 1e-2);
    EXPECT_LT(worstH, 3e-2);
    // Port voltages and currents: V1 = sqrt(Z), I1 = V1 / Z into the line.
    EXPECT_LT(std::abs(r.voltage[0][0] - std::sqrt(z)) / std::sqrt(z), 1e-2);
    EXPECT_LT(std::abs(r.current[0][0] - 1.0 / std::sqrt(z)) * std::sqrt(z), 1e-2);
    CVec3 E, H;
    EXPECT_FALSE(solver.FieldsAt(0, {1.0, 1.0, 1.0}, E, H));
}

TEST(QxLine, MixedOrderLiesBetweenFirstAndSecondOrder)
{
    // At 15 GHz a tenth of the wavelength (2 mm) falls inside the range of the mesh's edge
    // lengths: part of the tetrahedra are of second order.
    const double f = 15e9;
    const CQxMesh mesh = PlateLine(2.0e-3);
    int unknowns[3] = {};
    double phaseError[3] = {};
    const double beta = 2 * kPi * f / kC0;
    for (int k = 0; k < 3; ++k)
    {
        const QxBasisOrder order = k == 0   ? QxBasisOrder::kFirst
                                   : k == 1 ? QxBasisOrder::kMixed
                                            : QxBasisOrder::kSecond;
        const Solved s = SolveLine(mesh, PlateProblem(f, order, 1.0, 0.0, LineImpedance(1.0)));
        ASSERT_TRUE(s.ok);
        unknowns[k] = s.r.unknowns;
        phaseError[k] = std::abs(std::arg(s.r.S[1][0] * std::exp(Complex(0, beta * kL))));
        EXPECT_NEAR(std::abs(s.r.S[1][0]), 1.0, 1e-3);
        ExpectNetworkIdentities(s.r);
    }
    std::printf("unknowns %d / %d / %d, phase errors %.2e / %.2e / %.2e rad\n", unknowns[0], unknowns[1],
                unknowns[2], phaseError[0], phaseError[1], phaseError[2]);
    EXPECT_LT(unknowns[0], unknowns[1]);
    EXPECT_LT(unknowns[1], unknowns[2]);
    EXPECT_LT(phaseError[1], phaseError[0]);
}

TEST(QxLine, ResultsDoNotDependOnTheThreadCount)
{
    const CQxMesh mesh = PlateLine(1.5e-3);
    const QxProblem p = PlateProblem(8e9, QxBasisOrder::kSecond, 2.2, 0.01, 50.0);
    const int saved = omp_get_max_threads();
    std::vector<std::vector<Complex>> first;
    double firstLoss = 0.0;
    for (int threads : {1, 3, 8})
    {
        omp_set_num_threads(threads);
        const Solved s = SolveLine(mesh, p);
        ASSERT_TRUE(s.ok);
        if (first.empty())
        {
            first = s.r.S;
            firstLoss = s.r.balance[0].volumeLoss;
        }
        else
        {
            EXPECT_EQ(first, s.r.S) << threads << " threads";
            EXPECT_EQ(firstLoss, s.r.balance[0].volumeLoss) << threads << " threads";
        }
    }
    omp_set_num_threads(saved);
}
} // namespace
} // namespace qx3d
