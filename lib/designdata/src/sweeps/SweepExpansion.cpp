#include "designdata/sweeps/SweepExpansion.h"

#include "designdata/design/NearlyEqual.h"

#include <algorithm>
#include <cmath>
#include <set>

std::int32_t ComputeLinearStepCount(double stop, double start, double step)
{
    if (step == 0.0)
    {
        return 0;
    }
    const double q = (stop - start) / step;
    if (std::isnan(q))
    {
        return 0;
    }
    double d = std::floor(q);
    if (std::isfinite(q) && q - d > 0.5)
    {
        d += 1.0;
    }
    if (d < 0.0)
    {
        return 0;
    }
    if (d >= 2147483647.0)
    {
        return 2147483646;
    }
    return static_cast<std::int32_t>(d) + 1;
}

namespace core
{

void GetLogScaleValues(std::vector<double>& out, double base, double start, double stop,
                       double samplesPerDecade, Units::FullUnitType, std::size_t maxCount)
{
    maxCount = std::min(maxCount, kMaxExpandedSweepValues);
    if (maxCount == 0 || !std::isfinite(base) || base <= 1.0 || !std::isfinite(start) ||
        !std::isfinite(stop) || start <= 0.0 || stop <= 0.0)
    {
        return;
    }
    auto logOf = [base](double v) { return base == 10.0 ? std::log10(v) : std::log(v) / std::log(base); };
    const double first = logOf(start);
    const double last = logOf(stop);
    const double span = last - first;
    double kd = std::isfinite(samplesPerDecade) ? std::floor(samplesPerDecade * span + 0.5) : 1.0;
    if (!(kd >= 1.0))
    {
        kd = 1.0; // also for NaN
    }
    // k values before stop; never more than maxCount values in all.
    const std::size_t k = kd >= static_cast<double>(maxCount) ? maxCount : static_cast<std::size_t>(kd);
    const std::size_t room = std::min(k, maxCount);
    out.reserve(out.size() + std::min(room + 1, maxCount));
    for (std::size_t i = 0; i < room; ++i)
    {
        // The first value is start itself, not its logarithm taken back.
        out.push_back(i == 0 ? start : std::pow(base, first + static_cast<double>(i) * span / kd));
    }
    if (room < maxCount)
    {
        out.push_back(stop);
    }
}

} // namespace core

namespace
{
struct TolerantLessCompare
{
    bool operator()(double a, double b) const { return TolerantLess(a, b); }
};
} // namespace

void RemoveNearDuplicates(std::vector<double>& values)
{
    std::set<double, TolerantLessCompare> kept;
    std::vector<double> result;
    result.reserve(values.size());
    for (double v : values)
    {
        if (kept.find(v) != kept.end())
        {
            continue; // a value already kept is neither tolerantly less nor greater
        }
        kept.insert(v);
        result.push_back(v);
    }
    values.swap(result);
}

std::vector<double> ExpandLogScale(double start, double stop, double samplesPerDecade, std::size_t maxCount)
{
    std::vector<double> values;
    core::GetLogScaleValues(values, 10.0, start, stop, samplesPerDecade, Units::kHz, maxCount);
    RemoveNearDuplicates(values);
    return values;
}
