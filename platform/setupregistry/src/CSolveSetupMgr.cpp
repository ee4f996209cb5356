#include "setupregistry/CSolveSetupMgr.h"

#include <algorithm>
#include <set>

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/msg/ProgressMonitor.h"
#include "setupregistry/DataLink.h"
#include "setupregistry/LinkableDesignData.h"
#include "setupregistry/SetupRegistryMessages.h"

namespace
{

const char* const kSetupTypeKey = "SetupType";
const char* const kDefaultSetupName = "Setup1"; // the first default name; later ones count up

AString Lower(const AString& text)
{
    AString lower = text;
    lower.MakeLower();
    return lower;
}

} // namespace

CSolveSetupMgr::CSolveSetupMgr(int managerNumber)
    : OrvaneIDServer(id::initialID, false), m_ManagerNumber(managerNumber)
{
}

CSolveSetupMgr::~CSolveSetupMgr()
{
    DeleteAllSetups();
}

void CSolveSetupMgr::GetAllNames(std::vector<AString>& names) const
{
    for (const CSolveSetup* setup : m_Setups)
    {
        if (setup)
        {
            names.push_back(setup->GetName());
        }
    }
}

bool CSolveSetupMgr::Update(IOrvaneCommand* command)
{
    bool result = true;
    // A setup's Update may not change the list; iterate over a copy to stay safe if it does.
    const std::vector<CSolveSetup*> setups(m_Setups.begin(), m_Setups.end());
    for (CSolveSetup* setup : setups)
    {
        if (setup && !setup->Update(command))
        {
            result = false;
        }
    }
    return result;
}

bool CSolveSetupMgr::Validate(const VariableValues* values, IProgressMonitor* progress, int flags)
{
    bool result = true;
    if (AreSetupsRequired() && m_Setups.empty())
    {
        PostSetupMessage(setupmsg::kNoSetups, {});
        result = false;
    }
    const std::vector<CSolveSetup*> setups(m_Setups.begin(), m_Setups.end());
    std::set<AString> seen; // lower-case names of the setups before
    const int count = static_cast<int>(setups.size());
    for (int i = 0; i < count; ++i)
    {
        CSolveSetup* setup = setups[static_cast<size_t>(i)];
        if (!setup)
        {
            continue;
        }
        if (progress)
        {
            if (progress->IsCancelled())
            {
                return false;
            }
            progress->SetStepText(setup->GetName());
            progress->SetProgress(i * 100 / count);
        }
        if (!(flags & kSkipNameChecks))
        {
            AString reason;
            if (!IsNameValid(setup->GetName(), reason))
            {
                PostSetupMessage(setupmsg::kInvalidSetupName, {setup->GetName(), reason});
                result = false;
            }
            if (!seen.insert(Lower(setup->GetName())).second)
            {
                PostSetupMessage(setupmsg::kDuplicateSetupName, {setup->GetName()});
                result = false;
            }
        }
        if (!(flags & kSkipSetupChecks) && !setup->IsValid(values))
        {
            result = false;
        }
    }
    if (progress)
    {
        if (progress->IsCancelled())
        {
            return false;
        }
        progress->SetProgress(100);
    }
    return result;
}

bool CSolveSetupMgr::IsNameValid(const AString& name, AString& reason) const
{
    return OrvaneNameServer::IsNameValid(name, reason);
}

bool CSolveSetupMgr::IsNameValid(const AString& name) const
{
    AString reason;
    return IsNameValid(name, reason);
}

void CSolveSetupMgr::GetLinkPropInfo(std::vector<LinkPropInfo>& infos, IDesignInstance* design) const
{
    for (CSolveSetup* setup : m_Setups)
    {
        if (!setup || !setup->UsesDataLink())
        {
            continue;
        }
        auto* linkable = dynamic_cast<LinkableDesignData*>(setup);
        if (!linkable)
        {
            continue;
        }
        std::vector<DataLink*> links;
        linkable->GetDataLinks(links);
        for (const DataLink* link : links)
        {
            if (link)
            {
                link->GetLinkPropInfo(infos, design);
            }
        }
    }
}

// --- setup types ---------------------------------------------------------------------------

void CSolveSetupMgr::AddSetupType(int type, const AString& name)
{
    m_SetupTypes[type] = name;
}

AString CSolveSetupMgr::GetSetupTypeName(int type) const
{
    auto it = m_SetupTypes.find(type);
    return it == m_SetupTypes.end() ? AString() : it->second;
}

