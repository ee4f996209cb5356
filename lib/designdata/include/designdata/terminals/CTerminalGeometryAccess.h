#pragma once
// CTerminalGeometryAccess: what the terminal identification steps share: the product boundary
// manager they work on, the interrogation of the current model, the model questions the
// geometry manager does not answer yet (ITerminalModel: the parts, the kind of a part's body,
// the bounding box of a face), the conductor and port records, and small geometric helpers.
//
// Records: a ConductorRecord is one conducting part with its box and the boxes of its faces;
// a PortRecord is the geometry of one port (union box of its faces and the face boxes).
//
// Tolerance: every geometric test uses kTerminalTolerance (1e-6 model length units).

#include "basekit/AString.h"
#include "basekit/geom/CBox3D.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/id/ID.h"
#include "basekit/msg/OrvaneMessage.h"
#include "designdata/boundaries/CQuexBoundaryMgrBase.h"

#include <vector>

class CBoundary;
class CEntityIDList;
class CQxPortBase;
class CTerminalDataBase;
class IInterrogationManager;
class IPart;
class IProgressMonitor;

inline constexpr double kTerminalTolerance = 1e-6;

// Model questions of the terminal identification that IGeometryManager does not carry.
class ITerminalModel
{
public:
    enum BodyKind : int
    {
        kNoBody = 0,
        kSheetBody = 2,
        kSolidBody = 3
    };
    virtual ~ITerminalModel() = default;
    // All parts of the model, in the model's order.
    virtual void GetParts(std::vector<const IPart*>& parts) const = 0;
    // The kind of the part's body (kNoBody when the part has none or is unknown).
    virtual int GetBodyKind(id::ID bodyID) const = 0;
    // The bounding box of the face; false when the face is unknown.
    virtual bool GetFaceBoundingBox(id::ID faceID, CBox3D& box) const = 0;
};

using FaceBox = CQuexBoundaryMgrBase::FaceBox;

struct ConductorRecord
{
    id::ID BodyID = id::invalidID;
    AString Name;
    CPos3D High;
    CPos3D Low;
    std::vector<FaceBox> Faces;
};

struct PortRecord
{
    CPos3D High;
    CPos3D Low;
    std::vector<FaceBox> Faces;
};

class CTerminalGeometryAccess
{
public:
    // model and interrogation may be null: every query then finds nothing.
    CTerminalGeometryAccess(CQuexBoundaryMgrBase& mgr, const ITerminalModel* model,
                            const IInterrogationManager* interrogation)
        : m_Mgr(mgr), m_pModel(model), m_pInterrogation(interrogation)
    {
    }
    virtual ~CTerminalGeometryAccess() = default;

    CQuexBoundaryMgrBase& GetMgr() const { return m_Mgr; }
    const ITerminalModel* GetModel() const { return m_pModel; }
    const IInterrogationManager* GetInterrogation() const { return m_pInterrogation; }

protected:
    // The face IDs of the boundary's assignment (faces, and all faces of assigned bodies).
    void CollectFaceIDs(const CBoundary* boundary, std::vector<id::ID>& faces) const;
    // The first face of the body; id::invalidID when it has none.
    id::ID FirstFaceOfBody(id::ID bodyID) const;
    std::vector<id::ID> EdgesOfFace(id::ID faceID) const;
    // End points of the edge (t = 0 and t = 1); false when the edge is unknown.
    bool EdgeEnds(id::ID edgeID, CPos3D& start, CPos3D& end) const;
    // The point lies on the face (bits 2, 4 or 8) / on the edge (bits 2 or 4).
    bool PointOnFace(id::ID faceID, const CPos3D& point) const;
    bool PointOnEdge(id::ID edgeID, const CPos3D& point) const;
    bool FacesOverlap(id::ID a, id::ID b) const;
    bool FacesTouch(id::ID a, id::ID b) const;
    // Faces (face entities, first face of body entities) and edges (edge entities) of a list.
    void SplitEntities(const CEntityIDList& entities, std::vector<id::ID>& faces,
                       std::vector<id::ID>& edges) const;
    // The part ID that owns the face / edge (id::invalidID when unknown).
    id::ID OwnerOfFace(id::ID faceID) const;
    id::ID OwnerOfEdge(id::ID edgeID) const;

    // The port boundary and its data; null (and asserts "port->GetBoundData()->IsPort()") when
    // the boundary is missing or is no port.
    CQxPortBase* PortDataOf(id::ID portID, CBoundary** port = nullptr) const;
    // The entity lists of the terminals the port already has (terminals without a list
    // skipped); the port boundary as PortDataOf gives it.
    std::vector<const CEntityIDList*> TerminalEntityListsOf(id::ID portID, CBoundary** port = nullptr) const;

    static void PostMessage(const MessageCode& code, const std::vector<AString>& args = {});
    // Whether ids holds id.
    static bool Contains(const std::vector<id::ID>& ids, id::ID id);
    static bool Cancelled(IProgressMonitor* progress);
    static void SetPercent(IProgressMonitor* progress, int percent);
    static void SetStep(IProgressMonitor* progress, const char* text);

    CQuexBoundaryMgrBase& m_Mgr;
    const ITerminalModel* m_pModel;
    const IInterrogationManager* m_pInterrogation;
};
