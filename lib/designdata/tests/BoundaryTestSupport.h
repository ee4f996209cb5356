#pragma once
// Test support for the boundary records: a model of axis-aligned boxes behind the geometry
// and interrogation interfaces, a few minimal boundary kinds and a manager that makes them.

#include "basekit/geom/CBox3D.h"
#include "basekit/io/DataExchange.h"
#include "basekit/value/Value.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/IGeometryManager.h"

#include <map>
#include <memory>
#include <vector>

namespace bndtest
{

// Bodies are boxes; faces are boxes (flat or not) that belong to a body. Two faces overlap
// when their boxes share volume or area (meet with a negative tolerance), and touch when
// they only meet.
class BoxModel : public IGeometryManager, public IInterrogationManager
{
public:
    struct Part : IPart
    {
        id::ID bodyID = id::invalidID;
        bool model = true;
        bool hasBody = true;
        CBox3D box;
        id::ID GetID() const override { return bodyID; }
        AString GetName() const override { return AString::Fmt("Body%d", bodyID); }
        bool IsModel() const override { return model; }
        AString GetMaterialName() const override { return "copper"; }
        bool GetBodyBoundingBox(CBox3D& out) const override
        {
            out = box;
            return hasBody;
        }
    };

    void AddBody(id::ID bodyID, const CPos3D& lo, const CPos3D& hi, bool model = true)
    {
        Part& p = m_Parts[bodyID];
        p.bodyID = bodyID;
        p.model = model;
        p.box = CBox3D(lo, hi);
    }
    void AddFace(id::ID faceID, id::ID bodyID, const CPos3D& lo, const CPos3D& hi)
    {
        m_Faces[faceID] = {bodyID, CBox3D(lo, hi)};
    }
    void AddEdge(id::ID edgeID, id::ID bodyID) { m_Edges[edgeID] = bodyID; }
    // Deletes the body with its faces and edges.
    void RemoveBody(id::ID bodyID)
    {
        m_Parts.erase(bodyID);
        std::erase_if(m_Faces, [bodyID](const auto& f) { return f.second.body == bodyID; });
        std::erase_if(m_Edges, [bodyID](const auto& e) { return e.second == bodyID; });
    }

    // IGeometryManager
    const IPart* FindPart(id::ID bodyID) const override
    {
        auto it = m_Parts.find(bodyID);
        return it == m_Parts.end() ? nullptr : &it->second;
    }
    id::ID GetBodyOfFace(id::ID faceID) const override
    {
        auto it = m_Faces.find(faceID);
        return it == m_Faces.end() ? id::invalidID : it->second.body;
    }
    id::ID GetBodyOfEdge(id::ID edgeID) const override
    {
        auto it = m_Edges.find(edgeID);
        return it == m_Edges.end() ? id::invalidID : it->second;
    }
    id::ID GetBodyOfVertex(id::ID) const override { return id::invalidID; }
    IInterrogationManager* GetInterrogationManager(const VariableValues*) const override
    {
        return const_cast<BoxModel*>(this);
    }
    double GetModelTolerance(const VariableValues*) const override { return 1e-6; }

    // IInterrogationManager
    void GetAllFacesOfBody(id::ID bodyID, std::vector<id::ID>& faces) const override
    {
        for (const auto& [faceID, face] : m_Faces)
            if (face.body == bodyID)
                faces.push_back(faceID);
    }
    bool DoFaceOverlaping(id::ID f1, id::ID f2, double) const override
    {
        ++m_Calls;
        auto a = m_Faces.find(f1);
        auto b = m_Faces.find(f2);
        if (a == m_Faces.end() || b == m_Faces.end())
            return false;
        // Share area: still meet when shrunk, or coincide.
        return a->second.box == b->second.box ||
               a->second.box.TestBox(b->second.box, -1e-9) != CBox3D::kBoxesApart;
    }
    bool AreFacesTouching(id::ID f1, id::ID f2) const override
    {
        ++m_Calls;
        auto a = m_Faces.find(f1);
        auto b = m_Faces.find(f2);
        return a != m_Faces.end() && b != m_Faces.end() &&
               a->second.box.TestBox(b->second.box, 1e-9) != CBox3D::kBoxesApart;
    }

    // Faces are boxes and edges carry no geometry here: containment is the face box test,
    // edges are never met (see TerminalTestSupport.h for a model with edges).
    int WhereInFace(id::ID faceID, const CPos3D& point, double tolerance) const override
    {
        auto it = m_Faces.find(faceID);
        if (it == m_Faces.end())
            return kNotFound;
        return it->second.box.Contains(point, tolerance) ? kInterior : kOutside;
    }
    int WhereInEdge(id::ID edgeID, const CPos3D&) const override
    {
        return m_Edges.count(edgeID) ? kOutside : kNotFound;
    }
    void GetAllEdgesOfFace(id::ID, std::vector<id::ID>&) const override {}
    bool Get3DCoordinateByTOnEdge(id::ID, double, CPos3D&) const override { return false; }
    bool DoesFace1ContainsFace2(id::ID f1, id::ID f2) const override
    {
        auto a = m_Faces.find(f1);
        auto b = m_Faces.find(f2);
        return a != m_Faces.end() && b != m_Faces.end() &&
               a->second.box.TestBox(b->second.box, 1e-9) == CBox3D::kBoxInside;
    }
    double GetEdgeClearance(id::ID, id::ID) const override { return 1.0; }
    bool FindEdgesOfFace1OnFace2(id::ID, id::ID, std::vector<id::ID>&, std::vector<id::ID>&,
                                 double) const override
    {
        return false;
    }
    bool FaceProperties(id::ID faceID, double& area, double& second, bool& flag, CPos3D& point) const override
    {
        area = second = 0.0;
        flag = false;
        auto it = m_Faces.find(faceID);
        if (it == m_Faces.end())
            return false;
        const CVec3D size = it->second.box.GetSize();
        area = size.x * size.y + size.y * size.z + size.x * size.z;
        point = it->second.box.GetCenter();
        return true;
    }

