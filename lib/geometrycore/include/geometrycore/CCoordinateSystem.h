#pragma once
// CCoordinateSystem: a coordinate system of the history (dependency kind 7). The global one
// ("Global", ID id::initialID + 1) always exists and is the identity; a relative one is placed
// by its CRelativeCSParameters in the system it refers to.
//
// Each system carries three principal planes with the IDs XYPlaneID, + 1 and + 2 (the
// global one's sit just below id::invalidID: -4, -3, -2; a new system with ID n takes
// n + 1 .. n + 3). Block "GeometryCoordinateSystem": the dependency object's keys, the
// "Attributes" sub-block ("Name"; missing: 2), "XYPlaneID" (missing: ID + 1, no error).

#include "geometrycore/CGeometryDependencyObject.h"

#include "basekit/geom/CTransf3D.h"

class CCoordinateSystem : public CGeometryDependencyObject
{
public:
    CCoordinateSystem(id::ID objectID, OperationType type, const AString& name, const CTransf3D& transform,
                      CGeomOperationsManager* manager = nullptr, id::ID referenceCSID = id::invalidID)
        : CGeometryDependencyObject(kCoordinateSystemKind, objectID, type, manager, referenceCSID),
          m_Name(name), m_Transform(transform)
    {
    }

    void SetID(id::ID objectID) { SetObjectID(objectID); }
    const AString& GetName() const { return m_Name; }
    // Name only (the name server is the operations manager's business).
    void SetName(const AString& name) { m_Name = name; }
    // Local to global coordinates.
    const CTransf3D& GetTransform() const { return m_Transform; }
    void SetTransform(const CTransf3D& transform) { m_Transform = transform; }
    // Recomputes the transform from the record and the reference system; false when the record
    // gives none (the transform is kept).
    bool UpdateTransform();
    id::ID GetXYPlaneID() const { return m_XYPlaneID; }
    void SetXYPlaneID(id::ID planeID) { m_XYPlaneID = planeID; }

    bool IsPartObject() const override { return false; }
    bool UsesReferenceCoordinateSystem() const override
    {
        return GetOperationType() != kCreateGlobalCoordinateSystem;
    }
    // The plane IDs follow the map's operation table; IDs below id::invalidID stay.
    void MapIDs(IGeometry3DIDMap& map) override;
    // A new ID for the system and three for its planes (old to new in the map).
    void RenumberIDs(IGeometry3DIDMap& map) override;
    AString GetItemName() const override { return "GeometryCoordinateSystem"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

protected:
    std::unique_ptr<COperationParameter> CreateParameters() const override;

private:
    AString m_Name;
    CTransf3D m_Transform;
    id::ID m_XYPlaneID = id::invalidID;
};
