#include "geometrycore/CPlaneOperation.h"

#include "ConstructionObjectEvaluation.h"
#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"

const CPlaneParameters* CPlaneOperation::GetPlaneParameters() const
{
    const auto* record = dynamic_cast<const CPlaneParameters*>(GetParameters());
    BK_ASSERT_MSG(record != nullptr, "planeParameters");
    return record;
}

std::unique_ptr<COperationParameter> CPlaneOperation::CreateParameters() const
{
    const CGeometryManager* manager =
        GetOperationsManager() ? GetOperationsManager()->GetGeometryManager() : nullptr;
    return std::make_unique<CPlaneParameters>(manager, manager ? manager->GetModelUnits() : Units::kMm);
}

std::optional<CPlane3D> CPlaneOperation::ComputePlane(COperationEvaluationContext& context) const
{
    const CPlaneParameters* record = GetPlaneParameters();
    const IBasicGeometryManager* manager = record ? record->GetBasicGeometryManager() : nullptr;
    if (!manager)
    {
        return std::nullopt;
    }
    double v[6];
    geomeval::WithPassValues(context,
                             [&]
                             {
                                 for (int i = 0; i < 6; ++i)
                                 {
                                     v[i] = manager->GetValueInModelUnits(record->m_Values[i]);
                                 }
                                 return true;
                             });
    CTransf3D transform;
    if (!geomeval::ReferenceTransform(*this, context, transform))
    {
        return std::nullopt;
    }
    const CPos3D base = CPos3D(v[0], v[1], v[2]) * transform;
    const CPos3D end = CPos3D(v[0] + v[3], v[1] + v[4], v[2] + v[5]) * transform;
    return CPlane3D(base.x, base.y, base.z, end.x - base.x, end.y - base.y, end.z - base.z);
}

std::optional<CPlane3D> CPlaneOperation::Evaluate(const CPlaneParameters* record, bool evaluateNow)
{
    if (record && !InstallParameters(record))
    {
        return std::nullopt;
    }
    CGeometryManagerInstance* main = GetOperationsManager() && GetOperationsManager()->GetGeometryManager()
                                         ? GetOperationsManager()->GetGeometryManager()->GetMainInstance()
                                         : nullptr;
    if (!evaluateNow || !main)
    {
        return std::nullopt;
    }
    COperationEvaluationContext context(main, false, false, true, true);
    std::optional<CPlane3D> plane = ComputePlane(context);
    if (!BK_ASSERT_MSG(plane.has_value(), "plane"))
    {
        return std::nullopt;
    }
    main->SetPlane(GetID(), *plane);
    return plane;
}

bool CPlaneOperation::ApplyEvaluatedResult(COperationEvaluationContext& context)
{
    std::optional<CPlane3D> plane = ComputePlane(context);
    if (!plane || !context.GetInstance())
    {
        return false;
    }
    context.GetInstance()->SetPlane(GetID(), *plane);
    return true;
}

void CPlaneOperation::RecordParameterEdit(CGeometryOrvaneCommandInfo& info) const
{
    info.AddEditedPlane(GetID());
    info.AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
}
