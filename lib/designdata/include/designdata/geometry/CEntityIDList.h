#pragma once
// Entity references of a boundary's (or domain's) assignment.
//
// CEntityID names one geometry entity: its kind (GetEntityType) and, for bodies, faces,
// edges and vertices, a 32-bit geometry identifier. Two references are equal when they have
// the same kind and identifier.
//
// CEntityIDList is an ordered list of references. Block form (inside the owner's block): one
// vector item per kind that has entries, in the order "Objects" (bodies), "Faces", "Edges",
// "Vertices", e.g. Faces[2: 12, 14]. Reading keeps the order within each kind and takes the
// kinds in that order; a vector element that is not an integer gives kBadValue and is
// skipped. The function form, Faces(12, 14), reads the same way (an argument that is not an
// integer gives kBadValue); a list read in that form is written back in it. An empty list
// writes nothing, so a block with none of the four items reads as an empty list (kNoError).

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

#include <map>
#include <memory>
#include <vector>

class CEntityID
{
public:
    enum EntityType : int
    {
        kBase = 0,
        kBody = 1,
        kFace = 2,
        kEdge = 3,
        kVertex = 4,
        kObjObj = 5,
        kBodySurface = 6,
        kOuter = 7,
        kHybrid = 8,
        kPlane = 9,
        kPoint = 10,
        kEntityList = 11,
        kError = 12
    };

    CEntityID(int type, id::ID entityID) : m_Type(type), m_ID(entityID) {}
    virtual ~CEntityID() = default;

    virtual int GetEntityType() const { return m_Type; }
    id::ID GetID() const { return m_ID; }
    void SetID(id::ID entityID) { m_ID = entityID; }
    bool IsEqual(const CEntityID& other) const
    {
        return GetEntityType() == other.GetEntityType() && m_ID == other.m_ID;
    }
    virtual std::unique_ptr<CEntityID> Clone() const { return std::make_unique<CEntityID>(*this); }

    // "Base", "Body", "Face", ... "Error" by kind; "Error" for a code outside the table.
    static AString GetEntityTypeName(int type);

private:
    int m_Type;
    id::ID m_ID;
};

class CBodyEntityID : public CEntityID
{
public:
    explicit CBodyEntityID(id::ID bodyID) : CEntityID(kBody, bodyID) {}
};

class CFaceEntityID : public CEntityID
{
public:
    explicit CFaceEntityID(id::ID faceID) : CEntityID(kFace, faceID) {}
};

class CEdgeEntityID : public CEntityID
{
public:
    explicit CEdgeEntityID(id::ID edgeID) : CEntityID(kEdge, edgeID) {}
};

class CVertexEntityID : public CEntityID
{
public:
    explicit CVertexEntityID(id::ID vertexID) : CEntityID(kVertex, vertexID) {}
};

class CEntityIDList
{
public:
    CEntityIDList() = default;
    CEntityIDList(const CEntityIDList& other) { Assign(other); }
    CEntityIDList& operator=(const CEntityIDList& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~CEntityIDList() = default;

    std::unique_ptr<CEntityIDList> Clone() const { return std::make_unique<CEntityIDList>(*this); }
    // Copies other's entities; true.
    bool Assign(const CEntityIDList& other);

    int GetCount() const { return static_cast<int>(m_Entities.size()); }
    bool IsEmpty() const { return m_Entities.empty(); }
    const CEntityID& Get(int index) const { return *m_Entities[static_cast<size_t>(index)]; }
    const std::vector<std::unique_ptr<CEntityID>>& GetEntities() const { return m_Entities; }

    // Appends the entity (no duplicate test).
    void Add(std::unique_ptr<CEntityID> entity);
    void AddBody(id::ID bodyID) { Add(std::make_unique<CBodyEntityID>(bodyID)); }
    // Append unless an equal reference is present; false when it was.
    bool AddFace(id::ID faceID);
    bool AddEdge(id::ID edgeID);
    bool Contains(const CEntityID& entity) const;
    // Removes the entity at index (nothing for an index outside the list).
    void RemoveAt(int index);
    void Clear() { m_Entities.clear(); }
    // Maps every identifier through the map (identifiers not in the map stay).
    void RemapIDs(const std::map<id::ID, id::ID>& entityMap);

    bool IsEqual(const CEntityIDList& other) const;

    // Block form: see the file comment. The scripting flag is accepted for the callers'
    // sake; both forms are the same.
    void Write(io::CBlock& block, bool scripting = false) const;
    io::ReadError Read(const io::CBlock& block, bool scripting = false);

private:
    std::vector<std::unique_ptr<CEntityID>> m_Entities;
    bool m_FunctionForm = false; // read as Faces(7, 9): written so again
};
