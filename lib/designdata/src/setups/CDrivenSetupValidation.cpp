// Validation of a driven setup before a solve: passes, frequency, deltas, port options, the
// integral-equation link and the sweeps.

#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/setups/CDrivenSetup.h"

#include "basekit/msg/MessageManager.h"
#include "basekit/msg/OrvaneMessage.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/design/ValueUsesIntrinsicVariables.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "designdata/sweeps/CDrivenSweep.h"
#include "designdata/sweeps/CFrequencySweep.h"

#include <algorithm>

namespace
{
bool HasBoundaryOfKind(const CBoundaryMgr* boundaries, int kind)
{
    if (!boundaries)
    {
        return false;
    }
    std::vector<const CBoundData*> data;
    boundaries->GetBoundaryDataList(data);
    return std::any_of(data.begin(), data.end(),
                       [&](const CBoundData* d) { return d && d->GetBoundaryType() == kind; });
}
} // namespace

// --- validation --------------------------------------------------------------------------------

bool CDrivenSetup::IsValid(const VariableValues* values)
{
    if (!IsEnabled())
    {
        return true;
    }
    bool valid = CheckPortsOnlyPasses();
    valid = CQuexSolveSetup::IsValid(values) && valid;
    valid = CheckFrequency() && valid;
    valid = CheckDeltas() && valid;
    valid = CheckMatrixConv() && valid;
    valid = CheckPortOptions() && valid;
    valid = IsSetupSupported() && valid;

    IQuexSetupServices* services = GetServices();
    if (HasVariablesForDerivatives() && services && services->UsesIntegralEquation())
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kDerivativesWithIntegralEquation);
        return false;
    }
    if (m_EnableSolverDomains)
    {
        if (m_UseIterativeSolver)
        {
            AddOrvaneMessage(kWarningMessage, ddmsg::kSolverDomainsIterative);
        }
        if (HasVariablesForDerivatives())
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSolverDomainsDerivatives);
            return false;
        }
        CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
        if (mgr && HasBoundaryOfKind(mgr->GetBoundaryMgr(), boundarykind::kSlave))
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSolverDomainsSlave);
            return false;
        }
    }
    if (m_ZephLink)
    {
        if (!CheckZephLink())
        {
            return false;
        }
        const auto* dependent =
            m_DependentOnSetup != id::invalidID && GetManager()
                ? dynamic_cast<const CDrivenSetup*>(GetManager()->GetSetup(m_DependentOnSetup))
                : nullptr;
        if (dependent && dependent->m_ZephLink)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kLinkedSetupLinked);
            return false;
        }
        if (dependent && dependent->m_PortsOnly)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kLinkedSetupPortsOnly);
            return false;
        }
    }
    return CheckSweeps() && valid;
}

bool CDrivenSetup::CheckPortsOnlyPasses() const
{
    const int passes = GetMaxPasses();
    if (passes == 0 && !m_PortsOnly)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kNoPassesWithoutPortsOnly);
        return false;
    }
    if (passes != 0 && m_PortsOnly)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kPassesWithPortsOnly);
        return false;
    }
    return true;
}

bool CDrivenSetup::CheckFrequency() const
{
    if (!(GetSolutionFrequency().GetValue() > 0.0))
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kSolutionFrequencyNotPositive);
        return false;
    }
    return true;
}

bool CDrivenSetup::CheckDeltas() const
{
    const bool fss = IsFssIncidentWaveSetup();
    if (HasPorts() || fss)
    {
        if (!(m_MaxDeltaS > 0.0 && m_MaxDeltaS < 2.0))
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kMaxDeltaSOutOfRange);
            return false;
        }
    }
    else
    {
        if (m_PortsOnly)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kDeltaWithPortsOnly);
            return false;
        }
        if (!(m_MaxDeltaE > 0.0))
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kMaxDeltaENotPositive);
            return false;
        }
    }
    if (fss && m_PortsOnly)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kDeltaWithPortsOnly);
        return false;
    }
    return true;
}

