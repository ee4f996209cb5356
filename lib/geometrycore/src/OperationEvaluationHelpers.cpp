#include "geometrycore/OperationEvaluationHelpers.h"

#include "halvex/NativeKernel.h"

#include <cmath>

void TranslateBodyInCoordinateSystem(IEditableBody* body, INativeKernel* kernel, const CVec3D& vector,
                                     const CTransf3D& coordinateSystem, int kernelVersion)
{
    if (!body || !kernel)
    {
        return;
    }
    const CTransf3D moved = coordinateSystem.Inverse() * CTransf3D::Translation(vector) * coordinateSystem;
    (void)kernel->TransformBody(body, moved, kernelVersion); // callers check the body afterwards
}

bool AreEdgeLengthsEqual(const IEdge& first, const IEdge& second, double absoluteTolerance,
                         double relativeTolerance)
{
    const double a = first.GetLength();
    const double b = second.GetLength();
    const double difference = std::abs(a - b);
    return difference < absoluteTolerance || difference < (a + b) * relativeTolerance;
}

bool IsAxisComponentBelowTolerance(const CVec3D& vector, int axisCode, double tolerance)
{
    switch (axisCode)
    {
    case 0:
        return tolerance > std::abs(vector.z);
    case 1:
        return tolerance > std::abs(vector.x);
    case 2:
        return tolerance > std::abs(vector.y);
    default:
        return false;
    }
}
