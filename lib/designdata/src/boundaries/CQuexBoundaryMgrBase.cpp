#include "designdata/boundaries/CQuexBoundaryMgrBase.h"
#include "designdata/design/SolutionTypes.h"

#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/terminals/CConductorLocator.h"
#include "designdata/terminals/CTerminalBookkeeper.h"
#include "designdata/terminals/CTerminalIdentifier.h"
#include "designdata/terminals/CTerminalValidator.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/io/DataExchange.h"
#include "basekit/material/CMaterialDefinitionMgr.h"
#include "basekit/value/Value.h"
#include "basekit/value/VariableValues.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CFiniteCondDataBase.h"
#include "designdata/boundaries/CLayeredImpDataBase.h"
#include "designdata/boundaries/CLumpedRLCDataBase.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/design/MaterialUtilities.h"
#include "designdata/geometry/IGeometryManager.h"

#include <algorithm>

#include <limits>

namespace
{
constexpr double kFaceBoxTolerance = 1e-6;
constexpr double kConductingImpedance = 3.142;
} // namespace

CQuexBoundaryMgrBase::CQuexBoundaryMgrBase(IGeometryManager* geometry, IMaterialDefinitionMgr* materials)
    : CBoundaryMgr(geometry, materials)
{
}

CQuexBoundaryMgrBase::~CQuexBoundaryMgrBase() = default;

io::ReadError CQuexBoundaryMgrBase::DoProductDataExchange(io::CBlock& block, bool reading)
{
    if (!reading)
    {
        if (!m_ReferenceConductors.empty())
        {
            io::CBlock_func& func = block.AddFunc("TerminalReferenceConductors");
            for (id::ID conductor : m_ReferenceConductors)
            {
                func.AddValue(static_cast<long long>(conductor));
            }
        }
        return io::kNoError;
    }
    const io::CBlock_func* func = block.FindFunc("TerminalReferenceConductors");
    if (!func)
    {
        return io::kNoError;
    }
    std::vector<long long> numbers;
    func->QueryUnamedValues(numbers);
    m_ReferenceConductors.clear();
    io::ReadError status = io::kNoError;
    for (long long n : numbers)
    {
        if (n < std::numeric_limits<id::ID>::min() || n > std::numeric_limits<id::ID>::max())
        {
            status = io::kBadValue;
            continue;
        }
        m_ReferenceConductors.push_back(static_cast<id::ID>(n));
    }
    if (numbers.size() != func->GetArgs().size())
    {
        status = io::kBadValue;
    }
    m_HasReferenceConductors = !m_ReferenceConductors.empty();
    return status;
}

// ------------------------------------------------------------------ conductors

bool CQuexBoundaryMgrBase::IsPartConductor(const IPart& part) const
{
    if (!part.IsModel())
    {
        return false;
    }
    AString name = part.GetMaterialName();
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    {
        name = name.substr(1, name.size() - 2);
    }
    if (name.empty() || !m_pMaterialMgr)
    {
        return false;
    }
    const CMaterial* material = m_pMaterialMgr->GetMaterial(name);
    if (!material || material->IsFerrite())
    {
        return false;
    }
    return IsConductingMaterial(material, GetConductorThreshold(), nullptr);
}

void CQuexBoundaryMgrBase::AddIntrinsicFrequency(VariableValues& values)
{
    values.AddVariableValue(Value::GetIntrinsicVariable(val::kIntrinsicFreq), Value(1e10, Units::kNoUnits));
}

bool CQuexBoundaryMgrBase::LocateConductors(IProgressMonitor* progress, int startPercent, int endPercent,
                                            const std::vector<const IPart*>& parts,
                                            std::vector<const IPart*>& solids,
                                            std::vector<const IPart*>& sheets)
{
    VariableValues frequency;
    AddIntrinsicFrequency(frequency);
    VariableValuesContext context(frequency);
    const int mid = static_cast<int>((endPercent - startPercent) * 0.5 + startPercent);
    if (!LocateConductingSheets(progress, startPercent, mid, parts, sheets))
    {
        return false;
    }
    return LocateConductingSolids(progress, mid, endPercent, parts, solids);
}

