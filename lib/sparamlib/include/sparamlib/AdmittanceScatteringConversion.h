#pragma once
// Conversion between an admittance matrix and a scattering matrix at a fixed 50-ohm reference
// on every port:
//     S = (I + 50 Y)^-1 (I - 50 Y),   Y = 0.02 (I + S)^-1 (I - S),
// and the reordering of a matrix's ports.

#include "sparamlib/ComplexMatrixFunctions.h"

#include <vector>

inline constexpr double kScatteringReferenceImpedance = 50.0;

// Status as SolveComplexMatrixSystem: 0 success; otherwise (I + 50 Y, or I + S, cannot be
// factored, or the input is not square) the output is the zero matrix, which is never a valid
// result, so a caller must not store it as data.
[[nodiscard]] int ConvertYMatrixToSMatrix(const sparam::ComplexMatrix& y, sparam::ComplexMatrix& s);
[[nodiscard]] int ConvertSMatrixToYMatrix(const sparam::ComplexMatrix& s, sparam::ComplexMatrix& y);

// True when the first count entries of order exist and are distinct indices below size
// (count >= 0).
[[nodiscard]] bool IsValidPortOrder(int size, int count, const std::vector<int>& order);

// m := the count x count matrix whose entry (i, j) is the former m(order[i], order[j]).
// False, m unchanged, when m is not square or order is not valid for it (IsValidPortOrder).
[[nodiscard]] bool ReorderMatrixPorts(sparam::ComplexMatrix& m, int count, const std::vector<int>& order);
