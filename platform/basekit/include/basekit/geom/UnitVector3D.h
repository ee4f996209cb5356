#pragma once
// CUnitVector3D_T<T>: a 3-D vector of unit length.
//
// Every construction or assignment from components or from a vector normalises. A zero
// vector cannot be normalised: the assertion "norm > 0.0" is reported and the
// components are kept as given (so the result is the zero vector), which callers can
// test with IsZero().
//
// A default-constructed unit vector holds (-10, -10, -10), a value no unit vector has;
// it marks a unit vector that has not been set (IsSet() is false).

#include "basekit/diag/Assert.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"

template <class T> class CUnitVector3D_T : public CVec3D_T<T>
{
    static_assert(std::is_floating_point_v<T>, "CUnitVector3D_T needs a real component type");

public:
    // The component value of an unset unit vector.
    static constexpr T kUnsetComponent = T(-10);

    constexpr CUnitVector3D_T() : CVec3D_T<T>(kUnsetComponent, kUnsetComponent, kUnsetComponent) {}
    CUnitVector3D_T(T xc, T yc, T zc) : CVec3D_T<T>(xc, yc, zc) { NormalizeChecked(); }
    CUnitVector3D_T(const CVec3D_T<T>& v) : CVec3D_T<T>(v) { NormalizeChecked(); }
    explicit CUnitVector3D_T(const CPos3D_T<T>& p) : CVec3D_T<T>(p.x, p.y, p.z) { NormalizeChecked(); }
    CUnitVector3D_T(const CUnitVector3D_T&) = default;
    CUnitVector3D_T& operator=(const CUnitVector3D_T&) = default;

    CUnitVector3D_T& operator=(const CVec3D_T<T>& v)
    {
        CVec3D_T<T>::operator=(v);
        NormalizeChecked();
        return *this;
    }

    // Sets and normalises the components.
    void Set(T xc, T yc, T zc)
    {
        CVec3D_T<T>::Set(xc, yc, zc);
        NormalizeChecked();
    }

    // The unset marker (-10, -10, -10).
    static constexpr CUnitVector3D_T Unset() { return CUnitVector3D_T(); }
    constexpr void MakeUnset() { CVec3D_T<T>::Set(kUnsetComponent, kUnsetComponent, kUnsetComponent); }
    constexpr bool IsSet() const
    {
        return !(this->x == kUnsetComponent && this->y == kUnsetComponent && this->z == kUnsetComponent);
    }

    // The vector as a plain CVec3D_T.
    constexpr const CVec3D_T<T>& AsVector() const { return *this; }

private:
    void NormalizeChecked()
    {
        const T norm = this->Norm();
        if (!BK_ASSERT_MSG(norm > 0.0, "norm > 0.0"))
            return;
        this->x /= norm;
        this->y /= norm;
        this->z /= norm;
    }
};

using CUnitVector3D = CUnitVector3D_T<double>;
