#include "designdata/setups/CTransientSetup.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/sweeps/CTransientSweep.h"
#include "setupregistry/CSolveSetupCmdInfo.h"

#include <algorithm>

namespace
{
const char* const kTransientSweepName = "Transient";
} // namespace

CTransientSetup::CTransientSetup()
{
    SetDefaults();
}

CTransientSetup::~CTransientSetup()
{
    // A retired sweep that some other undo record has put back into the list belongs to the
    // list again: its removal record must not free it as well.
    const CSweepsContainer::SweepList& inList = GetSweepsContainer().GetSweeps();
    for (RetiredSweep& retired : m_RetiredSweeps)
    {
        if (std::find(inList.begin(), inList.end(), retired.sweep) != inList.end())
        {
            retired.removal->SetOwnsObjects(false);
        }
    }
    m_RetiredSweeps.clear();
}

MUndoableObject* CTransientSetup::Clone() const
{
    return CloneAs<CTransientSetup>();
}

void CTransientSetup::SetDefaults()
{
    CDrivenSetup::SetDefaults();
    SetUseIterativeSolver(true);
    SetNoAdditionalRefinementOnImport(true);
    SetBasisOrder(-1);
    SetIterativeResidual(0.001);
    SetMaximumPasses(20);
}

void CTransientSetup::CopyFrom(const MUndoableObject* other)
{
    CDrivenSetup::CopyFrom(other);
    if (other && other != this)
    {
        CopySweepsFrom(dynamic_cast<const CTransientSetup*>(other));
    }
}

// --- sweeps --------------------------------------------------------------------------------------

CSolutionSweep* CTransientSetup::CreateSweep(const AString& name)
{
    auto* sweep = new CTransientSweep();
    sweep->SetSetup(this);
    if (!name.empty())
    {
        sweep->SetName(name);
    }
    return sweep;
}

CTransientSweep* CTransientSetup::GetTransientSweep() const
{
    const CSweepsContainer& sweeps = GetSweepsContainer();
    if (auto* named = dynamic_cast<CTransientSweep*>(sweeps.GetSweep(AString(kTransientSweepName))))
    {
        return named;
    }
    return sweeps.GetSweeps().empty() ? nullptr : dynamic_cast<CTransientSweep*>(sweeps.GetSweeps().front());
}

void CTransientSetup::RetireSweep(CSolutionSweep* sweep)
{
    // An earlier removal of the same sweep no longer owns it: the sweep came back into the list
    // through another record and leaves it now through this one.
    std::erase_if(m_RetiredSweeps,
                  [sweep](RetiredSweep& retired)
                  {
                      if (retired.sweep != sweep)
                      {
                          return false;
                      }
                      retired.removal->SetOwnsObjects(false);
                      return true;
                  });
    CSweepsContainer& sweeps = GetSweepsContainer();
    std::unique_ptr<CSweepsContainer::SweepListDeltaState> removal(sweeps.CreateListDeltaState(true));
    sweeps.RemoveSweep(sweep, removal.get());
    m_RetiredSweeps.push_back({std::move(removal), sweep});
}

CSolutionSweep* CTransientSetup::ReviveSweep(id::ID sweepID)
{
    if (!id::IsValid(sweepID))
    {
        return nullptr;
    }
    const CSweepsContainer::SweepList& inList = GetSweepsContainer().GetSweeps();
    for (auto it = m_RetiredSweeps.begin(); it != m_RetiredSweeps.end(); ++it)
    {
        CSolutionSweep* sweep = it->sweep;
        if (sweep->GetID() == sweepID && std::find(inList.begin(), inList.end(), sweep) == inList.end())
        {
            it->removal->SetOwnsObjects(false);
            m_RetiredSweeps.erase(it);
            return sweep;
        }
    }
    return nullptr;
}

size_t CTransientSetup::GetNumRetiredSweeps() const
{
    return m_RetiredSweeps.size();
}

