#include "designdata/setups/CMatrixConvData.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "designdata/sweeps/CSolutionSweep.h"
#include "setupregistry/CSolveSetup.h"
#include "setupregistry/CSolveSetupCmdInfo.h"
#include "setupregistry/CSolveSetupMgr.h"

#include <algorithm>

namespace
{
// Info bits a matrix edit sets in the setup command info: the setup's data changed.
constexpr int kSetupEditedInfoType = 1;
constexpr int kSetupEditedInfoSubType = 4;

// One port (or domain) key of an entry, by ID or, in scripting, by name.
bool ExchangePort(io::CBlock_func& f, bool reading, const CMatrixConvEntry& e, const char* nameKey,
                  const char* idKey, int& port)
{
    if (!e.mUseNames)
    {
        return io::DoDataExchange(f, reading, idKey, port) == io::kNoError;
    }
    IQuexSetupServices* services = BK_ASSERT(e.mSetup) ? IQuexSetupServices::Of(e.mSetup) : nullptr;
    if (!services)
    {
        return false;
    }
    AString name;
    if (!reading)
    {
        name = services->GetBoundaryName(port);
        if (name.empty())
        {
            return false;
        }
        return io::DoDataExchange(f, false, nameKey, name) == io::kNoError;
    }
    if (io::DoDataExchange(f, true, nameKey, name) != io::kNoError)
    {
        return false;
    }
    const id::ID found = services->FindBoundaryIDByName(name);
    if (found == id::invalidID)
    {
        return false;
    }
    port = found;
    return true;
}

// A domain key: a missing or unreadable one is not domain specific.
void ExchangeDomain(io::CBlock_func& f, bool reading, const CMatrixConvEntry& e, const char* nameKey,
                    const char* idKey, int& domain)
{
    if (!e.mUseNames)
    {
        if (io::DoDataExchange(f, reading, idKey, domain) != io::kNoError)
        {
            domain = id::invalidID;
        }
        return;
    }
    IQuexSetupServices* services = BK_ASSERT(e.mSetup) ? IQuexSetupServices::Of(e.mSetup) : nullptr;
    AString name;
    if (!reading)
    {
        if (services)
        {
            name = services->GetDomainName(domain);
        }
        (void)io::DoDataExchange(f, false, nameKey, name);
        return;
    }
    if (io::DoDataExchange(f, true, nameKey, name) != io::kNoError)
    {
        domain = id::invalidID;
        return;
    }
    const id::ID found = services ? services->FindDomainIDByName(name) : id::invalidID;
    if (found != id::invalidID)
    {
        domain = found;
    }
}
} // namespace

// --- CMatrixConvEntry --------------------------------------------------------------------------

CMatrixConvEntry::CMatrixConvEntry(int port1, int mode1, int domain1, int port2, int mode2, int domain2,
                                   const FloatValue& magLimit, const FloatValue& phaseLimit)
    : mPort1ID(port1), mPort2ID(port2), mMode1(mode1), mMode2(mode2), mDomain1ID(domain1),
      mDomain2ID(domain2), mMagLimit(magLimit), mPhaseLimit(phaseLimit)
{
}

CMatrixConvEntry& CMatrixConvEntry::operator=(const CMatrixConvEntry& other)
{
    if (this != &other)
    {
        mPort1ID = other.mPort1ID;
        mPort2ID = other.mPort2ID;
        mMode1 = other.mMode1;
        mMode2 = other.mMode2;
        mDomain1ID = other.mDomain1ID;
        mDomain2ID = other.mDomain2ID;
        mMagLimit = other.mMagLimit;
        mPhaseLimit = other.mPhaseLimit;
        mUseNames = other.mUseNames;
    }
    return *this;
}

io::CBlock_ptr<io::CBlock_item> CMatrixConvEntry::BlockItem() const
{
    // A port that cannot be named leaves the item incomplete; DoDataExchange drops such items.
    auto func = std::make_shared<io::CBlock_func>(GetItemName());
    CMatrixConvEntry writer(*this);
    (void)writer.ExchangeItem(*func, false);
    return func;
}

