// Driven solves fed by wave ports: a straight WR-90 section against exp(-j beta L), the
// network point, and the sign of a reversed integration line.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"

#include "sparamlib/QuexModalData.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qx3d
{
namespace
{
constexpr double kA = 22.86e-3, kB = 10.16e-3, kL = 20e-3, kF = 10e9;

const CQxMesh& Guide()
{
    static const CQxMesh mesh = test::BoxMesh(kA, kB, kL, 4e-3,
                                              {{"Walls", {"x0", "x1", "y0", "y1"}}, {"P1", {"z0"}}, {"P2", {"z1"}}});
    return mesh;
}

QxProblem GuideProblem(bool reverseSecondLine = false, int modes = 1)
{
    QxProblem p;
    p.frequency = kF;
    p.order = QxBasisOrder::kSecond;
    p.materials["Body"] = QxMaterial();
    p.boundaries.push_back({"Walls", QxBoundaryKind::kPerfectE});
    p.wavePorts.push_back({"P1", "P1", {kA / 2, 0, 0}, {kA / 2, kB, 0}, modes});
    if (reverseSecondLine)
        p.wavePorts.push_back({"P2", "P2", {kA / 2, kB, kL}, {kA / 2, 0, kL}, modes});
    else
        p.wavePorts.push_back({"P2", "P2", {kA / 2, 0, kL}, {kA / 2, kB, kL}, modes});
    return p;
}

QxDrivenResult SolveGuide(const QxProblem& p)
{
    CQxDrivenSolver solver(Guide(), p);
    QxDrivenResult r;
    const QxStatus st = solver.Solve({}, r);
    EXPECT_TRUE(st.Ok()) << st.message;
    return r;
}

double Beta()
{
    const double k0 = 2 * kPi * kF / kC0;
    return std::sqrt(k0 * k0 - (kPi / kA) * (kPi / kA));
}

TEST(QxWavePort, StraightGuideSection)
{
    const QxDrivenResult r = SolveGuide(GuideProblem());
    ASSERT_EQ(r.S.size(), 2u);
    const double s11dB = 20 * std::log10(std::abs(r.S[0][0]));
    const double phase = std::arg(r.S[1][0] / std::polar(1.0, -Beta() * kL)) * 180 / kPi;
    std::printf("S11 %.1f dB, S21 phase error %.4f deg, |S21| - 1 = %.2e, port share %.3f\n", s11dB, phase,
                std::abs(r.S[1][0]) - 1.0,
                r.portModeSeconds / (r.portModeSeconds + r.assemblySeconds + r.factorSeconds + r.solveSeconds));
    EXPECT_LT(s11dB, -40.0);
    EXPECT_LT(20 * std::log10(std::abs(r.S[1][1])), -40.0);
    EXPECT_LT(std::abs(phase), 0.3);
    EXPECT_NEAR(std::abs(r.S[1][0]), 1.0, 1e-3);
    EXPECT_LT(std::abs(r.S[0][1] - r.S[1][0]), 1e-8);
    for (const auto& b : r.balance)
        EXPECT_LT(b.relativeError, 1e-6);
    // The impedances and gamma of the mode on the point.
    EXPECT_NEAR(r.gamma[0].imag(), Beta(), 5e-4 * Beta());
    const auto point = r.MakeNetworkPoint();
    const auto* modal = dynamic_cast<const CQuexModalData*>(point.get());
    ASSERT_NE(modal, nullptr);
    ASSERT_NE(modal->GetGammaVector(), nullptr);
    EXPECT_NEAR((*modal->GetGammaVector())[1].Imag(), r.gamma[1].imag(), 1e-9);
    ASSERT_NE(modal->GetZpv(), nullptr);
    EXPECT_NEAR((*modal->GetZpv())[0].Real(), r.zpv[0].real(), 1e-9);
}

TEST(QxWavePort, ReversedLineChangesTheSignOfS21Only)
{
    const QxDrivenResult a = SolveGuide(GuideProblem());
    const QxDrivenResult b = SolveGuide(GuideProblem(true));
    ASSERT_EQ(b.S.size(), 2u);
    EXPECT_LT(std::abs(a.S[1][0] + b.S[1][0]), 1e-9);
    EXPECT_LT(std::abs(a.S[0][1] + b.S[0][1]), 1e-9);
    EXPECT_LT(std::abs(a.S[0][0] - b.S[0][0]), 1e-9);
    EXPECT_LT(std::abs(a.S[1][1] - b.S[1][1]), 1e-9);
    EXPECT_LT(std::abs(a.zpv[1] - b.zpv[1]), 1e-9 * std::abs(a.zpv[1]));
}

TEST(QxWavePort, BadInput)
{
    struct Case
    {
        const char* what;
        QxProblem problem;
        const char* message;
    };
    std::vector<Case> cases;
    {
        QxProblem p = GuideProblem();
        p.wavePorts[0].group = "Nowhere";
        cases.push_back({"unknown group", p, "not on the mesh"});
    }
    {
        QxProblem p = GuideProblem();
        p.wavePorts[0].group = "Walls";
        p.boundaries.clear();
        cases.push_back({"not planar", p, "not planar"});
    }
    {
        QxProblem p = GuideProblem();
        p.wavePorts[1].modes = 0;
        cases.push_back({"no mode", p, "at least one mode"});
    }
    {
        QxProblem p = GuideProblem();
        p.wavePorts[1].modes = 100000;
        cases.push_back({"more modes than the port holds", p, "asked"});
    }
    for (const Case& c : cases)
    {
        CQxDrivenSolver solver(Guide(), c.problem);
        QxDrivenResult r;
        const QxStatus st = solver.Solve({}, r);
        EXPECT_FALSE(st.Ok()) << c.what;
        EXPECT_NE(st.message.find(c.message), std::string::npos) << c.what << ": " << st.message;
        EXPECT_TRUE(r.S.empty()) << c.what;
    }
}
} // namespace
} // namespace qx3d
