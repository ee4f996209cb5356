#include "geometrycore/CGeometry3DIDMap.h"

#include "halvex/NativeKernel.h"

#include "basekit/diag/Assert.h"

#include <algorithm>

namespace
{

template <class Map, class Key, class Value>
void Store(Map& map, const Key& key, const Value& value, const char* assertion)
{
    BK_ASSERT_MSG(map.find(key) == map.end(), assertion);
    map[key] = value;
}

template <class Map> void MergeInto(Map& target, const Map& source)
{
    for (const auto& [key, value] : source)
    {
        target[key] = value;
    }
}

// Pairs two entity lists position by position into the table; releases every handle.
template <class Entity>
void PairEntities(std::vector<Entity*>& oldEntities, std::vector<Entity*>& newEntities,
                  std::map<id::ID, id::ID>& map)
{
    BK_ASSERT_MSG(oldEntities.size() == newEntities.size(), "oldEntities.size() == newEntities.size()");
    const size_t count = std::min(oldEntities.size(), newEntities.size());
    for (size_t i = 0; i < count; ++i)
    {
        const id::ID oldID = oldEntities[i]->GetID();
        if (oldID == id::invalidID)
        {
            continue;
        }
        Store(map, oldID, newEntities[i]->GetID(), "oldNewMap.find(oldEnt->GetID()) == oldNewMap.end()");
    }
    for (Entity* e : oldEntities)
    {
        e->Release();
    }
    for (Entity* e : newEntities)
    {
        e->Release();
    }
}

} // namespace

id::ID CGeometry3DIDMap::Lookup(const IDMap& map, id::ID oldID) const
{
    auto it = map.find(oldID);
    if (it != map.end())
    {
        return it->second;
    }
    return m_KeepUnmappedIDs ? oldID : id::invalidID;
}

void CGeometry3DIDMap::CopyFrom(const IGeometry3DIDMap& other)
{
    const auto* map = dynamic_cast<const CGeometry3DIDMap*>(&other);
    if (!BK_ASSERT_MSG(map != nullptr, "0") || map == this)
    {
        return;
    }
    m_PartIDMap = map->m_PartIDMap;
    m_FaceIDMap = map->m_FaceIDMap;
    m_EdgeIDMap = map->m_EdgeIDMap;
    m_EdgeIDOne2ManyMap = map->m_EdgeIDOne2ManyMap;
    m_VertexIDMap = map->m_VertexIDMap;
    m_OperationIDMap = map->m_OperationIDMap;
    m_PartNameMap = map->m_PartNameMap;
}

void CGeometry3DIDMap::MergeFrom(const IGeometry3DIDMap& other)
{
    const auto* map = dynamic_cast<const CGeometry3DIDMap*>(&other);
    if (!BK_ASSERT_MSG(map != nullptr, "0") || map == this)
    {
        return;
    }
    MergeInto(m_PartIDMap, map->m_PartIDMap);
    MergeInto(m_FaceIDMap, map->m_FaceIDMap);
    MergeInto(m_EdgeIDMap, map->m_EdgeIDMap);
    MergeInto(m_EdgeIDOne2ManyMap, map->m_EdgeIDOne2ManyMap);
    MergeInto(m_VertexIDMap, map->m_VertexIDMap);
    MergeInto(m_OperationIDMap, map->m_OperationIDMap);
    MergeInto(m_PartNameMap, map->m_PartNameMap);
}

id::ID CGeometry3DIDMap::GetNewEntityID(id::ID oldID, int entityType) const
{
    switch (entityType)
    {
    case kFaceEntity:
        return Lookup(m_FaceIDMap, oldID);
    case kEdgeEntity:
        return Lookup(m_EdgeIDMap, oldID);
    case kVertexEntity:
        return Lookup(m_VertexIDMap, oldID);
    default:
        BK_ASSERT_MSG(false, "0");
        return m_KeepUnmappedIDs ? oldID : id::invalidID;
    }
}

AString CGeometry3DIDMap::GetNewPartName(const AString& oldName) const
{
    auto it = m_PartNameMap.find(oldName);
    return it != m_PartNameMap.end() ? it->second : oldName;
}

AString CGeometry3DIDMap::GetNewCoordinateSystemName(const AString& oldName) const
{
    auto it = m_CoordinateSystemNameMap.find(oldName);
    return it != m_CoordinateSystemNameMap.end() ? it->second : oldName;
}

CTransf3D CGeometry3DIDMap::GetLocalCSTransform(id::ID newPartID)
{
    auto it = m_LocalCSTransformMap.find(newPartID);
    if (!BK_ASSERT_MSG(it != m_LocalCSTransformMap.end(),
                       "m_localCSTransformMap.find(newID) != m_localCSTransformMap.end()"))
    {
        it = m_LocalCSTransformMap.emplace(newPartID, CTransf3D()).first;
    }
    return it->second;
}

