#include "basekit/geom/CTransf3D.h"

#include "basekit/diag/Assert.h"
#include "basekit/geom/UnitVector3D.h"

#include <algorithm>
#include <cmath>

CTransf3D CTransf3D::Rotation(const CVec3D& axis, double angle)
{
    const double n = axis.Norm();
    if (!BK_ASSERT_MSG(n > 0.0, "norm > 0.0"))
        return CTransf3D();
    const CVec3D k = axis / n;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    // Row-vector form of the right-handed rotation: the transpose of the usual
    // (column-vector) Rodrigues matrix c I + s [k]x + (1 - c) k k^T.
    const CMatrix3x3 a(c + t * k.x * k.x, t * k.x * k.y + s * k.z, t * k.x * k.z - s * k.y, //
                       t * k.y * k.x - s * k.z, c + t * k.y * k.y, t * k.y * k.z + s * k.x, //
                       t * k.z * k.x + s * k.y, t * k.z * k.y - s * k.x, c + t * k.z * k.z);
    return CTransf3D(a, CVec3D());
}

CTransf3D CTransf3D::RotationX(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CTransf3D(CMatrix3x3(1, 0, 0, 0, c, s, 0, -s, c), CVec3D());
}

CTransf3D CTransf3D::RotationY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CTransf3D(CMatrix3x3(c, 0, -s, 0, 1, 0, s, 0, c), CVec3D());
}

CTransf3D CTransf3D::RotationZ(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CTransf3D(CMatrix3x3(c, s, 0, -s, c, 0, 0, 0, 1), CVec3D());
}

CTransf3D CTransf3D::FromRotationAngles(double ax, double ay, double az)
{
    return RotationX(ax) * RotationY(ay) * RotationZ(az);
}

CTransf3D CTransf3D::Scale(double sx, double sy, double sz)
{
    return CTransf3D(CMatrix3x3::Diagonal(sx, sy, sz), CVec3D());
}

CTransf3D CTransf3D::FromFrame(const CPos3D& origin, const CVec3D& xAxis, const CVec3D& yAxis)
{
    const CVec3D o = origin.ToVector();
    const CUnitVector3D x(xAxis);
    const CUnitVector3D z(x.Cross(yAxis));
    const CUnitVector3D y(z.Cross(x));
    if (x.IsZero() || z.IsZero() || y.IsZero())
        return Translation(o);
    return CTransf3D(CMatrix3x3::FromRows(x, y, z), o);
}

CPos3D CTransf3D::Transform(const CPos3D& p) const
{
    return CPos3D(p.ToVector() * m_Affine + m_Translation);
}

CVec3D CTransf3D::Transform(const CVec3D& v) const
{
    return v * m_Affine;
}

void CTransf3D::TransformPoint(double& x, double& y, double& z) const
{
    const CPos3D p = Transform(CPos3D(x, y, z));
    x = p.x;
    y = p.y;
    z = p.z;
}

void CTransf3D::TransformVector(double& x, double& y, double& z) const
{
    const CVec3D v = Transform(CVec3D(x, y, z));
    x = v.x;
    y = v.y;
    z = v.z;
}

CTransf3D& CTransf3D::operator*=(const CTransf3D& o)
{
    // p -> (p A1 + t1) A2 + t2 = p (A1 A2) + (t1 A2 + t2)
    m_Translation = m_Translation * o.m_Affine + o.m_Translation;
    m_Affine = m_Affine * o.m_Affine;
    return *this;
}

CTransf3D operator*(const CTransf3D& a, const CTransf3D& b)
{
    CTransf3D r(a);
    r *= b;
    return r;
}

bool CTransf3D::Invert()
{
    CMatrix3x3 inv;
    if (!m_Affine.Invert(inv))
        return false;
    // p' = p A + t  =>  p = p' A^-1 - t A^-1
    m_Affine = inv;
    m_Translation = -(m_Translation * inv);
    return true;
}

CTransf3D CTransf3D::Inverse() const
{
    CTransf3D r(*this);
    if (!BK_ASSERT_MSG(r.Invert(), "Determinant() != 0.0"))
        return CTransf3D();
    return r;
}

bool CTransf3D::IsInvertible() const
{
    CMatrix3x3 inv;
    return m_Affine.Invert(inv);
}

bool CTransf3D::IsIdentity(double tol) const
{
    return m_Affine.IsIdentity(tol) && std::fabs(m_Translation.x) <= tol &&
           std::fabs(m_Translation.y) <= tol && std::fabs(m_Translation.z) <= tol;
}

bool CTransf3D::IsRigid(double tol) const
{
    return (m_Affine * m_Affine.Transpose()).IsIdentity(tol);
}

void CTransf3D::GetRotationAngles(double& ax, double& ay, double& az) const
{
    // Rows of the affine part are the images of the axes; dividing each by its length
    // removes a scale applied along the local axes.
    CVec3D r0 = m_Affine.GetRow(0);
    CVec3D r1 = m_Affine.GetRow(1);
    CVec3D r2 = m_Affine.GetRow(2);
    r0.Normalize();
    r1.Normalize();
    r2.Normalize();
    // Column-vector rotation R = A^T: R(i, j) = row j, component i.
    //   R = Rz(az) Ry(ay) Rx(ax):  R(2,0) = -sin(ay), R(2,1) = sin(ax) cos(ay),
    //   R(2,2) = cos(ax) cos(ay), R(1,0) = cos(ay) sin(az), R(0,0) = cos(ay) cos(az).
    const double R00 = r0.x, R10 = r0.y, R20 = r0.z;
    const double R11 = r1.y, R21 = r1.z;
    const double R12 = r2.y, R22 = r2.z;
    const double cy = std::sqrt(R00 * R00 + R10 * R10);
    ay = std::atan2(-R20, cy);
    if (cy > 1e-12)
    {
        ax = std::atan2(R21, R22);
        az = std::atan2(R10, R00);
    }
    else
    {
        // Gimbal lock: only ax + az (or ax - az) is defined; put it all in ax.
        ax = std::atan2(-R12, R11);
        az = 0.0;
    }
}

CVec3D CTransf3D::GetRotationAngles() const
{
    CVec3D a;
    GetRotationAngles(a.x, a.y, a.z);
    return a;
}

std::ostream& operator<<(std::ostream& os, const CTransf3D& t)
{
    return os << "{A=" << t.m_Affine << ", t=" << t.m_Translation << '}';
}
