#pragma once
// The solver-side view of the design's boundaries, as far as the boundary manager fills it
// before a solve: assignables with their identifier, name and entity identifier lists,
// boundaries with their kind name and active flag, and the manager that creates them by kind
// name, numbers them and names them uniquely.

#include "basekit/AString.h"
#include "basekit/id/IDServer.h"
#include "basekit/name/NameServer.h"

#include <memory>
#include <set>
#include <vector>

class CSolverBoundaryMgr;

class CSolverAssignable
{
public:
    virtual ~CSolverAssignable() = default;

    // Stores the three identifier lists, in this order.
    void SetEntityIDs(const std::vector<id::ID>& edgeIDs, const std::vector<id::ID>& faceIDs,
                      const std::vector<id::ID>& bodyIDs)
    {
        m_EdgeIDs = edgeIDs;
        m_FaceIDs = faceIDs;
        m_BodyIDs = bodyIDs;
    }

    id::ID m_ID = id::invalidID;
    AString m_Name;
    std::vector<id::ID> m_EdgeIDs;
    std::vector<id::ID> m_FaceIDs;
    std::vector<id::ID> m_BodyIDs;
};

class CSolverBoundary : public CSolverAssignable
{
public:
    explicit CSolverBoundary(const AString& typeName) : m_TypeName(typeName) {}
    const AString& GetTypeName() const { return m_TypeName; }

    bool m_Active = true;
    CSolverBoundaryMgr* m_pManager = nullptr;

private:
    AString m_TypeName;
};

class CSolverBoundaryMgr : public OrvaneNameServer
{
public:
    CSolverBoundaryMgr() = default;

    // Kind names this side makes boundaries for (compared ignoring case).
    void RegisterTypeName(const AString& typeName) { m_TypeNames.insert(typeName); }
    // A new boundary for a known kind name, named with the unique form of name (when not
    // empty); null for an unknown kind name. The caller adds it (AddBoundary) or deletes it.
    std::unique_ptr<CSolverBoundary> CreateBoundary(const AString& typeName, const AString& name) const;
    // Takes the boundary, numbering it when it has no identifier.
    CSolverBoundary* AddBoundary(std::unique_ptr<CSolverBoundary> boundary);

    const std::vector<std::unique_ptr<CSolverBoundary>>& GetBoundaries() const { return m_Boundaries; }
    OrvaneIDServer& GetIDServer() { return m_IDServer; }

    void GetNamesInUse(std::vector<AString>& names) const override;

private:
    std::set<AString, AStringLessNoCase> m_TypeNames;
    std::vector<std::unique_ptr<CSolverBoundary>> m_Boundaries;
    OrvaneIDServer m_IDServer;
};
