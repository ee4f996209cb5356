#pragma once
// The expansion rules of sweep definitions, shared by the design-side sweeps and the solver-side
// view so that both always agree on how many values a definition has.
//
// Every expansion stops at a caller-given maximum number of values (at most
// kMaxExpandedSweepValues), so a definition with an absurd point count never allocates more
// than that.

#include "basekit/value/Units.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Hard ceiling of any sweep expansion (values held at once).
inline constexpr std::size_t kMaxExpandedSweepValues = 1000000;

// Points of a LinearStep sweep on SI numbers: 0 for a zero step, a negative or undefined
// (NaN) span; otherwise round((stop - start) / step) + 1 with a fraction of exactly one half
// rounding down, capped at 2147483646.
std::int32_t ComputeLinearStepCount(double stop, double start, double step);

namespace core
{

// Logarithmically spaced values of base `base` from start to stop: with
// k = max(1, integer part of (samplesPerDecade * (log(stop) - log(start)) + 0.5)), the values
// base^(log(start) + i * (log(stop) - log(start)) / k) for i = 0 .. k - 1 (start itself for
// i = 0), then stop itself.
// Nothing is produced when start or stop is not a finite positive number (there is no
// logarithm of 0) or when the base is not a finite number above 1. At most maxCount values are
// produced (the last one then is not stop). out is appended to.
void GetLogScaleValues(std::vector<double>& out, double base, double start, double stop,
                       double samplesPerDecade, Units::FullUnitType units,
                       std::size_t maxCount = kMaxExpandedSweepValues);

} // namespace core

// Walks values in order and erases every value for which an earlier kept value is neither
// tolerantly less nor tolerantly greater (relative 1e-14); the rest keep their order.
void RemoveNearDuplicates(std::vector<double>& values);

// The one LogScale expansion: core::GetLogScaleValues (base 10) followed by RemoveNearDuplicates.
std::vector<double> ExpandLogScale(double start, double stop, double samplesPerDecade,
                                   std::size_t maxCount = kMaxExpandedSweepValues);
