#include "geometrycore/CFaceCSParameters.h"

#include "CoordinateSystemSubRecords.h"
#include "IDExchange.h"
#include "geometrycore/GeometryMessages.h"
#include "geometrycore/IGeometry3DIDMap.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

std::unique_ptr<COperationParameter> CFaceCSParameters::Duplicate() const
{
    return std::make_unique<CFaceCSParameters>(*this);
}

void CFaceCSParameters::Assign(const MUndoableObject* other)
{
    CCoordinateSystemParameters::Assign(other);
    const auto* record = dynamic_cast<const CFaceCSParameters*>(other);
    if (!BK_ASSERT_MSG(record != nullptr, "faceCSParams") || record == this)
    {
        return;
    }
    m_OriginPosition = record->m_OriginPosition;
    m_AxisPosition = record->m_AxisPosition;
    m_WhichAxis = record->m_WhichAxis;
    m_FaceID = record->m_FaceID;
    m_PartID = record->m_PartID;
}

bool CFaceCSParameters::Validate() const
{
    int axis = m_WhichAxis;
    return StringToAxis(AxisToString(m_WhichAxis), axis) == io::kNoError;
}

void CFaceCSParameters::ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits,
                                           bool scaleValues, double factor)
{
    m_OriginPosition.ScaleForUnitChange(fromUnits, toUnits, scaleValues, factor);
    m_AxisPosition.ScaleForUnitChange(fromUnits, toUnits, scaleValues, factor);
}

void CFaceCSParameters::MapIDs(IGeometry3DIDMap& map)
{
    m_FaceID = map.GetNewFaceID(m_FaceID);
    m_PartID = map.GetNewPartID(m_PartID);
    m_OriginPosition.ResolveEntityAfterIDChange(map);
    m_AxisPosition.ResolveEntityAfterIDChange(map);
}

io::ReadError CFaceCSParameters::DoDataExchangeOwn(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += geomio::ExchangeID(block, reading, "FaceID", m_FaceID);
    result += geomio::ExchangeID(block, reading, "PartID", m_PartID);
    if (!geomio::ExchangeSubRecord(block, reading, "OriginPosn", m_OriginPosition, result) ||
        !geomio::ExchangeSubRecord(block, reading, "AxisPosn", m_AxisPosition, result))
    {
        return result;
    }
    AString axisName = AxisToString(m_WhichAxis);
    const io::ReadError nameResult = io::DoDataExchange(block, reading, "WhichAxis", axisName);
    result += nameResult;
    if (reading && nameResult == io::kNoError)
    {
        result += StringToAxis(axisName, m_WhichAxis);
    }
    return result;
}
