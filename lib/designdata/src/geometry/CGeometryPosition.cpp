#include "designdata/geometry/CGeometryPosition.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

#include <cstdint>

namespace
{
const char* const kTypeNames[] = {"FaceCenter", "EdgeCenter",       "OnVertex",  "OnEdge",
                                  "OnFace",     "AbsolutePosition", "ArcCenter", "UnknownPosition"};
} // namespace

CGeometryPosition::CGeometryPosition()
    : m_X(0.0, Units::kNoUnits), m_Y(0.0, Units::kNoUnits), m_Z(0.0, Units::kNoUnits)
{
}

void CGeometryPosition::SetEntityPosition(id::ID entityID, PositionType type, double u, double v)
{
    m_IsAttachedToEntity = true;
    m_EntityID = entityID;
    m_PosType = type;
    m_U = u;
    m_V = v;
}

void CGeometryPosition::SetAbsolutePosition(const Value& x, const Value& y, const Value& z)
{
    m_IsAttachedToEntity = false;
    m_PosType = kAbsolutePosition;
    m_X = x;
    m_Y = y;
    m_Z = z;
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
