#include "geometrycore/CObjectCSParameters.h"

#include "CoordinateSystemSubRecords.h"
#include "IDExchange.h"
#include "geometrycore/IGeometry3DIDMap.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

namespace
{

// An axis given by its position or by its direction.
void ExchangeAxis(io::CBlock& block, bool reading, const char* positionKey, const char* directionKey,
                  CGeometryPosition& position, CGeometryDirection& direction, io::CReadError& result,
                  bool& goOn)
{
    if (!reading)
    {
        goOn = direction.GetType() == CGeometryDirection::kUnknownDirection
                   ? geomio::ExchangeSubRecord(block, false, positionKey, position, result)
                   : geomio::ExchangeSubRecord(block, false, directionKey, direction, result);
        return;
    }
    goOn = block.FindBlock(positionKey)
               ? geomio::ExchangeSubRecord(block, true, positionKey, position, result)
               : geomio::ExchangeSubRecord(block, true, directionKey, direction, result);
}

bool AxisIsBound(const CGeometryPosition& position, const CGeometryDirection& direction)
{
    return direction.IsEntityBound() || position.IsAttachedToEntity();
}

} // namespace

std::unique_ptr<COperationParameter> CObjectCSParameters::Duplicate() const
{
    return std::make_unique<CObjectCSParameters>(*this);
}

void CObjectCSParameters::Assign(const MUndoableObject* other)
{
    CCoordinateSystemParameters::Assign(other);
    const auto* record = dynamic_cast<const CObjectCSParameters*>(other);
    if (!BK_ASSERT_MSG(record != nullptr, "objectCSParams") || record == this)
    {
        return;
    }
    m_Origin = record->m_Origin;
    m_XAxisPosition = record->m_XAxisPosition;
    m_XAxis = record->m_XAxis;
    m_ReverseXAxis = record->m_ReverseXAxis;
    m_YAxisPosition = record->m_YAxisPosition;
    m_YAxis = record->m_YAxis;
    m_ReverseYAxis = record->m_ReverseYAxis;
    m_PartID = record->m_PartID;
}

bool CObjectCSParameters::Validate() const
{
    if (m_PartID == id::invalidID || !m_Origin.IsDefined())
    {
        return false;
    }
    const bool xByPosition = m_XAxis.GetType() == CGeometryDirection::kUnknownDirection;
    const bool yByPosition = m_YAxis.GetType() == CGeometryDirection::kUnknownDirection;
    return !(xByPosition && !m_XAxisPosition.IsDefined()) && !(yByPosition && !m_YAxisPosition.IsDefined());
}

void CObjectCSParameters::ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits,
                                             bool scaleValues, double factor)
{
    m_Origin.ScaleForUnitChange(fromUnits, toUnits, scaleValues, factor);
    m_XAxisPosition.ScaleForUnitChange(fromUnits, toUnits, scaleValues, factor);
    m_YAxisPosition.ScaleForUnitChange(fromUnits, toUnits, scaleValues, factor);
}

void CObjectCSParameters::MapIDs(IGeometry3DIDMap& map)
{
    m_PartID = map.GetNewPartID(m_PartID);
    m_Origin.ResolveEntityAfterIDChange(map);
    m_XAxisPosition.ResolveEntityAfterIDChange(map);
    m_XAxis.MapIDs(&map);
    m_YAxisPosition.ResolveEntityAfterIDChange(map);
    m_YAxis.MapIDs(&map);
}

void CObjectCSParameters::CollectValues(std::list<Value*>& values)
{
    auto addPosition = [&values](CGeometryPosition& position)
    {
        values.push_back(&position.XValue());
        values.push_back(&position.YValue());
        values.push_back(&position.ZValue());
    };
    if (!m_Origin.IsAttachedToEntity())
    {
        addPosition(m_Origin);
    }
    for (auto [position, direction] :
         {std::pair{&m_XAxisPosition, &m_XAxis}, std::pair{&m_YAxisPosition, &m_YAxis}})
    {
        if (direction->GetType() == CGeometryDirection::kUnknownDirection && !position->IsAttachedToEntity())
        {
            addPosition(*position);
        }
        else if (direction->GetType() == CGeometryDirection::kAbsoluteDirection)
        {
            values.push_back(&direction->XValue());
            values.push_back(&direction->YValue());
            values.push_back(&direction->ZValue());
        }
    }
}

int CObjectCSParameters::GetDefinitionKind() const
{
    const bool origin = m_Origin.IsAttachedToEntity();
    const bool axes = AxisIsBound(m_XAxisPosition, m_XAxis) && AxisIsBound(m_YAxisPosition, m_YAxis);
    const bool anyAxis = AxisIsBound(m_XAxisPosition, m_XAxis) || AxisIsBound(m_YAxisPosition, m_YAxis);
    if (origin && !anyAxis)
    {
        return kOriginBound;
    }
    if (axes)
    {
        return origin ? kAllBound : kAxesBound;
    }
    return kOtherBinding;
}

io::ReadError CObjectCSParameters::DoDataExchangeOwn(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += geomio::ExchangeID(block, reading, "PartID", m_PartID);
    result += io::DoDataExchange(block, reading, "ReverseXAxis", m_ReverseXAxis);
    result += io::DoDataExchange(block, reading, "ReverseYAxis", m_ReverseYAxis);
    if (!geomio::ExchangeSubRecord(block, reading, "Origin", m_Origin, result))
    {
        return result;
    }
    bool goOn = true;
    ExchangeAxis(block, reading, "xAxisPos", "xAxis", m_XAxisPosition, m_XAxis, result, goOn);
    if (goOn)
    {
        ExchangeAxis(block, reading, "yAxisPos", "yAxis", m_YAxisPosition, m_YAxis, result, goOn);
    }
    return result;
}
