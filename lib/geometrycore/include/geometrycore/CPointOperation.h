#pragma once
// CPointOperation: a point of the model (type "Point", dependency kind 8): a position
// (CPointParameters) read in its reference coordinate system; no body, no part. Its evaluated
// point, in global coordinates, is kept by each model instance under its ID. No reference
// system: assertion "iRefCS", no point. A parameter change reports an edited point.

#include "geometrycore/CGeometryDependencyObject.h"
#include "geometrycore/CPointParameters.h"

#include <optional>

class CPointOperation : public CGeometryDependencyObject
{
public:
    CPointOperation(id::ID objectID, CGeomOperationsManager* manager, id::ID csID)
        : CGeometryDependencyObject(kOtherKind, objectID, kPoint, manager, csID)
    {
    }

    // The record, or null (assertion "pointParameters").
    const CPointParameters* GetPointParameters() const;
    [[nodiscard]] bool SetPointParameters(const CPointParameters& record) { return SetParameters(&record); }
    std::optional<CPos3D> ComputePoint(COperationEvaluationContext& context) const;
    // With a record, it is validated and a copy kept (an invalid one: nothing); the point is
    // computed into the main instance and returned.
    std::optional<CPos3D> Evaluate(const CPointParameters* record);

    bool IsPartObject() const override { return false; }
    bool ApplyEvaluatedResult(COperationEvaluationContext& context) override;
    void RecordParameterEdit(CGeometryOrvaneCommandInfo& info) const override;

protected:
    std::unique_ptr<COperationParameter> CreateParameters() const override;
};
