#include "designdata/boundaries/CQuexBndValidateHelper.h"

#include "designdata/boundaries/CBoundary.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/CGeomHelper.h"
#include "designdata/geometry/IGeometryManager.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
constexpr double kPerpendicularLimit = 0.001;
constexpr double kInPlaneLimit = 1e-10;
constexpr double kOnFaceTolerance = 1e-6;

bool IsNullVector(const CVec3D& v)
{
    const double tiny = std::numeric_limits<double>::min();
    return std::abs(v.x) < tiny && std::abs(v.y) < tiny && std::abs(v.z) < tiny;
}

bool Near(const CPos3D& p, const CPos3D& q, double t)
{
    return std::abs(p.x - q.x) <= t && std::abs(p.y - q.y) <= t && std::abs(p.z - q.z) <= t;
}

// p within [a - t, b + t) or (b - t, a + t]: the coordinate lies in the segment's range.
bool InRange(double a, double b, double p, double t)
{
    return (p >= a - t && p < b + t) || (p <= a + t && p > b - t);
}
} // namespace

CQuexBndValidateHelper::CQuexBndValidateHelper(const IGeometryManager* geometry,
                                               const VariableValues* variation)
    : m_pGeometry(geometry),
      m_pInterrogation(geometry ? geometry->GetInterrogationManager(variation) : nullptr),
      m_pVariation(variation)
{
}

bool CQuexBndValidateHelper::AreVectorsPerpendicular(const CVec3D& a, const CVec3D& b)
{
    if (IsNullVector(a) || IsNullVector(b))
    {
        return false;
    }
    return std::abs(a.x * b.x + a.y * b.y + a.z * b.z) < kPerpendicularLimit;
}

bool CQuexBndValidateHelper::AreFacesCoplanar(const CEntityIDList& entities) const
{
    std::vector<id::ID> faces;
    CGeomHelper(m_pGeometry, m_pVariation).CollectFaceIDs(faces, entities);
    if (faces.size() < 2)
    {
        return true;
    }
    return m_pInterrogation && m_pInterrogation->AllFacesAreCoplanar(faces);
}

bool CQuexBndValidateHelper::IsPlanarAssignment(const CEntityIDList& entities) const
{
    for (const auto& e : entities.GetEntities())
    {
        if (e->GetEntityType() == CEntityID::kFace)
        {
            if (!m_pInterrogation || !m_pInterrogation->IsPlanarFace(e->GetID()))
            {
                return false;
            }
        }
        else if (e->GetEntityType() == CEntityID::kBody)
        {
            if (!m_pInterrogation || !m_pInterrogation->IsSheetBody(e->GetID()))
            {
                return false;
            }
            std::vector<id::ID> faces;
            m_pInterrogation->GetAllFacesOfBody(e->GetID(), faces);
            for (id::ID face : faces)
            {
                if (!m_pInterrogation->IsPlanarFace(face))
                {
                    return false;
                }
            }
        }
    }
    return true;
}

bool CQuexBndValidateHelper::IsLineInFacePlane(id::ID faceID, const CPos3D& p1, const CPos3D& p2) const
{
    CPos3D center;
    if (!m_pInterrogation || !m_pInterrogation->GetFaceCenterOfPlanarFace(faceID, center))
    {
        return false;
    }
    CVec3D n(1.0, 0.0, 0.0);
    if (m_pGeometry)
    {
        (void)m_pGeometry->GetFaceNormal(faceID, center, n);
    }
    auto inPlane = [&](const CPos3D& p)
    {
        CVec3D d = p - center;
        const double length = d.Length();
        // A point at the centre lies in the plane.
        return length == 0.0 || std::abs(n.Dot(d / length)) < kInPlaneLimit;
    };
    return inPlane(p1) && inPlane(p2);
}

bool CQuexBndValidateHelper::IsLineOnFaces(const CPos3D& p1, const CPos3D& p2,
                                           const CEntityIDList& entities) const
{
    std::vector<id::ID> faces;
    CGeomHelper(m_pGeometry, m_pVariation).CollectFaceIDs(faces, entities);
    if (faces.empty() || !m_pInterrogation)
    {
        return false;
    }
    auto onFace = [&](id::ID face, const CPos3D& p)
    {
        const int where = m_pInterrogation->WhereInFace(face, p, kOnFaceTolerance);
        return (where & (IInterrogationManager::kNotFound | IInterrogationManager::kOutside)) == 0;
    };
    bool placed1 = false;
    bool placed2 = false;
    for (id::ID face : faces)
    {
        placed1 = placed1 || onFace(face, p1);
        placed2 = placed2 || onFace(face, p2);
        if (placed1 && placed2)
        {
            break;
        }
    }
    return placed1 && placed2;
}

