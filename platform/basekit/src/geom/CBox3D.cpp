#include "basekit/geom/CBox3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kHuge = std::numeric_limits<double>::max();

bool HasNaN(const CPos3D& p)
{
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}
} // namespace

CBox3D::CBox3D()
{
    SetEmpty();
}

CBox3D::CBox3D(const CPos3D& a, const CPos3D& b)
{
    SetBox(a, b);
}

void CBox3D::SetBox(const CPos3D& a, const CPos3D& b)
{
    m_Min = CPos3D(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    m_Max = CPos3D(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

void CBox3D::SetEmpty()
{
    m_Min = CPos3D(kHuge, kHuge, kHuge);
    m_Max = CPos3D(-kHuge, -kHuge, -kHuge);
}

bool CBox3D::IsEmpty() const
{
    // Written so that NaN corners also count as empty.
    return !(m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z);
}

void CBox3D::Expand(const CPos3D& p)
{
    if (HasNaN(p))
        return;
    if (IsEmpty())
    {
        m_Min = p;
        m_Max = p;
        return;
    }
    m_Min = CPos3D(std::min(m_Min.x, p.x), std::min(m_Min.y, p.y), std::min(m_Min.z, p.z));
    m_Max = CPos3D(std::max(m_Max.x, p.x), std::max(m_Max.y, p.y), std::max(m_Max.z, p.z));
}

void CBox3D::Expand(const CBox3D& other)
{
    if (other.IsEmpty())
        return;
    Expand(other.m_Min);
    Expand(other.m_Max);
}

void CBox3D::AddPadding(double pad)
{
    AddPadding(CVec3D(pad, pad, pad));
}

void CBox3D::AddPadding(const CVec3D& pad)
{
    if (IsEmpty())
        return;
    m_Min -= pad;
    m_Max += pad;
    if (IsEmpty())
        SetEmpty();
}

CPos3D CBox3D::GetCenter() const
{
    if (IsEmpty())
        return CPos3D();
    return CPos3D(0.5 * (m_Min.x + m_Max.x), 0.5 * (m_Min.y + m_Max.y), 0.5 * (m_Min.z + m_Max.z));
}

CVec3D CBox3D::GetSize() const
{
    if (IsEmpty())
        return CVec3D();
    return m_Max - m_Min;
}

double CBox3D::GetMaxExtent() const
{
    const CVec3D s = GetSize();
    return std::max({s.x, s.y, s.z});
}

double CBox3D::GetVolume() const
{
    const CVec3D s = GetSize();
    return s.x * s.y * s.z;
}

int CBox3D::TestPointInBox(const CPos3D& p, double tol) const
{
    if (IsEmpty() || HasNaN(p))
        return kPointOutside;
    tol = std::fabs(tol);
    bool inside = true;
    for (int k = 0; k < 3; ++k)
    {
        const double v = p[k], lo = m_Min[k], hi = m_Max[k];
        if (v < lo - tol || v > hi + tol)
            return kPointOutside;
        if (!(v > lo + tol && v < hi - tol))
            inside = false;
    }
    return inside ? kPointInside : kPointOnBoundary;
}

int CBox3D::TestBox(const CBox3D& other, double tol) const
{
    if (IsEmpty() || other.IsEmpty())
        return kBoxesApart;
    CBox3D grown(*this);
    grown.AddPadding(tol);
    if (grown.IsEmpty())
        return kBoxesApart;
    bool inside = true;
    for (int k = 0; k < 3; ++k)
    {
        const double lo = grown.m_Min[k], hi = grown.m_Max[k];
        const double olo = other.m_Min[k], ohi = other.m_Max[k];
        if (ohi < lo || olo > hi)
            return kBoxesApart;
        if (olo < lo || ohi > hi)
            inside = false;
    }
    return inside ? kBoxInside : kBoxesOverlap;
}

bool operator==(const CBox3D& a, const CBox3D& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty();
    return a.m_Min == b.m_Min && a.m_Max == b.m_Max;
}

std::ostream& operator<<(std::ostream& os, const CBox3D& b)
{
    if (b.IsEmpty())
        return os << "[empty]";
    return os << '[' << b.m_Min << " - " << b.m_Max << ']';
}