namespace
{
// The parts whose bodies the locator recorded, in the locator's order.
void AppendLocatedParts(const std::vector<ConductorRecord>& records, const std::vector<const IPart*>& parts,
                        std::vector<const IPart*>& out)
{
    for (const ConductorRecord& record : records)
    {
        auto it = std::find_if(parts.begin(), parts.end(),
                               [&](const IPart* part) { return part && part->GetID() == record.BodyID; });
        if (it != parts.end())
        {
            out.push_back(*it);
        }
    }
}
} // namespace

CConductorLocator CQuexBoundaryMgrBase::MakeConductorLocator()
{
    const IInterrogationManager* interrogation = m_pTerminalInterrogation;
    if (!interrogation && GetGeometryMgr())
    {
        interrogation = GetGeometryMgr()->GetInterrogationManager(nullptr);
    }
    const ITerminalModel* model =
        m_pTerminalModel ? m_pTerminalModel : dynamic_cast<const ITerminalModel*>(GetGeometryMgr());
    return CConductorLocator(*this, model, interrogation);
}

bool CQuexBoundaryMgrBase::LocateConductingSheets(IProgressMonitor* progress, int startPercent,
                                                  int endPercent, const std::vector<const IPart*>& parts,
                                                  std::vector<const IPart*>& sheets)
{
    std::vector<ConductorRecord> records;
    const bool completed =
        MakeConductorLocator().LocateConductingSheets(progress, startPercent, endPercent, parts, records);
    AppendLocatedParts(records, parts, sheets);
    return completed;
}

bool CQuexBoundaryMgrBase::LocateConductingSolids(IProgressMonitor* progress, int startPercent,
                                                  int endPercent, const std::vector<const IPart*>& parts,
                                                  std::vector<const IPart*>& solids)
{
    std::vector<ConductorRecord> records;
    const bool completed =
        MakeConductorLocator().LocateConductingSolids(progress, startPercent, endPercent, parts, records);
    AppendLocatedParts(records, parts, solids);
    return completed;
}

bool CQuexBoundaryMgrBase::LocateConductorsForPort(IProgressMonitor* progress, int startPercent,
                                                   int endPercent, const std::vector<const IPart*>& parts,
                                                   const std::vector<id::ID>&,
                                                   std::vector<const IPart*>& solids,
                                                   std::vector<const IPart*>& sheets)
{
    return LocateConductors(progress, startPercent, endPercent, parts, solids, sheets);
}

bool CQuexBoundaryMgrBase::AutoIdentifyTerminals(IOrvaneCommand* command, const VariableValues*,
                                                 IProgressMonitor* progress)
{
    if (!m_pTerminalModel)
    {
        return true;
    }
    CTerminalIdentifier identifier(*this, m_pTerminalModel, m_pTerminalInterrogation);
    std::vector<const IPart*> parts;
    std::vector<ConductorRecord> solids;
    std::vector<ConductorRecord> sheets;
    return identifier.AutoIdentifyTerminals(progress, command, parts, solids, sheets, true);
}

bool CQuexBoundaryMgrBase::IsTerminalOnPort(const CEntityIDList& entities, id::ID portID)
{
    const IInterrogationManager* interrogation = m_pTerminalInterrogation;
    if (!interrogation && GetGeometryMgr())
    {
        interrogation = GetGeometryMgr()->GetInterrogationManager(nullptr);
    }
    return CTerminalBookkeeper(*this, m_pTerminalModel, interrogation).AreEntitiesOnPort(&entities, portID);
}

