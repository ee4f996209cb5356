#pragma once
// Finite-conductivity boundary data (kind 6). Only the part the other records read so far:
// the surface roughness and the thickness settings ("Roughness", "UseThickness",
// "Thickness").

#include "basekit/value/Value.h"
#include "designdata/CBoundData.h"

class CFiniteCondData : public CBoundData
{
public:
    CFiniteCondData() = default;

    int GetBoundaryType() const override { return 6; }
    bool IsExcitation() const override { return false; }
    std::unique_ptr<CBoundData> Clone() const override;
    void CopyFrom(const CBoundData& other) override;
    bool IsEqual(const CBoundData& other) const override;
    void SetDefaults() override;
    void GetValues(std::vector<Value*>& values) override
    {
        values.push_back(&m_Roughness);
        values.push_back(&m_Thickness);
    }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    Value GetRoughness() const { return m_Roughness; }
    void SetRoughness(const Value& roughness) { m_Roughness = roughness; }
    bool GetUseThickness() const { return m_UseThickness; }
    void SetUseThickness(bool use) { m_UseThickness = use; }
    Value GetThickness() const { return m_Thickness; }
    void SetThickness(const Value& thickness) { m_Thickness = thickness; }

private:
    Value m_Roughness{0.0, Units::kMeter};
    bool m_UseThickness = false;
    Value m_Thickness{0.0, Units::kMeter};
};
