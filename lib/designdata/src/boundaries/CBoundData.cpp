#include "designdata/boundaries/CBoundData.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/cmd/DatasetCommandInfo.h"
#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/Value.h"
#include "basekit/value/Variable.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/IGeometryManager.h"

#include <algorithm>
#include <set>

namespace
{

// Whether the command edited a design dataset that one of the values references.
bool CommandEditsReferencedDataset(IOrvaneCommand* command, const std::vector<Value*>& values)
{
    if (!command)
    {
        return false;
    }
    BK_ASSERT_MSG(command->GetInfo(id::kProjectDataset) == nullptr,
                  "command->GetInfo(kProjectDataset) == nullptr");
    const auto* info = dynamic_cast<const DatasetCommandInfo*>(command->GetInfo(id::kDesignDataset));
    if (!info)
    {
        return false;
    }
    DatasetReferenceMap used;
    for (const Value* v : values)
    {
        if (v)
        {
            v->GetReferencedDatasets(used);
        }
    }
    return !used.empty() && info->IsAnyDatasetEdited(used);
}

} // namespace

io::ReadError CBoundData::DoDataExchange(io::CBlock& block, bool reading)
{
    // "Active": written only when off, so a block without it means active (also when an
    // inactive record reads it again). Its read status does not count.
    if (reading)
    {
        bool active = true;
        io::DoDataExchange(block, true, "Active", active);
        m_Active = active;
    }
    else if (!m_Active)
    {
        io::DoDataExchange(block, false, "Active", m_Active);
    }

    if (!IsInScripting())
    {
        long parentID = m_ParentBndID;
        io::ReadError status = io::DoDataExchange(block, reading, "ParentBndID", parentID);
        if (status != io::kNoError)
        {
            RecordError(status);
        }
        else if (reading)
        {
            if (parentID < INT32_MIN || parentID > INT32_MAX)
            {
                RecordError(io::kBadValue);
            }
            else
            {
                m_ParentBndID = static_cast<id::ID>(parentID);
            }
        }
    }
    else if (reading)
    {
        AString parentName;
        io::ReadError status = io::DoDataExchange(block, true, "ParentBndID", parentName);
        if (status != io::kNoError)
        {
            RecordError(status);
        }
        if (!parentName.empty() && m_pBoundaryMgr)
        {
            if (CBoundary* parent = m_pBoundaryMgr->GetBoundaryByName(parentName))
            {
                m_ParentBndID = parent->GetID();
            }
        }
    }
    else if (id::IsValid(m_ParentBndID) && m_pBoundaryMgr)
    {
        if (CBoundary* parent = m_pBoundaryMgr->GetBoundaryByID(m_ParentBndID))
        {
            AString parentName = parent->GetName();
            io::DoDataExchange(block, false, "ParentBndID", parentName);
        }
    }
    return GetReadStatus();
}

bool CBoundData::CopyBaseFrom(const CBoundData& other)
{
    if (!BK_ASSERT_MSG(other.GetBoundaryType() == GetBoundaryType(), "same boundary kind"))
    {
        return false;
    }
    if (&other != this)
    {
        m_pBoundaryMgr = other.m_pBoundaryMgr;
        m_pBoundary = other.m_pBoundary;
        m_ParentBndID = other.m_ParentBndID;
        m_Active = other.m_Active;
    }
    return true;
}

bool CBoundData::UpdateFromCommand(IOrvaneCommand* command)
{
    std::vector<Value*> values;
    GetValues(values);
    if (!m_pBoundaryMgr || !m_pBoundaryMgr->AllowsCommandUpdates())
    {
        return false;
    }
    if (!CommandEditsReferencedDataset(command, values))
    {
        return false;
    }
    CBoundaryCmdInfo* info = m_pBoundaryMgr->GetBoundaryCmdInfo(command);
    if (!info)
    {
        return false;
    }
    info->AddInfoType(CommandAffectsSolution(command) ? OrvaneCommandInfo::kAffectsSolution
                                                      : OrvaneCommandInfo::kDoesNotAffectSolution);
    info->AddInfoSubType(OrvaneCommandInfo::kEdited);
    if (m_pBoundary)
    {
        info->AddEditedElement(m_pBoundary->GetID());
    }
    return true;
}

bool CBoundData::IsEntityTypeAllowed(int entityType) const
{
    std::vector<int> allowed;
    if (m_pBoundaryMgr)
    {
        m_pBoundaryMgr->GetAllowedEntityTypes(allowed);
    }
    else
    {
        allowed = {CEntityID::kBody, CEntityID::kFace};
    }
    return std::find(allowed.begin(), allowed.end(), entityType) != allowed.end();
}