bool CQuexBoundaryMgrBase::ValidateTerminals(const VariableValues* variation)
{
    if (!m_pTerminalModel)
    {
        return true;
    }
    return CTerminalValidator(*this, m_pTerminalModel, m_pTerminalInterrogation).ValidateTerminals(variation);
}

bool CQuexBoundaryMgrBase::UpdateFromCommand(IOrvaneCommand* command)
{
    const bool result = CBoundaryMgr::UpdateFromCommand(command);
    const CQuexDesignDataMgr* design = GetDesignDataMgr();
    const int solutionType = design ? design->GetSolutionType() : 0;
    // Terminals exist in "DrivenTerminal" (1), "Transient Network" (3) and "Transient" (4).
    if (m_pTerminalModel &&
        (solutionType == solutiontype::kDrivenTerminal || solutiontype::IsTransientSolution(solutionType)))
    {
        CTerminalBookkeeper(*this, m_pTerminalModel, m_pTerminalInterrogation)
            .UpdateTerminalsAfterCommand(command);
    }
    return result;
}

CBoundary* CQuexBoundaryMgrBase::CreateTerminal(IOrvaneCommand*, id::ID, const AString&)
{
    return nullptr;
}

std::unique_ptr<CTerminalDataBase> CQuexBoundaryMgrBase::NewTerminalData() const
{
    return std::make_unique<CTerminalDataBase>();
}

bool CQuexBoundaryMgrBase::IsConductingBoundary(id::ID boundaryID) const
{
    const CBoundary* boundary = GetBoundaryByID(boundaryID);
    CBoundData* data = boundary ? boundary->GetBoundData() : nullptr;
    if (!data)
    {
        return false;
    }
    if (IsKindConducting(data->GetBoundaryType()))
    {
        return true;
    }
    if (const auto* fc = dynamic_cast<const CFiniteCondDataBase*>(data))
    {
        return fc->GetConductivity().GetValue() >= GetConductorThreshold();
    }
    if (const auto* rlc = dynamic_cast<const CLumpedRLCDataBase*>(data))
    {
        return rlc->GetUseResist() && rlc->GetResistance().GetValue() < kConductingImpedance;
    }
    if (auto* layered = dynamic_cast<CLayeredImpDataBase*>(data))
    {
        if (layered->GetNumLayers() == 0)
        {
            return false;
        }
        Value resistance(0.0, Units::kNoUnits);
        Value reactance(0.0, Units::kNoUnits);
        layered->ComputeSurfaceImpedance(resistance, reactance, "10.0ghz");
        return resistance.GetValue() < kConductingImpedance;
    }
    return false;
}

bool CQuexBoundaryMgrBase::FaceBoxesMeet(const FaceBox& a, const FaceBox& b)
{
    const double aLow[3] = {a.Low.x, a.Low.y, a.Low.z};
    const double aHigh[3] = {a.High.x, a.High.y, a.High.z};
    const double bLow[3] = {b.Low.x, b.Low.y, b.Low.z};
    const double bHigh[3] = {b.High.x, b.High.y, b.High.z};
    for (int i = 0; i < 3; ++i)
    {
        if (aLow[i] - bHigh[i] > kFaceBoxTolerance || bLow[i] - kFaceBoxTolerance > aHigh[i])
        {
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ ports and terminals

void CQuexBoundaryMgrBase::GetPortIDs(std::vector<id::ID>& ids) const
{
    ids.clear();
    const int lumped = GetLumpedPortType();
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const CBoundary* b : m_BoundaryList)
        {
            const CBoundData* data = b->GetBoundData();
            if (data && data->IsPort() && ((data->GetBoundaryType() == lumped) == (pass == 0)))
            {
                ids.push_back(b->GetID());
            }
        }
    }
}

void CQuexBoundaryMgrBase::GetTerminalIDs(std::vector<id::ID>& ids) const
{
    ids.clear();
    GetBoundaryIDsOfType(ids, GetTerminalType(), false);
}

CQxPortBase* CQuexBoundaryMgrBase::GetPortData(id::ID boundaryID) const
{
    const CBoundary* b = GetBoundaryByID(boundaryID);
    return b ? dynamic_cast<CQxPortBase*>(b->GetBoundData()) : nullptr;
}

CTerminalDataBase* CQuexBoundaryMgrBase::GetTerminalData(id::ID boundaryID) const
{
    const CBoundary* b = GetBoundaryByID(boundaryID);
    return b ? dynamic_cast<CTerminalDataBase*>(b->GetBoundData()) : nullptr;
}

void CQuexBoundaryMgrBase::RecordEditedBoundary(IOrvaneCommand* command, CBoundary* boundary) const
{
    if (!command || !boundary)
    {
        return;
    }
    command->AddObjectToUndo(boundary);
    if (CBoundaryCmdInfo* info = GetBoundaryCmdInfo(command))
    {
        info->AddEditedElement(boundary->GetID());
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kEdited);
    }
}

