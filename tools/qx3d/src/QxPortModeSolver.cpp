#include "qx3d/QxPortModeSolver.h"

#include "qx3d/QxFESpace.h"
#include "qx3d/QxQuadrature.h"

#include "sparamlib/Lapack.h"

#include <arpack/arpack.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>

extern "C" void openblas_set_num_threads(int) __attribute__((weak));

namespace qx3d
{
namespace
{
using V2 = std::array<double, 2>;
using C2 = std::array<Complex, 2>;
using M2 = std::array<std::array<Complex, 2>, 2>;

constexpr std::array<std::array<int, 2>, 3> kTriEdges{{{0, 1}, {0, 2}, {1, 2}}};
// Edge nodes of a second-order tetrahedron in the mesh file's order.
constexpr std::array<std::array<int, 2>, 6> kTetFileEdges{{{0, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 2}, {3, 1}}};
// Three-point Gauss rule on [0, 1].
constexpr std::array<std::array<double, 2>, 3> kGauss3{
    {{0.1127016653792583, 5.0 / 18.0}, {0.5, 8.0 / 18.0}, {0.8872983346207417, 5.0 / 18.0}}};

double Cross2(const V2& a, const V2& b)
{
    return a[0] * b[1] - a[1] * b[0];
}

// Second-order curl-conforming functions of a triangle (2 per edge: Whitney, edge gradient;
// 2 inside) and second-order nodal functions (vertices, edge bubbles), at barycentric l.
void TriBasis(const std::array<V2, 3>& g, const std::array<double, 3>& l, std::array<V2, 8>& N,
              std::array<double, 8>& curl, std::array<double, 6>& L, std::array<V2, 6>& gradL)
{
    for (size_t e = 0; e < 3; ++e)
    {
        const size_t i = static_cast<size_t>(kTriEdges[e][0]), j = static_cast<size_t>(kTriEdges[e][1]);
        N[2 * e] = {l[i] * g[j][0] - l[j] * g[i][0], l[i] * g[j][1] - l[j] * g[i][1]};
        curl[2 * e] = 2.0 * Cross2(g[i], g[j]);
        N[2 * e + 1] = {l[i] * g[j][0] + l[j] * g[i][0], l[i] * g[j][1] + l[j] * g[i][1]};
        curl[2 * e + 1] = 0.0;
        L[3 + e] = l[i] * l[j];
        gradL[3 + e] = N[2 * e + 1];
    }
    // l2 W01 and l1 W02
    N[6] = {l[2] * N[0][0], l[2] * N[0][1]};
    curl[6] = Cross2(g[2], N[0]) + l[2] * curl[0];
    N[7] = {l[1] * N[2][0], l[1] * N[2][1]};
    curl[7] = Cross2(g[1], N[2]) + l[1] * curl[2];
    for (size_t i = 0; i < 3; ++i)
    {
        L[i] = l[i];
        gradL[i] = g[i];
    }
}

C2 Mul(const M2& m, const C2& a)
{
    return {m[0][0] * a[0] + m[0][1] * a[1], m[1][0] * a[0] + m[1][1] * a[1]};
}
Complex DotC(const C2& a, const C2& b)
{
    return a[0] * b[0] + a[1] * b[1];
}

M2 Inverse(const M2& m)
{
    const Complex det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    return {{{m[1][1] / det, -m[0][1] / det}, {-m[1][0] / det, m[0][0] / det}}};
}
} // namespace

struct CQxPortModeSolver::Numbering
{
    std::map<std::array<int, 2>, int> edgeId; // sorted vertex pair -> edge
    std::map<int, int> nodeId;                // mesh node -> face node
    std::vector<int> edgeT, edgeZ;            // per edge: first e_t and phi unknown (-1: none)
    std::map<int, int> nodeZ;                 // mesh node -> phi unknown (-1: none)
    int faceBase = 0;                         // first e_t unknown of the triangles
    int unknowns = 0;
};

struct CQxPortModeSolver::Tri
{
    std::array<int, 3> v{}; // global nodes, ascending
    std::array<V2, 3> g{};  // gradients of the barycentric coordinates
    std::array<V2, 3> P{};  // vertices in the face frame
    std::array<V2, 3> Q{};  // edge nodes in the face frame (kTriEdges order; midpoints when straight)
    bool curved = false;    // second-order geometry with an edge node off its midpoint
    double area = 0.0;
    std::array<int, 3> edge{};
    int tet = -1;
    std::array<int, 8> tdof{}; // unknowns of e_t (-1 eliminated)
    std::array<int, 6> zdof{}; // unknowns of phi
    M2 epsT{}, muTinv{}, M{};  // transverse eps, inverse transverse mu, R^T mu^-1 R
    Complex epsN{}, muN{};
};

CQxPortModeSolver::CQxPortModeSolver(const CQxFESpace& space, int faceTag, const std::set<int>& pecFaceTags,
                                     std::map<int, Complex> wallAdmittance)
    : m_Space(space), m_FaceTag(faceTag), m_Pec(pecFaceTags), m_Walls(std::move(wallAdmittance))
{
}

std::array<double, 2> CQxPortModeSolver::EdgeTangent(const Tri& tr, size_t e, double u) const
{
    // x(u) = Pa (1 - u)(1 - 2u) + Pb u (2u - 1) + 4 u (1 - u) Q from vertex a (u = 0) to b.
    const V2& pa = tr.P[static_cast<size_t>(kTriEdges[e][0])];
    const V2& pb = tr.P[static_cast<size_t>(kTriEdges[e][1])];
    const V2& q = tr.Q[e];
    return {pa[0] * (4.0 * u - 3.0) + pb[0] * (4.0 * u - 1.0) + q[0] * (4.0 - 8.0 * u),
            pa[1] * (4.0 * u - 3.0) + pb[1] * (4.0 * u - 1.0) + q[1] * (4.0 - 8.0 * u)};
}

double CQxPortModeSolver::Map(const Tri& tr, const std::array<double, 3>& l, std::array<V2, 3>& g,
                              V2* x) const
{
    if (!tr.curved)
    {
        g = tr.g;
        if (x)
            for (size_t d = 0; d < 2; ++d)
                (*x)[d] = l[0] * tr.P[0][d] + l[1] * tr.P[1][d] + l[2] * tr.P[2][d];
        return 2.0 * tr.area;
    }
    // x(l) = sum l_i (2 l_i - 1) P_i + sum 4 l_i l_j Q_ij; D_k = dx/dl_k with the l independent.
    std::array<V2, 3> D{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t d = 0; d < 2; ++d)
            D[i][d] = (4.0 * l[i] - 1.0) * tr.P[i][d];
    if (x)
        *x = {0.0, 0.0};
    for (size_t e = 0; e < 3; ++e)
    {
        const auto i = static_cast<size_t>(kTriEdges[e][0]), j = static_cast<size_t>(kTriEdges[e][1]);
        for (size_t d = 0; d < 2; ++d)
        {
            D[i][d] += 4.0 * l[j] * tr.Q[e][d];
            D[j][d] += 4.0 * l[i] * tr.Q[e][d];
            if (x)
                (*x)[d] += 4.0 * l[i] * l[j] * tr.Q[e][d];
        }
    }
    if (x)
        for (size_t i = 0; i < 3; ++i)
            for (size_t d = 0; d < 2; ++d)
                (*x)[d] += l[i] * (2.0 * l[i] - 1.0) * tr.P[i][d];
    // Columns dx/dl1, dx/dl2 (l0 = 1 - l1 - l2); the gradients of l1, l2 are the rows of J^-1.
    const V2 a{D[1][0] - D[0][0], D[1][1] - D[0][1]}, b{D[2][0] - D[0][0], D[2][1] - D[0][1]};
    const double det = Cross2(a, b);
    g[1] = {b[1] / det, -b[0] / det};
    g[2] = {-a[1] / det, a[0] / det};
    g[0] = {-g[1][0] - g[2][0], -g[1][1] - g[2][1]};
    return std::abs(det);
}
CQxPortModeSolver::~CQxPortModeSolver() = default;

Vec3 CQxPortModeSolver::To3(const std::array<Complex, 2>& a, int part) const
{
    auto pick = [part](Complex z) { return part == 0 ? z.real() : z.imag(); };
    return pick(a[0]) * m_T1 + pick(a[1]) * m_T2;
}

int CQxPortModeSolver::Locate(const Vec3& p, std::array<double, 3>& l) const
{
    const V2 q{Dot(p - m_Origin, m_T1), Dot(p - m_Origin, m_T2)};
    int best = -1;
    double bestMin = -1e-6;
    for (size_t t = 0; t < m_Tris.size(); ++t)
    {
        const Tri& tr = m_Tris[t];
        std::array<double, 3> b{};
        for (size_t i = 0; i < 3; ++i)
        {
            const V2& o = tr.P[(i + 1) % 3];
            b[i] = (q[0] - o[0]) * tr.g[i][0] + (q[1] - o[1]) * tr.g[i][1];
        }
        if (tr.curved && std::min({b[0], b[1], b[2]}) > -0.5)
        {
            // Newton on the curved map from the straight triangle's coordinates.
            for (int it = 0; it < 20; ++it)
            {
                std::array<V2, 3> g;
                V2 x{};
                Map(tr, b, g, &x);
                const V2 r{q[0] - x[0], q[1] - x[1]};
                const double d1 = g[1][0] * r[0] + g[1][1] * r[1], d2 = g[2][0] * r[0] + g[2][1] * r[1];
                b[1] += d1;
                b[2] += d2;
                b[0] = 1.0 - b[1] - b[2];
                if (std::abs(d1) + std::abs(d2) < 1e-14)
                    break;
            }
        }
        const double mn = std::min({b[0], b[1], b[2]});
        if (mn > bestMin)
        {
            bestMin = mn;
            best = static_cast<int>(t);
            l = b;
        }
    }
    return best;
}

void CQxPortModeSolver::Evaluate(int m, int t, const std::array<double, 3>& l, C2& e, C2& w) const
{
    const Tri& tr = m_Tris[static_cast<size_t>(t)];
    std::array<V2, 8> N;
    std::array<double, 8> curl;
    std::array<double, 6> L;
    std::array<V2, 6> gL;
    std::array<V2, 3> g;
    Map(tr, l, g, nullptr);
    TriBasis(g, l, N, curl, L, gL);
    const auto& x = m_Vectors[static_cast<size_t>(m)];
    e = {0.0, 0.0};
    C2 gp{0.0, 0.0};
    for (size_t i = 0; i < 8; ++i)
        if (tr.tdof[i] >= 0)
            for (size_t d = 0; d < 2; ++d)
                e[d] += x[static_cast<size_t>(tr.tdof[i])] * N[i][d];
    for (size_t i = 0; i < 6; ++i)
        if (tr.zdof[i] >= 0)
            for (size_t d = 0; d < 2; ++d)
                gp[d] += x[static_cast<size_t>(tr.zdof[i])] * gL[i][d];
    w = {e[0] + gp[0], e[1] + gp[1]};
}

bool CQxPortModeSolver::ModeFields(int m, const Vec3& p, CVec3& e, CVec3& u) const
{
    if (m < 0 || m >= static_cast<int>(m_Modes.size()))
        return false;
    std::array<double, 3> l{};
    const int t = Locate(p, l);
    if (t < 0)
        return false;
    C2 e2, w2;
    Evaluate(m, t, l, e2, w2);
    const C2 u2 = Mul(m_Tris[static_cast<size_t>(t)].M, w2);
    const Complex c = m_Scale[static_cast<size_t>(m)];
    const Vec3 er = To3(e2, 0), ei = To3(e2, 1), ur = To3(u2, 0), ui = To3(u2, 1);
    for (size_t d = 0; d < 3; ++d)
    {
        e[d] = Complex(er[d], ei[d]);
        u[d] = c * Complex(ur[d], ui[d]);
    }
    return true;
}

namespace
{
struct Found
{
    Complex lambda;
    std::vector<Complex> y; // e_t
};
bool ByRealPart(const Found& x, const Found& y)
{
    return x.lambda.real() != y.lambda.real() ? x.lambda.real() < y.lambda.real()
                                              : x.lambda.imag() < y.lambda.imag();
}

// Rows r0.. and columns c0.. of the column-major n x n matrix m, column-major.
std::vector<Complex> DenseBlock(const std::vector<Complex>& m, int n, int r0, int rows, int c0, int cols)
{
    std::vector<Complex> out(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            out[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(rows)] =
                m[static_cast<size_t>(r0 + i) + static_cast<size_t>(c0 + j) * static_cast<size_t>(n)];
    return out;
}

// The phi unknowns (from nt on) eliminated: X = B_zz^-1 B_zt and S -= B_tz X; false when B_zz is
// singular.
bool EliminateLongitudinal(const std::vector<Complex>& B, int n, int nt, std::vector<Complex>& S,
                           std::vector<Complex>& X)
{
    const int nz = n - nt;
    std::vector<Complex> Bzz = DenseBlock(B, n, nt, nz, nt, nz);
    const std::vector<Complex> Bzt = DenseBlock(B, n, nt, nz, 0, nt);
    X = Bzt;
    std::vector<int> ipiv;
    if (sparam::lapack::getrf(nz, Bzz.data(), ipiv) != 0 ||
        sparam::lapack::getrs('N', nz, nt, Bzz.data(), ipiv, X.data()) != 0)
        return false;
    const char tr = 'T', no = 'N';
    const Complex minusOne(-1.0, 0.0), one(1.0, 0.0);
    sparam::lapack::zgemm_(&tr, &no, &nt, &nt, &nz, &minusOne, Bzt.data(), &nz, X.data(), &nz, &one, S.data(),
                           &nt, 1, 1);
    return true;
}

// A large pencil: shift-and-invert Arnoldi on the dense factorisation of A_tt - sigma0 S; the
// modes asked, with their vectors, in found.
QxStatus ArnoldiModes(const std::vector<Complex>& Att, const std::vector<Complex>& S, int nt, int modes,
                      const std::function<bool(Complex)>& keep, const QxStatus& singular,
                      std::vector<Found>& found, Complex sigma0)
{
    const int nev = modes + 2;
    std::vector<Complex> K(Att.size());
    for (size_t i = 0; i < K.size(); ++i)
        K[i] = Att[i] - sigma0 * S[i];
    std::vector<int> ipiv;
    if (sparam::lapack::getrf(nt, K.data(), ipiv) != 0)
        return singular;
    const int ncv = std::min(nt, std::max(2 * nev + 1, nev + 20));
    std::vector<Complex> resid(static_cast<size_t>(nt)),
        v(static_cast<size_t>(nt) * static_cast<size_t>(ncv)), workd(3 * static_cast<size_t>(nt)),
        workl(static_cast<size_t>(3 * ncv * ncv + 5 * ncv));
    std::vector<double> rwork(static_cast<size_t>(ncv));
    a_int iparam[11] = {1, 0, 1000, 1, 0, 0, 1, 0, 0, 0, 0};
    a_int ipntr[14] = {};
    a_int ido = 0, info = 0;
    const double tol = 1e-12;
    auto z = [](Complex* c) { return reinterpret_cast<double _Complex*>(c); };
    while (true)
    {
        znaupd_c(&ido, "I", nt, "LM", nev, tol, z(resid.data()), ncv, z(v.data()), nt, iparam, ipntr,
                 z(workd.data()), z(workl.data()), static_cast<a_int>(workl.size()), rwork.data(), &info);
        if (ido != -1 && ido != 1)
            break;
        const Complex* x = workd.data() + ipntr[0] - 1;
        Complex* y = workd.data() + ipntr[1] - 1;
        const char no = 'N';
        const Complex one(1.0, 0.0), zero(0.0, 0.0);
        const int cols = 1;
        sparam::lapack::zgemm_(&no, &no, &nt, &cols, &nt, &one, S.data(), &nt, x, &nt, &zero, y, &nt, 1, 1);
        if (sparam::lapack::getrs('N', nt, 1, K.data(), ipiv, y) != 0)
            return singular;
    }
    if (info != 0 || iparam[4] < nev)
        return QxStatus::Error(QxStatusCode::kSolverFailure,
                               "the port eigenproblem did not converge (" + std::to_string(iparam[4]) +
                                   " of " + std::to_string(nev) + " modes, ARPACK info " +
                                   std::to_string(info) + ")");
    std::vector<a_int> select(static_cast<size_t>(ncv), 1);
    std::vector<Complex> d(static_cast<size_t>(nev + 1)),
        vecs(static_cast<size_t>(nt) * static_cast<size_t>(nev)), workev(2 * static_cast<size_t>(ncv));
    zneupd_c(1, "A", select.data(), z(d.data()), z(vecs.data()), nt, 0.0, z(workev.data()), "I", nt, "LM",
             nev, tol, z(resid.data()), ncv, z(v.data()), nt, iparam, ipntr, z(workd.data()), z(workl.data()),
             static_cast<a_int>(workl.size()), rwork.data(), &info);
    if (info != 0)
        return QxStatus::Error(QxStatusCode::kSolverFailure,
                               "the port eigenproblem did not converge (ARPACK info " + std::to_string(info) +
                                   ")");
    for (int i = 0; i < nev; ++i)
    {
        const Complex lambda = sigma0 + 1.0 / d[static_cast<size_t>(i)];
        if (keep(lambda))
            found.push_back(
                {lambda, std::vector<Complex>(vecs.begin() + static_cast<std::ptrdiff_t>(i) * nt,
                                              vecs.begin() + static_cast<std::ptrdiff_t>(i + 1) * nt)});
    }
    std::sort(found.begin(), found.end(), ByRealPart);
    if (static_cast<int>(found.size()) < modes)
        return QxStatus::Error(QxStatusCode::kSolverFailure, "the port has " + std::to_string(found.size()) +
                                                                 " modes, " + std::to_string(modes) +
                                                                 " asked");
    found.resize(static_cast<size_t>(modes));
    return QxStatus::Success();
}

// A small pencil: LAPACK's complete eigensolution, inverse iteration for the vectors of the modes
// asked (a block one for clusters of nearly equal eigenvalues).
QxStatus DenseModes(const std::vector<Complex>& Att, const std::vector<Complex>& S, int nt, int modes,
                    const std::function<bool(Complex)>& keep, const QxStatus& singular,
                    std::vector<Found>& found)
{
    std::vector<Complex> lambdas(static_cast<size_t>(nt));
    {
        std::vector<Complex> Sf = S, C = Att;
        std::vector<int> ipiv;
        if (sparam::lapack::getrf(nt, Sf.data(), ipiv) != 0 ||
            sparam::lapack::getrs('N', nt, nt, Sf.data(), ipiv, C.data()) != 0)
            return singular;
        const char no = 'N';
        int info = 0, lwork = -1, one = 1;
        Complex query, dummy;
        std::vector<double> rwork(static_cast<size_t>(2 * nt));
        sparam::lapack::zgeev_(&no, &no, &nt, C.data(), &nt, lambdas.data(), &dummy, &one, &dummy, &one,
                               &query, &lwork, rwork.data(), &info, 1, 1);
        lwork = std::max(static_cast<int>(query.real()), 2 * nt);
        std::vector<Complex> work(static_cast<size_t>(lwork));
        sparam::lapack::zgeev_(&no, &no, &nt, C.data(), &nt, lambdas.data(), &dummy, &one, &dummy, &one,
                               work.data(), &lwork, rwork.data(), &info, 1, 1);
        if (info != 0)
            return QxStatus::Error(QxStatusCode::kSolverFailure,
                                   "the port eigenproblem failed (LAPACK info " + std::to_string(info) + ")");
    }
    for (const Complex lambda : lambdas)
        if (keep(lambda))
            found.push_back({lambda, {}});
    std::sort(found.begin(), found.end(), ByRealPart);
    if (static_cast<int>(found.size()) < modes)
        return QxStatus::Error(QxStatusCode::kSolverFailure, "the port has " + std::to_string(found.size()) +
                                                                 " modes, " + std::to_string(modes) +
                                                                 " asked");
    auto near = [](Complex a, Complex b) { return std::abs(a - b) <= 1e-6 * std::abs(a); };
    for (int k = 0; k < modes;)
    {
        // The cluster of (nearly) equal eigenvalues from k: a block inverse iteration.
        int end = k + 1;
        while (end < static_cast<int>(found.size()) &&
               near(found[static_cast<size_t>(k)].lambda, found[static_cast<size_t>(end)].lambda))
            ++end;
        const int c = end - k;
        const Complex sigma = found[static_cast<size_t>(k)].lambda * (1.0 + 1e-10);
        std::vector<Complex> K(Att.size());
        for (size_t i = 0; i < K.size(); ++i)
            K[i] = Att[i] - sigma * S[i];
        std::vector<int> ipiv;
        if (sparam::lapack::getrf(nt, K.data(), ipiv) < 0)
            return singular;
        std::vector<Complex> Y(static_cast<size_t>(nt) * static_cast<size_t>(c)), SY(Y.size());
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < nt; ++i)
                Y[static_cast<size_t>(i + j * nt)] = 1.0 + 0.37 * ((i * (j + 3) + j) % 7);
        for (int it = 0; it < 4; ++it)
        {
            const char no = 'N';
            const Complex one(1.0, 0.0), zero(0.0, 0.0);
            sparam::lapack::zgemm_(&no, &no, &nt, &c, &nt, &one, S.data(), &nt, Y.data(), &nt, &zero,
                                   SY.data(), &nt, 1, 1);
            Y = SY;
            if (sparam::lapack::getrs('N', nt, c, K.data(), ipiv, Y.data()) != 0)
                return singular;
            for (int j = 0; j < c; ++j)
            {
                Complex* y = Y.data() + static_cast<std::ptrdiff_t>(j) * nt;
                for (int p = 0; p < j; ++p)
                {
                    const Complex* q = Y.data() + static_cast<std::ptrdiff_t>(p) * nt;
                    Complex dq{};
                    for (int i = 0; i < nt; ++i)
                        dq += std::conj(q[i]) * y[i];
                    for (int i = 0; i < nt; ++i)
                        y[i] -= dq * q[i];
                }
                double nrm = 0.0;
                for (int i = 0; i < nt; ++i)
                    nrm += std::norm(y[i]);
                nrm = std::sqrt(nrm);
                if (!(nrm > 0.0))
                    return singular;
                for (int i = 0; i < nt; ++i)
                    y[i] /= nrm;
            }
        }
        for (int j = 0; j < c && k + j < modes; ++j)
        {
            const Complex* y = Y.data() + static_cast<std::ptrdiff_t>(j) * nt;
            found[static_cast<size_t>(k + j)].y.assign(y, y + nt);
        }
        k = end;
    }
    found.resize(static_cast<size_t>(modes));
    return QxStatus::Success();
}

} // namespace

// The port's triangles (sorted vertices), its plane, outward normal and frame; checks that the
// integration line lies in it. size: the largest edge length from a first vertex.
QxStatus CQxPortModeSolver::SetUpPlane(const Vec3& lineStart, const Vec3& lineEnd,
                                       std::vector<std::array<int, 3>>& tris, double& size)
{
    auto bad = [](const std::string& text) { return QxStatus::Error(QxStatusCode::kBadProblem, text); };
    const CQxMesh& mesh = m_Space.Mesh();
    // Triangles, the plane and its frame.
    for (const auto& tr : mesh.tris)
        if (tr.group == m_FaceTag)
        {
            auto v = tr.v;
            std::sort(v.begin(), v.end());
            tris.push_back(v);
        }
    if (tris.empty())
        return bad("the port face group has no triangles");
    auto node = [&mesh](int i) { return mesh.nodes[static_cast<size_t>(i)]; };
    size = 0.0;
    Vec3 n0{};
    for (const auto& v : tris)
    {
        const Vec3 c = Cross(node(v[1]) - node(v[0]), node(v[2]) - node(v[0]));
        if (Norm(c) > Norm(n0))
            n0 = c;
        size = std::max({size, Norm(node(v[1]) - node(v[0])), Norm(node(v[2]) - node(v[0]))});
    }
    n0 = (1.0 / Norm(n0)) * n0;
    m_Origin = node(tris[0][0]);
    // Outward: away from the owning tetrahedron's centroid.
    {
        const int f = m_Space.FindFace(tris[0]);
        if (f < 0 || m_Space.FaceTetCount(f) != 1)
            return bad("the port face lies inside the volume");
        const auto& tv = mesh.tets[static_cast<size_t>(m_Space.FaceOwner(f).first)].v;
        Vec3 c{};
        for (int k : tv)
            c = c + 0.25 * node(k);
        if (Dot(c - m_Origin, n0) > 0.0)
            n0 = -1.0 * n0;
    }
    m_Normal = n0;
    for (const auto& v : tris)
        for (int k : v)
            if (std::abs(Dot(node(k) - m_Origin, n0)) > 1e-6 * size)
                return bad("the port face is not planar (node " + std::to_string(k + 1) +
                           " is off its plane)");
    {
        Vec3 a = node(tris[0][1]) - node(tris[0][0]);
        a = a - Dot(a, n0) * n0;
        m_T1 = (1.0 / Norm(a)) * a;
        m_T2 = Cross(n0, m_T1);
    }
    const Vec3 line = lineEnd - lineStart;
    if (!(Norm(line) > 0.0))
        return bad("the integration line has no length");
    if (std::abs(Dot(line, n0)) > 1e-6 * Norm(line) || std::abs(Dot(lineStart - m_Origin, n0)) > 1e-6 * size)
        return bad("the integration line does not lie in the port face");

    return QxStatus::Success();
}

// Perfect E edges and nodes: those of triangles of perfect E groups; edges of walls with a
// surface admittance (finite conductivity, impedance) keep their unknowns.
void CQxPortModeSolver::CollectBoundaryEdges(std::set<std::array<int, 2>>& pecEdges,
                                             std::map<std::array<int, 2>, Complex>& wallEdges,
                                             std::set<int>& pecNodes) const
{
    const CQxMesh& mesh = m_Space.Mesh();
    for (const auto& tr : mesh.tris)
    {
        const bool pec = m_Pec.count(tr.group) > 0;
        const auto wall = m_Walls.find(tr.group);
        if (!pec && wall == m_Walls.end())
            continue;
        for (size_t i = 0; i < 3; ++i)
        {
            const int a = tr.v[i], b = tr.v[(i + 1) % 3];
            const std::array<int, 2> key{std::min(a, b), std::max(a, b)};
            if (pec)
            {
                pecEdges.insert(key);
                pecNodes.insert(a);
            }
            else
                wallEdges.emplace(key, wall->second);
        }
    }
}

// The dense pencil (A, B) of the n unknowns, column-major: the cross-section forms and the
// surface-admittance walls.
void CQxPortModeSolver::AssemblePencil(double k0, const std::map<std::array<int, 2>, Complex>& wallEdges,
                                       int n, std::vector<Complex>& A, std::vector<Complex>& B) const
{
    A.assign(static_cast<size_t>(n) * static_cast<size_t>(n), Complex{});
    B.assign(A.size(), Complex{});
    auto at = [n](std::vector<Complex>& m, int i, int j) -> Complex&
    { return m[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(n)]; };
    const double k02 = k0 * k0;
    for (const Tri& tr : m_Tris)
        for (const auto& q : TriRule(4))
        {
            std::array<V2, 8> N;
            std::array<double, 8> curl;
            std::array<double, 6> L;
            std::array<V2, 6> gL;
            std::array<V2, 3> g;
            const double w = q.w * 0.5 * Map(tr, q.l, g, nullptr);
            TriBasis(g, q.l, N, curl, L, gL);
            std::array<C2, 8> MN, epsN;
            std::array<C2, 6> MgL;
            for (size_t i = 0; i < 8; ++i)
            {
                MN[i] = Mul(tr.M, {N[i][0], N[i][1]});
                epsN[i] = Mul(tr.epsT, {N[i][0], N[i][1]});
            }
            for (size_t i = 0; i < 6; ++i)
                MgL[i] = Mul(tr.M, {gL[i][0], gL[i][1]});
            for (size_t i = 0; i < 8; ++i)
            {
                const int I = tr.tdof[i];
                if (I < 0)
                    continue;
                const C2 Ni{N[i][0], N[i][1]};
                for (size_t j = 0; j < 8; ++j)
                {
                    const int J = tr.tdof[j];
                    if (J < 0)
                        continue;
                    at(A, I, J) += w * (curl[i] * curl[j] / tr.muN - k02 * DotC(Ni, epsN[j]));
                    at(B, I, J) += w * DotC(Ni, MN[j]);
                }
                for (size_t j = 0; j < 6; ++j)
                {
                    const int J = tr.zdof[j];
                    if (J < 0)
                        continue;
                    const Complex v = w * DotC(Ni, MgL[j]);
                    at(B, I, J) += v;
                    at(B, J, I) += v;
                }
            }
            for (size_t i = 0; i < 6; ++i)
            {
                const int I = tr.zdof[i];
                if (I < 0)
                    continue;
                for (size_t j = 0; j < 6; ++j)
                {
                    const int J = tr.zdof[j];
                    if (J < 0)
                        continue;
                    at(B, I, J) += w * (DotC({gL[i][0], gL[i][1]}, MgL[j]) - k02 * tr.epsN * L[i] * L[j]);
                }
            }
        }

    // Walls with a surface admittance Y: with E = (e_t + n E_z) exp(-gamma s), E_z = -gamma phi,
    // the wall term j k0 eta0 Y (E_tan . v_tan) of the 3-D form becomes, per unit length,
    // j k0 eta0 Y (e_tau v_tau - gamma^2 phi psi) on the wall's edge of the cross-section: the
    // tangential part joins A_tt, the longitudinal one B_zz.
    for (size_t t = 0; t < m_Tris.size(); ++t)
    {
        const Tri& tr = m_Tris[t];
        for (size_t e = 0; e < 3; ++e)
        {
            const auto wall = wallEdges.find(m_Edges[static_cast<size_t>(tr.edge[e])]);
            if (wall == wallEdges.end() || m_EdgeTris[static_cast<size_t>(tr.edge[e])] != 1)
                continue;
            const Complex c = Complex(0.0, k0 * kEta0) * wall->second;
            for (const auto& [u, wq] : kGauss3)
            {
                std::array<double, 3> l{0.0, 0.0, 0.0};
                l[static_cast<size_t>(kTriEdges[e][0])] = 1.0 - u;
                l[static_cast<size_t>(kTriEdges[e][1])] = u;
                const V2 d = EdgeTangent(tr, e, u);
                const double len = std::hypot(d[0], d[1]);
                const V2 tau{d[0] / len, d[1] / len};
                std::array<V2, 8> N;
                std::array<double, 8> curl;
                std::array<double, 6> L;
                std::array<V2, 6> gL;
                std::array<V2, 3> g;
                Map(tr, l, g, nullptr);
                TriBasis(g, l, N, curl, L, gL);
                const double w = wq * len;
                for (size_t i = 0; i < 8; ++i)
                    if (tr.tdof[i] >= 0)
                        for (size_t j = 0; j < 8; ++j)
                            if (tr.tdof[j] >= 0)
                                at(A, tr.tdof[i], tr.tdof[j]) += c * w *
                                                                 (N[i][0] * tau[0] + N[i][1] * tau[1]) *
                                                                 (N[j][0] * tau[0] + N[j][1] * tau[1]);
                for (size_t i = 0; i < 6; ++i)
                    if (tr.zdof[i] >= 0)
                        for (size_t j = 0; j < 6; ++j)
                            if (tr.zdof[j] >= 0)
                                at(B, tr.zdof[i], tr.zdof[j]) += c * w * L[i] * L[j];
            }
        }
    }
}

// Line voltage of mode vector m: integral of e . dl, Gauss points on many segments.
Complex CQxPortModeSolver::LineVoltage(int m, const Vec3& lineStart, const Vec3& lineEnd) const
{
    const Vec3 line = lineEnd - lineStart;
    const int segments = 256;
    Complex v{};
    const double gp = 0.5 / std::sqrt(3.0);
    for (int s = 0; s < segments; ++s)
        for (double off : {0.5 - gp, 0.5 + gp})
        {
            const Vec3 p = lineStart + ((s + off) / segments) * line;
            std::array<double, 3> l{};
            const int t = Locate(p, l);
            if (t < 0)
                continue;
            C2 e, w;
            Evaluate(m, t, l, e, w);
            v += 0.5 / segments * (e[0] * Dot(line, m_T1) + e[1] * Dot(line, m_T2));
        }
    return v;
}

// Scale: integral e . u = 1; B x gives integral M (e + grad phi) against the e_t functions. The
// sign makes the line voltage's real part positive.
QxStatus CQxPortModeSolver::NormaliseModes(const std::vector<Complex>& B, int n, int nt,
                                           const Vec3& lineStart, const Vec3& lineEnd)
{
    for (size_t k = 0; k < m_Modes.size(); ++k)
    {
        auto& x = m_Vectors[k];
        Complex P{};
        for (int i = 0; i < nt; ++i)
        {
            Complex bx{};
            for (int j = 0; j < n; ++j)
                bx += B[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(n)] *
                      x[static_cast<size_t>(j)];
            P += x[static_cast<size_t>(i)] * bx;
        }
        P *= m_Scale[k];
        if (std::abs(P) == 0.0)
            return QxStatus::Error(QxStatusCode::kSolverFailure, "a port mode carries no power");
        Complex s = 1.0 / std::sqrt(P);
        for (auto& v : x)
            v *= s;
        Complex V = LineVoltage(static_cast<int>(k), lineStart, lineEnd);
        if (V.real() < 0.0 || (V.real() == 0.0 && V.imag() < 0.0))
        {
            for (auto& v : x)
                v = -v;
            V = -V;
        }
        m_Modes[k].voltage = V;
    }
    return QxStatus::Success();
}

// Current: integral of h . t along the conductor the line ends on (the component of perfect
// E boundary edges holding the end; when start and end share one, the half of it past
// the line's midpoint); with it the modes' impedances.
void CQxPortModeSolver::ModeCurrents(const std::map<int, int>& nodeId,
                                     const std::set<std::array<int, 2>>& pecEdges,
                                     const std::map<std::array<int, 2>, Complex>& wallEdges,
                                     const Vec3& lineStart, const Vec3& lineEnd)
{
    const CQxMesh& mesh = m_Space.Mesh();
    auto node = [&mesh](int i) { return mesh.nodes[static_cast<size_t>(i)]; };
    const Vec3 line = lineEnd - lineStart;
    std::vector<int> parent(nodeId.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> root = [&](int a)
    {
        return parent[static_cast<size_t>(a)] == a
                   ? a
                   : parent[static_cast<size_t>(a)] = root(parent[static_cast<size_t>(a)]);
    };
    std::vector<size_t> wall;
    for (size_t e = 0; e < m_Edges.size(); ++e)
        if (m_EdgeTris[e] == 1 && (pecEdges.count(m_Edges[e]) || wallEdges.count(m_Edges[e])))
        {
            wall.push_back(e);
            parent[static_cast<size_t>(root(nodeId.at(m_Edges[e][0])))] = root(nodeId.at(m_Edges[e][1]));
        }
    auto nearestWallNode = [&](const Vec3& p)
    {
        int best = -1;
        double d = 1e300;
        for (size_t e : wall)
            for (int k : m_Edges[e])
                if (Norm(node(k) - p) < d)
                {
                    d = Norm(node(k) - p);
                    best = nodeId.at(k);
                }
        return best;
    };
    const int endNode = nearestWallNode(lineEnd), startNode = nearestWallNode(lineStart);
    const bool split = endNode < 0 || startNode < 0 || root(endNode) == root(startNode);
    const Vec3 mid = 0.5 * (lineStart + lineEnd);
    // Each wall edge: its triangle, its local index there and the sign that turns it
    // counter-clockwise about the normal around the face.
    struct WallEdge
    {
        int tri = -1;
        size_t local = 0;
        double sign = 1.0;
    };
    std::vector<WallEdge> wallEdge;
    for (size_t e : wall)
    {
        WallEdge we;
        for (size_t t = 0; t < m_Tris.size() && we.tri < 0; ++t)
            for (size_t i = 0; i < 3; ++i)
                if (m_Tris[t].edge[i] == static_cast<int>(e))
                {
                    we.tri = static_cast<int>(t);
                    we.local = i;
                }
        const Tri& tr = m_Tris[static_cast<size_t>(we.tri)];
        const Vec3 a = node(tr.v[static_cast<size_t>(kTriEdges[we.local][0])]),
                   b = node(tr.v[static_cast<size_t>(kTriEdges[we.local][1])]);
        Vec3 inside{};
        for (int v : tr.v)
            inside = inside + (1.0 / 3.0) * node(v);
        we.sign = Dot(Cross(m_Normal, b - a), inside - a) < 0.0 ? -1.0 : 1.0;
        wallEdge.push_back(we);
    }
    for (size_t k = 0; k < m_Modes.size(); ++k)
    {
        Complex I{};
        for (size_t iw = 0; iw < wall.size(); ++iw)
        {
            const size_t e = wall[iw];
            const Vec3 a = node(m_Edges[e][0]), b = node(m_Edges[e][1]);
            if (split ? Dot(0.5 * (a + b) - mid, line) <= 0.0
                      : root(nodeId.at(m_Edges[e][0])) != root(endNode))
                continue;
            const WallEdge& we = wallEdge[iw];
            const Tri& tr = m_Tris[static_cast<size_t>(we.tri)];
            for (const auto& [u, wq] : kGauss3)
            {
                std::array<double, 3> l{0.0, 0.0, 0.0};
                l[static_cast<size_t>(kTriEdges[we.local][0])] = 1.0 - u;
                l[static_cast<size_t>(kTriEdges[we.local][1])] = u;
                const V2 d = EdgeTangent(tr, we.local, u);
                C2 ev, w;
                Evaluate(static_cast<int>(k), we.tri, l, ev, w);
                // h_t = c muT^-1 (n x w), n x (w1 t1 + w2 t2) = w1 t2 - w2 t1.
                const C2 h = Mul(tr.muTinv, {-w[1], w[0]});
                I += wq * we.sign * m_Scale[k] * (h[0] * d[0] + h[1] * d[1]);
            }
        }
        QxPortMode& mode = m_Modes[k];
        if ((mode.voltage / I).real() < 0.0)
            I = -I;
        mode.current = I;
        // Half of integral e . u is the power of the unit wave: 1/2 here.
        mode.zpv = mode.voltage * mode.voltage;
        mode.zpi = 1.0 / (I * I);
        mode.zvi = mode.voltage / I;
    }
}

// The edges and nodes of the port's triangles and the unknown numbering over them.
void CQxPortModeSolver::NumberUnknowns(const std::vector<std::array<int, 3>>& tris,
                                       const std::set<std::array<int, 2>>& pecEdges,
                                       const std::set<int>& pecNodes, Numbering& num)
{
    m_Edges.clear();
    m_EdgeTris.clear();
    for (const auto& v : tris)
    {
        for (int k : v)
            num.nodeId.emplace(k, static_cast<int>(num.nodeId.size()));
        for (const auto& e : kTriEdges)
        {
            const std::array<int, 2> key{v[static_cast<size_t>(e[0])], v[static_cast<size_t>(e[1])]};
            auto [it, added] = num.edgeId.emplace(key, static_cast<int>(m_Edges.size()));
            if (added)
            {
                m_Edges.push_back(key);
                m_EdgeTris.push_back(0);
            }
            ++m_EdgeTris[static_cast<size_t>(it->second)];
        }
    }
    // Unknown numbering: e_t (edge pairs, then two per triangle), then phi (nodes, edges).
    int next = 0;
    num.edgeT.assign(m_Edges.size(), 0);
    num.edgeZ.assign(m_Edges.size(), 0);
    for (size_t e = 0; e < m_Edges.size(); ++e)
        num.edgeT[e] = pecEdges.count(m_Edges[e]) ? -1 : (next += 2) - 2;
    num.faceBase = next;
    next += 2 * static_cast<int>(tris.size());
    for (const auto& [k, id] : num.nodeId)
        num.nodeZ[k] = pecNodes.count(k) ? -1 : next++;
    for (size_t e = 0; e < m_Edges.size(); ++e)
        num.edgeZ[e] = pecEdges.count(m_Edges[e]) ? -1 : next++;
    num.unknowns = next;
}

// Each triangle: its frame coordinates, gradients, unknowns, owning tetrahedron, curved edges
// (second-order geometry) and material tensors in the face frame.
QxStatus CQxPortModeSolver::SetUpTriangles(const std::vector<std::array<int, 3>>& tris, double size,
                                           const Numbering& num, const std::vector<CVec3>& eps,
                                           const std::vector<CVec3>& mu)
{
    auto bad = [](const std::string& text) { return QxStatus::Error(QxStatusCode::kBadProblem, text); };
    const CQxMesh& mesh = m_Space.Mesh();
    auto node = [&mesh](int i) { return mesh.nodes[static_cast<size_t>(i)]; };
    const Vec3 n0 = m_Normal;
    const Vec3* frame[2] = {&m_T1, &m_T2};
    m_Tris.resize(tris.size());
    for (size_t t = 0; t < tris.size(); ++t)
    {
        Tri& tr = m_Tris[t];
        tr.v = tris[t];
        for (size_t i = 0; i < 3; ++i)
            tr.P[i] = {Dot(node(tr.v[i]) - m_Origin, m_T1), Dot(node(tr.v[i]) - m_Origin, m_T2)};
        const V2 a{tr.P[1][0] - tr.P[0][0], tr.P[1][1] - tr.P[0][1]};
        const V2 b{tr.P[2][0] - tr.P[0][0], tr.P[2][1] - tr.P[0][1]};
        const double det = Cross2(a, b);
        tr.area = 0.5 * std::abs(det);
        tr.g[1] = {b[1] / det, -b[0] / det};
        tr.g[2] = {-a[1] / det, a[0] / det};
        tr.g[0] = {-tr.g[1][0] - tr.g[2][0], -tr.g[1][1] - tr.g[2][1]};
        for (size_t e = 0; e < 3; ++e)
        {
            const int id = num.edgeId.at(
                {tr.v[static_cast<size_t>(kTriEdges[e][0])], tr.v[static_cast<size_t>(kTriEdges[e][1])]});
            tr.edge[e] = id;
            const int base = num.edgeT[static_cast<size_t>(id)];
            tr.tdof[2 * e] = base;
            tr.tdof[2 * e + 1] = base < 0 ? -1 : base + 1;
            tr.zdof[3 + e] = num.edgeZ[static_cast<size_t>(id)];
        }
        tr.tdof[6] = num.faceBase + 2 * static_cast<int>(t);
        tr.tdof[7] = tr.tdof[6] + 1;
        for (size_t i = 0; i < 3; ++i)
            tr.zdof[i] = num.nodeZ.at(tr.v[i]);
        const int f = m_Space.FindFace(tr.v);
        if (f < 0 || m_Space.FaceTetCount(f) != 1)
            return bad("the port face lies inside the volume");
        tr.tet = m_Space.FaceOwner(f).first;
        // Edge nodes of second-order geometry, from the owning tetrahedron.
        const CQxMesh::Tet& tet = mesh.tets[static_cast<size_t>(tr.tet)];
        for (size_t e = 0; e < 3; ++e)
        {
            const V2 &pa = tr.P[static_cast<size_t>(kTriEdges[e][0])],
                     &pb = tr.P[static_cast<size_t>(kTriEdges[e][1])];
            tr.Q[e] = {0.5 * (pa[0] + pb[0]), 0.5 * (pa[1] + pb[1])};
            if (mesh.geometryOrder != 2)
                continue;
            const int va = tr.v[static_cast<size_t>(kTriEdges[e][0])],
                      vb = tr.v[static_cast<size_t>(kTriEdges[e][1])];
            for (size_t k = 0; k < 6; ++k)
            {
                const int x = tet.v[static_cast<size_t>(kTetFileEdges[k][0])],
                          y = tet.v[static_cast<size_t>(kTetFileEdges[k][1])];
                if ((x == va && y == vb) || (x == vb && y == va))
                {
                    const Vec3& m = node(tet.mid[k]);
                    const V2 q{Dot(m - m_Origin, m_T1), Dot(m - m_Origin, m_T2)};
                    if (std::hypot(q[0] - tr.Q[e][0], q[1] - tr.Q[e][1]) > 1e-9 * size)
                        tr.curved = true;
                    tr.Q[e] = q;
                }
            }
        }
        const CVec3& ep = eps[static_cast<size_t>(tr.tet)];
        const CVec3& mp = mu[static_cast<size_t>(tr.tet)];
        M2 muT{};
        tr.epsN = tr.muN = 0.0;
        for (size_t d = 0; d < 3; ++d)
        {
            tr.epsN += n0[d] * n0[d] * ep[d];
            tr.muN += n0[d] * n0[d] * mp[d];
            for (size_t p = 0; p < 2; ++p)
                for (size_t q = 0; q < 2; ++q)
                {
                    tr.epsT[p][q] += (*frame[p])[d] * (*frame[q])[d] * ep[d];
                    muT[p][q] += (*frame[p])[d] * (*frame[q])[d] * mp[d];
                }
        }
        tr.muTinv = Inverse(muT);
        // R = [[0, -1], [1, 0]]: M = R^T muTinv R.
        const M2& mi = tr.muTinv;
        tr.M = {{{mi[1][1], -mi[1][0]}, {-mi[0][1], mi[0][0]}}};
    }

    return QxStatus::Success();
}

QxStatus CQxPortModeSolver::Solve(double k0, const std::vector<CVec3>& eps, const std::vector<CVec3>& mu,
                                  const Vec3& lineStart, const Vec3& lineEnd, int modes)
{
    auto bad = [](const std::string& text) { return QxStatus::Error(QxStatusCode::kBadProblem, text); };
    m_Tris.clear();
    m_Modes.clear();
    m_Vectors.clear();
    m_Scale.clear();
    if (modes < 1)
        return bad("a wave port needs at least one mode");

    // Triangles, the plane and its frame.
    std::vector<std::array<int, 3>> tris;
    double size = 0.0;
    if (const QxStatus st = SetUpPlane(lineStart, lineEnd, tris, size); !st.Ok())
        return st;

    // Perfect E edges and nodes, and the edges of surface-admittance walls.
    std::set<std::array<int, 2>> pecEdges;
    std::map<std::array<int, 2>, Complex> wallEdges;
    std::set<int> pecNodes;
    CollectBoundaryEdges(pecEdges, wallEdges, pecNodes);

    Numbering num;
    NumberUnknowns(tris, pecEdges, pecNodes, num);
    const int n = num.unknowns;
    const int faceBase = num.faceBase;
    const std::map<int, int>& nodeId = num.nodeId;
    m_Unknowns = n;

    if (const QxStatus st = SetUpTriangles(tris, size, num, eps, mu); !st.Ok())
        return st;
    // Dense pencil, column-major.
    std::vector<Complex> A, B;
    AssemblePencil(k0, wallEdges, n, A, B);
    const double k02 = k0 * k0;

    // Reduce to e_t: for gamma^2 != 0 the phi rows give phi = -B_zz^-1 B_zt e_t, which leaves
    //     A_tt e_t = gamma^2 S e_t,  S = B_tt - B_tz B_zz^-1 B_zt
    // (the trivial pairs gamma^2 = 0, e_t = 0 drop out). Its eigenvalues by LAPACK, the
    // vectors of the modes asked by inverse iteration.
    const int nt = faceBase + 2 * static_cast<int>(tris.size());
    const int nz = n - nt;
    // Small dense factorisations run fastest on one thread.
    if (openblas_set_num_threads)
        openblas_set_num_threads(1);
    const std::vector<Complex> Att = DenseBlock(A, n, 0, nt, 0, nt);
    std::vector<Complex> S = DenseBlock(B, n, 0, nt, 0, nt);
    std::vector<Complex> X; // B_zz^-1 B_zt, nz x nt
    const QxStatus singular =
        QxStatus::Error(QxStatusCode::kSolverFailure,
                        "the port eigenproblem is singular (the frequency is at a cut-off of the port)");
    if (nz > 0 && !EliminateLongitudinal(B, n, nt, S, X))
        return singular;
    // The modes asked are the eigenvalues of least real part: gamma^2 = -beta^2 is bounded
    // below by sigma = -k0^2 max |eps mu|, so they are the ones nearest sigma. A large pencil
    // goes to shift-and-invert Arnoldi on the dense factorisation of A_tt - sigma S (ARPACK);
    // a small one to LAPACK's complete eigensolution with inverse iteration for the vectors.
    double emax = 1.0;
    for (const Tri& tr : m_Tris)
    {
        const CVec3& ep = eps[static_cast<size_t>(tr.tet)];
        const CVec3& mp = mu[static_cast<size_t>(tr.tet)];
        for (size_t d = 0; d < 3; ++d)
            emax = std::max(emax, std::abs(ep[d] * mp[d]));
    }
    const Complex sigma0 = -1.05 * k02 * emax;
    std::vector<Found> found;
    const auto keep = [&](Complex lambda)
    {
        return std::isfinite(lambda.real()) && std::isfinite(lambda.imag()) &&
               std::abs(lambda) >= 1e-6 * k02 && std::abs(lambda) <= 1e6 * std::max(k02, 1.0 / (size * size));
    };
    const int nev = modes + 2;
    const QxStatus st = nt > 3 * std::max(2 * nev + 1, nev + 20)
                            ? ArnoldiModes(Att, S, nt, modes, keep, singular, found, sigma0)
                            : DenseModes(Att, S, nt, modes, keep, singular, found);
    if (!st.Ok())
        return st;
    for (const Found& fd : found)
    {
        const std::vector<Complex>& y = fd.y;
        std::vector<Complex> x(static_cast<size_t>(n));
        std::copy(y.begin(), y.end(), x.begin());
        for (int i = 0; i < nz; ++i)
        {
            Complex v{};
            for (int p = 0; p < nt; ++p)
                v += X[static_cast<size_t>(i) + static_cast<size_t>(p) * static_cast<size_t>(nz)] *
                     y[static_cast<size_t>(p)];
            x[static_cast<size_t>(nt + i)] = -v;
        }
        QxPortMode mode;
        Complex gamma = std::sqrt(fd.lambda);
        if (gamma.real() < 0.0)
            gamma = -gamma;
        if (std::abs(gamma.real()) <= 1e-9 * std::abs(gamma) && gamma.imag() < 0.0)
            gamma = -gamma;
        mode.gamma = gamma;
        mode.propagating = std::abs(gamma.imag()) > std::abs(gamma.real());
        m_Modes.push_back(mode);
        m_Vectors.push_back(std::move(x));
        m_Scale.push_back(gamma / Complex(0.0, k0 * kEta0));
    }

    // Degenerate pairs: turn so that the first carries the line voltage and the second none.
    for (size_t k = 0; k + 1 < m_Modes.size(); ++k)
    {
        const Complex l1 = found[k].lambda, l2 = found[k + 1].lambda;
        if (std::abs(l1 - l2) > 1e-6 * std::abs(l1))
            continue;
        const Complex v1 = LineVoltage(static_cast<int>(k), lineStart, lineEnd),
                      v2 = LineVoltage(static_cast<int>(k + 1), lineStart, lineEnd);
        const double r = std::sqrt(std::norm(v1) + std::norm(v2));
        if (r == 0.0)
            continue;
        const Complex c = std::conj(v1) / r, s = std::conj(v2) / r;
        auto& x1 = m_Vectors[k];
        auto& x2 = m_Vectors[k + 1];
        for (size_t i = 0; i < x1.size(); ++i)
        {
            const Complex a = x1[i], b = x2[i];
            x1[i] = c * a + s * b;
            x2[i] = -std::conj(s) * a + std::conj(c) * b;
        }
        ++k;
    }
    if (const QxStatus scaled = NormaliseModes(B, n, nt, lineStart, lineEnd); !scaled.Ok())
        return scaled;

    ModeCurrents(nodeId, pecEdges, wallEdges, lineStart, lineEnd);
    return QxStatus::Success();
}
} // namespace qx3d