bool CSolveSetupMgr::GetSetupTypeFromName(const AString& name, int& type) const
{
    if (name.empty())
    {
        return false;
    }
    for (const auto& [number, typeName] : m_SetupTypes)
    {
        if (typeName == name)
        {
            type = number;
            return true;
        }
    }
    for (const auto& [number, typeName] : m_SetupTypes)
    {
        if (typeName.CompareNoCase(name) == 0)
        {
            type = number;
            return true;
        }
    }
    return false;
}

// --- the list --------------------------------------------------------------------------------

CSolveSetup* CSolveSetupMgr::GetSetup(id::ID setupID) const
{
    if (setupID == id::invalidID)
    {
        return nullptr;
    }
    for (CSolveSetup* setup : m_Setups)
    {
        if (setup && setup->GetID() == setupID)
        {
            return setup;
        }
    }
    return nullptr;
}

CSolveSetup* CSolveSetupMgr::GetSetup(const AString& name) const
{
    for (CSolveSetup* setup : m_Setups)
    {
        if (setup && setup->GetName().CompareNoCase(name) == 0)
        {
            return setup;
        }
    }
    return nullptr;
}

bool CSolveSetupMgr::IsSetupNameUnique(const AString& name, const CSolveSetup* ignore) const
{
    for (const CSolveSetup* setup : m_Setups)
    {
        if (setup && setup != ignore && setup->GetName().CompareNoCase(name) == 0)
        {
            return false;
        }
    }
    return true;
}

CSolveSetup* CSolveSetupMgr::AddSetup(CSolveSetup* setup, SetupListDeltaState* delta)
{
    if (!setup)
    {
        return nullptr;
    }
    if (!BK_ASSERT_MSG(std::find(m_Setups.begin(), m_Setups.end(), setup) == m_Setups.end(),
                       "setup is already in the list"))
    {
        return setup;
    }
    setup->SetManager(this);
    const id::ID setupID = setup->GetID();
    if (!id::IsValid(setupID) || GetSetup(setupID))
    {
        setup->SetID(FetchNextUniqueID());
    }
    else
    {
        NoteUsedID(setupID);
    }
    if (setup->GetName().empty())
    {
        setup->SetName(GetUniqueName(kDefaultSetupName, 1));
    }
    else if (!IsSetupNameUnique(setup->GetName(), setup))
    {
        setup->SetName(GetUniqueName(setup->GetName(), 1));
    }
    m_Setups.push_back(setup);
    if (delta)
    {
        delta->AddChange(setup, m_Setups.size() - 1, true);
    }
    return setup;
}

CSolveSetup* CSolveSetupMgr::CreateSetup(int type, const AString& name, SetupListDeltaState* delta)
{
    CSolveSetup* setup = AllocateSetup(type);
    if (!setup)
    {
        return nullptr;
    }
    setup->SetManager(this);
    setup->SetDefaults();
    setup->SetName(name);
    return AddSetup(setup, delta);
}

bool CSolveSetupMgr::DeleteSetup(CSolveSetup* setup, SetupListDeltaState* delta)
{
    if (!setup)
    {
        return false;
    }
    auto it = std::find(m_Setups.begin(), m_Setups.end(), setup);
    if (it == m_Setups.end())
    {
        return false;
    }
    const auto position = static_cast<size_t>(std::distance(m_Setups.begin(), it));
    m_Setups.erase(it);
    if (delta)
    {
        delta->AddChange(setup, position, false);
    }
    else
    {
        delete setup;
    }
    return true;
}

void CSolveSetupMgr::DeleteAllSetups()
{
    SetupList setups;
    setups.swap(m_Setups);
    for (CSolveSetup* setup : setups)
    {
        delete setup;
    }
}

CSolveSetupMgr::SetupListDeltaState* CSolveSetupMgr::CreateListDeltaState(bool done)
{
    return new SetupListDeltaState(m_Setups, done, true);
}

CSolveSetupCmdInfo* CSolveSetupMgr::GetOrCreateCommandInfo(IOrvaneCommand* command) const
{
    if (!command)
    {
        return nullptr;
    }
    if (auto* info = dynamic_cast<CSolveSetupCmdInfo*>(command->GetInfo(m_ManagerNumber)))
    {
        return info;
    }
    CSolveSetupCmdInfo* info = CreateCommandInfo();
    if (!BK_ASSERT_MSG(info, "CreateCommandInfo answered null"))
    {
        info = new CSolveSetupCmdInfo();
    }
    command->AddInfo(m_ManagerNumber, info);
    return info;
}

void CSolveSetupMgr::PostSetupMessage(int textId, const std::vector<AString>& args)
{
    PostEngineMessage(kErrorMessage, MessageCode{setupmsg::kGroup, textId, textId}, args);
}

