#include "geometrycore/CBoxOperation.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/COperationEvaluationContext.h"
#include "halvex/NativeKernel.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/VariableValues.h"

CBoxOperation::CBoxOperation(id::ID objectID, CGeomOperationsManager* manager, id::ID csID)
    : CGeometryOperation(objectID, kBox, manager, csID)
{
}

const CBoxParameters* CBoxOperation::GetBoxParameters() const
{
    auto* record = dynamic_cast<const CBoxParameters*>(GetParameters());
    BK_ASSERT_MSG(record != nullptr, "boxParams");
    return record;
}

std::unique_ptr<COperationParameter> CBoxOperation::CreateParameters() const
{
    const CGeometryManager* manager = GetOperationsManager()->GetGeometryManager();
    return std::make_unique<CBoxParameters>(manager, manager->GetModelUnits());
}

IEditableBody* CBoxOperation::CreateLCSBody(COperationEvaluationContext& context)
{
    const CBoxParameters* record = GetBoxParameters();
    CGeometryManagerInstance* instance = context.GetInstance();
    if (!record || !instance)
    {
        return nullptr;
    }
    VariableValues values;
    if (context.UsesInstanceValues() && instance->GetVariableValues())
    {
        values = *instance->GetVariableValues();
    }
    VariableValuesContext variables(values);
    const IBasicGeometryManager* manager = GetOperationsManager()->GetGeometryManager();
    double x = manager->GetValueInModelUnits(record->m_XPosition);
    double y = manager->GetValueInModelUnits(record->m_YPosition);
    double z = manager->GetValueInModelUnits(record->m_ZPosition);
    double dx = manager->GetValueInModelUnits(record->m_XSize);
    double dy = manager->GetValueInModelUnits(record->m_YSize);
    double dz = manager->GetValueInModelUnits(record->m_ZSize);
    INativeKernel* kernel = instance->GetNativeKernel();
    if (!BK_ASSERT_MSG(kernel != nullptr, "nativeKernel"))
    {
        return nullptr;
    }
    int version = record->GetKernelVersion();
    IEditableBody* body = kernel->CreateBox(dx, dy, dz, version);
    if (!body)
    {
        return nullptr;
    }
    if (!kernel->TransformBody(body, CTransf3D::Translation(x + 0.5 * dx, y + 0.5 * dy, z + 0.5 * dz),
                               version))
    {
        halvex::DisposeBody(body);
        return nullptr;
    }
    return body;
}
