#include "designdata/geometry/CGeomHelper.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/IGeometryManager.h"

void CGeomHelper::CollectBodyIDs(std::vector<id::ID>& ids, const CEntityIDList& entities) const
{
    ids.clear();
    for (const auto& e : entities.GetEntities())
    {
        switch (e->GetEntityType())
        {
        case CEntityID::kBody:
            ids.push_back(e->GetID());
            break;
        case CEntityID::kFace:
            ids.push_back(m_pGeometry ? m_pGeometry->GetBodyOfFace(e->GetID()) : id::invalidID);
            break;
        case CEntityID::kEdge:
            ids.push_back(m_pGeometry ? m_pGeometry->GetBodyOfEdge(e->GetID()) : id::invalidID);
            break;
        case CEntityID::kVertex:
            ids.push_back(m_pGeometry ? m_pGeometry->GetBodyOfVertex(e->GetID()) : id::invalidID);
            break;
        default:
            break;
        }
    }
}

void CGeomHelper::CollectFaceIDs(std::vector<id::ID>& ids, const CEntityIDList& entities) const
{
    ids.clear();
    IInterrogationManager* interrogation =
        m_pGeometry ? m_pGeometry->GetInterrogationManager(m_pVariation) : nullptr;
    for (const auto& e : entities.GetEntities())
    {
        if (e->GetEntityType() == CEntityID::kFace)
        {
            ids.push_back(e->GetID());
        }
        else if (e->GetEntityType() == CEntityID::kBody && interrogation)
        {
            interrogation->GetAllFacesOfBody(e->GetID(), ids);
        }
    }
}
