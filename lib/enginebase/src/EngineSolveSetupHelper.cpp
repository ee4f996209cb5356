#include "enginebase/EngineSolveSetupHelper.h"

#include "basekit/diag/Assert.h"

void EngineSolveSetupHelper::ReadOutputVariableInfo(const io::CBlock& block)
{
    io::CBlock copy(block);
    ExchangeNameIdMap(copy, true, "OVMap", m_OutputVariables, 0);
    m_Contexts.clear();
    io::CBlock* context = copy.FindBlock("Context");
    for (const auto& entry : m_OutputVariables)
    {
        OutputVariableMap contexts;
        if (context)
        {
            ExchangeNameIdMap(*context, true, entry.first, contexts, 0);
        }
        m_Contexts[entry.first] = std::move(contexts);
    }
}

void EngineSolveSetupHelper::GetOutputVariablesMap(OutputVariableMap& map, OutputVariableFilter filter) const
{
    if (!BK_ASSERT_MSG(filter == AcceptAllOutputVariables, "0"))
    {
        return;
    }
    map = m_OutputVariables;
}

bool EngineSolveSetupHelper::DoesOutputVarExpressionRequireContext(const AString& name) const
{
    auto it = m_Contexts.find(name);
    return it != m_Contexts.end() && !it->second.empty();
}

void EngineSolveSetupHelper::GetContextsForOutputVariable(OutputVariableMap& contexts,
                                                          const AString& outputVariable,
                                                          OutputVariableFilter filter) const
{
    if (!BK_ASSERT_MSG(filter == RequiresContextFilter, "0"))
    {
        return;
    }
    auto it = m_Contexts.find(outputVariable);
    if (it != m_Contexts.end())
    {
        contexts = it->second;
    }
}

bool EngineSolveSetupHelper::IsOutputVariableOfReportType(int, const AString&) const
{
    return false;
}
