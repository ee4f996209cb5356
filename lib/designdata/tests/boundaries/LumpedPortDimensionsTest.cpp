#include "QuexBoundaryTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/boundaries/LumpedPortDimensions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qxtest;
using namespace lumpedport;

namespace
{

// Planar faces bounded by edges; an edge is a segment (or, when not straight, an arc through
// the same end points). Units: mm.
class PolyModel : public IGeometryManager, public IEdgeFaceInterrogation
{
public:
    struct Edge
    {
        CPos3D a, b;
        bool straight = true;
    };
    // A face from its corner points (edges between consecutive corners), ids from firstEdge.
    void AddFace(id::ID faceID, const std::vector<CPos3D>& corners, id::ID firstEdge,
                 bool firstStraight = true)
    {
        std::vector<id::ID>& edges = m_Faces[faceID];
        for (size_t i = 0; i < corners.size(); ++i)
        {
            const id::ID e = firstEdge + static_cast<id::ID>(i);
            m_Edges[e] = {corners[i], corners[(i + 1) % corners.size()], i != 0 || firstStraight};
            edges.push_back(e);
        }
    }
    void AddEdge(id::ID edgeID, const CPos3D& a, const CPos3D& b) { m_Edges[edgeID] = {a, b, true}; }

    // IGeometryManager: every face and edge belongs to body 1.
    const IPart* FindPart(id::ID) const override { return nullptr; }
    id::ID GetBodyOfFace(id::ID f) const override { return m_Faces.count(f) ? 1 : id::invalidID; }
    id::ID GetBodyOfEdge(id::ID e) const override { return m_Edges.count(e) ? 1 : id::invalidID; }
    id::ID GetBodyOfVertex(id::ID) const override { return id::invalidID; }
    IInterrogationManager* GetInterrogationManager(const VariableValues*) const override
    {
        return const_cast<PolyModel*>(this);
    }
    double GetModelTolerance(const VariableValues*) const override { return 1e-6; }
    // IInterrogationManager
    void GetAllFacesOfBody(id::ID, std::vector<id::ID>& faces) const override
    {
        for (const auto& f : m_Faces)
            faces.push_back(f.first);
    }
    bool DoFaceOverlaping(id::ID, id::ID, double) const override { return false; }
    bool AreFacesTouching(id::ID, id::ID) const override { return false; }
    // IEdgeFaceInterrogation
    bool DoesFace1ContainsFace2(id::ID, id::ID) const override { return false; }
    double GetEdgeClearance(id::ID, id::ID) const override { return 1.0; }
    bool FindEdgesOfFace1OnFace2(id::ID, id::ID, std::vector<id::ID>&, std::vector<id::ID>&,
                                 double) const override
    {
        return false;
    }
    bool FaceProperties(id::ID faceID, double& area, double&, bool&, CPos3D&) const override
    {
        auto it = m_Faces.find(faceID);
        if (it == m_Faces.end())
            return false;
        CVec3D sum;
        for (id::ID e : it->second)
        {
            const Edge& edge = m_Edges.at(e);
            sum += CVec3D(edge.a.x, edge.a.y, edge.a.z).Cross(CVec3D(edge.b.x, edge.b.y, edge.b.z));
        }
        area = sum.Length() / 2;
        return true;
    }
    bool EdgeProperties(id::ID e, bool& straight) const override
    {
        auto it = m_Edges.find(e);
        straight = it != m_Edges.end() && it->second.straight;
        return it != m_Edges.end();
    }
    void GetAllEdgesOfFace(id::ID f, std::vector<id::ID>& edges) const override
    {
        auto it = m_Faces.find(f);
        if (it != m_Faces.end())
            edges = it->second;
    }
    bool Get3DCoordinateByTOnEdge(id::ID e, double t, CPos3D& p) const override
    {
        auto it = m_Edges.find(e);
        if (it == m_Edges.end())
            return false;
        p = it->second.a + (it->second.b - it->second.a) * t;
        return true;
    }
    int WhereInEdge(id::ID e, const CPos3D& p) const override
    {
        auto it = m_Edges.find(e);
        if (it == m_Edges.end())
            return 1;
        const CPos3D& a = it->second.a;
        const CPos3D& b = it->second.b;
        if ((p - a).Length() < 1e-6 || (p - b).Length() < 1e-6)
            return 4;
        const double len = (b - a).Length();
        return std::fabs((p - a).Length() + (b - p).Length() - len) < 1e-9 ? 2 : 0;
    }
    int WhereInFace(id::ID f, const CPos3D& p, double) const override
    {
        auto it = m_Faces.find(f);
        if (it == m_Faces.end())
            return 1;
        for (id::ID e : it->second)
            if (WhereInEdge(e, p) == 2 || WhereInEdge(e, p) == 4)
                return 8;
        return 0;
    }
    int GetModelLengthUnits() const override { return Units::kMm; }

private:
    std::map<id::ID, std::vector<id::ID>> m_Faces;
    std::map<id::ID, Edge> m_Edges;
};

class LumpedPort : public CQxPortBase
{
public:
    int GetBoundaryType() const override { return boundarykind::kLumpedPort; }
    bool IsExcitation() const override { return true; }
    std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<LumpedPort>(); }
    void CopyFrom(const CBoundData&) override {}
    bool IsEqual(const CBoundData&) const override { return false; }
    void SetDefaults() override {}
    bool GetModeIntLine(int, CPos3D& start, CPos3D& end) const override
    {
        start = m_Start;
        end = m_End;
        return m_HasLine;
    }
    bool m_HasLine = false;
    CPos3D m_Start, m_End;
};

class DimensionsFixture : public ::testing::Test
{
protected:
    DimensionsFixture() : mgr(&model, &materials) {}

