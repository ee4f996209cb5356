#pragma once
// Finite-conductivity boundary data (kind 6): the surface roughness and the thickness settings
// that the fast-sweep check reads.

#include "basekit/value/Value.h"
#include "designdata/CBoundData.h"

class CFiniteCondData : public CBoundData
{
public:
    int GetBoundaryType() const override { return 6; }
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
