#include "sparamlib/EigenDecomposition.h"

#include "sparamlib/Lapack.h"

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
namespace lp = sparam::lapack;

// The LAPACK routines of one precision family behind one name.
template <class T> struct Chain;

#define QX_COMPLEX_CHAIN(T, R, P)                                                                            \
    template <> struct Chain<T>                                                                              \
    {                                                                                                        \
        using Real = R;                                                                                      \
        static void gebal(char job, int n, T* a, int& ilo, int& ihi, R* scale, int& info)                    \
        {                                                                                                    \
            lp::P##gebal_(&job, &n, a, &n, &ilo, &ihi, scale, &info, 1);                                     \
        }                                                                                                    \
        static void gehrd(int n, int ilo, int ihi, T* a, T* tau, T* work, int lwork, int& info)              \
        {                                                                                                    \
            lp::P##gehrd_(&n, &ilo, &ihi, a, &n, tau, work, &lwork, &info);                                  \
        }                                                                                                    \
        static void unghr(int n, int ilo, int ihi, T* a, const T* tau, T* work, int lwork, int& info)        \
        {                                                                                                    \
            lp::P##unghr_(&n, &ilo, &ihi, a, &n, tau, work, &lwork, &info);                                  \
        }                                                                                                    \
        static void hseqr(char job, char compz, int n, int ilo, int ihi, T* h, T* w, T* z, T* work,          \
                          int lwork, int& info)                                                              \
        {                                                                                                    \
            lp::P##hseqr_(&job, &compz, &n, &ilo, &ihi, h, &n, w, z, &n, work, &lwork, &info, 1, 1);         \
        }                                                                                                    \
        static void trevc(int n, T* t, T* vl, T* vr, T* work, R* rwork, int& info)                           \
        {                                                                                                    \
            const char side = 'R', howmny = 'B';                                                             \
            std::vector<int> select(static_cast<size_t>(n), 1);                                              \
            int m = 0;                                                                                       \
            lp::P##trevc_(&side, &howmny, select.data(), &n, t, &n, vl, &n, vr, &n, &n, &m, work, rwork,     \
                          &info, 1, 1);                                                                      \
        }                                                                                                    \
        static void gebak(char job, int n, int ilo, int ihi, const R* scale, T* v, int& info)                \
        {                                                                                                    \
            const char side = 'R';                                                                           \
            lp::P##gebak_(&job, &side, &n, &ilo, &ihi, scale, &n, v, &n, &info, 1, 1);                       \
        }                                                                                                    \
    };
QX_COMPLEX_CHAIN(std::complex<double>, double, z)
QX_COMPLEX_CHAIN(std::complex<float>, float, c)
#undef QX_COMPLEX_CHAIN

#define QX_REAL_CHAIN(T, P)                                                                                  \
    template <> struct Chain<T>                                                                              \
    {                                                                                                        \
        static void gebal(char job, int n, T* a, int& ilo, int& ihi, T* scale, int& info)                    \
        {                                                                                                    \
            lp::P##gebal_(&job, &n, a, &n, &ilo, &ihi, scale, &info, 1);                                     \
        }                                                                                                    \
        static void gehrd(int n, int ilo, int ihi, T* a, T* tau, T* work, int lwork, int& info)              \
        {                                                                                                    \
            lp::P##gehrd_(&n, &ilo, &ihi, a, &n, tau, work, &lwork, &info);                                  \
        }                                                                                                    \
        static void unghr(int n, int ilo, int ihi, T* a, const T* tau, T* work, int lwork, int& info)        \
        {                                                                                                    \
            lp::P##orghr_(&n, &ilo, &ihi, a, &n, tau, work, &lwork, &info);                                  \
        }                                                                                                    \
        static void hseqr(char job, char compz, int n, int ilo, int ihi, T* h, T* wr, T* wi, T* z, T* work,  \
                          int lwork, int& info)                                                              \
        {                                                                                                    \
            lp::P##hseqr_(&job, &compz, &n, &ilo, &ihi, h, &n, wr, wi, z, &n, work, &lwork, &info, 1, 1);    \
        }                                                                                                    \
        static void trevc(int n, const T* t, T* vl, T* vr, T* work, int& info)                               \
        {                                                                                                    \
            const char side = 'R', howmny = 'B';                                                             \
            std::vector<int> select(static_cast<size_t>(n), 1);                                              \
            int m = 0;                                                                                       \
            lp::P##trevc_(&side, &howmny, select.data(), &n, t, &n, vl, &n, vr, &n, &n, &m, work, &info, 1,  \
                          1);                                                                                \
        }                                                                                                    \
        static void gebak(char job, int n, int ilo, int ihi, const T* scale, T* v, int& info)                \
        {                                                                                                    \
            const char side = 'R';                                                                           \
            lp::P##gebak_(&job, &side, &n, &ilo, &ihi, scale, &n, v, &n, &info, 1, 1);                       \
        }                                                                                                    \
    };
QX_REAL_CHAIN(double, d)
QX_REAL_CHAIN(float, s)
#undef QX_REAL_CHAIN

