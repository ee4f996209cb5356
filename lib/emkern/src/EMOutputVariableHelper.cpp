#include "emkern/EMOutputVariableHelper.h"

#include "basekit/diag/Assert.h"

#include <cmath>
#include <limits>

bool AcceptAllOutputVariables(const EMOutputVariableHelper*, const AString&)
{
    return true;
}

bool RequiresContextFilter(const EMOutputVariableHelper* helper, const AString& name)
{
    return helper && helper->DoesOutputVarExpressionRequireContext(name);
}

namespace
{

// A block number as a 32-bit identifier: integral and in range, else false.
bool ToIdentifier(const io::CScalar& value, id::ID& out)
{
    if (!value.IsNumber())
    {
        return false;
    }
    if (value.IsInteger())
    {
        int64_t v = 0;
        if (!value.ToInt64(v) || v < std::numeric_limits<id::ID>::min() ||
            v > std::numeric_limits<id::ID>::max())
        {
            return false;
        }
        out = static_cast<id::ID>(v);
        return true;
    }
    const double d = value.GetDouble();
    if (!std::isfinite(d) || d != std::floor(d) ||
        d < static_cast<double>(std::numeric_limits<id::ID>::min()) ||
        d > static_cast<double>(std::numeric_limits<id::ID>::max()))
    {
        return false;
    }
    out = static_cast<id::ID>(d);
    return true;
}

} // namespace

io::ReadError ExchangeNameIdMap(io::CBlock& block, bool reading, const AString& key, OutputVariableMap& map,
                                int throwMode)
{
    if (!reading)
    {
        io::CBlock_func& func = block.AddFunc(key);
        for (const auto& [name, identifier] : map)
        {
            func.Add(name, static_cast<double>(identifier));
        }
        return io::kNoError;
    }

    const io::CBlock_func* func = block.FindFunc(key);
    if (!func)
    {
        if (throwMode == 1)
        {
            throw io::ReadError(io::kMissing);
        }
        return io::kMissing;
    }
    map.clear();
    io::ReadError status = io::kNoError;
    for (const io::CBlock_item& arg : *func)
    {
        const io::CBlock_value* value = arg.AsValue();
        id::ID identifier = id::invalidID;
        if (!value || value->GetName().empty() || !ToIdentifier(value->GetValue(), identifier))
        {
            status = io::kNotMade;
            continue;
        }
        map.emplace(value->GetName(), identifier); // a repeated name keeps its first value
    }
    return status;
}

void EMOutputVariableHelper::GetOutputVariableNames(std::vector<AString>& names,
                                                    OutputVariableFilter filter) const
{
    OutputVariableMap map;
    GetOutputVariablesMap(map, filter);
    for (const auto& entry : map)
    {
        names.push_back(entry.first);
    }
}

void EMOutputVariableHelper::EnableOutputVariableParseCache(bool) {}

bool EMOutputVariableHelper::IsOutputVariableAffectedByNonVersionedEdits(const IOrvaneCommand* command,
                                                                         int key, id::ID outputVariable) const
{
    return IsOutputVariableAffectedByNonVersionedEdits(command, key, std::set<id::ID>{outputVariable});
}

bool EMOutputVariableHelper::IsOutputVariableAffectedByNonVersionedEdits(const IOrvaneCommand*, int,
                                                                         const std::set<id::ID>&) const
{
    return false;
}

void EMOutputVariableHelper::ReadOutputVariableInfo(const io::CBlock&)
{
    BK_ASSERT_MSG(false, "0");
}

void EMOutputVariableHelper::WriteOutputVariableInfo(io::CBlock& block)
{
    EnableOutputVariableParseCache(true);
    OutputVariableMap all;
    GetOutputVariablesMap(all, AcceptAllOutputVariables);
    ExchangeNameIdMap(block, false, "OVMap", all, 0);

    io::CBlock context("Context");
    for (const auto& entry : all)
    {
        OutputVariableMap contexts;
        GetContextsForOutputVariable(contexts, entry.first, RequiresContextFilter);
        ExchangeNameIdMap(context, false, entry.first, contexts, 0);
    }
    block.AddBlock(std::move(context));
    EnableOutputVariableParseCache(false);
}

bool EMOutputVariableHelper::OutputVariableExists(const AString& name) const
{
    std::vector<AString> names;
    GetOutputVariableNames(names, AcceptAllOutputVariables);
    for (const AString& n : names)
    {
        if (n == name)
        {
            return true;
        }
    }
    return false;
}

id::ID EMOutputVariableHelper::GetOutputVariableID(const AString& name) const
{
    OutputVariableMap map;
    GetOutputVariablesMap(map, AcceptAllOutputVariables);
    auto it = map.find(name);
    return it == map.end() ? id::invalidID : it->second;
}

AString EMOutputVariableHelper::GetOutputVariableName(id::ID outputVariable) const
{
    OutputVariableMap map;
    GetOutputVariablesMap(map, AcceptAllOutputVariables);
    for (const auto& [name, identifier] : map)
    {
        if (identifier == outputVariable)
        {
            return name;
        }
    }
    return AString();
}

OutputVariableMap EMOutputVariableHelper::ContextsOf(const AString& outputVariable) const
{
    OutputVariableMap contexts;
    if (!outputVariable.empty())
    {
        GetContextsForOutputVariable(contexts, outputVariable, RequiresContextFilter);
    }
    return contexts;
}

id::ID EMOutputVariableHelper::GetContextID(id::ID outputVariable, const AString& contextName) const
{
    const OutputVariableMap contexts = ContextsOf(GetOutputVariableName(outputVariable));
    auto it = contexts.find(contextName);
    return it == contexts.end() ? id::invalidID : it->second;
}

AString EMOutputVariableHelper::GetContextName(id::ID outputVariable, id::ID context) const
{
    for (const auto& [name, identifier] : ContextsOf(GetOutputVariableName(outputVariable)))
    {
        if (identifier == context)
        {
            return name;
        }
    }
    return AString();
}

bool EMOutputVariableHelper::HasContext(const AString& outputVariable, id::ID context) const
{
    for (const auto& entry : ContextsOf(outputVariable))
    {
        if (entry.second == context)
        {
            return true;
        }
    }
    return false;
}

bool EMOutputVariableHelper::HasContext(id::ID outputVariable, id::ID context) const
{
    return HasContext(GetOutputVariableName(outputVariable), context);
}

void EMOutputVariableHelper::GetOutputVariableNamesByID(OutputVariableIDMap& out,
                                                        OutputVariableFilter filter) const
{
    OutputVariableMap map;
    GetOutputVariablesMap(map, filter);
    for (const auto& [name, identifier] : map)
    {
        out[identifier] = name;
    }
}