bool CDrivenSetup::CheckMatrixConv() const
{
    if ((HasPorts() || IsFssIncidentWaveSetup()) && m_UseMatrixConv && m_pMatrixConvData)
    {
        return m_pMatrixConvData->IsValid();
    }
    return true;
}

bool CDrivenSetup::CheckPortOptions() const
{
    if (!HasPorts())
    {
        return true;
    }
    bool valid = true;
    if (!(m_PortAccuracy > 0.0 && m_PortAccuracy <= 100.0))
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kPortAccuracyOutOfRange);
        valid = false;
    }
    if (m_SetPortMinMaxTri)
    {
        const int minTri = GetPortMinTri();
        const int maxTri = GetPortMaxTri();
        if (!(minTri > 9 && minTri < maxTri && maxTri < 50001))
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kPortTrianglesOutOfRange);
            valid = false;
        }
    }
    return valid;
}

bool CDrivenSetup::CheckZephLinkSource() const
{
    if (m_ZephLinkDataLink.GetSourceProject().empty())
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kLinkNoSourceProject);
        return false;
    }
    bool valid = true;
    if (m_ZephLinkDataLink.GetSourceDesign().empty())
    {
        PostEngineMessage(kErrorMessage, ddmsg::kLinkNoSourceDesignThroughManager);
        valid = false;
    }
    return m_ZephLinkDataLink.IsValid() && valid;
}

bool CDrivenSetup::CheckZephLink() const
{
    if (!m_ZephLink)
    {
        return true;
    }
    bool valid = CheckZephLinkSource();
    for (const Value& origin : m_ZephLinkOrigin)
    {
        std::vector<AString> intrinsics;
        if (ValueUsesIntrinsicVariables(origin, intrinsics))
        {
            PostEngineMessage(kErrorMessage, ddmsg::kLinkOriginDependsOnVariable,
                              {GetName(), intrinsics.front()});
            valid = false;
            break;
        }
    }
    bool unitsOK = true;
    for (int i = 0; i < 6; ++i)
    {
        const Value& origin = m_ZephLinkOrigin[i];
        if (!origin.IsValid() || origin.GetValue() == 0.0)
        {
            continue;
        }
        const Units::UnitType expected = i < 3 ? Units::kLength : Units::kAngle;
        if (origin.GetUnitType() != expected)
        {
            unitsOK = false;
        }
    }
    if (!unitsOK)
    {
        PostEngineMessage(kWarningMessage, ddmsg::kLinkOriginUnits);
        valid = false;
    }
    return valid;
}

bool CDrivenSetup::CheckSweeps()
{
    bool result = m_Sweeps.HasUniqueSweepNames();
    IQuexSetupServices* services = GetServices();
    const bool adaptiveIE = services && services->RadiationUsesAdaptiveIE();
    const bool farField = services && services->HasFarFieldWaveWithoutDataLink();
    const bool domains = services && services->GetNumDomains() > 0;
    for (CSolutionSweep* sweep : m_Sweeps.GetSweeps())
    {
        bool ok = sweep->IsValid();
        ok = (!GetManager() || GetManager()->IsNameValid(sweep->GetName())) && ok && result;
        const auto* frequency = dynamic_cast<const CFrequencySweep*>(sweep);
        if (frequency)
        {
            const bool fast = frequency->GetType() == CFrequencySweep::kFast;
            if (fast && domains)
            {
                AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepWithDomains, {sweep->GetName()});
            }
            if (frequency->GetType() != CFrequencySweep::kDiscrete && farField)
            {
                AddOrvaneMessage(kErrorMessage, ddmsg::kFarFieldNeedsDiscreteSweep);
                ok = false;
            }
            if (fast && m_ZephLink)
            {
                AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepWithLink);
                ok = false;
            }
            if (fast && sweep->GetIsEnabled() && m_EnableSolverDomains)
            {
                AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepWithSolverDomains);
                ok = false;
            }
            if (fast && adaptiveIE)
            {
                AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepWithAdaptiveIE);
                ok = false;
            }
        }
        result = ok;
    }
    if (m_ZephLink && m_Sweeps.GetNumSweeps() == 0)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kLinkedSetupWithoutSweep);
        result = false;
    }
    return result;
}
