#include "designdata/setups/CDrivenSetup.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/design/ValueUsesIntrinsicVariables.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/setups/CQuexSolverSolveSetup.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "designdata/sweeps/CDrivenSweep.h"
#include "designdata/sweeps/CFrequencySweep.h"
#include "setupregistry/CSolveSetupCmdInfo.h"

#include <algorithm>

namespace
{
// Tables by basis order 0..3; the mixed order -1 uses the entry named in each.
constexpr double kLambdaTargets[4] = {0.1, 0.3333, 0.6667, 0.85};
constexpr int kPortMinTri[4] = {200, 100, 60, 40};
constexpr int kPortMaxTri[4] = {1000, 500, 300, 200};

int TableIndex(int basisOrder, int mixedOrderIndex)
{
    if (basisOrder == -1)
    {
        return mixedOrderIndex;
    }
    return std::clamp(basisOrder, 0, 3);
}

} // namespace

// --- construction, defaults, copies -----------------------------------------------------------

CDrivenSetup::CDrivenSetup()
    : m_Frequency(0.0, Units::kDefaultFrequency), m_ZephLinkOrigin{Value(0.0, Units::kDefaultLength),
                                                                   Value(0.0, Units::kDefaultLength),
                                                                   Value(0.0, Units::kDefaultLength),
                                                                   Value(0.0, Units::kDefaultAngle),
                                                                   Value(0.0, Units::kDefaultAngle),
                                                                   Value(0.0, Units::kDefaultAngle)}
{
    // The partner of the two-way link keeps its solution.
    m_ZephLinkDataLink.SetPreservePartnerSoln(true);
    ReadUndoableFromStorage();
}

CDrivenSetup::~CDrivenSetup() = default;

MUndoableObject* CDrivenSetup::Clone() const
{
    return CloneAs<CDrivenSetup>();
}

void CDrivenSetup::SetDefaults()
{
    SetPassDefaults(6);
    SetQuexDefaults(0.3333);
    m_ExpressionCache.MaxConvergenceDelta = 0.05;

    m_Frequency = FloatValue(1e9, Units::kDefaultFrequency);
    SetPortsOnly(false, false);
    m_MaxDeltaS = 0.02;
    m_MaxDeltaE = 0.1;
    m_NoAdditionalRefinementOnImport = false;
    m_PortAccuracy = 2.0;
    m_UseABCOnPort = false;
    m_SetPortMinMaxTri = false;
    m_PortMaxTri = 500;
    m_PortMinTri = 100;
    m_EnableSolverDomains = false;
    m_UseMatrixConv = false;
    m_ZephLink = false;
    m_TwoWayLinkConvDeltaForQuex = 0.02;
    m_TwoWayLinkConvDeltaForZeph = 0.02;
    m_TwoWayLinkMaxNumIterations = 10;
    m_DerivativesOnlyForLastPass = false;
}

void CDrivenSetup::CopyFrom(const MUndoableObject* other)
{
    const auto* driven = dynamic_cast<const CDrivenSetup*>(other);
    BK_ASSERT_MSG(driven || !other, "theSetup");
    CQuexSolveSetup::CopyFrom(other);
    if (!driven || driven == this)
    {
        return;
    }
    SetUseMatrixConv(driven->m_UseMatrixConv);
    if (m_UseMatrixConv && m_pMatrixConvData && driven->m_pMatrixConvData)
    {
        m_pMatrixConvData->CopyFrom(*driven->m_pMatrixConvData);
    }
    m_Frequency = driven->GetSolutionFrequency();
    m_MaxDeltaS = driven->m_MaxDeltaS;
    m_MaxDeltaE = driven->m_MaxDeltaE;
    SetPortsOnly(driven->m_PortsOnly, false);
    m_PortAccuracy = driven->m_PortAccuracy;
    m_SetPortMinMaxTri = driven->m_SetPortMinMaxTri;
    m_PortMinTri = driven->m_PortMinTri;
    m_PortMaxTri = driven->m_PortMaxTri;
    m_UseABCOnPort = driven->m_UseABCOnPort;
    m_SaveRadFieldsOnly = driven->m_SaveRadFieldsOnly;
    m_SaveAnyFields = driven->m_SaveAnyFields;
    m_UseMaxTetIncrease = driven->m_UseMaxTetIncrease;
    m_MaxTetIncrease = driven->m_MaxTetIncrease;
    m_EnableSolverDomains = driven->m_EnableSolverDomains;
    m_ZephLink = driven->m_ZephLink;
    if (driven->m_ZephLink)
    {
        m_ZephLinkDataLink = driven->m_ZephLinkDataLink;
        std::copy(std::begin(driven->m_ZephLinkOrigin), std::end(driven->m_ZephLinkOrigin), m_ZephLinkOrigin);
        m_TwoWayLinkConvDeltaForQuex = driven->m_TwoWayLinkConvDeltaForQuex;
        m_TwoWayLinkConvDeltaForZeph = driven->m_TwoWayLinkConvDeltaForZeph;
        m_TwoWayLinkMaxNumIterations = driven->m_TwoWayLinkMaxNumIterations;
    }
    m_VariablesForDerivatives = driven->m_VariablesForDerivatives;
    m_NoAdditionalRefinementOnImport = driven->m_NoAdditionalRefinementOnImport;
    m_DerivativesOnlyForLastPass = driven->m_DerivativesOnlyForLastPass;
    m_ReadPortKeys = driven->m_ReadPortKeys;
    m_ReadDeltaS = driven->m_ReadDeltaS;
}

