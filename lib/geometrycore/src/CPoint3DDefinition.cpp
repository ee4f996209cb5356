#include "geometrycore/CPoint3DDefinition.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"

CPoint3DDefinition::CPoint3DDefinition(std::unique_ptr<CPointOperation> operation,
                                       CGeomOperationsManager* manager)
    : m_pManager(manager), m_Operation(std::move(operation))
{
    BK_ASSERT_MSG(m_Operation != nullptr, "m_operation");
}

id::ID CPoint3DDefinition::GetID() const
{
    return BK_ASSERT_MSG(m_Operation != nullptr, "m_operation") ? m_Operation->GetID() : id::invalidID;
}

void CPoint3DDefinition::RecordEdit()
{
    const CGeometryManager* geometry = m_pManager ? m_pManager->GetGeometryManager() : nullptr;
    IOrvaneCommand* undo = geometry ? geometry->GetUndoMgr() : nullptr;
    if (BK_ASSERT_MSG(undo != nullptr, "m_undoMgr"))
    {
        undo->AddObjectToUndo(&m_Attributes);
    }
    if (CGeometryOrvaneCommandInfo* info = geometry ? geometry->GetCommandInfo() : nullptr)
    {
        if (!info->IsEditedPoint(GetID()))
        {
            info->AddEditedPoint(GetID());
        }
        info->AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
    }
}

void CPoint3DDefinition::ApplyName(const AString& oldName, const AString& name)
{
    RecordEdit();
    m_Attributes.m_Name = name;
    if (m_pManager)
    {
        m_pManager->PushNameDeltaState(oldName, name);
    }
}

void CPoint3DDefinition::SetName(const AString& name)
{
    ApplyName(m_Attributes.m_Name, name);
}

void CPoint3DDefinition::Rename(const AString& name)
{
    ApplyName(AString(), name);
}

int CPoint3DDefinition::SetColorValue(int color)
{
    RecordEdit();
    const int previous = m_Attributes.m_Color;
    m_Attributes.m_Color = color & 0xFFFFFF;
    return previous;
}

bool CPoint3DDefinition::SetColor(int red, int green, int blue)
{
    RecordEdit();
    m_Attributes.SetColor(red, green, blue);
    return true;
}

bool CPoint3DDefinition::GetPosition(CPos3D& position) const
{
    const CGeometryManager* geometry = m_pManager ? m_pManager->GetGeometryManager() : nullptr;
    const CGeometryManagerInstance* main = geometry ? geometry->GetMainInstance() : nullptr;
    return BK_ASSERT_MSG(main != nullptr, "mgrInst") && m_Operation && main->FindPoint(GetID(), position);
}

io::ReadError CPoint3DDefinition::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    if (!reading)
    {
        io::CBlock attributes(CPlaneAttributes::GetItemName());
        result += m_Attributes.DoDataExchange(attributes, false);
        block.AddBlock(std::move(attributes));
        if (m_Operation)
        {
            io::CBlock operation(m_Operation->GetItemName());
            if (m_Operation->DoDataExchange(operation, false) != io::kNoError)
            {
                result += io::kBadEnum;
            }
            block.AddBlock(std::move(operation));
        }
        return result;
    }
    if (io::CBlock* attributes = block.FindBlock(CPlaneAttributes::GetItemName()))
    {
        result += m_Attributes.DoDataExchange(*attributes, true);
    }
    else
    {
        result += io::kMissing;
    }
    io::CBlock* operationBlock = block.FindBlock("Operation");
    if (!operationBlock)
    {
        result += io::kBadValue;
        return result;
    }
    AString typeName;
    operationBlock->Query("OperationType", typeName);
    if (!BK_ASSERT_MSG(typeName == "Point", "m_operation"))
    {
        result += io::kBadValue;
        return result;
    }
    auto operation = std::make_unique<CPointOperation>(id::invalidID, m_pManager, id::invalidID);
    result += operation->DoDataExchange(*operationBlock, true);
    m_Operation = std::move(operation);
    return result;
}

std::unique_ptr<CPoint3DDefinition> CPoint3DDefinition::ReadPointDefinition(CGeomOperationsManager* manager,
                                                                            io::CBlock& block,
                                                                            io::CReadError& result)
{
    auto definition = std::make_unique<CPoint3DDefinition>(manager);
    const io::ReadError read = definition->DoDataExchange(block, true);
    if (read == io::kBadValue)
    {
        result += io::kBadValue;
        return nullptr;
    }
    result += read;
    return definition;
}
