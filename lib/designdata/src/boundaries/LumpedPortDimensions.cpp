#include "designdata/boundaries/LumpedPortDimensions.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "basekit/value/Units.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/CGeomHelper.h"
#include "designdata/geometry/IGeometryManager.h"

#include <cfloat>
#include <cmath>

namespace lumpedport
{

namespace
{
bool OnEdge(int code)
{
    return (code & IInterrogationManager::kNotFound) == 0 && (code & IInterrogationManager::kOnEdgeBits) != 0;
}
bool OnFace(int code)
{
    return (code & IInterrogationManager::kNotFound) == 0 && (code & IInterrogationManager::kOnFaceBits) != 0;
}
bool EndPoints(const IEdgeFaceInterrogation& g, id::ID edge, CPos3D& p0, CPos3D& p1)
{
    return g.Get3DCoordinateByTOnEdge(edge, 0.0, p0) && g.Get3DCoordinateByTOnEdge(edge, 1.0, p1);
}
bool IsStraight(const IEdgeFaceInterrogation& g, id::ID edge)
{
    bool straight = false;
    return g.EdgeProperties(edge, straight) && straight;
}
double Coord(const CPos3D& p, int k)
{
    return k == 0 ? p.x : (k == 1 ? p.y : p.z);
}
double Coord(const CVec3D& v, int k)
{
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}
bool InWindow(double t)
{
    return t >= -kTolerance && t <= 1.0 + kTolerance;
}
// Distance from p to segment a-b.
double DistanceToSegment(const CPos3D& p, const CPos3D& a, const CPos3D& b)
{
    const CVec3D ab = b - a;
    const double len2 = ab.Dot(ab);
    double t = len2 > 0.0 ? (p - a).Dot(ab) / len2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return (p - (a + ab * t)).Length();
}
} // namespace

const IEdgeFaceInterrogation* GetEdgeFaceInterrogation(const CBoundaryMgr& boundaries,
                                                       const VariableValues* variation)
{
    const IGeometryManager* geometry = boundaries.GetGeometryMgr();
    const IInterrogationManager* interrogation =
        geometry ? geometry->GetInterrogationManager(variation) : nullptr;
    return dynamic_cast<const IEdgeFaceInterrogation*>(interrogation);
}

bool GetRectangularFaceArea(const CBoundaryMgr& boundaries, id::ID boundaryID,
                            const VariableValues* variation, double& area, id::ID& faceID)
{
    const CBoundary* boundary = boundaries.GetBoundaryByID(boundaryID);
    const IEdgeFaceInterrogation* g = GetEdgeFaceInterrogation(boundaries, variation);
    if (!boundary || !g || !boundary->GetEntityList())
    {
        return false;
    }
    std::vector<id::ID> faces;
    CGeomHelper(boundaries.GetGeometryMgr(), variation).CollectFaceIDs(faces, *boundary->GetEntityList());
    if (faces.size() != 1)
    {
        return false;
    }
    double modelArea = 0.0;
    double second = 0.0;
    bool flag = false;
    CPos3D point;
    if (!g->FaceProperties(faces[0], modelArea, second, flag, point))
    {
        return false;
    }
    std::vector<id::ID> edges;
    g->GetAllEdgesOfFace(faces[0], edges);
    if (edges.size() != 4)
    {
        return false;
    }
    CVec3D chords[4];
    for (size_t i = 0; i < 4; ++i)
    {
        CPos3D p0;
        CPos3D p1;
        if (!IsStraight(*g, edges[i]) || !EndPoints(*g, edges[i], p0, p1))
        {
            return false;
        }
        chords[i] = p1 - p0;
    }
    for (size_t i = 0; i < 3; ++i)
    {
        if (std::fabs(chords[i].Dot(chords[i + 1])) > kTolerance)
        {
            return false;
        }
    }
    const double factor = Units::ConvertToSI(1.0, static_cast<Units::FullUnitType>(g->GetModelLengthUnits()));
    area = modelArea * factor * factor;
    faceID = faces[0];
    return true;
}

bool EdgesOverlap(const IEdgeFaceInterrogation& g, id::ID edgeA, id::ID edgeB)
{
    CPos3D a0, a1, b0, b1;
    if (!EndPoints(g, edgeA, a0, a1) || !EndPoints(g, edgeB, b0, b1))
    {
        return false;
    }
    const bool d1 = (a0 - b0).Length() < kTolerance;
    const bool d2 = (a1 - b1).Length() < kTolerance;
    const bool d3 = (a0 - b1).Length() < kTolerance;
    const bool d4 = (a1 - b0).Length() < kTolerance;
    if ((d1 && d2) || (d3 && d4))
    {
        return true;
    }
    const bool w1 = g.WhereInEdge(edgeA, b0) == 2;
    const bool w2 = g.WhereInEdge(edgeA, b1) == 2;
    const bool w3 = g.WhereInEdge(edgeB, a0) == 2;
    const bool w4 = g.WhereInEdge(edgeB, a1) == 2;
    return (d1 && (w2 || w4)) || (d2 && (w1 || w3)) || (d3 && (w1 || w4)) || (d4 && (w3 || w2)) ||
           (w1 && w2) || (w3 && w4);
}

bool SegmentsIntersect(const CPos3D& p1, const CPos3D& p2, const CPos3D& p3, const CPos3D& p4)
{
    const CVec3D u = p2 - p1;
    const CVec3D v = p4 - p3;
    if (u.Length() < kTolerance)
    {
        return DistanceToSegment(p1, p3, p4) <= kTolerance;
    }
    const int pivot = std::fabs(u.x) > kTolerance ? 0 : (u.y != 0.0 ? 1 : 2);
    int second = 0;
    if (pivot == 0)
        second = v.y != 0.0 ? 1 : 2;
    else if (pivot == 1)
        second = v.x != 0.0 ? 0 : 2;
    else
        second = v.x != 0.0 ? 0 : 1;
    const double r = Coord(v, pivot) / Coord(u, pivot);
    const double c = (Coord(p3, pivot) - Coord(p1, pivot)) / Coord(u, pivot);
    const double denominator = Coord(u, second) * r - Coord(v, second);
    if (denominator == 0.0 || !std::isfinite(denominator))
    {
        // Parallel in the two coordinates used: they meet only when collinear and sharing a
        // point, i.e. an end point of one lies on the other.
        return DistanceToSegment(p3, p1, p2) <= kTolerance || DistanceToSegment(p4, p1, p2) <= kTolerance ||
               DistanceToSegment(p1, p3, p4) <= kTolerance || DistanceToSegment(p2, p3, p4) <= kTolerance;
    }
    const double s = ((Coord(p3, second) - Coord(p1, second)) - Coord(u, second) * c) / denominator;
    const double t = s * r + c;
    if (!InWindow(s) || !InWindow(t))
    {
        return false;
    }
    return ((p1 + u * t) - (p3 + v * s)).Length() <= kTolerance;
}

bool EdgeTouchesFace(const IEdgeFaceInterrogation& g, id::ID faceID, id::ID edgeID)
{
    CPos3D e0, e1;
    if (!IsStraight(g, edgeID) || !EndPoints(g, edgeID, e0, e1))
    {
        return false;
    }
    if (OnFace(g.WhereInFace(faceID, e0, kTolerance)) || OnFace(g.WhereInFace(faceID, e1, kTolerance)))
    {
        return true;
    }
    std::vector<id::ID> faceEdges;
    g.GetAllEdgesOfFace(faceID, faceEdges);
    for (id::ID f : faceEdges)
    {
        if (!IsStraight(g, f))
        {
            return false;
        }
    }
    const CVec3D dir = e1 - e0;
    for (id::ID f : faceEdges)
    {
        CPos3D f0, f1;
        if (!EndPoints(g, f, f0, f1))
        {
            continue;
        }
        if ((f1 - f0).Cross(dir).Length() < kTolerance)
        {
            if (OnEdge(g.WhereInEdge(f, e0)) || OnEdge(g.WhereInEdge(f, e1)) ||
                OnEdge(g.WhereInEdge(edgeID, f0)) || OnEdge(g.WhereInEdge(edgeID, f1)))
            {
                return true;
            }
        }
        else if (SegmentsIntersect(e0, e1, f0, f1))
        {
            return true;
        }
    }
    return false;
}

bool GetLumpedPortDimensions(const CBoundaryMgr& boundaries, const VariableValues* variation, id::ID portID,
                             bool drivenModal, double& length, double& width)
{
    const CBoundary* port = boundaries.GetBoundaryByID(portID);
    const auto* data = port ? dynamic_cast<const CQxPortBase*>(port->GetBoundData()) : nullptr;
    const IEdgeFaceInterrogation* g = GetEdgeFaceInterrogation(boundaries, variation);
    if (!data || data->GetBoundaryType() != boundarykind::kLumpedPort || !g)
    {
        return false;
    }
    double area = 0.0;
    id::ID portFace = id::invalidID;
    if (!GetRectangularFaceArea(boundaries, portID, variation, area, portFace))
    {
        return false;
    }
    if (drivenModal)
    {
        CPos3D start, end;
        if (!data->GetModeIntLine(0, start, end))
        {
            return false;
        }
        const double l = (end - start).Length();
        if (!(l > 0.0))
        {
            return false;
        }
        length = l;
        width = area / l;
        return true;
    }

    const double toMeters =
        Units::ConvertToSI(1.0, static_cast<Units::FullUnitType>(g->GetModelLengthUnits()));
    std::vector<id::ID> terminals;
    data->GetTerminalIDs(terminals);
    const CBoundary* terminal = terminals.size() == 1 ? boundaries.GetBoundaryByID(terminals[0]) : nullptr;
    if (!terminal || !terminal->GetEntityList() || terminal->GetEntityList()->GetCount() != 1)
    {
        return false;
    }
    const CEntityID& entity = *terminal->GetEntityList()->GetEntities().front();
    std::vector<id::ID> portEdges;
    g->GetAllEdgesOfFace(portFace, portEdges);
    auto accept = [&](double w)
    {
        if (!(w > 0.0))
        {
            return false;
        }
        width = w;
        length = area / w;
        return true;
    };

    if (entity.GetEntityType() == CEntityID::kEdge)
    {
        if (!IsStraight(*g, entity.GetID()))
        {
            return false;
        }
        for (id::ID edge : portEdges)
        {
            CPos3D g0, g1;
            if (EdgesOverlap(*g, entity.GetID(), edge) && EndPoints(*g, edge, g0, g1))
            {
                return accept((g1 - g0).Length() * toMeters);
            }
        }
        return false;
    }
    if (entity.GetEntityType() != CEntityID::kFace)
    {
        return false;
    }
    const id::ID terminalFace = entity.GetID();
    std::vector<id::ID> terminalEdges;
    g->GetAllEdgesOfFace(terminalFace, terminalEdges);
    for (id::ID edge : terminalEdges)
    {
        if (!IsStraight(*g, edge))
        {
            return false;
        }
    }
    for (id::ID edge : portEdges)
    {
        CPos3D g0, g1;
        if (!EndPoints(*g, edge, g0, g1))
        {
            continue;
        }
        for (id::ID h : terminalEdges)
        {
            if (OnEdge(g->WhereInEdge(h, g0)) && OnEdge(g->WhereInEdge(h, g1)))
            {
                return accept((g1 - g0).Length() * toMeters);
            }
        }
    }
    double smallest = DBL_MAX;
    for (id::ID edge : portEdges)
    {
        CPos3D g0, g1;
        if (EdgeTouchesFace(*g, terminalFace, edge) && EndPoints(*g, edge, g0, g1))
        {
            smallest = std::fmin(smallest, (g1 - g0).Length() * toMeters);
        }
    }
    return smallest < DBL_MAX && accept(smallest);
}

void ComputeLumpedPortDimensions(const CBoundaryMgr& boundaries, const VariableValues* variation,
                                 bool drivenModal, DimensionMap& dimensions)
{
    std::vector<id::ID> ports;
    boundaries.GetBoundaryIDsOfType(ports, boundarykind::kLumpedPort, false);
    dimensions.clear();
    for (id::ID portID : ports)
    {
        double length = 0.0;
        double width = 0.0;
        if (GetLumpedPortDimensions(boundaries, variation, portID, drivenModal, length, width))
        {
            dimensions[portID] = {length, width};
        }
    }
}

} // namespace lumpedport