bool CMatrixConvEntry::BlockItem(const io::CBlock_item& item)
{
    std::unique_ptr<io::CBlock_item> copy = item.Clone();
    return ExchangeItem(*copy, true);
}

bool CMatrixConvEntry::ExchangeItem(io::CBlock_item& item, bool reading)
{
    io::CBlock_func* f = item.AsFunc();
    if (!f)
    {
        return false;
    }
    if (!ExchangePort(*f, reading, *this, "Port1", "PortID1", mPort1ID) ||
        io::DoDataExchange(*f, reading, "ModeNum1", mMode1) != io::kNoError)
    {
        return false;
    }
    ExchangeDomain(*f, reading, *this, "Domain1", "DomainID1", mDomain1ID);
    if (!ExchangePort(*f, reading, *this, "Port2", "PortID2", mPort2ID) ||
        io::DoDataExchange(*f, reading, "ModeNum2", mMode2) != io::kNoError)
    {
        return false;
    }
    ExchangeDomain(*f, reading, *this, "Domain2", "DomainID2", mDomain2ID);
    return io::DoDataExchange(*f, reading, "MagLimit", mMagLimit) == io::kNoError &&
           io::DoDataExchange(*f, reading, "PhaseLimit", mPhaseLimit) == io::kNoError;
}

bool CMatrixConvEntry::MatchesKey(int port1, int mode1, int domain1, int port2, int mode2, int domain2) const
{
    return mPort1ID == port1 && mMode1 == mode1 && mDomain1ID == domain1 && mPort2ID == port2 &&
           mMode2 == mode2 && mDomain2ID == domain2;
}

bool CMatrixConvEntry::IsEqual(const CMatrixConvEntry& other) const
{
    return MatchesKey(other.mPort1ID, other.mMode1, other.mDomain1ID, other.mPort2ID, other.mMode2,
                      other.mDomain2ID) &&
           mMagLimit == other.mMagLimit && mPhaseLimit == other.mPhaseLimit;
}

bool CMatrixConvEntry::IsDiagonal() const
{
    return mPort1ID == mPort2ID && mMode1 == mMode2 && mDomain1ID == mDomain2ID;
}

// --- CMatrixConvData: owners, block -----------------------------------------------------------

CMatrixConvData::CMatrixConvData(CSolutionSweep* ownerSweep, int) : mParentSweep(ownerSweep)
{
    mParentSetup = ownerSweep ? ownerSweep->GetSetup() : nullptr;
}

CMatrixConvData::CMatrixConvData(CSolveSetup* ownerSetup, int) : mParentSetup(ownerSetup) {}

AString CMatrixConvData::GetItemName() const
{
    return mParentSweep ? "InterpolationBasisConvergence" : "ConvergenceMatrix";
}

