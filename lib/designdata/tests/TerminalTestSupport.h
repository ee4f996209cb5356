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

using TermModel = CBoxModel;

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
    // "TerminalIDList", else the older per-terminal blocks (as the port records read them).
    int ReadTerminals(io::CBlock& block) override
    {
        const int r = CQxPortBase::ReadTerminals(block);
        return r == 1 ? ReadTerminalBlocks(block, Value(0.0, Units::kDefaultResistance)) : r;
    }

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

using bndtest::At;

inline CQxPortBase* PortOf(const CBoundary* b)
{
    return dynamic_cast<CQxPortBase*>(b->GetBoundData());
}

} // namespace termtest
