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
    static constexpr std::array<std::array<int, 2>, 6> kEdges{{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
    static constexpr std::array<std::array<int, 3>, 4> kFaces{{{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}};

    static int DofCount(int order) { return order == 1 ? 6 : 20; }

    CQxNedelecElement(const std::array<Vec3, 4>& vertices, int order);

    int Order() const { return m_Order; }
    int Dofs() const { return DofCount(m_Order); }
    double Volume() const { return m_Volume; }
    const std::array<Vec3, 4>& Gradients() const { return m_Grad; }

    // Values and curls of all basis functions at barycentric point l.
    void Evaluate(const std::array<double, 4>& l, std::array<Vec3, kMaxDofs>& value,
                  std::array<Vec3, kMaxDofs>& curl) const;

    // Barycentric coordinates of a point.
    std::array<double, 4> Barycentric(const Vec3& p) const;

private:
    std::array<Vec3, 4> m_Vertices;
    std::array<Vec3, 4> m_Grad{};
    double m_Volume = 0.0;
    int m_Order;
};
} // namespace qx3d
