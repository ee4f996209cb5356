#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/DatasetDependencyCollector.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/Units.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/boundaries/CSolverBoundaryMgr.h"
#include "designdata/geometry/IGeometryManager.h"

#include <climits>

CBoundary::CBoundary(std::unique_ptr<CBoundData> data, std::unique_ptr<CEntityIDList> entities)
    : CAssignable(std::move(entities)), m_pBoundData(std::move(data))
{
    ReadUndoableFromStorage();
    if (m_pBoundData)
    {
        m_pBoundData->SetBoundary(this);
    }
}

CBoundary::CBoundary(const CBoundary& other)
    : MUndoableObject(other), io::CStreamio_block_object(other), CAssignable(other),
      m_ScriptData(other.m_ScriptData), m_ScriptAssignment(other.m_ScriptAssignment),
      m_pBoundData(other.m_pBoundData ? other.m_pBoundData->Clone() : nullptr)
{
    if (m_pBoundData)
    {
        m_pBoundData->SetBoundary(this);
    }
}

CBoundary::~CBoundary() = default;

MUndoableObject* CBoundary::Clone() const
{
    return new CBoundary(*this);
}

std::unique_ptr<CBoundary> CBoundary::CloneBoundary() const
{
    return std::unique_ptr<CBoundary>(new CBoundary(*this));
}

void CBoundary::Assign(const MUndoableObject* other)
{
    const auto* source = dynamic_cast<const CBoundary*>(other);
    if (!source || source == this)
    {
        return;
    }
    m_Name = source->m_Name;
    if (m_pBoundData && source->m_pBoundData)
    {
        m_pBoundData->CopyFrom(*source->m_pBoundData);
    }
    else if (source->m_pBoundData)
    {
        m_pBoundData = source->m_pBoundData->Clone();
    }
    m_pEntityList->Assign(*source->m_pEntityList);
    if (m_pBoundData)
    {
        m_pBoundData->SetBoundary(this);
    }
}

bool CBoundary::IsEqualForUndo(const MUndoableObject* other) const
{
    const auto* source = dynamic_cast<const CBoundary*>(other);
    if (!source || source->m_Name != m_Name || !source->m_pEntityList->IsEqual(*m_pEntityList))
    {
        return false;
    }
    if (!m_pBoundData || !source->m_pBoundData)
    {
        return !m_pBoundData && !source->m_pBoundData;
    }
    return m_pBoundData->IsEqual(*source->m_pBoundData);
}

void CBoundary::SetBoundData(std::unique_ptr<CBoundData> data)
{
    m_pBoundData = std::move(data);
    if (m_pBoundData)
    {
        m_pBoundData->SetBoundary(this);
    }
}

void CBoundary::AddBoundaryMessage(MessageSeverity severity, const MessageCode& code, bool keepCase) const
{
    AString singular;
    AString plural;
    if (CBoundaryMgr* mgr = GetBoundaryMgr())
    {
        mgr->GetKindWords(m_pBoundData->GetBoundaryType(), singular, plural);
    }
    else
    {
        singular = "Boundary";
    }
    if (!keepCase)
    {
        singular.MakeLower();
    }
    PostEngineMessage(severity, code, {singular, m_Name});
}

