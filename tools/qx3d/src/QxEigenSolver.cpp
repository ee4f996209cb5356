#include "qx3d/QxEigenSolver.h"

#include "qx3d/QxAssembler.h"
#include "qx3d/QxDirectSolver.h"
#include "qx3d/QxFESpace.h"

#include "QxFaceQuadrature.h"

#include <arpack/arpack.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <set>

namespace qx3d
{
namespace
{
QxStatus BadProblem(const std::string& text)
{
    return QxStatus::Error(QxStatusCode::kBadProblem, text);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The problem of an eigenmode solve; notes the perfect E faces and the finite-conductivity walls
// held perfect (their loss is added after).
QxStatus CheckEigenProblem(const CQxMesh& mesh, const QxProblem& p, int modes, double minFrequency,
                           std::set<int>& pec, std::vector<std::pair<int, QxBoundary>>& walls)
{
    if (modes < 1)
        return BadProblem("an eigenmode solve needs at least one mode");
    if (!(minFrequency > 0.0) || !std::isfinite(minFrequency))
        return BadProblem("an eigenmode solve needs a minimum frequency above 0 Hz");
    if (!p.ports.empty() || !p.wavePorts.empty())
        return BadProblem("an eigenmode solve takes no ports");
    for (const auto& [tag, name] : mesh.bodyNames)
        if (!p.materials.count(name))
            return BadProblem("body group \"" + name + "\" has no material");
    // Perfect E faces, and finite-conductivity walls held perfect (their loss added after).
    for (const QxBoundary& b : p.boundaries)
    {
        const int tag = mesh.FaceTag(b.group);
        if (tag < 0)
            return BadProblem("face group \"" + b.group + "\" is not on the mesh");
        if (b.kind == QxBoundaryKind::kPerfectE || b.kind == QxBoundaryKind::kSymmetryE)
            pec.insert(tag);
        else if (b.kind == QxBoundaryKind::kFiniteConductivity)
        {
            if (!(b.conductivity > 0.0))
                return BadProblem("face group \"" + b.group + "\": the conductivity must be above 0");
            pec.insert(tag);
            walls.push_back({tag, b});
        }
        else if (b.kind != QxBoundaryKind::kPerfectH && b.kind != QxBoundaryKind::kSymmetryH)
            return BadProblem("face group \"" + b.group +
                              "\": an eigenmode solve takes perfect E, perfect H, symmetry "
                              "and finite-conductivity faces only");
    }
    return QxStatus::Success();
}

// Arnoldi on OP = (K - sigma M)^-1 M, eigenvalues of largest real part: nev of them in d, their
// vectors in vecs (n by nev, by columns).
QxStatus RunArnoldi(const CQxSparseMatrix& M, CQxDirectSolver& solver, int n, int modes, int& nev,
                    std::vector<Complex>& d, std::vector<Complex>& vecs, QxEigenResult& result)
{
    nev = std::min(modes, n - 2);
    if (nev < modes)
        return BadProblem("the mesh has too few unknowns for " + std::to_string(modes) + " modes");
    const int ncv = std::min(n, std::max(2 * nev + 1, nev + 20));
    std::vector<Complex> resid(static_cast<size_t>(n)), v(static_cast<size_t>(n) * static_cast<size_t>(ncv)),
        workd(3 * static_cast<size_t>(n)), workl(static_cast<size_t>(3 * ncv * ncv + 5 * ncv));
    std::vector<double> rwork(static_cast<size_t>(ncv));
    a_int iparam[11] = {1, 0, 1000, 1, 0, 0, 1, 0, 0, 0, 0};
    a_int ipntr[14] = {};
    a_int ido = 0, info = 0;
    const double tol = 1e-10;
    auto z = [](Complex* c) { return reinterpret_cast<double _Complex*>(c); };
    std::vector<Complex> rhs(static_cast<size_t>(n));
    while (true)
    {
        znaupd_c(&ido, "I", n, "LR", nev, tol, z(resid.data()), ncv, z(v.data()), n, iparam, ipntr,
                 z(workd.data()), z(workl.data()), static_cast<a_int>(workl.size()), rwork.data(), &info);
        if (ido != -1 && ido != 1)
            break;
        const Complex* x = workd.data() + ipntr[0] - 1;
        Complex* y = workd.data() + ipntr[1] - 1;
        M.Multiply(x, rhs.data());
        const QxStatus st = solver.Solve(rhs, 1);
        if (!st.Ok())
            return st;
        std::copy(rhs.begin(), rhs.end(), y);
        ++result.operatorApplications;
    }
    if (info != 0 || iparam[4] < nev)
        return QxStatus::Error(QxStatusCode::kSolverFailure,
                               "the eigenmode solve did not converge (" + std::to_string(iparam[4]) + " of " +
                                   std::to_string(nev) + " modes, ARPACK info " + std::to_string(info) + ")");
    std::vector<a_int> select(static_cast<size_t>(ncv), 1);
    d.assign(static_cast<size_t>(nev + 1), Complex{});
    vecs.assign(static_cast<size_t>(n) * static_cast<size_t>(nev), Complex{});
    std::vector<Complex> workev(2 * static_cast<size_t>(ncv));
    zneupd_c(1, "A", select.data(), z(d.data()), z(vecs.data()), n, 0.0, z(workev.data()), "I", n, "LR", nev,
             tol, z(resid.data()), ncv, z(v.data()), n, iparam, ipntr, z(workd.data()), z(workl.data()),
             static_cast<a_int>(workl.size()), rwork.data(), &info);
    if (info != 0)
        return QxStatus::Error(QxStatusCode::kSolverFailure,
                               "the eigenmode solve did not converge (ARPACK info " + std::to_string(info) +
                                   ")");
    return QxStatus::Success();
}

// Wall loss of the mode x at omega: 1/2 Rs |H_t|^2 over the finite-conductivity walls,
// H = curl E / (-j omega mu).
double WallLoss(const CQxMesh& mesh, const CQxFESpace& space, const std::vector<CVec3>& mu,
                const std::vector<std::pair<int, QxBoundary>>& walls, const Complex* x, double omega)
{
    double loss = 0.0;
    for (const auto& [tag, b] : walls)
    {
        const double rs = std::sqrt(omega * kMu0 * b.permeability / (2.0 * b.conductivity));
        for (const auto& tr : mesh.tris)
        {
            if (tr.group != tag)
                continue;
            const int face = space.FindFace(tr.v);
            const int tet = space.FaceOwner(face).first;
            const CQxNedelecElement el = space.Element(tet);
            std::array<int, CQxNedelecElement::kMaxDofs> u{};
            space.Unknowns(tet, u);
            std::array<Vec3, CQxNedelecElement::kMaxDofs> val, curl;
            const CVec3& mt = mu[static_cast<size_t>(tet)];
            ForFacePoints(space, el, face, std::max(space.FaceRuleDegree(), 4),
                          [&](const std::array<double, 4>& l, double w, const Vec3& nrm)
                          {
                              el.Evaluate(l, val, curl);
                              CVec3 h{};
                              for (int i = 0; i < el.Dofs(); ++i)
                                  if (u[static_cast<size_t>(i)] >= 0)
                                      for (size_t c = 0; c < 3; ++c)
                                          h[c] +=
                                              x[u[static_cast<size_t>(i)]] * curl[static_cast<size_t>(i)][c];
                              Complex hn{};
                              for (size_t c = 0; c < 3; ++c)
                              {
                                  h[c] /= Complex(0.0, -omega * kMu0) * mt[c];
                                  hn += h[c] * nrm[c];
                              }
                              double ht2 = 0.0;
                              for (size_t c = 0; c < 3; ++c)
                                  ht2 += std::norm(h[c] - hn * nrm[c]);
                              loss += 0.5 * rs * ht2 * w;
                          });
        }
    }
    return loss;
}
} // namespace

CQxEigenSolver::CQxEigenSolver(const CQxMesh& mesh, QxProblem problem)
    : m_Mesh(mesh), m_Problem(std::move(problem))
{
}

QxStatus CQxEigenSolver::Solve(int modes, double minFrequency, const QxMemoryLimits& limits,
                               QxEigenResult& result)
{
    result = QxEigenResult();
    const QxProblem& p = m_Problem;
    // Perfect E faces, and finite-conductivity walls held perfect (their loss added after).
    std::set<int> pec;
    std::vector<std::pair<int, QxBoundary>> walls;
    QxStatus st = CheckEigenProblem(m_Mesh, p, modes, minFrequency, pec, walls);
    if (!st.Ok())
        return st;
    const double omegaMaterial = 2.0 * kPi * (p.frequency > 0.0 ? p.frequency : minFrequency);
    std::vector<CVec3> eps(m_Mesh.tets.size()), mu(m_Mesh.tets.size());
    for (size_t t = 0; t < m_Mesh.tets.size(); ++t)
    {
        const QxMaterial& m = p.materials.at(m_Mesh.bodyNames.at(m_Mesh.tets[t].body));
        eps[t] = m.EffectivePermittivity(omegaMaterial);
        mu[t] = m.EffectivePermeability();
    }
    const int order = p.order == QxBasisOrder::kFirst ? 1 : 2;
    CQxFESpace space(m_Mesh, order, pec);
    const int n = space.UnknownCount();
    result.unknowns = n;
    if (n == 0)
        return BadProblem("no unknowns are left after the perfect E faces are eliminated");

    // K (k0 = 0) and M = K - (K - M) from the same pattern.
    CQxAssembler stiff(space, 0.0, eps, mu), unit(space, 1.0, eps, mu);
    CQxSparseMatrix K, KM;
    stiff.Assemble({}, {}, K);
    unit.Assemble({}, {}, KM);
    CQxSparseMatrix M = K;
    for (size_t i = 0; i < M.Values().size(); ++i)
        M.Values()[i] = K.Values()[i] - KM.Values()[i];
    const double kmin = 2.0 * kPi * minFrequency / kC0;
    const double sigma = kmin * kmin;
    CQxSparseMatrix shifted = K;
    for (size_t i = 0; i < shifted.Values().size(); ++i)
        shifted.Values()[i] = K.Values()[i] - sigma * M.Values()[i];

    auto t0 = std::chrono::steady_clock::now();
    CQxDirectSolver solver;
    std::string warning;
    st = solver.Factor(shifted, limits, warning);
    if (!st.Ok())
        return st;
    result.factorSeconds = Seconds(t0);

    t0 = std::chrono::steady_clock::now();
    // Arnoldi on OP = (K - sigma M)^-1 M, eigenvalues of largest real part.
    int nev = 0;
    std::vector<Complex> d, vecs;
    st = RunArnoldi(M, solver, n, modes, nev, d, vecs, result);
    if (!st.Ok())
        return st;
    result.arnoldiSeconds = Seconds(t0);

    // k^2 = sigma + 1 / nu; only nu with a positive real part lie above the minimum frequency.
    struct Found
    {
        Complex k2;
        int col;
    };
    std::vector<Found> found;
    for (int i = 0; i < nev; ++i)
        if (d[static_cast<size_t>(i)].real() > 0.0)
            found.push_back({sigma + 1.0 / d[static_cast<size_t>(i)], i});
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.k2.real() < b.k2.real(); });
    if (static_cast<int>(found.size()) < modes)
        return QxStatus::Error(QxStatusCode::kSolverFailure,
                               "the eigenmode solve found " + std::to_string(found.size()) +
                                   " modes above the minimum frequency, " + std::to_string(modes) + " asked");

