#include "geometrycore/COperationIdentity.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/CGeometryOperation.h"

#include "basekit/diag/Assert.h"
#include "basekit/id/IDServer.h"
#include "basekit/io/DataExchange.h"

namespace
{

const char* const kStartKeys[3] = {"StartFaceID", "StartEdgeID", "StartVertexID"};
const char* const kCountKeys[3] = {"NumNewFaces", "NumNewEdges", "NumNewVertices"};
const char* const kMapKeys[3] = {"FaceNameAndIDMap", "EdgeNameAndIDMap", "VertexNameAndIDMap"};
const char* const kTopologyKeys[8] = {"NumLumps", "NumWires", "NumShells",  "NumFaces",
                                      "NumLoops", "NumEdges", "NumCoedges", "NumVertices"};

int* TopologyField(TopologyCounts& t, int i)
{
    int* fields[8] = {&t.lumps, &t.wires, &t.shells, &t.faces, &t.loops, &t.edges, &t.coedges, &t.vertices};
    return fields[i];
}

bool SameTopology(const TopologyCounts& a, const TopologyCounts& b)
{
    return a.lumps == b.lumps && a.wires == b.wires && a.shells == b.shells && a.faces == b.faces &&
           a.loops == b.loops && a.edges == b.edges && a.coedges == b.coedges && a.vertices == b.vertices;
}

// The editable entities of one kind, in the body's order (handles released by the caller).
std::vector<IKernelEntity*> Entities(const IBody& body, int kind)
{
    std::vector<IKernelEntity*> out;
    if (kind == 0)
    {
        std::vector<IFace*> faces;
        body.GetFaces(faces);
        out.assign(faces.begin(), faces.end());
    }
    else if (kind == 1)
    {
        std::vector<IEdge*> edges;
        body.GetEdges(edges);
        out.assign(edges.begin(), edges.end());
    }
    else
    {
        std::vector<IVertex*> vertices;
        body.GetVertices(vertices);
        out.assign(vertices.begin(), vertices.end());
    }
    return out;
}

struct EditableEntity
{
    IKernelEntity* read;
    IEditableKernelEntity* edit;
};

std::vector<EditableEntity> EditableEntities(IEditableBody& body, int kind)
{
    std::vector<EditableEntity> out;
    if (kind == 0)
    {
        std::vector<IEditableFace*> faces;
        body.GetEditableFaces(faces);
        for (IEditableFace* f : faces)
        {
            out.push_back({f, f});
        }
    }
    else if (kind == 1)
    {
        std::vector<IEditableEdge*> edges;
        body.GetEditableEdges(edges);
        for (IEditableEdge* e : edges)
        {
            out.push_back({e, e});
        }
    }
    else
    {
        std::vector<IEditableVertex*> vertices;
        body.GetEditableVertices(vertices);
        for (IEditableVertex* v : vertices)
        {
            out.push_back({v, v});
        }
    }
    return out;
}

template <class List> void ReleaseAll(List& list)
{
    for (auto& e : list)
    {
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, EditableEntity>)
        {
            e.read->Release();
        }
        else
        {
            e->Release();
        }
    }
}

// Enters old -> new into the map's table of the kind (0 faces, 1 edges, 2 vertices).
void MapEntityID(CGeometry3DIDMap& map, int kind, id::ID oldID, id::ID newID)
{
    if (kind == 0)
    {
        map.SetNewFaceID(oldID, newID);
    }
    else if (kind == 1)
    {
        map.SetNewEdgeID(oldID, newID);
    }
    else
    {
        map.SetNewVertexID(oldID, newID);
    }
}

int BodyCount(const TopologyCounts& t, int kind)
{
    return kind == 0 ? t.faces : (kind == 1 ? t.edges : t.vertices);
}

} // namespace

COperationIdentity::COperationIdentity(OrvaneRangedIDServerManager* idServer, bool namesBody)
    : m_pIDServer(idServer), m_NamesBody(namesBody)
{
    BK_ASSERT_MSG(m_pIDServer != nullptr, "m_idServer");
}

