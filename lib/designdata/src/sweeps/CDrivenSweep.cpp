#include "designdata/sweeps/CDrivenSweep.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "designdata/boundaries/CFiniteCondData.h"
#include "designdata/boundaries/CSlaveData.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/sweeps/CSolverSweep.h"

#include <cmath>

CDrivenSweep::CDrivenSweep(CSolveSetup* setup)
{
    SetSetup(setup);
    SetDrivenSweepDefaults();
}

CDrivenSweep::~CDrivenSweep() = default;

void CDrivenSweep::SetDefaults()
{
    SetDrivenSweepDefaults();
}

void CDrivenSweep::SetDrivenSweepDefaults()
{
    CFrequencySweep::SetDefaults();
    SetType(kInterpolating);
    SetInterpTolerance(0.5);
    m_InterpDerivTolerance = 0.2;
    SetInterpMaxSolns(250);
    SetMinSolvedFreq(FloatValue(1e7, Units::kDefaultFrequency));
    SetLinearStepSweep(FloatValue(1e9, Units::kDefaultFrequency), FloatValue(1e10, Units::kDefaultFrequency),
                       FloatValue(1e8, Units::kDefaultFrequency), false, false);
    SetInterpolationDefaults();
}

void CDrivenSweep::SetSetup(CSolveSetup* setup)
{
    CDrivenSetup* driven = dynamic_cast<CDrivenSetup*>(setup);
    if (driven != m_pDrivenSetup || GetSetup() != setup)
    {
        CFrequencySweep::SetSetup(setup);
        m_pDrivenSetup = driven;
    }
}

CQuexSolveSetupMgr* CDrivenSweep::GetQuexSetupMgr() const
{
    return m_pDrivenSetup ? m_pDrivenSetup->GetQuexSetupMgr() : nullptr;
}

bool CDrivenSweep::PortTest() const
{
    CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
    if (mgr && mgr->GetDomainMgr())
    {
        return mgr->GetDomainMgr()->HasActivePortsAndCells();
    }
    if (mgr && mgr->GetBoundaryMgr())
    {
        return mgr->GetBoundaryMgr()->HasActivePorts();
    }
    return true;
}

bool CDrivenSweep::IncidentWaveTest() const
{
    CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
    return mgr && mgr->GetBoundaryMgr() && mgr->GetBoundaryMgr()->IsFssIncidentWaveSetup();
}

void CDrivenSweep::SetInterpolationDefaults()
{
    if (GetType() != kInterpolating || !m_pDrivenSetup)
    {
        return;
    }
    if (m_pDrivenSetup->GetPortsOnly())
    {
        m_InterpUseS = false;
        m_InterpUsePortImped = true;
        m_InterpUsePropConst = true;
        m_UseFullBasis = true;
    }
    else
    {
        const bool ports = PortTest();
        CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
        const bool terminal = mgr && mgr->GetDesignDataMgr() &&
                              mgr->GetDesignDataMgr()->GetSolutionType() == solutiontype::kDrivenTerminal;
        m_InterpUseS = true;
        m_InterpUsePropConst = ports;
        m_InterpUsePortImped = ports && terminal;
    }
    m_EnforcePassivity = false;
    m_PassivityErrorTolerance = 0.0001;
}

void CDrivenSweep::ApplySetupConstraints()
{
    if (GetType() != kInterpolating || !m_pDrivenSetup)
    {
        return;
    }
    if (m_pDrivenSetup->GetPortsOnly())
    {
        m_InterpUseS = false;
    }
    if (!PortTest())
    {
        m_InterpUsePortImped = false;
        m_InterpUsePropConst = false;
    }
    if (!m_pDrivenSetup->HasVariablesForDerivatives())
    {
        m_UseDerivativeConvergence = false;
    }
}

void CDrivenSweep::SetUseFullBasis(bool useFullBasis)
{
    m_UseFullBasis = useFullBasis;
    if (!useFullBasis && !m_pMatrixConvData)
    {
        m_pMatrixConvData = std::make_unique<CMatrixConvData>(this, 1);
    }
}

void CDrivenSweep::PruneMatrixConvergence()
{
    if (!m_UseFullBasis && m_pMatrixConvData)
    {
        m_pMatrixConvData->PruneEntries();
    }
}

// ---- Copy ----------------------------------------------------------------------------------

MUndoableObject* CDrivenSweep::Clone() const
{
    CDrivenSweep* copy = new CDrivenSweep(GetSetup());
    copy->CopyFrom(this);
    copy->SetID(GetID());
    return copy;
}

