// Lines between lumped ports against their closed forms: a parallel-plate line (perfect E
// plates, perfect H sides) carries the TEM wave whose field the lumped port imposes exactly.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"

#include <gtest/gtest.h>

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

double LineImpedance(double epsr) { return kEta0 / std::sqrt(epsr) * kH / kW; }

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
        std::printf("order %d: |S21| %.8f, phase error %.4f deg, |S11| %.2e, unknowns %d\n", static_cast<int>(order),
                    std::abs(s21), phaseErr, std::abs(s.r.S[0][0]), s.r.unknowns);
        ExpectNetworkIdentities(s.r);
    }
}
} // namespace
} // namespace qx3d
