#pragma once
// CFiniteCondDataBase: the base record of a finite-conductivity boundary: a surface whose
// losses follow from a conductor's bulk properties, taken from a named material or given as
// conductivity and relative permeability, optionally with a thickness and a roughness model
// ("Groisse": one roughness value; "Huray": nodule radius and surface ratio).
//
// Keys in the boundary's data block, in order: the base keys, "UseMaterial", "Material",
// "Conductivity", "Permeability", then reading "Roughness", "UseThickness", "Thickness" (only
// with UseThickness), "Radius" (its presence selects Huray) and "Ratio"; writing "UseThickness",
// "Thickness", then "Radius" and "Ratio" (Huray) or "Roughness" (Groisse); last
// "InfGroundPlane" when the ground-plane option is supported.

#include "basekit/msg/OrvaneMessage.h"
#include "basekit/value/Value.h"
#include "designdata/boundaries/CBoundData.h"
#include "designdata/boundaries/CInfiniteGroundPlaneSupport.h"

#include <vector>

class CMaterial;

class CFiniteCondDataBase : public CBoundData, public CInfiniteGroundPlaneSupport
{
public:
    CFiniteCondDataBase();
    ~CFiniteCondDataBase() override = default;

    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    void CopyFrom(const CBoundData& other) override;
    bool IsEqual(const CBoundData& other) const override;
    bool IsExcitation() const override { return false; }
    void GetReferencedMaterials(NameSet& names) const override;
    [[nodiscard]] bool ValidateForModel(const VariableValues* variation, bool post) override;
    void SetDefaults() override;
    void GetValues(std::vector<Value*>& values) override;
    bool DiffersForSolve(const CBoundData& other) const override;

    // Each posts its message on failure.
    [[nodiscard]] virtual bool ValidatePermeability();
    [[nodiscard]] virtual bool ValidateConductivity();
    [[nodiscard]] virtual bool ValidateMaterial();
    [[nodiscard]] virtual bool ValidateRoughness();
    [[nodiscard]] virtual bool ValidateThickness();

    // The material's conductivity (property 5) / relative permeability (property 4) when a
    // material is used, else the own values.
    Value GetConductivity() const;
    Value GetPermeability() const;
    // The material's property (component 0); "0" (no unit) when the material is missing or
    // lacks the property.
    Value GetMaterialProperty(int propertyID) const;
    // The named material of the manager's material definitions, or null.
    CMaterial* FindMaterial() const;

    bool GetUseMaterial() const { return m_UseMaterial; }
    void SetUseMaterial(bool use) { m_UseMaterial = use; }
    AString GetMaterial() const { return m_Material; }
    void SetMaterial(const AString& name) { m_Material = name; }
    Value GetRoughness() const { return m_Roughness; }
    void SetRoughness(const Value& roughness) { m_Roughness = roughness; }
    bool GetUseThickness() const { return m_UseThickness; }
    void SetUseThickness(bool use) { m_UseThickness = use; }
    Value GetThickness() const { return m_Thickness; }
    void SetThickness(const Value& thickness) { m_Thickness = thickness; }
    bool GetInfGroundPlaneSupported() const { return m_InfGroundPlaneSupported; }
    void SetInfGroundPlaneSupported(bool supported) { m_InfGroundPlaneSupported = supported; }
    bool GetUsesHuray() const { return m_UsesHuray; }
    void SetUsesHuray(bool huray) { m_UsesHuray = huray; }
    Value GetRatio() const { return m_Ratio; }
    void SetRatio(const Value& ratio) { m_Ratio = ratio; }
    Value GetRadius() const { return m_Radius; }
    void SetRadius(const Value& radius) { m_Radius = radius; }
    void SetConductivity(const Value& conductivity) { m_Conductivity = conductivity; }
    void SetPermeability(const Value& permeability) { m_Permeability = permeability; }

    static AString GetRoughnessModelName(bool huray) { return huray ? "Huray" : "Groisse"; }
    static bool IsHurayModelName(const AString& name)
    {
        return !name.empty() && name.CompareNoCase("Huray") == 0;
    }
    static void GetRoughnessModelNames(std::vector<AString>& names);

protected:
    CFiniteCondDataBase(const CFiniteCondDataBase&) = default;
    CFiniteCondDataBase& operator=(const CFiniteCondDataBase&) = default;

    // Posts (4, text, message) with the boundary's name and the variable's name.
    void PostVariableMessage(const MessageCode& code, const AString& variableName) const;

    Value m_Conductivity;
    Value m_Permeability;
    bool m_UseMaterial = false;
    AString m_Material;
    Value m_Roughness;
    bool m_UseThickness = false;
    Value m_Thickness;
    bool m_InfGroundPlaneSupported = true;
    Value m_Radius;
    Value m_Ratio;
    bool m_UsesHuray = false;
};