void CDrivenSetup::SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const
{
    CQuexSolveSetup::SetupHasChanged(other, info);
    const auto* driven = dynamic_cast<const CDrivenSetup*>(other);
    if (!driven || !info)
    {
        return;
    }
    bool flagged = false;
    if (m_PortAccuracy != driven->m_PortAccuracy || m_UseABCOnPort != driven->m_UseABCOnPort)
    {
        info->SetMeshInvalidated();
        flagged = true;
    }
    bool solution =
        m_ZephLink != driven->m_ZephLink || m_VariablesForDerivatives != driven->m_VariablesForDerivatives;
    if ((m_SaveAnyFields && !driven->m_SaveAnyFields) ||
        (!m_SaveRadFieldsOnly && driven->m_SaveRadFieldsOnly))
    {
        solution = true;
    }
    if (m_ZephLink && driven->m_ZephLink)
    {
        solution =
            solution || m_ZephLinkDataLink != driven->m_ZephLinkDataLink ||
            !std::equal(std::begin(m_ZephLinkOrigin), std::end(m_ZephLinkOrigin),
                        std::begin(driven->m_ZephLinkOrigin),
                        [](const Value& a, const Value& b) { return a.GetValueText() == b.GetValueText(); });
    }
    if (solution)
    {
        info->SetSolutionInvalidated();
        flagged = true;
    }
    const bool matrixDiffers = m_UseMatrixConv && driven->m_UseMatrixConv && m_pMatrixConvData &&
                               driven->m_pMatrixConvData &&
                               !(*m_pMatrixConvData == *driven->m_pMatrixConvData);
    if (flagged || matrixDiffers || !(m_Frequency == driven->m_Frequency) ||
        m_MaxDeltaS != driven->m_MaxDeltaS || m_MaxDeltaE != driven->m_MaxDeltaE ||
        m_PortsOnly != driven->m_PortsOnly || m_UseMatrixConv != driven->m_UseMatrixConv)
    {
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
    }
}

// --- derived values and plain operations --------------------------------------------------------

FloatValue CDrivenSetup::GetSolutionFrequency() const
{
    return m_Frequency;
}

double CDrivenSetup::GetDefaultLambdaTarget(int basisOrder) const
{
    return kLambdaTargets[TableIndex(basisOrder, 2)];
}

int CDrivenSetup::GetPortMinTri() const
{
    return m_SetPortMinMaxTri ? m_PortMinTri : kPortMinTri[TableIndex(m_BasisOrder, 1)];
}

int CDrivenSetup::GetPortMaxTri() const
{
    return m_SetPortMinMaxTri ? m_PortMaxTri : kPortMaxTri[TableIndex(m_BasisOrder, 1)];
}

bool CDrivenSetup::HasLink() const
{
    return CQuexSolveSetup::HasLink() || m_ZephLink;
}

void CDrivenSetup::CollectLinks(std::map<int, int>& owners) const
{
    CQuexSolveSetup::CollectLinks(owners);
    if (m_ZephLink)
    {
        owners[m_ZephLinkDataLink.GetID()] = GetID();
    }
}

void CDrivenSetup::AppendDataLinks(std::vector<DataLink*>& links)
{
    CQuexSolveSetup::AppendDataLinks(links);
    if (m_ZephLink)
    {
        links.push_back(&m_ZephLinkDataLink);
    }
}