    int Calls() const { return m_Calls; }

private:
    struct Face
    {
        id::ID body;
        CBox3D box;
    };
    std::map<id::ID, Part> m_Parts;
    std::map<id::ID, Face> m_Faces;
    std::map<id::ID, id::ID> m_Edges;
    mutable int m_Calls = 0;
};

// Counts destroyed data records (the boundaries' destructors delete their data).
inline int& Destroyed()
{
    static int count = 0;
    return count;
}

// A minimal kind: kind code, excitation and port flags given; one int key "Level" and one
// Value "Amount".
class TestData : public CBoundData
{
public:
    TestData(int kind, bool excitation, bool port) : m_Kind(kind), m_Excitation(excitation), m_Port(port) {}
    ~TestData() override { ++Destroyed(); }

    int GetBoundaryType() const override { return m_Kind; }
    bool IsExcitation() const override { return m_Excitation; }
    bool IsPort() const override { return m_Port; }
    bool RequiresAssignment() const override { return m_Kind != boundarykind::kIncidentWave; }
    bool IsActive() const override
    {
        return m_Kind == boundarykind::kTerminal ? IsActiveWithParent() : CBoundData::IsActive();
    }
    std::unique_ptr<CBoundData> Clone() const override
    {
        auto copy = std::make_unique<TestData>(m_Kind, m_Excitation, m_Port);
        copy->CopyFrom(*this);
        return copy;
    }
    void CopyFrom(const CBoundData& other) override
    {
        if (!CopyBaseFrom(other))
            return;
        const auto& o = static_cast<const TestData&>(other);
        m_Level = o.m_Level;
        m_Amount = o.m_Amount;
    }
    bool IsEqual(const CBoundData& other) const override
    {
        const auto* o = dynamic_cast<const TestData*>(&other);
        return o && o->m_Kind == m_Kind && o->m_Level == m_Level && o->m_Active == m_Active;
    }
    void SetDefaults() override { m_Level = 1; }
    void GetValues(std::vector<Value*>& values) override { values.push_back(&m_Amount); }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override
    {
        CBoundData::DoDataExchange(block, reading);
        RecordError(io::DoDataExchange(block, reading, "Level", m_Level));
        RecordError(io::DoDataExchange(block, reading, "Amount", m_Amount));
        return GetReadStatus();
    }

    int m_Level = 0;
    Value m_Amount{0.0, Units::kNoUnits};

private:
    int m_Kind;
    bool m_Excitation;
    bool m_Port;
};

// Makes the test kinds: -2 radiation, 0 perfect E, 4 lumped port, 5 incident wave,
// 24 terminal.
class TestBoundaryMgr : public CBoundaryMgr
{
public:
    explicit TestBoundaryMgr(IGeometryManager* geometry = nullptr) : CBoundaryMgr(geometry)
    {
        RegisterBoundaryType(boundarykind::kPerfectE, "Perfect E");
        RegisterBoundaryType(boundarykind::kLumpedPort, "Lumped Port");
        RegisterBoundaryType(boundarykind::kIncidentWave, "Incident Wave");
        RegisterBoundaryType(boundarykind::kTerminal, "Terminal");
    }

    std::unique_ptr<CBoundary> NewBoundary(int kind, std::unique_ptr<CEntityIDList> entities) override
    {
        switch (kind)
        {
        case boundarykind::kRadiation:
        case boundarykind::kPerfectE:
            return std::make_unique<CBoundary>(std::make_unique<TestData>(kind, false, false),
                                               std::move(entities));
        case boundarykind::kLumpedPort:
            return std::make_unique<CBoundary>(std::make_unique<TestData>(kind, true, true),
                                               std::move(entities));
        case boundarykind::kIncidentWave:
        case boundarykind::kTerminal:
            return std::make_unique<CBoundary>(std::make_unique<TestData>(kind, true, false),
                                               std::move(entities));
        default:
            return CBoundaryMgr::NewBoundary(kind, std::move(entities));
        }
    }

    // Creates and adds a boundary named name on the given faces.
    CBoundary* Add(int kind, const AString& name, std::vector<id::ID> faces = {})
    {
        auto entities = std::make_unique<CEntityIDList>();
        for (id::ID f : faces)
            entities->AddFace(f);
        return AddBoundary(CreateBoundary(kind, std::move(entities), name), nullptr);
    }
};

inline TestData* DataOf(const CBoundary* b)
{
    return static_cast<TestData*>(b->GetBoundData());
}

} // namespace bndtest