id::ID COperationIdentity::DrawBlock(int count, OrvaneRangedIDServerManager& server) const
{
    id::ID start = id::invalidID;
    for (int i = 0; i < count; ++i)
    {
        const id::ID drawn = server.FetchNextUniqueID(0);
        if (i == 0)
        {
            start = drawn;
        }
    }
    return start;
}

void COperationIdentity::RecordBody(const IBody& body)
{
    RecordInto(body, *this);
}

void COperationIdentity::RecordInto(const IBody& body, COperationIdentity& target) const
{
    target.m_Topology = body.GetTopologyCounts();
    std::set<AString> names[3];
    GetNamedFaceNames(names[0]);
    GetNamedEdgeNames(names[1]);
    GetNamedVertexNames(names[2]);
    for (int kind = 0; kind < 3; ++kind)
    {
        target.m_Named[kind].clear();
        for (const AString& name : names[kind])
        {
            target.m_Named[kind][name] = id::invalidID;
        }
        std::vector<IKernelEntity*> entities = Entities(body, kind);
        int unnamed = 0;
        for (IKernelEntity* entity : entities)
        {
            AString name;
            if (!entity->GetName(name) && entity->GetID() == id::invalidID)
            {
                ++unnamed;
            }
        }
        ReleaseAll(entities);
        target.m_NumUnnamed[kind] = unnamed;
    }
}

void COperationIdentity::DrawNewIDs()
{
    if (!m_pIDServer)
    {
        return;
    }
    if (m_NamesBody)
    {
        m_BodyID = m_pIDServer->FetchNextUniqueID(0);
    }
    for (auto& named : m_Named)
    {
        for (auto& [name, value] : named)
        {
            BK_ASSERT_MSG(value == id::invalidID, "(*fiter).second == id::invalidID");
            value = m_pIDServer->FetchNextUniqueID(0);
        }
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        m_StartUnnamed[kind] = DrawBlock(m_NumUnnamed[kind], *m_pIDServer);
    }
}

void COperationIdentity::DrawMissingIDs()
{
    if (!m_pIDServer)
    {
        return;
    }
    for (auto& named : m_Named)
    {
        for (auto& [name, value] : named)
        {
            if (value == id::invalidID)
            {
                value = m_pIDServer->FetchNextUniqueID(0);
            }
        }
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        m_StartUnnamed[kind] = DrawBlock(m_NumUnnamed[kind], *m_pIDServer);
    }
}

void COperationIdentity::DrawUnnamedIDsFrom(OrvaneRangedIDServerManager& server)
{
    // The block starts at its first ID: its users read start .. start + count - 1.
    for (int kind = 0; kind < 3; ++kind)
    {
        m_StartUnnamed[kind] = DrawBlock(m_NumUnnamed[kind], server);
    }
}

bool COperationIdentity::ApplyIDs(IEditableBody& body) const
{
    const TopologyCounts counts = body.GetTopologyCounts();
    for (int kind = 0; kind < 3; ++kind)
    {
        if (BodyCount(counts, kind) != BodyCount(m_Topology, kind))
        {
            return false;
        }
    }
    if (m_NamesBody)
    {
        body.SetID(m_BodyID);
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        std::vector<EditableEntity> entities = EditableEntities(body, kind);
        size_t namedFound = 0;
        for (EditableEntity& entity : entities)
        {
            AString name;
            if (entity.read->GetName(name))
            {
                auto it = m_Named[kind].find(name);
                const id::ID value = it == m_Named[kind].end() ? id::invalidID : it->second;
                BK_ASSERT_MSG(value != id::invalidID, "faceID != -1");
                entity.edit->SetID(value);
                ++namedFound;
            }
        }
        BK_ASSERT_MSG(namedFound == m_Named[kind].size(),
                      "numNamedFacesFound == GetMaximumNumOfNamedFaces()");
        int assigned = 0;
        for (EditableEntity& entity : entities)
        {
            AString name;
            if (!entity.read->GetName(name) && entity.read->GetID() == id::invalidID)
            {
                entity.edit->SetID(m_StartUnnamed[kind] + assigned);
                ++assigned;
            }
        }
        BK_ASSERT_MSG(assigned == m_NumUnnamed[kind], "numFaceIDsAssigned == GetNumOfUnnamedFaces()");
        ReleaseAll(entities);
    }
    return true;
}

