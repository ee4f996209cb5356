// Carrying IDs from an old wire or one-face sheet to a body rebuilt from it.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/MapWireBodyIDs.h"
#include "geometrycore/OperationIdentityTranslationEvaluationContext.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

namespace
{

class WireBodyIDTranslationTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Kernel = m_Manager->GetMainInstance()->GetNativeKernel(); }
    void TearDown() override
    {
        for (IEditableBody* body : m_Bodies)
        {
            halvex::DisposeBody(body);
        }
    }
    // The body, its faces, edges and vertices numbered from first on in the kernel's order.
    IEditableBody* Numbered(IEditableBody* body, id::ID first)
    {
        EXPECT_NE(body, nullptr);
        m_Bodies.push_back(body);
        body->SetID(first++);
        std::vector<IEditableFace*> faces;
        std::vector<IEditableEdge*> edges;
        std::vector<IEditableVertex*> vertices;
        body->GetEditableFaces(faces);
        body->GetEditableEdges(edges);
        body->GetEditableVertices(vertices);
        auto number = [&first](auto& list)
        {
            for (auto* entity : list)
            {
                entity->SetID(first++);
                entity->Release();
            }
        };
        number(faces);
        number(edges);
        number(vertices);
        return body;
    }
    static std::vector<id::ID> IDsOf(const IBody& body, bool edges)
    {
        std::vector<id::ID> ids;
        if (edges)
        {
            std::vector<IEdge*> list;
            body.GetEdges(list);
            for (IEdge* e : list)
            {
                ids.push_back(e->GetID());
                e->Release();
            }
        }
        else
        {
            std::vector<IVertex*> list;
            body.GetVertices(list);
            for (IVertex* v : list)
            {
                ids.push_back(v->GetID());
                v->Release();
            }
        }
        return ids;
    }
    IEditableBody* Wire(const CPos3D& last)
    {
        return m_Kernel->MakeWireBody({CPos3D(0, 0, 0), CPos3D(1, 0, 0), last}, false,
                                      halvex::kCurrentVersion);
    }

    ManagerPtr m_Manager = MakeManager();
    INativeKernel* m_Kernel = nullptr;
    std::vector<IEditableBody*> m_Bodies;
};

} // namespace

TEST_F(WireBodyIDTranslationTest, AnUnchangedWireMapsEveryEdgeAndVertex)
{
    const IBody* oldBody = Numbered(Wire(CPos3D(1, 1, 0)), 100);
    const IBody* newBody = Numbered(Wire(CPos3D(1, 1, 0)), 500);
    CGeometry3DIDMap map(false);
    diag::AssertionCapture capture;
    EXPECT_TRUE(MapWireBodyIDs(oldBody, newBody, &map));
    EXPECT_TRUE(capture.Empty());
    EXPECT_EQ(map.GetNewPartID(100), 500);
    const std::vector<id::ID> oldEdges = IDsOf(*oldBody, true), newEdges = IDsOf(*newBody, true);
    ASSERT_EQ(oldEdges.size(), 2u);
    for (size_t i = 0; i < oldEdges.size(); ++i)
    {
        EXPECT_EQ(map.GetNewEdgeID(oldEdges[i]), newEdges[i]);
    }
    const std::vector<id::ID> oldVertices = IDsOf(*oldBody, false), newVertices = IDsOf(*newBody, false);
    ASSERT_EQ(oldVertices.size(), 3u);
    for (size_t i = 0; i < oldVertices.size(); ++i)
    {
        EXPECT_EQ(map.GetNewVertexID(oldVertices[i]), newVertices[i]);
    }
}

TEST_F(WireBodyIDTranslationTest, AMovedVertexMatchesWithinTheLooseTolerance)
{
    struct Case
    {
        double shift;
        bool vertexMatched;
    };
    for (const Case& c : {Case{5e-5, true}, Case{2e-4, false}})
    {
        const IBody* oldBody = Numbered(Wire(CPos3D(1, 1, 0)), 100);
        const IBody* newBody = Numbered(Wire(CPos3D(1, 1 + c.shift, 0)), 500);
        CGeometry3DIDMap map(false);
        diag::AssertionCapture capture;
        EXPECT_TRUE(MapWireBodyIDs(oldBody, newBody, &map));
        // The edge to the moved vertex finds no partner.
        EXPECT_TRUE(capture.Contains("oldEdges.empty()")) << c.shift;
        EXPECT_FALSE(capture.Contains("oldVers.size() <= 1")) << c.shift;
        const std::vector<id::ID> oldVertices = IDsOf(*oldBody, false), newVertices = IDsOf(*newBody, false);
        // Kernel order: the moved vertex is the last.
        EXPECT_EQ(map.GetNewVertexID(oldVertices[0]), newVertices[0]);
        EXPECT_EQ(map.GetNewVertexID(oldVertices[2]), c.vertexMatched ? newVertices[2] : id::invalidID)
            << c.shift;
    }
    // Two vertices left over raise the assertion.
    const IBody* oldBody = Numbered(Wire(CPos3D(1, 1, 0)), 100);
    const IBody* newBody =
        Numbered(m_Kernel->MakeWireBody({CPos3D(0, 0, 0), CPos3D(1, 0.001, 0), CPos3D(1, 1.001, 0)}, false,
                                        halvex::kCurrentVersion),
                 500);
    CGeometry3DIDMap map(false);
    diag::AssertionCapture capture;
    EXPECT_TRUE(MapWireBodyIDs(oldBody, newBody, &map));
    EXPECT_TRUE(capture.Contains("oldVers.size() <= 1"));
}

