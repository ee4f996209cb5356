// Equivalent nodal conductance matrices of network data points and their DC extrapolation.

#include "NetworkLocalFunctions.h"
#include "sparamlib/AdmittanceScatteringConversion.h"
#include "sparamlib/CNetworkData.h"
#include "sparamlib/EigenDecomposition.h"
#include "sparamlib/Lapack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;
using sparam::DCConductanceFit;
using sparam::PortGroups;

namespace
{
constexpr double kCouplingThreshold = 0.1;   // |S| above 0.1 / N couples two ports
constexpr double kUniformReactance = 0.1;    // relative spread of the diagonal reactances
constexpr double kSmallestResistance = 1e-9; // floor of |Re 1/M| in a group block
constexpr double kSmallestConductance = 1e-9;
constexpr double kCapacitiveFloor = 1e-12;
constexpr double kLargestReflection = 0.999999999;
constexpr double kDCDiagonalFloor = 1e-12;

// 1 / z, the largest finite double in both parts for z = 0.
Complex Reciprocal(const Complex& z)
{
    if (z.re == 0.0 && z.im == 0.0)
    {
        const double big = std::numeric_limits<double>::max();
        return Complex(big, big);
    }
    const double d = z.re * z.re + z.im * z.im;
    return Complex(z.re / d, -z.im / d);
}

ComplexMatrix RealPartOf(const ComplexMatrix& m)
{
    ComplexMatrix r(m.num_rows(), m.num_cols());
    for (int i = 0; i < m.num_rows(); ++i)
        for (int j = 0; j < m.num_cols(); ++j)
            r[i][j] = Complex(m[i][j].re);
    return r;
}

bool IsSquare(const ComplexMatrix* m, int n)
{
    return m && m->num_rows() == n && m->num_cols() == n;
}

// Symmetric eigen-decomposition of the n x n column-major a (replaced by the orthonormal
// eigenvectors); w the eigenvalues.
bool SymmetricEigen(int n, std::vector<double>& a, std::vector<double>& w)
{
    const char jobz = 'V', uplo = 'U';
    w.resize(static_cast<size_t>(n));
    int info = 0, lwork = -1;
    double query = 0.0;
    sparam::lapack::dsyev_(&jobz, &uplo, &n, a.data(), &n, w.data(), &query, &lwork, &info, 1, 1);
    if (info != 0)
        return false;
    lwork = std::max(1, static_cast<int>(query));
    std::vector<double> work(static_cast<size_t>(lwork));
    sparam::lapack::dsyev_(&jobz, &uplo, &n, a.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    return info == 0;
}

// Solves the n x n real system a x = b (n <= 3) by LU with partial pivoting; false on a zero
// pivot or a result that is not finite.
template <int N> bool SolveSmall(double (&a)[N][N], double (&b)[N], double (&x)[N])
{
    for (int k = 0; k < N; ++k)
    {
        int p = k;
        for (int i = k + 1; i < N; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[p][k]))
                p = i;
        if (a[p][k] == 0.0)
            return false;
        std::swap(a[p], a[k]);
        std::swap(b[p], b[k]);
        for (int i = k + 1; i < N; ++i)
        {
            const double f = a[i][k] / a[k][k];
            for (int j = k; j < N; ++j)
                a[i][j] -= f * a[k][j];
            b[i] -= f * b[k];
        }
    }
    for (int i = N - 1; i >= 0; --i)
    {
        double s = b[i];
        for (int j = i + 1; j < N; ++j)
            s -= a[i][j] * x[j];
        x[i] = s / a[i][i];
        if (!std::isfinite(x[i]))
            return false;
    }
    return true;
}
} // namespace

