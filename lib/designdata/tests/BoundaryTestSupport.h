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
#include "designdata/geometry/CBoxModel.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/CGeometryPosition.h"
#include "designdata/geometry/IGeometryManager.h"

#include <map>
#include <memory>
#include <vector>

namespace bndtest
{

// The one model of every boundary test: boxes, sheets, flat, curved and polygon faces, edges
// and vertices (see CBoxModel.h for the identifiers), with the standard shapes of
// AddStandardShapes.
using BoxModel = CBoxModel;

// The standard shapes (model units; faces of solids numbered as in CBoxModel.h):
//   air box       body 10 "Air" (vacuum) -50..50 on every axis, faces 1001..1006;
//   lumped gap    bodies 11 "Lower" and 12 "Upper" (copper) x,y 0..4 at z 0..1 and 2..3, the gap
//                 sheet 13 "Gap" y = 0, x 0..4, z 1..2 (face 1301);
//   coax          body 14 "Coax": curved outer face 1401 (x 10..12, y 0..2, z 0..10) and flat end
//                 face 1402 (z = 0);
//   polygon       sheet 15 "Poly": trapezoid face 1501 in z = 0 with corners (20,0) (24,0) (23,2)
//                 (21,2), edges 15010..15013;
//   unit cell     body 16 "Cell" (vacuum) x 30..40, y 0..10, z 0..10 (10 mm), faces 1601..1606;
//   chain         bodies 17, 18, 19 (copper) x 50..51, 51..52, 52..53, y and z 0..1, each touching
//                 the next.
struct Shapes
{
    static constexpr id::ID kAir = 10, kLower = 11, kUpper = 12, kGap = 13, kCoax = 14, kPoly = 15,
                            kCell = 16, kChain1 = 17, kChain2 = 18, kChain3 = 19;
    static constexpr id::ID kGapFace = 1301, kCoaxSide = 1401, kCoaxEnd = 1402, kPolyFace = 1501,
                            kCellXLow = 1601, kCellXHigh = 1602, kCellZLow = 1605, kCellZHigh = 1606;
};

inline void AddStandardShapes(CBoxModel& m)
{
    m.AddSolid(Shapes::kAir, "Air", "vacuum", {-50, -50, -50}, {50, 50, 50});
    m.AddSolid(Shapes::kLower, "Lower", "copper", {0, 0, 0}, {4, 4, 1});
    m.AddSolid(Shapes::kUpper, "Upper", "copper", {0, 0, 2}, {4, 4, 3});
    m.AddSheet(Shapes::kGap, "Gap", {0, 0, 1}, {4, 0, 2});
    m.AddBody(Shapes::kCoax, {10, 0, 0}, {12, 2, 10});
    m.AddCurvedFace(Shapes::kCoaxSide, Shapes::kCoax, {10, 0, 0}, {12, 2, 10});
    m.AddFace(Shapes::kCoaxEnd, Shapes::kCoax, {10, 0, 0}, {12, 2, 0});
    m.AddBody(Shapes::kPoly, {20, 0, 0}, {24, 2, 0});
    m.SetSheet(Shapes::kPoly);
    m.AddPolygonFace(Shapes::kPolyFace, Shapes::kPoly, {{20, 0, 0}, {24, 0, 0}, {23, 2, 0}, {21, 2, 0}},
                     15010);
    m.AddSolid(Shapes::kCell, "Cell", "vacuum", {30, 0, 0}, {40, 10, 10});
    m.AddSolid(Shapes::kChain1, "Chain1", "copper", {50, 0, 0}, {51, 1, 1});
    m.AddSolid(Shapes::kChain2, "Chain2", "copper", {51, 0, 0}, {52, 1, 1});
    m.AddSolid(Shapes::kChain3, "Chain3", "copper", {52, 0, 0}, {53, 1, 1});
}

// An absolute position at the point (the test models' length unit is the metre).
inline CGeometryPosition At(double x, double y, double z)
{
    CGeometryPosition p;
    p.SetAbsolutePosition(Value(x, Units::kNoUnits), Value(y, Units::kNoUnits), Value(z, Units::kNoUnits));
    return p;
}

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
