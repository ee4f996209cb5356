#include "geometrycore/CGeometryDirection.h"

#include "IDExchange.h"
#include "geometrycore/IGeometry3DIDMap.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

#include <cmath>

namespace
{
const char* const kTypeNames[] = {"EdgeDirection", "FaceNormal", "AbsoluteDirection", "ConicalFaceAxis",
                                  "UnknownDirection"};
constexpr double kParameterTolerance = 1e-6;
} // namespace

CGeometryDirection::CGeometryDirection()
    : m_X(0.0, Units::kNoUnits), m_Y(0.0, Units::kNoUnits), m_Z(0.0, Units::kNoUnits)
{
}

void CGeometryDirection::SetEntityDirection(DirectionType type, id::ID faceID, std::pair<double, double> uv,
                                            id::ID edgeID)
{
    BK_ASSERT_MSG(type == kEdgeDirection || type == kFaceNormal || type == kConicalFaceAxis,
                  "type == kEdgeDirection || type == kFaceNormal || type == kConicalFaceAxis");
    BK_ASSERT_MSG(type != kEdgeDirection || edgeID != id::invalidID, "edgeID != id::invalidID");
    m_Type = type;
    m_FaceID = faceID;
    m_EdgeID = edgeID;
    m_U = uv.first;
    m_V = uv.second;
}

void CGeometryDirection::SetAbsoluteDirection(const Value& x, const Value& y, const Value& z)
{
    m_Type = kAbsoluteDirection;
    m_X = x;
    m_Y = y;
    m_Z = z;
}

bool CGeometryDirection::operator==(const CGeometryDirection& other) const
{
    if (m_Type != other.m_Type)
    {
        return false;
    }
    if (IsEntityBound())
    {
        return m_FaceID == other.m_FaceID && m_EdgeID == other.m_EdgeID &&
               std::abs(m_U - other.m_U) <= kParameterTolerance &&
               std::abs(m_V - other.m_V) <= kParameterTolerance;
    }
    return m_X == other.m_X && m_Y == other.m_Y && m_Z == other.m_Z;
}

void CGeometryDirection::MapIDs(IGeometry3DIDMap* map)
{
    if (!BK_ASSERT_MSG(map != nullptr, "idMap"))
    {
        return;
    }
    if (m_EdgeID != id::invalidID)
    {
        m_EdgeID = map->GetNewEntityID(m_EdgeID, IGeometry3DIDMap::kEdgeEntity);
    }
    if (m_FaceID != id::invalidID)
    {
        m_FaceID = map->GetNewEntityID(m_FaceID, IGeometry3DIDMap::kFaceEntity);
    }
}

io::ReadError CGeometryDirection::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    int type = m_Type;
    result += io::DoDataExchangeEnum(block, reading, "DirectionType", kEdgeDirection, kUnknownDirection + 1,
                                     kTypeNames, type);
    if (reading && type >= kEdgeDirection && type <= kUnknownDirection)
    {
        m_Type = static_cast<DirectionType>(type);
    }
    result += geomio::ExchangeID(block, reading, "EdgeID", m_EdgeID);
    result += geomio::ExchangeID(block, reading, "FaceID", m_FaceID);
    result += io::DoDataExchange(block, reading, "xDirection", m_X);
    result += io::DoDataExchange(block, reading, "yDirection", m_Y);
    result += io::DoDataExchange(block, reading, "zDirection", m_Z);
    result += io::DoDataExchange(block, reading, "UParam", m_U);
    result += io::DoDataExchange(block, reading, "VParam", m_V);
    return result;
}

std::unique_ptr<CGeometryDirection> CGeometryDirection::CreateFromBlock(io::CBlock& block)
{
    auto direction = std::make_unique<CGeometryDirection>();
    if (direction->DoDataExchange(block, true) == io::kBadValue)
    {
        return nullptr;
    }
    return direction;
}
