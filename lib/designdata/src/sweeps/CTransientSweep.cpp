#include "designdata/sweeps/CTransientSweep.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/sweeps/CSolverSweep.h"

#include <cmath>
#include <limits>

CTransientSweep::CTransientSweep() : CSolutionSweep(Units::kTime, false)
{
    ReadUndoableFromStorage();
    FloatValue start;
    FloatValue stop;
    int count = 0;
    m_TimeProfile.GetTimeRange(start, stop, count);
    m_SaveFields.SaveCount = count;
    SetLinearCount(start, stop, count);
}

CTransientSweep::~CTransientSweep() = default;

CQuexBoundaryMgr* CTransientSweep::GetBoundaryMgr() const
{
    CQuexSolveSetupMgr* mgr = m_pDrivenSetup ? m_pDrivenSetup->GetQuexSetupMgr() : nullptr;
    return mgr ? mgr->GetBoundaryMgr() : nullptr;
}

CQuexDesignDataMgr* CTransientSweep::GetDesignDataMgr() const
{
    CQuexSolveSetupMgr* mgr = m_pDrivenSetup ? m_pDrivenSetup->GetQuexSetupMgr() : nullptr;
    return mgr ? mgr->GetDesignDataMgr() : nullptr;
}

void CTransientSweep::SetSetup(CSolveSetup* setup)
{
    CSolutionSweep::SetSetup(setup);
    m_pDrivenSetup = dynamic_cast<CDrivenSetup*>(setup);
}

MUndoableObject* CTransientSweep::Clone() const
{
    CTransientSweep* copy = new CTransientSweep();
    copy->CopyFrom(this);
    return copy;
}

void CTransientSweep::CopyFrom(const MUndoableObject* other)
{
    const CTransientSweep* o = dynamic_cast<const CTransientSweep*>(other);
    if (!o || o == this)
    {
        return;
    }
    CSolutionSweep::CopyFrom(other);
    m_IsTransientNetwork = o->m_IsTransientNetwork;
    if (m_IsTransientNetwork)
    {
        m_TimeProfile = o->m_TimeProfile;
    }
    m_FieldListIDs = o->m_FieldListIDs;
    m_SaveFields = o->m_SaveFields;
    m_Excitations = o->GetTimeExcitations();
    m_Termination = o->m_Termination;
    m_Auxiliary = o->m_Auxiliary;
}

bool CTransientSweep::DiffersFrom(const CSolutionSweep* other) const
{
    const CTransientSweep* theSweep = dynamic_cast<const CTransientSweep*>(other);
    if (!BK_ASSERT_MSG(theSweep != 0, "theSweep != 0"))
    {
        return false;
    }
    if (m_IsTransientNetwork != theSweep->m_IsTransientNetwork)
    {
        return true;
    }
    if (m_IsTransientNetwork && m_TimeProfile != theSweep->m_TimeProfile)
    {
        return true;
    }
    if (m_FieldListIDs != theSweep->m_FieldListIDs || m_SaveFields != theSweep->m_SaveFields)
    {
        return true;
    }
    if (m_Excitations != theSweep->m_Excitations || m_Termination != theSweep->m_Termination)
    {
        return true;
    }
    const TransientAuxiliarySettings& a = m_Auxiliary;
    const TransientAuxiliarySettings& b = theSweep->m_Auxiliary;
    return a.First != b.First || (a.First == 0 && a.Second != b.Second) || a.Third != b.Third ||
           a.Amount.GetValue() != b.Amount.GetValue();
}

