#include "designdata/setups/CEigenSetup.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/geometry/CGeometryManager.h"
#include "designdata/setups/CQuexSolverSolveSetup.h"
#include "setupregistry/CSolveSetupCmdInfo.h"

#include <algorithm>
#include <cmath>

CEigenSetup::CEigenSetup() : m_MinimumFrequency(0.0, Units::kHz)
{
    ReadUndoableFromStorage();
}

MUndoableObject* CEigenSetup::Clone() const
{
    return CloneAs<CEigenSetup>();
}

void CEigenSetup::SetDefaults()
{
    SetPassDefaults(3);
    SetQuexDefaults(0.2);
    m_MinimumFrequency = Value(1e9, Units::kDefaultFrequency);
    m_NumModes = 1;
    m_MaxDeltaFreq = 10.0;
    m_ConvergeOnRealFreq = false;
}

void CEigenSetup::CopyFrom(const MUndoableObject* other)
{
    const auto* eigen = dynamic_cast<const CEigenSetup*>(other);
    BK_ASSERT_MSG(eigen || !other, "theSetup");
    CQuexSolveSetup::CopyFrom(other);
    if (!eigen || eigen == this)
    {
        return;
    }
    m_MinimumFrequency = eigen->m_MinimumFrequency;
    m_NumModes = eigen->m_NumModes;
    m_MaxDeltaFreq = eigen->m_MaxDeltaFreq;
    m_ConvergeOnRealFreq = eigen->m_ConvergeOnRealFreq;
}

void CEigenSetup::SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const
{
    CQuexSolveSetup::SetupHasChanged(other, info);
    const auto* eigen = dynamic_cast<const CEigenSetup*>(other);
    BK_ASSERT_MSG(eigen || !other, "eigenSetup");
    if (!eigen || !info)
    {
        return;
    }
    bool changed = false;
    if (m_NumModes != eigen->m_NumModes)
    {
        info->SetMeshInvalidated();
        changed = true;
    }
    if (m_MinimumFrequency.GetValueText() != eigen->m_MinimumFrequency.GetValueText())
    {
        info->SetSolutionInvalidated();
        changed = true;
    }
    if (changed || m_ConvergeOnRealFreq != eigen->m_ConvergeOnRealFreq ||
        m_MaxDeltaFreq != eigen->m_MaxDeltaFreq)
    {
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kEdited);
    }
}

FloatValue CEigenSetup::GetSolutionFrequency() const
{
    return FloatValue(m_MinimumFrequency.GetValue(), Units::kNoUnits);
}

double CEigenSetup::GetDefaultLambdaTarget(int basisOrder) const
{
    switch (basisOrder)
    {
    case 0:
        return 0.1;
    case 1:
        return 0.2;
    default:
        return 0.4;
    }
}

io::ReadError CEigenSetup::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    io::CReadError result;

    const io::ReadError platform = CSolveSetup::DoDataExchange(block, reading);
    result += platform;
    if (platform < 0)
    {
        RecordError(result);
        return result;
    }

    result += io::DoDataExchange(block, reading, "MinimumFrequency", m_MinimumFrequency);
    result += io::DoDataExchange(block, reading, "NumModes", m_NumModes);
    result += io::DoDataExchange(block, reading, "MaxDeltaFreq", m_MaxDeltaFreq);
    result += io::DoDataExchange(block, reading, "ConvergeOnRealFreq", m_ConvergeOnRealFreq);

    // Each group reports its own keys; their results are combined here so that no group
    // hides what an earlier one found.
    const io::ReadError adaptive = ExchangeAdaptiveGroup(block, reading);
    result += adaptive;
    if (adaptive < 0)
    {
        RecordError(result);
        return result;
    }
    ClearReadStatus();
    result += ExchangeEMGroup(block, reading);
    const io::ReadError product = ExchangeQuexGroup(block, reading);
    result += product;
    if (product < 0)
    {
        RecordError(result);
        return result;
    }
    result.AddFailure(m_ExpressionCache.Exchange(block, reading, IsInScripting(), GetScriptHelper()));
    block.ResetFound();

    ClearReadStatus();
    RecordError(result);
    return result;
}

bool CEigenSetup::IsValid(const VariableValues* values)
{
    if (!IsEnabled())
    {
        return true;
    }
    bool valid = CQuexSolveSetup::IsValid(values);

    const double minimum = m_MinimumFrequency.GetValue();
    if (minimum <= 0.0)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kSolutionFrequencyNotPositive);
        valid = false;
    }
    const double estimate = EstimateModelFrequency(values);
    if (estimate > 0.0 && minimum > 100.0 * estimate)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kEigenMinimumAboveEstimate,
                         {FloatValue(estimate, Units::kDefaultFrequency).GetValueText()});
        valid = false;
    }
    if (m_NumModes < 1 || m_NumModes > 20)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kEigenModeCountOutOfRange);
        valid = false;
    }
    // A delta that is not a number passes.
    if (m_MaxDeltaFreq <= 0.0 || m_MaxDeltaFreq > 100.0)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kEigenMaxDeltaFreqOutOfRange);
        valid = false;
    }
    return valid;
}

double CEigenSetup::EstimateModelFrequency(const VariableValues* values) const
{
    CGeometryManager* geometry = GetGeometryManager();
    if (!geometry)
    {
        return 0.0;
    }
    CGeometryManagerInstance* instance = geometry->GetInstanceForVariation(values);
    if (!instance)
    {
        instance = geometry->GetInstanceForVariation(nullptr);
    }
    if (!instance)
    {
        return 0.0;
    }
    CBox3D box;
    instance->GetModelBoundingBox(box, false);
    if (box.IsEmpty())
    {
        return 0.0;
    }
    const double extent =
        std::max({std::fabs(box.GetMax().x - box.GetMin().x), std::fabs(box.GetMax().y - box.GetMin().y),
                  std::fabs(box.GetMax().z - box.GetMin().z)});
    const double length = Units::ConvertToSI(extent, geometry->GetModelUnits());
    if (!(length > 0.0))
    {
        return 0.0;
    }
    const double estimate = 3e8 / (2.0 * length);
    double rounded = 0.0;
    if (!AString::Fmt("%10.5lf", estimate / 1e9).IsNumber(rounded))
    {
        return estimate;
    }
    return rounded * 1e9;
}

void CEigenSetup::FillSolverSetup(CQuexSolverSolveSetup* solverSetup) const
{
    if (!BK_ASSERT(solverSetup))
    {
        return;
    }
    solverSetup->Name = GetName();
    solverSetup->SetupID = GetID();
    solverSetup->PercentRefinement = m_PercentRefinement;
    solverSetup->MaxTetIncrease = GetMaxTetIncrease();
    solverSetup->Frequency = m_MinimumFrequency.GetValue();
    solverSetup->NumModes = m_NumModes;
    solverSetup->BasisOrder = m_BasisOrder;
    solverSetup->UseIterativeSolver = m_UseIterativeSolver;
    solverSetup->IterativeResidual = m_IterativeResidual;
}