void CDrivenSweep::CopyFrom(const MUndoableObject* other)
{
    CFrequencySweep::CopyFrom(other);
    const CDrivenSweep* theSweep = dynamic_cast<const CDrivenSweep*>(other);
    if (!BK_ASSERT(theSweep) || theSweep == this)
    {
        return;
    }
    m_InterpUseS = theSweep->m_InterpUseS;
    m_InterpUsePortImped = theSweep->m_InterpUsePortImped;
    m_InterpUsePropConst = theSweep->m_InterpUsePropConst;
    SetUseFullBasis(theSweep->m_UseFullBasis);
    m_UseDerivativeConvergence = theSweep->m_UseDerivativeConvergence;
    m_InterpDerivTolerance = theSweep->m_InterpDerivTolerance;
    if (!m_UseFullBasis && m_pMatrixConvData && theSweep->m_pMatrixConvData)
    {
        m_pMatrixConvData->CopyFrom(*theSweep->m_pMatrixConvData);
    }
    m_EnforcePassivity = theSweep->m_EnforcePassivity;
    m_PassivityErrorTolerance = theSweep->m_PassivityErrorTolerance;
}

void CDrivenSweep::CopySettingsFrom(const CSolutionSweep* other)
{
    CopyFrom(other);
    PruneMatrixConvergence();
    ApplySetupConstraints();
}

// ---- Solver view ---------------------------------------------------------------------------

void CDrivenSweep::FillSolverSweep(CSolverSweep* solverSweep) const
{
    CFrequencySweep::FillSolverSweep(solverSweep);
    CSolverFrequencySweep* frequencySweep = dynamic_cast<CSolverFrequencySweep*>(solverSweep);
    if (!BK_ASSERT(frequencySweep))
    {
        return;
    }
    frequencySweep->SetType(GetType());
    frequencySweep->SetFirstFrequency(GetExtrapToDC() ? GetFirstSolvedFrequency().GetValue()
                                                      : GetStartValue().GetValue());
    frequencySweep->SetExtrapToDC(GetExtrapToDC());
    frequencySweep->SetSaveRadFields(GetSaveRadFields());
}

// ---- Validation ----------------------------------------------------------------------------

bool CDrivenSweep::IsValid()
{
    if (!GetIsEnabled())
    {
        return true;
    }
    bool r = CFrequencySweep::IsValid();
    if (!m_pDrivenSetup)
    {
        return r;
    }
    const bool ports = PortTest();
    const bool fss = IncidentWaveTest();
    switch (GetType())
    {
    case kDiscrete:
        if (ports || fss || GetSaveFields())
        {
            return r;
        }
        if (!SavesFieldsAtSomePoint())
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kDiscreteSweepSavesNoFields);
            return false;
        }
        return r;
    case kInterpolating:
        if (ports)
        {
            r = ValidateInterpolation(false) && r;
        }
        if (m_pDrivenSetup->GetPortsOnly() && m_EnforcePassivity)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kPassivityWithPortsOnly);
            return false;
        }
        return r;
    case kFast:
    {
        const bool r2 = CFrequencySweep::ValidateInterpolation(false) && r;
        if (m_pDrivenSetup->HasVariablesForDerivatives())
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kInterpolationWithDerivatives);
            return false;
        }
        if (ports || fss || GetSaveFields())
        {
            return r2;
        }
        AddOrvaneMessage(kErrorMessage, ddmsg::kDiscreteSweepSavesNoFields);
        return false;
    }
    default:
        BK_ASSERT_MSG(false, "0");
        return false;
    }
}

bool CDrivenSweep::ValidateType()
{
    if (!m_pDrivenSetup)
    {
        return true;
    }
    if (GetType() == kInterpolating)
    {
        if (PortTest() || IncidentWaveTest())
        {
            return true;
        }
        AddOrvaneMessage(kErrorMessage, ddmsg::kInterpolationNeedsPortsOrWaves);
        return false;
    }
    if (GetType() != kFast)
    {
        return true;
    }
    if (m_pDrivenSetup->GetPortsOnly())
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepPortsOnly);
        return false;
    }
    bool roughness = false, bias = false, screening = false, slave = false, incident = false;
    CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
    CQuexBoundaryMgr* boundaries = mgr ? mgr->GetBoundaryMgr() : nullptr;
    if (boundaries)
    {
        std::vector<const CBoundData*> data;
        boundaries->GetBoundaryDataList(data);
        for (const CBoundData* d : data)
        {
            if (!d)
            {
                continue;
            }
            switch (d->GetBoundaryType())
            {
            case boundarykind::kFiniteConductivity:
                if (const auto* fc = dynamic_cast<const CFiniteCondData*>(d))
                {
                    if (fc->GetRoughness().GetValue() != 0.0 ||
                        (fc->GetUseThickness() && fc->GetThickness().GetValue() != 0.0))
                    {
                        roughness = true;
                    }
                }
                break;
            case boundarykind::kMagneticBias:
                bias = true;
                break;
            case boundarykind::kScreeningImpedance:
                screening = true;
                break;
            case boundarykind::kSlave:
                if (const auto* sl = dynamic_cast<const CSlaveData*>(d); sl && !slave)
                {
                    const Value phase = sl->GetPhase();
                    if (sl->GetUseScanAngles() || !phase.IsConstant() || std::sin(phase.GetValue()) >= 0.001)
                    {
                        slave = true;
                    }
                }
                break;
            default:
                break;
            }
        }
        incident = boundaries->HasIncidentWaves();
    }
    if (incident)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepIncidentWave);
    }
    if (slave)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepSlave);
    }
    if (bias)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepMagneticBias);
    }
    if (roughness)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepRoughness);
    }
    if (screening)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kFastSweepScreening);
    }
    return !(incident || slave || bias);
}

