#pragma once
// Test support for the terminal identification: a model of axis-aligned boxes (solids) and
// rectangles (sheets) with faces and straight edges, a product boundary manager with wave
// ports, lumped ports, perfect-E boundaries and terminals, and a microstrip fixture.
//
// Ids: body b has faces b*100+1.. (a solid: x-low, x-high, y-low, y-high, z-low, z-high; a
// sheet: one face); a flat face f has the edges f*10+1..f*10+4. Explicit edges use ids of
// 20000 and more.

#include "QuexBoundaryTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/IGeometryManager.h"
#include "designdata/terminals/CTerminalGeometryAccess.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace termtest
{

constexpr double kTol = 1e-6;

class TermModel : public IGeometryManager, public IInterrogationManager, public ITerminalModel
{
public:
    struct Part : IPart
    {
        id::ID bodyID = id::invalidID;
        AString name;
        AString material;
        int kind = kSolidBody;
        CBox3D box;
        id::ID GetID() const override { return bodyID; }
        AString GetName() const override { return name; }
        bool IsModel() const override { return true; }
        AString GetMaterialName() const override { return material; }
        bool GetBodyBoundingBox(CBox3D& out) const override
        {
            out = box;
            return true;
        }
    };
    struct Edge
    {
        id::ID body;
        CPos3D a, b;
    };
    struct Face
    {
        id::ID body;
        CBox3D box;
        std::vector<id::ID> edges;
    };

    // A solid box with six faces.
    void AddSolid(id::ID body, const AString& name, const AString& material, CPos3D lo, CPos3D hi)
    {
        AddPart(body, name, material, kSolidBody, lo, hi);
        int n = 1;
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
            {
                CPos3D flo = lo, fhi = hi;
                flo[axis] = fhi[axis] = side == 0 ? lo[axis] : hi[axis];
                AddFace(body * 100 + n++, body, flo, fhi);
            }
    }
    // A rectangle sheet (one flat face).
    void AddSheet(id::ID body, const AString& name, CPos3D lo, CPos3D hi,
                  const AString& material = "insulator")
    {
        AddPart(body, name, material, kSheetBody, lo, hi);
        AddFace(body * 100 + 1, body, lo, hi);
    }
    // An explicit straight edge owned by the body (optionally listed as an edge of a face).
    void AddEdge(id::ID edge, id::ID body, CPos3D a, CPos3D b, id::ID face = id::invalidID)
    {
        m_Edges[edge] = {body, a, b};
        if (m_Faces.count(face))
            m_Faces[face].edges.push_back(edge);
    }
    // Moves a body (its faces and edges) by d.
    void Move(id::ID body, const CVec3D& d)
    {
        auto shift = [&](CBox3D& box) { box = CBox3D(box.GetLow() + d, box.GetHigh() + d); };
        shift(m_Parts[body].box);
        for (auto& [fid, f] : m_Faces)
            if (f.body == body)
                shift(f.box);
        for (auto& [eid, e] : m_Edges)
            if (e.body == body)
            {
                e.a += d;
                e.b += d;
            }
    }
    void SetMaterial(id::ID body, const AString& material) { m_Parts[body].material = material; }

    // ITerminalModel
    void GetParts(std::vector<const IPart*>& parts) const override
    {
        for (id::ID b : m_Order)
            parts.push_back(&m_Parts.at(b));
    }
    int GetBodyKind(id::ID body) const override
    {
        auto it = m_Parts.find(body);
        return it == m_Parts.end() ? kNoBody : it->second.kind;
    }
    bool GetFaceBoundingBox(id::ID face, CBox3D& box) const override
    {
        auto it = m_Faces.find(face);
        if (it == m_Faces.end())
            return false;
        box = it->second.box;
        return true;
    }

    // IGeometryManager
    const IPart* FindPart(id::ID body) const override
    {
        auto it = m_Parts.find(body);
        return it == m_Parts.end() ? nullptr : &it->second;
    }
    id::ID GetBodyOfFace(id::ID face) const override
    {
        auto it = m_Faces.find(face);
        return it == m_Faces.end() ? id::invalidID : it->second.body;
    }
    id::ID GetBodyOfEdge(id::ID edge) const override
    {
        auto it = m_Edges.find(edge);
        return it == m_Edges.end() ? id::invalidID : it->second.body;
    }
    id::ID GetBodyOfVertex(id::ID) const override { return id::invalidID; }
    IInterrogationManager* GetInterrogationManager(const VariableValues*) const override
    {
        return const_cast<TermModel*>(this);
    }
    double GetModelTolerance(const VariableValues*) const override { return kTol; }

    // IInterrogationManager
    void GetAllFacesOfBody(id::ID body, std::vector<id::ID>& faces) const override
    {
        for (const auto& [fid, f] : m_Faces)
            if (f.body == body)
                faces.push_back(fid);
    }
    bool DoFaceOverlaping(id::ID f1, id::ID f2, double tol) const override
    {
        ++m_ExactQueries;
        const Face* a = FindFace(f1);
        const Face* b = FindFace(f2);
        if (!a || !b)
            return false;
        const int n = Normal(a->box);
        if (n < 0 || n != Normal(b->box) || std::abs(a->box.GetLow()[n] - b->box.GetLow()[n]) > tol)
            return false;
        for (int k = 0; k < 3; ++k)
        {
            if (k == n)
                continue;
            const double lo = std::max(a->box.GetLow()[k], b->box.GetLow()[k]);
            const double hi = std::min(a->box.GetHigh()[k], b->box.GetHigh()[k]);
            if (hi - lo <= tol)
                return false;
        }
        return true;
    }
    bool AreFacesTouching(id::ID f1, id::ID f2) const override
    {
        ++m_ExactQueries;
        const Face* a = FindFace(f1);
        const Face* b = FindFace(f2);
        return a && b && a->box.TestBox(b->box, kTol) != CBox3D::kBoxesApart &&
               !DoFaceOverlaping(f1, f2, kTol);
    }
    int WhereInFace(id::ID face, const CPos3D& p, double tol) const override
    {
        const Face* f = FindFace(face);
        if (!f)
            return kNotFound;
        if (!f->box.Contains(p, tol))
            return kOutside;
        const int n = Normal(f->box);
        int onSides = 0;
        for (int k = 0; k < 3; ++k)
            if (k != n &&
                (std::abs(p[k] - f->box.GetLow()[k]) <= tol || std::abs(p[k] - f->box.GetHigh()[k]) <= tol))
                ++onSides;
        return onSides >= 2 ? kOnVertex : onSides == 1 ? kOnBoundary : kInterior;
    }
    int WhereInEdge(id::ID edge, const CPos3D& p) const override
    {
        auto it = m_Edges.find(edge);
        if (it == m_Edges.end())
            return kNotFound;
        const Edge& e = it->second;
        if (Dist(p, e.a) <= kTol || Dist(p, e.b) <= kTol)
            return kOnBoundary;
        return SegmentBoxDistance(e.a, e.b, p, p) <= kTol ? kInterior : kOutside;
    }
    void GetAllEdgesOfFace(id::ID face, std::vector<id::ID>& edges) const override
    {
        if (const Face* f = FindFace(face))
            edges.insert(edges.end(), f->edges.begin(), f->edges.end());
    }
    bool Get3DCoordinateByTOnEdge(id::ID edge, double t, CPos3D& p) const override
    {
        auto it = m_Edges.find(edge);
        if (it == m_Edges.end())
            return false;
        const Edge& e = it->second;
        for (int k = 0; k < 3; ++k)
            p[k] = e.a[k] + t * (e.b[k] - e.a[k]);
        return true;
    }
    bool DoesFace1ContainsFace2(id::ID f1, id::ID f2) const override
    {
        const Face* a = FindFace(f1);
        const Face* b = FindFace(f2);
        return a && b && a->box.TestBox(b->box, kTol) == CBox3D::kBoxInside;
    }
    // Edges here are axis-aligned, so the distance of their boxes is exact.
    double GetEdgeClearance(id::ID e1, id::ID e2) const override
    {
        auto a = m_Edges.find(e1);
        auto b = m_Edges.find(e2);
        if (a == m_Edges.end() || b == m_Edges.end())
            return 1e30;
        return SegmentBoxDistance(a->second.a, a->second.b, b->second.a, b->second.b);
    }
    bool FindEdgesOfFace1OnFace2(id::ID f1, id::ID f2, std::vector<id::ID>& edges1,
                                 std::vector<id::ID>& edges2, double) const override
    {
        ++m_ExactQueries;
        const size_t before = edges1.size() + edges2.size();
        EdgesOn(f1, f2, edges1);
        EdgesOn(f2, f1, edges2);
        return edges1.size() + edges2.size() > before;
    }
    bool FaceProperties(id::ID face, double& area, double& second, bool& flag, CPos3D& point) const override
    {
        area = second = 0.0;
        flag = false;
        const Face* f = FindFace(face);
        if (!f)
            return false;
        const CVec3D s = f->box.GetSize();
        const int n = Normal(f->box);
        area = n == 0 ? s.y * s.z : n == 1 ? s.x * s.z : s.x * s.y;
        point = f->box.GetCenter();
        return true;
    }

    int ExactQueries() const { return m_ExactQueries; }

private:
    void AddPart(id::ID body, const AString& name, const AString& material, int kind, CPos3D lo, CPos3D hi)
    {
        Part& p = m_Parts[body];
        p.bodyID = body;
        p.name = name;
        p.material = material;
        p.kind = kind;
        p.box = CBox3D(lo, hi);
        m_Order.push_back(body);
    }
    void AddFace(id::ID face, id::ID body, CPos3D lo, CPos3D hi)
    {
        Face& f = m_Faces[face];
        f.body = body;
        f.box = CBox3D(lo, hi);
        const int n = Normal(f.box);
        if (n < 0)
            return;
        const int u = (n + 1) % 3, v = (n + 2) % 3;
        auto corner = [&](bool hu, bool hv)
        {
            CPos3D c = lo;
            c[u] = hu ? hi[u] : lo[u];
            c[v] = hv ? hi[v] : lo[v];
            return c;
        };
        const CPos3D c00 = corner(false, false), c10 = corner(true, false), c01 = corner(false, true),
                     c11 = corner(true, true);
        const std::pair<CPos3D, CPos3D> sides[4] = {{c00, c10}, {c10, c11}, {c01, c11}, {c00, c01}};
        for (int k = 0; k < 4; ++k)
            AddEdge(face * 10 + k + 1, body, sides[k].first, sides[k].second, face);
    }
    const Face* FindFace(id::ID face) const
    {
        auto it = m_Faces.find(face);
        return it == m_Faces.end() ? nullptr : &it->second;
    }
    static int Normal(const CBox3D& box)
    {
        const CVec3D s = box.GetSize();
        for (int k = 0; k < 3; ++k)
            if (s[k] < 1e-12)
                return k;
        return -1;
    }
    static double Dist(const CPos3D& a, const CPos3D& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    static double SegmentBoxDistance(CPos3D a0, CPos3D a1, CPos3D b0, CPos3D b1)
    {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            const double alo = std::min(a0[k], a1[k]), ahi = std::max(a0[k], a1[k]);
            const double blo = std::min(b0[k], b1[k]), bhi = std::max(b0[k], b1[k]);
            const double gap = std::max({0.0, blo - ahi, alo - bhi});
            sum += gap * gap;
        }
        return std::sqrt(sum);
    }
    void EdgesOn(id::ID f1, id::ID f2, std::vector<id::ID>& out) const
    {
        const Face* a = FindFace(f1);
        if (!a || !FindFace(f2))
            return;
        for (id::ID e : a->edges)
        {
            const Edge& edge = m_Edges.at(e);
            if ((WhereInFace(f2, edge.a, kTol) & kOnFaceBits) &&
                (WhereInFace(f2, edge.b, kTol) & kOnFaceBits))
                out.push_back(e);
        }
    }

    std::map<id::ID, Part> m_Parts;
    std::vector<id::ID> m_Order;
    std::map<id::ID, Face> m_Faces;
    std::map<id::ID, Edge> m_Edges;
    mutable int m_ExactQueries = 0;
};

// Port data of the tests: a lumped port (kind 4, one terminal) and a wave port (kind 3,
// several terminals).
class TestPortData : public CQxPortBase
{
public:
    explicit TestPortData(int kind) : m_Kind(kind) {}
    int GetBoundaryType() const override { return m_Kind; }
    bool IsExcitation() const override { return true; }
    bool TakesSeveralTerminals() const override { return m_Kind == boundarykind::kWavePort; }
    std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<TestPortData>(*this); }
    void CopyFrom(const CBoundData& other) override
    {
        if (CopyBaseFrom(other))
            CopyPortFrom(static_cast<const TestPortData&>(other));
    }
    bool IsEqual(const CBoundData& other) const override
    {
        const auto* o = dynamic_cast<const TestPortData*>(&other);
        if (!o || o->m_Kind != m_Kind || o->m_TerminalRecords.size() != m_TerminalRecords.size())
            return false;
        for (size_t i = 0; i < m_TerminalRecords.size(); ++i)
            if (o->m_TerminalRecords[i].TerminalID != m_TerminalRecords[i].TerminalID)
                return false;
        return true;
    }
    void SetDefaults() override { SetPortDefaults(); }

private:
    int m_Kind;
};

