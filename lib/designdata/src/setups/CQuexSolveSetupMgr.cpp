#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/OrvaneMessage.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/IIncidentWaveExcitation.h"
#include "designdata/boundaries/IPortExcitationData.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CEigenSetup.h"
#include "designdata/setups/CQuexGlobalSetupData.h"
#include "designdata/setups/CQuexSolverSolveSetupMgr.h"
#include "designdata/setups/CTransientSetup.h"
#include "designdata/setups/EMSolveSetupCmdInfo.h"
#include "designdata/sweeps/CTransientSweep.h"

namespace
{
const char* const kDeltasKey = "VariableDeltasForDerivatives";

CSweepsContainer* SweepsOf(CSolveSetup* setup)
{
    auto* access = dynamic_cast<EMSolveSetupSweepsAccess*>(setup);
    return access ? access->GetSweeps() : nullptr;
}
} // namespace

// --- construction --------------------------------------------------------------------------------

CQuexSolveSetupMgr::CQuexSolveSetupMgr() : CSolveSetupMgr(id::kSolveSetupInfo)
{
    Construct();
}

CQuexSolveSetupMgr::CQuexSolveSetupMgr(int managerNumber, CQuexDesignDataMgr* designData,
                                       CGeometryManager* geometry, IMaterialDefinitionMgr* materials,
                                       CQuexBoundaryMgr* boundaries, EMOutputVariableHelper* outputVariables)
    : CSolveSetupMgr(managerNumber), m_pDesignDataMgr(designData), m_pGeometryMgr(geometry),
      m_pMaterialMgr(materials), m_pBoundaryMgr(boundaries), m_pOutputVariableHelper(outputVariables)
{
    Construct();
}

void CQuexSolveSetupMgr::Construct()
{
    auto global = std::make_unique<CQuexGlobalSetupData>();
    global->ReadUndoableFromStorage();
    SetGlobalSetupData(std::move(global));
    SetCharsToAllow(false, true, true, true, AString());
    SetMaxNameLength(30);
    AllowASCIICharsOnly();
    AddSetupType(kDrivenSetupType, "QuexDriven");
    AddSetupType(kEigenSetupType, "QuexEigen");
    AddSetupType(kTransientSetupType, "QuexTransient");
}

CQuexSolveSetupMgr::~CQuexSolveSetupMgr()
{
    // The setups reach this manager's services while they are destroyed; free them while the
    // derived part still exists.
    DeleteAllSetups();
}

int CQuexSolveSetupMgr::GetSolutionType() const
{
    return m_pDesignDataMgr ? m_pDesignDataMgr->GetSolutionType() : 0;
}

int CQuexSolveSetupMgr::GetSetupTypeForSolution() const
{
    const int solutionType = GetSolutionType();
    if (solutionType == solutiontype::kEigenmode)
    {
        return kEigenSetupType;
    }
    return solutiontype::IsTransientSolution(solutionType) ? kTransientSetupType : kDrivenSetupType;
}

CSolveSetup* CQuexSolveSetupMgr::AllocateSetup(int type)
{
    CSolveSetup* setup = nullptr;
    switch (type)
    {
    case kDrivenSetupType:
        setup = solutiontype::IsTransientSolution(GetSolutionType())
                    ? static_cast<CSolveSetup*>(new CTransientSetup())
                    : new CDrivenSetup();
        break;
    case kEigenSetupType:
        setup = new CEigenSetup();
        break;
    case kTransientSetupType:
        setup = new CTransientSetup();
        break;
    default:
        BK_ASSERT_MSG(false, "unknown setup type");
        return nullptr;
    }
    // A setup read from a block keeps the defaults of a new setup for every key the block
    // leaves out (the driven and eigenmode constructors leave their settings at zero).
    setup->SetDefaults();
    return setup;
}

CSolveSetupCmdInfo* CQuexSolveSetupMgr::CreateCommandInfo() const
{
    return new EMSolveSetupCmdInfo();
}

// --- services ------------------------------------------------------------------------------------

