#pragma once
// COperationEvaluationContext: one evaluation pass of the history into a model instance. Each
// history object is evaluated at most once per context (its visited mark keeps the result);
// an object met again while its own evaluation is under way closes a cycle and fails.
//
// Flags, in order: (1) passed on from the caller, (2) unused here, (3) report failures,
// (4) take variable values from the instance.

#include "basekit/id/ID.h"

#include <map>
#include <set>

class CGeometryManagerInstance;

class COperationEvaluationContext
{
public:
    COperationEvaluationContext(CGeometryManagerInstance* instance, bool first, bool second,
                                bool reportFailures, bool useInstanceValues)
        : m_pInstance(instance), m_Flags{first, second, reportFailures, useInstanceValues}
    {
    }

    CGeometryManagerInstance* GetInstance() const { return m_pInstance; }
    bool GetFlag(int index) const { return index >= 0 && index < 4 && m_Flags[index]; }
    void SetFlag(int index, bool value)
    {
        if (index >= 0 && index < 4)
        {
            m_Flags[index] = value;
        }
    }
    bool ReportsFailures() const { return m_Flags[2]; }
    bool UsesInstanceValues() const { return m_Flags[3]; }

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
    // Marks the start of an object's evaluation; false when it is already under way (a cycle).
    bool BeginEvaluation(id::ID objectID) { return m_InProgress.insert(objectID).second; }

private:
    CGeometryManagerInstance* m_pInstance;
    bool m_Flags[4];
    std::map<id::ID, bool> m_Visited;
    std::set<id::ID> m_InProgress;
};
