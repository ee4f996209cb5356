#pragma once
// CPlaneOperation: a plane of the model (type "Plane", dependency kind 8): a base point and a
// normal (CPlaneParameters) read in its reference coordinate system. It makes no body and
// belongs to no part; its evaluated plane, in global coordinates, is kept by each model
// instance under its ID. Block: the dependency object's keys (with "ReferenceCoordSystemID").
//
// Evaluation maps B and B + N through the system's transform: root T(B), normal T(B + N) -
// T(B) (rotated, not moved, length kept). No reference system: assertion "iRefCS", no plane.
// A parameter change reports an edited plane (info type 2).

#include "geometrycore/CGeometryDependencyObject.h"
#include "geometrycore/CPlaneParameters.h"

#include "basekit/geom/CPlane3D.h"

#include <optional>

class CPlaneOperation : public CGeometryDependencyObject
{
public:
    CPlaneOperation(id::ID objectID, CGeomOperationsManager* manager, id::ID csID)
        : CGeometryDependencyObject(kOtherKind, objectID, kPlane, manager, csID)
    {
    }

    // The record, or null (assertion "planeParameters").
    const CPlaneParameters* GetPlaneParameters() const;
    // The undoable change of the record (validated first).
    [[nodiscard]] bool SetPlaneParameters(const CPlaneParameters& record) { return SetParameters(&record); }
    std::optional<CPlane3D> ComputePlane(COperationEvaluationContext& context) const;
    // With a record, it is validated and a copy kept (an invalid one: nothing, no plane); with
    // evaluateNow the plane is computed into the main instance and returned.
    std::optional<CPlane3D> Evaluate(const CPlaneParameters* record, bool evaluateNow);

    bool IsPartObject() const override { return false; }
    // A regeneration pass: the plane into the context's instance; false when none results.
    bool ApplyEvaluatedResult(COperationEvaluationContext& context) override;
    void RecordParameterEdit(CGeometryOrvaneCommandInfo& info) const override;

protected:
    std::unique_ptr<COperationParameter> CreateParameters() const override;
};
