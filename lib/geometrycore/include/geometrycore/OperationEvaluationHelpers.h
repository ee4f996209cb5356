#pragma once
// Small helpers of the modelling operations' evaluation.
//
// TranslateBodyInCoordinateSystem: moves the body by the vector read in the coordinate system
// whose (local-to-global) transform is given: CS^-1, then the translation, then CS. A failing
// kernel transform is not reported.
// AreEdgeLengthsEqual: |L1 - L2| below the absolute tolerance, or below (L1 + L2) times the
// relative tolerance.
// IsAxisComponentBelowTolerance: axis code 0 tests Z, 1 X, 2 Y (another code: false); true when
// the component's magnitude is strictly below the tolerance.

#include "basekit/geom/CTransf3D.h"
#include "basekit/geom/Vec3D.h"

class IEdge;
class IEditableBody;
class INativeKernel;

void TranslateBodyInCoordinateSystem(IEditableBody* body, INativeKernel* kernel, const CVec3D& vector,
                                     const CTransf3D& coordinateSystem, int kernelVersion);
bool AreEdgeLengthsEqual(const IEdge& first, const IEdge& second, double absoluteTolerance,
                         double relativeTolerance);
bool IsAxisComponentBelowTolerance(const CVec3D& vector, int axisCode, double tolerance);
