#include "geometrycore/CGeometryOperation.h"

#include "geometrycore/CBoxOperation.h"
#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryEntityListOperation.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/COperationEvaluationContext.h"
#include "geometrycore/GeometryMessages.h"
#include "halvex/NativeKernel.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

namespace
{

// The undoable change of an operation's suppression flag.
class CSuppressDeltaState : public OrvaneDeltaState
{
public:
    CSuppressDeltaState(bool& flag, bool value) : OrvaneDeltaState(false), m_Flag(flag), m_Value(value) {}
    void UndoIt() override
    {
        OrvaneDeltaState::UndoIt();
        m_Flag = !m_Value;
    }
    void RedoIt() override
    {
        OrvaneDeltaState::RedoIt();
        m_Flag = m_Value;
    }

private:
    bool& m_Flag;
    bool m_Value;
};

} // namespace

CGeometryOperation::CGeometryOperation(id::ID objectID, OperationType type, CGeomOperationsManager* manager,
                                       id::ID csID)
    : CGeometryDependencyObject(kPrimitiveKind, objectID, type, manager, csID)
{
}

CGeometryOperation::~CGeometryOperation() = default;

bool CGeometryOperation::SetSuppressed(bool suppressed)
{
    IOrvaneCommand* undo = GetUndoManager();
    if (suppressed == m_Suppressed || !undo)
    {
        return false;
    }
    auto state = std::make_unique<CSuppressDeltaState>(m_Suppressed, suppressed);
    state->RedoIt();
    undo->AddDeltaState(std::move(state));
    GetOperationsManager()->UpdateAfterObjectChange(*this, true);
    return true;
}

std::vector<id::ID> CGeometryOperation::GetParentIDs() const
{
    std::vector<id::ID> ids;
    for (const DependencyObject* parent : GetParents())
    {
        if (const auto* geom = dynamic_cast<const CGeometryDependencyObject*>(parent))
        {
            ids.push_back(geom->GetID());
        }
    }
    return ids;
}

bool CGeometryOperation::SetParentIDs(const std::vector<id::ID>& parents)
{
    RemoveAllParents();
    bool linked = true;
    for (id::ID parentID : parents)
    {
        if (CGeometryDependencyObject* parent = GetOperationsManager()->FindDependencyObject(parentID))
        {
            linked = AddParent(parent) && linked;
        }
    }
    return linked;
}

bool CGeometryOperation::IsInputAvailable(COperationEvaluationContext& context) const
{
    return context.GetInstance() && context.GetInstance()->FindBody(GetID()) != nullptr;
}

const IEditableBody* CGeometryOperation::Evaluate(const COperationParameter* record,
                                                  COperationEvaluationContext* context)
{
    if (record)
    {
        if (!InstallParameters(record))
        {
            return nullptr;
        }
    }
    CGeometryManagerInstance* main = GetOperationsManager()->GetGeometryManager()->GetMainInstance();
    if (!context && !main)
    {
        return nullptr;
    }
    COperationEvaluationContext own(main, false, false, true, true);
    COperationEvaluationContext& used = context ? *context : own;
    if (!EvaluateInContext(used))
    {
        return nullptr;
    }
    return used.GetInstance()->FindBody(GetID());
}

bool CGeometryOperation::EvaluateInContext(COperationEvaluationContext& context)
{
    CGeometryManagerInstance* instance = context.GetInstance();
    if (!BK_ASSERT(instance != nullptr))
    {
        return false;
    }
    IEditableBody* body = m_Suppressed ? nullptr : CreateBody(context);
    if (!body)
    {
        if (context.ReportsFailures())
        {
            geommsg::Post(kErrorMessage, geommsg::kOperationMadeNoBody, geommsg::kNoHelp,
                          {GetOperationCommandName(GetOperationType())});
        }
        return false;
    }
    // A body built again takes the IDs its identity holds; a new body gets new ones.
    if (m_Identity && !m_Identity->IsEmpty() && !m_Identity->ApplyIDsAndClearNames(*body))
    {
        // Another topology: IDs that are missing are drawn, the others kept.
        m_Identity->AdoptBody(*body);
    }
    else if (!m_Identity || m_Identity->IsEmpty())
    {
        m_Identity = std::make_unique<COperationIdentity>(&GetOperationsManager()->GetIDServer());
        m_Identity->AssignNewIDs(*body, GetPartID() != id::invalidID ? GetPartID() : GetID());
    }
    instance->SetBody(GetID(), GetPartID(), body);
    return true;
}

