#include "designdata/setups/CDrivenSetup.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/SolutionTypes.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/sweeps/CDrivenSweep.h"
#include "designdata/sweeps/CFrequencySweep.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/setups/CQuexSolverSolveSetup.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "designdata/design/ValueUsesIntrinsicVariables.h"
#include "setupregistry/CSolveSetupCmdInfo.h"

#include <algorithm>

namespace
{
const char* const kOriginKeys[6] = {"ZephLinkOriginX",   "ZephLinkOriginY",     "ZephLinkOriginZ",
                                    "ZephLinkOriginPhi", "ZephLinkOriginTheta", "ZephLinkOriginPsi"};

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

void PostThroughManager(MessageSeverity severity, const MessageCode& code, const std::vector<AString>& args = {})
{
    OrvaneMessage message(severity, code);
    for (size_t i = 0; i < args.size(); ++i)
    {
        message.AddArg(args[i], static_cast<int>(i));
    }
    GetEngineMessageManager()->AddOrvaneMessage(message);
}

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

// Removes the entries for which drop answers true; registers owner for undo first.
template <class Pred>
bool RemoveEntries(CMatrixConvData& data, MUndoableObject* owner, IOrvaneCommand* command, Pred drop)
{
    std::vector<CMatrixConvEntry>& entries = data.GetEntries();
    if (std::none_of(entries.begin(), entries.end(), drop))
    {
        return false;
    }
    if (command && owner)
    {
        command->AddObjectToUndo(owner);
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(), drop), entries.end());
    return true;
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
    m_PortMinTri = driven->GetPortMinTri();
    m_PortMaxTri = driven->GetPortMaxTri();
    m_UseABCOnPort = driven->m_UseABCOnPort;
    m_SaveRadFieldsOnly = driven->m_SaveRadFieldsOnly;
    m_SaveAnyFields = driven->m_SaveAnyFields;
    m_UseMaxTetIncrease = driven->m_UseMaxTetIncrease;
    m_MaxTetIncrease = driven->GetMaxTetIncrease();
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

bool CDrivenSetup::SetPortsOnly(bool portsOnly, bool refresh)
{
    const bool changed = portsOnly != m_PortsOnly;
    m_PortsOnly = portsOnly;
    if (refresh && changed)
    {
        for (CSolutionSweep* sweep : m_Sweeps.GetSweeps())
        {
            if (auto* driven = dynamic_cast<CDrivenSweep*>(sweep))
            {
                driven->SetInterpolationDefaults();
            }
        }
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

int CDrivenSetup::ExchangeSweeps(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (reading)
    {
        io::CBlock* sweeps = block.FindBlock("Sweeps");
        if (!sweeps)
        {
            block.ResetFound();
            return io::kNotMade;
        }
        m_Sweeps.ResetNextUniqueID(*sweeps);
        return ReadSweeps(*sweeps);
    }
    io::CBlock sweeps("Sweeps");
    m_Sweeps.WriteNextUniqueID(sweeps);
    if (!WriteSweeps(sweeps))
    {
        return io::kBadValue;
    }
    block.AddBlock(std::move(sweeps));
    return io::kNoError;
}

int CDrivenSetup::ReadSweeps(io::CBlock& sweepsBlock)
{
    int answer = io::kNoError;
    for (io::CBlock_item& item : sweepsBlock)
    {
        io::CBlock* sub = item.AsBlock();
        if (!sub)
        {
            continue;
        }
        AString solver; // old key, not used
        io::DoDataExchange(*sub, true, "Solver", solver);
        CSolutionSweep* sweep = CreateSweep(sub->GetName());
        const int result = sweep->DoDataExchange(*sub, true);
        if (result < 0)
        {
            delete sweep;
            return result;
        }
        if (CSolutionSweep* existing = m_Sweeps.GetSweep(sweep->GetName()))
        {
            existing->CopyFrom(sweep);
            delete sweep;
        }
        else
        {
            AddSweep(sweep);
        }
        if (result != io::kNoError)
        {
            answer = result;
        }
    }
    return answer;
}

bool CDrivenSetup::WriteSweeps(io::CBlock& sweepsBlock) const
{
    for (CSolutionSweep* sweep : m_Sweeps.GetSweeps())
    {
        io::CBlock sub(sweep->GetName());
        sweep->SetIsInScripting(IsInScripting());
        sweep->DoDataExchange(sub, false);
        sweepsBlock.AddBlock(std::move(sub));
    }
    return true;
}

// --- block exchange ----------------------------------------------------------------------------

io::ReadError CDrivenSetup::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    io::CReadError result;
    auto finish = [&]()
    {
        ClearReadStatus();
        RecordError(result);
        return result.Get();
    };

    // Platform keys.
    const io::ReadError platform = CSolveSetup::DoDataExchange(block, reading);
    result += platform;
    if (platform < 0)
    {
        return finish();
    }
    // Frequency and the convergence targets of the design.
    result += io::DoDataExchange(block, reading, "Frequency", m_Frequency);
    const bool ports = HasPorts();
    if (ports || IsFssIncidentWaveSetup())
    {
        if (ports)
        {
            result += io::DoDataExchange(block, reading, "PortsOnly", m_PortsOnly);
        }
        result += io::DoDataExchange(block, reading, "MaxDeltaS", m_MaxDeltaS);
        bool useMatrixConv = m_UseMatrixConv;
        result += io::DoDataExchange(block, reading, "UseMatrixConv", useMatrixConv);
        SetUseMatrixConv(useMatrixConv);
        if (m_UseMatrixConv)
        {
            ExchangeMatrixConv(block, reading, result);
        }
    }
    else
    {
        result += io::DoDataExchange(block, reading, "MaxDeltaE", m_MaxDeltaE);
    }
    // Adaptive group.
    const io::ReadError adaptive = ExchangeAdaptiveGroup(block, reading);
    result += adaptive;
    if (adaptive < 0)
    {
        return finish();
    }
    if (m_PortsOnly)
    {
        m_MaximumPasses = 0;
    }
    // EM and product groups.
    ClearReadStatus();
    result += ExchangeEMGroup(block, reading);
    const io::ReadError product = ExchangeQuexGroup(block, reading);
    result += product;
    if (product < 0)
    {
        return finish();
    }
    // Port options.
    if (ports)
    {
        result += io::DoDataExchange(block, reading, "PortAccuracy", m_PortAccuracy);
        const io::ReadError abc = io::DoDataExchange(block, reading, "UseABCOnPort", m_UseABCOnPort);
        if (!reading)
        {
            result += abc;
        }
        result += io::DoDataExchange(block, reading, "SetPortMinMaxTri", m_SetPortMinMaxTri);
        if (m_SetPortMinMaxTri || !IsInScripting())
        {
            result += io::DoDataExchange(block, reading, "PortMinTri", m_PortMinTri);
            result += io::DoDataExchange(block, reading, "PortMaxTri", m_PortMaxTri);
        }
    }
    // Solver domains and field saving.
    const io::ReadError domains =
        io::DoDataExchange(block, reading, "EnableSolverDomains", m_EnableSolverDomains);
    if (!reading)
    {
        result += domains;
    }
    io::DoDataExchange(block, reading, "SaveRadFieldsOnly", m_SaveRadFieldsOnly);
    io::DoDataExchange(block, reading, "SaveAnyFields", m_SaveAnyFields);
    // Old thermal feedback switch: read only; an absent old key is no error. The design
    // settings it used to switch on are not reachable from the setup yet.
    if (reading)
    {
        bool thermalFeedback = false;
        const io::ReadError thermal = io::DoDataExchange(block, true, "ThermalFeedback", thermalFeedback);
        if (thermal != io::kMissing)
        {
            result += thermal;
        }
    }
    // Integral-equation link, output-variable expressions, derivatives, import refinement.
    ExchangeZephLink(block, reading, result);
    m_ExpressionCache.Exchange(block, reading, IsInScripting(), GetScriptHelper());
    ExchangeDerivatives(block, reading);
    io::DoDataExchange(block, reading, "NoAdditionalRefinementOnImport", m_NoAdditionalRefinementOnImport);
    block.ResetFound();
    // Scripting stops before the sweeps; then the sweeps.
    if (IsInScripting())
    {
        return finish();
    }
    const int sweeps = ExchangeSweeps(block, reading);
    if (sweeps < 0)
    {
        result += sweeps;
        return finish();
    }
    // Derivatives of the last pass only.
    const io::ReadError lastPass =
        io::DoDataExchange(block, reading, "DerivativesOnlyForLastPass", m_DerivativesOnlyForLastPass);
    if (!reading)
    {
        result += lastPass;
    }
    block.ResetFound();
    return finish();
}

void CDrivenSetup::ExchangeMatrixConv(io::CBlock& block, bool reading, io::CReadError& result)
{
    CMatrixConvData& data = *m_pMatrixConvData;
    data.SetIsInScripting(IsInScripting());
    if (reading)
    {
        io::CBlock* sub = block.FindBlock(data.GetItemName());
        if (!sub)
        {
            sub = block.FindBlock("InterpolationBasisConvergence");
        }
        block.ResetFound();
        result += sub ? data.DoDataExchange(*sub, true) : io::kMissing;
    }
    else
    {
        io::CBlock sub(data.GetItemName());
        result += data.DoDataExchange(sub, false);
        block.AddBlock(std::move(sub));
    }
    data.SetIsInScripting(false);
}

void CDrivenSetup::ExchangeZephLink(io::CBlock& block, bool reading, io::CReadError& result)
{
    io::CBlock written("ZephLink");
    io::CBlock* sub = &written;
    if (reading)
    {
        sub = block.FindBlock("ZephLink");
        block.ResetFound();
        m_ZephLink = sub != nullptr;
    }
    if (!m_ZephLink)
    {
        return;
    }
    result += m_ZephLinkDataLink.DoDataExchange(*sub, reading, nullptr, IsInScripting());
    for (int i = 0; i < 6; ++i)
    {
        result += io::DoDataExchange(*sub, reading, kOriginKeys[i], m_ZephLinkOrigin[i]);
    }
    result += io::DoDataExchange(*sub, reading, "TwoWayLinkConvDeltaForQuex", m_TwoWayLinkConvDeltaForQuex);
    result += io::DoDataExchange(*sub, reading, "TwoWayLinkConvDeltaForZeph", m_TwoWayLinkConvDeltaForZeph);
    result += io::DoDataExchange(*sub, reading, "TwoWayLinkMaxNumIterations", m_TwoWayLinkMaxNumIterations);
    if (!reading)
    {
        block.AddBlock(std::move(written));
    }
}

void CDrivenSetup::ExchangeDerivatives(io::CBlock& block, bool reading)
{
    if (reading)
    {
        m_VariablesForDerivatives.clear();
        m_VariableFlagsForDerivatives.clear();
        if (const io::CBlock_func* names = block.FindFunc("VariablesForDerivatives"))
        {
            names->QueryUnamedValues(m_VariablesForDerivatives);
        }
        if (const io::CBlock_func* flags = block.FindFunc("VariableFlagsForDerivatives"))
        {
            flags->QueryUnamedValues(m_VariableFlagsForDerivatives);
        }
        block.ResetFound();
        return;
    }
    if (m_VariablesForDerivatives.empty())
    {
        return;
    }
    io::CBlock_func& names = block.AddFunc("VariablesForDerivatives");
    for (const AString& name : m_VariablesForDerivatives)
    {
        names.AddValue(name);
    }
    if (!m_VariableFlagsForDerivatives.empty())
    {
        io::CBlock_func& flags = block.AddFunc("VariableFlagsForDerivatives");
        for (int flag : m_VariableFlagsForDerivatives)
        {
            flags.AddValue(flag);
        }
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
        PostThroughManager(kErrorMessage, ddmsg::kLinkNoSourceDesignThroughManager);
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
            PostThroughManager(kErrorMessage, ddmsg::kLinkOriginDependsOnVariable, {GetName(), intrinsics.front()});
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
        PostThroughManager(kWarningMessage, ddmsg::kLinkOriginUnits);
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

// --- commands ----------------------------------------------------------------------------------

void CDrivenSetup::PruneMatrixConvForPorts(CMatrixConvData* data, MUndoableObject* owner,
                                           IOrvaneCommand* command,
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
        if (modes < 0)
        {
            continue;
        }
        RemoveEntries(*data, owner, command,
                      [&](const CMatrixConvEntry& e) {
                          return (e.RowPort == port && e.RowMode >= modes) ||
                                 (e.ColPort == port && e.ColMode >= modes);
                      });
    }
    // A whole-matrix selection names no port and keeps nothing to remove.
    if (data->m_AllEntries)
    {
        return;
    }
    for (id::ID port : boundaryInfo.GetDeletedElements())
    {
        RemoveEntries(*data, owner, command,
                      [&](const CMatrixConvEntry& e) { return e.RowPort == port || e.ColPort == port; });
    }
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
        PruneMatrixConvForPorts(m_pMatrixConvData.get(), this, command, *boundaryInfo);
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
                PruneMatrixConvForPorts(driven->GetMatrixConvData(), driven, command, *boundaryInfo);
            }
        }
    }
    const OrvaneCommandInfo* designInfo = command->GetInfo(id::kDesignInfo);
    if (designInfo && designInfo->HasInfoType(1) && GetDesignSolutionType() == solutiontype::kDrivenTerminal && m_UseMatrixConv)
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
    CQuexSolveSetup::Update(command);
    return true;
}