    LumpedPort* AddPort(id::ID face, const AString& name = "P1")
    {
        return static_cast<LumpedPort*>(
            mgr.AddData(std::make_unique<LumpedPort>(), name, {face})->GetBoundData());
    }

    PolyModel model;
    CMaterialDefinitionMgr materials;
    TestQuexMgr mgr;
};

TEST_F(DimensionsFixture, RectangleTest)
{
    const double h = std::sqrt(0.5);
    model.AddFace(1, {{0, 0, 0}, {2, 0, 0}, {2, 5, 0}, {0, 5, 0}}, 10);
    model.AddFace(2, {{0, 0, 0}, {h, h, 0}, {0, 2 * h, 0}, {-h, h, 0}}, 20);   // rotated square
    model.AddFace(3, {{0, 0, 0}, {4, 0, 0}, {3, 2, 0}, {1, 2, 0}}, 30);        // trapezoid
    model.AddFace(4, {{0, 0, 0}, {2, 0, 0}, {2, 5, 0}, {0, 5, 0}}, 40, false); // arc edge
    const struct
    {
        id::ID face;
        bool ok;
        double area;
    } cases[] = {{1, true, 1e-5}, {2, true, 1e-6}, {3, false, 0}, {4, false, 0}};
    for (const auto& c : cases)
    {
        CBoundary* b = mgr.AddData(std::make_unique<LumpedPort>(), AString::Fmt("P%d", c.face), {c.face});
        double area = 0;
        id::ID face = id::invalidID;
        EXPECT_EQ(GetRectangularFaceArea(mgr, b->GetID(), nullptr, area, face), c.ok) << c.face;
        if (c.ok)
        {
            EXPECT_NEAR(area, c.area, c.area * 1e-9) << c.face;
            EXPECT_EQ(face, c.face);
        }
    }
}

TEST_F(DimensionsFixture, ModalAndTerminalMeasurements)
{
    model.AddFace(1, {{0, 0, 0}, {2, 0, 0}, {2, 5, 0}, {0, 5, 0}}, 10);
    LumpedPort* modal = AddPort(1);
    modal->m_HasLine = true;
    modal->m_Start = {0.001, 0, 0};
    modal->m_End = {0.001, 0.002, 0};
    double length = 0, width = 0;
    ASSERT_TRUE(
        GetLumpedPortDimensions(mgr, nullptr, mgr.GetBoundaryByName("P1")->GetID(), true, length, width));
    EXPECT_NEAR(length, 0.002, 1e-12);
    EXPECT_NEAR(width, 0.005, 1e-12);

    // No integration line: not measured, no map entry.
    modal->m_HasLine = false;
    DimensionMap map{{99, {1, 1}}};
    ComputeLumpedPortDimensions(mgr, nullptr, true, map);
    EXPECT_TRUE(map.empty());

    // Terminal on the sheet's bottom edge (2 mm), then a conductor face touching along it.
    model.AddEdge(50, {0, 0, 0}, {2, 0, 0});
    auto edgeTerminal = std::make_unique<CEntityIDList>();
    edgeTerminal->AddEdge(50);
    auto owned = std::make_unique<CBoundary>(std::make_unique<CTerminalDataBase>(), std::move(edgeTerminal));
    owned->SetName("T1");
    CBoundary* t = mgr.AddBoundary(std::move(owned), nullptr);
    modal->SetTerminalID(t->GetID(), -1);
    ASSERT_TRUE(
        GetLumpedPortDimensions(mgr, nullptr, mgr.GetBoundaryByName("P1")->GetID(), false, length, width));
    EXPECT_NEAR(width, 0.002, 1e-12);
    EXPECT_NEAR(length, 0.005, 1e-12);

    model.AddFace(60, {{-1, 0, 0}, {3, 0, 0}, {3, 0, -1}, {-1, 0, -1}}, 60);
    auto faceTerminal = std::make_unique<CEntityIDList>();
    faceTerminal->AddFace(60);
    t->SetEntityList(std::move(faceTerminal));
    ASSERT_TRUE(
        GetLumpedPortDimensions(mgr, nullptr, mgr.GetBoundaryByName("P1")->GetID(), false, length, width));
    EXPECT_NEAR(width, 0.002, 1e-12);
}

TEST(SegmentsIntersectTest, Table)
{
    const struct
    {
        CPos3D p1, p2, p3, p4;
        bool meet;
    } cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, true},  // crossing
        {{0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}, false}, // beyond the end
        {{0, 0, 0}, {0, 0, 2}, {-1, 0, 1}, {1, 0, 1}, true},  // pivot z
        {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 1, 5}, false},  // skew
        {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, false},  // parallel, apart
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, true},   // collinear overlap
        {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, false},  // collinear apart
        {{1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, true},   // a point on the other
    };
    for (const auto& c : cases)
        EXPECT_EQ(SegmentsIntersect(c.p1, c.p2, c.p3, c.p4), c.meet)
            << c.p3.x << "," << c.p3.y << "," << c.p3.z << " " << c.p4.x << "," << c.p4.y;
}

TEST_F(DimensionsFixture, EdgesOverlapCases)
{
    model.AddEdge(1, {0, 0, 0}, {4, 0, 0});
    model.AddEdge(2, {0, 0, 0}, {2, 0, 0}); // shares an end, other end inside
    model.AddEdge(3, {4, 0, 0}, {6, 0, 0}); // collinear, meets at one end only
    model.AddEdge(4, {4, 0, 0}, {0, 0, 0}); // same edge reversed
    EXPECT_TRUE(EdgesOverlap(model, 1, 2));
    EXPECT_FALSE(EdgesOverlap(model, 1, 3));
    EXPECT_TRUE(EdgesOverlap(model, 1, 4));
}

} // namespace
