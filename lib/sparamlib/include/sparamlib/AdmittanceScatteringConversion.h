#pragma once
// Conversion between an admittance matrix and a scattering matrix at a fixed 50-ohm reference
// on every port:
//     S = (I + 50 Y)^-1 (I - 50 Y),   Y = 0.02 (I + S)^-1 (I - S).
// A system that cannot be factored yields a zero output matrix (the solve's status is not an
// error here).

#include "sparamlib/ComplexMatrixFunctions.h"

inline constexpr double kScatteringReferenceImpedance = 50.0;

void ConvertYMatrixToSMatrix(const sparam::ComplexMatrix& y, sparam::ComplexMatrix& s);
void ConvertSMatrixToYMatrix(const sparam::ComplexMatrix& s, sparam::ComplexMatrix& y);
