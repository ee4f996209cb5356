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
    void zgeevx_(const char* balanc, const char* jobvl, const char* jobvr, const char* sense, const int* n,
                 cplx* a, const int* lda, cplx* w, cplx* vl, const int* ldvl, cplx* vr, const int* ldvr,
                 int* ilo, int* ihi, double* scale, double* abnrm, double* rconde, double* rcondv, cplx* work,
                 const int* lwork, double* rwork, int* info, unsigned long balancLen, unsigned long jobvlLen,
                 unsigned long jobvrLen, unsigned long senseLen);
    void zgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, cplx* a, const int* lda,
                 double* s, cplx* u, const int* ldu, cplx* vt, const int* ldvt, cplx* work, const int* lwork,
                 double* rwork, int* info, unsigned long jobuLen, unsigned long jobvtLen);
    void zgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                const cplx* alpha, const cplx* a, const int* lda, const cplx* b, const int* ldb,
                const cplx* beta, cplx* c, const int* ldc, unsigned long transaLen, unsigned long transbLen);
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

// Eigenvalues w and right eigenvectors vr (columns) of the n x n matrix a (destroyed).
inline int geev(int n, cplx* a, cplx* w, cplx* vr)
{
    int info = 0;
    const int ld = n > 0 ? n : 1;
    const char jobvl = 'N', jobvr = 'V';
    cplx dummy;
    const int ldvl = 1;
    int lwork = -1;
    cplx query;
    std::vector<double> rwork(static_cast<size_t>(2 * ld));
    zgeev_(&jobvl, &jobvr, &n, a, &ld, w, &dummy, &ldvl, vr, &ld, &query, &lwork, rwork.data(), &info, 1, 1);
    if (info != 0)
        return info;
    lwork = static_cast<int>(query.real());
    if (lwork < 2 * ld)
        lwork = 2 * ld;
    std::vector<cplx> work(static_cast<size_t>(lwork));
    zgeev_(&jobvl, &jobvr, &n, a, &ld, w, &dummy, &ldvl, vr, &ld, work.data(), &lwork, rwork.data(), &info, 1,
           1);
    return info;
}

// Eigenvalues w and right eigenvectors vr of a (destroyed), with balancing (permute and
// scale) and no condition numbers.
inline int geevxBalanced(int n, cplx* a, cplx* w, cplx* vr)
{
    int info = 0;
    const int ld = n > 0 ? n : 1;
    const char balanc = 'B', jobvl = 'N', jobvr = 'V', sense = 'N';
    cplx dummy;
    const int ldvl = 1;
    int ilo = 0, ihi = 0;
    double abnrm = 0;
    std::vector<double> scale(static_cast<size_t>(ld)), rconde(static_cast<size_t>(ld)),
        rcondv(static_cast<size_t>(ld)), rwork(static_cast<size_t>(2 * ld));
    int lwork = -1;
    cplx query;
    zgeevx_(&balanc, &jobvl, &jobvr, &sense, &n, a, &ld, w, &dummy, &ldvl, vr, &ld, &ilo, &ihi, scale.data(),
            &abnrm, rconde.data(), rcondv.data(), &query, &lwork, rwork.data(), &info, 1, 1, 1, 1);
    if (info != 0)
        return info;
    lwork = static_cast<int>(query.real());
    if (lwork < 2 * ld)
        lwork = 2 * ld;
    std::vector<cplx> work(static_cast<size_t>(lwork));
    zgeevx_(&balanc, &jobvl, &jobvr, &sense, &n, a, &ld, w, &dummy, &ldvl, vr, &ld, &ilo, &ihi, scale.data(),
            &abnrm, rconde.data(), rcondv.data(), work.data(), &lwork, rwork.data(), &info, 1, 1, 1, 1);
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
