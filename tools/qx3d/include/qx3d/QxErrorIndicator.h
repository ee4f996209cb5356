#pragma once
// The per-element error indicator of a solution, which marks the elements an adaptive pass
// refines. For E in tetrahedron K, with H ~ mu^-1 curl E and D ~ eps E:
//     eta_K^2 = h_K^2 || curl mu^-1 curl E - k0^2 eps E ||_K^2
//             + 1/2 sum over the inner faces F of K of
//               h_F ( || [n x mu^-1 curl E] ||_F^2 + k0^2 || [n . eps E] ||_F^2 )
// (the element residual of the curl-curl equation, then the jumps of tangential H and normal
// D across faces, each face shared by its two tetrahedra). The curl of mu^-1 curl E is taken
// from the element's vertex values of mu^-1 curl E, exact for straight elements up to order 2.

#include "qx3d/QxAssembler.h"

#include <string>
#include <vector>

namespace qx3d
{
class CQxErrorIndicator
{
public:
    CQxErrorIndicator(const CQxFESpace& space, const CQxAssembler& forms);

    // eta_K^2 per tetrahedron, summed over the solutions x (count columns of the space's
    // unknowns; the driven solve's excitations all carry the same incident power).
    std::vector<double> Compute(const Complex* x, int count) const;

    // The adaptive-refinement file beside the mesh: the element tag of the mesh file and its
    // indicator, one element a line. Written through a temporary file, renamed on success.
    static QxStatus Write(const CQxMesh& mesh, const std::vector<double>& eta2, const std::string& path);

private:
    std::vector<double> ForSolution(const Complex* x) const;

    const CQxFESpace& m_Space;
    const CQxAssembler& m_Forms;
    std::vector<std::array<std::pair<int, int>, 2>> m_FaceTets; // (tet, local face) per face; -1 none
};
} // namespace qx3d