io::ReadError CMatrixConvData::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    const bool scripting = IsInScripting();
    if (!reading)
    {
        if (mAllEntries)
        {
            io::DoDataExchange(block, false, "AllEntries", mAllEntries);
        }
        else
        {
            if (mAllDiagEntries)
            {
                io::DoDataExchange(block, false, "AllDiagEntries", mAllDiagEntries);
            }
            if (mAllOffDiagEntries)
            {
                io::DoDataExchange(block, false, "AllOffDiagEntries", mAllOffDiagEntries);
            }
        }
        io::DoDataExchange(block, false, "MagMinThreshold", mMagMinThreshold);

        std::vector<const CMatrixConvEntry*> written;
        if (mAllEntries || mAllDiagEntries)
        {
            if (!mEntries.empty())
            {
                written.push_back(&mEntries.front());
            }
        }
        if (!mAllEntries && mAllOffDiagEntries)
        {
            auto offDiag = std::find_if(mEntries.begin(), mEntries.end(),
                                        [](const CMatrixConvEntry& e) { return !e.IsDiagonal(); });
            if (offDiag != mEntries.end())
            {
                written.push_back(&*offDiag);
            }
        }
        if (!mAllEntries && !mAllDiagEntries && !mAllOffDiagEntries)
        {
            for (const CMatrixConvEntry& e : mEntries)
            {
                written.push_back(&e);
            }
        }
        for (const CMatrixConvEntry* e : written)
        {
            CMatrixConvEntry out(*e);
            out.mSetup = scripting ? mParentSetup : nullptr;
            out.mUseNames = scripting;
            io::CBlock_func func(out.GetItemName());
            if (!out.ExchangeItem(func, false))
            {
                RecordError(io::kNotMade);
                continue;
            }
            block.AddFunc(std::move(func));
        }
        return io::kNoError;
    }

    mAllEntries = false;
    mAllDiagEntries = false;
    mAllOffDiagEntries = false;
    mMagMinThreshold = 0.01;
    io::DoDataExchange(block, true, "AllEntries", mAllEntries);
    io::DoDataExchange(block, true, "AllDiagEntries", mAllDiagEntries);
    io::DoDataExchange(block, true, "AllOffDiagEntries", mAllOffDiagEntries);
    io::DoDataExchange(block, true, "MagMinThreshold", mMagMinThreshold);
    mEntries.clear();
    const size_t templateCount = (mAllDiagEntries && mAllOffDiagEntries) ? 2 : 1;
    const bool templates = mAllEntries || mAllDiagEntries || mAllOffDiagEntries;
    for (io::CBlock_item& item : block)
    {
        if (!item.AsFunc())
        {
            continue;
        }
        CMatrixConvEntry entry;
        entry.mSetup = scripting ? mParentSetup : nullptr;
        entry.mUseNames = scripting;
        // An entry that does not read completely would land under default keys: dropped.
        const bool read = entry.ExchangeItem(item, true);
        entry.mSetup = nullptr;
        entry.mUseNames = false;
        if (!read)
        {
            RecordError(io::kNotMade);
            continue;
        }
        AddEntry(entry, false);
        if (templates && mEntries.size() >= templateCount)
        {
            break;
        }
    }
    block.ResetFound();
    return GetReadStatus();
}

void CMatrixConvData::CopyFrom(const CMatrixConvData& other)
{
    if (this == &other)
    {
        return;
    }
    // The owners stay: a copy made for undo or for another setup must not point at the
    // other object's owner (which may be gone by the time the edit is recorded).
    mEntries = other.mEntries;
    mAllEntries = other.mAllEntries;
    mAllDiagEntries = other.mAllDiagEntries;
    mAllOffDiagEntries = other.mAllOffDiagEntries;
    mMagMinThreshold = other.mMagMinThreshold;
    mMatSize = other.mMatSize;
    mIndexMap = other.mIndexMap;
}

bool CMatrixConvData::IsEqual(const CMatrixConvData& other) const
{
    // The threshold is part of the solve's input, so it takes part in the comparison.
    return mEntries.size() == other.mEntries.size() && mAllEntries == other.mAllEntries &&
           mAllDiagEntries == other.mAllDiagEntries && mAllOffDiagEntries == other.mAllOffDiagEntries &&
           mMagMinThreshold == other.mMagMinThreshold &&
           std::equal(mEntries.begin(), mEntries.end(), other.mEntries.begin(),
                      [](const CMatrixConvEntry& a, const CMatrixConvEntry& b) { return a.IsEqual(b); });
}

// --- keyed edits -------------------------------------------------------------------------------

CMatrixConvData::EntryList::iterator CMatrixConvData::FindEntry(int port1, int mode1, int domain1, int port2,
                                                                int mode2, int domain2)
{
    return std::find_if(mEntries.begin(), mEntries.end(),
                        [&](const CMatrixConvEntry& e)
                        { return e.MatchesKey(port1, mode1, domain1, port2, mode2, domain2); });
}

CMatrixConvData::EntryList::const_iterator CMatrixConvData::FindEntry(int port1, int mode1, int domain1,
                                                                      int port2, int mode2, int domain2) const
{
    return std::find_if(mEntries.begin(), mEntries.end(),
                        [&](const CMatrixConvEntry& e)
                        { return e.MatchesKey(port1, mode1, domain1, port2, mode2, domain2); });
}

