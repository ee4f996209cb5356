#include "sparamlib/ComplexMatrixFunctions.h"

#include "DenseKernels.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/EigenDecomposition.h"

#include <cmath>

using sparam::ComplexMatrix;
using sparam::ComplexVector;
using namespace sparam::detail;

AComplex<double> PrincipalSqrt(const AComplex<double>& z)
{
    if (z.re == 0.0 && z.im == 0.0)
        return AComplex<double>(0.0, 0.0);
    const double c = std::sqrt((z.Abs() + std::fabs(z.re)) * 0.5);
    const double e = z.im / (2.0 * c);
    if (z.re > 0.0)
        return AComplex<double>(c, e);
    if (z.im >= 0.0)
        return AComplex<double>(e, c);
    return AComplex<double>(-e, -c);
}

int InvertComplexMatrix(const ComplexMatrix& a, ComplexMatrix& inverse)
{
    const int n = a.num_rows();
    inverse.newsize(a.num_cols(), a.num_rows());
    if (n == 0 || a.num_cols() == 0 || a.num_cols() != n)
        return 2;
    // The row-major array of a is a^T in column-major order; inverting a^T gives (a^-1)^T,
    // which read back row-major is a^-1. So no transposes are needed.
    std::vector<cplx> lu(AsStd(a.data()), AsStd(a.data()) + static_cast<size_t>(n) * n);
    std::vector<cplx> x(static_cast<size_t>(n) * n, cplx(0.0, 0.0));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i) * n + i] = 1.0;
    sparam::CheckedFactors factors;
    const int status = SolveInPlace(n, lu, x, n, factors);
    if (status != 0)
        return status;
    std::memcpy(static_cast<void*>(inverse.data()), x.data(), x.size() * sizeof(cplx));
    return 0;
}

int SolveComplexMatrixSystem(const ComplexMatrix& A, const ComplexMatrix& B, ComplexMatrix& X)
{
    const int n = A.num_rows();
    const int nrhs = B.num_cols();
    X.newsize(A.num_cols(), nrhs);
    if (n == 0 || A.num_cols() != n || B.num_rows() != n)
        return 2;
    if (nrhs == 0)
        return 0;
    // A's row-major array is A^T column-major; factor it and solve with 'T' (A x = b).
    std::vector<cplx> lu(AsStd(A.data()), AsStd(A.data()) + static_cast<size_t>(n) * n);
    sparam::CheckedFactors factors;
    const sparam::FactorStatus factored = sparam::FactorCheckingCondition(n, lu.data(), factors);
    if (factored == sparam::kFactorSingular)
        return 1;
    if (factored != sparam::kFactored)
        return 3;
    std::vector<cplx> b;
    ToColumnMajor(B, b);
    if (sparam::SolveWithFactors('T', n, nrhs, lu.data(), factors, b.data()) != 0)
        return 3;
    for (const cplx& x : b)
        if (!std::isfinite(x.real()) || !std::isfinite(x.imag()))
            return 1;
    FromColumnMajor(b, n, nrhs, X);
    return 0;
}

bool ComputeComplexSVD(const ComplexMatrix& A, ComplexMatrix& U, ComplexVector& S, ComplexMatrix& VH)
{
    const int m = A.num_rows(), k = A.num_cols();
    if (m == 0 || k == 0)
        return false;
    std::vector<cplx> a;
    ToColumnMajor(A, a);
    const int mn = m < k ? m : k;
    std::vector<double> s(static_cast<size_t>(mn));
    std::vector<cplx> u(static_cast<size_t>(m) * m), vh(static_cast<size_t>(k) * k);
    if (sparam::lapack::gesvd(m, k, a.data(), s.data(), u.data(), vh.data()) != 0)
        return false;
    FromColumnMajor(u, m, m, U);
    FromColumnMajor(vh, k, k, VH);
    if (S.dim() != mn)
        S.newsize(mn);
    for (int i = 0; i < mn; ++i)
        S[i] = AComplex<double>(s[static_cast<size_t>(i)], 0.0);
    return true;
}

bool ComputeEigenVectorsAndValues(const ComplexMatrix& M, ComplexMatrix& V, ComplexVector& lambda)
{
    if (!BK_ASSERT((M.num_cols() > 0) && (M.num_cols() == M.num_rows())))
        return false;
    return BK_ASSERT_MSG(ComputeEigenDecomposition(M, lambda, V, true, true, false),
                         "Failure in ComputeEigenVectorsAndValues");
}