// The product manager of the tests: kinds 0 perfect E (conducting), 3 wave port, 4 lumped
// port, 24 terminal.
class TermMgr : public qxtest::TestQuexMgr
{
public:
    TermMgr(IGeometryManager* geometry, IMaterialDefinitionMgr* materials) : TestQuexMgr(geometry, materials)
    {
        RegisterBoundaryType(boundarykind::kPerfectE, "Perfect E");
        RegisterBoundaryType(boundarykind::kWavePort, "Wave Port");
    }
    // The design whose solution type decides whether terminals are kept paired with ports.
    CQuexDesignDataMgr* m_pDesign = nullptr;
    CQuexDesignDataMgr* GetDesignDataMgr() const override { return m_pDesign; }
    CBoundary* AddKind(int kind, const AString& name, std::vector<id::ID> faces,
                       std::vector<id::ID> bodies = {}, std::vector<id::ID> edges = {})
    {
        std::unique_ptr<CBoundData> data;
        if (kind == boundarykind::kWavePort || kind == boundarykind::kLumpedPort)
            data = std::make_unique<TestPortData>(kind);
        else if (kind == boundarykind::kTerminal)
            data = NewTerminalData();
        else
            data = std::make_unique<bndtest::TestData>(kind, false, false);
        data->SetDefaults();
        data->SetBoundaryMgr(this);
        auto entities = std::make_unique<CEntityIDList>();
        for (id::ID f : faces)
            entities->AddFace(f);
        for (id::ID b : bodies)
            entities->AddBody(b);
        for (id::ID e : edges)
            entities->AddEdge(e);
        auto b = std::make_unique<CBoundary>(std::move(data), std::move(entities));
        b->SetName(name);
        return AddBoundary(std::move(b), nullptr);
    }
};

