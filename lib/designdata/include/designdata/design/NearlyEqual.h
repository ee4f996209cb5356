#pragma once
// Tolerant comparison of numbers and the exchange of a list of texts as one function item.
//
// IsNearlyEqualScaled(a, b, scale, relTol, absTol):
//   - a or b not finite: a == b (NaN never equals anything, an infinity only itself);
//   - both within absTol of zero (even on opposite sides of it): true;
//   - |a - b| <= absTol: true;
//   - relTol exactly 0: false; otherwise |a - b| <= scale * relTol (NaN in scale or relTol: false).
// IsNearlyEqual uses the larger magnitude of a and b as scale. The complex form compares real
// and imaginary parts separately, each with its own pair of tolerances.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/math/AComplex.h"

#include <vector>

bool IsNearlyEqualScaled(double a, double b, double scale, double relTol, double absTol);
bool IsNearlyEqual(double a, double b, double relTol, double absTol);
bool IsNearlyEqual(const AComplex<double>& x, const AComplex<double>& y, const double relTol[2],
                   const double absTol[2]);

// a < b and the two are not nearly equal (relative 1e-14, no absolute tolerance).
bool TolerantLess(double a, double b);

// Reading: clears list and appends the unnamed arguments of the function item key as texts (a
// missing item leaves the list empty). Writing: one function item key holding the texts, only
// when the list is not empty. Answers 0, or 2 when reading finds no item.
io::ReadError ExchangeStringList(io::CBlock& block, bool reading, const AString& key,
                                 std::vector<AString>& list);
