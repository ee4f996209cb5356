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
    CSweepsContainer& sweeps = GetSweepsContainer();
    std::unique_ptr<CSweepsContainer::SweepListDeltaState> removal(sweeps.CreateListDeltaState(true));
    sweeps.RemoveSweep(sweep, removal.get());
    m_RetiredSweeps.push_back({std::move(removal), sweep});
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
    const CSweepsContainer::SweepList& sources = theSetup->GetSweepsContainer().GetSweeps();
    const CSolutionSweep* source = sources.empty() ? nullptr : sources.front();

    // The setup's own transient sweep takes the copy in place: undo records that name it (a
    // snapshot of the sweep, an earlier list edit) keep naming the sweep the setup holds.
    CSweepsContainer& sweeps = GetSweepsContainer();
    CTransientSweep* keep = nullptr;
    if (source && dynamic_cast<const CTransientSweep*>(source) && !sweeps.GetSweeps().empty())
    {
        keep = dynamic_cast<CTransientSweep*>(sweeps.GetSweeps().front());
    }
    const std::vector<CSolutionSweep*> current(sweeps.GetSweeps().begin(), sweeps.GetSweeps().end());
    for (CSolutionSweep* sweep : current)
    {
        if (sweep != keep)
        {
            RetireSweep(sweep);
        }
    }
    if (!source)
    {
        return;
    }
    if (keep)
    {
        keep->CopySettingsFrom(source);
        keep->SetSetup(this);
        keep->SetID(source->GetID());
        if (id::IsValid(source->GetID()))
        {
            sweeps.NoteUsedID(source->GetID());
        }
        return;
    }
    CSolutionSweep* copy = CreateSweep(AString());
    copy->CopySettingsFrom(source);
    copy->SetID(source->GetID());
    AddSweep(copy);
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
    io::ReadError status = io::kNoError;
    auto record = [&](io::ReadError r)
    {
        if (r != io::kNoError)
        {
            status = r;
        }
    };
    auto finish = [&]()
    {
        ClearReadStatus();
        RecordError(status);
        return status;
    };

    if (reading)
    {
        SetDefaults();
    }
    const io::ReadError platform = CSolveSetup::DoDataExchange(block, reading);
    if (platform < 0)
    {
        record(platform);
        return finish();
    }

    FloatValue frequency = GetSolutionFrequency();
    record(io::DoDataExchange(block, reading, "Frequency", frequency));
    if (reading)
    {
        SetFrequency(frequency);
    }
    if (HasPorts() || IsFssIncidentWaveSetup())
    {
        double delta = GetMaxDeltaS();
        record(io::DoDataExchange(block, reading, "MaxDeltaS", delta));
        SetMaxDeltaS(delta);
    }
    else
    {
        double delta = GetMaxDeltaE();
        record(io::DoDataExchange(block, reading, "MaxDeltaE", delta));
        SetMaxDeltaE(delta);
    }
    int passes = GetMaxPasses();
    record(io::DoDataExchange(block, reading, "MaximumPasses", passes));
    if (reading)
    {
        m_MaximumPasses = passes;
    }

    ExchangeEMGroup(block, reading);
    const io::ReadError product = ExchangeQuexGroup(block, reading);
    if (product < 0)
    {
        record(product);
        return finish();
    }
    bool noRefinement = GetNoAdditionalRefinementOnImport();
    io::DoDataExchange(block, reading, "NoAdditionalRefinementOnImport", noRefinement);
    SetNoAdditionalRefinementOnImport(noRefinement);
    block.ResetFound();

    if (reading && ExchangeSweeps(block, true) == io::kNoError)
    {
        return finish();
    }
    auto* sweep = dynamic_cast<CTransientSweep*>(GetSweep(AString(kTransientSweepName)));
    if (!sweep)
    {
        CSolutionSweep* made = CreateSweep(kTransientSweepName);
        AddSweep(made);
        sweep = dynamic_cast<CTransientSweep*>(made);
    }
    if (!BK_ASSERT(sweep))
    {
        record(io::kBadValue);
        return finish();
    }
    sweep->SetIsInScripting(IsInScripting());
    if (reading)
    {
        io::CBlock* sub = block.FindBlock(kTransientSweepName);
        block.ResetFound();
        if (!sub)
        {
            status = io::kMissing;
            return finish();
        }
        record(sweep->DoDataExchange(*sub, true));
        if (id::IsValid(sweep->GetID()))
        {
            GetSweepsContainer().NoteUsedID(sweep->GetID());
        }
    }
    else
    {
        io::CBlock sub(kTransientSweepName);
        sweep->DoDataExchange(sub, false);
        block.AddBlock(std::move(sub));
    }
    return finish();
}
