// The Halvex kernel loaded as the modeller loads it. Every test checks at its end that no
// kernel body and no handle was left behind.

#include "halvex/KernelLibrary.h"
#include "halvex/NativeKernel.h"

#include "basekit/io/CBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace
{

class KernelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AString error;
        m_Factory = CKernelLibrary::LoadByName("Halvex", error);
        ASSERT_NE(m_Factory, nullptr) << error;
        m_Bodies = m_Factory->GetLiveBodyCount();
        m_Handles = m_Factory->GetLiveHandleCount();
        m_Kernel = m_Factory->CreateNativeKernel(halvex::kInstanceKernel);
        ASSERT_NE(m_Kernel, nullptr);
    }
    void TearDown() override
    {
        if (m_Kernel)
        {
            m_Kernel->Release();
        }
        if (m_Factory)
        {
            EXPECT_EQ(m_Factory->GetLiveBodyCount(), m_Bodies) << "kernel bodies leaked";
            EXPECT_EQ(m_Factory->GetLiveHandleCount(), m_Handles) << "handles leaked";
        }
    }

    // A box of the sizes with its low corner (for positive sizes) at corner.
    IEditableBody* Box(const CPos3D& corner, const CVec3D& size)
    {
        IEditableBody* body = m_Kernel->CreateBox(size.x, size.y, size.z, halvex::kCurrentVersion);
        if (body)
        {
            CPos3D centre = corner + size * 0.5;
            EXPECT_TRUE(m_Kernel->TransformBody(body, CTransf3D::Translation(centre.ToVector()), -1));
        }
        return body;
    }

    template <class T> static void ReleaseAll(std::vector<T*>& list)
    {
        for (T* item : list)
        {
            item->Release();
        }
        list.clear();
    }

    // Gives the faces IDs 100, 101, ... in the kernel's order.
    static void NumberFaces(IEditableBody* body)
    {
        std::vector<IEditableFace*> faces;
        body->GetEditableFaces(faces);
        for (size_t i = 0; i < faces.size(); ++i)
        {
            faces[i]->SetID(static_cast<id::ID>(100 + i));
        }
        ReleaseAll(faces);
    }
    static std::vector<id::ID> FaceIDs(const IBody* body)
    {
        std::vector<IFace*> faces;
        body->GetFaces(faces);
        std::vector<id::ID> ids;
        for (IFace* f : faces)
        {
            ids.push_back(f->GetID());
        }
        ReleaseAll(faces);
        return ids;
    }
    // The position of the vertex with the ID.
    static CPos3D VertexPosition(const IBody* body, id::ID vertexID)
    {
        std::vector<IVertex*> vertices;
        body->GetVertices(vertices);
        CPos3D position(NAN, NAN, NAN);
        for (IVertex* v : vertices)
        {
            if (v->GetID() == vertexID)
            {
                position = v->GetPosition();
            }
        }
        ReleaseAll(vertices);
        return position;
    }

    INativeKernelFactory* m_Factory = nullptr;
    INativeKernel* m_Kernel = nullptr;
    long m_Bodies = 0;
    long m_Handles = 0;
};

} // namespace

TEST_F(KernelTest, BoxHasItsExtentVolumeAndEntities)
{
    IEditableBody* body = Box(CPos3D(1, 0, 0), CVec3D(-3, 2, 1));
    ASSERT_NE(body, nullptr);
    CBox3D box;
    ASSERT_TRUE(body->GetBoundingBox(box));
    EXPECT_NEAR(box.GetMin().x, -2.0, 1e-9);
    EXPECT_NEAR(box.GetMax().x, 1.0, 1e-9);
    EXPECT_NEAR(box.GetMin().y, 0.0, 1e-9);
    EXPECT_NEAR(box.GetMax().z, 1.0, 1e-9);
    EXPECT_NEAR(box.GetVolume(), 6.0, 1e-9);
    TopologyCounts counts = body->GetTopologyCounts();
    EXPECT_EQ(counts.faces, 6);
    EXPECT_EQ(counts.edges, 12);
    EXPECT_EQ(counts.vertices, 8);
    EXPECT_EQ(counts.lumps, 1);
    EXPECT_EQ(counts.coedges, 24);
    EXPECT_EQ(body->GetBodyType(), halvex::kSolidBody);
    EXPECT_TRUE(body->CheckEntities());

    // Every face of the box: area, planar, outward normal.
    std::vector<IFace*> faces;
    body->GetFaces(faces);
    double total = 0.0;
    for (IFace* face : faces)
    {
        double area = 0.0;
        CPos3D centroid, point;
        CVec3D normal;
        ASSERT_TRUE(face->GetAreaProperties(area, centroid));
        ASSERT_TRUE(face->IsPlanar(point, normal));
        total += area;
        // The outward normal points from the box centre to the face centroid.
        CVec3D out = centroid - box.GetCenter();
        EXPECT_GT(out.Dot(normal), 0.0);
        EXPECT_EQ(face->ClassifyPoint(centroid, 1e-6), halvex::kPointIn);
    }
    EXPECT_NEAR(total, 2 * (6 + 3 + 2), 1e-9);
    ReleaseAll(faces);
    halvex::DisposeBody(body);
}