io::ReadError CBoundary::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    io::ReadError status = io::kNoError;

    if (!IsInScripting())
    {
        long boundaryID = m_ID;
        status = io::DoDataExchange(block, reading, "ID", boundaryID);
        if (status == io::kNoError && reading)
        {
            if (boundaryID < INT32_MIN || boundaryID > INT32_MAX)
                status = io::kBadValue;
            else
                m_ID = static_cast<id::ID>(boundaryID);
        }
        if (status != io::kNoError)
        {
            RecordError(status);
        }
        if (!reading)
        {
            AString typeName = m_pBoundData ? m_pBoundData->GetTypeName() : AString();
            io::DoDataExchange(block, false, "BoundType", typeName);
        }
        if (status < 0)
        {
            return status;
        }
    }

    // The assignment.
    io::ReadError assignmentStatus = io::kNoError;
    if (!IsInScripting() || m_ScriptAssignment)
    {
        if (!reading)
        {
            m_pEntityList->Write(block, IsInScripting());
        }
        else
        {
            auto entities = std::make_unique<CEntityIDList>();
            assignmentStatus = entities->Read(block, IsInScripting());
            if (IsInScripting() && assignmentStatus != io::kNoError)
            {
                // A scripted assignment that does not read leaves the previous one in place.
                AddBoundaryMessage(kErrorMessage, ddmsg::kScriptedAssignmentUnreadable, true);
            }
            else
            {
                SetEntityList(std::move(entities));
            }
        }
    }

    // The data's keys follow in the same block.
    if (m_pBoundData && (!IsInScripting() || m_ScriptData))
    {
        m_pBoundData->SetIsInScripting(IsInScripting());
        m_pBoundData->ClearReadStatus();
        io::ReadError dataStatus = m_pBoundData->DoDataExchange(block, reading);
        m_pBoundData->SetIsInScripting(false);
        if (dataStatus < 0)
        {
            RecordError(dataStatus);
            return GetReadStatus();
        }
    }
    return assignmentStatus;
}

bool CBoundary::ValidateName()
{
    CBoundaryMgr* mgr = GetBoundaryMgr();
    return mgr ? mgr->ValidateBoundaryName(m_Name, m_ID, true) : true;
}

bool CBoundary::ValidateAssignment(const VariableValues* variation, bool post, const CEntityIDList* entities)
{
    if (!m_pBoundData)
    {
        return true;
    }
    return m_pBoundData->ValidateAssignment(entities ? *entities : *m_pEntityList, variation, post);
}

bool CBoundary::Validate(const VariableValues* variation, bool post)
{
    const bool nameOK = ValidateName();
    CBoundaryMgr* mgr = GetBoundaryMgr();
    if (mgr)
    {
        OrvaneMessage message(kInfoMessage, ddmsg::kValidatingBoundary);
        AString text = GetEngineMessageManager()->GetFormattedMessageText(message);
        if (!mgr->PreValidateBoundary(m_pBoundData.get(), text))
        {
            return false;
        }
    }
    const bool modelOK = m_pBoundData ? m_pBoundData->ValidateForModel(variation, post) : true;
    const bool assignmentOK = ValidateAssignment(variation, post, nullptr);
    return nameOK && modelOK && assignmentOK;
}

void CBoundary::RemapIDs(const std::map<id::ID, id::ID>& entityMap,
                         const std::map<id::ID, id::ID>& boundaryMap)
{
    if (m_pBoundData)
    {
        m_pBoundData->RemapIDs(entityMap, boundaryMap);
    }
    m_pEntityList->RemapIDs(entityMap);
}

void CBoundary::GetValues(std::vector<Value*>& values)
{
    if (m_pBoundData)
    {
        m_pBoundData->GetValues(values);
    }
}