bool CQuexBoundaryMgrBase::AttachTerminalToPort(IOrvaneCommand* command, id::ID portID, id::ID terminalID,
                                                int index)
{
    CBoundary* port = GetBoundaryByID(portID);
    CBoundary* terminal = GetBoundaryByID(terminalID);
    auto* portData = port ? dynamic_cast<CQxPortBase*>(port->GetBoundData()) : nullptr;
    auto* terminalData = terminal ? dynamic_cast<CTerminalDataBase*>(terminal->GetBoundData()) : nullptr;
    if (!portData || !terminalData)
    {
        return false;
    }
    if (index != -1 && (index < 0 || static_cast<size_t>(index) >= portData->GetTerminalRecords().size()))
    {
        return false;
    }
    RecordEditedBoundary(command, port);
    RecordEditedBoundary(command, terminal);
    terminalData->SetParentBndID(portID);
    portData->SetTerminalID(terminalID, index);
    return true;
}

bool CQuexBoundaryMgrBase::AttachTerminalsToPort(IOrvaneCommand* command, id::ID portID,
                                                 const std::vector<id::ID>& terminalIDs)
{
    if (terminalIDs.empty())
    {
        return true;
    }
    CBoundary* port = GetBoundaryByID(portID);
    auto* portData = port ? dynamic_cast<CQxPortBase*>(port->GetBoundData()) : nullptr;
    if (!portData)
    {
        return false;
    }
    // Every identifier is checked before anything changes.
    std::vector<CBoundary*> terminals;
    for (id::ID terminalID : terminalIDs)
    {
        CBoundary* terminal = GetBoundaryByID(terminalID);
        if (!terminal || !dynamic_cast<CTerminalDataBase*>(terminal->GetBoundData()))
        {
            return false;
        }
        terminals.push_back(terminal);
    }
    RecordEditedBoundary(command, port);
    for (CBoundary* terminal : terminals)
    {
        RecordEditedBoundary(command, terminal);
        terminal->GetBoundData()->SetParentBndID(portID);
        portData->SetTerminalID(terminal->GetID(), -1);
    }
    return true;
}

bool CQuexBoundaryMgrBase::PortListsTerminal(id::ID portID, id::ID terminalID) const
{
    const CQxPortBase* portData = GetPortData(portID);
    return portData && portData->HasTerminal(terminalID);
}

AString CQuexBoundaryMgrBase::GetSortName(const CBoundary* boundary) const
{
    if (!boundary)
    {
        return AString();
    }
    const CBoundData* data = boundary->GetBoundData();
    if (data && data->GetBoundaryType() == GetTerminalType())
    {
        // The parent identifier comes from the design block: used only when it names a port.
        const CBoundary* port = GetBoundaryByID(data->GetParentBndID());
        if (port && port->GetBoundData() && port->GetBoundData()->IsPort())
        {
            return AString::Fmt("%s:%s", port->GetName(), boundary->GetName());
        }
    }
    return boundary->GetName();
}
