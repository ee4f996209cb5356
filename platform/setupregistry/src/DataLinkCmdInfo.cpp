#include "setupregistry/DataLinkCmdInfo.h"

#include "basekit/cmd/IOrvaneCommand.h"

void DataLinkCmdInfo::MergeInfo(const OrvaneCommandInfo* other)
{
    OrvaneCommandInfo::MergeInfo(other);
    const auto* linkInfo = dynamic_cast<const DataLinkCmdInfo*>(other);
    if (!linkInfo || linkInfo == this)
    {
        return;
    }
    for (const auto& [linkID, setupID] : linkInfo->m_SolveSetups)
    {
        m_SolveSetups[linkID] = setupID;
    }
}

int DataLinkCmdInfo::GetSolveSetupId(id::ID linkID) const
{
    auto it = m_SolveSetups.find(linkID);
    return it == m_SolveSetups.end() ? 0 : it->second;
}

DataLinkCmdInfo* DataLinkCmdInfo::Get(const IOrvaneCommand* command)
{
    return command ? dynamic_cast<DataLinkCmdInfo*>(command->GetInfo(id::kDataLinkInfo)) : nullptr;
}

DataLinkCmdInfo* DataLinkCmdInfo::GetOrCreate(IOrvaneCommand* command)
{
    if (!command)
    {
        return nullptr;
    }
    if (DataLinkCmdInfo* info = Get(command))
    {
        return info;
    }
    auto* info = new DataLinkCmdInfo(kAffectsSolution, 0);
    command->AddInfo(id::kDataLinkInfo, info);
    return info;
}
