// ctest-label: heavy
// Adaptive passes: a WR-90 section solved by the field solver pass after pass, the mesher
// refining 30 % of the elements by the solver's error indicator each time. The S21 phase
// against exp(-j beta L) improves pass after pass and the largest change of S between passes
// falls below 0.02 within six passes.

#include "OlwenTestGeometry.h"

#include "olwen/olwen.h"
#include "qx3d/QxDrivenSolver.h"
#include "qx3d/QxErrorIndicator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace olwen
{
namespace
{
constexpr double kA = 22.86e-3, kB = 10.16e-3, kL = 30e-3, kF = 10e9;

TEST(OlwenAdaptivePasses, GuideSectionConvergesAgainstTheClosedForm)
{
    const std::string dir = test::FreshDir("passes");
    test::WriteBoxSetup(dir, "S", kA, kB, kL, "initial_size 0.005\n");
    COlwenSetup setup;
    ASSERT_TRUE(setup.Read(dir, "S").Ok());
    COlwenMesher mesher(setup);
    mesher.SetLogger([](const std::string& line) { std::printf("  olwen: %s\n", line.c_str()); });
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(mesher.Init("S").Ok());

    qx3d::QxProblem p;
    p.frequency = kF;
    p.order = qx3d::QxBasisOrder::kFirst;
    p.materials["Body"] = qx3d::QxMaterial();
    p.boundaries.push_back({"Walls", qx3d::QxBoundaryKind::kPerfectE});
    p.wavePorts.push_back({"P1", "P1", {kA / 2, 0, 0}, {kA / 2, kB, 0}, 1});
    p.wavePorts.push_back({"P2", "P2", {kA / 2, 0, kL}, {kA / 2, kB, kL}, 1});
    const double k0 = 2 * qx3d::kPi * kF / qx3d::kC0;
    const double beta = std::sqrt(k0 * k0 - (qx3d::kPi / kA) * (qx3d::kPi / kA));

    std::vector<std::vector<qx3d::Complex>> previous;
    std::vector<double> phaseError;
    int converged = 0;
    for (int pass = 1; pass <= 6; ++pass)
    {
        qx3d::CQxMesh mesh;
        ASSERT_TRUE(qx3d::ReadGmshMeshFile(dir + "/S.msh", mesh).Ok());
        qx3d::CQxDrivenSolver solver(mesh, p);
        qx3d::QxDrivenResult r;
        const qx3d::QxStatus st = solver.Solve({}, r);
        ASSERT_TRUE(st.Ok()) << st.message;
        const double phase = std::abs(std::arg(r.S[1][0] / std::polar(1.0, -beta * kL))) * 180 / qx3d::kPi;
        double delta = 1.0;
        if (!previous.empty())
        {
            delta = 0.0;
            for (size_t i = 0; i < 2; ++i)
                for (size_t j = 0; j < 2; ++j)
                    delta = std::max(delta, std::abs(r.S[i][j] - previous[i][j]));
        }
        std::printf(
            "pass %d: %zu tetrahedra, %d unknowns, S21 phase error %.3f deg, |S11| %.4f, max delta S %.4f\n",
            pass, mesh.tets.size(), r.unknowns, phase, std::abs(r.S[0][0]), delta);
        phaseError.push_back(phase);
        previous = r.S;
        if (delta < 0.02 && converged == 0)
            converged = pass;
        if (pass == 6)
            break;
        ASSERT_TRUE(qx3d::CQxErrorIndicator::Write(mesh, solver.ErrorIndicator(), dir + "/S.adp").Ok());
        const OlwenStatus ast = mesher.Adapt("S", "S");
        ASSERT_TRUE(ast.Ok()) << ast.message;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("converged (max delta S < 0.02) at pass %d; total %.1f s\n", converged, seconds);
    for (size_t i = 1; i < phaseError.size(); ++i)
        EXPECT_LT(phaseError[i], phaseError[i - 1]) << "pass " << i + 1;
    EXPECT_GT(converged, 0);
    EXPECT_LE(converged, 6);
    std::filesystem::remove_all(dir);
}
} // namespace
} // namespace olwen
