#include "setupregistry/CSolveSetupCmdInfo.h"

void CSolveSetupCmdInfo::MergeInfo(const OrvaneCommandInfo* other)
{
    OrvaneCommandInfo::MergeInfo(other);
    const auto* setupInfo = dynamic_cast<const CSolveSetupCmdInfo*>(other);
    if (!setupInfo || setupInfo == this)
    {
        return;
    }
    m_MeshInvalidated = m_MeshInvalidated || setupInfo->m_MeshInvalidated;
    m_SolutionInvalidated = m_SolutionInvalidated || setupInfo->m_SolutionInvalidated;
    const OrvaneCommandInfo* otherSweeps = setupInfo->m_SweepsInfo.get();
    if (!otherSweeps)
    {
        return;
    }
    if (!m_SweepsInfo)
    {
        m_SweepsInfo = std::make_unique<OrvaneCommandInfo>(0, 0);
    }
    m_SweepsInfo->AddInfoType(otherSweeps->GetInfoType());
    m_SweepsInfo->AddInfoSubType(otherSweeps->GetInfoSubType());
    m_SweepsInfo->MergeInfo(otherSweeps);
}
