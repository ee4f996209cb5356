// Wave-port adaption: the port faces of a WR-90 section refined until the propagation constants
// of its modes settle, against the closed forms, the identifiers kept.

#include "OlwenTestGeometry.h"

#include "olwen/olwen.h"
#include "qx3d/QxGmshMesh.h"
#include "qx3d/QxTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <map>

namespace olwen
{
namespace
{
constexpr double kA = 22.86e-3, kB = 10.16e-3, kL = 10e-3, kF = 10e9;

TEST(OlwenWaveAdapt, GuidePortFacesConvergeToTheClosedForm)
{
    const std::string dir = test::FreshDir("wave");
    test::WriteBoxSetup(dir, "S", kA, kB, kL, "initial_size 0.012\nproblem S.qxp\nfrequency 1e10\n");
    test::WriteGuideProblem(
        dir, "S",
        " WavePort('W1', Face='P1', Start(0.01143, 0, 0), End(0.01143, 0.01016, 0), Modes=3)\n"
        " WavePort('W2', Face='P2', Start(0.01143, 0, 0.01), End(0.01143, 0.01016, 0.01))\n");
    COlwenSetup setup;
    ASSERT_TRUE(setup.Read(dir, "S").Ok());
    COlwenMesher mesher(setup);
    std::vector<std::string> log;
    mesher.SetLogger(
        [&log](const std::string& line)
        {
            std::printf("  olwen: %s\n", line.c_str());
            log.push_back(line);
        });
    ASSERT_TRUE(mesher.Init("S").Ok());
    const OlwenStatus st = mesher.WaveAdapt("S", "S");
    ASSERT_TRUE(st.Ok()) << st.message;

    const OlwenMeshStats& stats = mesher.Stats();
    const double k0 = 2 * qx3d::kPi * kF / qx3d::kC0;
    std::printf("converged in %d meshings, %zu tetrahedra, %.2f s\n", stats.portMeshings, stats.tetsAfter,
                stats.seconds);
    EXPECT_GE(stats.portMeshings, 2);
    EXPECT_LT(stats.portMeshings, kMaxPortMeshings);
    // W1 asks TE10 and the evanescent TE20 and TE01, W2 TE10.
    ASSERT_EQ(stats.portGamma.size(), 4u);
    const double kc[] = {qx3d::kPi / kA, 2 * qx3d::kPi / kA, qx3d::kPi / kB, qx3d::kPi / kA};
    for (size_t i = 0; i < 4; ++i)
    {
        const std::complex<double> g = stats.portGamma[i];
        const double expected = std::sqrt(std::abs(k0 * k0 - kc[i] * kc[i]));
        const double found = kc[i] < k0 ? g.imag() : g.real();
        std::printf("gamma %.6g%+.6gj, error %.2e\n", g.real(), g.imag(), found / expected - 1.0);
        EXPECT_LT(std::abs(found / expected - 1.0), kPortTolerance) << i << ": " << g;
        EXPECT_LT(std::abs(kc[i] < k0 ? g.real() : g.imag()), 1e-6 * expected) << i << ": " << g;
    }
    int meshings = 0;
    for (const auto& line : log)
        meshings += line.rfind("wave_adapt: meshing ", 0) == 0;
    EXPECT_EQ(meshings, stats.portMeshings);
    EXPECT_FALSE(std::filesystem::exists(dir + "/S.msh.wave.msh"));

    // Identifiers kept: every body and face of the table a physical group of its tag.
    gmsh::clear();
    gmsh::open(dir + "/S.msh");
    gmsh::vectorpair groups;
    gmsh::model::getPhysicalGroups(groups);
    std::map<std::pair<int, int>, std::string> found;
    for (const auto& [dim, tag] : groups)
        gmsh::model::getPhysicalName(dim, tag, found[{dim, tag}]);
    gmsh::clear();
    EXPECT_EQ(found.size(), 7u);
    EXPECT_EQ(found[std::make_pair(3, 1)], "Body");
    for (const auto& f : setup.faces)
        EXPECT_EQ(found[std::make_pair(2, f.id)],
                  f.name == "Walls" ? "Walls#" + std::to_string(f.id) : f.name);
    std::filesystem::remove_all(dir);
}
} // namespace
} // namespace olwen