bool MatrixSquareRoot(const ComplexMatrix& A, ComplexMatrix& out, bool transposed)
{
    const int n = A.num_rows();
    if (n == 0 || A.num_cols() != n)
        return false;
    const size_t nn = static_cast<size_t>(n) * n;
    ComplexMatrix V;
    ComplexVector lambda;
    if (!ComputeEigenDecomposition(A, lambda, V, true, true, false))
        return false;
    std::vector<cplx> vr, w(static_cast<size_t>(n));
    ToColumnMajor(V, vr);
    for (int i = 0; i < n; ++i)
        w[static_cast<size_t>(i)] = lambda[i].ToStd();

    // X = VR D VR^-1 with D = diag(sqrt(w)). With M = VR D: X^T = VR^-T M^T, one solve with the
    // factors of VR ('T'). M^T in column-major order is M in row-major order.
    std::vector<cplx> rhs(nn);
    for (int j = 0; j < n; ++j)
    {
        const cplx d = PrincipalSqrt(AComplex<double>(w[static_cast<size_t>(j)])).ToStd();
        for (int i = 0; i < n; ++i) // M(i, j) = VR(i, j) d_j, stored row-major
            rhs[static_cast<size_t>(i) * n + j] = vr[static_cast<size_t>(j) * n + i] * d;
    }
    sparam::CheckedFactors factors;
    // A singular or numerically singular eigenvector matrix: A is not diagonalisable.
    if (sparam::FactorCheckingCondition(n, vr.data(), factors) != sparam::kFactored)
        return false;
    if (sparam::SolveWithFactors('T', n, n, vr.data(), factors, rhs.data()) != 0)
        return false;
    // rhs now holds X^T column-major = X row-major.

    // Check X X = A: a defective or nearly defective A gives a useless X.
    std::vector<cplx> xx(nn);
    sparam::lapack::gemm('N', 'N', n, n, n, 1.0, rhs.data(), n, rhs.data(), n, 0.0, xx.data(), n);
    double res = 0.0, normA = 0.0;
    const cplx* pa = AsStd(A.data());
    for (size_t k = 0; k < nn; ++k)
    {
        res += std::norm(xx[k] - pa[k]);
        normA += std::norm(pa[k]);
    }
    if (!std::isfinite(res) || std::sqrt(res) > 1e-8 * std::sqrt(normA) * n)
        return false;

    ComplexMatrix x(n, n);
    if (transposed)
        FromColumnMajor(rhs, n, n, x);
    else
        std::memcpy(static_cast<void*>(x.data()), rhs.data(), nn * sizeof(cplx));
    out = std::move(x);
    return true;
}

ComplexMatrix& InverseOf(ComplexMatrix& out, const ComplexMatrix& A)
{
    if (InvertComplexMatrix(A, out) != 0)
        out = ComplexMatrix(A.num_cols(), A.num_rows()); // singular: the zero matrix, as documented
    return out;
}

ComplexMatrix IdentityComplexMatrix(int n)
{
    ComplexMatrix m(n, n);
    for (int i = 0; i < n; ++i)
        m[i][i] = sparam::Complex(1.0, 0.0);
    return m;
}

ComplexMatrix AffineComplexMatrix(double a0, double a1, const ComplexMatrix& M)
{
    const int n = M.num_rows();
    ComplexMatrix r(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            r[i][j] = M[i][j] * a1;
    for (int i = 0; i < n; ++i)
        r[i][i] += a0;
    return r;
}

ComplexMatrix MultiplyComplexMatrices(const ComplexMatrix& A, const ComplexMatrix& B)
{
    const int m = A.num_rows(), k = A.num_cols(), p = B.num_cols();
    ComplexMatrix r(m, p);
    if (!BK_ASSERT(k == B.num_rows()) || m == 0 || p == 0 || k == 0)
        return r;
    // Row-major C = A B is column-major C^T = B^T A^T: the arrays as they are.
    sparam::lapack::gemm('N', 'N', p, m, k, 1.0, AsStd(B.data()), p, AsStd(A.data()), k, 0.0, AsStd(r.data()),
                         p);
    return r;
}

ComplexVector MultiplyComplexMatrixVector(const ComplexMatrix& A, const ComplexVector& x)
{
    return TNT::matmult(A, x);
}

ComplexVector AddComplexVectors(const ComplexVector& a, const ComplexVector& b)
{
    return a + b;
}

void AddToComplexVector(ComplexVector& a, const ComplexVector& b)
{
    if (!BK_ASSERT(a.dim() == b.dim()))
        return;
    for (int i = 0; i < a.dim(); ++i)
        a.data()[i] += b.data()[i];
}

void ScaleComplexVector(ComplexVector& v, const AComplex<double>& z)
{
    for (auto& e : v)
        e = e * z;
}

ComplexMatrix ConjugateComplexMatrix(const ComplexMatrix& A)
{
    ComplexMatrix r(A);
    for (auto& e : r)
        e.im = -e.im;
    return r;
}

AComplex<double> Conjugate(const AComplex<double>& z)
{
    return AComplex<double>(z.re, -z.im);
}

bool IsZeroColumn(const ComplexMatrix* M, int j)
{
    if (!M || M->num_rows() == 0)
        return true;
    if (j < 0 || j >= M->num_cols())
        return false;
    const int c = M->num_cols();
    for (int i = 0; i < M->num_rows(); ++i)
        if (!M->data()[static_cast<size_t>(i) * c + j].IsZero())
            return false;
    return true;
}

bool IsSquareOfSize(const ComplexMatrix* m, int n)
{
    return m && n > 0 && m->num_rows() == n && m->num_cols() == n;
}

bool IsFiniteComplexMatrix(const ComplexMatrix& m)
{
    for (const auto& e : m)
        if (!std::isfinite(e.re) || !std::isfinite(e.im))
            return false;
    return true;
}

ComplexMatrix ConjugateTransposeComplexMatrix(const ComplexMatrix& m)
{
    ComplexMatrix t = TNT::transpose(m);
    for (auto& e : t)
        e.im = -e.im;
    return t;
}

int CayleyTransform(const ComplexMatrix& M, double inSign, double outSign, ComplexMatrix& out)
{
    return SolveComplexMatrixSystem(AffineComplexMatrix(1, inSign, M),
                                    AffineComplexMatrix(outSign, -outSign * inSign, M), out);
}
