// The kernel's makers and edits: kind, topology and measures of what they make, the IDs they
// carry, and refusals. Every test checks that no body or handle was left behind.

#include "halvex/KernelLibrary.h"
#include "halvex/NativeKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace
{

constexpr double kPi = std::numbers::pi;

class KernelOperationsTest : public ::testing::Test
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
    }
    void TearDown() override
    {
        m_Kernel->Release();
        EXPECT_EQ(m_Factory->GetLiveBodyCount(), m_Bodies) << "kernel bodies leaked";
        EXPECT_EQ(m_Factory->GetLiveHandleCount(), m_Handles) << "handles leaked";
    }

    // Volume of a solid (through its common part with itself) or area of a sheet.
    double Measure(const IBody* body) const
    {
        if (body->GetBodyType() == halvex::kSolidBody)
        {
            return m_Kernel->GetCommonVolume(body, body);
        }
        std::vector<IFace*> faces;
        body->GetFaces(faces);
        double total = 0.0;
        for (IFace* face : faces)
        {
            double area = 0.0;
            CPos3D centroid;
            face->GetAreaProperties(area, centroid);
            total += area;
            face->Release();
        }
        return total;
    }
    static void Number(IEditableBody* body, id::ID first)
    {
        std::vector<IEditableFace*> faces;
        std::vector<IEditableEdge*> edges;
        body->GetEditableFaces(faces);
        body->GetEditableEdges(edges);
        for (IEditableFace* f : faces)
        {
            f->SetID(first++);
            f->Release();
        }
        for (IEditableEdge* e : edges)
        {
            e->SetID(first++);
            e->Release();
        }
    }
    static std::vector<id::ID> FaceIDs(const IBody* body)
    {
        std::vector<IFace*> faces;
        body->GetFaces(faces);
        std::vector<id::ID> ids;
        for (IFace* f : faces)
        {
            ids.push_back(f->GetID());
            f->Release();
        }
        return ids;
    }

    INativeKernelFactory* m_Factory = nullptr;
    INativeKernel* m_Kernel = nullptr;
    long m_Bodies = 0;
    long m_Handles = 0;
};

} // namespace

TEST_F(KernelOperationsTest, MakersGiveTheirKindTopologyAndMeasure)
{
    struct Case
    {
        const char* what;
        std::function<IEditableBody*(INativeKernel&)> make;
        int kind;
        int faces;
        double measure;
    };
    const Case cases[] = {
        {"cylinder", [](INativeKernel& k) { return k.MakeCylinder(2, 3, -1); }, halvex::kSolidBody, 3,
         kPi * 4 * 3},
        {"cone", [](INativeKernel& k) { return k.MakeCone(2, 1, 3, -1); }, halvex::kSolidBody, 3,
         kPi * 3 * (4 + 2 + 1) / 3},
        {"sphere", [](INativeKernel& k) { return k.MakeSphere(2, -1); }, halvex::kSolidBody, 1,
         4 * kPi * 8 / 3},
        {"torus", [](INativeKernel& k) { return k.MakeTorus(3, 1, -1); }, halvex::kSolidBody, 1,
         2 * kPi * kPi * 3},
        {"rectangle", [](INativeKernel& k) { return k.MakeRectangle(2, -3, -1); }, halvex::kSheetBody, 1, 6},
        {"hexagon", [](INativeKernel& k) { return k.MakeRegularPolygon(1, 6, -1); }, halvex::kSheetBody, 1,
         3 * std::sqrt(3.0) / 2},
        {"polyline",
         [](INativeKernel& k) {
             return k.MakeWireBody({CPos3D(0, 0, 0), CPos3D(1, 0, 0), CPos3D(1, 1, 0)}, false, -1);
         },
         halvex::kWireBody, 0, 0},
    };
    for (const Case& c : cases)
    {
        IEditableBody* body = c.make(*m_Kernel);
        ASSERT_NE(body, nullptr) << c.what << ": " << m_Kernel->GetLastError();
        EXPECT_EQ(body->GetBodyType(), c.kind) << c.what;
        EXPECT_EQ(body->GetTopologyCounts().faces, c.faces) << c.what;
        EXPECT_NEAR(Measure(body), c.measure, 1e-6 * std::max(1.0, c.measure)) << c.what;
        EXPECT_TRUE(body->CheckEntities()) << c.what;
        halvex::DisposeBody(body);
    }
    // Sizes out of range make nothing.
    EXPECT_EQ(m_Kernel->MakeCylinder(0, 1, -1), nullptr);
    EXPECT_EQ(m_Kernel->MakeCone(1, 1, 1, -1), nullptr);
    EXPECT_EQ(m_Kernel->MakeTorus(1, 2, -1), nullptr);
    EXPECT_EQ(m_Kernel->MakeRegularPolygon(1, 2, -1), nullptr);
    EXPECT_EQ(m_Kernel->MakeWireBody({CPos3D(0, 0, 0)}, false, -1), nullptr);
}