// The microstrip (mm): substrate (body 1, insulator) x 0..20, y -5..5, z 0..5; trace (body 2,
// "Trace", copper) x 2..20, y -1..1, z 5..5.1; ground sheet (body 3) z = 0 over the substrate
// with a perfect-E boundary; lumped-port sheet (body 4) x = 2, y -1..1, z 0..5 (2 x 5 mm);
// wave-port rectangle (body 5) x = 20, y -5..5, z 0..10, touching the trace's end face and
// the ground; reference conductor (body 6, copper) far away.
struct Microstrip : qxtest::QuexFixtureBase
{
    static constexpr id::ID kSubstrate = 1, kTrace = 2, kGround = 3, kLumpedSheet = 4, kWaveSheet = 5,
                            kRef = 6;
    static constexpr id::ID kTraceEnd = 202;   // trace face at x = 20
    static constexpr id::ID kTraceStart = 201; // trace face at x = 2
    static constexpr id::ID kGroundFace = 301, kLumpedFace = 401, kWaveFace = 501, kRefFace = 601;

    Microstrip() : tmgr(&tmodel, &materials)
    {
        tmodel.AddSolid(kSubstrate, "Substrate", "insulator", {0, -5, 0}, {20, 5, 5});
        tmodel.AddSolid(kTrace, "Trace", "copper", {2, -1, 5}, {20, 1, 5.1});
        tmodel.AddSheet(kGround, "Ground", {0, -5, 0}, {20, 5, 0});
        tmodel.AddSheet(kLumpedSheet, "LumpSheet", {2, -1, 0}, {2, 1, 5});
        tmodel.AddSheet(kWaveSheet, "WaveSheet", {20, -5, 0}, {20, 5, 10});
        tmodel.AddSolid(kRef, "RefBox", "copper", {50, 50, 50}, {51, 51, 51});
        ground = tmgr.AddKind(boundarykind::kPerfectE, "PerfE1", {kGroundFace});
    }

    CBoundary* AddLumpedPort() { return tmgr.AddKind(boundarykind::kLumpedPort, "Port1", {kLumpedFace}); }
    CBoundary* AddWavePort() { return tmgr.AddKind(boundarykind::kWavePort, "Port2", {kWaveFace}); }
    std::vector<const IPart*> Parts() const
    {
        std::vector<const IPart*> parts;
        tmodel.GetParts(parts);
        return parts;
    }

    TermModel tmodel;
    TermMgr tmgr;
    CBoundary* ground = nullptr;
};

inline CQxPortBase* PortOf(const CBoundary* b)
{
    return dynamic_cast<CQxPortBase*>(b->GetBoundData());
}

} // namespace termtest
