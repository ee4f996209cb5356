#include "designdata/CFiniteCondData.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

std::unique_ptr<CBoundData> CFiniteCondData::Clone() const
{
    auto copy = std::make_unique<CFiniteCondData>();
    copy->CopyFrom(*this);
    return copy;
}

void CFiniteCondData::CopyFrom(const CBoundData& other)
{
    if (!CopyBaseFrom(other))
    {
        return;
    }
    const auto& fc = static_cast<const CFiniteCondData&>(other);
    m_Roughness = fc.m_Roughness;
    m_UseThickness = fc.m_UseThickness;
    m_Thickness = fc.m_Thickness;
}

bool CFiniteCondData::IsEqual(const CBoundData& other) const
{
    if (other.GetBoundaryType() != GetBoundaryType())
    {
        return false;
    }
    const auto& fc = static_cast<const CFiniteCondData&>(other);
    return m_Active == fc.m_Active && m_UseThickness == fc.m_UseThickness &&
           m_Roughness.GetValueText() == fc.m_Roughness.GetValueText() &&
           m_Thickness.GetValueText() == fc.m_Thickness.GetValueText();
}

void CFiniteCondData::SetDefaults()
{
    m_Roughness = Value(0.0, Units::kMeter);
    m_UseThickness = false;
    m_Thickness = Value(0.0, Units::kMeter);
}

io::ReadError CFiniteCondData::DoDataExchange(io::CBlock& block, bool reading)
{
    CBoundData::DoDataExchange(block, reading);
    RecordError(io::DoDataExchange(block, reading, "Roughness", m_Roughness));
    RecordError(io::DoDataExchange(block, reading, "UseThickness", m_UseThickness));
    RecordError(io::DoDataExchange(block, reading, "Thickness", m_Thickness));
    return GetReadStatus();
}
