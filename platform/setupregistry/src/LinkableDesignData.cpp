#include "setupregistry/LinkableDesignData.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/diag/Assert.h"
#include "basekit/id/IDServer.h"
#include "setupregistry/DataLink.h"
#include "setupregistry/DataLinkCmdInfo.h"

namespace
{

int OwnerOf(const std::map<int, int>& owners, id::ID linkID)
{
    auto it = owners.find(linkID);
    return it == owners.end() ? 0 : it->second;
}

} // namespace

bool LinkableDesignData::IsAnyElementEdited(const OrvaneCommandInfo* info, const std::map<int, int>& links)
{
    if (!info)
    {
        return false;
    }
    for (const auto& entry : links)
    {
        if (info->IsEditedElement(entry.first))
        {
            return true;
        }
    }
    return false;
}

DataLink* LinkableDesignData::FindDataLinkByID(const std::vector<DataLink*>& links, const DataLink* link)
{
    if (!link)
    {
        return nullptr;
    }
    for (DataLink* candidate : links)
    {
        if (candidate && candidate->GetID() == link->GetID())
        {
            return candidate;
        }
    }
    return nullptr;
}

bool LinkableDesignData::UpdateFromDataLinkCommand(IOrvaneCommand* command, OrvaneCommandInfo* info,
                                                   id::ID elementID)
{
    const DataLinkCmdInfo* linkInfo = DataLinkCmdInfo::Get(command);
    if (!linkInfo)
    {
        return false;
    }
    std::map<int, int> owners;
    AddDataLinkOwners(owners);
    if (!linkInfo->IsEditedElement(kAllLinks) && !IsAnyElementEdited(linkInfo, owners))
    {
        return false;
    }
    if (info && !info->IsEditedElement(elementID))
    {
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kEdited);
        info->AddEditedElement(elementID);
    }
    return true;
}

bool LinkableDesignData::RecordDataLinkChanges(IOrvaneCommand* command, LinkableDesignData* after,
                                               IIDServer* idServer)
{
    if (!command)
    {
        return false;
    }
    std::vector<DataLink*> before;
    GetDataLinks(before);
    std::vector<DataLink*> now;
    if (after)
    {
        after->GetDataLinks(now);
    }
    std::map<int, int> owners;
    AddDataLinkOwners(owners);

    for (const DataLink* link : before)
    {
        if (!link)
        {
            continue;
        }
        const DataLink* found = FindDataLinkByID(now, link);
        if (!found)
        {
            DataLinkCmdInfo* info = DataLinkCmdInfo::GetOrCreate(command);
            info->AddInfoSubType(OrvaneCommandInfo::kDeleted);
            info->AddDeletedElement(link->GetID());
            info->AddSolveSetup(link->GetID(), OwnerOf(owners, link->GetID()));
        }
        else if ((after && LinkDataDiffers(after)) || !(*link == *found))
        {
            DataLinkCmdInfo* info = DataLinkCmdInfo::GetOrCreate(command);
            info->AddInfoSubType(OrvaneCommandInfo::kEdited);
            info->AddEditedElement(link->GetID());
            info->AddSolveSetup(link->GetID(), OwnerOf(owners, link->GetID()));
        }
    }

    bool anyNew = false;
    for (DataLink* link : now)
    {
        if (!link || link->GetID() != id::invalidID)
        {
            continue;
        }
        if (!BK_ASSERT(idServer))
        {
            break;
        }
        const id::ID newID = idServer->FetchNextUniqueID();
        link->SetID(newID);
        DataLinkCmdInfo* info = DataLinkCmdInfo::GetOrCreate(command);
        info->AddInfoSubType(OrvaneCommandInfo::kNew);
        info->AddNewElement(newID);
        anyNew = true;
    }
    if (anyNew)
    {
        std::map<int, int> afterOwners;
        after->AddDataLinkOwners(afterOwners);
        DataLinkCmdInfo* info = DataLinkCmdInfo::Get(command);
        for (id::ID newID : info->GetNewElements())
        {
            info->AddSolveSetup(newID, OwnerOf(afterOwners, newID));
        }
    }
    return command->GetInfo(id::kDataLinkInfo) != nullptr;
}
