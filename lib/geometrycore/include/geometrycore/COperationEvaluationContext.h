#pragma once
// COperationEvaluationContext: one evaluation pass of the history into a model instance. Each
// history object is evaluated at most once per context (its visited mark keeps the result);
// an object met again while its own evaluation is under way closes a cycle and fails.
//
// Switches, in order: (1) record edited operations (an operation whose re-evaluation needs a
// new identity records itself as edited), (2) kernel upgrade (the model was stored under an
// older kernel version), (3) report failures, (4) take variable values from the instance.
//
// Body cache: kernel bodies handed from one operation to another, keyed by (operation ID,
// secondary ID). A lookup with the secondary ID id::invalidID matches the first entry of the
// operation. A body taken out belongs to the taker; the bodies left at the end of the pass are
// released by the destructor, each with the debug line "Clearing the extra cloned body %d."
// (category "OperationEvaluationContext", level 5).
//
// Transforms: the transformations and names of coordinate systems computed during the pass.

#include "basekit/AString.h"
#include "basekit/geom/CTransf3D.h"
#include "basekit/id/ID.h"

#include <map>
#include <memory>
#include <set>
#include <utility>

class CGeometryManagerInstance;
class INativeKernel;
class IEditableBody;

struct CNamedTransform
{
    CNamedTransform() = default;
    CNamedTransform(const CTransf3D& transform, const AString& name) : m_Transform(transform), m_Name(name) {}
    CTransf3D m_Transform;
    AString m_Name;
};

class COperationEvaluationContext
{
public:
    // A slot of the body cache: one body or none.
    struct BodySlot
    {
        IEditableBody* body = nullptr;
    };

    COperationEvaluationContext(CGeometryManagerInstance* instance, bool recordEditedOperations,
                                bool kernelUpgrade, bool reportFailures, bool useInstanceValues);
    virtual ~COperationEvaluationContext();
    COperationEvaluationContext(const COperationEvaluationContext&) = delete;
    COperationEvaluationContext& operator=(const COperationEvaluationContext&) = delete;

    CGeometryManagerInstance* GetInstance() const { return m_pInstance; }
    // The kernel of the instance being evaluated.
    INativeKernel* GetNativeKernel() const;
    CGeometryManagerInstance* GetManagerInstance() const { return m_pInstance; }
    bool GetFlag(int index) const { return index >= 0 && index < 4 && m_Flags[index]; }
    void SetFlag(int index, bool value)
    {
        if (index >= 0 && index < 4)
        {
            m_Flags[index] = value;
        }
    }
    bool RecordsEditedOperations() const { return m_Flags[0]; }
    bool IsKernelUpgrade() const { return m_Flags[1]; }
    bool ReportsFailures() const { return m_Flags[2]; }
    bool UsesInstanceValues() const { return m_Flags[3]; }

    // ---- visited marks -------------------------------------------------------------------
    bool IsVisited(id::ID objectID) const { return m_Visited.count(objectID) != 0; }
    // The result recorded for a visited object.
    bool GetVisitedResult(id::ID objectID) const
    {
        auto it = m_Visited.find(objectID);
        return it != m_Visited.end() && it->second;
    }
    void SetVisited(id::ID objectID, bool result)
    {
        m_Visited[objectID] = result;
        m_InProgress.erase(objectID);
    }
    void MarkVisited(id::ID objectID) { SetVisited(objectID, true); }
    // Whether the object was evaluated (or found up to date) with success in this pass.
    bool IsOperationSelected(id::ID objectID) const { return GetVisitedResult(objectID); }
    // Marks the start of an object's evaluation; false when it is already under way (a cycle).
    bool BeginEvaluation(id::ID objectID) { return m_InProgress.insert(objectID).second; }
    // Ends an evaluation that closed a cycle or failed before it could be marked.
    void AbandonEvaluation(id::ID objectID) { m_InProgress.erase(objectID); }

    // ---- body cache ------------------------------------------------------------------------
    bool HasCachedBody(id::ID operationID, id::ID secondaryID = id::invalidID) const
    {
        return FindCachedBodySlot(operationID, secondaryID) != nullptr;
    }
    BodySlot* FindCachedBodySlot(id::ID operationID, id::ID secondaryID = id::invalidID) const;
    BodySlot* GetCachedBodySlot(id::ID operationID, id::ID secondaryID = id::invalidID);
    // Stores the body (a body held in the slot before is released first).
    void SetCachedBody(id::ID operationID, IEditableBody* body, id::ID secondaryID = id::invalidID);
    // Hands the body over to the caller; null (assertions "bcache" / "cachedBody") when there
    // is none. The slot stays, empty.
    IEditableBody* TakeCachedBody(id::ID operationID, id::ID secondaryID = id::invalidID);

    // ---- coordinate-system transforms ------------------------------------------------------
    void SetTransform(id::ID objectID, const CNamedTransform& transform, id::ID secondaryID = id::invalidID)
    {
        m_Transforms[{objectID, secondaryID}] = transform;
    }
    // False (transform unchanged) when the exact pair is absent.
    bool GetTransform(id::ID objectID, CNamedTransform& transform, id::ID secondaryID = id::invalidID) const;
    // The name used for the systems placed by other producers (external coordinate systems).
    bool GetExternalCSTransform(id::ID objectID, CNamedTransform& record, id::ID secondaryID) const
    {
        return GetTransform(objectID, record, secondaryID);
    }

private:
    using Key = std::pair<id::ID, id::ID>;

    CGeometryManagerInstance* m_pInstance;
    bool m_Flags[4];
    std::map<Key, std::unique_ptr<BodySlot>> m_BodyCache;
    std::map<id::ID, bool> m_Visited;
    std::set<id::ID> m_InProgress;
    std::map<Key, CNamedTransform> m_Transforms;
};
