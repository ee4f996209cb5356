#include "designdata/boundaries/CSlaveData.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

std::unique_ptr<CBoundData> CSlaveData::Clone() const
{
    auto copy = std::make_unique<CSlaveData>();
    copy->CopyFrom(*this);
    return copy;
}

void CSlaveData::CopyFrom(const CBoundData& other)
{
    if (!CopyBaseFrom(other))
    {
        return;
    }
    const auto& slave = static_cast<const CSlaveData&>(other);
    m_UseScanAngles = slave.m_UseScanAngles;
    m_Phase = slave.m_Phase;
}

bool CSlaveData::IsEqual(const CBoundData& other) const
{
    if (other.GetBoundaryType() != GetBoundaryType())
    {
        return false;
    }
    const auto& slave = static_cast<const CSlaveData&>(other);
    return m_Active == slave.m_Active && m_UseScanAngles == slave.m_UseScanAngles &&
           m_Phase.GetValueText() == slave.m_Phase.GetValueText();
}

void CSlaveData::SetDefaults()
{
    m_UseScanAngles = false;
    m_Phase = Value(0.0, Units::kDeg);
}

io::ReadError CSlaveData::DoDataExchange(io::CBlock& block, bool reading)
{
    CBoundData::DoDataExchange(block, reading);
    RecordError(io::DoDataExchange(block, reading, "UseScanAngles", m_UseScanAngles));
    RecordError(io::DoDataExchange(block, reading, "Phase", m_Phase));
    return GetReadStatus();
}