void CDrivenSetup::SetUseMatrixConv(bool use)
{
    m_UseMatrixConv = use;
    if (use && !m_pMatrixConvData)
    {
        m_pMatrixConvData = std::make_unique<CMatrixConvData>(static_cast<CSolveSetup*>(this), 0);
    }
}

bool CDrivenSetup::SetPortsOnly(bool portsOnly, bool refresh, IOrvaneCommand* command)
{
    const bool changed = portsOnly != m_PortsOnly;
    m_PortsOnly = portsOnly;
    if (refresh && changed)
    {
        RefreshSweeps(command);
    }
    return changed;
}

void CDrivenSetup::SetVariableFlagsForDerivatives(const std::vector<AString>& names,
                                                  const std::vector<int>& flags)
{
    m_VariableFlagsForDerivatives.clear();
    for (const AString& variable : m_VariablesForDerivatives)
    {
        int flag = 0;
        auto it = std::find(names.begin(), names.end(), variable);
        if (it != names.end())
        {
            const size_t index = static_cast<size_t>(it - names.begin());
            flag = index < flags.size() ? flags[index] : 0;
        }
        m_VariableFlagsForDerivatives.push_back(flag);
    }
}

void CDrivenSetup::SetZephLinkOrigin(int index, const Value& value)
{
    if (BK_ASSERT(index >= 0 && index < 6))
    {
        m_ZephLinkOrigin[index] = value;
    }
}

bool CDrivenSetup::HasFastSweep() const
{
    for (const CSolutionSweep* sweep : m_Sweeps.GetSweeps())
    {
        const auto* frequency = dynamic_cast<const CFrequencySweep*>(sweep);
        if (frequency && frequency->GetType() == CFrequencySweep::kFast)
        {
            return true;
        }
    }
    return false;
}

// --- sweeps ------------------------------------------------------------------------------------

CDrivenSweep* CDrivenSetup::CreateDrivenSweep(const AString& name)
{
    CSolutionSweep* sweep = CreateSweep(name);
    auto* driven = dynamic_cast<CDrivenSweep*>(sweep);
    if (!driven)
    {
        delete sweep;
    }
    return driven;
}

CSolutionSweep* CDrivenSetup::CreateSweep(const AString& name)
{
    auto* sweep = new CDrivenSweep(this);
    AString sweepName = name;
    if (!sweepName.empty() && !m_Sweeps.IsSweepNameUnique(sweepName, nullptr))
    {
        sweepName = m_Sweeps.GetUniqueName(sweepName, 1);
    }
    sweep->SetName(sweepName);
    return sweep;
}

void CDrivenSetup::AddSweep(CSolutionSweep* sweep)
{
    if (!sweep)
    {
        return;
    }
    sweep->SetSetup(this);
    m_Sweeps.AddSweep(sweep, nullptr);
}

void CDrivenSetup::RefreshSweeps(IOrvaneCommand* command)
{
    for (CSolutionSweep* sweep : m_Sweeps.GetSweeps())
    {
        if (auto* driven = dynamic_cast<CDrivenSweep*>(sweep))
        {
            if (command)
            {
                command->AddObjectToUndo(driven);
            }
            driven->SetInterpolationDefaults();
        }
    }
}

void CDrivenSetup::CopySweepsFrom(const CSolveSetup* other)
{
    const auto* driven = dynamic_cast<const CDrivenSetup*>(other);
    if (!BK_ASSERT_MSG(driven, "theSetup") || driven == this)
    {
        return;
    }
    for (const CSolutionSweep* sweep : driven->m_Sweeps.GetSweeps())
    {
        if (!dynamic_cast<const CFrequencySweep*>(sweep))
        {
            continue;
        }
        CSolutionSweep* copy = CreateSweep(AString());
        copy->CopySettingsFrom(sweep);
        AddSweep(copy);
    }
}

// --- solver hand-over ----------------------------------------------------------------------------

