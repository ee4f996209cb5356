#pragma once
// CPlane3D: an oriented plane given by a root point and a unit normal.
//
// The normal is normalised on construction; a zero normal is reported ("norm > 0.0") and
// kept as the zero vector, which makes every signed distance 0. The default plane is
// the XY plane through the origin with normal +Z.

#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"

#include <ostream>

class CPlane3D
{
public:
    CPlane3D() = default;
    CPlane3D(const CPos3D& root, const CVec3D& normal);
    // Root (rx, ry, rz) and normal (nx, ny, nz).
    CPlane3D(double rx, double ry, double rz, double nx, double ny, double nz);
    // The plane through three points, normal (b - a) x (c - a); collinear points are
    // reported as a zero normal.
    static CPlane3D FromPoints(const CPos3D& a, const CPos3D& b, const CPos3D& c);

    const CPos3D& GetRoot() const { return m_Root; }
    const CVec3D& GetNormal() const { return m_Normal; }
    void SetRoot(const CPos3D& root) { m_Root = root; }
    void SetNormal(const CVec3D& normal);
    // Offset d of the plane equation n . p = d.
    double GetOffset() const { return m_Normal.Dot(m_Root.ToVector()); }

    // Signed distance of p: positive on the side the normal points to.
    double SignedDistance(const CPos3D& p) const { return m_Normal.Dot(p - m_Root); }
    double Distance(const CPos3D& p) const;
    // The foot of the perpendicular from p.
    CPos3D Project(const CPos3D& p) const { return p - m_Normal * SignedDistance(p); }
    // The component of v in the plane.
    CVec3D ProjectVector(const CVec3D& v) const { return v - m_Normal * m_Normal.Dot(v); }
    // The mirror image of p.
    CPos3D Reflect(const CPos3D& p) const { return p - m_Normal * (2.0 * SignedDistance(p)); }
    // True when |signed distance| <= tol.
    bool IsPointOnPlane(const CPos3D& p, double tol) const;
    // +1 in front (signed distance > tol), -1 behind (< -tol), 0 on the plane.
    int Side(const CPos3D& p, double tol = 0.0) const;
    // Intersection with the line through p along dir; false when the line is parallel
    // to the plane (|n . dir| <= tiny) and hit unchanged.
    bool IntersectLine(const CPos3D& p, const CVec3D& dir, CPos3D& hit) const;

    friend bool operator==(const CPlane3D& a, const CPlane3D& b)
    {
        return a.m_Root == b.m_Root && a.m_Normal == b.m_Normal;
    }
    friend bool operator!=(const CPlane3D& a, const CPlane3D& b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& os, const CPlane3D& p)
    {
        return os << "{root=" << p.m_Root << ", normal=" << p.m_Normal << '}';
    }

private:
    CPos3D m_Root;
    CVec3D m_Normal{0.0, 0.0, 1.0};
};
