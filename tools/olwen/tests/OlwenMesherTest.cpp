// The mesher's steps on small geometries: identifiers as physical groups, lambda refinement of
// a dielectric body, adaptive refinement by a given indicator on a curved body.

#include "OlwenTestGeometry.h"

#include "olwen/olwen.h"
#include "qx3d/QxGmshMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace olwen
{
namespace
{
using qx3d::CQxMesh;
using qx3d::operator+;
using qx3d::operator-;
using qx3d::operator*;

CQxMesh ReadMesh(const std::string& path)
{
    CQxMesh mesh;
    const qx3d::QxStatus st = qx3d::ReadGmshMeshFile(path, mesh);
    EXPECT_TRUE(st.Ok()) << st.message;
    return mesh;
}

double LongestEdge(const CQxMesh& m, const CQxMesh::Tet& t)
{
    double h = 0.0;
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j)
            h = std::max(
                h, qx3d::Norm(m.nodes[static_cast<size_t>(t.v[i])] - m.nodes[static_cast<size_t>(t.v[j])]));
    return h;
}

TEST(OlwenMesher, InitKeepsTheIdentifiersAsPhysicalGroups)
{
    const std::string dir = test::FreshDir("init");
    test::WriteBoxSetup(dir, "S", 20e-3, 10e-3, 30e-3, "initial_size 0.006\n");
    COlwenSetup setup;
    ASSERT_TRUE(setup.Read(dir, "S").Ok());
    COlwenMesher mesher(setup);
    const OlwenStatus st = mesher.Init("initial");
    ASSERT_TRUE(st.Ok()) << st.message;

    // Physical groups: tag = identifier, name from the table.
    gmsh::clear();
    gmsh::open(dir + "/initial.msh");
    gmsh::vectorpair groups;
    gmsh::model::getPhysicalGroups(groups);
    std::map<std::pair<int, int>, std::string> found;
    for (const auto& [dim, tag] : groups)
        gmsh::model::getPhysicalName(dim, tag, found[{dim, tag}]);
    gmsh::clear();
    EXPECT_EQ(found.size(), 7u);
    EXPECT_EQ(found[std::make_pair(3, 1)], "Body");
    int p1 = 0, p2 = 0, walls = 0;
    for (const auto& f : setup.faces)
    {
        EXPECT_EQ(found[std::make_pair(2, f.id)],
                  f.name == "Walls" ? "Walls#" + std::to_string(f.id) : f.name)
            << f.id;
        p1 += f.name == "P1";
        p2 += f.name == "P2";
        walls += f.name == "Walls";
    }
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(p2, 1);
    EXPECT_EQ(walls, 4);

    // The solver's reader: one group per name, every tetrahedron of positive volume.
    const CQxMesh mesh = ReadMesh(dir + "/initial.msh");
    EXPECT_GE(mesh.FaceTag("P1"), 0);
    EXPECT_GE(mesh.FaceTag("P2"), 0);
    EXPECT_GE(mesh.FaceTag("Walls"), 0);
    EXPECT_GT(mesh.tets.size(), 50u);
    for (size_t t = 0; t < mesh.tets.size(); ++t)
        ASSERT_GT(mesh.SignedVolume(static_cast<int>(t)), 0.0) << t;
    EXPECT_EQ(mesher.Stats().tetsAfter, mesh.tets.size());
    std::filesystem::remove_all(dir);
}

TEST(OlwenMesher, LambdaRefineBoundsTheEdgesOfTheDielectricBody)
{
    // Two boxes side by side, air and eps_r 4; at 10 GHz the wavelength in the dielectric is
    // 15 mm, its lambda target (a fifth of it) 3 mm; the air keeps no target (-1).
    const std::string dir = test::FreshDir("lambda");
    qx3d::EnsureGmshInitialized();
    gmsh::clear();
    gmsh::model::add("two");
    const int air = gmsh::model::occ::addBox(0, 0, 0, 20e-3, 10e-3, 10e-3);
    const int diel = gmsh::model::occ::addBox(20e-3, 0, 0, 20e-3, 10e-3, 10e-3);
    gmsh::vectorpair out;
    std::vector<gmsh::vectorpair> map;
    gmsh::model::occ::fragment({{3, air}}, {{3, diel}}, out, map);
    gmsh::model::occ::synchronize();
    std::vector<double> centres;
    {
        gmsh::vectorpair vols;
        gmsh::model::getEntities(vols, 3);
        std::sort(vols.begin(), vols.end());
        for (const auto& [d, t] : vols)
        {
            double x, y, z;
            gmsh::model::occ::getCenterOfMass(3, t, x, y, z);
            centres.push_back(x);
        }
    }
    test::WriteSetup(
        dir, "S", [](const std::array<double, 6>&) { return std::string("Outer"); },
        [&centres](int i)
        { return centres[static_cast<size_t>(i)] > 20e-3 ? std::string("Dielectric") : "Air"; },
        "initial_size 0.008\n");
    COlwenSetup setup;
    ASSERT_TRUE(setup.Read(dir, "S").Ok());
    const int dielId = setup.BodyByName("Dielectric")->id, airId = setup.BodyByName("Air")->id;
    const double target = 0.2 * 299792458.0 / 10e9 / 2.0;
    {
        std::ofstream lrd(dir + "/S.lrd");
        lrd << "begin mtl_dep_lambda\n  " << airId << " -1.0\n  " << dielId << " " << target
            << "\nend mtl_dep_lambda\n";
    }
    COlwenMesher mesher(setup);
    ASSERT_TRUE(mesher.Init("S").Ok());
    const size_t before = ReadMesh(dir + "/S.msh").tets.size();
    const OlwenStatus st = mesher.LambdaRefine("S", "S");
    ASSERT_TRUE(st.Ok()) << st.message;
    const CQxMesh mesh = ReadMesh(dir + "/S.msh");
    double dielMax = 0.0, airMax = 0.0;
    const int dielTag = mesh.BodyTag("Dielectric");
    for (const auto& t : mesh.tets)
        (t.body == dielTag ? dielMax : airMax) =
            std::max(t.body == dielTag ? dielMax : airMax, LongestEdge(mesh, t));
    std::printf(
        "lambda refine: %zu -> %zu tetrahedra, longest edge %.3f mm in the dielectric (target %.3f mm), "
        "%.3f mm in air, %d meshing runs\n",
        before, mesh.tets.size(), dielMax * 1e3, target * 1e3, airMax * 1e3, mesher.Stats().attempts);
    EXPECT_LE(dielMax, target * (1 + 1e-9));
    EXPECT_GT(airMax, target);
    std::filesystem::remove_all(dir);
}

// A cylinder (radius 5 mm); the indicator is largest near one end, 30 % of the elements are
// refined: by remeshing (second-order geometry) or by bisection (first order).
void AdaptCylinder(int order)
{
    const std::string dir = test::FreshDir("adapt" + std::to_string(order));
    constexpr double r = 5e-3, len = 20e-3;
    qx3d::EnsureGmshInitialized();
    gmsh::clear();
    gmsh::model::add("cyl");
    gmsh::model::occ::addCylinder(0, 0, 0, 0, 0, len, r);
    gmsh::model::occ::synchronize();
    test::WriteSetup(
        dir, "S",
        [](const std::array<double, 6>& b)
        {
            if (b[5] < 1e-6)
                return std::string("P1");
            if (b[2] > len - 1e-6)
                return std::string("P2");
            return std::string("Mantle");
        },
        [](int) { return std::string("Body"); },
        "order " + std::to_string(order) + "\ninitial_size 0.004\ncurvature_segments 16\n");
    {
        std::ofstream sat(dir + "/S.sat");
        sat << "problem 1\nadapt_percen 0.02 5\n"; // 6 x 5 = 30 %
    }
    COlwenSetup setup;
    ASSERT_TRUE(setup.Read(dir, "S").Ok());
    EXPECT_DOUBLE_EQ(setup.refinePercent, 30.0);
    COlwenMesher mesher(setup);
    ASSERT_TRUE(mesher.Init("S").Ok());
    const CQxMesh before = ReadMesh(dir + "/S.msh");
    {
        std::ofstream adp(dir + "/S.adp");
        adp << "adaptive_refinement 1\nelements " << before.tets.size() << "\n";
        for (const auto& t : before.tets)
        {
            qx3d::Vec3 c{};
            for (int v : t.v)
                c = c + 0.25 * before.nodes[static_cast<size_t>(v)];
            adp << t.tag << " " << 1.0 / (1e-3 + c[2]) << "\n";
        }
        adp << "end_adaptive_refinement\n";
    }
    const OlwenStatus st = mesher.Adapt("S", "S");
    ASSERT_TRUE(st.Ok()) << st.message;
    const CQxMesh after = ReadMesh(dir + "/S.msh");
    const double growth =
        static_cast<double>(after.tets.size()) / static_cast<double>(before.tets.size()) - 1.0;
    std::printf(
        "adapt 30 %%, geometry order %d: %zu -> %zu tetrahedra (growth %.1f %%) in %d meshing runs, %.2f s\n",
        order, before.tets.size(), after.tets.size(), 100 * growth, mesher.Stats().attempts,
        mesher.Stats().seconds);
    EXPECT_GE(growth, 0.27);
    EXPECT_LE(growth, 0.33);
    for (const char* name : {"P1", "P2", "Mantle"})
        EXPECT_GE(after.FaceTag(name), 0) << name;
    EXPECT_GE(after.BodyTag("Body"), 0);
    // Every node of the mantle's triangles (second-order nodes through the tetrahedra's edge
    // nodes) on the cylinder.
    ASSERT_EQ(after.geometryOrder, order);
    const int mantle = after.FaceTag("Mantle");
    std::set<int> onMantle;
    std::set<std::pair<int, int>> mantleEdges;
    for (const auto& tr : after.tris)
        if (tr.group == mantle)
            for (size_t i = 0; i < 3; ++i)
            {
                const int a = tr.v[i], b = tr.v[(i + 1) % 3];
                onMantle.insert(a);
                mantleEdges.insert({std::min(a, b), std::max(a, b)});
            }
    double worst = 0.0;
    auto off = [](const qx3d::Vec3& p) { return std::abs(std::hypot(p[0], p[1]) - r); };
    for (int v : onMantle)
        worst = std::max(worst, off(after.nodes[static_cast<size_t>(v)]));
    size_t midNodes = 0;
    for (const auto& t : after.tets)
        for (size_t k = 0; k < 6; ++k)
        {
            static constexpr int kFileEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 2}, {3, 1}};
            const int a = t.v[static_cast<size_t>(kFileEdges[k][0])],
                      b = t.v[static_cast<size_t>(kFileEdges[k][1])];
            if (order == 2 && mantleEdges.count({std::min(a, b), std::max(a, b)}))
            {
                worst = std::max(worst, off(after.nodes[static_cast<size_t>(t.mid[k])]));
                ++midNodes;
            }
        }
    EXPECT_EQ(midNodes > 0, order == 2);
    std::printf("curved surface: nodes off the cylinder by at most %.2e of the model size\n", worst / len);
    EXPECT_LT(worst, 1e-9 * len);
    std::filesystem::remove_all(dir);
}

TEST(OlwenMesher, AdaptRemeshesACurvedMeshByTheFraction)
{
    AdaptCylinder(2);
}

TEST(OlwenMesher, AdaptBisectsAFirstOrderMeshByTheFraction)
{
    AdaptCylinder(1);
}
} // namespace
} // namespace olwen
