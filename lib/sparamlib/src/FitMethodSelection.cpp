#include "FitMethodSelection.h"

#include "basekit/diag/DebugLog.h"
#include "sparamlib/CReflectExplor.h"
#include "sparamlib/Interpolator.h"

int CreateFitMethod(int kind, std::unique_ptr<CReflectExplor>& method, bool option)
{
    switch (kind)
    {
    case 0:
        method = std::make_unique<CRatPolyMethod>();
        method->setNormaliseByWidth(option);
        return 0;
    case 1:
        method = std::make_unique<CNevilleMethod>();
        return 0;
    default:
        method.reset();
        return 4;
    }
}

int CreateInterpolator(int kind, std::unique_ptr<Interpolator>& interpolator)
{
    switch (kind)
    {
    case 0:
        interpolator = std::make_unique<RatPolyInterpolator>();
        return 0;
    case 1:
        interpolator = std::make_unique<NevilleInterpolator>();
        return 0;
    default:
        interpolator.reset();
        return 4;
    }
}

double getFilterTolerance(double a, double b)
{
    if (a >= b)
        return 0.1;
    double t = 0.1;
    b *= 0.04;
    while (b > a && t < 0.5)
    {
        b *= 0.04;
        t *= 2;
    }
    if (t > 0.5)
        t = 0.5;
    DEBUG_LOG("getFilterTolerance", 1, "Filter tolerance = %g\n", t);
    return t;
}
