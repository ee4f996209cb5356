#pragma once
// Arithmetic on evaluated numbers shared by the tree nodes and the compiled value programs, so
// that both compute every result the same way. Not for use outside basekit/value.

#include "basekit/value/Value.h"

#include <cmath>
#include <complex>

namespace val::detail
{

using C = std::complex<double>;

inline Number FromC(const C& c)
{
    return {c.real(), c.imag()};
}

inline C ToC(Number n)
{
    return {n.re, n.im};
}

inline bool IsTrue(Number n)
{
    return n.re != 0.0 || n.im != 0.0;
}

inline Number Real(double x)
{
    return {x, 0.0};
}

inline Number Power(Number a, Number b)
{
    if (a.im == 0.0 && b.im == 0.0 && (a.re >= 0.0 || std::nearbyint(b.re) == b.re))
        return {std::pow(a.re, b.re), 0.0};
    if (b.im == 0.0 && a.re == 0.0 && a.im == 0.0)
        return {std::pow(0.0, b.re), 0.0};
    return FromC(std::pow(ToC(a), ToC(b)));
}

inline double Magnitude(Number n)
{
    return n.im == 0.0 ? std::fabs(n.re) : std::hypot(n.re, n.im);
}

// The value of a binary operator on evaluated operands (detail::ApplyBinaryOperator), inlined
// into the evaluation of expressions.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline Number
BinaryResult(Operator op, double are, double aim, double bre, double bim)
{
    switch (op)
    {
    case Operator::kAdd:
        return {are + bre, aim + bim};
    case Operator::kSub:
        return {are - bre, aim - bim};
    case Operator::kMul:
        if (aim == 0.0 && bim == 0.0)
            return {are * bre, 0.0};
        return {are * bre - aim * bim, are * bim + aim * bre};
    case Operator::kDiv:
        if (aim == 0.0 && bim == 0.0)
            return {are / bre, 0.0};
        return FromC(C(are, aim) / C(bre, bim));
    case Operator::kMod:
        return Real(std::fmod(are, bre));
    case Operator::kPow:
        return Power({are, aim}, {bre, bim});
    case Operator::kLess:
        return Real(are < bre ? 1.0 : 0.0);
    case Operator::kLessEqual:
        return Real(are <= bre ? 1.0 : 0.0);
    case Operator::kGreater:
        return Real(are > bre ? 1.0 : 0.0);
    case Operator::kGreaterEqual:
        return Real(are >= bre ? 1.0 : 0.0);
    case Operator::kEqual:
        return Real(are == bre && aim == bim ? 1.0 : 0.0);
    case Operator::kNotEqual:
        return Real(are != bre || aim != bim ? 1.0 : 0.0);
    default:
        break;
    }
    return {};
}

// The value of one of the mathematical functions (one or two arguments, no context needed);
// false, out unchanged, for any other function.
bool ApplyMathFunction(FunctionId id, Number a, Number b, Number& out);

} // namespace val::detail
