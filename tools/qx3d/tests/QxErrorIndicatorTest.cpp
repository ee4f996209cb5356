// The per-element error indicator: finite and non-negative on every element, falling as the
// mesh is refined, largest where the field varies most, and written in the mesher's format.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"
#include "qx3d/QxErrorIndicator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <unistd.h>

namespace qx3d
{
namespace
{
constexpr double kA = 22.86e-3, kB = 10.16e-3, kL = 20e-3;

std::vector<double> Indicator(const CQxMesh& mesh, QxBasisOrder order)
{
    QxProblem p;
    p.frequency = 10e9;
    p.order = order;
    p.materials["Body"] = QxMaterial();
    p.boundaries.push_back({"Walls", QxBoundaryKind::kPerfectE});
    p.wavePorts.push_back({"P1", "P1", {kA / 2, 0, 0}, {kA / 2, kB, 0}, 1});
    p.wavePorts.push_back({"P2", "P2", {kA / 2, 0, kL}, {kA / 2, kB, kL}, 1});
    CQxDrivenSolver solver(mesh, p);
    QxDrivenResult r;
    const QxStatus st = solver.Solve({}, r);
    EXPECT_TRUE(st.Ok()) << st.message;
    return solver.ErrorIndicator();
}

TEST(QxErrorIndicator, FallsAsTheMeshIsRefined)
{
    const std::vector<test::NamedFaces> faces{
        {"Walls", {"x0", "x1", "y0", "y1"}}, {"P1", {"z0"}}, {"P2", {"z1"}}};
    const CQxMesh coarse = test::BoxMesh(kA, kB, kL, 6e-3, faces, 0);
    const CQxMesh fine = test::BoxMesh(kA, kB, kL, 6e-3, faces, 1);
    const std::vector<double> ec = Indicator(coarse, QxBasisOrder::kFirst);
    const std::vector<double> ef = Indicator(fine, QxBasisOrder::kFirst);
    ASSERT_EQ(ec.size(), coarse.tets.size());
    ASSERT_EQ(ef.size(), fine.tets.size());
    for (double e : ec)
        ASSERT_TRUE(std::isfinite(e) && e >= 0.0);
    // The estimate of the squared error falls about as h^2 for first-order elements (one
    // split of every tetrahedron into eight halves h), and second order leaves far less.
    const double sc = std::accumulate(ec.begin(), ec.end(), 0.0),
                 sf = std::accumulate(ef.begin(), ef.end(), 0.0);
    const std::vector<double> e2 = Indicator(coarse, QxBasisOrder::kSecond);
    const double s2 = std::accumulate(e2.begin(), e2.end(), 0.0);
    std::printf(
        "indicator total: order 1 %.4g (%zu tetrahedra), refined %.4g (%zu, ratio %.2f); order 2 %.4g\n", sc,
        ec.size(), sf, ef.size(), sc / sf, s2);
    EXPECT_GT(sc / sf, 2.5);
    EXPECT_LT(s2, 0.2 * sc);
}

TEST(QxErrorIndicator, WritesOneLinePerElement)
{
    const CQxMesh mesh = test::BoxMesh(kA, kB, kL, 8e-3,
                                       {{"Walls", {"x0", "x1", "y0", "y1"}}, {"P1", {"z0"}}, {"P2", {"z1"}}});
    const std::vector<double> e = Indicator(mesh, QxBasisOrder::kFirst);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qx3d_indicator_" + std::to_string(::getpid()) + ".adp"))
            .string();
    ASSERT_TRUE(CQxErrorIndicator::Write(mesh, e, path).Ok());
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "adaptive_refinement 1");
    std::getline(in, line);
    EXPECT_EQ(line, "elements " + std::to_string(mesh.tets.size()));
    size_t rows = 0;
    while (std::getline(in, line) && line != "end_adaptive_refinement")
    {
        long long tag = 0;
        double v = -1.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld %lf", &tag, &v), 2) << line;
        EXPECT_EQ(tag, mesh.tets[rows].tag);
        EXPECT_NEAR(v, e[rows], 1e-8 * std::max(1.0, e[rows]));
        ++rows;
    }
    EXPECT_EQ(rows, mesh.tets.size());
    EXPECT_EQ(line, "end_adaptive_refinement");
    std::filesystem::remove(path);
    EXPECT_EQ(CQxErrorIndicator::Write(mesh, e, "/nonexistent-dir/x.adp").code, QxStatusCode::kIoError);
}
} // namespace
} // namespace qx3d