void ExtractSubMatrix(const ComplexMatrix& m, const std::vector<int>& rows, const std::vector<int>& cols,
                      ComplexMatrix& out)
{
    out = ComplexMatrix(static_cast<int>(rows.size()), static_cast<int>(cols.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < cols.size(); ++j)
            out[static_cast<int>(i)][static_cast<int>(j)] = m[rows[i]][cols[j]];
}

void GroupCoupledPorts(CNetworkData& point, PortGroups& groups)
{
    groups.clear();
    const ComplexMatrix* S = point.GetSMatrix(true);
    if (!S || S->num_rows() != S->num_cols())
        return;
    const int n = S->num_rows();
    const double threshold = kCouplingThreshold / n;
    std::vector<int> pending;
    for (int i = 0; i < n; ++i)
        pending.push_back(i);
    while (!pending.empty())
    {
        std::vector<int> group{pending.front()};
        pending.erase(pending.begin());
        std::vector<int> rest;
        for (int c : pending)
        {
            bool joins = false;
            for (int m : group)
            {
                const Complex s = (*S)[m][c];
                if (std::hypot(s.re, s.im) > threshold)
                {
                    joins = true;
                    break;
                }
            }
            if (joins)
                group.push_back(c);
            else
                rest.push_back(c);
        }
        pending = std::move(rest);
        groups.push_back(std::move(group));
    }
}

bool ClampAdmittanceToPassive(const ComplexMatrix& M, ComplexMatrix& block)
{
    ComplexMatrix S;
    if (ConvertYMatrixToSMatrix(M, S) != 0)
        return false;
    const int n = S.num_rows();
    // Signed moduli, symmetrised (a reciprocal network's are symmetric already) so that the
    // eigenvectors are orthonormal and the result symmetric.
    std::vector<double> r(static_cast<size_t>(n) * n);
    auto signedModulus = [&](int j, int k)
    {
        const Complex s = S[j][k];
        const double m = std::hypot(s.re, s.im);
        return s.re < 0.0 ? -m : m;
    };
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            r[static_cast<size_t>(k) * n + j] = 0.5 * (signedModulus(j, k) + signedModulus(k, j));
    std::vector<double> w;
    if (!SymmetricEigen(n, r, w))
        return false;
    std::vector<double> y(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
    {
        const double l = std::clamp(w[static_cast<size_t>(j)], -kLargestReflection, kLargestReflection);
        y[static_cast<size_t>(j)] = (1.0 - l) / (l + 1.0);
    }
    ComplexMatrix out(n, n);
    const double g = 1.0 / kScatteringReferenceImpedance;
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b)
        {
            double s = 0.0;
            for (int j = 0; j < n; ++j)
                s += r[static_cast<size_t>(j) * n + a] * y[static_cast<size_t>(j)] *
                     r[static_cast<size_t>(j) * n + b];
            out[a][b] = out[b][a] = Complex(s * g); // symmetric by construction
        }
    block = std::move(out);
    return true;
}

bool BuildGroupConductanceMatrix(const ComplexMatrix& M, const ComplexMatrix& K, ComplexMatrix& block)
{
    const int n = M.num_rows();
    ComplexMatrix out(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            double b = Reciprocal(M[i][j]).re;
            if (std::fabs(b) < kSmallestResistance)
                b = b < 0.0 ? -kSmallestResistance : kSmallestResistance; // an exact 0 counts as positive
            out[i][j] = Complex(1.0 / b);
        }
    bool uniform = true;
    for (int i = 1; i < n && uniform; ++i)
        uniform = std::fabs(K[i][i].im - K[0][0].im) / std::fabs(K[0][0].im) <= kUniformReactance;
    if (!uniform)
        return ClampAdmittanceToPassive(M, block);
    for (int i = 0; i < n; ++i)
    {
        Complex Sm(0.0);
        double So = 0.0;
        for (int j = 0; j < n; ++j)
        {
            Sm += M[i][j];
            if (j != i)
                So += out[i][j].re;
        }
        double g = 0.0;
        if (K[i][i].im < 0.0)
        {
            g = Reciprocal(K[i][i]).re / n;
            if (g < kSmallestConductance)
                g = kCapacitiveFloor;
        }
        else
        {
            g = 1.0 / Reciprocal(Sm).re;
            if (kSmallestConductance * std::fabs(Sm.im) > -Sm.im * g)
                g = -kSmallestConductance * (Sm.im > 0.0 ? 1.0 : Sm.im < 0.0 ? -1.0 : 0.0);
        }
        out[i][i] = Complex(g - So);
    }
    block = std::move(out);
    return true;
}

void JoinNodalBlocks(const ComplexMatrix& A, const ComplexMatrix& B, const ComplexMatrix& C,
                     const ComplexMatrix& D, ComplexMatrix& out)
{
    const int a = A.num_rows(), b = B.num_rows();
    ComplexMatrix x(a + b, a + b);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < a; ++j)
            x[i][j] = A[i][j];
    for (int i = 0; i < b; ++i)
        for (int j = 0; j < b; ++j)
            x[a + i][a + j] = B[i][j];
    for (int i = 0; i < a; ++i)
        for (int k = 0; k < b; ++k)
        {
            x[i][a + k] = C[i][k];
            x[a + k][i] = D[k][i];
            x[i][i] -= C[i][k];
            x[a + k][a + k] -= C[i][k];
        }
    out = std::move(x);
}

