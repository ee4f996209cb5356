#pragma once
// Test support for the product's boundary-data records: a product manager over the box model
// with a material library, and a helper that adds a boundary holding a given data record.

#include "BoundaryTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "basekit/material/CMatProperty.h"
#include "basekit/material/CMaterialDefinitionMgr.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "designdata/boundaries/CQuexBoundaryMgrBase.h"

namespace qxtest
{

class TestQuexMgr : public CQuexBoundaryMgrBase
{
public:
    TestQuexMgr(IGeometryManager* geometry, IMaterialDefinitionMgr* materials)
        : CQuexBoundaryMgrBase(geometry, materials)
    {
        RegisterBoundaryType(boundarykind::kLumpedPort, "Lumped Port");
        RegisterBoundaryType(boundarykind::kFiniteConductivity, "Finite Conductivity");
        RegisterBoundaryType(boundarykind::kLumpedRLC, "Lumped RLC");
        RegisterBoundaryType(boundarykind::kLayeredImpedance, "Layered Impedance");
        RegisterBoundaryType(boundarykind::kTerminal, "Terminal");
    }

    // Adds a boundary named name holding data, assigned to the faces.
    CBoundary* AddData(std::unique_ptr<CBoundData> data, const AString& name, std::vector<id::ID> faces = {})
    {
        auto entities = std::make_unique<CEntityIDList>();
        for (id::ID f : faces)
            entities->AddFace(f);
        auto b = std::make_unique<CBoundary>(std::move(data), std::move(entities));
        b->SetName(name);
        return AddBoundary(std::move(b), nullptr);
    }
};

// Materials: copper (5.8e7 S/m), "poor" (20000 S/m), "aniso" (conductivity 0, 0, 1e6),
// "ferrite" (5.8e7 S/m with a magnetisation), "superconductor" (1e30 S/m), "insulator" (0 S/m).
inline void AddTestMaterials(CMaterialDefinitionMgr& materials)
{
    auto add = [&](const char* name, double sigma)
    {
        CMaterial m(name);
        m.SetSimpleProperty(CMatProperty::kBulkConductivity, sigma);
        return materials.AddMaterial(m);
    };
    add("copper", 5.8e7);
    add("poor", 20000.0);
    add("superconductor", 1e30);
    add("insulator", 0.0);
    add("ferrite", 5.8e7)->SetSimpleProperty(CMatProperty::kSaturationMagnetization, 1000.0);
    CMaterial* aniso = add("aniso", 0.0);
    auto* property = static_cast<CMatAnisoProperty*>(
        aniso->SetProperty(CMatProperty::kBulkConductivity, CMatAnisoProperty::AnisoPropertyKeyWord));
    property->GetComponentProperty(0)->SetData(0.0);
    property->GetComponentProperty(1)->SetData(0.0);
    property->GetComponentProperty(2)->SetData(1e6);
}

struct QuexFixtureBase
{
    QuexFixtureBase() : mgr(&model, &materials) { AddTestMaterials(materials); }

    bndtest::BoxModel model;
    CMaterialDefinitionMgr materials;
    TestQuexMgr mgr;
    RecordingMessageManager rec;
    MessageManagerScope scope{rec};
};

inline MessageKey Key(int g, int t, int m)
{
    return {g, t, m};
}

inline MessageKey Key(const MessageCode& code)
{
    return KeyOf(code);
}

} // namespace qxtest
