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

CQxNedelecElement::CQxNedelecElement(const std::array<Vec3, 4>& vertices,
                                     const std::array<Vec3, 6>& edgeNodes, int order)
    : CQxNedelecElement(vertices, order)
{
    m_EdgeNodes = edgeNodes;
    m_Curved = true;
}

void CQxNedelecElement::Map(const std::array<double, 4>& l, std::array<Vec3, 3>& columns) const
{
    // x = sum of l_i (2 l_i - 1) x_i + 4 l_i l_j x_ij; d/dl_m for m = 1..3 minus d/dl_0.
    std::array<Vec3, 4> dl{}; // dx/dl_i (l taken independent)
    for (size_t i = 0; i < 4; ++i)
        dl[i] = (4.0 * l[i] - 1.0) * m_Vertices[i];
    for (size_t e = 0; e < 6; ++e)
    {
        const auto i = static_cast<size_t>(kEdges[e][0]), j = static_cast<size_t>(kEdges[e][1]);
        dl[i] = dl[i] + (4.0 * l[j]) * m_EdgeNodes[e];
        dl[j] = dl[j] + (4.0 * l[i]) * m_EdgeNodes[e];
    }
    for (size_t m = 0; m < 3; ++m)
        columns[m] = dl[m + 1] - dl[0];
}

void CQxNedelecElement::Gradients(const std::array<double, 4>& l, std::array<Vec3, 4>& g, double& det) const
{
    if (!m_Curved)
    {
        g = m_Grad;
        det = 6.0 * m_Volume;
        return;
    }
    std::array<Vec3, 3> c;
    Map(l, c);
    det = Dot(c[0], Cross(c[1], c[2]));
    // Rows of J^-1 (J has columns c): the gradients of l1, l2, l3.
    g[1] = (1.0 / det) * Cross(c[1], c[2]);
    g[2] = (1.0 / det) * Cross(c[2], c[0]);
    g[3] = (1.0 / det) * Cross(c[0], c[1]);
    g[0] = (-1.0) * (g[1] + g[2] + g[3]);
    det = std::abs(det);
}

double CQxNedelecElement::Jacobian(const std::array<double, 4>& l) const
{
    std::array<Vec3, 3> c;
    if (!m_Curved)
        return Dot(m_Vertices[1] - m_Vertices[0],
                   Cross(m_Vertices[2] - m_Vertices[0], m_Vertices[3] - m_Vertices[0]));
    Map(l, c);
    return Dot(c[0], Cross(c[1], c[2]));
}

double CQxNedelecElement::VolumeFactor(const std::array<double, 4>& l) const
{
    if (!m_Curved)
        return m_Volume;
    std::array<Vec3, 4> g;
    double det = 0.0;
    Gradients(l, g, det);
    return det / 6.0;
}

double CQxNedelecElement::FaceFactor(int f, const std::array<double, 4>& l, Vec3& normal) const
{
    // Reference vertices: 0 at the origin, k at the k-th unit vector of (l1, l2, l3).
    auto ref = [](int k)
    {
        Vec3 v{0.0, 0.0, 0.0};
        if (k > 0)
            v[static_cast<size_t>(k - 1)] = 1.0;
        return v;
    };
    std::array<Vec3, 3> c{};
    if (m_Curved)
        Map(l, c);
    else
        c = {m_Vertices[1] - m_Vertices[0], m_Vertices[2] - m_Vertices[0], m_Vertices[3] - m_Vertices[0]};
    auto apply = [&c](const Vec3& v) { return v[0] * c[0] + v[1] * c[1] + v[2] * c[2]; };
    const auto& lf = kFaces[static_cast<size_t>(f)];
    const Vec3 t1 = apply(ref(lf[1]) - ref(lf[0])), t2 = apply(ref(lf[2]) - ref(lf[0]));
    const Vec3 inward = apply(ref(f) - ref(lf[0]));
    Vec3 n = Cross(t1, t2);
    const double len = Norm(n);
    n = (1.0 / len) * n;
    if (Dot(n, inward) > 0.0)
        n = (-1.0) * n;
    normal = n;
    return 0.5 * len;
}

Vec3 CQxNedelecElement::Position(const std::array<double, 4>& l) const
{
    Vec3 x{0.0, 0.0, 0.0};
    if (!m_Curved)
    {
        for (size_t i = 0; i < 4; ++i)
            x = x + l[i] * m_Vertices[i];
        return x;
    }
    for (size_t i = 0; i < 4; ++i)
        x = x + (l[i] * (2.0 * l[i] - 1.0)) * m_Vertices[i];
    for (size_t e = 0; e < 6; ++e)
        x = x + (4.0 * l[static_cast<size_t>(kEdges[e][0])] * l[static_cast<size_t>(kEdges[e][1])]) *
                    m_EdgeNodes[e];
    return x;
}

std::array<double, 4> CQxNedelecElement::Barycentric(const Vec3& p) const
{
    const Vec3 d = p - m_Vertices[0];
    std::array<double, 4> l{};
    l[1] = Dot(m_Grad[1], d);
    l[2] = Dot(m_Grad[2], d);
    l[3] = Dot(m_Grad[3], d);
    l[0] = 1.0 - l[1] - l[2] - l[3];
    if (!m_Curved)
        return l;
    for (int it = 0; it < 20; ++it)
    {
        std::array<Vec3, 4> g;
        double det = 0.0;
        Gradients(l, g, det);
        const Vec3 r = p - Position(l);
        double step = 0.0;
        for (size_t k = 1; k < 4; ++k)
        {
            const double dk = Dot(g[k], r);
            l[k] += dk;
            step += std::abs(dk);
        }
        l[0] = 1.0 - l[1] - l[2] - l[3];
        if (step < 1e-14)
            break;
    }
    return l;
}

void CQxNedelecElement::Evaluate(const std::array<double, 4>& l, std::array<Vec3, kMaxDofs>& value,
                                 std::array<Vec3, kMaxDofs>& curl) const
{
    std::array<Vec3, 4> g;
    double det = 0.0;
    Gradients(l, g, det);
    auto whitney = [&](int i, int j)
    {
        return l[static_cast<size_t>(i)] * g[static_cast<size_t>(j)] -
               l[static_cast<size_t>(j)] * g[static_cast<size_t>(i)];
    };
    auto whitneyCurl = [&](int i, int j)
    { return 2.0 * Cross(g[static_cast<size_t>(i)], g[static_cast<size_t>(j)]); };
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
        curl[12 + 2 * f] =
            Cross(g[static_cast<size_t>(k)], wij) + l[static_cast<size_t>(k)] * whitneyCurl(i, j);
        value[13 + 2 * f] = l[static_cast<size_t>(j)] * wik;
        curl[13 + 2 * f] =
            Cross(g[static_cast<size_t>(j)], wik) + l[static_cast<size_t>(j)] * whitneyCurl(i, k);
    }
}
} // namespace qx3d