TEST_F(KernelOperationsTest, SheetsBecomeSolids)
{
    IEditableBody* rectangle = m_Kernel->MakeRectangle(2, 3, -1);
    IEditableBody* thick = m_Kernel->ThickenSheet(rectangle, 0.5, -1);
    ASSERT_NE(thick, nullptr) << m_Kernel->GetLastError();
    EXPECT_EQ(thick->GetBodyType(), halvex::kSolidBody);
    EXPECT_NEAR(Measure(thick), 3.0, 1e-9);
    IEditableBody* swept = m_Kernel->SweepProfileAlongVector(rectangle, CVec3D(0, 0, 2), -1);
    ASSERT_NE(swept, nullptr);
    EXPECT_NEAR(Measure(swept), 12.0, 1e-9);
    // A rectangle from x = 1 to 3 turned fully about the Y axis: a ring.
    IEditableBody* ring = m_Kernel->MakeRectangle(2, 2, -1);
    ASSERT_TRUE(
        m_Kernel->TransformBody(ring, CTransf3D::RotationX(kPi / 2) * CTransf3D::Translation(2, 0, 0), -1));
    IEditableBody* revolved =
        m_Kernel->SweepProfileAroundAxis(ring, CPos3D(0, 0, 0), CVec3D(0, 0, 1), 2 * kPi, -1);
    ASSERT_NE(revolved, nullptr) << m_Kernel->GetLastError();
    EXPECT_NEAR(Measure(revolved), kPi * (9 - 1) * 2, 1e-6);
    IEditableBody* square = m_Kernel->MakeWireBody(
        {CPos3D(0, 0, 0), CPos3D(1, 0, 0), CPos3D(1, 1, 0), CPos3D(0, 1, 0)}, true, -1);
    IEditableBody* covered = m_Kernel->CoverBody(square, -1);
    ASSERT_NE(covered, nullptr);
    EXPECT_EQ(covered->GetBodyType(), halvex::kSheetBody);
    EXPECT_NEAR(Measure(covered), 1.0, 1e-12);
    for (IEditableBody* b : {rectangle, thick, swept, ring, revolved, square, covered})
    {
        halvex::DisposeBody(b);
    }
}

TEST_F(KernelOperationsTest, EditsCarryTheIDsOfWhatTheyKeep)
{
    IEditableBody* box = m_Kernel->CreateBox(2, 2, 2, -1);
    box->SetID(50);
    Number(box, 100); // faces 100..105, edges 106..117
    // Mirror: every ID kept, the volume too.
    IEditableBody* mirrored = m_Kernel->CopyBody(box, true, -1);
    ASSERT_TRUE(m_Kernel->MirrorBody(mirrored, CPos3D(5, 0, 0), CVec3D(1, 0, 0), -1));
    std::vector<id::ID> ids = FaceIDs(mirrored);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<id::ID>{100, 101, 102, 103, 104, 105}));
    CBox3D extent;
    ASSERT_TRUE(mirrored->GetBoundingBox(extent));
    EXPECT_NEAR(extent.GetMin().x, 9.0, 1e-9);
    // Fillet of one edge: the six faces keep their IDs, the new round face has none.
    IEditableBody* rounded = m_Kernel->FilletEdges(box, {106}, 0.25, -1);
    ASSERT_NE(rounded, nullptr) << m_Kernel->GetLastError();
    EXPECT_EQ(rounded->GetID(), 50);
    ids = FaceIDs(rounded);
    EXPECT_EQ(ids.size(), 7u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id::invalidID), 1);
    IEditableBody* beveled = m_Kernel->ChamferEdges(box, {106, 107}, 0.25, -1);
    ASSERT_NE(beveled, nullptr) << m_Kernel->GetLastError();
    EXPECT_EQ(FaceIDs(beveled).size(), 8u);
    EXPECT_EQ(m_Kernel->FilletEdges(box, {9999}, 0.25, -1), nullptr);
    // Intersect and unite.
    IEditableBody* other = m_Kernel->CreateBox(2, 2, 2, -1);
    ASSERT_TRUE(m_Kernel->TransformBody(other, CTransf3D::Translation(1, 0, 0), -1));
    IEditableBody* common = m_Kernel->IntersectBodies(box, other, -1);
    ASSERT_NE(common, nullptr);
    EXPECT_NEAR(Measure(common), 4.0, 1e-9);
    EXPECT_EQ(common->GetID(), 50);
    IEditableBody* all = m_Kernel->UniteBodyList({box, other, mirrored}, -1);
    ASSERT_NE(all, nullptr);
    EXPECT_NEAR(Measure(all), 12.0 + 8.0, 1e-9);
    std::vector<IEditableBody*> lumps;
    ASSERT_TRUE(m_Kernel->SeparateLumps(all, lumps, -1));
    ASSERT_EQ(lumps.size(), 2u);
    EXPECT_EQ(lumps[0]->GetID(), 50);
    EXPECT_TRUE(m_Kernel->HealBody(lumps[0], -1));
    for (IEditableBody* b : {box, mirrored, rounded, beveled, other, common, all, lumps[0], lumps[1]})
    {
        halvex::DisposeBody(b);
    }
}

