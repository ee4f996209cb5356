#pragma once
// IInterrogationManager: the questions asked about the bodies, faces, edges and vertices of
// one model instance. Body IDs are part IDs (a part's body carries its part's ID).
//
// Containment answers are bit sets:
//   WhereInFace: kFaceInterior (4) inside the face, kFaceBoundary (2) on its boundary (an edge
//                or a vertex), kOutside (16) off the face, kNotFound (1) no such face;
//   WhereInEdge: kEdgeInterior (2) on the inner part of the edge, kEdgeEnd (4) at one of its
//                end vertices, kOutside (16), kNotFound (1).
// Bits 2 and 4 mean "on the entity" for both; the bit 8 is never set.

#include "basekit/geom/CBox3D.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"
#include "basekit/id/ID.h"

#include <vector>

class IInterrogationManager
{
public:
    enum ContainmentBits : int
    {
        kNotFound = 1,
        kFaceBoundary = 2,
        kEdgeInterior = 2,
        kFaceInterior = 4,
        kEdgeEnd = 4,
        kOutside = 16
    };
    static constexpr int kOnFaceBits = kFaceInterior | kFaceBoundary;
    static constexpr int kOnEdgeBits = kEdgeInterior | kEdgeEnd;

    virtual ~IInterrogationManager() = default;

    // ---- topology ------------------------------------------------------------------------
    // Append the IDs; false (nothing appended) for an unknown body / face.
    virtual bool GetAllFacesOfBody(id::ID bodyID, std::vector<id::ID>& faces) const = 0;
    virtual bool GetAllEdgesOfFace(id::ID faceID, std::vector<id::ID>& edges) const = 0;
    // The body owning the entity; id::invalidID for an unknown ID.
    virtual id::ID GetBodyOfFace(id::ID faceID) const = 0;
    virtual id::ID GetBodyOfEdge(id::ID edgeID) const = 0;
    virtual id::ID GetBodyOfVertex(id::ID vertexID) const = 0;
    virtual bool IsSheetBody(id::ID bodyID) const = 0;

    // ---- faces and edges -----------------------------------------------------------------
    virtual bool IsPlanarFace(id::ID faceID) const = 0;
    // Area (model units squared), perimeter, planar flag and the outward unit normal (of the
    // plane; at the face's centre for a curved face); false for an unknown face.
    virtual bool FaceProperties(id::ID faceID, double& area, double& perimeter, bool& planar,
                                CVec3D& normal) const = 0;
    virtual bool GetFaceCenterOfPlanarFace(id::ID faceID, CPos3D& center) const = 0;
    virtual int WhereInFace(id::ID faceID, const CPos3D& point, double tolerance) const = 0;
    virtual int WhereInEdge(id::ID edgeID, const CPos3D& point) const = 0;
    // The point at parameter t (0 start, 1 end); false for an unknown edge.
    virtual bool Get3DCoordinateByTOnEdge(id::ID edgeID, double t, CPos3D& point) const = 0;
    // Whether the two faces share area (more than tolerance squared).
    virtual bool DoFaceOverlaping(id::ID face1, id::ID face2, double tolerance) const = 0;
    // Whether the two faces meet without sharing area.
    virtual bool AreFacesTouching(id::ID face1, id::ID face2) const = 0;
    // Whether face2 lies inside face1.
    virtual bool DoesFace1ContainsFace2(id::ID face1, id::ID face2) const = 0;
    // The smallest distance between the two edges (0 when they touch; negative when unknown).
    virtual double GetEdgeClearance(id::ID edge1, id::ID edge2) const = 0;
    // Appends to edges1 the edges of face1 that lie on face2 and to edges2 those of face2 that
    // lie on face1; true when either list received an edge.
    virtual bool FindEdgesOfFace1OnFace2(id::ID face1, id::ID face2, std::vector<id::ID>& edges1,
                                         std::vector<id::ID>& edges2, double tolerance) const = 0;

    // ---- bodies --------------------------------------------------------------------------
    virtual bool GetBodyBoundingBox(id::ID bodyID, CPos3D& low, CPos3D& high, bool tight) const = 0;
    // Volume and surface area; false (0, 0) for an unknown body.
    virtual bool BodyProperties(id::ID bodyID, double& volume, double& area) const = 0;
    // 1 when the two solids share volume / the two sheets share area, else 0.
    virtual int DoBodiesIntersect(id::ID body1, id::ID body2) const = 0;
    virtual int DoSheetsOverlap(id::ID body1, id::ID body2) const = 0;
    // The kernel's check of the body: true when it passes; reportedLevel is set to the level
    // of the finding.
    virtual bool CheckBody(id::ID bodyID, int checkLevel, int& reportedLevel) const = 0;
    // The modelling tolerance, and two looser ones.
    virtual void GetNativeKernelModelingTolerances(double& modelling, double& angular,
                                                   double& fitting) const = 0;

    // ---- notices that keep the per-body caches in step -------------------------------------
    virtual void BodyHasBeenCreated(id::ID bodyID) = 0;
    virtual void BodyHasBeenDeleted(id::ID bodyID) = 0;
    virtual void BodyHasBeenEdited(id::ID bodyID) = 0;
};