int CQuexSolveSetupMgr::GetPortModeCount(id::ID boundaryID) const
{
    const CBoundary* boundary = m_pBoundaryMgr ? m_pBoundaryMgr->GetBoundaryByID(boundaryID) : nullptr;
    const CBoundData* data = boundary ? boundary->GetBoundData() : nullptr;
    const auto* port = dynamic_cast<const IPortExcitationData*>(data);
    if (!data || !data->IsPort() || !port || !port->IsDrivenModal())
    {
        return -1;
    }
    return port->GetExcitationCount();
}

AString CQuexSolveSetupMgr::GetBoundaryName(id::ID boundaryID) const
{
    const CBoundary* boundary = m_pBoundaryMgr ? m_pBoundaryMgr->GetBoundaryByID(boundaryID) : nullptr;
    return boundary ? boundary->GetName() : AString();
}

id::ID CQuexSolveSetupMgr::FindBoundaryIDByName(const AString& name) const
{
    const CBoundary* boundary = m_pBoundaryMgr ? m_pBoundaryMgr->GetBoundaryByName(name) : nullptr;
    return boundary ? boundary->GetID() : id::invalidID;
}

std::vector<id::ID> CQuexSolveSetupMgr::GetPortBoundaryIDs() const
{
    std::vector<id::ID> ports;
    if (m_pBoundaryMgr)
    {
        for (const CBoundary* boundary : m_pBoundaryMgr->GetBoundaryList())
        {
            if (GetPortModeCount(boundary->GetID()) >= 0)
            {
                ports.push_back(boundary->GetID());
            }
        }
    }
    return ports;
}

void CQuexSolveSetupMgr::CollectBoundaryDataLinks(std::vector<DataLink*>& links) const
{
    (void)links;
}

// --- edits under a command -----------------------------------------------------------------------

CSolveSetupCmdInfo* CQuexSolveSetupMgr::PrepareSetupEdit(UpdateState& state, IOrvaneCommand* command,
                                                         MUndoableObject* object)
{
    if (!command)
    {
        return nullptr;
    }
    if (!state.listDelta)
    {
        state.listDelta.reset(CreateListDeltaState(true));
    }
    CSolveSetupCmdInfo* info = GetOrCreateCommandInfo(command);
    command->AddObjectToUndo(object);
    return info;
}

void CQuexSolveSetupMgr::DeleteSetupForCommand(UpdateState& state, IOrvaneCommand* command,
                                               CSolveSetup* setup)
{
    if (!setup)
    {
        return;
    }
    CSolveSetupCmdInfo* info = PrepareSetupEdit(state, command, setup);
    const id::ID setupID = setup->GetID();
    // Without a command there is nothing to undo with: the setup is deleted outright.
    if (!DeleteSetup(setup, state.listDelta.get()))
    {
        return;
    }
    if (info)
    {
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kDeleted);
        info->AddDeletedElement(setupID);
    }
}

void CQuexSolveSetupMgr::UpdateForSolutionType(UpdateState& state, IOrvaneCommand* command)
{
    const int expected = GetSetupTypeForSolution();
    const int solutionType = GetSolutionType();
    // Copy the list: deleting changes it.
    const std::vector<CSolveSetup*> setups(GetFirstSetup(), GetLastSetup());
    for (CSolveSetup* setup : setups)
    {
        if (!setup)
        {
            continue;
        }
        if (setup->GetSetupType() != expected)
        {
            DeleteSetupForCommand(state, command, setup);
            continue;
        }
        if (!solutiontype::IsTransientSolution(solutionType))
        {
            continue;
        }
        auto* transient = dynamic_cast<CTransientSetup*>(setup);
        CTransientSweep* sweep = transient ? transient->GetTransientSweep() : nullptr;
        if (!sweep)
        {
            continue;
        }
        CSolveSetupCmdInfo* info = PrepareSetupEdit(state, command, sweep);
        if (info)
        {
            info->AddInfoSubType(OrvaneCommandInfo::kEdited);
            info->AddEditedElement(setup->GetID());
        }
        if (solutionType == solutiontype::kTransientNetwork)
        {
            sweep->SetTransientNetwork(true);
        }
        else
        {
            sweep->SetTransientNetwork(false);
            sweep->GetSaveFieldsSettings().SaveFDRadFields = false;
        }
    }
}

