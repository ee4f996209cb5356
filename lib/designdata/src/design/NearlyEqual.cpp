#include "designdata/design/NearlyEqual.h"

#include <algorithm>
#include <cmath>

bool IsNearlyEqualScaled(double a, double b, double scale, double relTol, double absTol)
{
    if (!std::isfinite(a) || !std::isfinite(b))
    {
        return a == b;
    }
    if (absTol >= std::fabs(a) && absTol >= std::fabs(b))
    {
        return true;
    }
    const double d = std::fabs(a - b);
    if (absTol >= d)
    {
        return true;
    }
    if (relTol == 0.0)
    {
        return false;
    }
    return scale * relTol >= d; // false for a NaN scale or tolerance
}

bool IsNearlyEqual(double a, double b, double relTol, double absTol)
{
    const double scale = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    return IsNearlyEqualScaled(a, b, scale, relTol, absTol);
}

bool IsNearlyEqual(const AComplex<double>& x, const AComplex<double>& y, const double relTol[2],
                   const double absTol[2])
{
    return IsNearlyEqual(x.re, y.re, relTol[0], absTol[0]) && IsNearlyEqual(x.im, y.im, relTol[1], absTol[1]);
}

bool TolerantLess(double a, double b)
{
    return a < b && !IsNearlyEqualScaled(a, b, std::max(std::fabs(a), std::fabs(b)), 1e-14, 0.0);
}

io::ReadError ExchangeStringList(io::CBlock& block, bool reading, const AString& key,
                                 std::vector<AString>& list)
{
    if (reading)
    {
        list.clear();
        const io::CBlock_func* func = block.FindFunc(key);
        if (!func)
        {
            return io::kMissing;
        }
        func->QueryUnamedValues(list);
        return io::kNoError;
    }
    if (!list.empty())
    {
        io::CBlock_func& func = block.AddFunc(key);
        for (const AString& text : list)
        {
            func.AddValue(text);
        }
    }
    return io::kNoError;
}