    for (const Found& fd : found)
    {
        Complex k = std::sqrt(fd.k2);
        if (k.real() < 0.0)
            k = -k;
        // A lossless pencil leaves rounding noise in Im k: below 1e-12 |k| it is no loss.
        if (std::abs(k.imag()) <= 1e-12 * std::abs(k))
            k = k.real();
        QxEigenMode mode;
        mode.frequency = kC0 * k / (2.0 * kPi);
        mode.qVolume = k.imag() > 0.0 ? k.real() / (2.0 * k.imag()) : std::numeric_limits<double>::infinity();
        const double omega = 2.0 * kPi * mode.frequency.real();
        const Complex* x = vecs.data() + static_cast<std::ptrdiff_t>(fd.col) * n;
        // Stored energy W = eps0 / 2 Re(x^H M x); wall loss 1/2 Rs |H_t|^2, H = curl E / (-j omega mu).
        std::vector<Complex> mx(static_cast<size_t>(n));
        M.Multiply(x, mx.data());
        Complex xmx{};
        for (int i = 0; i < n; ++i)
            xmx += std::conj(x[i]) * mx[static_cast<size_t>(i)];
        const double energy = 0.5 * kEps0 * xmx.real();
        const double loss = WallLoss(m_Mesh, space, mu, walls, x, omega);
        mode.qWalls = loss > 0.0 ? omega * energy / loss : std::numeric_limits<double>::infinity();
        mode.q = 1.0 / (1.0 / mode.qVolume + 1.0 / mode.qWalls);
        result.modes.push_back(mode);
        if (static_cast<int>(result.modes.size()) == modes)
            break;
    }
    return QxStatus::Success();
}
} // namespace qx3d
