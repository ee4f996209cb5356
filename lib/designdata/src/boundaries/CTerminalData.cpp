#include "designdata/boundaries/CTerminalData.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/value/Variable.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQuexBoundaryMgrBase.h"
#include "designdata/boundaries/CSolverTerminalBoundary.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/SolutionTypes.h"

bool CTerminalData::IsTransientDesign() const
{
    const auto* mgr = dynamic_cast<const CQuexBoundaryMgrBase*>(m_pBoundaryMgr);
    const CQuexDesignDataMgr* design = mgr ? mgr->GetDesignDataMgr() : nullptr;
    return design && solutiontype::IsTransientSolution(design->GetSolutionType());
}

io::ReadError CTerminalData::DoDataExchange(io::CBlock& block, bool reading)
{
    if (IsTransientDesign() && (reading || IsActive()))
    {
        (void)m_TimeProfile.DoDataExchange(block, reading);
    }
    return CTerminalDataBase::DoDataExchange(block, reading);
}

std::unique_ptr<CBoundData> CTerminalData::Clone() const
{
    return std::unique_ptr<CBoundData>(new CTerminalData(*this));
}

void CTerminalData::CopyFrom(const CBoundData& other)
{
    CTerminalDataBase::CopyFrom(other);
    const auto* t = dynamic_cast<const CTerminalData*>(&other);
    if (t && IsTransientDesign())
    {
        m_TimeProfile = t->m_TimeProfile;
    }
}

bool CTerminalData::IsEqual(const CBoundData& other) const
{
    const auto* t = dynamic_cast<const CTerminalData*>(&other);
    if (!t || (IsTransientDesign() && m_TimeProfile != t->m_TimeProfile))
    {
        return false;
    }
    return CTerminalDataBase::IsEqual(other);
}

bool CTerminalData::ValidateForModel(const VariableValues* variation, bool post)
{
    if (!CTerminalDataBase::ValidateForModel(variation, post))
    {
        return false;
    }
    std::vector<Variable*> variables;
    (void)GetReferencedVariables(variables);
    for (const Variable* v : variables)
    {
        if (v && v->GetName() == val::kIntrinsicFreq)
        {
            if (m_pBoundary)
            {
                m_pBoundary->AddBoundaryMessage(kErrorMessage, ddmsg::kTerminalDependsOnFrequency, true);
            }
            return false;
        }
    }
    return true;
}

void CTerminalData::SetupSolverBoundary(CSolverAssignable* solverAssignable) const
{
    if (auto* solver = dynamic_cast<CSolverTerminalBoundary*>(solverAssignable))
    {
        solver->m_ParentID = m_ParentBndID;
        solver->m_Resistance = m_TerminalResistance;
        solver->m_TimeProfile = m_TimeProfile;
    }
}
