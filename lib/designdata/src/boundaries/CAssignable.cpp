#include "designdata/boundaries/CAssignable.h"

#include "designdata/boundaries/CSolverBoundaryMgr.h"
#include "designdata/geometry/CGeomHelper.h"
#include "designdata/geometry/IGeometryManager.h"

CAssignable::CAssignable(std::unique_ptr<CEntityIDList> entities)
    : m_pEntityList(entities ? std::move(entities) : std::make_unique<CEntityIDList>())
{
}

CAssignable::CAssignable(const CAssignable& other)
    : m_ID(other.m_ID), m_Name(other.m_Name), m_pEntityList(other.m_pEntityList->Clone())
{
}

void CAssignable::SetEntityList(std::unique_ptr<CEntityIDList> entities)
{
    m_pEntityList = entities ? std::move(entities) : std::make_unique<CEntityIDList>();
}

void CAssignable::FillSolverAssignable(const IGeometryManager* geometry,
                                       CSolverAssignable* solverAssignable) const
{
    if (!solverAssignable)
    {
        return;
    }
    solverAssignable->m_ID = m_ID;
    solverAssignable->m_Name = m_Name;
    std::vector<id::ID> edges;
    for (const auto& e : m_pEntityList->GetEntities())
    {
        if (e->GetEntityType() == CEntityID::kEdge)
        {
            edges.push_back(e->GetID());
        }
    }
    CGeomHelper helper(geometry, nullptr);
    std::vector<id::ID> faces;
    std::vector<id::ID> bodies;
    helper.CollectFaceIDs(faces, *m_pEntityList);
    helper.CollectBodyIDs(bodies, *m_pEntityList);
    solverAssignable->SetEntityIDs(edges, faces, bodies);
}