bool CQuexBndValidateHelper::AreSegmentsEqual(const CPos3D& a1, const CPos3D& b1, const CPos3D& a2,
                                              const CPos3D& b2, double tolerance)
{
    return (Near(a1, a2, tolerance) && Near(b1, b2, tolerance)) ||
           (Near(a1, b2, tolerance) && Near(b1, a2, tolerance));
}

bool CQuexBndValidateHelper::IsPointOnSegment(const CPos3D& a, const CPos3D& b, const CPos3D& p,
                                              double tolerance)
{
    if (Near(p, a, tolerance) || Near(p, b, tolerance))
    {
        return true;
    }
    return PointOnSegmentOrLine(a, b, p, tolerance, true);
}

bool CQuexBndValidateHelper::IsPointOnLine(const CPos3D& a, const CPos3D& b, const CPos3D& p,
                                           double tolerance)
{
    return PointOnSegmentOrLine(a, b, p, tolerance, false);
}

bool CQuexBndValidateHelper::PointOnSegmentOrLine(const CPos3D& a, const CPos3D& b, const CPos3D& p, double t,
                                                  bool segment)
{
    const bool inX = !segment || InRange(a.x, b.x, p.x, t);
    const bool inY = !segment || InRange(a.y, b.y, p.y, t);
    const bool inZ = !segment || InRange(a.z, b.z, p.z, t);
    const double dx = std::abs(a.x - b.x);
    const double dy = std::abs(a.y - b.y);
    const double dz = std::abs(a.z - b.z);
    if (dx <= t && dy <= t)
    {
        // Along z.
        return std::abs(a.x - p.x) <= t && std::abs(a.y - p.y) <= t && inZ;
    }
    if (dx < t && dz < t)
    {
        // Along y.
        return std::abs(a.x - p.x) <= t && std::abs(a.z - p.z) <= t && inY;
    }
    if (dy <= t && dz <= t)
    {
        // Along x.
        return std::abs(a.y - p.y) <= t && std::abs(a.z - p.z) <= t && inX;
    }
    if (dx > t)
    {
        const double s = (p.x - a.x) / (b.x - a.x);
        const double y = a.y + s * (b.y - a.y);
        const double z = a.z + s * (b.z - a.z);
        if (dy < t)
        {
            return std::abs(a.y - p.y) <= t && std::abs(z - p.z) <= t && inX;
        }
        if (dz < t)
        {
            return std::abs(a.z - p.z) <= t && std::abs(y - p.y) <= t && inX;
        }
        return std::abs(z - p.z) <= t && std::abs(y - p.y) <= t && inX;
    }
    // x constant: y varies (dy > t here, since dx <= t and the z case is handled above).
    if (std::abs(a.x - p.x) > t)
    {
        return false;
    }
    const double z = a.z + (p.y - a.y) / (b.y - a.y) * (b.z - a.z);
    return std::abs(z - p.z) <= t && inY;
}

void CQuexBndValidateHelper::FilterBoundariesOnSolids(const std::vector<const CBoundary*>& in,
                                                      std::vector<const CBoundary*>& out) const
{
    const CGeomHelper helper(m_pGeometry, m_pVariation);
    std::vector<std::pair<id::ID, bool>> pairs;
    std::vector<size_t> counts;
    for (const CBoundary* boundary : in)
    {
        std::vector<id::ID> faces;
        if (boundary && boundary->GetEntityList())
        {
            helper.CollectFaceIDs(faces, *boundary->GetEntityList());
        }
        counts.push_back(faces.size());
        for (id::ID face : faces)
        {
            pairs.emplace_back(face, false);
        }
    }
    std::vector<id::ID> solids;
    if (m_pGeometry)
    {
        std::vector<const IPart*> parts;
        m_pGeometry->GetParts(parts);
        for (const IPart* part : parts)
        {
            if (part && part->IsModel() && part->GetBodyKind() == IPart::kSolidBody)
            {
                solids.push_back(part->GetID());
            }
        }
    }
    if (m_pInterrogation && !pairs.empty())
    {
        m_pInterrogation->IsFaceOnBoundaryOfGivenSolids(solids, pairs);
    }
    size_t next = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        bool all = true;
        for (size_t k = 0; k < counts[i]; ++k)
        {
            all = all && pairs[next + k].second;
        }
        next += counts[i];
        if (all)
        {
            out.push_back(in[i]);
        }
    }
}
