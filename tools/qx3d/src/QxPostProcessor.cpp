#include "qx3d/QxPostProcessor.h"

#include "QxFaceQuadrature.h"

#include <algorithm>

namespace qx3d
{
using Dofs = std::array<int, CQxNedelecElement::kMaxDofs>;
using Basis = std::array<Vec3, CQxNedelecElement::kMaxDofs>;

namespace
{
// E and curl E of tetrahedron t at barycentric l.
void Interpolate(const CQxFESpace& space, const CQxNedelecElement& el, int t, const Complex* x,
                 const std::array<double, 4>& l, CVec3& E, CVec3& curlE)
{
    Basis val, curl;
    el.Evaluate(l, val, curl);
    Dofs u{};
    space.Unknowns(t, u);
    E = {};
    curlE = {};
    for (int i = 0; i < el.Dofs(); ++i)
    {
        if (u[static_cast<size_t>(i)] < 0)
            continue;
        const Complex c = x[u[static_cast<size_t>(i)]];
        for (size_t d = 0; d < 3; ++d)
        {
            E[d] += c * val[static_cast<size_t>(i)][d];
            curlE[d] += c * curl[static_cast<size_t>(i)][d];
        }
    }
}
} // namespace

CQxPostProcessor::CQxPostProcessor(const CQxFESpace& space, const CQxAssembler& forms, double omega)
    : m_Space(space), m_Forms(forms), m_Omega(omega)
{
}

int CQxPostProcessor::Locate(const Vec3& p) const
{
    const int nt = static_cast<int>(m_Space.Mesh().tets.size());
    int best = -1;
    double bestMin = -1e-9;
    for (int t = 0; t < nt; ++t)
    {
        const auto l = m_Space.Element(t).Barycentric(p);
        const double m = std::min({l[0], l[1], l[2], l[3]});
        if (m > bestMin)
        {
            bestMin = m;
            best = t;
        }
    }
    return best;
}

bool CQxPostProcessor::FieldsAt(const Complex* x, const Vec3& p, CVec3& E, CVec3& H) const
{
    const int t = Locate(p);
    if (t < 0)
        return false;
    const CQxNedelecElement el = m_Space.Element(t);
    CVec3 curlE;
    Interpolate(m_Space, el, t, x, el.Barycentric(p), E, curlE);
    const CVec3& mu = m_Forms.Permeability()[static_cast<size_t>(t)];
    for (size_t d = 0; d < 3; ++d)
        H[d] = -curlE[d] / (Complex(0.0, m_Omega * kMu0) * mu[d]);
    return true;
}

double CQxPostProcessor::VolumeLoss(const Complex* x) const
{
    const int nt = static_cast<int>(m_Space.Mesh().tets.size());
    const int degree = m_Space.VolumeRuleDegree();
    const double k02 = m_Forms.K0() * m_Forms.K0();
    // Per-element values summed in element order afterwards: the same sum for any thread count.
    std::vector<double> perElement(static_cast<size_t>(nt), 0.0);
#pragma omp parallel for schedule(static) if (nt > 2000)
    for (int t = 0; t < nt; ++t)
    {
        const CQxNedelecElement el = m_Space.Element(t);
        const CVec3& eps = m_Forms.Permittivity()[static_cast<size_t>(t)];
        const CVec3& mu = m_Forms.Permeability()[static_cast<size_t>(t)];
        double s = 0.0;
        for (const auto& q : TetRule(degree))
        {
            CVec3 E, C;
            Interpolate(m_Space, el, t, x, q.l, E, C);
            double v = 0.0;
            for (size_t d = 0; d < 3; ++d)
                v += (1.0 / mu[d]).imag() * std::norm(C[d]) - k02 * eps[d].imag() * std::norm(E[d]);
            s += q.w * el.VolumeFactor(q.l) * v;
        }
        perElement[static_cast<size_t>(t)] = s;
    }
    double total = 0.0;
    for (double v : perElement)
        total += v;
    return total / (2.0 * m_Omega * kMu0);
}

double CQxPostProcessor::FaceLoss(const Complex* x, const std::vector<int>& faces, Complex inverseZs) const
{
    const int degree = m_Space.FaceRuleDegree();
    double total = 0.0;
    for (int face : faces)
    {
        const int t = m_Space.FaceOwner(face).first;
        const CQxNedelecElement el = m_Space.Element(t);
        ForFacePoints(m_Space, el, face, degree,
                      [&](const std::array<double, 4>& l, double w, const Vec3& n)
                      {
                          CVec3 E, C;
                          Interpolate(m_Space, el, t, x, l, E, C);
                          const Complex en = E[0] * n[0] + E[1] * n[1] + E[2] * n[2];
                          double et2 = 0.0;
                          for (size_t d = 0; d < 3; ++d)
                              et2 += std::norm(E[d] - en * n[d]);
                          total += w * et2;
                      });
    }
    return 0.5 * inverseZs.real() * total;
}

} // namespace qx3d