bool COperationIdentity::ApplyIDsAndClearNames(IEditableBody& body) const
{
    if (!ApplyIDs(body))
    {
        return false;
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        std::vector<EditableEntity> entities = EditableEntities(body, kind);
        for (EditableEntity& entity : entities)
        {
            AString name;
            if (entity.read->GetName(name))
            {
                entity.edit->ClearName();
            }
        }
        ReleaseAll(entities);
    }
    return true;
}

void COperationIdentity::AssignNewIDs(IEditableBody& body, id::ID bodyID)
{
    // Entities coming without IDs are the ones to number.
    for (int kind = 0; kind < 3; ++kind)
    {
        m_NumUnnamed[kind] = kInvalidCount;
    }
    RecordBody(body);
    const bool namesBody = m_NamesBody;
    if (bodyID != id::invalidID)
    {
        m_NamesBody = false; // the given body ID is not drawn
    }
    DrawNewIDs();
    m_NamesBody = namesBody;
    if (bodyID != id::invalidID && m_NamesBody)
    {
        m_BodyID = bodyID;
    }
    (void)ApplyIDsAndClearNames(body);
}

bool COperationIdentity::ValidateIDs(const CGeometryOperation* operation) const
{
    if (!BK_ASSERT_MSG(operation != nullptr, "oper"))
    {
        return false;
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        if (m_NumUnnamed[kind] != 0 && m_StartUnnamed[kind] == id::invalidID)
        {
            return false;
        }
    }
    std::set<id::ID> seen;
    for (const NameMap& named : m_Named)
    {
        for (const auto& [name, value] : named)
        {
            if (name.empty() || value == id::invalidID || !seen.insert(value).second)
            {
                return false;
            }
        }
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        if (m_NumUnnamed[kind] < 0)
        {
            return false;
        }
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        for (int i = 0; i < m_NumUnnamed[kind]; ++i)
        {
            if (!seen.insert(m_StartUnnamed[kind] + i).second)
            {
                return false;
            }
        }
    }
    if (!seen.empty() && *seen.begin() < 0)
    {
        return false;
    }
    CGeomOperationsManager* manager = operation->GetOperationsManager();
    CGeometryManagerInstance* instance =
        manager && manager->GetGeometryManager() ? manager->GetGeometryManager()->GetMainInstance() : nullptr;
    if (!BK_ASSERT_MSG(instance != nullptr, "geomInstance"))
    {
        return false;
    }
    if (const IEditableBody* body = instance->FindBody(operation->GetID()))
    {
        if (!SameTopology(body->GetTopologyCounts(), m_Topology))
        {
            return false;
        }
    }
    return true;
}

bool COperationIdentity::OwnsID(id::ID entityID) const
{
    for (int kind = 0; kind < 3; ++kind)
    {
        if (m_StartUnnamed[kind] != id::invalidID && entityID >= m_StartUnnamed[kind] &&
            entityID < m_StartUnnamed[kind] + m_NumUnnamed[kind])
        {
            return true;
        }
        for (const auto& [name, value] : m_Named[kind])
        {
            if (value == entityID)
            {
                return true;
            }
        }
    }
    return false;
}

bool COperationIdentity::IsEquivalent(const COperationIdentity& other) const
{
    if (!SameTopology(m_Topology, other.m_Topology) || m_NamesBody != other.m_NamesBody)
    {
        return false;
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        if (m_NumUnnamed[kind] != other.m_NumUnnamed[kind] ||
            m_Named[kind].size() != other.m_Named[kind].size())
        {
            return false;
        }
    }
    return true;
}

