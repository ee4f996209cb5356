#pragma once
// The Fortran LAPACK/BLAS routines the network code calls, and thin checked wrappers.
//
// Every wrapper returns the routine's INFO (0 success, < 0 a bad argument, > 0 the
// routine-specific failure) so that callers can test it; nothing here throws. Matrices are
// column-major std::complex<double> arrays, as the routines expect.

#include <complex>
#include <vector>

namespace sparam::lapack
{

using cplx = std::complex<double>;

extern "C"
{
    void zgetrf_(const int* m, const int* n, cplx* a, const int* lda, int* ipiv, int* info);
    void zgecon_(const char* norm, const int* n, const cplx* a, const int* lda, const double* anorm,
                 double* rcond, cplx* work, double* rwork, int* info, unsigned long normLen);
    void zgeequb_(const int* m, const int* n, const cplx* a, const int* lda, double* r, double* c,
                  double* rowcnd, double* colcnd, double* amax, int* info);
    double zlange_(const char* norm, const int* m, const int* n, const cplx* a, const int* lda, double* work,
                   unsigned long normLen);
    void zgetrs_(const char* trans, const int* n, const int* nrhs, const cplx* a, const int* lda,
                 const int* ipiv, cplx* b, const int* ldb, int* info, unsigned long transLen);
    void zgeev_(const char* jobvl, const char* jobvr, const int* n, cplx* a, const int* lda, cplx* w,
                cplx* vl, const int* ldvl, cplx* vr, const int* ldvr, cplx* work, const int* lwork,
                double* rwork, int* info, unsigned long jobvlLen, unsigned long jobvrLen);
    void zgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, cplx* a, const int* lda,
                 double* s, cplx* u, const int* ldu, cplx* vt, const int* ldvt, cplx* work, const int* lwork,
                 double* rwork, int* info, unsigned long jobuLen, unsigned long jobvtLen);
    void zgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                const cplx* alpha, const cplx* a, const int* lda, const cplx* b, const int* ldb,
                const cplx* beta, cplx* c, const int* ldc, unsigned long transaLen, unsigned long transbLen);

    // The Hessenberg-Schur chain of the eigen-decomposition (EigenDecomposition.h), in the four
    // precisions: balance, reduce to Hessenberg form, form Q, Schur form, eigenvectors of the
    // triangular factor, undo the balancing.
#define QX_LAPACK_EIGEN_CHAIN(P, T, R, UNG)                                                                  \
    void P##gebal_(const char* job, const int* n, T* a, const int* lda, int* ilo, int* ihi, R* scale,        \
                   int* info, unsigned long jobLen);                                                         \
    void P##gehrd_(const int* n, const int* ilo, const int* ihi, T* a, const int* lda, T* tau, T* work,      \
                   const int* lwork, int* info);                                                             \
    void P##UNG##hr_(const int* n, const int* ilo, const int* ihi, T* a, const int* lda, const T* tau,       \
                     T* work, const int* lwork, int* info);                                                  \
    void P##gebak_(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,          \
                   const R* scale, const int* m, T* v, const int* ldv, int* info, unsigned long jobLen,      \
                   unsigned long sideLen);
    QX_LAPACK_EIGEN_CHAIN(z, cplx, double, ung)
    QX_LAPACK_EIGEN_CHAIN(c, std::complex<float>, float, ung)
    QX_LAPACK_EIGEN_CHAIN(d, double, double, org)
    QX_LAPACK_EIGEN_CHAIN(s, float, float, org)
#undef QX_LAPACK_EIGEN_CHAIN
    void zhseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, cplx* h,
                 const int* ldh, cplx* w, cplx* z, const int* ldz, cplx* work, const int* lwork, int* info,
                 unsigned long jobLen, unsigned long compzLen);
    void chseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi,
                 std::complex<float>* h, const int* ldh, std::complex<float>* w, std::complex<float>* z,
                 const int* ldz, std::complex<float>* work, const int* lwork, int* info, unsigned long jobLen,
                 unsigned long compzLen);
    void dhseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, double* h,
                 const int* ldh, double* wr, double* wi, double* z, const int* ldz, double* work,
                 const int* lwork, int* info, unsigned long jobLen, unsigned long compzLen);
    void shseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, float* h,
                 const int* ldh, float* wr, float* wi, float* z, const int* ldz, float* work,
                 const int* lwork, int* info, unsigned long jobLen, unsigned long compzLen);
    void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                double* work, const int* lwork, int* info, unsigned long jobzLen, unsigned long uploLen);
    void ztrsyl_(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n,
                 const cplx* a, const int* lda, const cplx* b, const int* ldb, cplx* c, const int* ldc,
                 double* scale, int* info, unsigned long tranaLen, unsigned long tranbLen);
    void ztrevc_(const char* side, const char* howmny, const int* select, const int* n, cplx* t,
                 const int* ldt, cplx* vl, const int* ldvl, cplx* vr, const int* ldvr, const int* mm, int* m,
                 cplx* work, double* rwork, int* info, unsigned long sideLen, unsigned long howmnyLen);
    void ctrevc_(const char* side, const char* howmny, const int* select, const int* n,
                 std::complex<float>* t, const int* ldt, std::complex<float>* vl, const int* ldvl,
                 std::complex<float>* vr, const int* ldvr, const int* mm, int* m, std::complex<float>* work,
                 float* rwork, int* info, unsigned long sideLen, unsigned long howmnyLen);
    void dtrevc_(const char* side, const char* howmny, int* select, const int* n, const double* t,
                 const int* ldt, double* vl, const int* ldvl, double* vr, const int* ldvr, const int* mm,
                 int* m, double* work, int* info, unsigned long sideLen, unsigned long howmnyLen);
    void strevc_(const char* side, const char* howmny, int* select, const int* n, const float* t,
                 const int* ldt, float* vl, const int* ldvl, float* vr, const int* ldvr, const int* mm,
                 int* m, float* work, int* info, unsigned long sideLen, unsigned long howmnyLen);
}

