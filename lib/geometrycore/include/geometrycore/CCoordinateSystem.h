#pragma once
// CCoordinateSystem: a coordinate system of the history (dependency kind 7). The global one
// ("Global", ID id::initialID + 1) always exists and is the identity.

#include "geometrycore/CGeometryDependencyObject.h"

#include "basekit/geom/Transf3D.h"

class CCoordinateSystem : public CGeometryDependencyObject
{
public:
    CCoordinateSystem(id::ID objectID, OperationType type, const AString& name, const CTransf3D& transform,
                      CGeomOperationsManager* manager = nullptr, id::ID referenceCSID = id::invalidID)
        : CGeometryDependencyObject(kCoordinateSystemKind, objectID, type, manager, referenceCSID), m_Name(name),
          m_Transform(transform)
    {
    }

    void SetID(id::ID objectID) { SetObjectID(objectID); }
    const AString& GetName() const { return m_Name; }
    void SetName(const AString& name) { m_Name = name; }
    // Local to global coordinates.
    const CTransf3D& GetTransform() const { return m_Transform; }
    void SetTransform(const CTransf3D& transform) { m_Transform = transform; }
    bool IsPartObject() const override { return false; }
    bool UsesReferenceCoordinateSystem() const override { return GetOperationType() != kCreateGlobalCoordinateSystem; }

private:
    AString m_Name;
    CTransf3D m_Transform;
};
