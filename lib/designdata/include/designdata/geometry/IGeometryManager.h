#pragma once
// IGeometryManager: the design's geometry as the boundary records see it: the parts of the
// model (found by body identifier), the body that owns a face, an edge or a vertex, the
// interrogation of a design variation's model instance and the model's length tolerance.
// Only these questions are declared; the geometry subsystem implements them.

#include "basekit/AString.h"
#include "basekit/geom/CBox3D.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"
#include "basekit/id/ID.h"
#include "basekit/value/Units.h"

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
    // The kind of the part's body: kSheetBody (2), kSolidBody (3); kNoBody when unknown.
    enum BodyKind : int
    {
        kNoBody = 0,
        kSheetBody = 2,
        kSolidBody = 3
    };
    virtual int GetBodyKind() const { return kNoBody; }
    // The part attribute the port-face search of a sheet port looks for.
    virtual bool HasPortFaceAttribute() const { return false; }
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

    // --- the entity manager of the current model. A geometry that cannot answer says false
    // (or gives no parts); the records then treat the entity as unknown.
    // Every part of the model, in the model's order.
    virtual void GetParts(std::vector<const IPart*>& parts) const { (void)parts; }
    // The model's length unit (points of the interrogation are in it).
    virtual Units::FullUnitType GetModelLengthUnit() const { return Units::kMeter; }
    // The face's unit normal at a point of it.
    virtual bool GetFaceNormal(id::ID faceID, const CPos3D& at, CVec3D& normal) const
    {
        (void)faceID;
        (void)at;
        (void)normal;
        return false;
    }
    virtual bool GetFaceBoundingBox(id::ID faceID, CBox3D& box) const
    {
        (void)faceID;
        (void)box;
        return false;
    }
    // A point of the face (its reference point).
    virtual bool GetFaceReferencePoint(id::ID faceID, CPos3D& point) const
    {
        (void)faceID;
        (void)point;
        return false;
    }
    virtual bool GetVertexPosition(id::ID vertexID, CPos3D& point) const
    {
        (void)vertexID;
        (void)point;
        return false;
    }
};
