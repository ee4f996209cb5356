#pragma once
// CGeometryPosition: a point of the model, absolute (three length Values) or attached to a
// face, edge or vertex by its ID, a position type and up to two parameters.
//
// Types: 0 "FaceCenter", 1 "EdgeCenter", 2 "OnVertex", 3 "OnEdge", 4 "OnFace",
// 5 "AbsolutePosition", 6 "ArcCenter", 7 "UnknownPosition" (never set). Block
// "GeometryPosition": "IsAttachedToEntity", "EntityID", "PositionType", "UParam", "VParam",
// "XPosition", "YPosition", "ZPosition". Reading: a type outside 0..6 (exact names; also
// "UnknownPosition") and an attached position without an ID read as -1.

#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/value/Value.h"

#include <memory>

class IGeometry3DIDMap;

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

    CGeometryPosition();

    void SetEntityPosition(id::ID entityID, PositionType type, double u = 0.0, double v = 0.0);
    void SetAbsolutePosition(const Value& x, const Value& y, const Value& z);
    bool IsAttachedToEntity() const { return m_IsAttachedToEntity; }
    // False for a position never set (type "UnknownPosition").
    bool IsDefined() const { return m_PosType != kDummyPosition; }
    id::ID GetEntityID() const;
    PositionType GetPosType() const;
    void GetUVParam(double& u, double& v) const;
    const Value& GetXValue() const { return m_X; }
    const Value& GetYValue() const { return m_Y; }
    const Value& GetZValue() const { return m_Z; }
    Value& XValue() { return m_X; }
    Value& YValue() { return m_Y; }
    Value& ZValue() { return m_Z; }
    bool operator==(const CGeometryPosition& other) const;

    void ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits, bool scaleValues,
                            double factor);
    // The entity ID through the map's table of the type's entity kind.
    void ResolveEntityAfterIDChange(IGeometry3DIDMap& map);
    static AString GetItemName() { return "GeometryPosition"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);
    // A position read from the block; null when the read gives -1.
    static std::unique_ptr<CGeometryPosition> CreateFromBlock(io::CBlock& block);

private:
    bool m_IsAttachedToEntity = false;
    Value m_X;
    Value m_Y;
    Value m_Z;
    id::ID m_EntityID = id::invalidID;
    PositionType m_PosType = kDummyPosition;
    double m_U = 0.0;
    double m_V = 0.0;
};
