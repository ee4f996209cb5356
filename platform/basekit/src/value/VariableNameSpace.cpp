#include "basekit/value/VariableNameSpace.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/DatasetManager.h"
#include "basekit/value/ValueDetail.h"

#include <algorithm>

namespace
{

thread_local val::detail::PointerStack<VariableNameSpace, val::detail::kMaxStackedScopes> t_Stack;

std::shared_ptr<Variable> Shared(Variable* v)
{
    return v ? v->weak_from_this().lock() : nullptr;
}

std::shared_ptr<Variable> ProcessWide(const AString& name, Variable** raw)
{
    Variable* v = Value::GetIntrinsicVariable(name);
    if (!v)
        v = Value::GetPredefinedVariable(name);
    if (!v)
        v = Value::GetConstantVariable(name);
    *raw = v;
    return Shared(v);
}

} // namespace

VariableNameSpace::VariableNameSpace(int searchIntrinsics, int appendToPrevious, int initialSearchState)
    : m_SearchIntrinsics(searchIntrinsics != 0), m_AppendToPrevious(appendToPrevious != 0),
      m_InitialSearchState(initialSearchState)
{
    Push();
}

VariableNameSpace::~VariableNameSpace()
{
    while (m_PushCount > 0)
    {
        int before = m_PushCount;
        Pop();
        if (m_PushCount == before)
            break;
    }
}

void VariableNameSpace::Push()
{
    if (BK_ASSERT_MSG(t_Stack.Push(this), "too many variable name spaces in force"))
        ++m_PushCount;
}

void VariableNameSpace::Pop()
{
    if (!BK_ASSERT_MSG(t_Stack.Remove(this), "name space popped on a thread where it is not in force"))
    {
        m_PushCount = 0;
        return;
    }
    --m_PushCount;
}

void VariableNameSpace::AddVariable(std::shared_ptr<Variable> variable)
{
    if (!BK_ASSERT(variable != nullptr))
        return;
    Variable* raw = variable.get();
    auto it = m_Index.find(raw->GetName());
    if (it != m_Index.end())
    {
        m_Variables[it->second] = {raw, std::move(variable)};
        return;
    }
    m_Index[raw->GetName()] = m_Variables.size();
    m_Variables.emplace_back(raw, std::move(variable));
}

void VariableNameSpace::AddVariable(Variable* variable)
{
    if (!BK_ASSERT(variable != nullptr))
        return;
    std::shared_ptr<Variable> shared = Shared(variable);
    if (shared)
    {
        AddVariable(std::move(shared));
        return;
    }
    auto it = m_Index.find(variable->GetName());
    if (it != m_Index.end())
    {
        m_Variables[it->second] = {variable, nullptr};
        return;
    }
    m_Index[variable->GetName()] = m_Variables.size();
    m_Variables.emplace_back(variable, nullptr);
}

bool VariableNameSpace::RemoveVariable(const AString& name)
{
    auto it = m_Index.find(name);
    if (it == m_Index.end())
        return false;
    size_t index = it->second;
    m_Variables.erase(m_Variables.begin() + static_cast<std::ptrdiff_t>(index));
    m_Index.erase(it);
    for (auto& entry : m_Index)
        if (entry.second > index)
            --entry.second;
    return true;
}

void VariableNameSpace::AddVariableServer(IVariableServer* server)
{
    if (server && std::find(m_Servers.begin(), m_Servers.end(), server) == m_Servers.end())
        m_Servers.push_back(server);
}

void VariableNameSpace::AddDatasetServer(IDatasetServer* server)
{
    if (server &&
        std::find(m_DatasetServers.begin(), m_DatasetServers.end(), server) == m_DatasetServers.end())
        m_DatasetServers.push_back(server);
}

void VariableNameSpace::RemoveDatasetServer(IDatasetServer* server)
{
    m_DatasetServers.erase(std::remove(m_DatasetServers.begin(), m_DatasetServers.end(), server),
                           m_DatasetServers.end());
}

std::vector<Variable*> VariableNameSpace::GetVariables() const
{
    std::vector<Variable*> out;
    out.reserve(m_Variables.size());
    for (const auto& v : m_Variables)
        out.push_back(v.first);
    return out;
}

bool VariableNameSpace::FindOwn(const AString& name, Variable** raw, std::shared_ptr<Variable>* shared) const
{
    if (m_SearchIntrinsics)
        if (Variable* v = Value::GetIntrinsicVariable(name))
        {
            *raw = v;
            *shared = Shared(v);
            return true;
        }
    auto it = m_Index.find(name);
    if (it != m_Index.end())
    {
        *raw = m_Variables[it->second].first;
        *shared = m_Variables[it->second].second;
        return true;
    }
    for (IVariableServer* server : m_Servers)
        if (Variable* v = server->FindVariable(name))
        {
            *raw = v;
            *shared = Shared(v);
            return true;
        }
    return false;
}

std::shared_ptr<Variable> VariableNameSpace::ResolveVariableShared(const AString& name, Variable** raw) const
{
    *raw = nullptr;
    std::shared_ptr<Variable> shared;
    // Walk from this name space down the stack of the thread.
    int index = t_Stack.Find(this);
    const VariableNameSpace* ns = this;
    for (;;)
    {
        if (ns->FindOwn(name, raw, &shared))
            return shared;
        if (!ns->m_AppendToPrevious || index <= 0)
            break;
        ns = t_Stack.items[--index];
    }
    return ProcessWide(name, raw);
}

Variable* VariableNameSpace::ResolveVariable(const AString& name) const
{
    Variable* raw = nullptr;
    ResolveVariableShared(name, &raw);
    return raw;
}

std::pair<IDatasetServer*, int32_t> VariableNameSpace::ResolveDataset(const AString& name) const
{
    int index = t_Stack.Find(this);
    const VariableNameSpace* ns = this;
    for (;;)
    {
        for (IDatasetServer* server : ns->m_DatasetServers)
        {
            int32_t id = server->FindDataset(name);
            if (id >= 0)
                return {server, id};
        }
        if (!ns->m_AppendToPrevious || index <= 0)
            break;
        ns = t_Stack.items[--index];
    }
    return {nullptr, -1};
}

VariableNameSpace* VariableNameSpace::GetCurrent()
{
    return t_Stack.size == 0 ? nullptr : t_Stack.items[t_Stack.size - 1];
}

Variable* VariableNameSpace::ResolveInCurrent(const AString& name)
{
    Variable* raw = nullptr;
    ResolveInCurrentShared(name, &raw);
    return raw;
}

std::shared_ptr<Variable> VariableNameSpace::ResolveInCurrentShared(const AString& name, Variable** raw)
{
    if (VariableNameSpace* ns = GetCurrent())
        return ns->ResolveVariableShared(name, raw);
    return ProcessWide(name, raw);
}

std::pair<IDatasetServer*, int32_t> VariableNameSpace::ResolveDatasetInCurrent(const AString& name)
{
    if (VariableNameSpace* ns = GetCurrent())
        return ns->ResolveDataset(name);
    return {nullptr, -1};
}

VariableNameSpaceScope::VariableNameSpaceScope(VariableNameSpace& nameSpace) : m_NameSpace(nameSpace)
{
    m_NameSpace.Push();
}

VariableNameSpaceScope::~VariableNameSpaceScope()
{
    m_NameSpace.Pop();
}