bool CBoundData::ValidateAssignment(const CEntityIDList& entities, const VariableValues*, bool)
{
    // Messages are posted whatever the post flag: the assignment messages are the reason
    // a solve is refused.
    auto post = [this](const MessageCode& code)
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, code, true);
        }
    };

    if (!RequiresAssignment())
    {
        if (entities.GetCount() > 0)
        {
            post(ddmsg::kAssignmentNotAllowed);
            return false;
        }
        return true;
    }
    if (entities.IsEmpty())
    {
        post(ddmsg::kAssignmentEmpty);
        return false;
    }

    const IGeometryManager* geometry = m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr;
    bool result = true;
    bool missing = false;
    bool nonModel = false;
    for (const auto& entity : entities.GetEntities())
    {
        const int type = entity->GetEntityType();
        if (!IsEntityTypeAllowed(type))
        {
            PostEngineMessage(
                kErrorMessage, ddmsg::kEntityTypeNotAllowed,
                {m_pBoundary ? m_pBoundary->GetName() : AString(), CEntityID::GetEntityTypeName(type)});
            result = false;
            continue;
        }
        id::ID bodyID = id::invalidID;
        if (geometry)
        {
            if (type == CEntityID::kBody)
                bodyID = entity->GetID();
            else if (type == CEntityID::kFace)
                bodyID = geometry->GetBodyOfFace(entity->GetID());
            else if (type == CEntityID::kEdge)
                bodyID = geometry->GetBodyOfEdge(entity->GetID());
        }
        const IPart* part = (geometry && id::IsValid(bodyID)) ? geometry->FindPart(bodyID) : nullptr;
        if (!part)
        {
            missing = true;
        }
        else if (!part->IsModel())
        {
            nonModel = true;
        }
    }
    if (nonModel)
    {
        post(ddmsg::kAssignedToNonModel);
        result = false;
    }
    if (missing)
    {
        post(ddmsg::kAssignedEntityMissing);
        result = false;
    }
    return result;
}

AString CBoundData::GetTypeName() const
{
    return m_pBoundaryMgr ? m_pBoundaryMgr->GetBoundaryTypeName(GetBoundaryType()) : AString();
}

bool CBoundData::CheckValueUnits(const Value& value, int expectedUnitType, const MessageCode& code,
                                 bool post) const
{
    if (!value.IsValid() || value.GetValue() == 0.0 ||
        static_cast<int>(value.GetUnitType()) == expectedUnitType)
    {
        return true;
    }
    if (post && m_pBoundary)
    {
        m_pBoundary->AddBoundaryMessage(kWarningMessage, code, true);
    }
    return false;
}

double CBoundData::GetModelTolerance(const VariableValues* variation) const
{
    const IGeometryManager* geometry = m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr;
    return geometry ? geometry->GetModelTolerance(variation) : 1e-6;
}

IInterrogationManager* CBoundData::GetInterrogationManager(const VariableValues* variation) const
{
    const IGeometryManager* geometry = m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr;
    return geometry ? geometry->GetInterrogationManager(variation) : nullptr;
}

int CBoundData::GetReferencedVariables(std::vector<Variable*>& variables) const
{
    std::vector<Value*> values;
    const_cast<CBoundData*>(this)->GetValues(values);
    for (const Value* v : values)
    {
        if (!v)
        {
            continue;
        }
        std::vector<Variable*> used;
        v->GetReferencedVariables(used);
        for (Variable* var : used)
        {
            if (var && std::find(variables.begin(), variables.end(), var) == variables.end())
            {
                variables.push_back(var);
            }
        }
    }
    return 0;
}

void CBoundData::AppendReferencedVariables(std::vector<Variable*>& variables) const
{
    std::vector<Variable*> own;
    GetReferencedVariables(own);
    variables.insert(variables.end(), own.begin(), own.end());
}

bool ContainsVariableNamed(const std::vector<Variable*>& variables, const Variable* variable)
{
    if (!variable)
    {
        return false;
    }
    for (const Variable* v : variables)
    {
        if (v && v->GetName().CompareNoCase(variable->GetName()) == 0)
        {
            return true;
        }
    }
    return false;
}

bool CBoundData::ReferencesVariable(const Variable* variable) const
{
    std::vector<Variable*> used;
    if (variable)
    {
        GetReferencedVariables(used);
    }
    return ContainsVariableNamed(used, variable);
}

bool CBoundData::ReferencesVariableNamed(const AString& name) const
{
    return ReferencesVariable(Value::ResolveVariable(name));
}

bool CBoundData::ReferencesMaterial(const AString& materialName) const
{
    NameSet names;
    GetReferencedMaterials(names);
    return names.count(materialName) != 0;
}

bool CBoundData::IsActiveWithParent() const
{
    if (!m_Active)
    {
        return false;
    }
    std::set<id::ID> visited;
    if (m_pBoundary)
    {
        visited.insert(m_pBoundary->GetID());
    }
    id::ID parentID = m_ParentBndID;
    while (m_pBoundaryMgr && id::IsValid(parentID))
    {
        if (!BK_ASSERT_MSG(visited.insert(parentID).second, "parent chain has no cycle"))
        {
            return false;
        }
        const CBoundary* parent = m_pBoundaryMgr->GetBoundaryByID(parentID);
        const CBoundData* data = parent ? parent->GetBoundData() : nullptr;
        if (!data)
        {
            return true;
        }
        if (!data->GetActive())
        {
            return false;
        }
        // A parent that follows its own parent continues the chain; others end it with their
        // own answer.
        if (data->GetBoundaryType() != GetBoundaryType())
        {
            return data->IsActive();
        }
        parentID = data->GetParentBndID();
    }
    return true;
}
