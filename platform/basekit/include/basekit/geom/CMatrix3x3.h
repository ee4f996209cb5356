#pragma once
// CMatrix3x3: a dense 3 by 3 matrix of doubles, stored row by row.
//
// Element (i, j) is row i, column j, both 0-based. v * M multiplies a row vector from
// the left (the convention of CTransf3D); M * v multiplies a column vector from the
// right.

#include "basekit/geom/Vec3D.h"

#include <array>
#include <ostream>

class CMatrix3x3
{
public:
    // The identity.
    CMatrix3x3();
    // Row by row: (0,0), (0,1), (0,2), (1,0), ..., (2,2).
    CMatrix3x3(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
               double a22);
    // A matrix with the given rows.
    static CMatrix3x3 FromRows(const CVec3D& r0, const CVec3D& r1, const CVec3D& r2);
    static CMatrix3x3 FromColumns(const CVec3D& c0, const CVec3D& c1, const CVec3D& c2);
    static CMatrix3x3 Identity() { return CMatrix3x3(); }
    static CMatrix3x3 Zero();
    static CMatrix3x3 Diagonal(double d0, double d1, double d2);

    // Element access; an index outside 0..2 is reported and yields a scratch value.
    double& operator()(int i, int j);
    double operator()(int i, int j) const;
    double Get(int i, int j) const { return (*this)(i, j); }
    void Set(int i, int j, double value) { (*this)(i, j) = value; }

    CVec3D GetRow(int i) const;
    CVec3D GetColumn(int j) const;
    void SetRow(int i, const CVec3D& row);
    void SetColumn(int j, const CVec3D& column);

    // The nine elements row by row.
    const double* Data() const { return m_A.data(); }

    CMatrix3x3 Transpose() const;
    double Determinant() const;
    double Trace() const;
    // Writes the inverse into out and returns true; false (out unchanged) when the
    // matrix is singular (determinant exactly zero or not finite).
    bool Invert(CMatrix3x3& out) const;
    // The inverse; a singular matrix is reported ("Determinant() != 0.0") and gives the
    // identity.
    CMatrix3x3 Inverse() const;
    bool IsIdentity(double tol = 0.0) const;
    // Largest absolute difference of corresponding elements.
    double MaxAbsDifference(const CMatrix3x3& o) const;

    CMatrix3x3& operator+=(const CMatrix3x3& o);
    CMatrix3x3& operator-=(const CMatrix3x3& o);
    CMatrix3x3& operator*=(const CMatrix3x3& o);
    CMatrix3x3& operator*=(double s);

    friend CMatrix3x3 operator+(const CMatrix3x3& a, const CMatrix3x3& b);
    friend CMatrix3x3 operator-(const CMatrix3x3& a, const CMatrix3x3& b);
    friend CMatrix3x3 operator*(const CMatrix3x3& a, const CMatrix3x3& b);
    friend CMatrix3x3 operator*(const CMatrix3x3& a, double s);
    friend CMatrix3x3 operator*(double s, const CMatrix3x3& a);
    // Row vector times matrix: (v * M)_j = sum_i v_i M(i, j).
    friend CVec3D operator*(const CVec3D& v, const CMatrix3x3& m);
    // Matrix times column vector: (M * v)_i = sum_j M(i, j) v_j.
    friend CVec3D operator*(const CMatrix3x3& m, const CVec3D& v);
    friend bool operator==(const CMatrix3x3& a, const CMatrix3x3& b) { return a.m_A == b.m_A; }
    friend bool operator!=(const CMatrix3x3& a, const CMatrix3x3& b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& os, const CMatrix3x3& m);

private:
    std::array<double, 9> m_A;
};
