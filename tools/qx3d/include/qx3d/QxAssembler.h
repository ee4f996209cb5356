#pragma once
// The forms of the time-harmonic E-field equation and their assembly into the complex
// symmetric system
//     (mu^-1 curl E, curl v) - k0^2 (eps E, v) + sum_S beta_S <E_t, v_t>_S
//     + sum_ports beta_p <E.l>_port <v.l>_port = sum_ports c_p <v.l>_port.
// Elements are assembled in colours (no two elements of a colour share a vertex), each colour
// in parallel; every matrix entry therefore receives its contributions in colour order,
// whatever the number of threads, and the result is bit-for-bit the same for any thread count.

#include "qx3d/QxFESpace.h"
#include "qx3d/QxSparseMatrix.h"

#include <functional>
#include <vector>

namespace qx3d
{
// A face term: impedance-type faces carry beta = j k0 eta0 / Zs on the full tangential field;
// with alongDirection only the component along direction is taken.
struct QxFaceTerm
{
    int face = -1;
    Complex beta{};
    bool alongDirection = false;
    Vec3 direction{};
};

// A rank-one term beta f f^T (f sparse: unknown indices and values), the coupling of a lumped
// port through its averaged voltage.
struct QxRankOneTerm
{
    std::vector<int> index;
    std::vector<Complex> value;
    Complex beta{};
};

class CQxAssembler
{
public:
    // eps and mu: relative values of each tetrahedron (diagonal).
    CQxAssembler(const CQxFESpace& space, double k0, std::vector<CVec3> eps, std::vector<CVec3> mu);

    void Assemble(const std::vector<QxFaceTerm>& faceTerms, const std::vector<QxRankOneTerm>& rankOne,
                  CQxSparseMatrix& A) const;
    // f_i = integral over the faces of N_i . direction (length: unknowns).
    void LineLoad(const std::vector<int>& faces, const Vec3& direction, std::vector<Complex>& f) const;
    // f_i = integral over the faces of N_i . weight(x).
    void WeightedLoad(const std::vector<int>& faces, const std::function<Vec3(const Vec3&)>& weight,
                      std::vector<Complex>& f) const;

    // The same with a complex weight (a port mode), integrated exactly for weights of degree 2.
    void ComplexWeightedLoad(const std::vector<int>& faces, const std::function<CVec3(const Vec3&)>& weight,
                             std::vector<Complex>& f) const;

    // Colours of the elements (exposed for tests).
    static std::vector<std::vector<int>> ColourElements(const CQxMesh& mesh);

    const std::vector<CVec3>& Permittivity() const { return m_Eps; }
    const std::vector<CVec3>& Permeability() const { return m_Mu; }
    double K0() const { return m_K0; }

private:
    void BuildPattern(const std::vector<QxRankOneTerm>& rankOne, CQxSparseMatrix& A) const;

    const CQxFESpace& m_Space;
    double m_K0;
    std::vector<CVec3> m_Eps;
    std::vector<CVec3> m_Mu;
};
} // namespace qx3d
