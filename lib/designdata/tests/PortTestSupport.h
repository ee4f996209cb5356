#pragma once
// Test support for the port records: the product manager over the standard shapes with a
// design whose solution type the test chooses, and a wave-port-like record whose mode count
// the test sets.

#include "BoundaryTestSupport.h"
#include "QuexBoundaryTestSupport.h"

#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CLumpedPortData.h"
#include "designdata/boundaries/CPortDataBase.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/boundaries/CTerminalData.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/SolutionTypes.h"

#include <algorithm>

namespace porttest
{

using bndtest::At;
using bndtest::Shapes;

// A port of kind 3 whose mode count is set; outside "DrivenModal" it has one mode per
// terminal record.
class TestWavePort : public CPortDataBase
{
public:
    int GetBoundaryType() const override { return boundarykind::kWavePort; }
    bool IsExcitation() const override { return true; }
    std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<TestWavePort>(*this); }
    void CopyFrom(const CBoundData& other) override
    {
        if (const auto* o = dynamic_cast<const TestWavePort*>(&other); o && CopyBaseFrom(other))
        {
            CopyPortDataFrom(*o);
            numModes = o->numModes;
        }
    }
    bool ValidateNumModes() override { return true; }
    int GetNumModes() const override
    {
        return IsDrivenModal() ? std::clamp(numModes, 0, kMaxModes)
                               : static_cast<int>(m_TerminalRecords.size());
    }
    int numModes = 1;
};

struct PortFixture : qxtest::QuexFixtureBase
{
    explicit PortFixture(int solutionType = solutiontype::kDrivenModal) : quex(&model, &materials)
    {
        bndtest::AddStandardShapes(model);
        design.SetSolutionType(solutionType);
        quex.SetDesignDataMgr(&design);
        CMaterial vacuum("vacuum");
        materials.AddMaterial(vacuum);
    }
    // A boundary of the kind made by the manager's factory, on the faces.
    CBoundary* Add(int kind, const AString& name, std::vector<id::ID> faces = {},
                   std::vector<id::ID> edges = {})
    {
        auto entities = std::make_unique<CEntityIDList>();
        for (id::ID f : faces)
            entities->AddFace(f);
        for (id::ID e : edges)
            entities->AddEdge(e);
        return quex.AddBoundary(quex.CreateBoundary(kind, std::move(entities), name), nullptr);
    }
    CBoundary* AddWave(const AString& name, std::vector<id::ID> faces, int modes)
    {
        auto data = std::make_unique<TestWavePort>();
        data->numModes = modes;
        auto entities = std::make_unique<CEntityIDList>();
        for (id::ID f : faces)
            entities->AddFace(f);
        auto b = std::make_unique<CBoundary>(std::move(data), std::move(entities));
        b->SetName(name);
        CBoundary* added = quex.AddBoundary(std::move(b), nullptr);
        added->GetBoundData()->SetDefaults();
        return added;
    }
    // A terminal of the port (its parent and the port's list).
    CBoundary* AddTerminal(CBoundary* port, const AString& name, std::vector<id::ID> edges)
    {
        CBoundary* t = Add(boundarykind::kTerminal, name, {}, edges);
        t->GetBoundData()->SetParentBndID(port->GetID());
        static_cast<CQxPortBase*>(port->GetBoundData())->SetTerminalID(t->GetID(), -1);
        return t;
    }

    CQuexDesignDataMgr design;
    CQuexBoundaryMgr quex;
};

template <class T> T* DataOf(const CBoundary* b)
{
    return static_cast<T*>(b->GetBoundData());
}

} // namespace porttest
