#pragma once
// Quantities from a solution vector (the E-field coefficients of the unknowns): E and H at
// points, and volume and face losses.
// Every integral uses the quadrature of the assembly, so the power balance of a solution
// holds to the accuracy of the linear solve.

#include "qx3d/QxAssembler.h"

#include <vector>

namespace qx3d
{
class CQxPostProcessor
{
public:
    CQxPostProcessor(const CQxFESpace& space, const CQxAssembler& forms, double omega);

    // The tetrahedron holding point p (-1: outside the mesh).
    int Locate(const Vec3& p) const;
    // E and H at p; false outside the mesh.
    bool FieldsAt(const Complex* x, const Vec3& p, CVec3& E, CVec3& H) const;

    // Power dissipated in the volume (electric and magnetic losses), W.
    double VolumeLoss(const Complex* x) const;
    // 0.5 Re(1/Zs) times the integral of |E_t|^2 over the faces (wall loss or radiation), W.
    double FaceLoss(const Complex* x, const std::vector<int>& faces, Complex inverseZs) const;

private:
    const CQxFESpace& m_Space;
    const CQxAssembler& m_Forms;
    double m_Omega;
};
} // namespace qx3d
