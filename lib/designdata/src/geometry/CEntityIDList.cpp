#include "designdata/geometry/CEntityIDList.h"

#include <array>

namespace
{

struct KindKey
{
    int type;
    const char* key;
};

constexpr std::array<KindKey, 4> kKindKeys{{{CEntityID::kBody, "Objects"},
                                            {CEntityID::kFace, "Faces"},
                                            {CEntityID::kEdge, "Edges"},
                                            {CEntityID::kVertex, "Vertices"}}};

} // namespace

AString CEntityID::GetEntityTypeName(int type)
{
    static const char* const kNames[] = {"Base",   "Body",        "Face",  "Edge",   "Vertex",
                                         "ObjObj", "BodySurface", "Outer", "Hybrid", "Plane",
                                         "Point",  "EntityList",  "Error"};
    if (type < 0 || type > kError)
    {
        return "Error";
    }
    return kNames[type];
}

bool CEntityIDList::Assign(const CEntityIDList& other)
{
    if (&other == this)
    {
        return true;
    }
    std::vector<std::unique_ptr<CEntityID>> copy;
    copy.reserve(other.m_Entities.size());
    for (const auto& entity : other.m_Entities)
    {
        copy.push_back(entity->Clone());
    }
    m_Entities = std::move(copy);
    m_FunctionForm = other.m_FunctionForm;
    return true;
}

void CEntityIDList::Add(std::unique_ptr<CEntityID> entity)
{
    if (entity)
    {
        m_Entities.push_back(std::move(entity));
    }
}

bool CEntityIDList::Contains(const CEntityID& entity) const
{
    for (const auto& e : m_Entities)
    {
        if (e->IsEqual(entity))
        {
            return true;
        }
    }
    return false;
}

bool CEntityIDList::AddFace(id::ID faceID)
{
    CFaceEntityID face(faceID);
    if (Contains(face))
    {
        return false;
    }
    Add(std::make_unique<CFaceEntityID>(faceID));
    return true;
}

bool CEntityIDList::AddEdge(id::ID edgeID)
{
    CEdgeEntityID edge(edgeID);
    if (Contains(edge))
    {
        return false;
    }
    Add(std::make_unique<CEdgeEntityID>(edgeID));
    return true;
}

void CEntityIDList::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
    {
        m_Entities.erase(m_Entities.begin() + index);
    }
}

void CEntityIDList::RemapIDs(const std::map<id::ID, id::ID>& entityMap)
{
    for (auto& e : m_Entities)
    {
        auto it = entityMap.find(e->GetID());
        if (it != entityMap.end())
        {
            e->SetID(it->second);
        }
    }
}

bool CEntityIDList::IsEqual(const CEntityIDList& other) const
{
    if (other.m_Entities.size() != m_Entities.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_Entities.size(); ++i)
    {
        if (!m_Entities[i]->IsEqual(*other.m_Entities[i]))
        {
            return false;
        }
    }
    return true;
}

void CEntityIDList::Write(io::CBlock& block, bool) const
{
    for (const KindKey& kk : kKindKeys)
    {
        io::CBlock_vec* vec = nullptr;
        io::CBlock_func* func = nullptr;
        for (const auto& e : m_Entities)
        {
            if (e->GetEntityType() != kk.type)
            {
                continue;
            }
            const long long entityID = static_cast<long long>(e->GetID());
            if (m_FunctionForm)
            {
                func = func ? func : &block.AddFunc(kk.key);
                func->AddValue(entityID);
            }
            else
            {
                vec = vec ? vec : &block.AddVec(kk.key);
                vec->Add(entityID);
            }
        }
    }
}

io::ReadError CEntityIDList::Read(const io::CBlock& block, bool)
{
    io::CReadError result;
    std::vector<std::unique_ptr<CEntityID>> entities;
    bool functionForm = false;
    for (const KindKey& kk : kKindKeys)
    {
        if (const io::CBlock_vec* vec = block.FindVec(kk.key))
        {
            for (const io::CScalar& s : vec->GetValues())
            {
                id::ID entityID = id::invalidID;
                if (!s.Query(entityID))
                {
                    result += io::kBadValue;
                    continue;
                }
                entities.push_back(std::make_unique<CEntityID>(kk.type, entityID));
            }
        }
        else if (const io::CBlock_func* func = block.FindFunc(kk.key))
        {
            // The function form, Faces(7, 9): every argument must be an identifier.
            functionForm = true;
            std::vector<id::ID> ids;
            if (func->QueryUnamedValues(ids) != func->Size())
            {
                result += io::kBadValue;
            }
            for (id::ID entityID : ids)
            {
                entities.push_back(std::make_unique<CEntityID>(kk.type, entityID));
            }
        }
    }
    block.ResetFound();
    m_Entities = std::move(entities);
    m_FunctionForm = functionForm;
    return result;
}
