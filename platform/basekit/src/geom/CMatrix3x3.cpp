#include "basekit/geom/CMatrix3x3.h"

#include "basekit/diag/Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
bool ValidIndex(int i)
{
    return i >= 0 && i < 3;
}

double& Scratch()
{
    thread_local double scratch = 0.0;
    scratch = 0.0;
    return scratch;
}
} // namespace

CMatrix3x3::CMatrix3x3() : m_A{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0} {}

CMatrix3x3::CMatrix3x3(double a00, double a01, double a02, double a10, double a11, double a12, double a20,
                       double a21, double a22)
    : m_A{a00, a01, a02, a10, a11, a12, a20, a21, a22}
{
}

CMatrix3x3 CMatrix3x3::FromRows(const CVec3D& r0, const CVec3D& r1, const CVec3D& r2)
{
    return CMatrix3x3(r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, r2.x, r2.y, r2.z);
}

CMatrix3x3 CMatrix3x3::FromColumns(const CVec3D& c0, const CVec3D& c1, const CVec3D& c2)
{
    return CMatrix3x3(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
}

CMatrix3x3 CMatrix3x3::Zero()
{
    return CMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
}

CMatrix3x3 CMatrix3x3::Diagonal(double d0, double d1, double d2)
{
    return CMatrix3x3(d0, 0, 0, 0, d1, 0, 0, 0, d2);
}

double& CMatrix3x3::operator()(int i, int j)
{
    if (!BK_ASSERT(ValidIndex(i) && ValidIndex(j)))
        return Scratch();
    return m_A[static_cast<std::size_t>(3 * i + j)];
}

double CMatrix3x3::operator()(int i, int j) const
{
    if (!BK_ASSERT(ValidIndex(i) && ValidIndex(j)))
        return 0.0;
    return m_A[static_cast<std::size_t>(3 * i + j)];
}

CVec3D CMatrix3x3::GetRow(int i) const
{
    if (!BK_ASSERT(ValidIndex(i)))
        return CVec3D();
    return CVec3D(m_A[3 * i], m_A[3 * i + 1], m_A[3 * i + 2]);
}

CVec3D CMatrix3x3::GetColumn(int j) const
{
    if (!BK_ASSERT(ValidIndex(j)))
        return CVec3D();
    return CVec3D(m_A[j], m_A[3 + j], m_A[6 + j]);
}

void CMatrix3x3::SetRow(int i, const CVec3D& row)
{
    if (!BK_ASSERT(ValidIndex(i)))
        return;
    m_A[3 * i] = row.x;
    m_A[3 * i + 1] = row.y;
    m_A[3 * i + 2] = row.z;
}

void CMatrix3x3::SetColumn(int j, const CVec3D& column)
{
    if (!BK_ASSERT(ValidIndex(j)))
        return;
    m_A[j] = column.x;
    m_A[3 + j] = column.y;
    m_A[6 + j] = column.z;
}

CMatrix3x3 CMatrix3x3::Transpose() const
{
    const auto& a = m_A;
    return CMatrix3x3(a[0], a[3], a[6], a[1], a[4], a[7], a[2], a[5], a[8]);
}

double CMatrix3x3::Determinant() const
{
    const auto& a = m_A;
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
}

double CMatrix3x3::Trace() const
{
    return m_A[0] + m_A[4] + m_A[8];
}

bool CMatrix3x3::Invert(CMatrix3x3& out) const
{
    const auto& a = m_A;
    const double det = Determinant();
    if (det == 0.0 || !std::isfinite(det))
        return false;
    const double r = 1.0 / det;
    out = CMatrix3x3(
        (a[4] * a[8] - a[5] * a[7]) * r, (a[2] * a[7] - a[1] * a[8]) * r, (a[1] * a[5] - a[2] * a[4]) * r,
        (a[5] * a[6] - a[3] * a[8]) * r, (a[0] * a[8] - a[2] * a[6]) * r, (a[2] * a[3] - a[0] * a[5]) * r,
        (a[3] * a[7] - a[4] * a[6]) * r, (a[1] * a[6] - a[0] * a[7]) * r, (a[0] * a[4] - a[1] * a[3]) * r);
    return true;
}

CMatrix3x3 CMatrix3x3::Inverse() const
{
    CMatrix3x3 inv;
    if (!BK_ASSERT_MSG(Invert(inv), "Determinant() != 0.0"))
        return CMatrix3x3();
    return inv;
}

bool CMatrix3x3::IsIdentity(double tol) const
{
    return MaxAbsDifference(CMatrix3x3()) <= tol;
}

double CMatrix3x3::MaxAbsDifference(const CMatrix3x3& o) const
{
    double d = 0.0;
    for (std::size_t k = 0; k < 9; ++k)
        d = std::max(d, std::fabs(m_A[k] - o.m_A[k]));
    return d;
}

CMatrix3x3& CMatrix3x3::operator+=(const CMatrix3x3& o)
{
    for (std::size_t k = 0; k < 9; ++k)
        m_A[k] += o.m_A[k];
    return *this;
}

CMatrix3x3& CMatrix3x3::operator-=(const CMatrix3x3& o)
{
    for (std::size_t k = 0; k < 9; ++k)
        m_A[k] -= o.m_A[k];
    return *this;
}

CMatrix3x3& CMatrix3x3::operator*=(const CMatrix3x3& o)
{
    *this = *this * o;
    return *this;
}

CMatrix3x3& CMatrix3x3::operator*=(double s)
{
    for (auto& e : m_A)
        e *= s;
    return *this;
}

CMatrix3x3 operator+(const CMatrix3x3& a, const CMatrix3x3& b)
{
    CMatrix3x3 r(a);
    r += b;
    return r;
}

CMatrix3x3 operator-(const CMatrix3x3& a, const CMatrix3x3& b)
{
    CMatrix3x3 r(a);
    r -= b;
    return r;
}

CMatrix3x3 operator*(const CMatrix3x3& a, const CMatrix3x3& b)
{
    CMatrix3x3 r = CMatrix3x3::Zero();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                s += a.m_A[3 * i + k] * b.m_A[3 * k + j];
            r.m_A[3 * i + j] = s;
        }
    return r;
}

CMatrix3x3 operator*(const CMatrix3x3& a, double s)
{
    CMatrix3x3 r(a);
    r *= s;
    return r;
}

CMatrix3x3 operator*(double s, const CMatrix3x3& a)
{
    return a * s;
}

CVec3D operator*(const CVec3D& v, const CMatrix3x3& m)
{
    const auto& a = m.m_A;
    return CVec3D(v.x * a[0] + v.y * a[3] + v.z * a[6], v.x * a[1] + v.y * a[4] + v.z * a[7],
                  v.x * a[2] + v.y * a[5] + v.z * a[8]);
}

CVec3D operator*(const CMatrix3x3& m, const CVec3D& v)
{
    const auto& a = m.m_A;
    return CVec3D(a[0] * v.x + a[1] * v.y + a[2] * v.z, a[3] * v.x + a[4] * v.y + a[5] * v.z,
                  a[6] * v.x + a[7] * v.y + a[8] * v.z);
}

std::ostream& operator<<(std::ostream& os, const CMatrix3x3& m)
{
    const auto& a = m.m_A;
    return os << '[' << a[0] << ' ' << a[1] << ' ' << a[2] << "; " << a[3] << ' ' << a[4] << ' ' << a[5]
              << "; " << a[6] << ' ' << a[7] << ' ' << a[8] << ']';
}
