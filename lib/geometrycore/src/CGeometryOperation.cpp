#include "geometrycore/CGeometryOperation.h"

#include "geometrycore/CBoxOperation.h"
#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/COperationEvaluationContext.h"
#include "geometrycore/GeometryMessages.h"
#include "halvex/NativeKernel.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

CGeometryOperation::CGeometryOperation(id::ID objectID, OperationType type, CGeomOperationsManager* manager,
                                       id::ID csID)
    : m_ID(objectID), m_Type(type), m_pManager(manager), m_CoordinateSystemID(csID)
{
    if (csID != id::invalidID)
    {
        m_Parents.push_back(csID);
    }
}

CGeometryOperation::~CGeometryOperation() = default;

const IEditableBody* CGeometryOperation::Evaluate(const COperationParameter* record,
                                                  COperationEvaluationContext* context)
{
    if (record)
    {
        if (!record->Validate())
        {
            return nullptr;
        }
        m_Parameters = record->Duplicate();
    }
    CGeometryManagerInstance* main = m_pManager->GetGeometryManager()->GetMainInstance();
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
    return used.GetInstance()->FindBody(m_ID);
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
                          {GetOperationCommandName(m_Type)});
        }
        return false;
    }
    // A body built again takes the IDs its identity holds; a new body gets new ones.
    if (!m_Identity || m_Identity->IsEmpty() || !m_Identity->ApplyIDs(*body))
    {
        m_Identity = std::make_unique<COperationIdentity>(&m_pManager->GetIDServer());
        m_Identity->AssignNewIDs(*body, m_ParentPartID != id::invalidID ? m_ParentPartID : m_ID);
    }
    instance->SetBody(m_ID, m_ParentPartID, body);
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
    if (context.GetInstance()->GetCoordinateSystemTransform(m_CoordinateSystemID, transform) &&
        !transform.IsIdentity())
    {
        int version = m_Parameters ? m_Parameters->GetKernelVersion() : halvex::kCurrentVersion;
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
    if (!reading)
    {
        block.Add("OperationType", GetOperationTypeName(m_Type));
    }
    result += io::DoDataExchange(block, reading, "ID", m_ID);
    result += io::DoDataExchange(block, reading, "ReferenceCoordSystemID", m_CoordinateSystemID);
    if (reading)
    {
        // A coordinate system that no longer exists gives the global one.
        if (!m_pManager->FindCoordinateSystem(m_CoordinateSystemID))
        {
            m_CoordinateSystemID = m_pManager->GetGlobalCSID();
        }
        m_Parents = {m_CoordinateSystemID};
        std::unique_ptr<COperationParameter> record = CreateParameters();
        if (io::CBlock* sub = block.FindBlock(record->GetItemName()))
        {
            result += record->DoDataExchange(*sub, true);
            m_Parameters = std::move(record);
        }
        else
        {
            result += io::kBadValue;
        }
    }
    else if (m_Parameters)
    {
        io::CBlock sub(m_Parameters->GetItemName());
        result += m_Parameters->DoDataExchange(sub, false);
        block.AddBlock(std::move(sub));
    }
    result += io::DoDataExchange(block, reading, "ParentPartID", m_ParentPartID);
    result += io::DoDataExchange(block, reading, "IsSuppressed", m_Suppressed);
    if (reading)
    {
        m_Identity = std::make_unique<COperationIdentity>(&m_pManager->GetIDServer());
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
    if (error == io::kBadValue || operation->GetID() == id::invalidID)
    {
        error = io::kBadValue;
        return nullptr;
    }
    return operation;
}