void CQuexSolveSetupMgr::UpdateForRadiationBoundaries(UpdateState& state, IOrvaneCommand* command)
{
    std::vector<id::ID> radiation;
    m_pBoundaryMgr->GetBoundaryIDsOfType(radiation, boundarykind::kRadiation, false);
    if (!radiation.empty())
    {
        return;
    }
    for (auto it = GetFirstSetupForEdit(); it != GetLastSetupForEdit(); ++it)
    {
        CSolveSetup* setup = *it;
        CSweepsContainer* sweeps = SweepsOf(setup);
        if (!sweeps)
        {
            continue;
        }
        for (CSolutionSweep* s : sweeps->GetSweeps())
        {
            auto* sweep = dynamic_cast<CTransientSweep*>(s);
            if (!sweep)
            {
                continue;
            }
            TransientSaveFieldsSettings& save = sweep->GetSaveFieldsSettings();
            if (!save.SaveRadFields && !save.SaveFDRadFields)
            {
                continue;
            }
            CSolveSetupCmdInfo* info = PrepareSetupEdit(state, command, sweep);
            if (info)
            {
                info->AddInfoSubType(OrvaneCommandInfo::kEdited);
                info->AddEditedElement(setup->GetID());
            }
            // The sweep was registered for undo above, before this change.
            TransientSaveFieldsSettings& cleared = sweep->GetSaveFieldsSettings();
            cleared.SaveRadFields = false;
            cleared.SaveFDRadFields = false;
        }
    }
}

bool CQuexSolveSetupMgr::Update(IOrvaneCommand* command)
{
    if (command)
    {
        UpdateState state;
        const OrvaneCommandInfo* designInfo = command->GetInfo(id::kDesignInfo);
        if (designInfo && designInfo->HasInfoType(1))
        {
            UpdateForSolutionType(state, command);
        }
        if (solutiontype::IsTransientSolution(GetSolutionType()) && m_pBoundaryMgr &&
            command->GetInfo(id::kBoundaryInfo))
        {
            UpdateForRadiationBoundaries(state, command);
        }
        if (state.listDelta)
        {
            command->AddDeltaState(state.listDelta.release());
        }
    }
    return CSolveSetupMgr::Update(command);
}

// --- validation ----------------------------------------------------------------------------------

bool CQuexSolveSetupMgr::Validate(const VariableValues* values, IProgressMonitor* progress, int flags)
{
    bool result = CSolveSetupMgr::Validate(values, progress, flags);

    bool anyZephLink = false;
    std::vector<AString> domainSetups;
    std::vector<AString> fastSweepSetups;
    for (auto it = GetFirstSetup(); it != GetLastSetup(); ++it)
    {
        const auto* driven = dynamic_cast<const CDrivenSetup*>(*it);
        if (!driven)
        {
            continue;
        }
        anyZephLink = anyZephLink || driven->HasZephLink();
        if (driven->GetEnableSolverDomains())
        {
            domainSetups.push_back(driven->GetName());
        }
        if (driven->HasFastSweep())
        {
            fastSweepSetups.push_back(driven->GetName());
        }
    }

    if (m_pDesignDataMgr && m_pDesignDataMgr->HasAntennaArray() &&
        (!fastSweepSetups.empty() || !domainSetups.empty()))
    {
        for (const AString& name : fastSweepSetups)
        {
            PostEngineMessage(kErrorMessage, ddmsg::kArrayFastSweep, {name});
        }
        for (const AString& name : domainSetups)
        {
            PostEngineMessage(kErrorMessage, ddmsg::kArraySolverDomains, {name});
        }
        result = false;
    }

    if (anyZephLink)
    {
        std::vector<id::ID> radiation;
        if (m_pBoundaryMgr)
        {
            m_pBoundaryMgr->GetBoundaryIDsOfType(radiation, boundarykind::kRadiation, false);
        }
        if (radiation.empty())
        {
            PostEngineMessage(kErrorMessage, ddmsg::kLinkNeedsRadiation);
            result = false;
        }
        if (m_pBoundaryMgr && m_pBoundaryMgr->HasIncidentWaves())
        {
            PostEngineMessage(kErrorMessage, ddmsg::kLinkExcludesIncidentWave);
            result = false;
        }
        std::vector<DataLink*> links;
        CollectBoundaryDataLinks(links);
        if (!links.empty())
        {
            PostEngineMessage(kErrorMessage, ddmsg::kLinkExcludesBoundaryLinks);
            result = false;
        }
    }
    return result;
}

