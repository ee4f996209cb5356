#pragma once
// CGeometryPosition: a point of the model as the boundary records keep it: absolute (three
// Values, SI numbers) or attached to an entity by its ID, a position type and up to two
// parameters (t on an edge in u, (u, v) on a face).
//
// Types: 0 "FaceCenter", 1 "EdgeCenter", 2 "OnVertex", 3 "OnEdge", 4 "OnFace",
// 5 "AbsolutePosition", 6 "ArcCenter", 7 "UnknownPosition" (never set). Block form (the keys
// of a "GeometryPosition" item): "IsAttachedToEntity", "EntityID", "PositionType", "UParam",
// "VParam", "XPosition", "YPosition", "ZPosition". Reading: a type name outside the table and
// an attached position without an ID read as a bad value (-1).
//
// The modeller keeps a position of the same form and block; the design data hold their own
// until they query the modeller's interfaces directly (CGeomHelper evaluates positions).

#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/value/Value.h"

class CGeometryPosition
{
public:
    enum PositionType : int
    {
        kFaceCenter = 0,
        kEdgeCenter,
        kOnVertex,
        kOnEdge,
        kOnFace,
        kAbsolutePosition,
        kArcCenter,
        kDummyPosition
    };

    // The origin: an absolute position of three zero Values without a unit.
    CGeometryPosition();

    void SetEntityPosition(id::ID entityID, PositionType type, double u = 0.0, double v = 0.0);
    void SetAbsolutePosition(const Value& x, const Value& y, const Value& z);
    bool IsAttachedToEntity() const { return m_IsAttachedToEntity; }
    // id::invalidID for an absolute position.
    id::ID GetEntityID() const { return m_IsAttachedToEntity ? m_EntityID : id::invalidID; }
    PositionType GetPosType() const { return m_PosType; }
    void GetUVParam(double& u, double& v) const
    {
        u = m_U;
        v = m_V;
    }
    const Value& GetXValue() const { return m_X; }
    const Value& GetYValue() const { return m_Y; }
    const Value& GetZValue() const { return m_Z; }
    // Attached positions compare entity, type and parameters; absolute ones their Values.
    bool operator==(const CGeometryPosition& other) const;
    bool operator!=(const CGeometryPosition& other) const { return !(*this == other); }

    static AString GetItemName() { return "GeometryPosition"; }
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading);

private:
    bool m_IsAttachedToEntity = false;
    Value m_X;
    Value m_Y;
    Value m_Z;
    id::ID m_EntityID = id::invalidID;
    PositionType m_PosType = kAbsolutePosition;
    double m_U = 0.0;
    double m_V = 0.0;
};
