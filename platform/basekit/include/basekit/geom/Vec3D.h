#pragma once
// CVec3D_T<T>: a 3-D vector (a direction or a displacement) with public x, y, z.
//
// T is a real type (double, float) or a complex one (AComplex<double>, AComplex<float>)
// for field vectors. Norms are real in both cases: |v| = sqrt(|x|^2 + |y|^2 + |z|^2).
// Dot and cross products do not conjugate.

#include "basekit/diag/Assert.h"
#include "basekit/math/AComplex.h"

#include <cmath>
#include <ostream>
#include <type_traits>

namespace geom_detail
{
template <class T> struct RealOf
{
    using type = T;
};
template <class T> struct RealOf<AComplex<T>>
{
    using type = T;
};

template <class T> typename RealOf<T>::type Abs2(const T& v)
{
    if constexpr (std::is_arithmetic_v<T>)
        return v * v;
    else
        return v.Norm();
}

// A scratch component handed out by a rejected index.
template <class T> T& ScratchComponent()
{
    thread_local T scratch{};
    scratch = T{};
    return scratch;
}
} // namespace geom_detail

template <class T> class CVec3D_T
{
public:
    using value_type = T;
    using real_type = typename geom_detail::RealOf<T>::type;

    T x{};
    T y{};
    T z{};

    constexpr CVec3D_T() = default;
    constexpr CVec3D_T(T xc, T yc, T zc) : x(xc), y(yc), z(zc) {}
    // Conversion between component types (e.g. float <-> double).
    template <class U, class = std::enable_if_t<!std::is_same_v<T, U>>>
    constexpr explicit CVec3D_T(const CVec3D_T<U>& o)
        : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)), z(static_cast<T>(o.z))
    {
    }

    constexpr void Set(T xc, T yc, T zc)
    {
        x = xc;
        y = yc;
        z = zc;
    }

    // Component by index 0, 1, 2; another index is reported and yields a scratch value.
    T& operator[](int i)
    {
        switch (i)
        {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            BK_ASSERT(i >= 0 && i < 3);
            return geom_detail::ScratchComponent<T>();
        }
    }
    const T& operator[](int i) const { return const_cast<CVec3D_T&>(*this)[i]; }

    constexpr T Dot(const CVec3D_T& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr CVec3D_T Cross(const CVec3D_T& o) const
    {
        return CVec3D_T(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    real_type SquaredNorm() const
    {
        return geom_detail::Abs2(x) + geom_detail::Abs2(y) + geom_detail::Abs2(z);
    }
    real_type Norm() const { return std::sqrt(SquaredNorm()); }
    real_type Length() const { return Norm(); }
    bool IsZero() const { return x == T() && y == T() && z == T(); }

    // Scales to unit length. A zero vector is left as it is and false is returned.
    bool Normalize()
    {
        const real_type n = Norm();
        if (!(n > real_type(0)))
            return false;
        x = x / n;
        y = y / n;
        z = z / n;
        return true;
    }
    bool Normalise() { return Normalize(); }
    // A unit-length copy (the vector itself when it is zero).
    CVec3D_T Normalized() const
    {
        CVec3D_T r(*this);
        r.Normalize();
        return r;
    }

    constexpr CVec3D_T& operator+=(const CVec3D_T& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr CVec3D_T& operator-=(const CVec3D_T& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr CVec3D_T& operator*=(const T& s)
    {
        x = x * s;
        y = y * s;
        z = z * s;
        return *this;
    }
    constexpr CVec3D_T& operator/=(const T& s)
    {
        x = x / s;
        y = y / s;
        z = z / s;
        return *this;
    }

    friend constexpr CVec3D_T operator+(const CVec3D_T& a, const CVec3D_T& b)
    {
        return CVec3D_T(a.x + b.x, a.y + b.y, a.z + b.z);
    }
    friend constexpr CVec3D_T operator-(const CVec3D_T& a, const CVec3D_T& b)
    {
        return CVec3D_T(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    friend constexpr CVec3D_T operator-(const CVec3D_T& a) { return CVec3D_T(-a.x, -a.y, -a.z); }
    friend constexpr CVec3D_T operator*(const CVec3D_T& a, const T& s)
    {
        return CVec3D_T(a.x * s, a.y * s, a.z * s);
    }
    friend constexpr CVec3D_T operator*(const T& s, const CVec3D_T& a)
    {
        return CVec3D_T(s * a.x, s * a.y, s * a.z);
    }
    friend constexpr CVec3D_T operator/(const CVec3D_T& a, const T& s)
    {
        return CVec3D_T(a.x / s, a.y / s, a.z / s);
    }
    friend constexpr bool operator==(const CVec3D_T& a, const CVec3D_T& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend constexpr bool operator!=(const CVec3D_T& a, const CVec3D_T& b) { return !(a == b); }

    friend std::ostream& operator<<(std::ostream& os, const CVec3D_T& v)
    {
        return os << '<' << v.x << ", " << v.y << ", " << v.z << '>';
    }
};

template <class T> constexpr T dot(const CVec3D_T<T>& a, const CVec3D_T<T>& b)
{
    return a.Dot(b);
}
template <class T> constexpr CVec3D_T<T> cross(const CVec3D_T<T>& a, const CVec3D_T<T>& b)
{
    return a.Cross(b);
}

using CVec3D = CVec3D_T<double>;
