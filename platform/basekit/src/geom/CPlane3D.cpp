#include "basekit/geom/CPlane3D.h"

#include "basekit/geom/UnitVector3D.h"

#include <cmath>

CPlane3D::CPlane3D(const CPos3D& root, const CVec3D& normal) : m_Root(root)
{
    SetNormal(normal);
}

CPlane3D::CPlane3D(double rx, double ry, double rz, double nx, double ny, double nz) : m_Root(rx, ry, rz)
{
    SetNormal(CVec3D(nx, ny, nz));
}

CPlane3D CPlane3D::FromPoints(const CPos3D& a, const CPos3D& b, const CPos3D& c)
{
    return CPlane3D(a, (b - a).Cross(c - a));
}

void CPlane3D::SetNormal(const CVec3D& normal)
{
    m_Normal = CUnitVector3D(normal);
}

double CPlane3D::Distance(const CPos3D& p) const
{
    return std::fabs(SignedDistance(p));
}

bool CPlane3D::IsPointOnPlane(const CPos3D& p, double tol) const
{
    return Distance(p) <= tol;
}

int CPlane3D::Side(const CPos3D& p, double tol) const
{
    const double d = SignedDistance(p);
    if (d > tol)
        return 1;
    if (d < -tol)
        return -1;
    return 0;
}

bool CPlane3D::IntersectLine(const CPos3D& p, const CVec3D& dir, CPos3D& hit) const
{
    const double denom = m_Normal.Dot(dir);
    if (std::fabs(denom) <= 1e-300 || !std::isfinite(denom))
        return false;
    hit = p - dir * (SignedDistance(p) / denom);
    return true;
}
