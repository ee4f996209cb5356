#pragma once
// Quadrature on a boundary face with the basis of the tetrahedron that owns it.

#include "qx3d/QxFESpace.h"
#include "qx3d/QxQuadrature.h"

namespace qx3d
{
struct QxFaceGeometry
{
    int tet = -1;
    double area = 0.0;
    Vec3 normal{}; // unit, outward from the owning tetrahedron
};

// Calls f(l, weight) for each quadrature point (l barycentric in the owning tetrahedron,
// weight including the area) and answers the face geometry.
template <class F>
QxFaceGeometry ForFacePoints(const CQxFESpace& space, int face, int degree, F&& f)
{
    const auto [tet, local] = space.FaceOwner(face);
    const auto& lf = CQxNedelecElement::kFaces[static_cast<size_t>(local)];
    const auto& sv = space.SortedVertices(tet);
    const auto& nodes = space.Mesh().nodes;
    const Vec3& a = nodes[static_cast<size_t>(sv[static_cast<size_t>(lf[0])])];
    const Vec3& b = nodes[static_cast<size_t>(sv[static_cast<size_t>(lf[1])])];
    const Vec3& c = nodes[static_cast<size_t>(sv[static_cast<size_t>(lf[2])])];
    Vec3 n = Cross(b - a, c - a);
    QxFaceGeometry g;
    g.tet = tet;
    g.area = 0.5 * Norm(n);
    n = (1.0 / Norm(n)) * n;
    const Vec3& opp = nodes[static_cast<size_t>(sv[static_cast<size_t>(local)])];
    if (Dot(n, opp - a) > 0.0)
        n = (-1.0) * n;
    g.normal = n;
    for (const auto& q : TriRule(degree))
    {
        std::array<double, 4> l{0.0, 0.0, 0.0, 0.0};
        for (size_t i = 0; i < 3; ++i)
            l[static_cast<size_t>(lf[i])] = q.l[i];
        f(l, q.w * g.area);
    }
    return g;
}
} // namespace qx3d