bool CBoundary::UpdateFromCommand(IOrvaneCommand* command)
{
    CBoundaryMgr* mgr = GetBoundaryMgr();
    const IGeometryManager* geometry = mgr ? mgr->GetGeometryMgr() : nullptr;
    const int countBefore = m_pEntityList->GetCount();

    if (command && m_pBoundData && command->GetInfo(id::kGeometryInfo) != nullptr)
    {
        bool recorded = false;
        bool changed = false;
        auto stands = [geometry](const CEntityID& entity)
        {
            const int type = entity.GetEntityType();
            id::ID bodyID = id::invalidID;
            if (type == CEntityID::kBody)
                bodyID = entity.GetID();
            else if (type == CEntityID::kFace)
                bodyID = geometry ? geometry->GetBodyOfFace(entity.GetID()) : id::invalidID;
            else if (type == CEntityID::kEdge)
                bodyID = geometry ? geometry->GetBodyOfEdge(entity.GetID()) : id::invalidID;
            else
                return true;
            const IPart* part = (geometry && id::IsValid(bodyID)) ? geometry->FindPart(bodyID) : nullptr;
            return part != nullptr && part->IsModel();
        };
        if (m_pBoundData->RequiresAssignment() && !m_pEntityList->IsEmpty())
        {
            for (int i = 0; i < m_pEntityList->GetCount();)
            {
                if (stands(m_pEntityList->Get(i)))
                {
                    ++i;
                    continue;
                }
                if (!recorded)
                {
                    command->AddObjectToUndo(this);
                    recorded = true;
                }
                m_pEntityList->RemoveAt(i);
                changed = true;
            }
        }
        if (m_pBoundData->CheckGeometryPositions(true))
        {
            if (!recorded)
            {
                command->AddObjectToUndo(this);
                recorded = true;
            }
            m_pBoundData->CheckGeometryPositions(false);
            changed = true;
        }
        CBoundaryCmdInfo* info = (changed && mgr) ? mgr->GetBoundaryCmdInfo(command) : nullptr;
        if (info)
        {
            info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
            if (!m_pBoundData->RequiresAssignment() || !m_pEntityList->IsEmpty())
            {
                info->AddInfoSubType(OrvaneCommandInfo::kEdited);
                info->AddEditedElement(m_ID);
                if (m_pEntityList->GetCount() != countBefore)
                {
                    info->AddAssignmentChanged(m_ID);
                    AddBoundaryMessage(kWarningMessage, ddmsg::kAssignmentChanged, true);
                }
            }
            else
            {
                info->AddInfoSubType(OrvaneCommandInfo::kDeleted);
                info->AddDeletedElement(m_ID);
                AddBoundaryMessage(kWarningMessage, ddmsg::kBoundaryDeletedWithAssignment, true);
            }
        }
    }
    if (m_pBoundData)
    {
        m_pBoundData->UpdateFromCommand(command);
    }
    return true;
}

void CBoundary::SetupSolverAssignable(CSolverAssignable* solverAssignable)
{
    CBoundaryMgr* mgr = GetBoundaryMgr();
    FillSolverAssignable(mgr ? mgr->GetGeometryMgr() : nullptr, solverAssignable);
    if (m_pBoundData)
    {
        m_pBoundData->SetupSolverBoundary(solverAssignable);
    }
    if (auto* solverBoundary = dynamic_cast<CSolverBoundary*>(solverAssignable))
    {
        solverBoundary->m_Active =
            (mgr && mgr->HasOwnActiveFlag(this) && m_pBoundData) ? m_pBoundData->IsActive() : true;
    }
}

double GetLengthUnitsPerMeter(int lengthUnit)
{
    switch (lengthUnit)
    {
    case Units::kNm:
        return 1e9;
    case Units::kUm:
        return 1e6;
    case Units::kMm:
        return 1000.0;
    case Units::kMeter:
        return 1.0;
    case Units::kCm:
        return 100.0;
    case Units::kFt:
        return 3.28083989;
    case Units::kIn:
        return 39.3700787;
    case Units::kMil:
        return 39370.0787;
    case Units::kUin:
        return 39370078.7;
    case Units::kKm:
        return 0.001;
    default:
        return 0.0;
    }
}

namespace
{

double DivideByPower(double value, int lengthUnit, int power)
{
    const double factor = GetLengthUnitsPerMeter(lengthUnit);
    if (factor == 0.0)
    {
        return 0.0;
    }
    double divisor = 1.0;
    for (int i = 0; i < power; ++i)
    {
        divisor *= factor;
    }
    return value / divisor;
}

} // namespace

double ConvertAreaToSI(double value, int lengthUnit)
{
    return DivideByPower(value, lengthUnit, 2);
}

double ConvertVolumeToSI(double value, int lengthUnit)
{
    return DivideByPower(value, lengthUnit, 3);
}

double ConvertFifthPowerToSI(double value, int lengthUnit)
{
    return DivideByPower(value, lengthUnit, 5);
}

void CBoundary::AppendReferencedDatasets(DatasetDependencyCollector& collector)
{
    std::vector<Value*> values;
    GetValues(values);
    for (const Value* v : values)
    {
        DatasetReferenceMap referenced;
        v->GetReferencedDatasets(referenced, true);
        for (const auto& [server, ids] : referenced)
        {
            collector.AddDatasets(server, ids);
        }
    }
}
