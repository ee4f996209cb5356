#pragma once
// CAssignable: a named, numbered item assigned to geometry entities (boundaries, domains,
// antenna arrays). It owns its entity list, which is never null.

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "designdata/geometry/CEntityIDList.h"

#include <memory>

class CSolverAssignable;
class IGeometryManager;

class CAssignable
{
public:
    // Takes the list; a null list is replaced by a new empty one.
    explicit CAssignable(std::unique_ptr<CEntityIDList> entities = nullptr);
    virtual ~CAssignable() = default;

    // Deletes the current list and takes the new one (an empty list for null).
    void SetEntityList(std::unique_ptr<CEntityIDList> entities);
    CEntityIDList* GetEntityList() const { return m_pEntityList.get(); }

    AString GetName() const { return m_Name; }
    const AString& GetNameRef() const { return m_Name; }
    void SetName(const AString& name) { m_Name = name; }
    id::ID GetID() const { return m_ID; }
    void SetID(id::ID itemID) { m_ID = itemID; }

    // Copies identifier and name and hands the solver-side item the edge identifiers, the
    // faces (assigned faces and the faces of assigned bodies) and the owning bodies.
    void FillSolverAssignable(const IGeometryManager* geometry, CSolverAssignable* solverAssignable) const;

protected:
    CAssignable(const CAssignable& other);

    id::ID m_ID = id::invalidID;
    AString m_Name;
    std::unique_ptr<CEntityIDList> m_pEntityList;
};
