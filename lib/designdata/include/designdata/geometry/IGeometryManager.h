#pragma once
// IGeometryManager: the design's geometry as the boundary records see it: the parts of the
// model (found by body identifier), the body that owns a face, an edge or a vertex, the
// interrogation of a design variation's model instance and the model's length tolerance.
// Only these questions are declared; the geometry subsystem implements them.

#include "basekit/AString.h"
#include "basekit/geom/CBox3D.h"
#include "basekit/id/ID.h"

#include <vector>

class CEntityIDList;
class IInterrogationManager;
class VariableValues;

// A part of the model: one body with its attributes.
class IPart
{
public:
    virtual ~IPart() = default;
    virtual id::ID GetID() const = 0;
    virtual AString GetName() const = 0;
    // False when the part's attributes mark it "NonModel".
    virtual bool IsModel() const = 0;
    virtual AString GetMaterialName() const = 0;
    // The bounding box of the part's body in the main model instance; false when the part
    // has no body there.
    virtual bool GetBodyBoundingBox(CBox3D& box) const = 0;
};

class IGeometryManager
{
public:
    virtual ~IGeometryManager() = default;

    // The part whose body has that identifier, or null.
    virtual const IPart* FindPart(id::ID bodyID) const = 0;
    // The body that owns the face / edge / vertex in the current model; id::invalidID for an
    // identifier that names no entity.
    virtual id::ID GetBodyOfFace(id::ID faceID) const = 0;
    virtual id::ID GetBodyOfEdge(id::ID edgeID) const = 0;
    virtual id::ID GetBodyOfVertex(id::ID vertexID) const = 0;
    // The interrogation of the model instance of the variation (null: the current model);
    // null when there is none.
    virtual IInterrogationManager* GetInterrogationManager(const VariableValues* variation) const = 0;
    // The length tolerance of the variation's model instance.
    virtual double GetModelTolerance(const VariableValues* variation) const = 0;
};