void CDrivenSetup::FillSolverSetup(CQuexSolverSolveSetup* solverSetup) const
{
    if (!BK_ASSERT(solverSetup))
    {
        return;
    }
    solverSetup->Name = GetName();
    solverSetup->SetupID = GetID();
    solverSetup->PercentRefinement = m_PercentRefinement;
    // A ports-only solve makes no adaptive pass; the setup keeps its own pass count.
    solverSetup->MaximumPasses = m_PortsOnly ? 0 : m_MaximumPasses;
    solverSetup->MaxTetIncrease = GetMaxTetIncrease();
    solverSetup->Frequency = m_Frequency.GetValue();
    solverSetup->PortAccuracy = m_PortAccuracy;
    solverSetup->PortMaxTri = GetPortMaxTri();
    solverSetup->PortMinTri = GetPortMinTri();
    solverSetup->UseABCOnPort = m_UseABCOnPort;
    solverSetup->BasisOrder = m_BasisOrder;
    solverSetup->UseIterativeSolver = m_UseIterativeSolver;
    solverSetup->IterativeResidual = m_IterativeResidual;
    solverSetup->SetDerivativeVariables(m_VariablesForDerivatives, m_VariableFlagsForDerivatives);
    solverSetup->SaveAnyFields = m_SaveAnyFields;
    solverSetup->SaveRadFieldsOnly = m_SaveRadFieldsOnly;
    for (const CSolutionSweep* sweep : m_Sweeps.GetSweeps())
    {
        if (!sweep->GetIsEnabled())
        {
            continue;
        }
        std::unique_ptr<CSolverSweep> solverSweep =
            CQuexSolverSolveSetup::CreateSolverSweep(dynamic_cast<const CFrequencySweep*>(sweep) == nullptr);
        sweep->FillSolverSweep(solverSweep.get());
        solverSetup->AppendSweep(std::move(solverSweep));
    }
    solverSetup->SetZephLink(m_ZephLink, m_ZephLinkOrigin[0], m_ZephLinkOrigin[1], m_ZephLinkOrigin[2],
                             m_ZephLinkOrigin[3], m_ZephLinkOrigin[4], m_ZephLinkOrigin[5]);
}

// --- commands ----------------------------------------------------------------------------------

void CDrivenSetup::PruneMatrixConvForPorts(CMatrixConvData* data, IOrvaneCommand* command,
                                           const OrvaneCommandInfo& boundaryInfo) const
{
    if (!data)
    {
        return;
    }
    IQuexSetupServices* services = GetServices();
    for (id::ID port : boundaryInfo.GetEditedElements())
    {
        const int modes = services ? services->GetPortModeCount(port) : -1;
        if (modes >= 0)
        {
            data->RemoveEntriesBeyondModes(port, modes, command);
        }
    }
    for (id::ID port : boundaryInfo.GetDeletedElements())
    {
        data->RemovePortEntries(port, command);
    }
    // Ports changed: the matrix is numbered afresh when it is next asked.
    data->InvalidateIndex();
}

bool CDrivenSetup::Update(IOrvaneCommand* command)
{
    if (!command)
    {
        return true;
    }
    // Domain edits (kind 49001) rebuild or renumber the matrix entries over the domains; the
    // domain command information is not available yet, so they are left alone here.
    const OrvaneCommandInfo* boundaryInfo = command->GetInfo(id::kBoundaryInfo);
    if (m_UseMatrixConv && boundaryInfo)
    {
        PruneMatrixConvForPorts(m_pMatrixConvData.get(), command, *boundaryInfo);
    }
    if (boundaryInfo || command->GetInfo(id::kSolveSetupInfo))
    {
        for (CSolutionSweep* sweep : m_Sweeps.GetSweeps())
        {
            sweep->Update(command);
        }
    }
    if (boundaryInfo)
    {
        for (CSolutionSweep* sweep : m_Sweeps.GetSweeps())
        {
            if (auto* driven = dynamic_cast<CDrivenSweep*>(sweep))
            {
                PruneMatrixConvForPorts(driven->GetMatrixConvData(), command, *boundaryInfo);
            }
        }
    }
    const OrvaneCommandInfo* designInfo = command->GetInfo(id::kDesignInfo);
    if (designInfo && designInfo->HasInfoType(1) &&
        GetDesignSolutionType() == solutiontype::kDrivenTerminal && m_UseMatrixConv)
    {
        command->AddObjectToUndo(this);
        SetUseMatrixConv(false);
        if (CSolveSetupCmdInfo* info = GetManager() ? GetManager()->GetOrCreateCommandInfo(command) : nullptr)
        {
            info->AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
            info->AddInfoSubType(OrvaneCommandInfo::kAdjusted);
            info->AddEditedElement(GetID());
        }
    }
    return CQuexSolveSetup::Update(command);
}