// LU factorisation of the n x n matrix a in place; ipiv is resized to n.
inline int getrf(int n, cplx* a, std::vector<int>& ipiv)
{
    ipiv.resize(static_cast<size_t>(n > 0 ? n : 1));
    int info = 0;
    const int lda = n > 0 ? n : 1;
    zgetrf_(&n, &n, a, &lda, ipiv.data(), &info);
    return info;
}

// The 1-norm (largest column sum of magnitudes) of the n x n matrix a.
inline double norm1(int n, const cplx* a)
{
    const char norm = '1';
    const int lda = n > 0 ? n : 1;
    double dummy = 0.0;
    return zlange_(&norm, &n, &n, a, &lda, &dummy, 1);
}

// Row and column scale factors r and c (powers of two) that equilibrate the n x n matrix a:
// diag(r) a diag(c) has entries of magnitude at most 1 and a largest entry near 1 in every row
// and column. INFO > 0: a row (<= n) or column (> n) is exactly zero.
inline int geequb(int n, const cplx* a, std::vector<double>& r, std::vector<double>& c)
{
    const int lda = n > 0 ? n : 1;
    r.resize(static_cast<size_t>(lda));
    c.resize(static_cast<size_t>(lda));
    double rowcnd = 0.0, colcnd = 0.0, amax = 0.0;
    int info = 0;
    zgeequb_(&n, &n, a, &lda, r.data(), c.data(), &rowcnd, &colcnd, &amax, &info);
    return info;
}

// Estimate of the reciprocal condition number in the 1-norm of the matrix whose getrf factors
// are lu and whose 1-norm (before factoring) was anorm; work holds 2n and rwork 2n entries.
inline int gecon1(int n, const cplx* lu, double anorm, double& rcond, std::vector<cplx>& work,
                  std::vector<double>& rwork)
{
    const char norm = '1';
    const int lda = n > 0 ? n : 1;
    work.resize(static_cast<size_t>(2 * lda));
    rwork.resize(static_cast<size_t>(2 * lda));
    int info = 0;
    rcond = 0.0;
    zgecon_(&norm, &n, lu, &lda, &anorm, &rcond, work.data(), rwork.data(), &info, 1);
    return info;
}

// Solves op(A) X = B with the factors of getrf; trans is 'N' or 'T'. b is n x nrhs.
inline int getrs(char trans, int n, int nrhs, const cplx* lu, const std::vector<int>& ipiv, cplx* b)
{
    int info = 0;
    const int ld = n > 0 ? n : 1;
    zgetrs_(&trans, &n, &nrhs, lu, &ld, ipiv.data(), b, &ld, &info, 1);
    return info;
}

// Full SVD of the m x n matrix a (destroyed): a = U diag(s) VH, U m x m, VH n x n.
inline int gesvd(int m, int n, cplx* a, double* s, cplx* u, cplx* vh)
{
    int info = 0;
    const char job = 'A';
    const int lda = m > 0 ? m : 1, ldu = m > 0 ? m : 1, ldvt = n > 0 ? n : 1;
    const int mn = m < n ? m : n;
    std::vector<double> rwork(static_cast<size_t>(5 * (mn > 0 ? mn : 1)));
    int lwork = -1;
    cplx query;
    zgesvd_(&job, &job, &m, &n, a, &lda, s, u, &ldu, vh, &ldvt, &query, &lwork, rwork.data(), &info, 1, 1);
    if (info != 0)
        return info;
    lwork = static_cast<int>(query.real());
    if (lwork < 1)
        lwork = 1;
    std::vector<cplx> work(static_cast<size_t>(lwork));
    zgesvd_(&job, &job, &m, &n, a, &lda, s, u, &ldu, vh, &ldvt, work.data(), &lwork, rwork.data(), &info, 1,
            1);
    return info;
}

// C := alpha op(A) op(B) + beta C, all column-major; op is 'N' or 'T'.
inline void gemm(char ta, char tb, int m, int n, int k, cplx alpha, const cplx* a, int lda, const cplx* b,
                 int ldb, cplx beta, cplx* c, int ldc)
{
    zgemm_(&ta, &tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

} // namespace sparam::lapack
