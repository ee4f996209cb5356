#include "geometrycore/EdgeGeometryTopology.h"

#include "halvex/NativeKernel.h"

#include "basekit/diag/Assert.h"

#include <algorithm>

namespace
{

bool IsUnset(const CPos3D& p)
{
    return p.x == EdgeGeometryTopology::kUnsetCoordinate && p.y == EdgeGeometryTopology::kUnsetCoordinate &&
           p.z == EdgeGeometryTopology::kUnsetCoordinate;
}

double Allowed(const EdgeGeometryTopology::Vertex& a, const EdgeGeometryTopology::Vertex& b, double tolerance,
               double factor, bool fixedTolerance)
{
    return (fixedTolerance ? tolerance : std::max({tolerance, a.tolerance, b.tolerance})) * factor;
}

bool MidpointsAgree(const EdgeGeometryTopology& oldEdge, const IEdge* oldKernelEdge,
                    const EdgeGeometryTopology& newEdge, double tolerance)
{
    if (IsUnset(oldEdge.midpoint) || IsUnset(newEdge.midpoint) || !oldKernelEdge)
    {
        return true;
    }
    if (oldEdge.midpoint.Distance(newEdge.midpoint) <= tolerance)
    {
        return true;
    }
    CPos3D closest;
    return oldKernelEdge->GetClosestPoint(newEdge.midpoint, closest) &&
           closest.Distance(newEdge.midpoint) <= tolerance;
}

bool SameFacesAndVertexCount(const EdgeGeometryTopology& a, const EdgeGeometryTopology& b)
{
    return a.faceIDs == b.faceIDs && a.vertices.size() == b.vertices.size();
}

} // namespace

EdgeGeometryTopology::EdgeGeometryTopology(const IEdge& edge)
{
    std::vector<IFace*> faces;
    edge.GetFaces(faces);
    for (IFace* face : faces)
    {
        faceIDs.insert(face->GetID());
        face->Release();
    }
    std::vector<IVertex*> found;
    edge.GetVertices(found);
    BK_ASSERT_MSG(!found.empty(), "foundVerts");
    for (IVertex* vertex : found)
    {
        vertices.push_back({vertex->GetPosition(), vertex->GetTolerance()});
        vertex->Release();
    }
    CPos3D middle;
    if (edge.EvaluateAt(0.5, middle))
    {
        midpoint = middle;
    }
}

void EdgeGeometryTopology::RemapFaceIDs(const std::map<id::ID, id::ID>& oldOfNew)
{
    std::set<id::ID> mapped;
    for (id::ID faceID : faceIDs)
    {
        auto it = oldOfNew.find(faceID);
        mapped.insert(it == oldOfNew.end() ? faceID : it->second);
    }
    faceIDs = std::move(mapped);
}

bool EdgeGeometryTopology::MatchesOrdered(const EdgeGeometryTopology& oldEdge, const IEdge* oldKernelEdge,
                                          const EdgeGeometryTopology& newEdge, double tolerance,
                                          double factor, bool fixedTolerance)
{
    if (!SameFacesAndVertexCount(oldEdge, newEdge))
    {
        return false;
    }
    for (size_t i = 0; i < oldEdge.vertices.size(); ++i)
    {
        const Vertex& a = oldEdge.vertices[i];
        const Vertex& b = newEdge.vertices[i];
        if (a.position.Distance(b.position) > Allowed(a, b, tolerance, factor, fixedTolerance))
        {
            return false;
        }
    }
    return MidpointsAgree(oldEdge, oldKernelEdge, newEdge, tolerance);
}

bool EdgeGeometryTopology::MatchesUnordered(const EdgeGeometryTopology& oldEdge, const IEdge* oldKernelEdge,
                                            const EdgeGeometryTopology& newEdge, double tolerance,
                                            double factor)
{
    if (!SameFacesAndVertexCount(oldEdge, newEdge))
    {
        return false;
    }
    for (const Vertex& a : oldEdge.vertices)
    {
        const bool found =
            std::any_of(newEdge.vertices.begin(), newEdge.vertices.end(),
                        [&](const Vertex& b) {
                            return a.position.Distance(b.position) <= Allowed(a, b, tolerance, factor, false);
                        });
        if (!found)
        {
            return false;
        }
    }
    return MidpointsAgree(oldEdge, oldKernelEdge, newEdge, tolerance);
}
