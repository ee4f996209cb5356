#include "qx3d/QxErrorIndicator.h"

#include "qx3d/QxFESpace.h"
#include "qx3d/QxQuadrature.h"

#include "basekit/io/DoubleFormat.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qx3d
{
namespace
{
using Basis = std::array<Vec3, CQxNedelecElement::kMaxDofs>;
using Dofs = std::array<int, CQxNedelecElement::kMaxDofs>;

void Interpolate(const CQxNedelecElement& el, const Dofs& u, const Complex* x, const std::array<double, 4>& l,
                 CVec3& E, CVec3& C)
{
    Basis val, curl;
    el.Evaluate(l, val, curl);
    E = {};
    C = {};
    for (int i = 0; i < el.Dofs(); ++i)
    {
        if (u[static_cast<size_t>(i)] < 0)
            continue;
        const Complex c = x[u[static_cast<size_t>(i)]];
        for (size_t d = 0; d < 3; ++d)
        {
            E[d] += c * val[static_cast<size_t>(i)][d];
            C[d] += c * curl[static_cast<size_t>(i)][d];
        }
    }
}

double Norm2(const CVec3& v)
{
    return std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2]);
}

CVec3 CrossC(const Vec3& a, const CVec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
} // namespace

CQxErrorIndicator::CQxErrorIndicator(const CQxFESpace& space, const CQxAssembler& forms)
    : m_Space(space), m_Forms(forms)
{
    m_FaceTets.assign(static_cast<size_t>(space.FaceCount()), {{{-1, -1}, {-1, -1}}});
    const int nt = static_cast<int>(space.Mesh().tets.size());
    for (int t = 0; t < nt; ++t)
    {
        const auto& sv = space.SortedVertices(t);
        for (int f = 0; f < 4; ++f)
        {
            const auto& lf = CQxNedelecElement::kFaces[static_cast<size_t>(f)];
            const int face = space.FindFace({sv[static_cast<size_t>(lf[0])], sv[static_cast<size_t>(lf[1])],
                                             sv[static_cast<size_t>(lf[2])]});
            if (face < 0)
                continue;
            auto& slot = m_FaceTets[static_cast<size_t>(face)];
            (slot[0].first < 0 ? slot[0] : slot[1]) = {t, f};
        }
    }
}

