#include "qx3d/QxFESpace.h"

#include <algorithm>

namespace qx3d
{
CQxFESpace::CQxFESpace(const CQxMesh& mesh, int order, const std::set<int>& pecFaceTags)
    : m_Mesh(mesh), m_Order(order == 2 ? 2 : 1)
{
    Build(nullptr, pecFaceTags);
}

CQxFESpace::CQxFESpace(const CQxMesh& mesh, const std::vector<int>& tetOrders,
                       const std::set<int>& pecFaceTags)
    : m_Mesh(mesh), m_Order(2)
{
    Build(&tetOrders, pecFaceTags);
}

void CQxFESpace::Build(const std::vector<int>* tetOrders, const std::set<int>& pecFaceTags)
{
    const CQxMesh& mesh = m_Mesh;
    const size_t nt = mesh.tets.size();
    m_Sorted.resize(nt);
    for (size_t t = 0; t < nt; ++t)
    {
        m_Sorted[t] = mesh.tets[t].v;
        std::sort(m_Sorted[t].begin(), m_Sorted[t].end());
    }
    m_EdgeKeys.reserve(nt * 6);
    m_FaceKeys.reserve(nt * 4);
    for (const auto& s : m_Sorted)
    {
        for (const auto& e : CQxNedelecElement::kEdges)
            m_EdgeKeys.push_back({s[static_cast<size_t>(e[0])], s[static_cast<size_t>(e[1])]});
        for (const auto& f : CQxNedelecElement::kFaces)
            m_FaceKeys.push_back(
                {s[static_cast<size_t>(f[0])], s[static_cast<size_t>(f[1])], s[static_cast<size_t>(f[2])]});
    }
    std::sort(m_EdgeKeys.begin(), m_EdgeKeys.end());
    m_EdgeKeys.erase(std::unique(m_EdgeKeys.begin(), m_EdgeKeys.end()), m_EdgeKeys.end());
    std::sort(m_FaceKeys.begin(), m_FaceKeys.end());
    m_FaceKeys.erase(std::unique(m_FaceKeys.begin(), m_FaceKeys.end()), m_FaceKeys.end());

    m_TetEdges.resize(nt);
    m_TetFaces.resize(nt);
    m_FaceTetCount.assign(m_FaceKeys.size(), 0);
    m_FaceOwner.assign(m_FaceKeys.size(), {-1, -1});
    for (size_t t = 0; t < nt; ++t)
    {
        const auto& s = m_Sorted[t];
        for (size_t e = 0; e < 6; ++e)
            m_TetEdges[t][e] = FindEdge(s[static_cast<size_t>(CQxNedelecElement::kEdges[e][0])],
                                        s[static_cast<size_t>(CQxNedelecElement::kEdges[e][1])]);
        for (size_t f = 0; f < 4; ++f)
        {
            const auto& lf = CQxNedelecElement::kFaces[f];
            const int id = FindFace({s[static_cast<size_t>(lf[0])], s[static_cast<size_t>(lf[1])],
                                     s[static_cast<size_t>(lf[2])]});
            m_TetFaces[t][f] = id;
            if (m_FaceTetCount[static_cast<size_t>(id)]++ == 0)
                m_FaceOwner[static_cast<size_t>(id)] = {static_cast<int>(t), static_cast<int>(f)};
        }
    }

    const size_t ne = m_EdgeKeys.size(), nf = m_FaceKeys.size();
    const size_t ndof = m_Order == 1 ? ne : 2 * ne + 2 * nf;
    std::vector<char> fixed(ndof, 0);
    for (const auto& tr : mesh.tris)
    {
        if (!pecFaceTags.count(tr.group))
            continue;
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
            {
                const int e = FindEdge(tr.v[static_cast<size_t>(a)], tr.v[static_cast<size_t>(b)]);
                if (e < 0)
                    continue;
                if (m_Order == 1)
                    fixed[static_cast<size_t>(e)] = 1;
                else
                    fixed[2 * static_cast<size_t>(e)] = fixed[2 * static_cast<size_t>(e) + 1] = 1;
            }
        const int f = FindFace(tr.v);
        if (m_Order == 2 && f >= 0)
            fixed[2 * ne + 2 * static_cast<size_t>(f)] = fixed[2 * ne + 2 * static_cast<size_t>(f) + 1] = 1;
    }
    if (tetOrders && m_Order == 2)
    {
        // Second-order functions of entities touching a first-order tetrahedron are left out.
        for (size_t t = 0; t < nt; ++t)
        {
            if ((*tetOrders)[t] == 2)
                continue;
            for (size_t e = 0; e < 6; ++e)
                fixed[2 * static_cast<size_t>(m_TetEdges[t][e]) + 1] = 1;
            for (size_t f = 0; f < 4; ++f)
                fixed[2 * ne + 2 * static_cast<size_t>(m_TetFaces[t][f])] =
                    fixed[2 * ne + 2 * static_cast<size_t>(m_TetFaces[t][f]) + 1] = 1;
        }
    }
    m_UnknownOfDof.assign(ndof, -1);
    for (size_t d = 0; d < ndof; ++d)
        if (!fixed[d])
            m_UnknownOfDof[d] = m_Unknowns++;
}

int CQxFESpace::FindEdge(int a, int b) const
{
    const std::array<int, 2> key{std::min(a, b), std::max(a, b)};
    auto it = std::lower_bound(m_EdgeKeys.begin(), m_EdgeKeys.end(), key);
    return it != m_EdgeKeys.end() && *it == key ? static_cast<int>(it - m_EdgeKeys.begin()) : -1;
}

int CQxFESpace::FindFace(std::array<int, 3> v) const
{
    std::sort(v.begin(), v.end());
    auto it = std::lower_bound(m_FaceKeys.begin(), m_FaceKeys.end(), v);
    return it != m_FaceKeys.end() && *it == v ? static_cast<int>(it - m_FaceKeys.begin()) : -1;
}

CQxNedelecElement CQxFESpace::Element(int t) const
{
    const auto& s = m_Sorted[static_cast<size_t>(t)];
    std::array<Vec3, 4> p;
    for (size_t i = 0; i < 4; ++i)
        p[i] = m_Mesh.nodes[static_cast<size_t>(s[i])];
    if (m_Mesh.geometryOrder != 2)
        return CQxNedelecElement(p, m_Order);
    // Edge nodes of the file's element (edges 0-1, 1-2, 2-0, 3-0, 3-2, 3-1) onto the local edges
    // of the sorted vertices.
    static constexpr int kFileEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 2}, {3, 1}};
    const CQxMesh::Tet& tet = m_Mesh.tets[static_cast<size_t>(t)];
    std::array<Vec3, 6> mid{};
    for (size_t e = 0; e < 6; ++e)
    {
        const int a = s[static_cast<size_t>(CQxNedelecElement::kEdges[e][0])];
        const int b = s[static_cast<size_t>(CQxNedelecElement::kEdges[e][1])];
        for (size_t k = 0; k < 6; ++k)
        {
            const int fa = tet.v[static_cast<size_t>(kFileEdges[k][0])],
                      fb = tet.v[static_cast<size_t>(kFileEdges[k][1])];
            if ((fa == a && fb == b) || (fa == b && fb == a))
                mid[e] = m_Mesh.nodes[static_cast<size_t>(tet.mid[k])];
        }
    }
    return CQxNedelecElement(p, mid, m_Order);
}

void CQxFESpace::Unknowns(int t, std::array<int, CQxNedelecElement::kMaxDofs>& out) const
{
    const auto& te = m_TetEdges[static_cast<size_t>(t)];
    if (m_Order == 1)
    {
        for (size_t e = 0; e < 6; ++e)
            out[e] = m_UnknownOfDof[static_cast<size_t>(te[e])];
        return;
    }
    const size_t ne = m_EdgeKeys.size();
    for (size_t e = 0; e < 6; ++e)
    {
        out[e] = m_UnknownOfDof[2 * static_cast<size_t>(te[e])];
        out[6 + e] = m_UnknownOfDof[2 * static_cast<size_t>(te[e]) + 1];
    }
    const auto& tf = m_TetFaces[static_cast<size_t>(t)];
    for (size_t f = 0; f < 4; ++f)
    {
        out[12 + 2 * f] = m_UnknownOfDof[2 * ne + 2 * static_cast<size_t>(tf[f])];
        out[13 + 2 * f] = m_UnknownOfDof[2 * ne + 2 * static_cast<size_t>(tf[f]) + 1];
    }
}
} // namespace qx3d