void CTransientSetup::CopySweepsFrom(const CSolveSetup* other)
{
    const auto* theSetup = dynamic_cast<const CTransientSetup*>(other);
    if (!BK_ASSERT_MSG(theSetup, "theSetup") || theSetup == this)
    {
        return;
    }
    // The list becomes the source's list, sweep for sweep. A sweep this setup holds (or retired
    // earlier) with the source sweep's ID takes its settings in place, so that undo records
    // naming it keep naming the sweep the setup holds; a source sweep without one is copied.
    CSweepsContainer& sweeps = GetSweepsContainer();
    const std::vector<CSolutionSweep*> current(sweeps.GetSweeps().begin(), sweeps.GetSweeps().end());
    std::vector<CSolutionSweep*> order;
    for (const CSolutionSweep* source : theSetup->GetSweepsContainer().GetSweeps())
    {
        if (!source)
        {
            continue;
        }
        CSolutionSweep* target = nullptr;
        if (id::IsValid(source->GetID()))
        {
            for (CSolutionSweep* held : current)
            {
                if (held->GetID() == source->GetID() &&
                    std::find(order.begin(), order.end(), held) == order.end())
                {
                    target = held;
                    break;
                }
            }
        }
        if (!target)
        {
            target = ReviveSweep(source->GetID());
        }
        if (!target)
        {
            target = CreateSweep(AString());
        }
        target->CopySettingsFrom(source);
        target->SetSetup(this);
        target->SetID(source->GetID());
        order.push_back(target);
    }
    for (CSolutionSweep* held : current)
    {
        if (std::find(order.begin(), order.end(), held) == order.end())
        {
            RetireSweep(held);
        }
    }
    sweeps.ArrangeSweeps(order);
}

// --- comparison ----------------------------------------------------------------------------------

void CTransientSetup::SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const
{
    CDrivenSetup::SetupHasChanged(other, info);
    const auto* theSetup = dynamic_cast<const CTransientSetup*>(other);
    if (!theSetup || !info)
    {
        return;
    }
    if (!BK_ASSERT_MSG(theSetup->GetNumSweeps() > 0 && GetNumSweeps() > 0,
                       "theSetup->GetSweeps()->GetNumSweeps() > 0 && GetSweeps()->GetNumSweeps() > 0"))
    {
        return;
    }
    const auto* mine = dynamic_cast<const CTransientSweep*>(GetSweepsContainer().GetSweeps().front());
    const CSolutionSweep* theirs = theSetup->GetSweepsContainer().GetSweeps().front();
    if (mine && dynamic_cast<const CTransientSweep*>(theirs) && mine->DiffersFrom(theirs))
    {
        auto* sweepInfo =
            new OrvaneCommandInfo(OrvaneCommandInfo::kAffectsSolution, OrvaneCommandInfo::kEdited);
        sweepInfo->AddEditedElement(mine->GetID());
        info->SetCommandInfoForSweeps(sweepInfo);
        info->AddInfoSubType(OrvaneCommandInfo::kEdited);
    }
}

// --- solution frequency ----------------------------------------------------------------------------

void CTransientSetup::UpdateSolutionFrequency()
{
    const CSweepsContainer::SweepList& sweeps = GetSweepsContainer().GetSweeps();
    auto* sweep = sweeps.empty() ? nullptr : dynamic_cast<CTransientSweep*>(sweeps.front());
    if (!sweep)
    {
        return;
    }
    double lowest = 0.0;
    double highest = 0.0;
    bool found = false;
    if (sweep->IsTransientNetwork())
    {
        sweep->GetTimeProfile().GetFrequencyBand(lowest, highest);
        found = true;
    }
    else
    {
        CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
        CQuexBoundaryMgr* boundaries = mgr ? mgr->GetBoundaryMgr() : nullptr;
        if (!boundaries)
        {
            return;
        }
        TimeExcitationList excitations;
        sweep->BuildTimeExcitations(excitations);
        for (const CTimeExcitation& excitation : excitations)
        {
            if (!boundaries->HasTimeProfile(excitation))
            {
                continue;
            }
            const CTimeProfile* profile = boundaries->GetExcitationTimeProfile(excitation);
            if (!profile)
            {
                continue;
            }
            double low = 0.0;
            double high = 0.0;
            profile->GetFrequencyBand(low, high);
            lowest = found ? std::min(lowest, low) : low;
            highest = found ? std::max(highest, high) : high;
            found = true;
        }
    }
    if (found && lowest >= 0.0 && highest >= 0.0)
    {
        SetFrequency(FloatValue((lowest + highest) / 2.0, Units::kGHz));
    }
}

// --- validation ----------------------------------------------------------------------------------

bool CTransientSetup::CheckDelay(const CTransientSweep& sweep, const CTimeProfile& profile, bool active,
                                 const AString& boundaryName) const
{
    const TransientTerminationSettings& termination = sweep.GetTerminationSettings();
    if (termination.TerminateOnMaximum && active && profile.GetDelay() > termination.MaxTime.GetValue())
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kExcitationDelayBeyondMaxTime, {boundaryName});
        return false;
    }
    return true;
}

