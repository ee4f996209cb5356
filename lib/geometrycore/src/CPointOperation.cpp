#include "geometrycore/CPointOperation.h"

#include "ConstructionObjectEvaluation.h"
#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"

const CPointParameters* CPointOperation::GetPointParameters() const
{
    const auto* record = dynamic_cast<const CPointParameters*>(GetParameters());
    BK_ASSERT_MSG(record != nullptr, "pointParameters");
    return record;
}

std::unique_ptr<COperationParameter> CPointOperation::CreateParameters() const
{
    const CGeometryManager* manager =
        GetOperationsManager() ? GetOperationsManager()->GetGeometryManager() : nullptr;
    return std::make_unique<CPointParameters>(manager, manager ? manager->GetModelUnits() : Units::kMm);
}

std::optional<CPos3D> CPointOperation::ComputePoint(COperationEvaluationContext& context) const
{
    const CPointParameters* record = GetPointParameters();
    const IBasicGeometryManager* manager = record ? record->GetBasicGeometryManager() : nullptr;
    if (!manager)
    {
        return std::nullopt;
    }
    CTransf3D transform;
    if (!geomeval::ReferenceTransform(*this, context, transform))
    {
        return std::nullopt;
    }
    const CPos3D local =
        geomeval::WithPassValues(context,
                                 [&]
                                 {
                                     return CPos3D(manager->GetValueInModelUnits(record->m_Values[0]),
                                                   manager->GetValueInModelUnits(record->m_Values[1]),
                                                   manager->GetValueInModelUnits(record->m_Values[2]));
                                 });
    return local * transform;
}

std::optional<CPos3D> CPointOperation::Evaluate(const CPointParameters* record)
{
    if (record && !InstallParameters(record))
    {
        return std::nullopt;
    }
    CGeometryManagerInstance* main = GetOperationsManager() && GetOperationsManager()->GetGeometryManager()
                                         ? GetOperationsManager()->GetGeometryManager()->GetMainInstance()
                                         : nullptr;
    if (!main)
    {
        return std::nullopt;
    }
    COperationEvaluationContext context(main, false, false, true, true);
    std::optional<CPos3D> point = ComputePoint(context);
    if (!BK_ASSERT_MSG(point.has_value(), "point"))
    {
        return std::nullopt;
    }
    main->SetPoint(GetID(), *point);
    return point;
}

bool CPointOperation::ApplyEvaluatedResult(COperationEvaluationContext& context)
{
    std::optional<CPos3D> point = ComputePoint(context);
    if (!point || !context.GetInstance())
    {
        return false;
    }
    context.GetInstance()->SetPoint(GetID(), *point);
    return true;
}

void CPointOperation::RecordParameterEdit(CGeometryOrvaneCommandInfo& info) const
{
    info.AddEditedPoint(GetID());
    info.AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
}
