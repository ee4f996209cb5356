#include "geometrycore/CGeometryPosition.h"

#include "geometrycore/COperationParameter.h"
#include "geometrycore/IGeometry3DIDMap.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

namespace
{

const char* const kTypeNames[] = {"FaceCenter", "EdgeCenter",       "OnVertex",  "OnEdge",
                                  "OnFace",     "AbsolutePosition", "ArcCenter", "UnknownPosition"};

// The entity kind of an attached type (IGeometry3DIDMap's), -1 for the others.
int EntityKind(CGeometryPosition::PositionType type)
{
    switch (type)
    {
    case CGeometryPosition::kFaceCenter:
    case CGeometryPosition::kOnFace:
        return IGeometry3DIDMap::kFaceEntity;
    case CGeometryPosition::kEdgeCenter:
    case CGeometryPosition::kOnEdge:
    case CGeometryPosition::kArcCenter:
        return IGeometry3DIDMap::kEdgeEntity;
    case CGeometryPosition::kOnVertex:
        return IGeometry3DIDMap::kVertexEntity;
    default:
        return -1;
    }
}

} // namespace

CGeometryPosition::CGeometryPosition()
    : m_X(0.0, Units::kNoUnits), m_Y(0.0, Units::kNoUnits), m_Z(0.0, Units::kNoUnits)
{
}

void CGeometryPosition::SetEntityPosition(id::ID entityID, PositionType type, double u, double v)
{
    BK_ASSERT_MSG(entityID != id::invalidID, "entityID != id::invalidID");
    m_PosType = type;
    m_IsAttachedToEntity = true;
    m_U = u;
    m_V = v;
    m_EntityID = entityID;
}

void CGeometryPosition::SetAbsolutePosition(const Value& x, const Value& y, const Value& z)
{
    m_IsAttachedToEntity = false;
    m_PosType = kAbsolutePosition;
    m_X = x;
    m_Y = y;
    m_Z = z;
}

id::ID CGeometryPosition::GetEntityID() const
{
    BK_ASSERT_MSG(m_IsAttachedToEntity == true, "m_isAttachedToEntity == true");
    BK_ASSERT_MSG(m_EntityID != id::invalidID, "m_entityID != id::invalidID");
    return m_EntityID;
}

CGeometryPosition::PositionType CGeometryPosition::GetPosType() const
{
    BK_ASSERT_MSG(m_PosType < kDummyPosition, "m_posType < kDummyPosition");
    return m_PosType;
}

void CGeometryPosition::GetUVParam(double& u, double& v) const
{
    BK_ASSERT_MSG(m_IsAttachedToEntity == true, "m_isAttachedToEntity == true");
    u = m_U;
    v = m_V;
}

bool CGeometryPosition::operator==(const CGeometryPosition& other) const
{
    if (m_IsAttachedToEntity != other.m_IsAttachedToEntity)
    {
        return false;
    }
    if (m_IsAttachedToEntity)
    {
        return m_EntityID == other.m_EntityID && m_PosType == other.m_PosType && m_U == other.m_U &&
               m_V == other.m_V;
    }
    return m_X == other.m_X && m_Y == other.m_Y && m_Z == other.m_Z;
}

void CGeometryPosition::ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits,
                                           bool scaleValues, double factor)
{
    for (Value* value : {&m_X, &m_Y, &m_Z})
    {
        ScaleValueForUnitChange(fromUnits, toUnits, scaleValues, *value, factor);
    }
}

void CGeometryPosition::ResolveEntityAfterIDChange(IGeometry3DIDMap& map)
{
    const int kind = EntityKind(m_PosType);
    if (kind >= 0)
    {
        m_EntityID = map.GetNewEntityID(m_EntityID, kind);
    }
}

io::ReadError CGeometryPosition::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += io::DoDataExchange(block, reading, "IsAttachedToEntity", m_IsAttachedToEntity);
    long entityID = m_EntityID;
    result += io::DoDataExchange(block, reading, "EntityID", entityID);
    AString typeName = kTypeNames[m_PosType >= 0 && m_PosType <= kDummyPosition ? m_PosType : kDummyPosition];
    result += io::DoDataExchange(block, reading, "PositionType", typeName);
    result += io::DoDataExchange(block, reading, "UParam", m_U);
    result += io::DoDataExchange(block, reading, "VParam", m_V);
    result += io::DoDataExchange(block, reading, "XPosition", m_X);
    result += io::DoDataExchange(block, reading, "YPosition", m_Y);
    result += io::DoDataExchange(block, reading, "ZPosition", m_Z);
    if (!reading)
    {
        return result;
    }
    if (entityID < INT32_MIN || entityID > INT32_MAX)
    {
        result += io::kBadValue;
    }
    else
    {
        m_EntityID = static_cast<id::ID>(entityID);
    }
    bool known = false;
    for (int type = kFaceCenter; type < kDummyPosition; ++type)
    {
        if (typeName == kTypeNames[type])
        {
            m_PosType = static_cast<PositionType>(type);
            known = true;
        }
    }
    if (!known)
    {
        result += io::kBadValue;
    }
    if (m_IsAttachedToEntity && m_EntityID == id::invalidID)
    {
        result += io::kBadValue;
    }
    return result;
}

std::unique_ptr<CGeometryPosition> CGeometryPosition::CreateFromBlock(io::CBlock& block)
{
    auto position = std::make_unique<CGeometryPosition>();
    if (position->DoDataExchange(block, true) == io::kBadValue)
    {
        return nullptr;
    }
    return position;
}
