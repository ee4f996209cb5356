#pragma once
// Curl-conforming (Nedelec, first kind) basis on a straight tetrahedron whose vertices are
// given in ascending global node order, so that every edge runs from its lower to its higher
// global node and every face lists its nodes ascending: the orientation of shared edges and
// faces is the same from both sides without sign tables.
//
// Order 1: the six Whitney functions W_ij = l_i grad l_j - l_j grad l_i.
// Order 2 (hierarchical, 20 functions): the Whitney functions, the six edge gradients
// grad(l_i l_j), and two functions per face (i < j < k): l_k W_ij and l_j W_ik.
// Local numbering: edges (0,1) (0,2) (0,3) (1,2) (1,3) (2,3); faces opposite vertex 0..3.

#include "qx3d/QxTypes.h"

#include <array>

namespace qx3d
{
class CQxNedelecElement
{
public:
    static constexpr int kMaxDofs = 20;
    static constexpr std::array<std::array<int, 2>, 6> kEdges{
        {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
    static constexpr std::array<std::array<int, 3>, 4> kFaces{{{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}};

    static int DofCount(int order) { return order == 1 ? 6 : 20; }

    CQxNedelecElement(const std::array<Vec3, 4>& vertices, int order);
    // Curved (second-order geometry): edgeNodes on the local edges in kEdges order. The
    // functions are mapped covariantly: grad l_k becomes J^-T of the reference gradient at each
    // point, which keeps every formula above (and the curls) as they are.
    CQxNedelecElement(const std::array<Vec3, 4>& vertices, const std::array<Vec3, 6>& edgeNodes, int order);

    int Order() const { return m_Order; }
    int Dofs() const { return DofCount(m_Order); }
    bool Curved() const { return m_Curved; }

    // Values and curls of all basis functions at barycentric point l.
    void Evaluate(const std::array<double, 4>& l, std::array<Vec3, kMaxDofs>& value,
                  std::array<Vec3, kMaxDofs>& curl) const;
    // The factor that turns a tetrahedron rule's weight (summing to 1) at l into a volume:
    // |det J| / 6 (the volume for a straight element).
    double VolumeFactor(const std::array<double, 4>& l) const;
    // On local face f at l (l of the opposite vertex zero): the factor that turns a triangle
    // rule's weight into an area, and the unit normal pointing out of the element.
    double FaceFactor(int f, const std::array<double, 4>& l, Vec3& normal) const;
    // Position of barycentric point l.
    Vec3 Position(const std::array<double, 4>& l) const;
    // Barycentric coordinates of a point (Newton steps on a curved element).
    std::array<double, 4> Barycentric(const Vec3& p) const;
    // det J at l (its sign gives the orientation of the vertex order).
    double Jacobian(const std::array<double, 4>& l) const;

private:
    // J = dx / d(l1, l2, l3) at l (columns), and the physical gradients of l0..l3.
    void Map(const std::array<double, 4>& l, std::array<Vec3, 3>& columns) const;
    void Gradients(const std::array<double, 4>& l, std::array<Vec3, 4>& g, double& det) const;

    std::array<Vec3, 4> m_Vertices;
    std::array<Vec3, 6> m_EdgeNodes{};
    std::array<Vec3, 4> m_Grad{};
    double m_Volume = 0.0;
    int m_Order;
    bool m_Curved = false;
};
} // namespace qx3d
