#pragma once
// CQuexGlobalBoundData: the product's design-wide boundary settings, block "GlobalBoundData":
// "PortImpedance" (the port impedance factor, default 1, without unit) and "GlobalMaterialEnv"
// (the background material, default "vacuum"). The background material must be in the
// material library (ddmsg::kBackgroundMaterialUnknown) and isotropic in permittivity and
// permeability (ddmsg::kBackgroundMaterialAnisotropic).

#include "basekit/AString.h"
#include "basekit/value/Value.h"
#include "designdata/boundaries/CGlobalBoundData.h"

class IMaterialDefinitionMgr;

class CQuexGlobalBoundData : public CGlobalBoundData
{
public:
    explicit CQuexGlobalBoundData(const IMaterialDefinitionMgr* materials) : m_pMaterials(materials) {}

    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    // Both values equal (names compared exactly).
    bool IsEqual(const CQuexGlobalBoundData& other) const;
    void CopyFrom(const CQuexGlobalBoundData& other);

    Value GetPortImpedance() const { return m_PortImpedance; }
    void SetPortImpedance(const Value& value) { m_PortImpedance = value; }
    AString GetGlobalMaterialEnv() const { return m_GlobalMaterialEnv; }
    void SetGlobalMaterialEnv(const AString& name) { m_GlobalMaterialEnv = name; }
    [[nodiscard]] bool ValidateGlobalMaterialEnv() const;

private:
    const IMaterialDefinitionMgr* m_pMaterials;
    Value m_PortImpedance{1.0, Units::kNoUnits};
    AString m_GlobalMaterialEnv = "vacuum";
};