TEST_F(KernelTest, ZeroSizeGivesNoBody)
{
    for (CVec3D size : {CVec3D(0, 1, 1), CVec3D(1, 1e-9, 1), CVec3D(1, 1, -1e-12)})
    {
        EXPECT_EQ(m_Kernel->CreateBox(size.x, size.y, size.z, -1), nullptr);
        EXPECT_FALSE(m_Kernel->GetLastError().empty());
    }
}

TEST_F(KernelTest, FaceIDsSurviveCopyTransformAndBodyFilePositionByPosition)
{
    IEditableBody* body = Box(CPos3D(0, 0, 0), CVec3D(1, 2, 3));
    ASSERT_NE(body, nullptr);
    body->SetID(7);
    NumberFaces(body);
    const std::vector<id::ID> expected = FaceIDs(body);
    ASSERT_EQ(expected, (std::vector<id::ID>{100, 101, 102, 103, 104, 105}));

    IEditableBody* copy = m_Kernel->CopyBody(body, true, -1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetID(), 7);
    EXPECT_EQ(FaceIDs(copy), expected);

    EXPECT_TRUE(
        m_Kernel->TransformBody(copy, CTransf3D::RotationZ(0.3) * CTransf3D::Translation(4, 5, 6), -1));
    EXPECT_EQ(FaceIDs(copy), expected);
    EXPECT_TRUE(m_Kernel->ScaleBody(copy, 2, 3, 4, -1));
    EXPECT_EQ(FaceIDs(copy), expected);

    std::string text;
    ASSERT_TRUE(m_Kernel->WriteBodiesToText({body, copy}, "mm", 0.001, text));
    std::vector<IEditableBody*> read;
    BodyReadResult result = m_Kernel->ReadBodiesFromText(text, read);
    ASSERT_EQ(result.error, io::kNoError) << result.message;
    EXPECT_EQ(result.unitName, "mm");
    EXPECT_DOUBLE_EQ(result.unitFactor, 0.001);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(FaceIDs(read[0]), expected);
    EXPECT_EQ(FaceIDs(read[1]), expected);
    EXPECT_TRUE(m_Kernel->AreBodiesIdentical(read[1], copy, 1e-6));
    EXPECT_FALSE(m_Kernel->AreBodiesIdentical(read[0], copy, 1e-6));

    // The same through a block and a file.
    io::CBlock block("Bodies");
    ASSERT_TRUE(m_Kernel->WriteBodiesToBlock({copy}, block, "mm", 0.001));
    io::CBlock reread("Bodies");
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), reread));
    std::vector<IEditableBody*> fromBlock;
    ASSERT_EQ(m_Kernel->ReadBodiesFromBlock(reread, fromBlock).error, io::kNoError);
    ASSERT_EQ(fromBlock.size(), 1u);
    EXPECT_EQ(FaceIDs(fromBlock[0]), expected);

    for (IEditableBody* b : read)
    {
        halvex::DisposeBody(b);
    }
    halvex::DisposeBody(fromBlock[0]);
    halvex::DisposeBody(copy);
    halvex::DisposeBody(body);
}

TEST_F(KernelTest, TransformsApplyTheLeftFactorFirst)
{
    // A unit box with one vertex at the origin, which gets the ID 77.
    const CTransf3D translate = CTransf3D::Translation(1, 0, 0);
    const CTransf3D rotate = CTransf3D::RotationZ(std::numbers::pi / 2);
    struct Case
    {
        CTransf3D transform;
        CPos3D expected;
    };
    for (const Case& c :
         {Case{translate * rotate, CPos3D(0, 1, 0)}, Case{rotate * translate, CPos3D(1, 0, 0)}})
    {
        IEditableBody* body = Box(CPos3D(0, 0, 0), CVec3D(1, 1, 1));
        ASSERT_NE(body, nullptr);
        std::vector<IEditableVertex*> vertices;
        body->GetEditableVertices(vertices);
        for (IEditableVertex* v : vertices)
        {
            if (v->IsAtPoint(CPos3D(0, 0, 0), 1e-9))
            {
                v->SetID(77);
            }
        }
        ReleaseAll(vertices);
        ASSERT_TRUE(m_Kernel->TransformBody(body, c.transform, -1));
        CPos3D moved = VertexPosition(body, 77);
        EXPECT_NEAR(moved.Distance(c.expected), 0.0, 1e-9) << moved.x << " " << moved.y << " " << moved.z;
        halvex::DisposeBody(body);
    }
}