void AssembleBlockNodalMatrix(const std::vector<ComplexMatrix>& blocks,
                              const std::vector<ComplexMatrix>& couplings, ComplexMatrix& out, bool decouple)
{
    const size_t n = blocks.size();
    if (n == 0)
        return;
    if (n == 1)
    {
        out = blocks[0];
        return;
    }
    auto cell = [&](size_t g, size_t k) -> const ComplexMatrix& { return couplings[g + n * k]; };
    auto zeroed = [decouple](ComplexMatrix m)
    {
        if (decouple)
            m = ComplexMatrix(m.num_rows(), m.num_cols());
        return m;
    };
    ComplexMatrix x;
    JoinNodalBlocks(blocks[0], blocks[1], zeroed(cell(0, 1)), zeroed(cell(1, 0)), x);
    for (size_t i = 2; i < n; ++i)
    {
        // Rows of groups 0 .. i-1 stacked, columns of group i.
        const int cols = blocks[i].num_rows();
        ComplexMatrix C(x.num_rows(), cols);
        int row = 0;
        for (size_t j = 0; j < i; ++j)
        {
            const ComplexMatrix& c = cell(j, i);
            for (int r = 0; r < c.num_rows(); ++r, ++row)
                for (int k = 0; k < cols; ++k)
                    C[row][k] = c[r][k];
        }
        ComplexMatrix D(cols, x.num_rows());
        for (int r = 0; r < C.num_rows(); ++r)
            for (int k = 0; k < cols; ++k)
                D[k][r] = C[r][k];
        ComplexMatrix joined;
        JoinNodalBlocks(x, blocks[i], zeroed(C), zeroed(D), joined);
        x = std::move(joined);
    }
    out = std::move(x);
}

bool HasNoNegativeRealEigenvalue(const ComplexMatrix& m)
{
    if (m.num_rows() == 0)
        return true;
    ComplexVector values;
    ComplexMatrix vectors;
    if (!ComputeEigenDecomposition(m, values, vectors, false, true, false))
        return false;
    for (int i = 0; i < values.dim(); ++i)
        if (values[i].re < 0.0)
            return false;
    return true;
}