TEST_F(KernelOperationsTest, StitchAndBodyFromFace)
{
    // Two squares sharing an edge stitch into one sheet, keeping their face IDs.
    IEditableBody* left = m_Kernel->MakeRectangle(1, 1, -1);
    IEditableBody* right = m_Kernel->MakeRectangle(1, 1, -1);
    ASSERT_TRUE(m_Kernel->TransformBody(right, CTransf3D::Translation(1, 0, 0), -1));
    Number(left, 10);
    Number(right, 20);
    IEditableBody* sheet = m_Kernel->StitchBodies({left, right}, 1e-6, -1);
    ASSERT_NE(sheet, nullptr) << m_Kernel->GetLastError();
    std::vector<id::ID> ids = FaceIDs(sheet);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<id::ID>{10, 20}));
    EXPECT_EQ(sheet->GetTopologyCounts().edges, 7);
    std::vector<IFace*> faces;
    sheet->GetFaces(faces);
    IEditableBody* single = m_Kernel->MakeBodyFromFace(faces[0], -1);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(FaceIDs(single), (std::vector<id::ID>{faces[0]->GetID()}));
    EXPECT_EQ(single->GetBodyType(), halvex::kSheetBody);
    for (IFace* f : faces)
    {
        f->Release();
    }
    for (IEditableBody* b : {left, right, sheet, single})
    {
        halvex::DisposeBody(b);
    }
}

TEST_F(KernelOperationsTest, LoopsAndDisplayPolylines)
{
    IEditableBody* cylinder = m_Kernel->MakeCylinder(2, 3, -1);
    std::vector<IFace*> faces;
    cylinder->GetFaces(faces);
    for (IFace* face : faces)
    {
        CPos3D point;
        CVec3D normal;
        if (!face->IsPlanar(point, normal))
        {
            continue;
        }
        // A cap: one loop of one circular edge, drawn as points on the circle.
        std::vector<std::vector<IEdge*>> loops;
        face->GetLoopEdges(loops);
        ASSERT_EQ(loops.size(), 1u);
        ASSERT_EQ(loops[0].size(), 1u);
        std::vector<CPos3D> points;
        ASSERT_TRUE(loops[0][0]->GetDisplayPolyline(points, 0.01));
        EXPECT_GT(points.size(), 10u);
        for (const CPos3D& p : points)
        {
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
        }
        std::vector<std::vector<CPos3D>> polylines;
        face->GetDisplayPolylines(polylines, 0.01);
        EXPECT_EQ(polylines.size(), 1u);
        loops[0][0]->Release();
    }
    for (IFace* face : faces)
    {
        face->Release();
    }
    // A box face runs round four edges.
    IEditableBody* box = m_Kernel->CreateBox(1, 1, 1, -1);
    box->GetFaces(faces = {});
    std::vector<std::vector<IEdge*>> loops;
    faces[0]->GetLoopEdges(loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
    for (IEdge* edge : loops[0])
    {
        edge->Release();
    }
    for (IFace* face : faces)
    {
        face->Release();
    }
    halvex::DisposeBody(cylinder);
    halvex::DisposeBody(box);
}