bool CGeometry3DIDMap::HasOne2ManyIDs(int entityType) const
{
    return entityType == kEdgeEntity && !m_EdgeIDOne2ManyMap.empty();
}

bool CGeometry3DIDMap::GetNewEdgeIDs(std::vector<id::ID>& newIDs, id::ID oldID) const
{
    auto it = m_EdgeIDOne2ManyMap.find(oldID);
    if (it == m_EdgeIDOne2ManyMap.end())
    {
        return false;
    }
    newIDs = it->second;
    return true;
}

void CGeometry3DIDMap::SetNewPartID(id::ID oldID, id::ID newID)
{
    Store(m_PartIDMap, oldID, newID, "iter == m_partIDMap.end()");
}

void CGeometry3DIDMap::SetNewFaceID(id::ID oldID, id::ID newID)
{
    Store(m_FaceIDMap, oldID, newID, "iter == m_faceIDMap.end()");
}

void CGeometry3DIDMap::SetNewEdgeID(id::ID oldID, id::ID newID)
{
    Store(m_EdgeIDMap, oldID, newID, "iter == m_edgeIDMap.end()");
}

void CGeometry3DIDMap::SetNewEdgeIDs(id::ID oldID, const std::vector<id::ID>& newIDs)
{
    if (!newIDs.empty())
    {
        Store(m_EdgeIDOne2ManyMap, oldID, newIDs, "iter == m_edgeIDOne2ManyMap.end()");
    }
}

void CGeometry3DIDMap::SetNewVertexID(id::ID oldID, id::ID newID)
{
    Store(m_VertexIDMap, oldID, newID, "iter == m_vertexIDMap.end()");
}

void CGeometry3DIDMap::SetNewOperationID(id::ID oldID, id::ID newID)
{
    Store(m_OperationIDMap, oldID, newID, "iter == m_operationIDMap.end()");
}

void CGeometry3DIDMap::SetNewPartName(const AString& oldName, const AString& newName)
{
    Store(m_PartNameMap, oldName, newName, "iter == m_partNameMap.end()");
}

void CGeometry3DIDMap::SetNewCoordinateSystemName(const AString& oldName, const AString& newName)
{
    Store(m_CoordinateSystemNameMap, oldName, newName, "iter == m_coordinateSystemNameMap.end()");
}

void CGeometry3DIDMap::SetLocalCSTransform(id::ID newPartID, const CTransf3D& transform)
{
    Store(m_LocalCSTransformMap, newPartID, transform, "iter == m_localCSTransformMap.end()");
}

void CGeometry3DIDMap::AddBodyMapping(const IBody& oldBody, const IBody& newBody)
{
    const TopologyCounts a = oldBody.GetTopologyCounts();
    const TopologyCounts b = newBody.GetTopologyCounts();
    BK_ASSERT_MSG(a.faces == b.faces && a.edges == b.edges && a.vertices == b.vertices, "oldTop == newTop");
    if (oldBody.GetID() != id::invalidID)
    {
        BK_ASSERT_MSG(m_PartIDMap.find(oldBody.GetID()) == m_PartIDMap.end(),
                      "m_partIDMap.find(oldBody->GetID()) == m_partIDMap.end()");
        m_PartIDMap[oldBody.GetID()] = newBody.GetID();
    }
    std::vector<IFace*> oldFaces, newFaces;
    oldBody.GetFaces(oldFaces);
    newBody.GetFaces(newFaces);
    PairEntities(oldFaces, newFaces, m_FaceIDMap);
    std::vector<IEdge*> oldEdges, newEdges;
    oldBody.GetEdges(oldEdges);
    newBody.GetEdges(newEdges);
    PairEntities(oldEdges, newEdges, m_EdgeIDMap);
    std::vector<IVertex*> oldVertices, newVertices;
    oldBody.GetVertices(oldVertices);
    newBody.GetVertices(newVertices);
    PairEntities(oldVertices, newVertices, m_VertexIDMap);
}

id::ID CGeometry3DIDMap::MapToSelfAndGetMaxID()
{
    id::ID maxID = id::invalidID;
    for (IDMap* map : {&m_PartIDMap, &m_FaceIDMap, &m_EdgeIDMap, &m_VertexIDMap, &m_OperationIDMap})
    {
        for (auto& [oldID, newID] : *map)
        {
            newID = oldID;
            maxID = std::max(maxID, oldID);
        }
    }
    return maxID;
}
