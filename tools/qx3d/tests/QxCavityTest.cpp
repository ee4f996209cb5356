// A rectangular cavity fed by a small lumped port in the middle of an end wall: the port's
// input reactance (increasing with frequency between its poles, lossless) passes through zero
// where the cavity with the port shorted, the closed cavity, resonates: TE101.

#include "QxTestMeshes.h"

#include "qx3d/QxDrivenSolver.h"

#include <gtest/gtest.h>

namespace qx3d
{
namespace
{
constexpr double kA = 22.86e-3, kB = 10.16e-3, kD = 20e-3, kPortSize = 4e-3;

CQxMesh CavityMesh(double size)
{
    EnsureGmshInitialized();
    gmsh::clear();
    const int box = gmsh::model::occ::addBox(0, 0, 0, kA, kB, kD);
    const int rect = gmsh::model::occ::addRectangle(kA / 2 - kPortSize / 2, kB / 2 - kPortSize / 2, 0,
                                                    kPortSize, kPortSize);
    gmsh::vectorpair out;
    std::vector<gmsh::vectorpair> map;
    gmsh::model::occ::fragment({{3, box}}, {{2, rect}}, out, map);
    gmsh::model::occ::synchronize();
    gmsh::vectorpair port, all;
    gmsh::model::getEntitiesInBoundingBox(kA / 2 - kPortSize, kB / 2 - kPortSize, -1e-6, kA / 2 + kPortSize,
                                          kB / 2 + kPortSize, 1e-6, port, 2);
    gmsh::model::getBoundary({{3, box}}, all, false, false, false);
    std::vector<int> walls;
    for (const auto& [dim, tag] : all)
        if (std::abs(tag) != port.at(0).second)
            walls.push_back(std::abs(tag));
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, {port.at(0).second}), "Port");
    gmsh::model::setPhysicalName(2, gmsh::model::addPhysicalGroup(2, walls), "Walls");
    gmsh::model::setPhysicalName(3, gmsh::model::addPhysicalGroup(3, {box}), "Body");
    gmsh::option::setNumber("Mesh.MeshSizeMax", size);
    gmsh::option::setNumber("Mesh.MeshSizeMin", 0.0);
    gmsh::model::mesh::generate(3);
    CQxMesh mesh;
    const QxStatus st = MeshFromGmshModel(mesh);
    if (!st.Ok())
        throw std::runtime_error(st.message);
    return mesh;
}

double InputReactance(const CQxMesh& mesh, double f)
{
    QxProblem p;
    p.frequency = f;
    p.order = QxBasisOrder::kSecond;
    p.materials["Body"] = QxMaterial();
    p.boundaries.push_back({"Walls", QxBoundaryKind::kPerfectE});
    p.ports.push_back(
        {"P", "Port", {kA / 2, kB / 2 - kPortSize / 2, 0}, {kA / 2, kB / 2 + kPortSize / 2, 0}, 50.0});
    CQxDrivenSolver solver(mesh, p);
    QxDrivenResult r;
    const QxStatus st = solver.Solve({}, r);
    EXPECT_TRUE(st.Ok()) << st.message;
    EXPECT_LT(r.balance.at(0).relativeError, 1e-6);
    EXPECT_NEAR(std::abs(r.S[0][0]), 1.0, 1e-9); // lossless
    const Complex s = r.S[0][0];
    return (50.0 * (1.0 + s) / (1.0 - s)).imag();
}

TEST(QxCavity, PortReactanceVanishesAtTheTE101Resonance)
{
    const CQxMesh mesh = CavityMesh(4e-3);
    const double f0 = kC0 / 2 * std::sqrt(1 / (kA * kA) + 1 / (kD * kD));
    // Scan upwards for a negative reactance followed by a positive one (the zero after a pole),
    // then bisect.
    double lo = 0.0, hi = 0.0;
    for (int k = 0; k <= 8 && hi == 0.0; ++k)
    {
        const double f = f0 * (0.998 + 0.001 * k);
        if (InputReactance(mesh, f) < 0)
            lo = f;
        else if (lo > 0.0)
            hi = f;
    }
    ASSERT_GT(lo, 0.0);
    ASSERT_GT(hi, 0.0);
    for (int k = 0; k < 6; ++k)
    {
        const double mid = 0.5 * (lo + hi);
        (InputReactance(mesh, mid) < 0 ? lo : hi) = mid;
    }
    const double fr = 0.5 * (lo + hi);
    std::printf("TE101: %.6f GHz, closed form %.6f GHz, relative error %.2e\n", fr / 1e9, f0 / 1e9,
                fr / f0 - 1);
    EXPECT_NEAR(fr / f0, 1.0, 2e-3);
}
} // namespace
} // namespace qx3d