template <class E> bool IsFinite(const E& e)
{
    if constexpr (std::is_floating_point_v<E>)
        return std::isfinite(e);
    else
        return std::isfinite(e.re) && std::isfinite(e.im);
}

// Square, non-empty and finite (LAPACK's iterations are not defined on NaN or infinity).
template <class E> bool Usable(const TNT::Matrix<E>& A)
{
    if (A.num_rows() <= 0 || A.num_cols() != A.num_rows())
        return false;
    for (const E& e : A)
        if (!IsFinite(e))
            return false;
    return true;
}

// Row-major TNT element type -> column-major LAPACK array (and back).
template <class L, class E> std::vector<L> ToColumns(const TNT::Matrix<E>& A)
{
    const int n = A.num_rows();
    std::vector<L> a(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            if constexpr (std::is_floating_point_v<E>)
                a[static_cast<size_t>(j) * n + i] = A[i][j];
            else
                a[static_cast<size_t>(j) * n + i] = L(A[i][j].re, A[i][j].im);
        }
    return a;
}

// Entries of H below the first sub-diagonal hold the Hessenberg reflectors: cleared for the
// Schur iteration.
template <class L> void ClearBelowSubdiagonal(int n, std::vector<L>& h)
{
    for (int j = 0; j < n; ++j)
        for (int i = j + 2; i < n; ++i)
            h[static_cast<size_t>(j) * n + i] = L(0);
}

template <class R> AComplex<R> DivideByNorm(const AComplex<R>& z, R norm)
{
    if (norm == R(0))
        return AComplex<R>(std::numeric_limits<R>::max(), std::numeric_limits<R>::max());
    return AComplex<R>(z.re / norm, z.im / norm);
}

template <class R> void NormaliseColumn(TNT::Matrix<AComplex<R>>& V, int c)
{
    const int n = V.num_rows();
    R s = 0;
    for (int i = 0; i < n; ++i)
        s += V[i][c].re * V[i][c].re + V[i][c].im * V[i][c].im;
    const R norm = std::sqrt(s);
    for (int i = 0; i < n; ++i)
        V[i][c] = DivideByNorm(V[i][c], norm);
}

// Columns of nearly equal eigenvalues made orthogonal, each projection removed in turn.
template <class R> void Orthogonalise(const TNT::Vector<AComplex<R>>& w, TNT::Matrix<AComplex<R>>& V)
{
    constexpr double kEqual = 1e-14;
    const int n = V.num_rows();
    for (int c = 0; c < n; ++c)
        for (int k = c + 1; k < n; ++k)
        {
            const double dr = static_cast<double>(w[k].re) - w[c].re,
                         di = static_cast<double>(w[k].im) - w[c].im;
            if (std::hypot(dr, di) >= kEqual)
                continue;
            std::complex<double> p(0.0, 0.0);
            for (int i = 0; i < n; ++i)
                p += std::conj(std::complex<double>(V[i][c].re, V[i][c].im)) *
                     std::complex<double>(V[i][k].re, V[i][k].im);
            if (std::abs(p) < kEqual)
                continue;
            for (int i = 0; i < n; ++i)
            {
                const std::complex<double> v = std::complex<double>(V[i][k].re, V[i][k].im) -
                                               p * std::complex<double>(V[i][c].re, V[i][c].im);
                V[i][k] = AComplex<R>(static_cast<R>(v.real()), static_cast<R>(v.imag()));
            }
            NormaliseColumn(V, k);
        }
}

