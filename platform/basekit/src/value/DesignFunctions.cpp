// The functions of the design language beyond the core table that have a plain mathematical
// meaning: the base-20 logarithm, a second remainder, two-argument minimum and maximum, powers
// in dBm and dBW, Bessel functions of the first and second kind of integer order, and the angle
// of a complex value under its report names. Functions that need a report's context (sweeps,
// traces, network conversions) stay "not supported here" (ValueNodes.cpp).

#include "basekit/value/ValueDetail.h"

#include <cmath>
#include <complex>
#include <limits>
#include <stdexcept>

namespace val::detail
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

const FunctionInfo kDesignFunctions[] = {
    {FunctionId::kLog20, "log20", 1, 1, false},
    {FunctionId::kRem, "rem", 2, 2, false},
    {FunctionId::kMin2, "min2", 2, 2, false},
    {FunctionId::kMax2, "max2", 2, 2, false},
    {FunctionId::kDBm, "dBm", 1, 1, false},
    {FunctionId::kDBW, "dBW", 1, 1, false},
    {FunctionId::kJ0, "j0", 1, 1, false},
    {FunctionId::kJ1, "j1", 1, 1, false},
    {FunctionId::kJn, "jn", 2, 2, false},
    {FunctionId::kY0, "y0", 1, 1, false},
    {FunctionId::kY1, "y1", 1, 1, false},
    {FunctionId::kYn, "yn", 2, 2, false},
    {FunctionId::kCangDeg, "cang_deg", 1, 1, false},
    {FunctionId::kCangRad, "cang_rad", 1, 1, false},
};

Number Real(double x)
{
    return {x, 0.0};
}

double Magnitude(Number n)
{
    return n.im == 0.0 ? std::fabs(n.re) : std::hypot(n.re, n.im);
}

// Bessel functions of integer order n of the real x through the C++17 special functions, which
// take non-negative orders and (first kind) non-negative arguments:
// J_-n = (-1)^n J_n, Y_-n = (-1)^n Y_n, J_n(-x) = (-1)^n J_n(x). Y is defined for x > 0 only.
Number Bessel(bool secondKind, const char* name, double order, double x, EvalContext& ctx)
{
    if (!std::isfinite(order) || std::nearbyint(order) != order || std::fabs(order) > 1e6)
    {
        ctx.Fail(AString("The order of ") + name + " must be an integer");
        return {};
    }
    if (std::isnan(x))
        return Real(x);
    if (secondKind && !(x > 0.0))
    {
        ctx.Fail(AString(name) + " is defined for positive arguments only");
        return {};
    }
    const unsigned n = static_cast<unsigned>(std::fabs(order));
    const bool odd = (n & 1u) != 0;
    double sign = order < 0.0 && odd ? -1.0 : 1.0;
    if (!secondKind && x < 0.0 && odd)
        sign = -sign;
    try
    {
        const double v = secondKind ? std::cyl_neumann(static_cast<double>(n), x)
                                    : std::cyl_bessel_j(static_cast<double>(n), std::fabs(x));
        return Real(sign * v);
    }
    catch (const std::exception&)
    {
        ctx.Fail(AString(name) + " cannot be evaluated for this argument");
        return {};
    }
}
} // namespace

const FunctionInfo* FindDesignFunction(const std::string& name)
{
    for (const FunctionInfo& f : kDesignFunctions)
        if (CompareNoCase(name, f.name) == 0)
            return &f;
    return nullptr;
}

const FunctionInfo* FindDesignFunction(FunctionId id)
{
    for (const FunctionInfo& f : kDesignFunctions)
        if (f.id == id)
            return &f;
    return nullptr;
}

Units::UnitType DesignFunctionUnitType(FunctionId id, const std::vector<std::unique_ptr<ValueBase>>& args)
{
    switch (id)
    {
    case FunctionId::kRem:
        return args[0]->GetUnitType();
    case FunctionId::kMin2:
    case FunctionId::kMax2:
    {
        const Units::UnitType k = args[0]->GetUnitType();
        return k != Units::kNoUnitType ? k : args[1]->GetUnitType();
    }
    case FunctionId::kCangRad:
        return Units::kAngle;
    default:
        return Units::kNoUnitType;
    }
}

Number EvaluateDesignFunction(FunctionId id, Number a, Number b, EvalContext& ctx)
{
    switch (id)
    {
    case FunctionId::kLog20:
    {
        static const double kLn20 = std::log(20.0);
        if (a.im == 0.0 && a.re >= 0.0)
            return Real(std::log(a.re) / kLn20);
        const std::complex<double> r = std::log(std::complex<double>(a.re, a.im)) / kLn20;
        return {r.real(), r.imag()};
    }
    case FunctionId::kRem:
        // The IEEE remainder: a - n b with n the integer nearest a / b (mod keeps the sign of a).
        return Real(std::remainder(a.re, b.re));
    case FunctionId::kMin2:
        return b.re < a.re ? b : a;
    case FunctionId::kMax2:
        return b.re > a.re ? b : a;
    case FunctionId::kDBm:
        return Real(10.0 * std::log10(Magnitude(a) * 1000.0));
    case FunctionId::kDBW:
        return Real(10.0 * std::log10(Magnitude(a)));
    case FunctionId::kJ0:
        return Bessel(false, "j0", 0.0, a.re, ctx);
    case FunctionId::kJ1:
        return Bessel(false, "j1", 1.0, a.re, ctx);
    case FunctionId::kJn:
        return Bessel(false, "jn", a.re, b.re, ctx);
    case FunctionId::kY0:
        return Bessel(true, "y0", 0.0, a.re, ctx);
    case FunctionId::kY1:
        return Bessel(true, "y1", 1.0, a.re, ctx);
    case FunctionId::kYn:
        return Bessel(true, "yn", a.re, b.re, ctx);
    case FunctionId::kCangRad:
        return Real(std::atan2(a.im, a.re));
    case FunctionId::kCangDeg:
        return Real(std::atan2(a.im, a.re) * 180.0 / kPi);
    default:
        break;
    }
    ctx.Fail("Function cannot be evaluated");
    return {};
}

} // namespace val::detail