std::vector<double> CQxErrorIndicator::ForSolution(const Complex* x) const
{
    const CQxMesh& mesh = m_Space.Mesh();
    const int nt = static_cast<int>(mesh.tets.size());
    const double k0 = m_Forms.K0(), k02 = k0 * k0;
    std::vector<double> eta(static_cast<size_t>(nt), 0.0);
    auto muInv = [this](int t, const CVec3& c)
    {
        const CVec3& mu = m_Forms.Permeability()[static_cast<size_t>(t)];
        return CVec3{c[0] / mu[0], c[1] / mu[1], c[2] / mu[2]};
    };
    auto epsTimes = [this](int t, const CVec3& e)
    {
        const CVec3& eps = m_Forms.Permittivity()[static_cast<size_t>(t)];
        return CVec3{eps[0] * e[0], eps[1] * e[1], eps[2] * e[2]};
    };
    auto longestEdge = [&mesh](const std::array<int, 4>& v, int count)
    {
        double h = 0.0;
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                h = std::max(h, Norm(mesh.nodes[static_cast<size_t>(v[static_cast<size_t>(i)])] -
                                     mesh.nodes[static_cast<size_t>(v[static_cast<size_t>(j)])]));
        return h;
    };

    // Element residuals.
#pragma omp parallel for schedule(static) if (nt > 2000)
    for (int t = 0; t < nt; ++t)
    {
        const CQxNedelecElement el = m_Space.Element(t);
        Dofs u{};
        m_Space.Unknowns(t, u);
        const auto& sv = m_Space.SortedVertices(t);
        // curl of the vertex-interpolated mu^-1 curl E: sum grad l_i x c_i.
        std::array<Vec3, 4> P;
        for (size_t i = 0; i < 4; ++i)
            P[i] = mesh.nodes[static_cast<size_t>(sv[i])];
        const double det = Dot(P[1] - P[0], Cross(P[2] - P[0], P[3] - P[0]));
        std::array<Vec3, 4> g;
        g[1] = (1.0 / det) * Cross(P[2] - P[0], P[3] - P[0]);
        g[2] = (1.0 / det) * Cross(P[3] - P[0], P[1] - P[0]);
        g[3] = (1.0 / det) * Cross(P[1] - P[0], P[2] - P[0]);
        g[0] = -1.0 * (g[1] + g[2] + g[3]);
        CVec3 curlH{};
        for (size_t i = 0; i < 4; ++i)
        {
            std::array<double, 4> l{0.0, 0.0, 0.0, 0.0};
            l[i] = 1.0;
            CVec3 E, C;
            Interpolate(el, u, x, l, E, C);
            const CVec3 c = CrossC(g[i], muInv(t, C));
            for (size_t d = 0; d < 3; ++d)
                curlH[d] += c[d];
        }
        double r2 = 0.0;
        for (const auto& q : TetRule(m_Space.VolumeRuleDegree()))
        {
            CVec3 E, C;
            Interpolate(el, u, x, q.l, E, C);
            const CVec3 d = epsTimes(t, E);
            const CVec3 r{curlH[0] - k02 * d[0], curlH[1] - k02 * d[1], curlH[2] - k02 * d[2]};
            r2 += q.w * el.VolumeFactor(q.l) * Norm2(r);
        }
        const double h = longestEdge(mesh.tets[static_cast<size_t>(t)].v, 4);
        eta[static_cast<size_t>(t)] = h * h * r2;
    }

    // Face jumps, half to each side.
    for (const auto& slot : m_FaceTets)
    {
        const auto [ta, fa] = slot[0];
        const auto [tb, fb] = slot[1];
        if (ta < 0 || tb < 0)
            continue;
        const CQxNedelecElement ea = m_Space.Element(ta), eb = m_Space.Element(tb);
        Dofs ua{}, ub{};
        m_Space.Unknowns(ta, ua);
        m_Space.Unknowns(tb, ub);
        const auto& la = CQxNedelecElement::kFaces[static_cast<size_t>(fa)];
        const auto& lb = CQxNedelecElement::kFaces[static_cast<size_t>(fb)];
        const auto& sva = m_Space.SortedVertices(ta);
        std::array<int, 4> fv{sva[static_cast<size_t>(la[0])], sva[static_cast<size_t>(la[1])],
                              sva[static_cast<size_t>(la[2])], 0};
        const double hF = longestEdge(fv, 3);
        double jump = 0.0;
        for (const auto& q : TriRule(m_Space.FaceRuleDegree()))
        {
            // The face's vertices are in ascending global order in both elements.
            std::array<double, 4> a{0.0, 0.0, 0.0, 0.0}, b = a;
            for (size_t i = 0; i < 3; ++i)
            {
                a[static_cast<size_t>(la[i])] = q.l[i];
                b[static_cast<size_t>(lb[i])] = q.l[i];
            }
            Vec3 n{};
            const double w = q.w * ea.FaceFactor(fa, a, n);
            CVec3 Ea, Ca, Eb, Cb;
            Interpolate(ea, ua, x, a, Ea, Ca);
            Interpolate(eb, ub, x, b, Eb, Cb);
            const CVec3 Ha = muInv(ta, Ca), Hb = muInv(tb, Cb), Da = epsTimes(ta, Ea), Db = epsTimes(tb, Eb);
            const CVec3 dH{Ha[0] - Hb[0], Ha[1] - Hb[1], Ha[2] - Hb[2]};
            const CVec3 jt = CrossC(n, dH);
            const Complex jn = n[0] * (Da[0] - Db[0]) + n[1] * (Da[1] - Db[1]) + n[2] * (Da[2] - Db[2]);
            jump += w * (Norm2(jt) + k02 * std::norm(jn));
        }
        eta[static_cast<size_t>(ta)] += 0.5 * hF * jump;
        eta[static_cast<size_t>(tb)] += 0.5 * hF * jump;
    }
    return eta;
}

std::vector<double> CQxErrorIndicator::Compute(const Complex* x, int count) const
{
    const int n = m_Space.UnknownCount();
    std::vector<double> total(m_Space.Mesh().tets.size(), 0.0);
    for (int j = 0; j < count; ++j)
    {
        const std::vector<double> eta = ForSolution(x + static_cast<std::ptrdiff_t>(j) * n);
        for (size_t t = 0; t < eta.size(); ++t)
            total[t] += eta[t];
    }
    return total;
}

QxStatus CQxErrorIndicator::Write(const CQxMesh& mesh, const std::vector<double>& eta2,
                                  const std::string& path)
{
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out)
            return QxStatus::Error(QxStatusCode::kIoError, "cannot write \"" + tmp + "\"");
        out << "adaptive_refinement 1\n";
        out << "elements " << mesh.tets.size() << "\n";
        std::string line;
        for (size_t t = 0; t < mesh.tets.size() && t < eta2.size(); ++t)
        {
            line = std::to_string(static_cast<long long>(mesh.tets[t].tag));
            line += ' ';
            io::AppendDouble(line, eta2[t], io::DoubleFormat{io::kScientificFlag, 9});
            line += '\n';
            out << line;
        }
        out << "end_adaptive_refinement\n";
        if (!out.flush())
            return QxStatus::Error(QxStatusCode::kIoError, "cannot write \"" + tmp + "\"");
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec)
    {
        std::filesystem::remove(tmp, ec);
        return QxStatus::Error(QxStatusCode::kIoError, "cannot write \"" + path + "\"");
    }
    return QxStatus::Success();
}
} // namespace qx3d
