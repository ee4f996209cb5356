// A WR90 waveguide section built by the modeller: the queries the design data runs on it.

#include "support/GeometryTestSupport.h"

#include "geomkernel/IInterrogationManager.h"

#include <gtest/gtest.h>

namespace
{

class WaveguideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Manager);
        m_Part = AddBox(*m_Manager, "WR90", CPos3D(0, 0, 0), CVec3D(22.86, 10.16, 50));
        ASSERT_NE(m_Part, id::invalidID);
        m_Query = m_Manager->GetInterrogationManager(nullptr);
        ASSERT_NE(m_Query, nullptr);
        std::vector<id::ID> faces;
        ASSERT_TRUE(m_Query->GetAllFacesOfBody(m_Part, faces));
        ASSERT_EQ(faces.size(), 6u);
        // The end faces by their normals; the side walls are the others.
        for (id::ID face : faces)
        {
            double area = 0.0, perimeter = 0.0;
            bool planar = false;
            CVec3D normal;
            ASSERT_TRUE(m_Query->FaceProperties(face, area, perimeter, planar, normal));
            if (normal.z < -0.5)
            {
                m_Start = face;
            }
            else if (normal.z > 0.5)
            {
                m_End = face;
            }
            else
            {
                m_Walls.push_back(face);
            }
        }
        ASSERT_NE(m_Start, id::invalidID);
        ASSERT_NE(m_End, id::invalidID);
    }

    ManagerPtr m_Manager = MakeManager();
    IInterrogationManager* m_Query = nullptr;
    id::ID m_Part = id::invalidID;
    id::ID m_Start = id::invalidID;
    id::ID m_End = id::invalidID;
    std::vector<id::ID> m_Walls;
};

} // namespace

TEST_F(WaveguideTest, ModelBoxAndEndFaces)
{
    CBox3D box;
    ASSERT_TRUE(m_Manager->GetMainInstance()->GetModelBoundingBox(box));
    EXPECT_NEAR(box.GetMin().Distance(CPos3D(0, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(box.GetMax().Distance(CPos3D(22.86, 10.16, 50)), 0.0, 1e-9);
    for (id::ID face : {m_Start, m_End})
    {
        double area = 0.0, perimeter = 0.0;
        bool planar = false;
        CVec3D normal;
        ASSERT_TRUE(m_Query->FaceProperties(face, area, perimeter, planar, normal));
        EXPECT_NEAR(area, 232.2576, 1e-9);
        EXPECT_NEAR(perimeter, 2 * (22.86 + 10.16), 1e-9);
        EXPECT_TRUE(planar);
        EXPECT_NEAR(std::abs(normal.z), 1.0, 1e-12);
        CPos3D center;
        ASSERT_TRUE(m_Query->GetFaceCenterOfPlanarFace(face, center));
        EXPECT_NEAR(center.x, 11.43, 1e-9);
    }
    double area = 0.0, perimeter = 0.0;
    bool planar = true;
    CVec3D normal;
    EXPECT_FALSE(m_Query->FaceProperties(424242, area, perimeter, planar, normal));
}

TEST_F(WaveguideTest, PointsAgainstTheStartFace)
{
    struct Case
    {
        const char* what;
        id::ID face;
        CPos3D point;
        int expected;
    };
    const Case cases[] = {
        {"interior", m_Start, CPos3D(11.43, 5.08, 0), IInterrogationManager::kFaceInterior},
        {"on an edge", m_Start, CPos3D(11.43, 0, 0), IInterrogationManager::kFaceBoundary},
        {"at a corner", m_Start, CPos3D(22.86, 10.16, 0), IInterrogationManager::kFaceBoundary},
        {"off the face", m_Start, CPos3D(11.43, 5.08, 1), IInterrogationManager::kOutside},
        {"in the plane, beyond the face", m_Start, CPos3D(30, 5, 0), IInterrogationManager::kOutside},
        {"unknown face", 424242, CPos3D(11.43, 5.08, 0), IInterrogationManager::kNotFound},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Query->WhereInFace(c.face, c.point, 1e-6), c.expected) << c.what;
    }
    std::vector<id::ID> edges;
    ASSERT_TRUE(m_Query->GetAllEdgesOfFace(m_Start, edges));
    ASSERT_EQ(edges.size(), 4u);
    CPos3D start, middle;
    ASSERT_TRUE(m_Query->Get3DCoordinateByTOnEdge(edges[0], 0.0, start));
    ASSERT_TRUE(m_Query->Get3DCoordinateByTOnEdge(edges[0], 0.5, middle));
    EXPECT_EQ(m_Query->WhereInEdge(edges[0], start), IInterrogationManager::kEdgeEnd);
    EXPECT_EQ(m_Query->WhereInEdge(edges[0], middle), IInterrogationManager::kEdgeInterior);
    EXPECT_EQ(m_Query->WhereInEdge(edges[0], CPos3D(-5, -5, -5)), IInterrogationManager::kOutside);
    EXPECT_EQ(m_Query->WhereInEdge(424242, middle), IInterrogationManager::kNotFound);
}

TEST_F(WaveguideTest, FacePairs)
{
    EXPECT_FALSE(m_Query->DoFaceOverlaping(m_Start, m_End, 1e-6));
    EXPECT_TRUE(m_Query->DoFaceOverlaping(m_Start, m_Start, 1e-6));
    EXPECT_FALSE(m_Query->AreFacesTouching(m_Start, m_End));
    EXPECT_TRUE(m_Query->AreFacesTouching(m_Start, m_Walls[0]));
    EXPECT_TRUE(m_Query->DoesFace1ContainsFace2(m_Start, m_Start));
    EXPECT_FALSE(m_Query->DoesFace1ContainsFace2(m_Start, m_End));
    std::vector<id::ID> onWall, onStart;
    EXPECT_TRUE(m_Query->FindEdgesOfFace1OnFace2(m_Start, m_Walls[0], onWall, onStart, 1e-6));
    EXPECT_EQ(onWall.size(), 1u);
    EXPECT_EQ(onStart, onWall);
    // Unknown IDs map to the invalid ID and answer no.
    EXPECT_EQ(m_Manager->GetBodyOfFace(424242), id::invalidID);
    EXPECT_EQ(m_Manager->GetBodyOfFace(m_Start), m_Part);
    EXPECT_EQ(m_Manager->FindPart(424242), nullptr);
    EXPECT_FALSE(m_Query->DoFaceOverlaping(m_Start, 424242, 1e-6));
    EXPECT_LT(m_Query->GetEdgeClearance(424242, 424243), 0.0);
}
