#include "designdata/terminals/CTerminalGeometryAccess.h"

#include "basekit/diag/Assert.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/ProgressMonitor.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/IGeometryManager.h"

#include <algorithm>

void CTerminalGeometryAccess::CollectFaceIDs(const CBoundary* boundary, std::vector<id::ID>& faces) const
{
    faces.clear();
    if (!boundary || !boundary->GetEntityList())
    {
        return;
    }
    for (const auto& e : boundary->GetEntityList()->GetEntities())
    {
        if (e->GetEntityType() == CEntityID::kFace)
        {
            faces.push_back(e->GetID());
        }
        else if (e->GetEntityType() == CEntityID::kBody && m_pInterrogation)
        {
            m_pInterrogation->GetAllFacesOfBody(e->GetID(), faces);
        }
    }
}

id::ID CTerminalGeometryAccess::FirstFaceOfBody(id::ID bodyID) const
{
    std::vector<id::ID> faces;
    if (m_pInterrogation)
    {
        m_pInterrogation->GetAllFacesOfBody(bodyID, faces);
    }
    return faces.empty() ? id::invalidID : faces.front();
}

std::vector<id::ID> CTerminalGeometryAccess::EdgesOfFace(id::ID faceID) const
{
    std::vector<id::ID> edges;
    if (m_pInterrogation)
    {
        m_pInterrogation->GetAllEdgesOfFace(faceID, edges);
    }
    return edges;
}

bool CTerminalGeometryAccess::EdgeEnds(id::ID edgeID, CPos3D& start, CPos3D& end) const
{
    return m_pInterrogation && m_pInterrogation->Get3DCoordinateByTOnEdge(edgeID, 0.0, start) &&
           m_pInterrogation->Get3DCoordinateByTOnEdge(edgeID, 1.0, end);
}

bool CTerminalGeometryAccess::PointOnFace(id::ID faceID, const CPos3D& point) const
{
    return m_pInterrogation && (m_pInterrogation->WhereInFace(faceID, point, kTerminalTolerance) &
                                IInterrogationManager::kOnFaceBits) != 0;
}

bool CTerminalGeometryAccess::PointOnEdge(id::ID edgeID, const CPos3D& point) const
{
    return m_pInterrogation &&
           (m_pInterrogation->WhereInEdge(edgeID, point) & IInterrogationManager::kOnEdgeBits) != 0;
}

bool CTerminalGeometryAccess::FacesOverlap(id::ID a, id::ID b) const
{
    return m_pInterrogation && m_pInterrogation->DoFaceOverlaping(a, b, kTerminalTolerance);
}

bool CTerminalGeometryAccess::FacesTouch(id::ID a, id::ID b) const
{
    return m_pInterrogation && m_pInterrogation->AreFacesTouching(a, b);
}

void CTerminalGeometryAccess::SplitEntities(const CEntityIDList& entities, std::vector<id::ID>& faces,
                                            std::vector<id::ID>& edges) const
{
    for (const auto& e : entities.GetEntities())
    {
        switch (e->GetEntityType())
        {
        case CEntityID::kFace:
            faces.push_back(e->GetID());
            break;
        case CEntityID::kBody:
        {
            const id::ID face = FirstFaceOfBody(e->GetID());
            if (id::IsValid(face))
            {
                faces.push_back(face);
            }
            break;
        }
        case CEntityID::kEdge:
            edges.push_back(e->GetID());
            break;
        default:
            break;
        }
    }
}

id::ID CTerminalGeometryAccess::OwnerOfFace(id::ID faceID) const
{
    const IGeometryManager* geometry = m_Mgr.GetGeometryMgr();
    return geometry ? geometry->GetBodyOfFace(faceID) : id::invalidID;
}

id::ID CTerminalGeometryAccess::OwnerOfEdge(id::ID edgeID) const
{
    const IGeometryManager* geometry = m_Mgr.GetGeometryMgr();
    return geometry ? geometry->GetBodyOfEdge(edgeID) : id::invalidID;
}

CQxPortBase* CTerminalGeometryAccess::PortDataOf(id::ID portID, CBoundary** port) const
{
    CBoundary* boundary = m_Mgr.GetBoundaryByID(portID);
    if (port)
    {
        *port = boundary;
    }
    auto* data = boundary ? dynamic_cast<CQxPortBase*>(boundary->GetBoundData()) : nullptr;
    BK_ASSERT_MSG(data != nullptr, "port->GetBoundData()->IsPort()");
    return data;
}

std::vector<const CEntityIDList*> CTerminalGeometryAccess::TerminalEntityListsOf(id::ID portID,
                                                                                 CBoundary** port) const
{
    std::vector<const CEntityIDList*> lists;
    if (const CQxPortBase* portData = PortDataOf(portID, port))
    {
        std::vector<id::ID> terminals;
        portData->GetTerminalIDs(terminals);
        for (id::ID t : terminals)
        {
            const CBoundary* terminal = m_Mgr.GetBoundaryByID(t);
            if (terminal && terminal->GetEntityList())
            {
                lists.push_back(terminal->GetEntityList());
            }
        }
    }
    return lists;
}

void CTerminalGeometryAccess::PostMessage(const MessageCode& code, const std::vector<AString>& args)
{
    PostEngineMessage(kErrorMessage, code, args);
}

bool CTerminalGeometryAccess::Contains(const std::vector<id::ID>& ids, id::ID id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool CTerminalGeometryAccess::Cancelled(IProgressMonitor* progress)
{
    return progress && progress->IsCancelled();
}

void CTerminalGeometryAccess::SetPercent(IProgressMonitor* progress, int percent)
{
    if (progress)
    {
        progress->SetProgress(percent);
    }
}

void CTerminalGeometryAccess::SetStep(IProgressMonitor* progress, const char* text)
{
    if (progress)
    {
        progress->SetStepText(text);
    }
}
