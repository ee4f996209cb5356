// Wave-port modes of a WR-90 cross-section against the closed forms of the rectangular guide.

#include "QxTestMeshes.h"

#include "qx3d/QxFESpace.h"
#include "qx3d/QxPortModeSolver.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qx3d
{
namespace
{
constexpr double kA = 22.86e-3, kB = 10.16e-3, kLen = 6e-3;

struct Guide
{
    CQxMesh mesh;
    std::unique_ptr<CQxFESpace> space;
    std::set<int> pec;
    std::vector<CVec3> eps, mu;
};

std::unique_ptr<Guide> MakeGuide(double size, double epsr = 1.0)
{
    auto g = std::make_unique<Guide>();
    g->mesh = test::BoxMesh(kA, kB, kLen, size,
                            {{"Walls", {"x0", "x1", "y0", "y1"}}, {"P1", {"z0"}}, {"P2", {"z1"}}});
    g->pec = {g->mesh.FaceTag("Walls")};
    g->space = std::make_unique<CQxFESpace>(g->mesh, 1, g->pec);
    g->eps.assign(g->mesh.tets.size(), CVec3{epsr, epsr, epsr});
    g->mu.assign(g->mesh.tets.size(), CVec3{1.0, 1.0, 1.0});
    return g;
}

double Kc(int m, int n)
{
    return std::hypot(m * kPi / kA, n * kPi / kB);
}

TEST(QxPortMode, RectangularGuideModesAndImpedances)
{
    auto g = MakeGuide(3e-3);
    CQxPortModeSolver solver(*g->space, g->mesh.FaceTag("P1"), g->pec);
    const double f = 10e9, k0 = 2 * kPi * f / kC0;
    ASSERT_TRUE(solver.Solve(k0, g->eps, g->mu, {kA / 2, 0, 0}, {kA / 2, kB, 0}, 3).Ok());
    const auto& m = solver.Modes();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NEAR(solver.Normal()[2], -1.0, 1e-12);

    const double beta = std::sqrt(k0 * k0 - Kc(1, 0) * Kc(1, 0));
    EXPECT_TRUE(m[0].propagating);
    EXPECT_LT(std::abs(m[0].gamma.imag() / beta - 1.0), 5e-4) << m[0].gamma;
    EXPECT_LT(std::abs(m[0].gamma.real()), 1e-6 * beta);
    std::printf("TE10 beta error %.2e\n", m[0].gamma.imag() / beta - 1.0);
    // Higher modes evanescent at 10 GHz: TE20 then TE01; cut-off from kc^2 = k0^2 + gamma^2.
    for (int i : {1, 2})
    {
        EXPECT_FALSE(m[static_cast<size_t>(i)].propagating);
        const double kc = std::sqrt(k0 * k0 + std::norm(m[static_cast<size_t>(i)].gamma));
        const double expected = i == 1 ? Kc(2, 0) : Kc(0, 1);
        EXPECT_LT(std::abs(kc / expected - 1.0), 1e-3) << i << ": " << kc << " vs " << expected;
        std::printf("cut-off %d error %.2e\n", i, kc / expected - 1.0);
    }

    // TE10 impedances.
    const double zte = kEta0 * k0 / beta;
    const double zpi = kPi * kPi * kB / (8 * kA) * zte, zpv = 2 * kB / kA * zte,
                 zvi = kPi * kB / (2 * kA) * zte;
    EXPECT_LT(std::abs(m[0].zpi / zpi - 1.0), 5e-3) << m[0].zpi << " vs " << zpi;
    EXPECT_LT(std::abs(m[0].zpv / zpv - 1.0), 5e-3) << m[0].zpv << " vs " << zpv;
    EXPECT_LT(std::abs(m[0].zvi / zvi - 1.0), 5e-3) << m[0].zvi << " vs " << zvi;
    EXPECT_GT(m[0].voltage.real(), 0.0);
    std::printf("Zpi %.2e Zpv %.2e Zvi %.2e\n", std::abs(m[0].zpi / zpi - 1.0),
                std::abs(m[0].zpv / zpv - 1.0), std::abs(m[0].zvi / zvi - 1.0));

    // The field of TE10: e along the line, sin(pi x / a) across.
    CVec3 e1, u1, e2, u2;
    ASSERT_TRUE(solver.ModeFields(0, {kA / 2, kB / 2, 0}, e1, u1));
    ASSERT_TRUE(solver.ModeFields(0, {kA / 4, kB / 2, 0}, e2, u2));
    EXPECT_GT(e1[1].real(), 0.0);
    EXPECT_NEAR(std::abs(e2[1] / e1[1]), std::sin(kPi / 4), 2e-3);
    EXPECT_LT(std::abs(e1[0]), 1e-3 * std::abs(e1[1]));
}

TEST(QxPortMode, TemModeImpedancesAgree)
{
    // Parallel plates (perfect E at y = 0 and y = h, perfect H sides): the TEM mode, beta = k0,
    // and the three impedances all eta0 h / w; the current is taken on the plate the line ends on.
    constexpr double w = 4e-3, h = 2e-3;
    const CQxMesh mesh = test::BoxMesh(w, h, 3e-3, 1.5e-3, {{"Plates", {"y0", "y1"}}, {"P1", {"z0"}}});
    const std::set<int> pec{mesh.FaceTag("Plates")};
    CQxFESpace space(mesh, 1, pec);
    const std::vector<CVec3> eps(mesh.tets.size(), CVec3{2.2, 2.2, 2.2}),
        mu(mesh.tets.size(), CVec3{1, 1, 1});
    CQxPortModeSolver solver(space, mesh.FaceTag("P1"), pec);
    const double k0 = 2 * kPi * 10e9 / kC0;
    ASSERT_TRUE(solver.Solve(k0, eps, mu, {w / 2, 0, 0}, {w / 2, h, 0}, 1).Ok());
    const QxPortMode& m = solver.Modes()[0];
    EXPECT_NEAR(m.gamma.imag(), k0 * std::sqrt(2.2), 1e-6 * k0);
    const double z0 = kEta0 / std::sqrt(2.2) * h / w;
    for (Complex z : {m.zpi, m.zpv, m.zvi})
        EXPECT_LT(std::abs(z / z0 - 1.0), 5e-3) << z << " vs " << z0;
}

TEST(QxPortMode, CoaxialPortImpedanceAgainstTheClosedForm)
{
    // A quarter of a coaxial line (a = 1 mm, b = 2.3 mm, eps_r 2.2) with curved elements; the
    // quarter carries a quarter of the power and of the current, so each of its impedances is
    // four times the line's Z0 = eta0 / (2 pi sqrt(eps_r)) ln(b / a).
    constexpr double a = 1e-3, b = 2.3e-3, epsr = 2.2;
    const CQxMesh mesh = test::QuarterCoaxMesh(a, b, 0.4e-3, 0.4e-3, 32, 2);
    const std::set<int> pec{mesh.FaceTag("Conductors")};
    CQxFESpace space(mesh, 1, pec);
    const std::vector<CVec3> eps(mesh.tets.size(), CVec3{epsr, epsr, epsr}),
        mu(mesh.tets.size(), CVec3{1, 1, 1});
    CQxPortModeSolver solver(space, mesh.FaceTag("P1"), pec);
    const double k0 = 2 * kPi * 3e9 / kC0;
    const QxStatus st = solver.Solve(k0, eps, mu, {a, 0, 0}, {b, 0, 0}, 1);
    ASSERT_TRUE(st.Ok()) << st.message;
    const QxPortMode& m = solver.Modes()[0];
    EXPECT_TRUE(m.propagating);
    EXPECT_LT(std::abs(m.gamma / Complex(0.0, k0 * std::sqrt(epsr)) - 1.0), 1e-4) << m.gamma;
    const double z0 = kEta0 / (2 * kPi * std::sqrt(epsr)) * std::log(b / a);
    for (Complex z : {m.zpi, m.zpv, m.zvi})
        EXPECT_LT(std::abs(z / (4.0 * z0) - 1.0), 5e-3) << z / 4.0 << " vs " << z0;
    EXPECT_LT(std::abs(m.zpi / m.zpv - 1.0), 5e-3);
    EXPECT_LT(std::abs(m.zvi / m.zpv - 1.0), 5e-3);
    std::printf("coax port: %d unknowns, Z0 errors Zpi %.2e Zpv %.2e Zvi %.2e\n", solver.Unknowns(),
                std::abs(m.zpi / (4.0 * z0) - 1.0), std::abs(m.zpv / (4.0 * z0) - 1.0),
                std::abs(m.zvi / (4.0 * z0) - 1.0));
}

TEST(QxPortMode, LossyWallsAttenuateByTheClosedForm)
{
    // Copper walls: the attenuation of the mode from the walls' surface impedance against the
    // conductor-loss closed forms of the rectangular guide (TE10) and the coaxial line (TEM).
    constexpr double sigma = 5.8e7;
    const double f = 10e9, omega = 2 * kPi * f, k0 = omega / kC0;
    const double rs = std::sqrt(omega * kMu0 / (2 * sigma));
    const Complex admittance = 1.0 / (Complex(1.0, 1.0) * rs);
    {
        auto g = MakeGuide(3e-3);
        CQxPortModeSolver lossy(*g->space, g->mesh.FaceTag("P1"), {},
                                {{g->mesh.FaceTag("Walls"), admittance}});
        ASSERT_TRUE(lossy.Solve(k0, g->eps, g->mu, {kA / 2, 0, 0}, {kA / 2, kB, 0}, 1).Ok());
        const Complex gamma = lossy.Modes()[0].gamma;
        const double beta = std::sqrt(k0 * k0 - Kc(1, 0) * Kc(1, 0));
        const double alpha =
            rs / (kA * kA * kA * kB * beta * k0 * kEta0) * (2 * kB * kPi * kPi + kA * kA * kA * k0 * k0);
        EXPECT_LT(std::abs(gamma.real() / alpha - 1.0), 0.01) << gamma.real() << " vs " << alpha;
        EXPECT_LT(std::abs(gamma.imag() / beta - 1.0), 1e-3);
        std::printf("WR-90 copper TE10: alpha %.6g Np/m (closed form %.6g, error %.2e)\n", gamma.real(),
                    alpha, gamma.real() / alpha - 1.0);
    }
    {
        constexpr double a = 1e-3, b = 2.3e-3, epsr = 2.2;
        const CQxMesh mesh = test::QuarterCoaxMesh(a, b, 0.6e-3, 0.6e-3, 24, 2);
        CQxFESpace space(mesh, 1, {});
        const std::vector<CVec3> eps(mesh.tets.size(), CVec3{epsr, epsr, epsr}),
            mu(mesh.tets.size(), CVec3{1, 1, 1});
        CQxPortModeSolver lossy(space, mesh.FaceTag("P1"), {}, {{mesh.FaceTag("Conductors"), admittance}});
        ASSERT_TRUE(lossy.Solve(k0, eps, mu, {a, 0, 0}, {b, 0, 0}, 1).Ok());
        const Complex gamma = lossy.Modes()[0].gamma;
        const double eta = kEta0 / std::sqrt(epsr);
        const double alpha = rs * (1 / a + 1 / b) / (2 * eta * std::log(b / a));
        EXPECT_LT(std::abs(gamma.real() / alpha - 1.0), 0.01) << gamma.real() << " vs " << alpha;
        std::printf("coax copper TEM: alpha %.6g Np/m (closed form %.6g, error %.2e)\n", gamma.real(), alpha,
                    gamma.real() / alpha - 1.0);
    }
}

TEST(QxPortMode, ReversedLineFlipsTheMode)
{
    auto g = MakeGuide(4e-3);
    const double k0 = 2 * kPi * 10e9 / kC0;
    CQxPortModeSolver up(*g->space, g->mesh.FaceTag("P1"), g->pec),
        down(*g->space, g->mesh.FaceTag("P1"), g->pec);
    ASSERT_TRUE(up.Solve(k0, g->eps, g->mu, {kA / 2, 0, 0}, {kA / 2, kB, 0}, 1).Ok());
    ASSERT_TRUE(down.Solve(k0, g->eps, g->mu, {kA / 2, kB, 0}, {kA / 2, 0, 0}, 1).Ok());
    CVec3 a, ua, b, ub;
    ASSERT_TRUE(up.ModeFields(0, {kA / 3, kB / 3, 0}, a, ua));
    ASSERT_TRUE(down.ModeFields(0, {kA / 3, kB / 3, 0}, b, ub));
    EXPECT_LT(std::abs(a[1] + b[1]), 1e-9 * std::abs(a[1]));
    // Same voltage and power; the current is taken on the other wall (a mirror of the mesh).
    EXPECT_LT(std::abs(up.Modes()[0].zpv - down.Modes()[0].zpv), 1e-9 * std::abs(up.Modes()[0].zpv));
    EXPECT_LT(std::abs(up.Modes()[0].zpi - down.Modes()[0].zpi), 1e-3 * std::abs(up.Modes()[0].zpi));
}

TEST(QxPortMode, BadInput)
{
    auto g = MakeGuide(5e-3);
    const double k0 = 2 * kPi * 10e9 / kC0;
    {
        // Walls span four planes.
        CQxPortModeSolver s(*g->space, g->mesh.FaceTag("Walls"), {});
        const QxStatus st = s.Solve(k0, g->eps, g->mu, {0, 0, 0}, {0, kB, 0}, 1);
        EXPECT_EQ(st.code, QxStatusCode::kBadProblem);
        EXPECT_NE(st.message.find("not planar"), std::string::npos) << st.message;
    }
    {
        CQxPortModeSolver s(*g->space, g->mesh.FaceTag("P1"), g->pec);
        const QxStatus st = s.Solve(k0, g->eps, g->mu, {kA / 2, 0, 1e-3}, {kA / 2, kB, 1e-3}, 1);
        EXPECT_NE(st.message.find("integration line"), std::string::npos) << st.message;
    }
    {
        // Far more modes than the coarse cross-section holds.
        CQxPortModeSolver s(*g->space, g->mesh.FaceTag("P1"), g->pec);
        const QxStatus st = s.Solve(k0, g->eps, g->mu, {kA / 2, 0, 0}, {kA / 2, kB, 0}, 100000);
        EXPECT_EQ(st.code, QxStatusCode::kSolverFailure);
        EXPECT_NE(st.message.find("modes"), std::string::npos) << st.message;
    }
}
} // namespace
} // namespace qx3d