void CMatrixConvData::AddEntry(const CMatrixConvEntry& entry, bool clearFlags)
{
    auto found = FindEntry(entry.mPort1ID, entry.mMode1, entry.mDomain1ID, entry.mPort2ID, entry.mMode2,
                           entry.mDomain2ID);
    if (found != mEntries.end())
    {
        *found = entry;
    }
    else
    {
        mEntries.push_back(entry);
        mEntries.back().mSetup = nullptr;
    }
    if (clearFlags)
    {
        mAllEntries = mAllDiagEntries = mAllOffDiagEntries = false;
    }
}

void CMatrixConvData::RemoveEntry(int port1, int mode1, int domain1, int port2, int mode2, int domain2)
{
    auto found = FindEntry(port1, mode1, domain1, port2, mode2, domain2);
    if (found != mEntries.end())
    {
        mEntries.erase(found);
    }
    mAllEntries = mAllDiagEntries = mAllOffDiagEntries = false;
}

void CMatrixConvData::ClearEntries()
{
    mEntries.clear();
    mAllEntries = mAllDiagEntries = mAllOffDiagEntries = false;
}

// --- limits ------------------------------------------------------------------------------------

void CMatrixConvData::AddOwnerMessage(const MessageCode& code) const
{
    if (mParentSetup)
    {
        mParentSetup->AddOrvaneMessage(kErrorMessage, code, {mParentSetup->GetName()});
    }
    else
    {
        GetEngineMessageManager()->AddOrvaneMessage(OrvaneMessage(kErrorMessage, code));
    }
}

bool CMatrixConvData::CheckLimits(double magnitude, double phase) const
{
    // A sweep's limits go to the solver as well, so they are held to the same test.
    if (magnitude <= 0.0 || phase <= 0.0)
    {
        AddOwnerMessage(ddmsg::kMatrixConvLimitNotPositive);
        return false;
    }
    return true;
}

bool CMatrixConvData::Validate() const
{
    if (mEntries.empty() && !mAllEntries && !mAllDiagEntries && !mAllOffDiagEntries)
    {
        AddOwnerMessage(ddmsg::kMatrixConvNoEntries);
        return false;
    }
    return std::all_of(mEntries.begin(), mEntries.end(),
                       [this](const CMatrixConvEntry& e)
                       { return CheckLimits(e.mMagLimit.GetValue(), e.mPhaseLimit.GetValue()); });
}

// --- port edits --------------------------------------------------------------------------------

void CMatrixConvData::MarkEdited(IOrvaneCommand* command) const
{
    if (!command)
    {
        return;
    }
    command->AddObjectToUndo(mParentSweep ? static_cast<MUndoableObject*>(mParentSweep)
                                          : static_cast<MUndoableObject*>(mParentSetup));
    CSolveSetupMgr* mgr = mParentSetup ? mParentSetup->GetManager() : nullptr;
    CSolveSetupCmdInfo* info = mgr ? mgr->GetOrCreateCommandInfo(command) : nullptr;
    if (!info)
    {
        return;
    }
    info->AddInfoType(kSetupEditedInfoType);
    info->AddInfoSubType(kSetupEditedInfoSubType);
    info->AddEditedElement(mParentSetup->GetID());
    if (mParentSweep)
    {
        if (!info->GetCommandInfoForSweeps())
        {
            info->SetCommandInfoForSweeps(mgr->CreateCommandInfo());
        }
        info->GetCommandInfoForSweeps()->AddEditedElement(mParentSweep->GetID());
    }
}

template <class Pred> bool CMatrixConvData::RemoveIf(Pred drop, IOrvaneCommand* command)
{
    if (std::none_of(mEntries.begin(), mEntries.end(), drop))
    {
        return false;
    }
    // Once per edit: the undo snapshot and the edited element are recorded a single time.
    MarkEdited(command);
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), drop), mEntries.end());
    return true;
}

bool CMatrixConvData::RemovePortEntries(int portID, IOrvaneCommand* command)
{
    // Template entries (a flag set) name no element, so a port deletion leaves them.
    if (mAllEntries || mAllDiagEntries || mAllOffDiagEntries)
    {
        return false;
    }
    return RemoveIf([portID](const CMatrixConvEntry& e)
                    { return e.mPort1ID == portID || e.mPort2ID == portID; },
                    command);
}

