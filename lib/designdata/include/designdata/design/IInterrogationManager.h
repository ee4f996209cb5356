#pragma once
// IInterrogationManager: the questions solver-side code and the design checks ask about the
// bodies, faces and edges of one model instance. Only the queries the design data uses are
// declared here; the geometry subsystem implements them.
//
// Containment answers (WhereInFace, WhereInEdge) are bit sets:
//   kNotFound (1)   the identifier names no face / edge;
//   kInterior (2)   the point lies inside the face / on the inner part of the edge;
//   kOnBoundary (4) face: on the face's boundary; edge: at one of the edge's end vertices;
//   kOnVertex (8)   face only: on a vertex of the face;
//   kOutside (16)   the point lies off the entity.
// Bits 2, 4 and 8 of a face answer mean "on the face"; bits 2 and 4 of an edge answer mean
// "on the edge".

#include "basekit/geom/Pos3D.h"
#include "basekit/id/ID.h"

#include <utility>
#include <vector>

class IInterrogationManager
{
public:
    enum ContainmentBits : int
    {
        kNotFound = 1,
        kInterior = 2,
        kOnBoundary = 4,
        kOnVertex = 8,
        kOutside = 16
    };
    static constexpr int kOnFaceBits = kInterior | kOnBoundary | kOnVertex;
    static constexpr int kOnEdgeBits = kInterior | kOnBoundary;

    virtual ~IInterrogationManager() = default;

    // Appends the face identifiers of the body (nothing for an unknown body).
    virtual void GetAllFacesOfBody(id::ID bodyID, std::vector<id::ID>& faces) const = 0;
    // Whether the two faces overlap (share area) within the tolerance.
    virtual bool DoFaceOverlaping(id::ID face1, id::ID face2, double tolerance) const = 0;
    // Whether the two faces touch (meet along an edge or a point without sharing area).
    virtual bool AreFacesTouching(id::ID face1, id::ID face2) const = 0;

    // Containment bits of the point against the face (see above).
    virtual int WhereInFace(id::ID faceID, const CPos3D& point, double tolerance) const = 0;
    // Containment bits of the point against the edge (see above).
    virtual int WhereInEdge(id::ID edgeID, const CPos3D& point) const = 0;
    // Appends the edge identifiers of the face (nothing for an unknown face).
    virtual void GetAllEdgesOfFace(id::ID faceID, std::vector<id::ID>& edges) const = 0;
    // The point at parameter t of the edge (0 its start, 1 its end); false for an unknown edge.
    virtual bool Get3DCoordinateByTOnEdge(id::ID edgeID, double t, CPos3D& point) const = 0;
    // Whether face2 lies inside face1.
    virtual bool DoesFace1ContainsFace2(id::ID face1, id::ID face2) const = 0;
    // The smallest distance between the two edges; 0 when they touch.
    virtual double GetEdgeClearance(id::ID edge1, id::ID edge2) const = 0;
    // Appends to edges1 the edges of face1 that lie on face2 and to edges2 the edges of face2
    // that lie on face1; true when either list received an edge.
    virtual bool FindEdgesOfFace1OnFace2(id::ID face1, id::ID face2, std::vector<id::ID>& edges1,
                                         std::vector<id::ID>& edges2, double tolerance) const = 0;
    // The face's area (model units squared), a second measure, a flag and a point of the face;
    // false for an unknown face.
    virtual bool FaceProperties(id::ID faceID, double& area, double& second, bool& flag,
                                CPos3D& point) const = 0;

    // --- shape queries of the boundary checks. An interrogation that cannot answer says
    // false (and marks nothing), which the checks take as "not planar / not on the face".
    virtual bool IsSheetBody(id::ID bodyID) const
    {
        (void)bodyID;
        return false;
    }
    virtual bool IsPlanarFace(id::ID faceID) const
    {
        (void)faceID;
        return false;
    }
    virtual bool GetFaceCenterOfPlanarFace(id::ID faceID, CPos3D& center) const
    {
        (void)faceID;
        (void)center;
        return false;
    }
    // The point at the face parameters (u, v).
    virtual bool Get3DCoordinateByUVOnFace(id::ID faceID, double u, double v, CPos3D& point) const
    {
        (void)faceID;
        (void)u;
        (void)v;
        (void)point;
        return false;
    }
    virtual bool AllFacesAreCoplanar(const std::vector<id::ID>& faces) const
    {
        (void)faces;
        return false;
    }
    // Sets the flag of every (face, flag) pair whose face lies on the boundary of the solids.
    virtual void IsFaceOnBoundaryOfGivenSolids(const std::vector<id::ID>& solidPartIDs,
                                               std::vector<std::pair<id::ID, bool>>& faces) const
    {
        (void)solidPartIDs;
        (void)faces;
    }
};