bool ComputeEquivalentConductanceMatrix(CNetworkData* point, ComplexMatrix& out, bool decouple)
{
    if (!point)
        return false;
    const ComplexMatrix* S = point->GetSMatrix(true);
    const int n = S ? S->num_rows() : 0;
    const ComplexMatrix* Y = point->GetYMatrix(true);
    const ComplexMatrix* Z = point->GetZMatrix(true);
    if (n < 1 || !IsSquare(S, n) || !IsSquare(Y, n) || !IsSquare(Z, n))
        return false;
    PortGroups groups;
    GroupCoupledPorts(*point, groups);
    const std::vector<std::vector<int>> list(groups.begin(), groups.end());
    const size_t count = list.size();
    std::vector<ComplexMatrix> blocks(count), couplings(count * count);
    std::vector<int> order;
    for (size_t g = 0; g < count; ++g)
    {
        order.insert(order.end(), list[g].begin(), list[g].end());
        ComplexMatrix K, M;
        ExtractSubMatrix(*Z, list[g], list[g], K);
        if (InvertComplexMatrix(K, M) != 0)
            M = ComplexMatrix(K.num_rows(), K.num_cols()); // a singular group: built from a zero M
        if (!BuildGroupConductanceMatrix(M, K, blocks[g]))
            return false;
        for (size_t k = 0; k < count; ++k)
            if (k != g)
            {
                ComplexMatrix y;
                ExtractSubMatrix(*Y, list[g], list[k], y);
                couplings[g + count * k] = RealPartOf(y);
            }
    }
    ComplexMatrix assembled;
    AssembleBlockNodalMatrix(blocks, couplings, assembled, decouple);
    if (!decouple && !HasNoNegativeRealEigenvalue(assembled))
        AssembleBlockNodalMatrix(blocks, couplings, assembled, true);
    ComplexMatrix result(n, n);
    for (int p = 0; p < n; ++p)
        for (int q = 0; q < n; ++q)
            result[order[static_cast<size_t>(p)]][order[static_cast<size_t>(q)]] = assembled[p][q];
    out = std::move(result);
    return true;
}

double ExtrapolateConductanceMatrixToDC(CNetworkData* p1, CNetworkData* p2, CNetworkData* p3,
                                        ComplexMatrix& out, bool decouple, DCConductanceFit* fit)
{
    if (fit)
        *fit = DCConductanceFit::kNone;
    ComplexMatrix G1, G2, G3;
    if (!ComputeEquivalentConductanceMatrix(p1, G1, decouple) ||
        !ComputeEquivalentConductanceMatrix(p2, G2, decouple) ||
        !ComputeEquivalentConductanceMatrix(p3, G3, decouple))
        return 0.0;
    const int n = G1.num_rows();
    if (G2.num_rows() != n || G3.num_rows() != n)
        return 0.0;
    const double f[3] = {p1->GetFrequency(), p2->GetFrequency(), p3->GetFrequency()};
    ComplexMatrix rational(n, n), linear(n, n);
    double disagreement = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const double g[3] = {G1[i][j].re, G2[i][j].re, G3[i][j].re};
            double a[3][3], b[3], c[3] = {0.0, 0.0, 0.0};
            for (int k = 0; k < 3; ++k)
            {
                a[k][0] = 1.0;
                a[k][1] = f[k];
                a[k][2] = f[k] * g[k];
                b[k] = g[k];
            }
            if (!SolveSmall(a, b, c))
                continue; // both entries stay 0
            if (i == j && c[0] < kDCDiagonalFloor)
            {
                rational[i][j] = Complex(kDCDiagonalFloor);
                linear[i][j] = Complex(kDCDiagonalFloor);
                continue;
            }
            rational[i][j] = Complex(c[0]);
            double la[2][2] = {{1.0, f[0]}, {1.0, f[1]}}, lb[2] = {g[0], g[1]}, d[2] = {0.0, 0.0};
            if (!SolveSmall(la, lb, d))
                continue;
            if (i == j && d[0] < kDCDiagonalFloor)
            {
                linear[i][j] = Complex(kDCDiagonalFloor);
                continue;
            }
            linear[i][j] = Complex(d[0]);
            const double scale = G1[i][i].re * G1[j][j].re;
            if (scale > 0.0)
                disagreement = std::max(disagreement, std::fabs(d[0] - c[0]) / std::sqrt(scale));
        }
    if (HasNoNegativeRealEigenvalue(rational))
    {
        out = std::move(rational);
        if (fit)
            *fit = DCConductanceFit::kRational;
    }
    else if (HasNoNegativeRealEigenvalue(linear))
    {
        out = std::move(linear);
        if (fit)
            *fit = DCConductanceFit::kLinear;
    }
    else
    {
        out = std::move(G1);
        if (fit)
            *fit = DCConductanceFit::kFirstPoint;
    }
    return disagreement;
}
