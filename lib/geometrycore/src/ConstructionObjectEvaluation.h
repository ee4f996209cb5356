#pragma once
// What the evaluation of a plane or a point needs: its Values evaluated with the variable values
// of the pass (the instance's when the context says so), and the transform of its reference
// coordinate system in the pass's instance.

#include "geometrycore/CCoordinateSystem.h"
#include "geometrycore/CGeometryDependencyObject.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/COperationEvaluationContext.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/VariableValues.h"

namespace geomeval
{

// The reference system's transform; false without a system (assertion "iRefCS") or when the
// instance knows no transform for it.
inline bool ReferenceTransform(const CGeometryDependencyObject& object, COperationEvaluationContext& context,
                               CTransf3D& transform)
{
    const CCoordinateSystem* cs = object.GetCoordinateSystem();
    if (!BK_ASSERT_MSG(cs != nullptr, "iRefCS"))
    {
        return false;
    }
    CGeometryManagerInstance* instance = context.GetInstance();
    return instance && instance->GetCoordinateSystemTransform(cs->GetID(), transform);
}

// Runs evaluate with the pass's variable values in force.
template <class Evaluate> auto WithPassValues(COperationEvaluationContext& context, Evaluate evaluate)
{
    VariableValues values;
    if (context.UsesInstanceValues() && context.GetInstance() && context.GetInstance()->GetVariableValues())
    {
        values = *context.GetInstance()->GetVariableValues();
    }
    VariableValuesContext scope(values);
    return evaluate();
}

} // namespace geomeval