io::ReadError CTransientSweep::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    io::ReadError status = io::kNoError;
    if (!IsInScripting())
    {
        long sweepID = GetID();
        status = io::DoDataExchange(block, reading, "ID", sweepID);
        if (reading && status == io::kNoError)
        {
            if (sweepID >= std::numeric_limits<id::ID>::min() &&
                sweepID <= std::numeric_limits<id::ID>::max())
            {
                SetID(static_cast<id::ID>(sweepID));
            }
            else
            {
                status = io::kBadValue;
            }
        }
    }
    if (reading)
    {
        const CQuexDesignDataMgr* design = GetDesignDataMgr();
        const int solutionType = design ? design->GetSolutionType() : -1;
        if (design && !solutiontype::IsTransientSolution(solutionType))
        {
            // A transient sweep in a design that solves no transient: the file is refused.
            status = io::kBadValue;
        }
        m_IsTransientNetwork = solutionType == solutiontype::kTransientNetwork;
    }
    // Absent keys keep their values; a present key that does not read is reported.
    io::CReadError bad;
    if (m_IsTransientNetwork)
    {
        bad.AddFailure(m_TimeProfile.DoDataExchange(block, reading));
    }
    if (reading || !m_FieldListIDs.empty())
    {
        // Entity lists are kept by ID; the named (scripting) form needs the model's entity
        // lists, which the sweep does not reach, so it is exchanged by ID as well.
        if (reading)
        {
            m_FieldListIDs.clear();
            if (const io::CBlock_func* func = block.FindFunc("ListsForFields"))
            {
                std::vector<long> ids;
                if (func->QueryUnamedValues(ids) != func->Size())
                {
                    bad += io::kBadValue;
                }
                for (long v : ids)
                {
                    if (v < std::numeric_limits<id::ID>::min() || v > std::numeric_limits<id::ID>::max())
                    {
                        bad += io::kBadValue;
                        continue;
                    }
                    m_FieldListIDs.push_back(static_cast<id::ID>(v));
                }
            }
        }
        else
        {
            io::CBlock_func& func = block.AddFunc("ListsForFields");
            for (id::ID v : m_FieldListIDs)
            {
                func.AddValue(static_cast<long>(v));
            }
        }
    }
    // Without field lists the save count, start and delta are off: a read settles that once,
    // a write writes it without changing the sweep.
    auto settleSaveFields = [this](TransientSaveFieldsSettings& settings)
    {
        if (m_FieldListIDs.empty())
        {
            settings.UseSaveCount = false;
            settings.UseSaveStart = false;
            settings.UseSaveDelta = false;
        }
    };
    if (reading)
    {
        bad.AddFailure(m_SaveFields.DoDataExchange(block, true));
        settleSaveFields(m_SaveFields);
    }
    else if (!m_FieldListIDs.empty() || m_SaveFields.SaveRadFields || m_SaveFields.SaveFDRadFields)
    {
        TransientSaveFieldsSettings written = m_SaveFields;
        settleSaveFields(written);
        bad.AddFailure(written.DoDataExchange(block, false));
    }
    if (!IsInScripting())
    {
        // The excitations follow the design's boundaries: a read takes the block's list over
        // the built one; a write writes the list built now without keeping it.
        if (reading)
        {
            BuildTimeExcitations(m_Excitations);
            bad.AddFailure(ExchangeTimeExcitations(block, true, "Excitations", m_Excitations, false));
        }
        else
        {
            TimeExcitationList excitations;
            BuildTimeExcitations(excitations);
            bad.AddFailure(ExchangeTimeExcitations(block, false, "Excitations", excitations, false));
        }
    }
    bad.AddFailure(m_Termination.DoDataExchange(block, reading));
    io::CReadError result(status);
    result += bad;
    RecordError(result);
    return result;
}

void CTransientSweep::Update(IOrvaneCommand* command)
{
    if (!command)
    {
        return;
    }
    const CBoundaryCmdInfo* info = dynamic_cast<const CBoundaryCmdInfo*>(command->GetInfo(3));
    if (!info || !info->HasInfoType(1))
    {
        return;
    }
    TimeExcitationList fresh;
    BuildTimeExcitations(fresh);
    bool reported = false;
    if (fresh != m_Excitations)
    {
        command->AddObjectToUndo(this);
        reported = true;
        m_Excitations = fresh;
    }
    const CQuexDesignDataMgr* design = GetDesignDataMgr();
    const bool network = design && design->GetSolutionType() == solutiontype::kTransientNetwork;
    if (network != m_IsTransientNetwork)
    {
        if (!reported)
        {
            command->AddObjectToUndo(this);
        }
        m_IsTransientNetwork = network;
    }
}

void CTransientSweep::FillSolverSweep(CSolverSweep* solverSweep) const
{
    // The solver-side transient view takes the rest; its base gets the time definition.
    CSolutionSweep::FillSolverSweep(solverSweep);
}

void CTransientSweep::GetFieldListsByKind(std::map<int, std::vector<id::ID>>& out) const
{
    out.clear();
}

bool CTransientSweep::CheckFieldLists()
{
    std::map<int, std::vector<id::ID>> lists;
    GetFieldListsByKind(lists);
    bool problem = false;
    for (const auto& [kind, ids] : lists)
    {
        if ((kind != 0 && kind != 3) && !ids.empty())
        {
            problem = true;
        }
    }
    if (problem)
    {
        AddOrvaneMessage(kWarningMessage, ddmsg::kTransientFieldListKinds);
    }
    return true;
}

