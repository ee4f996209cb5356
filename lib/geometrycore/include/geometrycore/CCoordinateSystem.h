#pragma once
// CCoordinateSystem: a coordinate system of the history. The global one ("Global", ID
// id::initialID + 1) always exists and is the identity.

#include "geometrycore/IGeometryOperation.h"

#include "basekit/geom/CTransf3D.h"

class CCoordinateSystem : public IGeometryOperation
{
public:
    CCoordinateSystem(id::ID objectID, OperationType type, const AString& name, const CTransf3D& transform)
        : m_ID(objectID), m_Type(type), m_Name(name), m_Transform(transform)
    {
    }

    id::ID GetID() const override { return m_ID; }
    void SetID(id::ID objectID) { m_ID = objectID; }
    OperationType GetOperationType() const override { return m_Type; }
    const AString& GetName() const { return m_Name; }
    // Local to global coordinates.
    const CTransf3D& GetTransform() const { return m_Transform; }

private:
    id::ID m_ID;
    OperationType m_Type;
    AString m_Name;
    CTransf3D m_Transform;
};
