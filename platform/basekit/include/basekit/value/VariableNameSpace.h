#pragma once
// VariableNameSpace: the scope in which value texts resolve their names.
//
// Constructing a name space puts it in force on the calling thread until it is destroyed (it is its
// own RAII scope); `VariableNameSpaceScope` puts an existing name space in force again for a scope.
// Name spaces in force form a stack per thread.
//
// Resolution of a name (ignoring case), starting at the innermost name space in force:
//   1. with kSearchIntrinsics, the intrinsic variables (so they hide outer variables of that name);
//   2. the name space's own variables, then its variable servers in the order added;
//   3. with kAppendToPreviousVNS, the next name space down the stack; otherwise the walk ends;
// and finally, whatever the flags, the process-wide intrinsic, predefined and constant variables.
// Datasets resolve the same way through the dataset servers of the name spaces.
//
// The initial search state is kept for callers that read it back; resolution does not use it.

#include "basekit/AString.h"
#include "basekit/value/Variable.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class IDatasetServer;

class VariableNameSpace
{
public:
    enum SearchIntrinsicVariables
    {
        kDontSearchIntrinsics = 0,
        kSearchIntrinsics = 1
    };
    enum AppendToPreviousVNS
    {
        kDontAppendToPreviousVNS = 0,
        kAppendToPreviousVNS = 1
    };
    enum InitialSearchState
    {
        kInitialSearchStateNone = 0,
        kInitialSearchStateAll = 1
    };

    explicit VariableNameSpace(int searchIntrinsics = kSearchIntrinsics,
                               int appendToPrevious = kAppendToPreviousVNS,
                               int initialSearchState = kInitialSearchStateNone);
    ~VariableNameSpace();
    VariableNameSpace(const VariableNameSpace&) = delete;
    VariableNameSpace& operator=(const VariableNameSpace&) = delete;

    // Adds (or replaces, by name ignoring case) a variable. The shared form keeps it alive; the raw
    // form leaves the lifetime to the caller.
    void AddVariable(std::shared_ptr<Variable> variable);
    void AddVariable(Variable* variable);
    bool RemoveVariable(const AString& name);
    void AddVariableServer(IVariableServer* server);
    void AddDatasetServer(IDatasetServer* server);
    void RemoveDatasetServer(IDatasetServer* server);

    // Own variables in the order added.
    std::vector<Variable*> GetVariables() const;
    const std::vector<IDatasetServer*>& GetDatasetServers() const { return m_DatasetServers; }

    bool SearchesIntrinsics() const { return m_SearchIntrinsics; }
    bool AppendsToPrevious() const { return m_AppendToPrevious; }
    int GetInitialSearchState() const { return m_InitialSearchState; }

    // Resolution starting at this name space (see the file comment); null when unknown.
    Variable* ResolveVariable(const AString& name) const;
    // The variable with its owner when it is shared-owned.
    std::shared_ptr<Variable> ResolveVariableShared(const AString& name, Variable** raw) const;
    // Dataset by name: its server and ID; (null, -1) when unknown.
    std::pair<IDatasetServer*, int32_t> ResolveDataset(const AString& name) const;

    // The innermost name space in force on this thread, or null.
    static VariableNameSpace* GetCurrent();
    // Resolution in the name spaces in force (or only among the process-wide variables when none is).
    static Variable* ResolveInCurrent(const AString& name);
    static std::shared_ptr<Variable> ResolveInCurrentShared(const AString& name, Variable** raw);
    static std::pair<IDatasetServer*, int32_t> ResolveDatasetInCurrent(const AString& name);

private:
    friend class VariableNameSpaceScope;
    void Push();
    void Pop();
    bool FindOwn(const AString& name, Variable** raw, std::shared_ptr<Variable>* shared) const;

    bool m_SearchIntrinsics;
    bool m_AppendToPrevious;
    int m_InitialSearchState;
    std::vector<std::pair<Variable*, std::shared_ptr<Variable>>> m_Variables;
    std::map<std::string, size_t, val::LessNoCase> m_Index;
    std::vector<IVariableServer*> m_Servers;
    std::vector<IDatasetServer*> m_DatasetServers;
    int m_PushCount = 0;
};

// Puts an existing name space in force on this thread for a scope.
class VariableNameSpaceScope
{
public:
    explicit VariableNameSpaceScope(VariableNameSpace& nameSpace);
    ~VariableNameSpaceScope();
    VariableNameSpaceScope(const VariableNameSpaceScope&) = delete;
    VariableNameSpaceScope& operator=(const VariableNameSpaceScope&) = delete;

private:
    VariableNameSpace& m_NameSpace;
};
