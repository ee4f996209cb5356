#pragma once
// AComplex<T>: a plain complex number with public real and imaginary parts.
//
// The layout is exactly two T values (re, im), so arrays of AComplex can be handed to
// code that expects interleaved real/imaginary pairs. Arithmetic follows the usual
// rules with one deliberate exception: a quotient or reciprocal whose divisor has
// magnitude zero does not produce an infinity or a NaN but the largest finite value of
// T in both parts. Numerical code that divides by quantities which may vanish (the
// interpolation kernels, for instance) relies on getting a huge but finite number.

#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <type_traits>

template <class T> struct AComplex
{
    using value_type = T;

    T re{};
    T im{};

    constexpr AComplex() = default;
    constexpr AComplex(T real, T imag = T()) : re(real), im(imag) {}
    constexpr AComplex(const std::complex<T>& z) : re(z.real()), im(z.imag()) {}
    // Conversion between precisions (e.g. AComplex<float> <-> AComplex<double>).
    template <class U, class = std::enable_if_t<!std::is_same_v<T, U>>>
    constexpr explicit AComplex(const AComplex<U>& z) : re(static_cast<T>(z.re)), im(static_cast<T>(z.im))
    {
    }

    constexpr operator std::complex<T>() const { return std::complex<T>(re, im); }
    constexpr std::complex<T> ToStd() const { return std::complex<T>(re, im); }

    constexpr T Real() const { return re; }
    constexpr T Imag() const { return im; }
    constexpr void Set(T real, T imag)
    {
        re = real;
        im = imag;
    }

    // |z|, computed without undue overflow or underflow.
    T Abs() const { return std::hypot(re, im); }
    // |z|^2.
    constexpr T Norm() const { return re * re + im * im; }
    // Argument in (-pi, pi]; 0 for zero.
    T Arg() const { return std::atan2(im, re); }
    constexpr AComplex Conj() const { return AComplex(re, -im); }
    // True when both parts are exactly zero (either sign).
    constexpr bool IsZero() const { return re == T() && im == T(); }

    // The value every division by a zero-magnitude divisor yields.
    static constexpr AComplex DivisionByZero()
    {
        return AComplex(std::numeric_limits<T>::max(), std::numeric_limits<T>::max());
    }

    // 1 / z; the largest finite value in both parts when z is zero.
    AComplex Reciprocal() const { return AComplex(T(1)) / *this; }

    // ---- compound assignment ------------------------------------------------------
    constexpr AComplex& operator+=(const AComplex& o)
    {
        re += o.re;
        im += o.im;
        return *this;
    }
    constexpr AComplex& operator-=(const AComplex& o)
    {
        re -= o.re;
        im -= o.im;
        return *this;
    }
    constexpr AComplex& operator*=(const AComplex& o)
    {
        *this = *this * o;
        return *this;
    }
    AComplex& operator/=(const AComplex& o)
    {
        *this = *this / o;
        return *this;
    }
    constexpr AComplex& operator+=(T s)
    {
        re += s;
        return *this;
    }
    constexpr AComplex& operator-=(T s)
    {
        re -= s;
        return *this;
    }
    constexpr AComplex& operator*=(T s)
    {
        re *= s;
        im *= s;
        return *this;
    }
    AComplex& operator/=(T s)
    {
        *this = *this / s;
        return *this;
    }

    // ---- arithmetic (hidden friends: found through the argument types only) --------
    friend constexpr AComplex operator+(const AComplex& a) { return a; }
    friend constexpr AComplex operator-(const AComplex& a) { return AComplex(-a.re, -a.im); }

    friend constexpr AComplex operator+(const AComplex& a, const AComplex& b)
    {
        return AComplex(a.re + b.re, a.im + b.im);
    }
    friend constexpr AComplex operator+(const AComplex& a, T s) { return AComplex(a.re + s, a.im); }
    friend constexpr AComplex operator+(T s, const AComplex& a) { return AComplex(s + a.re, a.im); }

    friend constexpr AComplex operator-(const AComplex& a, const AComplex& b)
    {
        return AComplex(a.re - b.re, a.im - b.im);
    }
    friend constexpr AComplex operator-(const AComplex& a, T s) { return AComplex(a.re - s, a.im); }
    friend constexpr AComplex operator-(T s, const AComplex& a) { return AComplex(s - a.re, -a.im); }

    // (a + ib)(c + id) = (ac - bd) + i(ad + bc); a purely real left factor skips the
    // imaginary terms, so that infinities and NaNs in it do not leak into the result.
    friend constexpr AComplex operator*(const AComplex& a, const AComplex& b)
    {
        if (a.im == T())
            return AComplex(a.re * b.re, a.re * b.im);
        return AComplex(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re);
    }
    friend constexpr AComplex operator*(const AComplex& a, T s) { return AComplex(a.re * s, a.im * s); }
    friend constexpr AComplex operator*(T s, const AComplex& a) { return AComplex(s * a.re, s * a.im); }

    // Smith's algorithm (scaled, so that |c|, |d| near the limits of T stay finite).
    friend AComplex operator/(const AComplex& a, const AComplex& b)
    {
        if (b.re == T() && b.im == T())
            return DivisionByZero();
        if (b.im == T())
            return AComplex(a.re / b.re, a.im / b.re);
        if (std::abs(b.re) >= std::abs(b.im))
        {
            const T r = b.im / b.re;
            const T den = b.re + b.im * r;
            return AComplex((a.re + a.im * r) / den, (a.im - a.re * r) / den);
        }
        const T r = b.re / b.im;
        const T den = b.re * r + b.im;
        return AComplex((a.re * r + a.im) / den, (a.im * r - a.re) / den);
    }
    friend AComplex operator/(const AComplex& a, T s)
    {
        if (s == T())
            return DivisionByZero();
        return AComplex(a.re / s, a.im / s);
    }
    friend AComplex operator/(T s, const AComplex& b) { return AComplex(s) / b; }

    friend constexpr bool operator==(const AComplex& a, const AComplex& b)
    {
        return a.re == b.re && a.im == b.im;
    }
    friend constexpr bool operator!=(const AComplex& a, const AComplex& b) { return !(a == b); }
    friend constexpr bool operator==(const AComplex& a, T s) { return a.re == s && a.im == T(); }
    friend constexpr bool operator!=(const AComplex& a, T s) { return !(a == s); }

    friend std::ostream& operator<<(std::ostream& os, const AComplex& z)
    {
        return os << '(' << z.re << ',' << z.im << ')';
    }
};

