#include "geometrycore/CGeometryEntityListOperation.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"

#include "basekit/cmd/IOrvaneCommand.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

CGeometryEntityListOperation::CGeometryEntityListOperation(id::ID objectID, CGeomOperationsManager* manager)
    : CGeometryDependencyObject(kOtherKind, objectID, kEntityList, manager, id::invalidID)
{
}

std::unique_ptr<COperationParameter> CGeometryEntityListOperation::CreateParameters() const
{
    const CGeometryManager* manager =
        GetOperationsManager() ? GetOperationsManager()->GetGeometryManager() : nullptr;
    return std::make_unique<CGeometryEntityListParameters>(manager, CGeometryEntityListParameters::kDummy);
}

CGeometryEntityListParameters* CGeometryEntityListOperation::GetListParameters() const
{
    auto* record = dynamic_cast<CGeometryEntityListParameters*>(
        const_cast<CGeometryEntityListOperation*>(this)->GetParameters());
    BK_ASSERT_MSG(record != nullptr, "entityListParams");
    return record;
}

void CGeometryEntityListOperation::SetNameWithoutUndo(const AString& name)
{
    m_Attributes.m_Name = name;
    if (GetOperationsManager())
    {
        GetOperationsManager()->AddName(name);
    }
}

void CGeometryEntityListOperation::SetName(const AString& name)
{
    if (GetID() == CGeomOperationsManager::kAllObjectsListID || !GetOperationsManager())
    {
        SetNameWithoutUndo(name);
        return;
    }
    const AString old = m_Attributes.m_Name;
    RecordAttributesForUndo();
    m_Attributes.m_Name = name;
    GetOperationsManager()->PushNameDeltaState(old, name);
}

void CGeometryEntityListOperation::RecordAttributesForUndo()
{
    const CGeometryManager* manager = GetOperationsManager()->GetGeometryManager();
    IOrvaneCommand* undo = manager ? manager->GetUndoMgr() : nullptr;
    BK_ASSERT_MSG(undo != nullptr, "m_undoMgr");
    CGeometryOrvaneCommandInfo* info = manager ? manager->GetCommandInfo() : nullptr;
    const id::ID listID = GetID();
    if (info && (info->IsNewObjectList(listID) || info->IsNewFaceList(listID)))
    {
        info->AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
        return;
    }
    if (undo)
    {
        undo->AddObjectToUndo(&m_Attributes);
    }
    if (info)
    {
        if (!info->IsEditedObjectList(listID) && !info->IsEditedFaceList(listID))
        {
            const CGeometryEntityListParameters* record = GetListParameters();
            BK_ASSERT_MSG(record != nullptr, "entListParams");
            if (record && record->GetEntityType() != CGeometryEntityListParameters::kFace)
            {
                info->AddEditedObjectList(listID);
            }
            else
            {
                info->AddEditedFaceList(listID);
            }
        }
        info->AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
    }
}

void CGeometryEntityListOperation::RecordParameterEdit(CGeometryOrvaneCommandInfo& info) const
{
    info.AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
    info.AddInfoSubType(OrvaneCommandInfo::kEdited);
    info.AddEditedOperation(GetID());
    const CGeometryEntityListParameters* record = GetListParameters();
    const int kind = record ? record->GetEntityType() : CGeometryEntityListParameters::kDummy;
    if (kind == CGeometryEntityListParameters::kFace)
    {
        info.AddEditedFaceList(GetID());
    }
    else if (kind == CGeometryEntityListParameters::kObject)
    {
        info.AddEditedObjectList(GetID());
    }
}

bool CGeometryEntityListOperation::ReplaceParameters(const COperationParameter& record)
{
    if (!record.Validate())
    {
        return false;
    }
    if (!GetParameters())
    {
        return InstallParameters(&record);
    }
    GetParameters()->CopyBase(record);
    return true;
}

io::ReadError CGeometryEntityListOperation::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += CGeometryDependencyObject::DoDataExchange(block, reading);
    if (reading)
    {
        io::CBlock* attributes = block.FindBlock("Attributes");
        if (!attributes)
        {
            result += io::kMissing;
            return result;
        }
        result += io::DoDataExchange(*attributes, true, "Name", m_Attributes.m_Name);
    }
    else
    {
        io::CBlock attributes("Attributes");
        result += io::DoDataExchange(attributes, false, "Name", m_Attributes.m_Name);
        block.AddBlock(std::move(attributes));
    }
    return result;
}