// --- block exchange ------------------------------------------------------------------------------

io::ReadError CQuexSolveSetupMgr::DoDataExchange(io::CBlock& block, bool reading)
{
    const io::ReadError result = CSolveSetupMgr::DoDataExchange(block, reading);
    if (reading)
    {
        const bool found = block.Found();
        m_VariableDeltasForDerivatives.clear();
        if (const io::CBlock_func* deltas = block.FindFunc(kDeltasKey))
        {
            deltas->QueryUnamedValues(m_VariableDeltasForDerivatives);
        }
        block.ResetFound(found);
    }
    else if (!m_VariableDeltasForDerivatives.empty())
    {
        io::CBlock_func& deltas = block.AddFunc(kDeltasKey);
        for (double delta : m_VariableDeltasForDerivatives)
        {
            deltas.AddValue(delta);
        }
    }
    return result;
}

// --- solver hand-over and collections ------------------------------------------------------------

void CQuexSolveSetupMgr::ExportSolverSetups(CQuexSolverSolveSetupMgr* solverMgr) const
{
    if (!BK_ASSERT(solverMgr))
    {
        return;
    }
    for (auto it = GetFirstSetup(); it != GetLastSetup(); ++it)
    {
        std::unique_ptr<CQuexSolverSolveSetup> solverSetup = solverMgr->NewSolverSetup();
        if (!solverSetup)
        {
            continue;
        }
        if (const auto* driven = dynamic_cast<const CDrivenSetup*>(*it))
        {
            driven->FillSolverSetup(solverSetup.get());
        }
        else if (const auto* eigen = dynamic_cast<const CEigenSetup*>(*it))
        {
            eigen->FillSolverSetup(solverSetup.get());
        }
        solverMgr->AddSolverSetup(std::move(solverSetup));
    }
}

void CQuexSolveSetupMgr::SetDerivativeVariableFlags(const std::vector<AString>& names,
                                                    const std::vector<int>& flags)
{
    for (auto it = GetFirstSetupForEdit(); it != GetLastSetupForEdit(); ++it)
    {
        if (auto* driven = dynamic_cast<CDrivenSetup*>(*it))
        {
            driven->SetVariableFlagsForDerivatives(names, flags);
        }
    }
}

void CQuexSolveSetupMgr::CollectLinkedSetupIDs(std::map<int, int>& ids) const
{
    ids.clear();
    for (auto it = GetFirstSetup(); it != GetLastSetup(); ++it)
    {
        const auto* setup = dynamic_cast<const CQuexSolveSetup*>(*it);
        if (setup && id::IsValid(setup->GetDependentOnSetup()))
        {
            ids.emplace(setup->GetID(), setup->GetDependentOnSetup());
        }
    }
}

void CQuexSolveSetupMgr::CollectDerivativeVariables(std::vector<AString>& names) const
{
    for (auto it = GetFirstSetup(); it != GetLastSetup(); ++it)
    {
        if (const auto* driven = dynamic_cast<const CDrivenSetup*>(*it))
        {
            const std::vector<AString>& own = driven->GetVariablesForDerivatives();
            names.insert(names.begin(), own.begin(), own.end());
        }
    }
}
