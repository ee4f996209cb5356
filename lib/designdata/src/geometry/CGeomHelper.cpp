#include "designdata/geometry/CGeomHelper.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/CGeometryPosition.h"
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

void CGeomHelper::CollectEdgeIDs(std::vector<id::ID>& ids, const CEntityIDList& entities) const
{
    ids.clear();
    IInterrogationManager* interrogation = GetInterrogation();
    for (const auto& e : entities.GetEntities())
    {
        if (e->GetEntityType() == CEntityID::kEdge)
        {
            ids.push_back(e->GetID());
        }
        else if (e->GetEntityType() == CEntityID::kFace && interrogation)
        {
            interrogation->GetAllEdgesOfFace(e->GetID(), ids);
        }
        else if (e->GetEntityType() == CEntityID::kBody && interrogation)
        {
            std::vector<id::ID> faces;
            interrogation->GetAllFacesOfBody(e->GetID(), faces);
            for (id::ID face : faces)
            {
                interrogation->GetAllEdgesOfFace(face, ids);
            }
        }
    }
}

IInterrogationManager* CGeomHelper::GetInterrogation() const
{
    return m_pGeometry ? m_pGeometry->GetInterrogationManager(m_pVariation) : nullptr;
}

double CGeomHelper::GetModelToSIFactor() const
{
    return m_pGeometry ? Units::ConvertToSI(1.0, m_pGeometry->GetModelLengthUnit()) : 1.0;
}

bool CGeomHelper::EvaluatePosition(const CGeometryPosition& position, CPos3D& point, bool si) const
{
    const double toSI = GetModelToSIFactor();
    if (!position.IsAttachedToEntity())
    {
        if (!position.GetXValue().IsValid() || !position.GetYValue().IsValid() ||
            !position.GetZValue().IsValid())
        {
            return false;
        }
        const double scale = si ? 1.0 : 1.0 / toSI;
        point = CPos3D(position.GetXValue().GetValue() * scale, position.GetYValue().GetValue() * scale,
                       position.GetZValue().GetValue() * scale);
        return true;
    }
    IInterrogationManager* interrogation = GetInterrogation();
    if (!interrogation || !m_pGeometry)
    {
        return false;
    }
    const id::ID entity = position.GetEntityID();
    double u = 0.0;
    double v = 0.0;
    position.GetUVParam(u, v);
    bool found = false;
    switch (position.GetPosType())
    {
    case CGeometryPosition::kEdgeCenter:
        found = interrogation->Get3DCoordinateByTOnEdge(entity, 0.5, point);
        break;
    case CGeometryPosition::kOnEdge:
        found = interrogation->Get3DCoordinateByTOnEdge(entity, u, point);
        break;
    case CGeometryPosition::kOnVertex:
        found = m_pGeometry->GetVertexPosition(entity, point);
        break;
    case CGeometryPosition::kOnFace:
        found = interrogation->Get3DCoordinateByUVOnFace(entity, u, v, point);
        break;
    case CGeometryPosition::kFaceCenter:
        found = interrogation->GetFaceCenterOfPlanarFace(entity, point);
        break;
    default:
        break;
    }
    if (found && si)
    {
        point = CPos3D(point.x * toSI, point.y * toSI, point.z * toSI);
    }
    return found;
}

bool CGeomHelper::IsPositionValid(const CGeometryPosition& position) const
{
    CPos3D point;
    return EvaluatePosition(position, point);
}
