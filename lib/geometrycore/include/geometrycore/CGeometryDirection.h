#pragma once
// CGeometryDirection: a direction of the model: along an edge, the normal of a face at (u, v),
// three absolute Values, the axis of a conical face, or none ("UnknownDirection", the default).
//
// Block "GeometryDirection": "DirectionType" (by name), "EdgeID", "FaceID", "xDirection",
// "yDirection", "zDirection", "UParam", "VParam"; every key counts. Equality: the same type;
// for the entity types the same face and edge and (u, v) each within 1e-6; otherwise the same
// three Values.

#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/value/Value.h"

#include <memory>
#include <utility>

class IGeometry3DIDMap;

class CGeometryDirection
{
public:
    enum DirectionType : int
    {
        kEdgeDirection = 0,
        kFaceNormal,
        kAbsoluteDirection,
        kConicalFaceAxis,
        kUnknownDirection
    };

    CGeometryDirection();

    DirectionType GetType() const { return m_Type; }
    // An entity-bound direction (asserts an entity type, and a valid edge for an edge direction).
    void SetEntityDirection(DirectionType type, id::ID faceID, std::pair<double, double> uv, id::ID edgeID);
    void SetAbsoluteDirection(const Value& x, const Value& y, const Value& z);
    std::pair<double, double> GetUV() const { return {m_U, m_V}; }
    id::ID GetFaceID() const { return m_FaceID; }
    id::ID GetEdgeID() const { return m_EdgeID; }
    Value& XValue() { return m_X; }
    Value& YValue() { return m_Y; }
    Value& ZValue() { return m_Z; }
    bool IsEntityBound() const
    {
        return m_Type == kEdgeDirection || m_Type == kFaceNormal || m_Type == kConicalFaceAxis;
    }
    bool operator==(const CGeometryDirection& other) const;

    // Valid edge and face IDs through the map's edge and face tables.
    void MapIDs(IGeometry3DIDMap* map);
    static AString GetItemName() { return "GeometryDirection"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);
    // A direction read from the block; null when the read gives -1.
    static std::unique_ptr<CGeometryDirection> CreateFromBlock(io::CBlock& block);

private:
    Value m_X;
    Value m_Y;
    Value m_Z;
    id::ID m_EdgeID = id::invalidID;
    id::ID m_FaceID = id::invalidID;
    DirectionType m_Type = kUnknownDirection;
    double m_U = 0.0;
    double m_V = 0.0;
};