TEST_F(WireBodyIDTranslationTest, ACircleRebuiltAsFourLinesMapsOneToManyAscending)
{
    // A disc bounded by one circle (the bottom face of a cylinder) and the square inscribed in
    // the circle, its first corner where the circle's seam vertex lies.
    IEditableBody* cylinder = m_Kernel->MakeCylinder(2.0, 1.0, halvex::kCurrentVersion);
    ASSERT_NE(cylinder, nullptr);
    m_Bodies.push_back(cylinder);
    std::vector<IFace*> faces;
    cylinder->GetFaces(faces);
    IEditableBody* disc = nullptr;
    for (IFace* face : faces)
    {
        CPos3D point;
        CVec3D normal;
        if (!disc && face->IsPlanar(point, normal) && std::abs(point.z) < 1e-9)
        {
            disc = m_Kernel->MakeBodyFromFace(face, halvex::kCurrentVersion);
        }
        face->Release();
    }
    const IBody* oldBody = Numbered(disc, 100);
    const IBody* newBody = Numbered(m_Kernel->MakeRegularPolygon(2.0, 4, halvex::kCurrentVersion), 500);
    ASSERT_EQ(IDsOf(*oldBody, true).size(), 1u);
    CGeometry3DIDMap map(false);
    diag::AssertionCapture capture;
    EXPECT_TRUE(MapWireBodyIDs(oldBody, newBody, &map));
    EXPECT_TRUE(capture.Empty());
    EXPECT_EQ(map.GetNewFaceID(101), 501);
    std::vector<id::ID> pieces;
    ASSERT_TRUE(map.GetNewEdgeIDs(pieces, IDsOf(*oldBody, true).front()));
    std::vector<id::ID> expected = IDsOf(*newBody, true);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pieces, expected);
    EXPECT_TRUE(map.HasOne2ManyIDs(IGeometry3DIDMap::kEdgeEntity));
}

TEST_F(WireBodyIDTranslationTest, BodiesOfSeveralFacesOrNoneOnlyMapTheBody)
{
    const IBody* oldBody = Numbered(m_Kernel->CreateBox(1, 1, 1, halvex::kCurrentVersion), 100);
    const IBody* newBody = Numbered(m_Kernel->CreateBox(1, 1, 1, halvex::kCurrentVersion), 500);
    CGeometry3DIDMap map(false);
    EXPECT_FALSE(MapWireBodyIDs(oldBody, newBody, &map));
    EXPECT_EQ(map.GetNewPartID(100), 500);
    EXPECT_EQ(map.GetNewFaceID(101), id::invalidID);
    {
        diag::AssertionCapture capture;
        EXPECT_FALSE(MapWireBodyIDs(nullptr, newBody, &map));
        EXPECT_FALSE(MapWireBodyIDs(oldBody, newBody, nullptr));
        EXPECT_TRUE(capture.Contains("oldBody"));
        EXPECT_TRUE(capture.Contains("idMap"));
    }
    // An empty one-to-many list records nothing.
    map.SetNewEdgeIDs(7, {});
    EXPECT_FALSE(map.HasOne2ManyIDs(IGeometry3DIDMap::kEdgeEntity));
}

TEST(OperationIdentityTranslationContext, KeepsItsOwnCopyOfTheTable)
{
    OperationIdentityTranslationHelper first, second;
    OperationIdentityTranslationEvaluationContext::TranslationTable table{{7, &first}, {9, &second}};
    OperationIdentityTranslationEvaluationContext context(table, nullptr, false, true);
    table.erase(7);
    OperationIdentityTranslationEvaluationContext::TranslationTable out{{1, nullptr}};
    context.GetTranslationTable(out);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(out.at(7), &first);
    EXPECT_TRUE(context.IsKernelUpgrade());
    EXPECT_FALSE(context.RecordsEditedOperations());
}