void COperationIdentity::CopyFrom(const COperationIdentity& other)
{
    m_Topology = other.m_Topology;
    for (int kind = 0; kind < 3; ++kind)
    {
        m_NumUnnamed[kind] = other.m_NumUnnamed[kind];
        if (m_Named[kind].size() == other.m_Named[kind].size())
        {
            continue;
        }
        NameMap names;
        for (const auto& [name, value] : other.m_Named[kind])
        {
            auto before = m_Named[kind].find(name);
            names[name] = before != m_Named[kind].end() ? before->second : value;
        }
        m_Named[kind] = std::move(names);
    }
}

void COperationIdentity::DrawAndMapFrom(CGeometry3DIDMap& map, OrvaneRangedIDServerManager& server,
                                        const std::vector<id::ID> (&oldUnnamed)[3])
{
    id::ID namedStart[3];
    for (int kind = 0; kind < 3; ++kind)
    {
        namedStart[kind] = DrawBlock(static_cast<int>(m_Named[kind].size()), server);
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        m_StartUnnamed[kind] = DrawBlock(m_NumUnnamed[kind], server);
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        id::ID next = namedStart[kind];
        for (auto& entry : m_Named[kind])
        {
            BK_ASSERT_MSG(entry.second != id::invalidID, "oldID != id::invalidID");
            MapEntityID(map, kind, entry.second, next);
            entry.second = next++;
        }
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        const std::vector<id::ID>& olds = oldUnnamed[kind];
        for (size_t i = 0; i < olds.size(); ++i)
        {
            MapEntityID(map, kind, olds[i], m_StartUnnamed[kind] + static_cast<id::ID>(i));
        }
    }
    m_pIDServer = &server;
}

void COperationIdentity::ReassignIDs(CGeometry3DIDMap& map, CGeomOperationsManager& manager)
{
    OrvaneRangedIDServerManager& server = manager.GetIDServer();
    std::vector<id::ID> oldUnnamed[3];
    for (int kind = 0; kind < 3; ++kind)
    {
        for (int i = 0; i < m_NumUnnamed[kind] && m_StartUnnamed[kind] != id::invalidID; ++i)
        {
            oldUnnamed[kind].push_back(m_StartUnnamed[kind] + i);
        }
    }
    if (m_NamesBody)
    {
        const id::ID oldBodyID = m_BodyID;
        m_BodyID = server.FetchNextUniqueID(0);
        map.SetNewPartID(oldBodyID, m_BodyID);
    }
    DrawAndMapFrom(map, server, oldUnnamed);
}

void COperationIdentity::AssignIDsFromBody(CGeometry3DIDMap& map, CGeomOperationsManager& manager,
                                           const IBody& body)
{
    bool empty = BK_ASSERT_MSG(m_BodyID == id::invalidID, "m_bodyID == id::invalidID");
    empty =
        BK_ASSERT_MSG(m_StartUnnamed[0] == id::invalidID, "m_startUnnamedFaceID == id::invalidID") && empty;
    empty =
        BK_ASSERT_MSG(m_StartUnnamed[1] == id::invalidID, "m_startUnnamedEdgeID == id::invalidID") && empty;
    empty =
        BK_ASSERT_MSG(m_StartUnnamed[2] == id::invalidID, "m_startUnnamedVertexID == id::invalidID") && empty;
    if (!empty)
    {
        return;
    }
    OrvaneRangedIDServerManager& server = manager.GetIDServer();
    if (m_NamesBody)
    {
        m_BodyID = server.FetchNextUniqueID(0);
        map.SetNewPartID(body.GetID(), m_BodyID);
    }
    m_Topology = body.GetTopologyCounts();
    std::vector<id::ID> oldUnnamed[3];
    for (int kind = 0; kind < 3; ++kind)
    {
        m_Named[kind].clear();
        m_NumUnnamed[kind] = 0;
        std::vector<IKernelEntity*> entities = Entities(body, kind);
        for (IKernelEntity* entity : entities)
        {
            AString name;
            if (entity->GetName(name))
            {
                m_Named[kind][name] = entity->GetID();
            }
            else
            {
                oldUnnamed[kind].push_back(entity->GetID());
                ++m_NumUnnamed[kind];
            }
        }
        ReleaseAll(entities);
    }
    DrawAndMapFrom(map, server, oldUnnamed);
}