bool CMatrixConvData::RemoveEntriesBeyondModes(int portID, int modeCount, IOrvaneCommand* command)
{
    return RemoveIf(
        [&](const CMatrixConvEntry& e) {
            return (e.mPort1ID == portID && e.mMode1 > modeCount) ||
                   (e.mPort2ID == portID && e.mMode2 > modeCount);
        },
        command);
}

void CMatrixConvData::PruneEntries()
{
    IQuexSetupServices* services = IQuexSetupServices::Of(mParentSetup);
    if (mEntries.empty() || !services || mAllEntries || mAllDiagEntries || mAllOffDiagEntries)
    {
        return;
    }
    (void)RemoveIf(
        [services](const CMatrixConvEntry& e)
        { return services->GetPortModeCount(e.mPort1ID) < 0 || services->GetPortModeCount(e.mPort2ID) < 0; },
        nullptr);
}

// --- matrix index ------------------------------------------------------------------------------

void CMatrixConvData::BuildIndexMap()
{
    mIndexMap.clear();
    mMatSize = 0;
    IQuexSetupServices* services = IQuexSetupServices::Of(mParentSetup);
    if (!services)
    {
        return;
    }
    const std::vector<id::ID> ports = services->GetPortBoundaryIDs();
    // Every domain is a parent: one without children is numbered as its single instance, so
    // that its ports still get per-element limits.
    std::vector<id::ID> parents = services->GetDomainIDs();
    if (parents.empty())
    {
        parents.push_back(id::invalidID);
    }
    int n = 0;
    for (id::ID parent : parents)
    {
        std::vector<id::ID> inParent;
        std::copy_if(ports.begin(), ports.end(), std::back_inserter(inParent),
                     [&](id::ID port) { return services->GetBoundaryDomain(port) == parent; });
        if (inParent.empty())
        {
            continue;
        }
        std::vector<id::ID> instances{parent};
        if (parent != id::invalidID)
        {
            const std::vector<id::ID> children = services->GetChildDomains(parent);
            instances.insert(instances.end(), children.begin(), children.end());
        }
        for (id::ID instance : instances)
        {
            for (id::ID port : inParent)
            {
                const int modes = services->GetPortModeCount(port);
                for (int mode = 1; mode <= modes; ++mode)
                {
                    mIndexMap[n++] = CMatrixConvPosition{port, instance, mode};
                }
            }
        }
    }
    mMatSize = n;
}

void CMatrixConvData::GetLimits(int row, int col, double& magnitude, double& phase)
{
    if (mMatSize == 0)
    {
        BuildIndexMap();
    }
    BK_ASSERT((0 <= row) && (row < mMatSize) && (0 <= col) && (col < mMatSize));
    magnitude = 0.0;
    phase = 0.0;
    const CMatrixConvEntry* chosen = nullptr;
    if (mAllEntries)
    {
        chosen = mEntries.empty() ? nullptr : &mEntries.front();
    }
    else if (mAllDiagEntries && mAllOffDiagEntries)
    {
        if (row == col)
        {
            chosen = mEntries.empty() ? nullptr : &mEntries.front();
        }
        else
        {
            auto it = std::find_if(mEntries.begin(), mEntries.end(),
                                   [](const CMatrixConvEntry& e)
                                   { return e.mPort1ID != e.mPort2ID || e.mMode1 != e.mMode2; });
            chosen = it == mEntries.end() ? nullptr : &*it;
        }
    }
    else if (mAllDiagEntries || mAllOffDiagEntries)
    {
        const bool applies = mAllDiagEntries ? row == col : row != col;
        chosen = (applies && !mEntries.empty()) ? &mEntries.front() : nullptr;
    }
    else
    {
        auto r = mIndexMap.find(row);
        auto c = mIndexMap.find(col);
        if (r != mIndexMap.end() && c != mIndexMap.end())
        {
            const CMatrixConvPosition& a = r->second;
            const CMatrixConvPosition& b = c->second;
            auto it = FindEntry(a.portID, a.mode, a.domainID, b.portID, b.mode, b.domainID);
            chosen = it == mEntries.end() ? nullptr : &*it;
        }
    }
    if (chosen)
    {
        magnitude = chosen->mMagLimit.GetValue();
        phase = chosen->mPhaseLimit.GetValue();
    }
}