bool CTransientSweep::CheckBoundaryKinds()
{
    const CQuexBoundaryMgr* boundaries = GetBoundaryMgr();
    if (!boundaries)
    {
        return true;
    }
    bool ok = true;
    for (const CBoundary* b : boundaries->GetBoundaryList())
    {
        const CBoundData* data = b->GetBoundData();
        if (!data)
        {
            continue;
        }
        switch (data->GetBoundaryType())
        {
        case boundarykind::kMagneticBias:
        case boundarykind::kMaster:
        case boundarykind::kSlave:
        case boundarykind::kLayeredImpedance:
        case boundarykind::kRobin:
        case boundarykind::kScreeningImpedance:
            AddOrvaneMessage(kErrorMessage, ddmsg::kTransientUnsupportedBoundary,
                             {data->GetTypeName(), b->GetName()});
            ok = false;
            break;
        default:
            break;
        }
    }
    return ok;
}

bool CTransientSweep::CheckFerriteMaterials()
{
    // Needs the model's parts with their materials; not reachable from the sweep yet.
    return true;
}

bool CTransientSweep::CheckTerminationSettings(const TransientTerminationSettings& s)
{
    bool ok = true;
    // The termination checks are information: they fail the check without being errors.
    auto post = [&](const MessageCode& code, const std::vector<AString>& extra = {})
    {
        AddOrvaneMessage(kInfoMessage, code, extra);
        ok = false;
    };
    const double maxTime = s.MaxTime.GetValue();
    const double minSeconds = s.MinimumDurationInSeconds.GetValue();
    if (s.TerminateOnMaximum)
    {
        if (s.UseMaxTime && maxTime <= 0.0)
            post(ddmsg::kTransientMaxTimeNotPositive);
        if (!s.UseMaxTime && s.MaxNumPeriods <= 0.0)
            post(ddmsg::kTransientMaxPeriodsNotPositive);
    }
    if (s.UseMinimumDuration)
    {
        if (!s.UseMinimumDurationInPeriods && minSeconds <= 0.0)
            post(ddmsg::kTransientMinDurationNotPositive);
        if (s.UseMinimumDurationInPeriods && s.MinimumDurationInPeriods <= 0.0)
            post(ddmsg::kTransientMinPeriodsNotPositive);
    }
    if (s.UseAutoTermination && s.TerminateOnMaximum && s.UseMinimumDuration)
    {
        if (!s.UseMinimumDurationInPeriods && s.UseMaxTime && minSeconds > maxTime)
            post(ddmsg::kTransientMinDurationBeyondMax);
        if (s.UseMinimumDurationInPeriods && !s.UseMaxTime && s.MinimumDurationInPeriods > s.MaxNumPeriods)
            post(ddmsg::kTransientMinPeriodsBeyondMax);
    }
    if (s.UseAutoTermination)
    {
        // A criterion of 0 or below has no decibel value: it is out of range as well.
        const double x = s.SteadyStateCriteria > 0.0 ? 20.0 * std::log10(s.SteadyStateCriteria) : -HUGE_VAL;
        if (!(x >= -100.0 && x <= -0.1))
            post(ddmsg::kTransientSteadyStateOutOfRange,
                 {AString::Fmt("%f", -100.0), AString::Fmt("%f", -0.1)});
    }
    if (!s.UseAutoTermination && !s.TerminateOnMaximum)
        post(ddmsg::kTransientNoTermination);
    return ok;
}

bool CTransientSweep::CheckFrequencyDependence()
{
    const CQuexBoundaryMgr* boundaries = GetBoundaryMgr();
    if (boundaries && boundaries->UsesIntrinsicVariable(val::kIntrinsicFreq))
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kTransientFrequencyDependent);
        return true;
    }
    return false;
}

bool CTransientSweep::IsValid()
{
    if (!GetIsEnabled())
    {
        return true;
    }
    const bool a = CheckFieldLists();
    bool ok = CheckBoundaryKinds() && a;
    ok = CheckFerriteMaterials() && ok;
    std::vector<AString> extra;
    if (m_IsTransientNetwork)
    {
        MessageCode code;
        if (!m_TimeProfile.Validate(extra, code))
        {
            // Information; the check fails all the same.
            AddOrvaneMessage(kInfoMessage, code, extra);
            ok = false;
        }
    }
    const TransientTerminationSettings termination = m_Termination;
    bool result = CheckTerminationSettings(termination) && ok;
    TimeExcitationList list;
    BuildTimeExcitations(list);
    const CQuexBoundaryMgr* boundaries = GetBoundaryMgr();
    bool anyProfile = false;
    for (const CTimeExcitation& e : list)
    {
        if (boundaries && boundaries->HasTimeProfile(e))
        {
            anyProfile = true;
            break;
        }
    }
    if (list.empty() || !anyProfile)
    {
        AddOrvaneMessage(kInfoMessage, ddmsg::kTransientNoExcitation, extra);
        result = false;
    }
    CheckFrequencyDependence();
    return result;
}
