#pragma once
// Quadrature on a boundary face with the basis of the tetrahedron that owns it.

#include "qx3d/QxFESpace.h"
#include "qx3d/QxQuadrature.h"

namespace qx3d
{
// Calls f(l, weight, normal) for each quadrature point of the face: l barycentric in the
// owning tetrahedron, weight including the area element, normal the unit normal out of the
// volume there. Answers the owning tetrahedron.
template <class F>
int ForFacePoints(const CQxFESpace& space, const CQxNedelecElement& el, int face, int degree, F&& f)
{
    const auto [tet, local] = space.FaceOwner(face);
    const auto& lf = CQxNedelecElement::kFaces[static_cast<size_t>(local)];
    Vec3 n{};
    for (const auto& q : TriRule(degree))
    {
        std::array<double, 4> l{0.0, 0.0, 0.0, 0.0};
        for (size_t i = 0; i < 3; ++i)
            l[static_cast<size_t>(lf[i])] = q.l[i];
        const double w = q.w * el.FaceFactor(local, l, n);
        f(l, w, n);
    }
    return tet;
}
} // namespace qx3d
