#include "FactorCheckingCondition.h"

#include "DenseKernels.h"

#include <algorithm>
#include <cmath>

namespace sparam
{
namespace
{
bool AllFinite(const lapack::cplx* a, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        if (!std::isfinite(a[k].real()) || !std::isfinite(a[k].imag()))
            return false;
    return true;
}

// The 1-norm of the n x n column-major a: the largest column sum of magnitudes. Computed with
// plain square roots (LAPACK's zlange takes hypot per element, which costs more than the
// factorisation of a small matrix); a sum that overflows is recomputed by zlange.
double Norm1(int n, const lapack::cplx* a)
{
    double norm = 0.0;
    for (int j = 0; j < n; ++j)
    {
        const lapack::cplx* col = a + static_cast<size_t>(j) * static_cast<size_t>(n);
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += std::sqrt(col[i].real() * col[i].real() + col[i].imag() * col[i].imag());
        norm = std::max(norm, sum);
    }
    return std::isfinite(norm) ? norm : lapack::norm1(n, a);
}

// b := diag(s) b for the n x nrhs column-major b.
void ScaleRows(int n, int nrhs, const std::vector<double>& s, lapack::cplx* b)
{
    for (int j = 0; j < nrhs; ++j)
    {
        lapack::cplx* col = b + static_cast<size_t>(j) * static_cast<size_t>(n);
        for (int i = 0; i < n; ++i)
            col[i] *= s[static_cast<size_t>(i)];
    }
}
} // namespace

FactorStatus FactorCheckingCondition(int n, lapack::cplx* a, CheckedFactors& factors, double* rcond)
{
    if (rcond)
        *rcond = 0.0;
    const size_t nn = n > 0 ? static_cast<size_t>(n) * static_cast<size_t>(n) : 0;
    if (!AllFinite(a, nn))
        return kFactorSingular;
    if (n <= 0)
    {
        factors.ipiv.clear();
        factors.r.clear();
        factors.c.clear();
        return n == 0 ? kFactored : kFactorBadArgument;
    }
    const int equ = lapack::geequb(n, a, factors.r, factors.c);
    if (equ < 0)
        return kFactorBadArgument;
    if (equ > 0)
        return kFactorSingular; // a zero row or column
    for (int j = 0; j < n; ++j)
    {
        lapack::cplx* col = a + static_cast<size_t>(j) * static_cast<size_t>(n);
        const double cj = factors.c[static_cast<size_t>(j)];
        for (int i = 0; i < n; ++i)
            col[i] *= factors.r[static_cast<size_t>(i)] * cj;
    }
    const double anorm = Norm1(n, a);
    const int info = lapack::getrf(n, a, factors.ipiv);
    if (info < 0)
        return kFactorBadArgument;
    if (info > 0)
        return kFactorSingular;
    thread_local std::vector<lapack::cplx> work;
    thread_local std::vector<double> rwork;
    double estimate = 0.0;
    if (lapack::gecon1(n, a, anorm, estimate, work, rwork) != 0)
        return kFactorBadArgument;
    if (rcond)
        *rcond = estimate;
    // A NaN estimate (from factors that overflowed) fails the comparison as well.
    if (!(estimate >= kMinReciprocalCondition))
        return kFactorSingular;
    return kFactored;
}

int SolveWithFactors(char trans, int n, int nrhs, const lapack::cplx* a, const CheckedFactors& factors,
                     lapack::cplx* b)
{
    // The factored matrix is R A C: A X = B gives X = C (RAC)^-1 R B, and A^T X = B gives
    // X = R (RAC)^-T C B.
    const bool transposed = trans == 'T';
    ScaleRows(n, nrhs, transposed ? factors.c : factors.r, b);
    const int info = lapack::getrs(trans, n, nrhs, a, factors.ipiv, b);
    if (info != 0)
        return info;
    ScaleRows(n, nrhs, transposed ? factors.r : factors.c, b);
    return 0;
}

double EstimateReciprocalCondition(const ComplexMatrix& m)
{
    const int n = m.num_rows();
    if (n == 0 || m.num_cols() != n)
        return 0.0;
    std::vector<lapack::cplx> a;
    detail::ToColumnMajor(m, a);
    CheckedFactors factors;
    double rcond = 0.0;
    (void)FactorCheckingCondition(n, a.data(), factors, &rcond);
    return rcond;
}
} // namespace sparam
