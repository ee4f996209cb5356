// The mesh layer: reading Gmsh files (ASCII and binary, first- and second-order geometry),
// group names, and the refusal of faulty meshes naming the element or group.

#include "QxTestMeshes.h"

#include "qx3d/QxFESpace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qx3d
{
namespace
{
std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("qx3d_mesh_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

void WriteModel(const std::string& path, bool binary)
{
    gmsh::option::setNumber("Mesh.MshFileVersion", 4.1);
    gmsh::option::setNumber("Mesh.Binary", binary ? 1 : 0);
    gmsh::write(path);
    gmsh::option::setNumber("Mesh.Binary", 0);
}

TEST(QxMesh, AsciiAndBinaryFilesGiveTheSameMesh)
{
    test::MakeBoxModel(2e-3, 1e-3, 3e-3, 1e-3,
                       {{"Walls", {"x0", "x1", "y0", "y1"}}, {"In", {"z0"}}, {"Out", {"z1"}}});
    CQxMesh direct;
    ASSERT_TRUE(MeshFromGmshModel(direct).Ok());
    const std::string ascii = TempPath("a.msh"), binary = TempPath("b.msh");
    WriteModel(ascii, false);
    WriteModel(binary, true);
    for (const std::string& path : {ascii, binary})
    {
        CQxMesh read;
        const QxStatus st = ReadGmshMeshFile(path, read);
        ASSERT_TRUE(st.Ok()) << st.message;
        EXPECT_EQ(read.tets.size(), direct.tets.size());
        EXPECT_EQ(read.tris.size(), direct.tris.size());
        EXPECT_EQ(read.nodes.size(), direct.nodes.size());
        EXPECT_EQ(read.geometryOrder, 1);
        EXPECT_GE(read.FaceTag("In"), 0);
        EXPECT_GE(read.BodyTag("Body"), 0);
        EXPECT_EQ(read.FaceTag("Nowhere"), -1);
        double volume = 0.0;
        for (size_t t = 0; t < read.tets.size(); ++t)
            volume += read.SignedVolume(static_cast<int>(t));
        EXPECT_NEAR(volume, 6e-9, 1e-15);
        std::filesystem::remove(path);
    }
}

TEST(QxMesh, SecondOrderGeometryIsRead)
{
    test::MakeBoxModel(2e-3, 1e-3, 3e-3, 1e-3, {{"In", {"z0"}}}, 0, 2);
    const std::string path = TempPath("o2.msh");
    WriteModel(path, true);
    CQxMesh mesh;
    const QxStatus st = ReadGmshMeshFile(path, mesh);
    ASSERT_TRUE(st.Ok()) << st.message;
    EXPECT_EQ(mesh.geometryOrder, 2);
    // Edge nodes of a box's straight edges sit at the midpoints of the file's edges 0-1, 1-2,
    // 2-0, 3-0, 3-2, 3-1.
    const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 2}, {3, 1}};
    for (const auto& t : mesh.tets)
        for (size_t k = 0; k < 6; ++k)
        {
            ASSERT_GE(t.mid[k], 0);
            const Vec3 m = 0.5 * (mesh.nodes[static_cast<size_t>(t.v[static_cast<size_t>(edges[k][0])])] +
                                  mesh.nodes[static_cast<size_t>(t.v[static_cast<size_t>(edges[k][1])])]);
            ASSERT_LT(Norm(m - mesh.nodes[static_cast<size_t>(t.mid[k])]), 1e-12);
        }
    // A folded curved element is refused: an edge node pushed through the opposite face.
    CQxMesh folded = mesh;
    CQxMesh::Tet& t0 = folded.tets[0];
    const Vec3 across =
        folded.nodes[static_cast<size_t>(t0.v[3])] - folded.nodes[static_cast<size_t>(t0.v[0])];
    folded.nodes.push_back(folded.nodes[static_cast<size_t>(t0.mid[0])] + 1.5 * across);
    t0.mid[0] = static_cast<int>(folded.nodes.size()) - 1;
    const QxStatus bad = folded.Validate();
    EXPECT_NE(bad.message.find("inverted (folded curved) tetrahedron: element " + std::to_string(t0.tag)),
              std::string::npos)
        << bad.message;
    std::filesystem::remove(path);
}

TEST(QxMesh, UnreadableFilesAreRefusedWithTheirName)
{
    CQxMesh mesh;
    QxStatus st = ReadGmshMeshFile(TempPath("missing.msh"), mesh);
    EXPECT_EQ(st.code, QxStatusCode::kIoError);
    const std::string path = TempPath("bad.msh");
    const std::pair<const char*, const char*> cases[] = {
        {"hello\n", "is not a Gmsh mesh file"},
        {"$MeshFormat\n2.2 0 8\n$EndMeshFormat\n", "format 4.1 is expected"},
        {"$MeshFormat\n4.1 0 8\n$EndMeshFormat\n$Nodes\n1 2 1 2\n3 1 0 2\n1\n", "cannot read mesh file"},
    };
    for (const auto& [text, expected] : cases)
    {
        std::ofstream(path) << text;
        st = ReadGmshMeshFile(path, mesh);
        EXPECT_FALSE(st.Ok()) << text;
        EXPECT_NE(st.message.find(expected), std::string::npos) << st.message;
    }
    std::filesystem::remove(path);
}

// Two tetrahedra sharing face (1, 2, 3); a triangle of group "Top" on the first.
CQxMesh TwoTets()
{
    CQxMesh m;
    m.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    m.tets.push_back({{0, 1, 2, 3}, {-1, -1, -1, -1, -1, -1}, 1, 11});
    m.tets.push_back({{1, 2, 3, 4}, {-1, -1, -1, -1, -1, -1}, 1, 12});
    if (m.SignedVolume(1) < 0)
        std::swap(m.tets[1].v[0], m.tets[1].v[1]);
    m.tris.push_back({{0, 1, 2}, 5, 21});
    m.bodyNames[1] = "Body";
    m.faceNames[5] = "Top";
    return m;
}

TEST(QxMesh, FaultyElementsAreRefusedNamingTheElement)
{
    ASSERT_TRUE(TwoTets().Validate().Ok());
    struct Case
    {
        const char* what;
        void (*spoil)(CQxMesh&);
        const char* expected;
    };
    const Case cases[] = {
        {"inverted", [](CQxMesh& m) { std::swap(m.tets[1].v[0], m.tets[1].v[1]); },
         "inverted (negative volume) tetrahedron: element 12"},
        {"degenerate",
         [](CQxMesh& m)
         {
             m.nodes[4] = {0.5, 0.5, 0.0};
             m.tets[1].v = {1, 2, 4, 3};
         },
         "element 12"},
        {"duplicated",
         [](CQxMesh& m)
         {
             m.tets.push_back(m.tets[0]);
             m.tets.back().tag = 13;
         },
         "duplicated element 13"},
        {"loose triangle",
         [](CQxMesh& m) {
             m.tris[0].v = {0, 1, 4};
         },
         "triangle 21 of face group \"Top\""},
        {"bad node", [](CQxMesh& m) { m.tets[0].v[2] = 9; }, "element 11"},
    };
    for (const Case& c : cases)
    {
        CQxMesh m = TwoTets();
        c.spoil(m);
        const QxStatus st = m.Validate();
        EXPECT_EQ(st.code, QxStatusCode::kBadMesh) << c.what;
        EXPECT_NE(st.message.find(c.expected), std::string::npos) << c.what << ": " << st.message;
    }
}

TEST(QxMesh, SpaceNumbersSharedEdgesAndFacesOnceAndEliminatesPerfectE)
{
    const CQxMesh m = TwoTets();
    CQxFESpace p1(m, 1, {});
    EXPECT_EQ(p1.EdgeCount(), 9);
    EXPECT_EQ(p1.FaceCount(), 7);
    EXPECT_EQ(p1.UnknownCount(), 9);
    CQxFESpace p2(m, 2, {5});
    EXPECT_EQ(p2.DofCount(), 2 * 9 + 2 * 7);
    EXPECT_EQ(p2.UnknownCount(), 2 * 9 + 2 * 7 - 2 * 3 - 2);
    EXPECT_EQ(p2.FaceTetCount(p2.FindFace({1, 2, 3})), 2);
    EXPECT_EQ(p2.FaceTetCount(p2.FindFace({0, 1, 2})), 1);
    EXPECT_EQ(p2.FindFace({0, 1, 4}), -1);
}
} // namespace
} // namespace qx3d