bool CTransientSetup::IsValid(const VariableValues* values)
{
    bool valid = CDrivenSetup::IsValid(values);
    const CSweepsContainer::SweepList& sweeps = GetSweepsContainer().GetSweeps();
    const auto* sweep = sweeps.empty() ? nullptr : dynamic_cast<const CTransientSweep*>(sweeps.front());
    if (!sweep || sweep->IsTransientNetwork())
    {
        return valid;
    }
    CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
    const CQuexBoundaryMgr* boundaries = mgr ? mgr->GetBoundaryMgr() : nullptr;
    if (!boundaries)
    {
        return valid;
    }
    for (const CBoundary* boundary : boundaries->GetBoundaryList())
    {
        const CBoundData* data = boundary ? boundary->GetBoundData() : nullptr;
        if (!data || data->GetBoundaryType() == boundarykind::kTerminal)
        {
            continue;
        }
        const CTimeProfile* profile = boundaries->GetBoundaryTimeProfile(boundary);
        if (profile && !CheckDelay(*sweep, *profile, data->IsActive(), boundary->GetName()))
        {
            valid = false;
        }
    }
    return valid;
}

// --- block exchange ------------------------------------------------------------------------------

io::ReadError CTransientSetup::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    io::CReadError status;
    auto finish = [&]()
    {
        ClearReadStatus();
        RecordError(status);
        return status.Get();
    };

    if (reading)
    {
        SetDefaults();
    }
    const io::ReadError platform = CSolveSetup::DoDataExchange(block, reading);
    status += platform;
    if (platform < 0)
    {
        return finish();
    }

    FloatValue frequency = GetSolutionFrequency();
    status += io::DoDataExchange(block, reading, "Frequency", frequency);
    if (reading)
    {
        SetFrequency(frequency);
    }
    if (ExchangeConvergenceKeys(block, reading).deltaS)
    {
        double delta = GetMaxDeltaS();
        status += io::DoDataExchange(block, reading, "MaxDeltaS", delta);
        SetMaxDeltaS(delta);
    }
    else
    {
        double delta = GetMaxDeltaE();
        status += io::DoDataExchange(block, reading, "MaxDeltaE", delta);
        SetMaxDeltaE(delta);
    }
    int passes = GetMaxPasses();
    status += io::DoDataExchange(block, reading, "MaximumPasses", passes);
    if (reading)
    {
        m_MaximumPasses = passes;
    }

    status += ExchangeEMGroup(block, reading);
    const io::ReadError product = ExchangeQuexGroup(block, reading);
    status += product;
    if (product < 0)
    {
        return finish();
    }
    bool noRefinement = GetNoAdditionalRefinementOnImport();
    io::DoDataExchange(block, reading, "NoAdditionalRefinementOnImport", noRefinement);
    SetNoAdditionalRefinementOnImport(noRefinement);
    block.ResetFound();

    if (!reading)
    {
        // Writing only writes: a setup without a transient sweep writes none.
        if (CTransientSweep* sweep = GetTransientSweep())
        {
            io::CBlock sub(kTransientSweepName);
            sweep->SetIsInScripting(IsInScripting());
            status += sweep->DoDataExchange(sub, false);
            block.AddBlock(std::move(sub));
        }
        return finish();
    }
    status += ReadTransientSweep(block);
    return finish();
}

io::ReadError CTransientSetup::ReadTransientSweep(io::CBlock& block)
{
    io::CBlock* sub = block.FindBlock(kTransientSweepName);
    const bool oldSweeps = !sub && block.FindBlock("Sweeps") != nullptr;
    block.ResetFound();
    io::CReadError status;
    if (oldSweeps)
    {
        // Older blocks keep the sweep in a "Sweeps" list: read once and converted, the first
        // transient sweep becomes the sweep "Transient" (written in the current form).
        status += ExchangeSweeps(block, true);
        if (!GetSweep(AString(kTransientSweepName)))
        {
            if (CTransientSweep* first = GetTransientSweep())
            {
                first->SetName(kTransientSweepName);
            }
        }
        if (GetTransientSweep())
        {
            return status;
        }
    }
    auto* sweep = dynamic_cast<CTransientSweep*>(GetSweep(AString(kTransientSweepName)));
    if (!sweep)
    {
        // A transient setup always holds its sweep: one the block lacks is made with the
        // defaults and the read answers 2.
        sweep = static_cast<CTransientSweep*>(CreateSweep(kTransientSweepName));
        AddSweep(sweep);
    }
    if (!sub)
    {
        status += io::kMissing;
        return status;
    }
    sweep->SetIsInScripting(IsInScripting());
    status += sweep->DoDataExchange(*sub, true);
    if (id::IsValid(sweep->GetID()))
    {
        GetSweepsContainer().NoteUsedID(sweep->GetID());
    }
    return status;
}
