#include "geometrycore/COperationIdentity.h"

#include "geomkernel/KernelEntityLists.h"
#include "halvex/NativeKernel.h"

#include "basekit/id/IDServer.h"
#include "basekit/io/DataExchange.h"

COperationIdentity::COperationIdentity(OrvaneRangedIDServerManager* idServer, bool namesBody)
    : m_pIDServer(idServer), m_NamesBody(namesBody)
{
}

namespace
{

template <class List> void Number(List& list, std::vector<id::ID>& ids, OrvaneRangedIDServerManager* server)
{
    ids.clear();
    for (auto* entity : list)
    {
        id::ID value = entity->GetID();
        if (value == id::invalidID && server)
        {
            value = server->FetchNextUniqueID(0);
            entity->SetID(value);
        }
        ids.push_back(value);
    }
}

template <class Entity> void ReleaseAll(std::vector<Entity*>& list)
{
    for (Entity* e : list)
    {
        e->Release();
    }
}

} // namespace

void COperationIdentity::AssignNewIDs(IEditableBody& body, id::ID bodyID)
{
    if (m_NamesBody)
    {
        m_BodyID = bodyID != id::invalidID
                       ? bodyID
                       : (m_pIDServer ? m_pIDServer->FetchNextUniqueID(0) : id::invalidID);
        body.SetID(m_BodyID);
    }
    std::vector<IEditableFace*> faces;
    std::vector<IEditableEdge*> edges;
    std::vector<IEditableVertex*> vertices;
    body.GetEditableFaces(faces);
    body.GetEditableEdges(edges);
    body.GetEditableVertices(vertices);
    Number(faces, m_FaceIDs, m_pIDServer);
    Number(edges, m_EdgeIDs, m_pIDServer);
    Number(vertices, m_VertexIDs, m_pIDServer);
    ReleaseAll(faces);
    ReleaseAll(edges);
    ReleaseAll(vertices);
}

bool COperationIdentity::ApplyIDs(IEditableBody& body) const
{
    std::vector<IEditableFace*> faces;
    std::vector<IEditableEdge*> edges;
    std::vector<IEditableVertex*> vertices;
    body.GetEditableFaces(faces);
    body.GetEditableEdges(edges);
    body.GetEditableVertices(vertices);
    bool matches = faces.size() == m_FaceIDs.size() && edges.size() == m_EdgeIDs.size() &&
                   vertices.size() == m_VertexIDs.size();
    if (matches)
    {
        if (m_NamesBody)
        {
            body.SetID(m_BodyID);
        }
        for (size_t i = 0; i < faces.size(); ++i)
        {
            faces[i]->SetID(m_FaceIDs[i]);
        }
        for (size_t i = 0; i < edges.size(); ++i)
        {
            edges[i]->SetID(m_EdgeIDs[i]);
        }
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            vertices[i]->SetID(m_VertexIDs[i]);
        }
    }
    ReleaseAll(faces);
    ReleaseAll(edges);
    ReleaseAll(vertices);
    return matches;
}

std::vector<id::ID> COperationIdentity::GetAllIDs() const
{
    std::vector<id::ID> all;
    if (m_BodyID != id::invalidID)
    {
        all.push_back(m_BodyID);
    }
    all.insert(all.end(), m_FaceIDs.begin(), m_FaceIDs.end());
    all.insert(all.end(), m_EdgeIDs.begin(), m_EdgeIDs.end());
    all.insert(all.end(), m_VertexIDs.begin(), m_VertexIDs.end());
    return all;
}

io::ReadError COperationIdentity::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += io::DoDataExchange(block, reading, "BodyID", m_BodyID);
    result += io::DoDataExchange(block, reading, "FaceIDs", m_FaceIDs);
    result += io::DoDataExchange(block, reading, "EdgeIDs", m_EdgeIDs);
    result += io::DoDataExchange(block, reading, "VertexIDs", m_VertexIDs);
    return result;
}
