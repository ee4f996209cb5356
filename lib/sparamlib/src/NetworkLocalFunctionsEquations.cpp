// Sylvester and quadratic matrix equations.

#include "DenseKernels.h"
#include "NetworkLocalFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::detail::AsStd;
using sparam::detail::FromColumnMajor;
using sparam::detail::ToColumnMajor;
using sparam::lapack::cplx;

namespace
{
constexpr double kQuadraticRelativeStep = 1e-8;
constexpr double kQuadraticAbsoluteStep = 1e-14;

// Schur form of the n x n column-major matrix a: on success t holds the upper triangular T
// and a the unitary Schur vectors U with (input) = U T U^H. Workspace is queried per call.
bool SchurForm(int n, std::vector<cplx>& a, std::vector<cplx>& t)
{
    namespace L = sparam::lapack;
    const int ilo = 1, ihi = n, lda = n;
    std::vector<cplx> tau(static_cast<size_t>(n > 1 ? n - 1 : 1));
    int info = 0, lwork = -1;
    cplx query;
    L::zgehrd_(&n, &ilo, &ihi, a.data(), &lda, tau.data(), &query, &lwork, &info);
    if (info != 0)
        return false;
    lwork = std::max(1, static_cast<int>(query.real()));
    std::vector<cplx> work(static_cast<size_t>(lwork));
    L::zgehrd_(&n, &ilo, &ihi, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
    if (info != 0)
        return false;
    t = a; // the Hessenberg form, becoming T below

    lwork = -1;
    L::zunghr_(&n, &ilo, &ihi, a.data(), &lda, tau.data(), &query, &lwork, &info);
    if (info != 0)
        return false;
    lwork = std::max(1, static_cast<int>(query.real()));
    work.resize(static_cast<size_t>(lwork));
    L::zunghr_(&n, &ilo, &ihi, a.data(), &lda, tau.data(), work.data(), &lwork, &info);
    if (info != 0)
        return false;

    const char job = 'S', compz = 'V';
    std::vector<cplx> w(static_cast<size_t>(n));
    lwork = -1;
    L::zhseqr_(&job, &compz, &n, &ilo, &ihi, t.data(), &lda, w.data(), a.data(), &lda, &query, &lwork, &info,
               1, 1);
    if (info != 0)
        return false;
    lwork = std::max(1, static_cast<int>(query.real()));
    work.resize(static_cast<size_t>(lwork));
    L::zhseqr_(&job, &compz, &n, &ilo, &ihi, t.data(), &lda, w.data(), a.data(), &lda, work.data(), &lwork,
               &info, 1, 1);
    return info == 0;
}

// out (r x c, column-major) := op(a) * op(b), op 'N', 'T' or 'C' (conjugate transpose).
void Product(char ta, char tb, int r, int c, int k, const std::vector<cplx>& a, int lda,
             const std::vector<cplx>& b, int ldb, std::vector<cplx>& out)
{
    out.assign(static_cast<size_t>(r) * c, cplx(0.0, 0.0));
    sparam::lapack::gemm(ta, tb, r, c, k, cplx(1.0, 0.0), a.data(), lda, b.data(), ldb, cplx(0.0, 0.0),
                         out.data(), r);
}

double SquaredNorm(const ComplexMatrix& m)
{
    double s = 0.0;
    for (const Complex& e : m)
        s += e.re * e.re + e.im * e.im;
    return s;
}

ComplexMatrix Transpose(const ComplexMatrix& m)
{
    ComplexMatrix t(m.num_cols(), m.num_rows());
    for (int i = 0; i < m.num_rows(); ++i)
        for (int j = 0; j < m.num_cols(); ++j)
            t[j][i] = m[i][j];
    return t;
}
} // namespace

bool SolveSylvesterEquation(const ComplexMatrix& A, const ComplexMatrix& B, const ComplexMatrix& C,
                            ComplexMatrix& X)
{
    const int m = A.num_rows(), n = B.num_rows();
    if (m < 1 || n < 1 || A.num_cols() != m || B.num_cols() != n || C.num_rows() != m || C.num_cols() != n)
        return false;
    std::vector<cplx> ua, ta, ub, tb, c;
    ToColumnMajor(A, ua);
    ToColumnMajor(B, ub);
    ToColumnMajor(C, c);
    if (!SchurForm(m, ua, ta) || !SchurForm(n, ub, tb))
        return false;

    // C' = UA^H C UB, then TA Y + Y TB = scale C'.
    std::vector<cplx> tmp, y;
    Product('C', 'N', m, n, m, ua, m, c, m, tmp);
    Product('N', 'N', m, n, n, tmp, m, ub, n, y);
    const char tran = 'N';
    const int isgn = 1;
    double scale = 1.0;
    int info = 0;
    sparam::lapack::ztrsyl_(&tran, &tran, &isgn, &m, &n, ta.data(), &m, tb.data(), &n, y.data(), &m, &scale,
                            &info, 1, 1);
    if (info != 0 || !(scale > 0.0))
        return false; // info 1: A and -B have (nearly) common eigenvalues, the answer is perturbed

    // X = UA (Y / scale) UB^H.
    for (cplx& e : y)
        e /= scale;
    Product('N', 'N', m, n, m, ua, m, y, m, tmp);
    Product('N', 'C', m, n, n, tmp, m, ub, n, c);
    ComplexMatrix out;
    FromColumnMajor(c, m, n, out);
    if (!IsFiniteComplexMatrix(out))
        return false;
    X = std::move(out);
    return true;
}

bool SolveQuadraticMatrixEquation(const ComplexMatrix& A, const ComplexMatrix& B, const ComplexMatrix& C,
                                  ComplexMatrix& X)
{
    const int n = A.num_rows(), k = B.num_rows();
    if (n < 1 || A.num_cols() != n || B.num_cols() != k || C.num_rows() != n || C.num_cols() != k)
        return false;
    const ComplexMatrix Q = MultiplyComplexMatrices(MultiplyComplexMatrices(C, B), Transpose(C));
    ComplexMatrix inverse;
    if (InvertComplexMatrix(A, inverse) != 0)
        inverse = ComplexMatrix(n, n); // a singular A: start from Q alone
    X = inverse + Q;
    const ComplexMatrix I = IdentityComplexMatrix(n);

    for (int step = 0; step < kQuadraticMaxSteps; ++step)
    {
        const ComplexMatrix XA = MultiplyComplexMatrices(X, A);
        const ComplexMatrix L = XA - I;
        const ComplexMatrix Rt = MultiplyComplexMatrices(A, X);
        const ComplexMatrix R = X + Q - MultiplyComplexMatrices(XA, X);
        ComplexMatrix D(n, n);
        if (!SolveSylvesterEquation(L, Rt, R, D))
            return false;
        const double d2 = SquaredNorm(D), x2 = SquaredNorm(X);
        X = X + D;
        if (d2 < kQuadraticRelativeStep * kQuadraticRelativeStep * x2 ||
            d2 < kQuadraticAbsoluteStep * kQuadraticAbsoluteStep)
            return true;
    }
    return false;
}
