#include "qx3d/QxAssembler.h"

#include "QxFaceQuadrature.h"

#include <algorithm>

namespace qx3d
{
using Dofs = std::array<int, CQxNedelecElement::kMaxDofs>;
using Basis = std::array<Vec3, CQxNedelecElement::kMaxDofs>;

namespace
{
// Below these sizes a parallel region (one per colour) costs more than it saves, the more so
// on a busy machine where a descheduled thread holds up the region's end.
constexpr int kParallelRows = 20000;
constexpr int kParallelWork = 200000; // elements x local functions^2 of a colour
} // namespace

CQxAssembler::CQxAssembler(const CQxFESpace& space, double k0, std::vector<CVec3> eps, std::vector<CVec3> mu)
    : m_Space(space), m_K0(k0), m_Eps(std::move(eps)), m_Mu(std::move(mu))
{
}

std::vector<std::vector<int>> CQxAssembler::ColourElements(const CQxMesh& mesh)
{
    std::vector<std::vector<int>> coloursAtNode(mesh.nodes.size());
    std::vector<std::vector<int>> colours;
    std::vector<char> used;
    for (size_t t = 0; t < mesh.tets.size(); ++t)
    {
        used.assign(colours.size() + 1, 0);
        for (int v : mesh.tets[t].v)
            for (int c : coloursAtNode[static_cast<size_t>(v)])
                used[static_cast<size_t>(c)] = 1;
        const int c = static_cast<int>(std::find(used.begin(), used.end(), 0) - used.begin());
        if (c == static_cast<int>(colours.size()))
            colours.emplace_back();
        colours[static_cast<size_t>(c)].push_back(static_cast<int>(t));
        for (int v : mesh.tets[t].v)
            coloursAtNode[static_cast<size_t>(v)].push_back(c);
    }
    return colours;
}

void CQxAssembler::BuildPattern(const std::vector<QxRankOneTerm>& rankOne, CQxSparseMatrix& A) const
{
    const int n = m_Space.UnknownCount();
    const int nl = m_Space.LocalDofs();
    std::vector<std::vector<int>> rows(static_cast<size_t>(n));
    Dofs u{};
    const int nt = static_cast<int>(m_Space.Mesh().tets.size());
    for (int t = 0; t < nt; ++t)
    {
        m_Space.Unknowns(t, u);
        for (int i = 0; i < nl; ++i)
            for (int j = 0; j < nl; ++j)
                if (u[static_cast<size_t>(i)] >= 0 && u[static_cast<size_t>(j)] >= u[static_cast<size_t>(i)])
                    rows[static_cast<size_t>(u[static_cast<size_t>(i)])].push_back(u[static_cast<size_t>(j)]);
    }
    for (const QxRankOneTerm& term : rankOne)
        for (int i : term.index)
            for (int j : term.index)
                if (j >= i)
                    rows[static_cast<size_t>(i)].push_back(j);
#pragma omp parallel for schedule(dynamic, 1024) if (n > kParallelRows)
    for (int r = 0; r < n; ++r)
    {
        auto& v = rows[static_cast<size_t>(r)];
        v.push_back(r);
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    A.BuildPattern(n, rows);
}

void CQxAssembler::Assemble(const std::vector<QxFaceTerm>& faceTerms,
                            const std::vector<QxRankOneTerm>& rankOne, CQxSparseMatrix& A) const
{
    BuildPattern(rankOne, A);
    const int nl = m_Space.LocalDofs();
    const int degree = m_Space.VolumeRuleDegree();
    const double k02 = m_K0 * m_K0;
    const auto colours = ColourElements(m_Space.Mesh());
    for (const auto& colour : colours)
    {
        const int count = static_cast<int>(colour.size());
#pragma omp parallel for schedule(static) if (count * nl * nl > kParallelWork)
        for (int k = 0; k < count; ++k)
        {
            const int t = colour[static_cast<size_t>(k)];
            const CQxNedelecElement el = m_Space.Element(t);
            const CVec3& eps = m_Eps[static_cast<size_t>(t)];
            CVec3 nu;
            for (size_t d = 0; d < 3; ++d)
                nu[d] = 1.0 / m_Mu[static_cast<size_t>(t)][d];
            // Real stiffness and mass integrals per field component; the complex material
            // values enter once per entry afterwards.
            constexpr size_t kPairs = CQxNedelecElement::kMaxDofs * CQxNedelecElement::kMaxDofs;
            std::array<std::array<double, kPairs>, 3> stiff{}, mass{};
            Basis val, curl;
            for (const auto& q : TetRule(degree))
            {
                el.Evaluate(q.l, val, curl);
                const double w = q.w * el.VolumeFactor(q.l);
                for (int i = 0; i < nl; ++i)
                {
                    const Vec3 ci = w * curl[static_cast<size_t>(i)];
                    const Vec3 vi = w * val[static_cast<size_t>(i)];
                    for (int j = i; j < nl; ++j)
                    {
                        const size_t ij = static_cast<size_t>(i * nl + j);
                        for (size_t d = 0; d < 3; ++d)
                        {
                            stiff[d][ij] += ci[d] * curl[static_cast<size_t>(j)][d];
                            mass[d][ij] += vi[d] * val[static_cast<size_t>(j)][d];
                        }
                    }
                }
            }
            std::array<Complex, kPairs> ke{};
            for (int i = 0; i < nl; ++i)
                for (int j = i; j < nl; ++j)
                {
                    const size_t ij = static_cast<size_t>(i * nl + j);
                    Complex s{};
                    for (size_t d = 0; d < 3; ++d)
                        s += nu[d] * stiff[d][ij] - k02 * eps[d] * mass[d][ij];
                    ke[ij] = s;
                }
            Dofs u{};
            m_Space.Unknowns(t, u);
            for (int i = 0; i < nl; ++i)
                for (int j = i; j < nl; ++j)
                    if (u[static_cast<size_t>(i)] >= 0 && u[static_cast<size_t>(j)] >= 0)
                        A.Add(u[static_cast<size_t>(i)], u[static_cast<size_t>(j)],
                              ke[static_cast<size_t>(i * nl + j)]);
        }
    }
    // Face terms: few, in the given order.
    for (const QxFaceTerm& term : faceTerms)
    {
        std::array<Complex, CQxNedelecElement::kMaxDofs * CQxNedelecElement::kMaxDofs> ke{};
        const int tet = m_Space.FaceOwner(term.face).first;
        const CQxNedelecElement el = m_Space.Element(tet);
        Basis val, curl;
        ForFacePoints(m_Space, el, term.face, m_Space.FaceRuleDegree(),
                      [&](const std::array<double, 4>& l, double w, const Vec3& normal)
                      {
                          el.Evaluate(l, val, curl);
                          for (int i = 0; i < nl; ++i)
                              for (int j = i; j < nl; ++j)
                              {
                                  const Vec3& a = val[static_cast<size_t>(i)];
                                  const Vec3& b = val[static_cast<size_t>(j)];
                                  const double s = term.alongDirection
                                                       ? Dot(a, term.direction) * Dot(b, term.direction)
                                                       : Dot(a, b) - Dot(a, normal) * Dot(b, normal);
                                  ke[static_cast<size_t>(i * nl + j)] += w * s;
                              }
                      });
        Dofs u{};
        m_Space.Unknowns(tet, u);
        for (int i = 0; i < nl; ++i)
            for (int j = i; j < nl; ++j)
                if (u[static_cast<size_t>(i)] >= 0 && u[static_cast<size_t>(j)] >= 0)
                    A.Add(u[static_cast<size_t>(i)], u[static_cast<size_t>(j)],
                          term.beta * ke[static_cast<size_t>(i * nl + j)]);
    }
    for (const QxRankOneTerm& term : rankOne)
        for (size_t a = 0; a < term.index.size(); ++a)
            for (size_t b = 0; b < term.index.size(); ++b)
                if (term.index[b] >= term.index[a])
                    A.Add(term.index[a], term.index[b], term.beta * term.value[a] * term.value[b]);
}

void CQxAssembler::LineLoad(const std::vector<int>& faces, const Vec3& direction,
                            std::vector<Complex>& f) const
{
    WeightedLoad(
        faces, [&](const Vec3&) { return direction; }, f);
}

void CQxAssembler::WeightedLoad(const std::vector<int>& faces, const std::function<Vec3(const Vec3&)>& weight,
                                std::vector<Complex>& f) const
{
    f.assign(static_cast<size_t>(m_Space.UnknownCount()), Complex(0.0, 0.0));
    const int nl = m_Space.LocalDofs();
    const int degree = m_Space.FaceRuleDegree();
    Basis val, curl;
    for (int face : faces)
    {
        const int tet = m_Space.FaceOwner(face).first;
        const CQxNedelecElement el = m_Space.Element(tet);
        Dofs u{};
        m_Space.Unknowns(tet, u);
        ForFacePoints(m_Space, el, face, degree,
                      [&](const std::array<double, 4>& l, double w, const Vec3&)
                      {
                          el.Evaluate(l, val, curl);
                          const Vec3 g = weight(el.Position(l));
                          for (int i = 0; i < nl; ++i)
                              if (u[static_cast<size_t>(i)] >= 0)
                                  f[static_cast<size_t>(u[static_cast<size_t>(i)])] +=
                                      w * Dot(val[static_cast<size_t>(i)], g);
                      });
    }
}

void CQxAssembler::ComplexWeightedLoad(const std::vector<int>& faces,
                                       const std::function<CVec3(const Vec3&)>& weight,
                                       std::vector<Complex>& f) const
{
    f.assign(static_cast<size_t>(m_Space.UnknownCount()), Complex(0.0, 0.0));
    const int nl = m_Space.LocalDofs();
    const int degree = std::max(m_Space.FaceRuleDegree(), 4);
    Basis val, curl;
    for (int face : faces)
    {
        const int tet = m_Space.FaceOwner(face).first;
        const CQxNedelecElement el = m_Space.Element(tet);
        Dofs u{};
        m_Space.Unknowns(tet, u);
        ForFacePoints(m_Space, el, face, degree,
                      [&](const std::array<double, 4>& l, double w, const Vec3&)
                      {
                          el.Evaluate(l, val, curl);
                          const CVec3 g = weight(el.Position(l));
                          for (int i = 0; i < nl; ++i)
                              if (u[static_cast<size_t>(i)] >= 0)
                              {
                                  const Vec3& v = val[static_cast<size_t>(i)];
                                  f[static_cast<size_t>(u[static_cast<size_t>(i)])] +=
                                      w * (v[0] * g[0] + v[1] * g[1] + v[2] * g[2]);
                              }
                      });
    }
}
} // namespace qx3d