template <class R>
bool ComplexDecomposition(const TNT::Matrix<AComplex<R>>& A, TNT::Vector<AComplex<R>>& values,
                          TNT::Matrix<AComplex<R>>& vectors, bool wantVectors, bool balance,
                          bool orthogonalise)
{
    using L = std::complex<R>;
    using C = Chain<L>;
    if (!Usable(A))
        return false;
    const int n = A.num_rows();
    const size_t nn = static_cast<size_t>(n) * n;
    std::vector<L> a = ToColumns<L>(A);
    std::vector<R> scale(static_cast<size_t>(n), R(0));
    const char job = balance ? 'B' : 'N';
    int ilo = 1, ihi = n, info = 0;
    C::gebal(job, n, a.data(), ilo, ihi, scale.data(), info);
    if (info != 0)
        return false;
    const int lwork = 32 * n;
    std::vector<L> work(static_cast<size_t>(lwork), L(0)), tau(static_cast<size_t>(n > 1 ? n - 1 : 1), L(0));
    C::gehrd(n, ilo, ihi, a.data(), tau.data(), work.data(), lwork, info);
    if (info != 0)
        return false;
    std::vector<L> h(a);
    ClearBelowSubdiagonal(n, h);
    C::unghr(n, ilo, ihi, a.data(), tau.data(), work.data(), lwork, info);
    if (info != 0)
        return false;
    std::vector<L> w(static_cast<size_t>(n), L(0));
    C::hseqr(wantVectors ? 'S' : 'E', wantVectors ? 'V' : 'N', n, ilo, ihi, h.data(), w.data(), a.data(),
             work.data(), lwork, info);
    if (info != 0)
        return false;
    TNT::Vector<AComplex<R>> lambda(n);
    for (int i = 0; i < n; ++i)
        lambda[i] = AComplex<R>(w[static_cast<size_t>(i)]);
    if (!wantVectors)
    {
        values = lambda;
        return true;
    }
    std::vector<L> vl(nn, L(0));
    std::vector<R> rwork(static_cast<size_t>(n), R(0));
    C::trevc(n, h.data(), vl.data(), a.data(), work.data(), rwork.data(), info);
    if (info != 0)
        return false;
    C::gebak(job, n, ilo, ihi, scale.data(), a.data(), info);
    if (info != 0)
        return false;
    TNT::Matrix<AComplex<R>> V(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            V[i][j] = AComplex<R>(a[static_cast<size_t>(j) * n + i]);
    for (int j = 0; j < n; ++j)
        NormaliseColumn(V, j);
    if (orthogonalise)
        Orthogonalise(lambda, V);
    values = lambda;
    vectors = V;
    return true;
}

template <class R>
bool RealDecomposition(const TNT::Matrix<R>& A, TNT::Vector<AComplex<R>>& values, TNT::Matrix<R>& vectors,
                       bool wantVectors, bool balance)
{
    using C = Chain<R>;
    if (!Usable(A))
        return false;
    const int n = A.num_rows();
    const size_t nn = static_cast<size_t>(n) * n;
    std::vector<R> a = ToColumns<R>(A);
    std::vector<R> scale(static_cast<size_t>(n), R(0));
    const char job = balance ? 'B' : 'N';
    int ilo = 1, ihi = n, info = 0;
    C::gebal(job, n, a.data(), ilo, ihi, scale.data(), info);
    if (info != 0)
        return false;
    const int lwork = 32 * n;
    std::vector<R> work(static_cast<size_t>(lwork), R(0)), tau(static_cast<size_t>(n > 1 ? n - 1 : 1), R(0));
    C::gehrd(n, ilo, ihi, a.data(), tau.data(), work.data(), lwork, info);
    if (info != 0)
        return false;
    std::vector<R> h(a);
    ClearBelowSubdiagonal(n, h);
    C::unghr(n, ilo, ihi, a.data(), tau.data(), work.data(), lwork, info);
    if (info != 0)
        return false;
    std::vector<R> wr(static_cast<size_t>(n), R(0)), wi(static_cast<size_t>(n), R(0));
    C::hseqr(wantVectors ? 'S' : 'E', wantVectors ? 'V' : 'N', n, ilo, ihi, h.data(), wr.data(), wi.data(),
             a.data(), work.data(), lwork, info);
    if (info != 0)
        return false;
    TNT::Vector<AComplex<R>> lambda(n);
    for (int i = 0; i < n; ++i)
        lambda[i] = AComplex<R>(wr[static_cast<size_t>(i)], wi[static_cast<size_t>(i)]);
    if (!wantVectors)
    {
        values = lambda;
        return true;
    }
    std::vector<R> vl(nn, R(0));
    C::trevc(n, h.data(), vl.data(), a.data(), work.data(), info);
    if (info != 0)
        return false;
    C::gebak(job, n, ilo, ihi, scale.data(), a.data(), info);
    if (info != 0)
        return false;
    TNT::Matrix<R> V(n, n);
    for (int j = 0; j < n; ++j)
    {
        R s = 0;
        for (int i = 0; i < n; ++i)
            s += a[static_cast<size_t>(j) * n + i] * a[static_cast<size_t>(j) * n + i];
        const R norm = std::sqrt(s);
        for (int i = 0; i < n; ++i)
            V[i][j] = a[static_cast<size_t>(j) * n + i] / norm;
    }
    values = lambda;
    vectors = V;
    return true;
}
} // namespace

bool ComputeEigenDecomposition(const TNT::Matrix<AComplex<double>>& A, TNT::Vector<AComplex<double>>& values,
                               TNT::Matrix<AComplex<double>>& vectors, bool wantVectors, bool balance,
                               bool orthogonalise)
{
    return ComplexDecomposition(A, values, vectors, wantVectors, balance, orthogonalise);
}

bool ComputeEigenDecomposition(const TNT::Matrix<AComplex<float>>& A, TNT::Vector<AComplex<float>>& values,
                               TNT::Matrix<AComplex<float>>& vectors, bool wantVectors, bool balance,
                               bool orthogonalise)
{
    return ComplexDecomposition(A, values, vectors, wantVectors, balance, orthogonalise);
}

bool ComputeEigenDecomposition(const TNT::Matrix<double>& A, TNT::Vector<AComplex<double>>& values,
                               TNT::Matrix<double>& vectors, bool wantVectors, bool balance)
{
    return RealDecomposition(A, values, vectors, wantVectors, balance);
}

bool ComputeEigenDecomposition(const TNT::Matrix<float>& A, TNT::Vector<AComplex<float>>& values,
                               TNT::Matrix<float>& vectors, bool wantVectors, bool balance)
{
    return RealDecomposition(A, values, vectors, wantVectors, balance);
}
