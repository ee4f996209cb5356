#pragma once
// CPos3D_T<T>: a 3-D point with public x, y, z.
//
// Points and vectors are distinct types: point - point is a vector, point +/- vector is
// a point. Sums of points and scaling of a point are allowed too, for centroids and
// averages ((a + b) / 2). Conversions between points and vectors are explicit.

#include "basekit/geom/Vec3D.h"

#include <cmath>
#include <ostream>
#include <type_traits>

template <class T> class CPos3D_T
{
public:
    using value_type = T;
    using real_type = typename geom_detail::RealOf<T>::type;

    T x{};
    T y{};
    T z{};

    constexpr CPos3D_T() = default;
    constexpr CPos3D_T(T xc, T yc, T zc) : x(xc), y(yc), z(zc) {}
    // The point at the tip of v placed at the origin.
    constexpr explicit CPos3D_T(const CVec3D_T<T>& v) : x(v.x), y(v.y), z(v.z) {}
    template <class U, class = std::enable_if_t<!std::is_same_v<T, U>>>
    constexpr explicit CPos3D_T(const CPos3D_T<U>& o)
        : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)), z(static_cast<T>(o.z))
    {
    }

    constexpr void Set(T xc, T yc, T zc)
    {
        x = xc;
        y = yc;
        z = zc;
    }

    // The vector from the origin to this point.
    constexpr CVec3D_T<T> ToVector() const { return CVec3D_T<T>(x, y, z); }
    constexpr explicit operator CVec3D_T<T>() const { return ToVector(); }

    // Coordinate by index 0, 1, 2; another index is reported and yields a scratch value.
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
    const T& operator[](int i) const { return const_cast<CPos3D_T&>(*this)[i]; }

    real_type SquaredDistance(const CPos3D_T& o) const { return (*this - o).SquaredNorm(); }
    real_type Distance(const CPos3D_T& o) const { return (*this - o).Norm(); }

    constexpr CPos3D_T& operator+=(const CVec3D_T<T>& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr CPos3D_T& operator-=(const CVec3D_T<T>& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr CPos3D_T& operator+=(const CPos3D_T& p)
    {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    constexpr CPos3D_T& operator*=(const T& s)
    {
        x = x * s;
        y = y * s;
        z = z * s;
        return *this;
    }
    constexpr CPos3D_T& operator/=(const T& s)
    {
        x = x / s;
        y = y / s;
        z = z / s;
        return *this;
    }

    friend constexpr CVec3D_T<T> operator-(const CPos3D_T& a, const CPos3D_T& b)
    {
        return CVec3D_T<T>(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    friend constexpr CPos3D_T operator+(const CPos3D_T& p, const CVec3D_T<T>& v)
    {
        return CPos3D_T(p.x + v.x, p.y + v.y, p.z + v.z);
    }
    friend constexpr CPos3D_T operator+(const CVec3D_T<T>& v, const CPos3D_T& p) { return p + v; }
    friend constexpr CPos3D_T operator-(const CPos3D_T& p, const CVec3D_T<T>& v)
    {
        return CPos3D_T(p.x - v.x, p.y - v.y, p.z - v.z);
    }
    friend constexpr CPos3D_T operator+(const CPos3D_T& a, const CPos3D_T& b)
    {
        return CPos3D_T(a.x + b.x, a.y + b.y, a.z + b.z);
    }
    friend constexpr CPos3D_T operator-(const CPos3D_T& a) { return CPos3D_T(-a.x, -a.y, -a.z); }
    friend constexpr CPos3D_T operator*(const CPos3D_T& p, const T& s)
    {
        return CPos3D_T(p.x * s, p.y * s, p.z * s);
    }
    friend constexpr CPos3D_T operator*(const T& s, const CPos3D_T& p)
    {
        return CPos3D_T(s * p.x, s * p.y, s * p.z);
    }
    friend constexpr CPos3D_T operator/(const CPos3D_T& p, const T& s)
    {
        return CPos3D_T(p.x / s, p.y / s, p.z / s);
    }
    friend constexpr bool operator==(const CPos3D_T& a, const CPos3D_T& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend constexpr bool operator!=(const CPos3D_T& a, const CPos3D_T& b) { return !(a == b); }

    friend std::ostream& operator<<(std::ostream& os, const CPos3D_T& p)
    {
        return os << '(' << p.x << ", " << p.y << ", " << p.z << ')';
    }
};

using CPos3D = CPos3D_T<double>;