TEST_F(KernelTest, DamagedBodyFilesAreRefused)
{
    IEditableBody* body = Box(CPos3D(0, 0, 0), CVec3D(1, 1, 1));
    ASSERT_NE(body, nullptr);
    std::string good;
    ASSERT_TRUE(m_Kernel->WriteBodiesToText({body}, "mm", 1.0, good));
    std::string flipped = good;
    flipped[good.size() / 2 + good.size() / 4] ^= 0x10;
    for (const std::string& text : {good.substr(0, good.size() - 10), flipped, std::string("garbage")})
    {
        std::vector<IEditableBody*> read;
        BodyReadResult result = m_Kernel->ReadBodiesFromText(text, read);
        EXPECT_NE(result.error, io::kNoError);
        EXPECT_FALSE(result.message.empty());
        EXPECT_TRUE(read.empty());
    }

    // Through a file, and a missing file.
    std::filesystem::path path = std::filesystem::temp_directory_path() / "halvex_kernel_test.qxb";
    ASSERT_TRUE(m_Kernel->SaveBodiesToFile({body}, path.string(), "cm", 0.01));
    std::vector<IEditableBody*> read;
    BodyReadResult ok = m_Kernel->RestoreBodiesFromFile(path.string(), read);
    EXPECT_EQ(ok.error, io::kNoError);
    EXPECT_EQ(ok.unitName, "cm");
    ASSERT_EQ(read.size(), 1u);
    halvex::DisposeBody(read[0]);
    read.clear();
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    EXPECT_NE(m_Kernel->RestoreBodiesFromFile(path.string(), read).error, io::kNoError);
    std::filesystem::remove(path);
    EXPECT_NE(m_Kernel->RestoreBodiesFromFile(path.string(), read).error, io::kNoError);
    EXPECT_TRUE(read.empty());
    halvex::DisposeBody(body);
}

TEST_F(KernelTest, SubtractCarriesTheBlankIDsAndLeavesNewFacesUnnumbered)
{
    IEditableBody* blank = Box(CPos3D(0, 0, 0), CVec3D(2, 2, 2));
    IEditableBody* tool = Box(CPos3D(1, 1, 1), CVec3D(2, 2, 2));
    ASSERT_TRUE(blank && tool);
    blank->SetID(5);
    NumberFaces(blank);
    IEditableBody* result = m_Kernel->SubtractBodies(tool, blank, -1);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetID(), 5);
    std::vector<id::ID> ids = FaceIDs(result);
    EXPECT_EQ(ids.size(), 9u);
    // Three faces of the blank are cut (kept IDs), three are untouched, three are new.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id::invalidID), 3);
    for (id::ID expected = 100; expected < 106; ++expected)
    {
        EXPECT_EQ(std::count(ids.begin(), ids.end(), expected), 1) << expected;
    }
    // Nothing left: no body.
    IEditableBody* big = Box(CPos3D(-1, -1, -1), CVec3D(5, 5, 5));
    EXPECT_EQ(m_Kernel->SubtractBodies(big, blank, -1), nullptr);
    for (IEditableBody* b : {blank, tool, result, big})
    {
        halvex::DisposeBody(b);
    }
}

TEST_F(KernelTest, EntityQueriesOnAUnitBox)
{
    IEditableBody* body = Box(CPos3D(0, 0, 0), CVec3D(1, 1, 1));
    ASSERT_NE(body, nullptr);
    std::vector<IEdge*> edges;
    body->GetEdges(edges);
    ASSERT_EQ(edges.size(), 12u);
    IEdge* edge = edges[0];
    EXPECT_NEAR(edge->GetLength(), 1.0, 1e-9);
    EXPECT_EQ(edge->GetKind(), halvex::kLineEdge);
    CPos3D start, middle;
    ASSERT_TRUE(edge->EvaluateAt(0.0, start));
    ASSERT_TRUE(edge->EvaluateAt(0.5, middle));
    EXPECT_EQ(edge->ClassifyPoint(start, 1e-6), halvex::kPointOnBoundary);
    EXPECT_EQ(edge->ClassifyPoint(middle, 1e-6), halvex::kPointIn);
    EXPECT_EQ(edge->ClassifyPoint(CPos3D(5, 5, 5), 1e-6), halvex::kPointOff);
    EXPECT_TRUE(edge->IsAtEdgeCenter(middle, 1e-9));
    std::vector<IFace*> faces;
    edge->GetFaces(faces);
    EXPECT_EQ(faces.size(), 2u);
    IFace* clone = faces[0]->Clone();
    EXPECT_TRUE(clone->IsSameEntity(faces[0]));
    EXPECT_FALSE(clone->IsSameEntity(faces[1]));
    EXPECT_EQ(faces[0]->ClassifyPoint(middle, 1e-6), halvex::kPointOnBoundary);
    clone->Release();
    ReleaseAll(faces);
    ReleaseAll(edges);
    // A handle outlives the deleted body safely.
    std::vector<IVertex*> vertices;
    body->GetVertices(vertices);
    halvex::DisposeBody(body);
    EXPECT_EQ(vertices[0]->GetID(), id::invalidID);
    ReleaseAll(vertices);
}
