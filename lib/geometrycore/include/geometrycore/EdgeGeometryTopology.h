#pragma once
// EdgeGeometryTopology: what identifies an edge when a body is rebuilt by other means than its
// operation: the IDs of its adjacent faces, its vertices in the edge's order (position and
// tolerance each) and its midpoint (the point at parameter 0.5; kUnsetCoordinate in every
// coordinate when the kernel gives none).
//
// Matching an old description against a new one: the adjacent-face sets must be equal and the
// vertex counts too. Ordered: vertex i against vertex i; unordered: every old vertex finds some
// new vertex. A vertex distance may reach the factor times the tolerance (fixed tolerance), or
// times the largest of the tolerance and the two vertex tolerances. The midpoints then agree
// when they lie within the tolerance, when either is unset, when no old edge is given, or when
// the new midpoint's closest point on the old edge lies within the tolerance of it.

#include "basekit/geom/Pos3D.h"
#include "basekit/id/ID.h"

#include <map>
#include <set>
#include <vector>

class IEdge;

struct EdgeGeometryTopology
{
    static constexpr double kUnsetCoordinate = 1e308;

    struct Vertex
    {
        CPos3D position;
        double tolerance = 0.0;
    };

    EdgeGeometryTopology() = default;
    // The description of a kernel edge (assertion "foundVerts" when it lists no vertices).
    explicit EdgeGeometryTopology(const IEdge& edge);

    // Every adjacent-face ID that is a key of the map takes its value.
    void RemapFaceIDs(const std::map<id::ID, id::ID>& oldOfNew);

    static bool MatchesOrdered(const EdgeGeometryTopology& oldEdge, const IEdge* oldKernelEdge,
                               const EdgeGeometryTopology& newEdge, double tolerance, double factor,
                               bool fixedTolerance);
    static bool MatchesUnordered(const EdgeGeometryTopology& oldEdge, const IEdge* oldKernelEdge,
                                 const EdgeGeometryTopology& newEdge, double tolerance, double factor);

    std::set<id::ID> faceIDs;
    std::vector<Vertex> vertices;
    CPos3D midpoint{kUnsetCoordinate, kUnsetCoordinate, kUnsetCoordinate};
};