bool CDrivenSweep::ValidateInterpolation(bool checkPointCount)
{
    bool r = CFrequencySweep::ValidateInterpolation(checkPointCount);
    if (GetType() != kInterpolating)
    {
        return r;
    }
    if (!m_InterpUseS && !m_InterpUsePortImped && !m_InterpUsePropConst)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kInterpolationNothingSelected);
        r = false;
    }
    if (!m_UseFullBasis)
    {
        if (!m_InterpUseS || m_InterpUsePortImped || m_InterpUsePropConst)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kInterpolationSOnly);
            r = false;
        }
        if (!m_pMatrixConvData || m_pMatrixConvData->GetEntryCount() == 0)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kInterpolationNoConvergence);
            r = false;
        }
        else if (!m_pMatrixConvData->IsValid())
        {
            r = false;
        }
    }
    if (m_pDrivenSetup)
    {
        if (m_pDrivenSetup->GetPortsOnly() && m_InterpUseS)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kPortsOnlyInterpolatesS);
            r = false;
        }
        if (!PortTest() && (m_InterpUsePortImped || m_InterpUsePropConst))
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kInterpolationNeedsPorts);
            r = false;
        }
    }
    if (m_EnforcePassivity && m_PassivityErrorTolerance < 0.0)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kPassivityToleranceNegative);
        return false;
    }
    return r;
}

bool CDrivenSweep::ValidateSaveFields()
{
    if (!CFrequencySweep::ValidateSaveFields())
    {
        return false;
    }
    if (GetType() == kDiscrete && m_pDrivenSetup && m_pDrivenSetup->GetPortsOnly() && GetSaveFields())
    {
        AddOrvaneMessage(kWarningMessage, ddmsg::kPortsOnlySavesFields);
    }
    return true;
}

bool CDrivenSweep::PostFrequencyDependenceWarnings()
{
    if (!m_pDrivenSetup || GetType() != kFast)
    {
        return false;
    }
    CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
    if (mgr && mgr->GetBoundaryMgr() && mgr->GetBoundaryMgr()->UsesIntrinsicVariable(val::kIntrinsicFreq))
    {
        AddOrvaneMessage(kWarningMessage, ddmsg::kFrequencyDependentBoundaries);
        return true;
    }
    return false;
}

// ---- Block exchange ------------------------------------------------------------------------

io::ReadError CDrivenSweep::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    // A value of the base that did not read stops nothing: the interpolation keys are read all
    // the same, so that writing back loses none of them.
    io::ReadError status = CFrequencySweep::DoDataExchange(block, reading);
    if (GetType() != kInterpolating)
    {
        return status;
    }
    auto record = [this, reading](io::ReadError r)
    {
        if (!reading && r != io::kNoError)
        {
            RecordError(r);
        }
    };
    record(io::DoDataExchange(block, reading, "InterpUseS", m_InterpUseS));
    record(io::DoDataExchange(block, reading, "InterpUsePortImped", m_InterpUsePortImped));
    record(io::DoDataExchange(block, reading, "InterpUsePropConst", m_InterpUsePropConst));
    record(io::DoDataExchange(block, reading, "UseDerivativeConvergence", m_UseDerivativeConvergence));
    record(io::DoDataExchange(block, reading, "InterpDerivTolerance", m_InterpDerivTolerance));
    bool useFullBasis = m_UseFullBasis;
    record(io::DoDataExchange(block, reading, "UseFullBasis", useFullBasis));
    if (reading)
    {
        SetUseFullBasis(useFullBasis);
    }
    if (!m_UseFullBasis && m_pMatrixConvData)
    {
        if (reading)
        {
            if (const io::CBlock* sub = block.FindBlock(m_pMatrixConvData->GetItemName()))
            {
                const io::ReadError matrix =
                    m_pMatrixConvData->DoDataExchange(const_cast<io::CBlock&>(*sub), true);
                if (matrix < 0)
                {
                    RecordError(matrix);
                }
            }
        }
        else
        {
            m_pMatrixConvData->SetIsInScripting(IsInScripting());
            io::CBlock& sub = block.AddBlock(m_pMatrixConvData->GetItemName());
            record(m_pMatrixConvData->DoDataExchange(sub, false));
            m_pMatrixConvData->SetIsInScripting(false);
        }
    }
    record(io::DoDataExchange(block, reading, "EnforcePassivity", m_EnforcePassivity));
    if (m_EnforcePassivity)
    {
        record(io::DoDataExchange(block, reading, "PassivityErrorTolerance", m_PassivityErrorTolerance));
    }
    return GetReadStatus();
}