// --- block exchange --------------------------------------------------------------------------

io::ReadError CSolveSetupMgr::DoDataExchange(io::CBlock& block, bool reading)
{
    if (reading)
    {
        return ReadSetups(block);
    }
    WriteNextUniqueID(block);
    if (m_pGlobalData && m_pGlobalData->WriteToBlock())
    {
        m_pGlobalData->WriteBlockItem(block);
    }
    io::CBlock& setupsBlock = block.AddBlock(GetSetupsBlkKwd());
    for (CSolveSetup* setup : m_Setups)
    {
        if (!setup)
        {
            continue;
        }
        io::CBlock& sub = setupsBlock.AddBlock(setup->GetName());
        try
        {
            setup->DoDataExchange(sub, false);
        }
        catch (const io::ReadError&)
        {
            // Writing does not throw; a setup that does still leaves a readable block.
        }
    }
    return io::kNoError;
}

io::ReadError CSolveSetupMgr::ReadSetups(io::CBlock& block)
{
    const bool found = block.Found();
    io::CReadError result;
    DeleteAllSetups();

    // The counter: a missing or unreadable one is repaired by the IDs read below.
    ResetNextUniqueID(block);

    if (m_pGlobalData && m_pGlobalData->ReadFromBlock() && block.FindBlock(m_pGlobalData->GetItemName()))
    {
        m_pGlobalData->ClearReadStatus();
        result += m_pGlobalData->ReadBlockItem(block);
    }

    if (io::CBlock* setupsBlock = block.FindBlock(GetSetupsBlkKwd()))
    {
        for (io::CBlock_item& item : *setupsBlock)
        {
            io::CBlock* sub = item.AsBlock();
            if (!sub)
            {
                continue;
            }
            int type = 0;
            AString typeName;
            long long typeNumber = 0;
            bool known = false;
            if (const io::CBlock_value* value = sub->FindValue(kSetupTypeKey))
            {
                if (value->IsString() && value->Query(typeName) && GetSetupTypeFromName(typeName, type))
                {
                    known = true;
                }
                else if (value->Query(typeNumber) && typeNumber >= INT32_MIN && typeNumber <= INT32_MAX &&
                         IsSetupTypeRegistered(static_cast<int>(typeNumber)))
                {
                    type = static_cast<int>(typeNumber);
                    known = true;
                }
            }
            CSolveSetup* setup = known ? AllocateSetup(type) : nullptr;
            if (!setup)
            {
                result += io::kNotMade;
                continue;
            }
            setup->SetManager(this);
            setup->SetName(sub->GetName());
            setup->ClearReadStatus();
            io::ReadError r = io::kNoError;
            try
            {
                r = setup->DoDataExchange(*sub, true);
            }
            catch (const io::ReadError& thrown)
            {
                r = thrown;
            }
            setup->RecordError(r);
            result += r;
            m_Setups.push_back(setup);
        }
    }
    RepairReadSetups();
    block.ResetFound(found);
    return result;
}

void CSolveSetupMgr::RepairReadSetups()
{
    std::set<std::string> usedNames; // lower case, every name as read
    for (const CSolveSetup* setup : m_Setups)
    {
        if (id::IsValid(setup->GetID()))
        {
            NoteUsedID(setup->GetID());
        }
        usedNames.insert(Lower(setup->GetName()));
    }
    std::set<id::ID> ids;
    std::set<AString> names; // lower case, names of the setups before
    // Per lower-case name stem, the number to try first: every smaller one is in use, so a
    // file with many copies of one name is repaired in linear time.
    std::map<std::string, int> nextIndex;
    for (CSolveSetup* setup : m_Setups)
    {
        if (!id::IsValid(setup->GetID()) || !ids.insert(setup->GetID()).second)
        {
            setup->SetID(FetchNextUniqueID());
            ids.insert(setup->GetID());
        }
        if (setup->GetName().empty() || names.count(Lower(setup->GetName())))
        {
            const AString base = setup->GetName().empty() ? AString(kDefaultSetupName) : setup->GetName();
            AString stem;
            int number = -1;
            ParseName(base, stem, number);
            int& start = nextIndex.try_emplace(Lower(stem), 1).first->second;
            const AString unique = MakeUniqueName(base, start, usedNames);
            AString uniqueStem;
            int uniqueNumber = -1;
            ParseName(unique, uniqueStem, uniqueNumber);
            if (uniqueNumber >= start && Lower(uniqueStem) == Lower(stem))
            {
                start = uniqueNumber + 1;
            }
            setup->SetName(unique);
            usedNames.insert(Lower(unique));
        }
        names.insert(Lower(setup->GetName()));
    }
}