IEditableBody* CGeometryOperation::CreateBody(COperationEvaluationContext& context)
{
    IEditableBody* body = CreateLCSBody(context);
    if (!body)
    {
        return nullptr;
    }
    CTransf3D transform;
    if (context.GetInstance()->GetCoordinateSystemTransform(GetCoordinateSystemID(), transform) &&
        !transform.IsIdentity())
    {
        int version = GetParameters() ? GetParameters()->GetKernelVersion() : halvex::kCurrentVersion;
        if (!context.GetInstance()->GetNativeKernel()->TransformBody(body, transform, version))
        {
            halvex::DisposeBody(body);
            return nullptr;
        }
    }
    return body;
}

io::ReadError CGeometryOperation::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    io::ReadError base = CGeometryDependencyObject::DoDataExchange(block, reading);
    result += base;
    if (reading && !GetParameters())
    {
        // Without its record the exchange ended early.
        return result;
    }
    result += io::DoDataExchange(block, reading, "IsSuppressed", m_Suppressed);
    if (reading)
    {
        m_Identity = std::make_unique<COperationIdentity>(&GetOperationsManager()->GetIDServer());
        if (io::CBlock* sub = block.FindBlock("OperationIdentity"))
        {
            result += m_Identity->DoDataExchange(*sub, true);
        }
        else
        {
            result += io::kMissing;
        }
    }
    else if (m_Identity)
    {
        io::CBlock sub("OperationIdentity");
        result += m_Identity->DoDataExchange(sub, false);
        block.AddBlock(std::move(sub));
    }
    return result;
}

std::unique_ptr<CGeometryEntityListOperation>
CGeometryOperation::ReadEntityList(io::CBlock& block, CGeomOperationsManager* manager, io::ReadError& error)
{
    AString typeName;
    block.Query("OperationType", typeName);
    if (FindOperationType(typeName) != kEntityList)
    {
        block.AddError("not an entity list: '" + typeName + "'");
        error = io::kBadEnum;
        return nullptr;
    }
    auto list = std::make_unique<CGeometryEntityListOperation>(id::invalidID, manager);
    error = list->DoDataExchange(block, true);
    if (error == io::kBadValue || !block.FindBlock("GeometryEntityListParameters") ||
        list->GetID() == id::invalidID)
    {
        error = io::kBadValue;
        return nullptr;
    }
    return list;
}

std::unique_ptr<CGeometryOperation>
CGeometryOperation::CreateFromBlock(io::CBlock& block, CGeomOperationsManager* manager, io::ReadError& error)
{
    AString typeName;
    block.Query("OperationType", typeName);
    std::unique_ptr<CGeometryOperation> operation;
    switch (FindOperationType(typeName))
    {
    case kBox:
        operation = std::make_unique<CBoxOperation>(id::invalidID, manager, id::invalidID);
        break;
    default:
        block.AddError("unknown OperationType '" + typeName + "'");
        error = io::kBadEnum;
        return nullptr;
    }
    error = operation->DoDataExchange(block, true);
    const COperationParameter* record = operation->GetParameters();
    const bool hasRecord = record && block.FindBlock(record->GetItemName()) != nullptr;
    if (error == io::kBadValue || !hasRecord || operation->GetID() == id::invalidID)
    {
        error = io::kBadValue;
        return nullptr;
    }
    return operation;
}
