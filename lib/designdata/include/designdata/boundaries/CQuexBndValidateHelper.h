#pragma once
// CQuexBndValidateHelper: the geometric tests the boundary and excitation records run when they
// validate their assignment and their lines against one model (variation): planarity and
// coplanarity of the assigned faces, whether line end points lie on the assigned faces or in a
// face's plane, points on segments and lines, equal segments, perpendicular vectors, and which
// boundaries lie wholly on the surface of the model's solids. Made on the stack for one check;
// it owns nothing.
//
// The faces of an entity list are those CGeomHelper collects (a body's faces, a face itself).
// Points are in model length units. A tolerance T is a non-negative double; P ~ Q within T
// means every coordinate differs by at most T.

#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"
#include "basekit/id/ID.h"

#include <vector>

class CBoundary;
class CEntityIDList;
class IGeometryManager;
class IInterrogationManager;
class VariableValues;

class CQuexBndValidateHelper
{
public:
    // variation null: the nominal model.
    CQuexBndValidateHelper(const IGeometryManager* geometry, const VariableValues* variation);
    virtual ~CQuexBndValidateHelper() = default;

    // False when a or b has every component below the smallest normal double; otherwise
    // whether |a . b| < 0.001 (unnormalised vectors).
    static bool AreVectorsPerpendicular(const CVec3D& a, const CVec3D& b);
    // True for fewer than two faces (the model is not asked); else the model's coplanarity test.
    bool AreFacesCoplanar(const CEntityIDList& entities) const;
    // Every assigned face planar; every assigned body a sheet with planar faces. Other kinds
    // pass; so does an empty list.
    bool IsPlanarAssignment(const CEntityIDList& entities) const;
    // Both points in the plane of the (planar) face: |n . unit(P - C)| < 1e-10 with C the face
    // centre.
    bool IsLineInFacePlane(id::ID faceID, const CPos3D& p1, const CPos3D& p2) const;
    // Each point lies on some face of the list (WhereInFace with 1e-6, neither "not found" nor
    // "outside"); false for a list without faces.
    bool IsLineOnFaces(const CPos3D& p1, const CPos3D& p2, const CEntityIDList& entities) const;
    static bool AreSegmentsEqual(const CPos3D& a1, const CPos3D& b1, const CPos3D& a2, const CPos3D& b2,
                                 double tolerance);
    static bool IsPointOnSegment(const CPos3D& a, const CPos3D& b, const CPos3D& p, double tolerance);
    // The infinite line through a and b.
    static bool IsPointOnLine(const CPos3D& a, const CPos3D& b, const CPos3D& p, double tolerance);
    // Appends to out, in order, every boundary of in whose faces all lie on the surface of the
    // model's solid model parts (a boundary without faces included).
    void FilterBoundariesOnSolids(const std::vector<const CBoundary*>& in,
                                  std::vector<const CBoundary*>& out) const;

    const IGeometryManager* GetGeometry() const { return m_pGeometry; }
    const VariableValues* GetVariation() const { return m_pVariation; }
    IInterrogationManager* GetInterrogation() const { return m_pInterrogation; }

private:
    static bool PointOnSegmentOrLine(const CPos3D& a, const CPos3D& b, const CPos3D& p, double t,
                                     bool segment);

    const IGeometryManager* m_pGeometry;
    IInterrogationManager* m_pInterrogation;
    const VariableValues* m_pVariation;
};
