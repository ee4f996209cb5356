#pragma once
// CGeometryManagerInstance: one evaluated model: its own kernel, the bodies of the operations
// (owned; disposed of with the instance), the current body of each part, the coordinate-system
// transforms and the interrogation of its bodies.

#include "geomkernel/CGeomInterrogationManager.h"
#include "geomkernel/IGeometryManager.h"
#include "geomkernel/IInterrogatedModel.h"

#include "basekit/geom/CPlane3D.h"
#include "basekit/geom/CTransf3D.h"
#include "basekit/value/VariableValues.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class CGeometryManager;
class CPart;
class IEditableBody;

class CGeometryManagerInstance : public IGeometryManagerInstance, public IInterrogatedModel
{
public:
    // Takes the kernel (released with the instance, after its bodies).
    CGeometryManagerInstance(CGeometryManager& manager, INativeKernel* kernel, bool isMain);
    ~CGeometryManagerInstance() override;
    CGeometryManagerInstance(const CGeometryManagerInstance&) = delete;
    CGeometryManagerInstance& operator=(const CGeometryManagerInstance&) = delete;

    INativeKernel* GetNativeKernel() const override { return m_pKernel; }
    IInterrogationManager* GetInterrogationManager() const override { return m_Interrogation.get(); }
    CGeomInterrogationManager& GetGeomInterrogationManager() const { return *m_Interrogation; }
    bool GetModelBoundingBox(CBox3D& box) const override;
    const IBody* GetBodyOfPart(id::ID partID) const override;
    bool IsMainInstance() const override { return m_IsMain; }
    void GetPartBodies(std::vector<const IBody*>& bodies) const override;

    // The body kept under the operation's ID, or null.
    IEditableBody* FindBody(id::ID operationID) const;
    // Keeps the body under the operation's ID (a body already there is disposed of) and makes
    // it the current body of the part.
    void SetBody(id::ID operationID, id::ID partID, IEditableBody* body);
    // Disposes of every body.
    void ClearBodies();
    // Takes the operation's body out of the instance and hands it to the caller; null (and
    // the assertion "0") when the instance holds none.
    IEditableBody* DetachBody(id::ID operationID);
    // Removes (disposes of) the operation's body; with keepEntry the entry stays, empty.
    void RemoveObject(id::ID operationID, bool keepEntry = false);
    // The bodies of the parts, by part ID (existing entries are overwritten).
    bool GetBodiesOfParts(const std::vector<id::ID>& partIDs, std::map<id::ID, const IBody*>& bodies) const;
    // Every part's body in ascending part ID (appended).
    void CollectAllBodies(std::vector<const IBody*>& bodies) const;
    // Counted handles on fresh copies of the entities with the ID (empty when unknown).
    std::shared_ptr<IFace> FindFace(id::ID faceID) const;
    std::shared_ptr<IEdge> FindEdge(id::ID edgeID) const;
    std::shared_ptr<IVertex> FindVertex(id::ID vertexID) const;
    // The part owning the entity; id::invalidID when unknown.
    id::ID GetPartIDOfFace(id::ID faceID) const { return m_Interrogation->GetBodyOfFace(faceID); }
    id::ID GetPartIDOfEdge(id::ID edgeID) const { return m_Interrogation->GetBodyOfEdge(edgeID); }
    id::ID GetPartIDOfVertex(id::ID vertexID) const { return m_Interrogation->GetBodyOfVertex(vertexID); }
    // Notices to the interrogation manager.
    void NotifyBodyEdited(id::ID bodyID);
    void NotifyBodyCreated(id::ID bodyID) { m_Interrogation->BodyHasBeenCreated(bodyID); }
    void NotifyBodyDeleted(id::ID bodyID) { m_Interrogation->BodyHasBeenDeleted(bodyID); }
    const std::set<id::ID>& GetEditedBodies() const { return m_EditedBodies; }
    // Puts the part's name, colour, flags and material on its current body.
    void PushPartAttributes(const CPart& part);

    // ---- model extents and box parts (model units) ------------------------------------------
    // The box of the model parts' bodies (cached until a body changes; `exact` counts only
    // when the box is computed).
    CBox3D GetModelBoundingBoxExcludeRegionAndNonModel(bool exact);
    // Widens box by every body (non-model parts only when asked); not cached.
    void GetModelBoundingBox(CBox3D& box, bool includeNonModel) const;
    // The smallest solid's smallest extent times the ratio (1e-8, or "MM_MinMaxRatio"); the
    // largest extent instead when the smallest is below 1e-6; 1e-8 without a solid.
    double GetMinimumFeatureLength() const;
    // Parts whose first operation is a box in the global coordinate system (appended).
    bool GetGlobalBoxPartIDs(std::vector<id::ID>& partIDs) const;
    // Whether the part's history is exactly one box.
    bool IsSingleBoxPart(id::ID partID) const;
    // The box of a single-box part from its parameters (in its coordinate system).
    bool GetBoxPartExtent(id::ID partID, CBox3D& box) const;

    // Evaluated planes and points under their object IDs (a value stored again replaces the
    // old one; RemoveObject drops them too). Lookups answer false for an unknown ID.
    void SetPlane(id::ID planeID, const CPlane3D& plane) { m_Planes[planeID] = plane; }
    [[nodiscard]] bool FindPlane(id::ID planeID, CPlane3D& plane) const;
    void SetPoint(id::ID pointID, const CPos3D& point) { m_Points[pointID] = point; }
    [[nodiscard]] bool FindPoint(id::ID pointID, CPos3D& point) const;

    // The transform of a coordinate system (local to global); false when unknown.
    bool GetCoordinateSystemTransform(id::ID csID, CTransf3D& transform) const;
    double GetTolerance() const;
    const VariableValues* GetVariableValues() const { return &m_Values; }
    void SetVariableValues(const VariableValues& values) { m_Values = values; }

private:
    CGeometryManager& m_Manager;
    INativeKernel* m_pKernel;
    bool m_IsMain;
    VariableValues m_Values;
    std::map<id::ID, IEditableBody*> m_Bodies;
    std::map<id::ID, id::ID> m_PartBodies; // part ID -> operation ID
    std::map<id::ID, CPlane3D> m_Planes;
    std::map<id::ID, CPos3D> m_Points;
    std::unique_ptr<CGeomInterrogationManager> m_Interrogation;
    std::set<id::ID> m_EditedBodies;
    CBox3D m_ModelBox;
    bool m_ModelBoxValid = false;

    void ComputeModelBox(CBox3D& box, bool includeNonModel, bool exact) const;
};
