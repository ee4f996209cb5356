#pragma once
// The engine's output-variable helper: answers the output-variable queries from the block the
// design wrote with EMOutputVariableHelper::WriteOutputVariableInfo ("OVMap" and "Context").

#include "emkern/EMOutputVariableHelper.h"

#include <map>

class EngineSolveSetupHelper : public EMOutputVariableHelper
{
public:
    // Reads "OVMap" and, for every name, its item of the "Context" sub-block (throw mode 0).
    void ReadOutputVariableInfo(const io::CBlock& block) override;

    // Only the accept-all filter is supported (the assertion "0" otherwise).
    void GetOutputVariablesMap(OutputVariableMap& map, OutputVariableFilter filter) const override;
    // True when the variable has contexts.
    bool DoesOutputVarExpressionRequireContext(const AString& name) const override;
    // Only the requires-context filter is supported (the assertion "0" otherwise).
    void GetContextsForOutputVariable(OutputVariableMap& contexts, const AString& outputVariable,
                                      OutputVariableFilter filter) const override;
    // Report types are unknown in the engine: false.
    bool IsOutputVariableOfReportType(int reportType, const AString& name) const override;

private:
    OutputVariableMap m_OutputVariables;
    std::map<AString, OutputVariableMap> m_Contexts;
};
