#pragma once
// The finite-element space on a mesh: global edges and faces (each oriented by ascending
// global node numbers), the degrees of freedom of Nedelec elements of order 1 or 2 on them,
// and the unknowns left after the degrees of freedom on perfect-E faces are eliminated.
// Mixed order: each tetrahedron has its own order; the second-order functions of an edge or
// face exist only when every tetrahedron on it is of order 2, which keeps the space conforming
// (the basis is hierarchical, so a first-order element is the second-order one without them).

#include "qx3d/QxMesh.h"
#include "qx3d/QxNedelecElement.h"

#include <array>
#include <set>
#include <vector>

namespace qx3d
{
class CQxFESpace
{
public:
    // pecFaceTags: face groups whose tangential E is zero.
    CQxFESpace(const CQxMesh& mesh, int order, const std::set<int>& pecFaceTags);
    // Mixed order: tetOrders holds 1 or 2 per tetrahedron.
    CQxFESpace(const CQxMesh& mesh, const std::vector<int>& tetOrders, const std::set<int>& pecFaceTags);

    const CQxMesh& Mesh() const { return m_Mesh; }
    int Order() const { return m_Order; }
    // Degrees of the volume and face rules of the forms: exact for straight elements (the
    // integrands are polynomials), degree 5 and 4 on curved ones.
    int VolumeRuleDegree() const { return m_Order == 1 && m_Mesh.geometryOrder == 1 ? 2 : 5; }
    int FaceRuleDegree() const { return m_Order == 1 && m_Mesh.geometryOrder == 1 ? 2 : 4; }
    int LocalDofs() const { return CQxNedelecElement::DofCount(m_Order); }
    int EdgeCount() const { return static_cast<int>(m_EdgeKeys.size()); }
    int FaceCount() const { return static_cast<int>(m_FaceKeys.size()); }
    int DofCount() const { return static_cast<int>(m_UnknownOfDof.size()); }
    int UnknownCount() const { return m_Unknowns; }

    // Vertices of tetrahedron t in ascending global order, and the element built on them.
    const std::array<int, 4>& SortedVertices(int t) const { return m_Sorted[static_cast<size_t>(t)]; }
    CQxNedelecElement Element(int t) const;
    // Unknown index of every local function of tetrahedron t (-1: eliminated).
    void Unknowns(int t, std::array<int, CQxNedelecElement::kMaxDofs>& out) const;

    // Global face of a triangle (sorted vertices); -1 when it is not a face of the mesh.
    int FindFace(std::array<int, 3> v) const;
    // Number of tetrahedra on a face (1 on the boundary, 2 inside).
    int FaceTetCount(int face) const { return m_FaceTetCount[static_cast<size_t>(face)]; }
    // One tetrahedron on the face and the face's local index in it.
    std::pair<int, int> FaceOwner(int face) const { return m_FaceOwner[static_cast<size_t>(face)]; }

private:
    void Build(const std::vector<int>* tetOrders, const std::set<int>& pecFaceTags);
    int FindEdge(int a, int b) const;

    const CQxMesh& m_Mesh;
    int m_Order;
    std::vector<std::array<int, 4>> m_Sorted;
    std::vector<std::array<int, 2>> m_EdgeKeys;
    std::vector<std::array<int, 3>> m_FaceKeys;
    std::vector<std::array<int, 6>> m_TetEdges;
    std::vector<std::array<int, 4>> m_TetFaces;
    std::vector<int> m_FaceTetCount;
    std::vector<std::pair<int, int>> m_FaceOwner;
    std::vector<int> m_UnknownOfDof;
    int m_Unknowns = 0;
};
} // namespace qx3d