void COperationIdentity::AdoptBody(IEditableBody& body)
{
    COperationIdentity shape(m_pIDServer, m_NamesBody);
    RecordInto(body, shape);
    CopyFrom(shape);
    DrawMissingIDs();
    (void)ApplyIDsAndClearNames(body);
}

std::vector<id::ID> COperationIdentity::KindIDs(int kind) const
{
    std::vector<id::ID> ids;
    for (const auto& [name, value] : m_Named[kind])
    {
        ids.push_back(value);
    }
    for (int i = 0; i < m_NumUnnamed[kind] && m_StartUnnamed[kind] != id::invalidID; ++i)
    {
        ids.push_back(m_StartUnnamed[kind] + i);
    }
    return ids;
}

std::vector<id::ID> COperationIdentity::GetAllIDs() const
{
    std::vector<id::ID> all;
    if (m_BodyID != id::invalidID)
    {
        all.push_back(m_BodyID);
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        const std::vector<id::ID> ids = KindIDs(kind);
        all.insert(all.end(), ids.begin(), ids.end());
    }
    return all;
}

io::ReadError COperationIdentity::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    if (reading)
    {
        io::CBlock* topology = block.FindBlock("Topology");
        if (!topology)
        {
            return io::kBadValue;
        }
        for (int i = 0; i < 8; ++i)
        {
            result += io::DoDataExchange(*topology, true, kTopologyKeys[i], *TopologyField(m_Topology, i));
        }
    }
    else
    {
        io::CBlock topology("Topology");
        for (int i = 0; i < 8; ++i)
        {
            result += io::DoDataExchange(topology, false, kTopologyKeys[i], *TopologyField(m_Topology, i));
        }
        block.AddBlock(std::move(topology));
    }
    io::ReadError keys = io::DoDataExchange(block, reading, "BodyID", m_BodyID);
    for (int kind = 0; kind < 3; ++kind)
    {
        keys = io::WorseReadError(keys,
                                  io::DoDataExchange(block, reading, kStartKeys[kind], m_StartUnnamed[kind]));
    }
    if (reading && keys != io::kNoError)
    {
        return io::kBadValue;
    }
    result += keys;
    if (reading)
    {
        m_NumUnnamed[0] = m_Topology.faces;
        m_NumUnnamed[1] = m_Topology.edges;
        m_NumUnnamed[2] = m_Topology.vertices;
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        (void)io::DoDataExchange(block, reading, kCountKeys[kind], m_NumUnnamed[kind]);
    }
    for (int kind = 0; kind < 3; ++kind)
    {
        if (!reading)
        {
            io::CBlock_func& map = block.AddFunc(kMapKeys[kind]);
            for (const auto& [name, value] : m_Named[kind])
            {
                map.Add(name, static_cast<long>(value));
            }
            continue;
        }
        m_Named[kind].clear();
        const io::CBlock_func* map = block.FindFunc(kMapKeys[kind]);
        if (!map)
        {
            continue;
        }
        for (const io::CBlock_item& arg : *map)
        {
            const io::CBlock_value* named = arg.AsValue();
            long value = id::invalidID;
            if (!named || named->GetName().empty() || !named->Query(value) || value < INT32_MIN ||
                value > INT32_MAX)
            {
                result += io::kBadValue;
                continue;
            }
            m_Named[kind][named->GetName()] = static_cast<id::ID>(value);
        }
    }
    return result;
}
