#include "qx3d/QxNedelecElement.h"

namespace qx3d
{
CQxNedelecElement::CQxNedelecElement(const std::array<Vec3, 4>& vertices, int order)
    : m_Vertices(vertices), m_Order(order)
{
    const Vec3 e1 = vertices[1] - vertices[0];
    const Vec3 e2 = vertices[2] - vertices[0];
    const Vec3 e3 = vertices[3] - vertices[0];
    const double det = Dot(e1, Cross(e2, e3));
    m_Volume = std::abs(det) / 6.0;
    // Rows of the inverse Jacobian: gradients of l1, l2, l3.
    m_Grad[1] = (1.0 / det) * Cross(e2, e3);
    m_Grad[2] = (1.0 / det) * Cross(e3, e1);
    m_Grad[3] = (1.0 / det) * Cross(e1, e2);
    m_Grad[0] = (-1.0) * (m_Grad[1] + m_Grad[2] + m_Grad[3]);
}

std::array<double, 4> CQxNedelecElement::Barycentric(const Vec3& p) const
{
    const Vec3 d = p - m_Vertices[0];
    std::array<double, 4> l{};
    l[1] = Dot(m_Grad[1], d);
    l[2] = Dot(m_Grad[2], d);
    l[3] = Dot(m_Grad[3], d);
    l[0] = 1.0 - l[1] - l[2] - l[3];
    return l;
}

void CQxNedelecElement::Evaluate(const std::array<double, 4>& l, std::array<Vec3, kMaxDofs>& value,
                                 std::array<Vec3, kMaxDofs>& curl) const
{
    const auto& g = m_Grad;
    auto whitney = [&](int i, int j) { return l[static_cast<size_t>(i)] * g[static_cast<size_t>(j)] - l[static_cast<size_t>(j)] * g[static_cast<size_t>(i)]; };
    auto whitneyCurl = [&](int i, int j) { return 2.0 * Cross(g[static_cast<size_t>(i)], g[static_cast<size_t>(j)]); };
    for (size_t e = 0; e < 6; ++e)
    {
        const int i = kEdges[e][0], j = kEdges[e][1];
        value[e] = whitney(i, j);
        curl[e] = whitneyCurl(i, j);
    }
    if (m_Order == 1)
        return;
    for (size_t e = 0; e < 6; ++e)
    {
        const auto i = static_cast<size_t>(kEdges[e][0]), j = static_cast<size_t>(kEdges[e][1]);
        value[6 + e] = l[i] * g[j] + l[j] * g[i];
        curl[6 + e] = {0.0, 0.0, 0.0};
    }
    for (size_t f = 0; f < 4; ++f)
    {
        const int i = kFaces[f][0], j = kFaces[f][1], k = kFaces[f][2];
        const Vec3 wij = whitney(i, j), wik = whitney(i, k);
        value[12 + 2 * f] = l[static_cast<size_t>(k)] * wij;
        curl[12 + 2 * f] = Cross(g[static_cast<size_t>(k)], wij) + l[static_cast<size_t>(k)] * whitneyCurl(i, j);
        value[13 + 2 * f] = l[static_cast<size_t>(j)] * wik;
        curl[13 + 2 * f] = Cross(g[static_cast<size_t>(j)], wik) + l[static_cast<size_t>(j)] * whitneyCurl(i, k);
    }
}
} // namespace qx3d
