#pragma once
// CGeomInterrogationManager: the interrogation of one model instance's bodies through the
// kernel. Entity IDs are resolved through an index of the bodies' faces, edges and vertices,
// built on first use and dropped by every body notice (created, deleted, edited). It also keeps
// the instance's cached validation status.

#include "geomkernel/IGeometryManager.h"
#include "geomkernel/IInterrogationManager.h"
#include "geomkernel/KernelEntityLists.h"

#include <map>
#include <memory>
#include <optional>

class IInterrogatedModel;

class CGeomInterrogationManager : public IInterrogationManager
{
public:
    explicit CGeomInterrogationManager(const IInterrogatedModel& model);
    ~CGeomInterrogationManager() override;
    CGeomInterrogationManager(const CGeomInterrogationManager&) = delete;
    CGeomInterrogationManager& operator=(const CGeomInterrogationManager&) = delete;

    bool GetAllFacesOfBody(id::ID bodyID, std::vector<id::ID>& faces) const override;
    bool GetAllEdgesOfFace(id::ID faceID, std::vector<id::ID>& edges) const override;
    id::ID GetBodyOfFace(id::ID faceID) const override;
    id::ID GetBodyOfEdge(id::ID edgeID) const override;
    id::ID GetBodyOfVertex(id::ID vertexID) const override;
    bool IsSheetBody(id::ID bodyID) const override;

    bool IsPlanarFace(id::ID faceID) const override;
    bool FaceProperties(id::ID faceID, double& area, double& perimeter, bool& planar,
                        CVec3D& normal) const override;
    bool GetFaceCenterOfPlanarFace(id::ID faceID, CPos3D& center) const override;
    int WhereInFace(id::ID faceID, const CPos3D& point, double tolerance) const override;
    int WhereInEdge(id::ID edgeID, const CPos3D& point) const override;
    bool Get3DCoordinateByTOnEdge(id::ID edgeID, double t, CPos3D& point) const override;
    bool DoFaceOverlaping(id::ID face1, id::ID face2, double tolerance) const override;
    bool AreFacesTouching(id::ID face1, id::ID face2) const override;
    bool DoesFace1ContainsFace2(id::ID face1, id::ID face2) const override;
    double GetEdgeClearance(id::ID edge1, id::ID edge2) const override;
    bool FindEdgesOfFace1OnFace2(id::ID face1, id::ID face2, std::vector<id::ID>& edges1,
                                 std::vector<id::ID>& edges2, double tolerance) const override;

    bool GetBodyBoundingBox(id::ID bodyID, CPos3D& low, CPos3D& high, bool tight) const override;
    bool BodyProperties(id::ID bodyID, double& volume, double& area) const override;
    int DoBodiesIntersect(id::ID body1, id::ID body2) const override;
    int DoSheetsOverlap(id::ID body1, id::ID body2) const override;
    bool CheckBody(id::ID bodyID, int checkLevel, int& reportedLevel) const override;
    void GetNativeKernelModelingTolerances(double& modelling, double& angular,
                                           double& fitting) const override;

    void BodyHasBeenCreated(id::ID bodyID) override;
    void BodyHasBeenDeleted(id::ID bodyID) override;
    void BodyHasBeenEdited(id::ID bodyID) override;

    // Drops every cached answer.
    void Reset();

    // The indexed entity with the ID (owned by the index, valid until the next notice), or
    // null.
    IFace* FindFaceEntity(id::ID faceID) const { return FindFace(faceID); }
    IEdge* FindEdgeEntity(id::ID edgeID) const { return FindEdge(edgeID); }
    IVertex* FindVertexEntity(id::ID vertexID) const;

    // The cached validation status: the options and result of the last validation.
    bool GetValidationStatus(ValidationOptions& options, bool& result) const;
    void SetValidationStatus(const ValidationOptions& options, bool result);

private:
    struct Index;
    const Index& GetIndex() const;
    const IBody* FindBody(id::ID bodyID) const;
    IFace* FindFace(id::ID faceID) const;
    IEdge* FindEdge(id::ID edgeID) const;
    double Tolerance() const;

    const IInterrogatedModel& m_Model;
    mutable std::unique_ptr<Index> m_Index;
    std::optional<std::pair<ValidationOptions, bool>> m_ValidationStatus;
};