// ---- free helpers (the same names as for std::complex) ------------------------------
template <class T> T real(const AComplex<T>& z)
{
    return z.re;
}
template <class T> T imag(const AComplex<T>& z)
{
    return z.im;
}
template <class T> T abs(const AComplex<T>& z)
{
    return z.Abs();
}
template <class T> T arg(const AComplex<T>& z)
{
    return z.Arg();
}
template <class T> T norm(const AComplex<T>& z)
{
    return z.Norm();
}
template <class T> AComplex<T> conj(const AComplex<T>& z)
{
    return z.Conj();
}
// Principal square root, exponential and natural logarithm.
template <class T> AComplex<T> sqrt(const AComplex<T>& z)
{
    return AComplex<T>(std::sqrt(z.ToStd()));
}
template <class T> AComplex<T> exp(const AComplex<T>& z)
{
    return AComplex<T>(std::exp(z.ToStd()));
}
template <class T> AComplex<T> log(const AComplex<T>& z)
{
    return AComplex<T>(std::log(z.ToStd()));
}
// The number with magnitude r and argument theta.
template <class T> AComplex<T> polar(T r, T theta)
{
    return AComplex<T>(r * std::cos(theta), r * std::sin(theta));
}

using AComplexD = AComplex<double>;
using AComplexF = AComplex<float>;

static_assert(sizeof(AComplex<double>) == 2 * sizeof(double), "AComplex must be two packed values");
