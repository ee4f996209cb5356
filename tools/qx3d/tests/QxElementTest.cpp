// The Nedelec basis: curls against finite differences of the values, independence of the
// functions (positive definite Gram matrix) and tangential continuity across a shared face.

#include "qx3d/QxNedelecElement.h"
#include "qx3d/QxQuadrature.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx3d
{
namespace
{
const std::array<Vec3, 4> kTet{{{0.1, 0.0, 0.05}, {1.2, 0.1, 0.0}, {0.2, 0.9, 0.1}, {0.3, 0.2, 1.1}}};

std::array<Vec3, CQxNedelecElement::kMaxDofs> ValuesAt(const CQxNedelecElement& el, const Vec3& p)
{
    std::array<Vec3, CQxNedelecElement::kMaxDofs> v, c;
    el.Evaluate(el.Barycentric(p), v, c);
    return v;
}

// Exactness of the quadrature rules on every monomial of barycentric coordinates up to their
// degree: the integral of l^a over the simplex (volume 1) is a! dim! / (|a| + dim)!.
TEST(QxElement, QuadratureRulesAreExactToTheirDegree)
{
    auto fact = [](int n) { return std::tgamma(n + 1.0); };
    for (int degree : {2, 5})
        for (int a = 0; a <= degree; ++a)
            for (int b = 0; a + b <= degree; ++b)
                for (int c = 0; a + b + c <= degree; ++c)
                {
                    const int d = degree - a - b - c;
                    double q = 0.0;
                    for (const auto& p : TetRule(degree))
                        q += p.w * std::pow(p.l[0], a) * std::pow(p.l[1], b) * std::pow(p.l[2], c) *
                             std::pow(p.l[3], d);
                    const double exact = fact(a) * fact(b) * fact(c) * fact(d) * 6.0 / fact(degree + 3);
                    EXPECT_NEAR(q / exact, 1.0, 1e-12) << degree << ": " << a << b << c << d;
                }
    for (int degree : {2, 4})
        for (int a = 0; a <= degree; ++a)
            for (int b = 0; a + b <= degree; ++b)
            {
                const int c = degree - a - b;
                double q = 0.0;
                for (const auto& p : TriRule(degree))
                    q += p.w * std::pow(p.l[0], a) * std::pow(p.l[1], b) * std::pow(p.l[2], c);
                const double exact = fact(a) * fact(b) * fact(c) * 2.0 / fact(degree + 2);
                EXPECT_NEAR(q / exact, 1.0, 1e-12) << degree << ": " << a << b << c;
            }
}

TEST(QxElement, CurlsMatchFiniteDifferences)
{
    for (int order : {1, 2})
    {
        const CQxNedelecElement el(kTet, order);
        const Vec3 p{0.4, 0.3, 0.3};
        std::array<Vec3, CQxNedelecElement::kMaxDofs> v, curl;
        el.Evaluate(el.Barycentric(p), v, curl);
        const double h = 1e-6;
        std::array<std::array<Vec3, CQxNedelecElement::kMaxDofs>, 3> dplus, dminus;
        for (size_t a = 0; a < 3; ++a)
        {
            Vec3 pp = p, pm = p;
            pp[a] += h;
            pm[a] -= h;
            dplus[a] = ValuesAt(el, pp);
            dminus[a] = ValuesAt(el, pm);
        }
        for (int i = 0; i < el.Dofs(); ++i)
        {
            auto d = [&](size_t comp, size_t axis)
            {
                return (dplus[axis][static_cast<size_t>(i)][comp] -
                        dminus[axis][static_cast<size_t>(i)][comp]) /
                       (2 * h);
            };
            const Vec3 fd{d(2, 1) - d(1, 2), d(0, 2) - d(2, 0), d(1, 0) - d(0, 1)};
            EXPECT_LT(Norm(fd - curl[static_cast<size_t>(i)]), 1e-6)
                << "order " << order << " function " << i;
        }
    }
}

TEST(QxElement, FunctionsAreIndependent)
{
    for (int order : {1, 2})
    {
        const CQxNedelecElement el(kTet, order);
        const int n = el.Dofs();
        std::vector<double> g(static_cast<size_t>(n * n), 0.0);
        std::array<Vec3, CQxNedelecElement::kMaxDofs> v, c;
        for (const auto& q : TetRule(5))
        {
            el.Evaluate(q.l, v, c);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    g[static_cast<size_t>(i * n + j)] +=
                        q.w * Dot(v[static_cast<size_t>(i)], v[static_cast<size_t>(j)]);
        }
        // Cholesky: every pivot positive.
        for (int k = 0; k < n; ++k)
        {
            double piv = g[static_cast<size_t>(k * n + k)];
            for (int m = 0; m < k; ++m)
                piv -= g[static_cast<size_t>(k * n + m)] * g[static_cast<size_t>(k * n + m)];
            ASSERT_GT(piv, 1e-10) << "order " << order << " pivot " << k;
            const double d = std::sqrt(piv);
            g[static_cast<size_t>(k * n + k)] = d;
            for (int i = k + 1; i < n; ++i)
            {
                double s = g[static_cast<size_t>(i * n + k)];
                for (int m = 0; m < k; ++m)
                    s -= g[static_cast<size_t>(i * n + m)] * g[static_cast<size_t>(k * n + m)];
                g[static_cast<size_t>(i * n + k)] = s / d;
            }
        }
    }
}

TEST(QxElement, TangentialTracesAgreeOnASharedFace)
{
    // Second tetrahedron on face (1, 2, 3) of the first; vertices listed ascending in both, so
    // the shared face's vertices come first there: global order 1, 2, 3, 4 -> local 0, 1, 2, 3.
    const std::array<Vec3, 4> other{{kTet[1], kTet[2], kTet[3], {1.0, 1.0, 1.0}}};
    const CQxNedelecElement a(kTet, 2), b(other, 2);
    const Vec3 n = Cross(kTet[2] - kTet[1], kTet[3] - kTet[1]);
    const Vec3 nu = (1.0 / Norm(n)) * n;
    const Vec3 p = (1.0 / 3.0) * (kTet[1] + kTet[2] + kTet[3]) + 0.1 * (kTet[2] - kTet[3]);
    const auto va = ValuesAt(a, p), vb = ValuesAt(b, p);
    // Local entities of a on the face: edges (1,2) (1,3) (2,3) = 3, 4, 5, face 0. In b: edges
    // (0,1) (0,2) (1,2) = 0, 1, 3, face 3.
    const std::pair<int, int> pairs[] = {{3, 0},  {4, 1},  {5, 3},   {9, 6},
                                         {10, 7}, {11, 9}, {12, 18}, {13, 19}};
    for (const auto& [ia, ib] : pairs)
    {
        const Vec3 ta = va[static_cast<size_t>(ia)] - Dot(va[static_cast<size_t>(ia)], nu) * nu;
        const Vec3 tb = vb[static_cast<size_t>(ib)] - Dot(vb[static_cast<size_t>(ib)], nu) * nu;
        EXPECT_LT(Norm(ta - tb), 1e-12) << ia << " / " << ib;
    }
}
} // namespace
} // namespace qx3d
