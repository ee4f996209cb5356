#pragma once
// CTransf3D: an affine 3-D transform in the row-vector convention
//
//     p' = p . A + t        (A: the 3 by 3 affine part, t: the translation)
//
// Row i of A is the image of the i-th unit axis, so a coordinate-system transform holds
// the system's X, Y and Z axes as rows 0, 1 and 2 and its origin as t; it maps local
// coordinates to the coordinates of the parent system.
//
// Composition reads left to right: A * B maps a point first through A, then through B
// ((A * B)(p) = B(A(p))), and A *= B replaces A by A * B. Points are moved by the whole
// transform; vectors (directions, displacements) only by the affine part.
//
// Rotation angles: rotations follow the right-hand rule about the axis. The angles
// (ax, ay, az) of GetRotationAngles describe the rotation "about x by ax, then about y by
// ay, then about z by az" (fixed axes), i.e. RotationX(ax) * RotationY(ay) *
// RotationZ(az); in column-vector form R = Rz(az) Ry(ay) Rx(ax).

#include "basekit/geom/CMatrix3x3.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"

#include <ostream>

class CTransf3D
{
public:
    // The identity.
    CTransf3D() = default;
    CTransf3D(const CMatrix3x3& affine, const CVec3D& translation)
        : m_Affine(affine), m_Translation(translation)
    {
    }

    static CTransf3D Identity() { return CTransf3D(); }
    static CTransf3D Translation(const CVec3D& t) { return CTransf3D(CMatrix3x3(), t); }
    static CTransf3D Translation(double tx, double ty, double tz) { return Translation(CVec3D(tx, ty, tz)); }
    // Rotation by angle (radians, right-hand rule) about an axis through the origin.
    // A zero axis is reported ("norm > 0.0") and gives the identity.
    static CTransf3D Rotation(const CVec3D& axis, double angle);
    static CTransf3D RotationX(double angle);
    static CTransf3D RotationY(double angle);
    static CTransf3D RotationZ(double angle);
    // About x by ax, then about y by ay, then about z by az (the inverse of
    // GetRotationAngles for a pure rotation).
    static CTransf3D FromRotationAngles(double ax, double ay, double az);
    static CTransf3D Scale(double s) { return Scale(s, s, s); }
    static CTransf3D Scale(double sx, double sy, double sz);
    // The transform of a coordinate system with the given origin and axes (local to
    // parent coordinates). x is normalised; y is made perpendicular to x on its own side
    // and normalised; z = x cross y. Degenerate axes (zero, or parallel) are reported
    // ("norm > 0.0") and give the identity affine part.
    static CTransf3D FromFrame(const CPos3D& origin, const CVec3D& xAxis, const CVec3D& yAxis);

    // ---- affine part ---------------------------------------------------------------
    const CMatrix3x3& affine() const { return m_Affine; }
    CMatrix3x3& affine() { return m_Affine; }
    const CMatrix3x3& GetAffine() const { return m_Affine; }
    void SetAffine(const CMatrix3x3& a) { m_Affine = a; }
    double GetAffineElement(int row, int col) const { return m_Affine(row, col); }
    void SetAffineElement(int row, int col, double value) { m_Affine(row, col) = value; }

    // ---- translation ---------------------------------------------------------------
    const CVec3D& GetTranslation() const { return m_Translation; }
    void SetTranslation(const CVec3D& t) { m_Translation = t; }
    double GetTranslationXComp() const { return m_Translation.x; }
    double GetTranslationYComp() const { return m_Translation.y; }
    double GetTranslationZComp() const { return m_Translation.z; }
    void SetTranslationXComp(double v) { m_Translation.x = v; }
    void SetTranslationYComp(double v) { m_Translation.y = v; }
    void SetTranslationZComp(double v) { m_Translation.z = v; }

    // ---- mapping ---------------------------------------------------------------------
    // A point: p . A + t.
    CPos3D Transform(const CPos3D& p) const;
    // A vector: v . A (the translation does not apply).
    CVec3D Transform(const CVec3D& v) const;
    CPos3D TransformPoint(const CPos3D& p) const { return Transform(p); }
    CVec3D TransformVector(const CVec3D& v) const { return Transform(v); }
    // A direction stored in a point: its coordinates are mapped as a vector.
    CPos3D TransformVector(const CPos3D& v) const { return CPos3D(Transform(v.ToVector())); }
    // In place, on three coordinates.
    void TransformPoint(double& x, double& y, double& z) const;
    void TransformVector(double& x, double& y, double& z) const;

    // ---- composition and inverse -----------------------------------------------------
    // *this := *this * o (through *this, then o).
    CTransf3D& operator*=(const CTransf3D& o);
    friend CTransf3D operator*(const CTransf3D& a, const CTransf3D& b);

    // The inverse transform; a singular affine part is reported ("Determinant() != 0.0")
    // and gives the identity.
    CTransf3D Inverse() const;
    // Replaces the transform by its inverse; false (and no change) when singular.
    bool Invert();
    bool IsInvertible() const;

    // ---- queries ---------------------------------------------------------------------
    bool IsIdentity(double tol = 0.0) const;
    // True when the affine part is orthonormal within tol (a rotation or a reflection).
    bool IsRigid(double tol = 1e-12) const;
    // Rotation angles (radians) of the affine part (see the header comment); any scale
    // along the axes is divided out first. At gimbal lock (|ay| = pi/2) az is 0.
    void GetRotationAngles(double& ax, double& ay, double& az) const;
    CVec3D GetRotationAngles() const;

    friend bool operator==(const CTransf3D& a, const CTransf3D& b)
    {
        return a.m_Affine == b.m_Affine && a.m_Translation == b.m_Translation;
    }
    friend bool operator!=(const CTransf3D& a, const CTransf3D& b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& os, const CTransf3D& t);

private:
    CMatrix3x3 m_Affine;
    CVec3D m_Translation;
};

// Row-vector notation: p * T is T.Transform(p); v * T maps a vector.
inline CPos3D operator*(const CPos3D& p, const CTransf3D& t)
{
    return t.Transform(p);
}
inline CVec3D operator*(const CVec3D& v, const CTransf3D& t)
{
    return t.Transform(v);
}

// The transform of a coordinate system with origin O and axes x, y (see FromFrame).
inline CTransf3D coordinate_transf(const CPos3D& origin, const CVec3D& xAxis, const CVec3D& yAxis)
{
    return CTransf3D::FromFrame(origin, xAxis, yAxis);
}
inline CTransf3D coordinate_transf(const CVec3D& origin, const CVec3D& xAxis, const CVec3D& yAxis)
{
    return CTransf3D::FromFrame(CPos3D(origin), xAxis, yAxis);
}
