#pragma once
// Dense numeric vectors and matrices in the classic TNT style.
//
//   TNT::Vector<T>  v(n);     v[i]   0-based,  v(i)    1-based
//   TNT::Matrix<T>  A(m, n);  A[i][j] 0-based (A[i] is a pointer to row i),
//                             A(i, j) 1-based, A(k) 1-based over the row-major storage
//
// Storage is contiguous and row-major. Both classes are value types that own their
// elements; newsize() is virtual so that derived containers can follow a resize.
// Every index is checked: an index out of range is reported through the assertion
// handler (BK_ASSERT) and the access is redirected to a scratch element, so that a bad
// index never touches memory outside the container.
//
// Free functions: +, - (element by element), * on vectors (element by element),
// dot_prod, scaling by a scalar, transpose, matmult / operator* for matrix products
// (matrix * matrix and matrix * vector), mult_element, and LU_factor / LU_solve.

#include "basekit/diag/Assert.h"
#include "basekit/math/AComplex.h"

#include <cmath>
#include <complex>
#include <functional>
#include <ostream>
#include <type_traits>
#include <utility>
#include <vector>

namespace TNT
{

using Subscript = int;

namespace detail
{
// A scratch element handed out by a rejected access. It is reset before every use so
// that a stray read sees a default value.
template <class T> T& ScratchElement()
{
    thread_local T scratch{};
    scratch = T{};
    return scratch;
}

// A scratch row of at least n elements, reset to default values.
template <class T> T* ScratchRow(Subscript n)
{
    thread_local std::vector<T> row;
    const std::size_t want = n > 0 ? static_cast<std::size_t>(n) : 1u;
    row.assign(want, T{});
    return row.data();
}

inline Subscript NonNegative(Subscript n)
{
    if (!BK_ASSERT(n >= 0))
        return 0;
    return n;
}

// Magnitude used to choose LU pivots: |x| rounded to single precision.
template <class T> float PivotMagnitude(const T& x)
{
    using std::abs;
    return static_cast<float>(abs(x));
}

template <class T> bool IsExactZero(const T& x)
{
    return x == T();
}

// r[k] = op(a[k], b[k]) over the elements of a vector or matrix; all default values (in a's
// shape) when the two shapes differ (the caller has reported that).
template <class C, class Op> C ElementWise(const C& a, const C& b, bool sameShape, Op op)
{
    C r(a);
    for (Subscript k = 0; k < r.size(); ++k)
        r.data()[k] = sameShape ? op(a.data()[k], b.data()[k]) : typename C::element_type();
    return r;
}

// Every element of a times s (scalar on the right, or on the left).
template <class C, class S> C Scaled(const C& a, const S& s, bool scalarFirst)
{
    C r(a);
    for (auto& e : r)
        e = scalarFirst ? s * e : e * s;
    return r;
}
} // namespace detail

// ====================================================================================
// Vector
// ====================================================================================
template <class T> class Vector
{
    static_assert(!std::is_same_v<T, bool>, "TNT::Vector<bool> is not supported");

public:
    using size_type = Subscript;
    using value_type = T;
    using element_type = T;
    using pointer = T*;
    using iterator = T*;
    using reference = T&;
    using const_iterator = const T*;
    using const_reference = const T&;

    Vector() = default;
    explicit Vector(Subscript n, const T& value = T()) : m_Data(detail::NonNegative(n), value) {}
    // Copies n elements from values. (A template so that a literal 0 as the second
    // argument means the value zero, not a null pointer.)
    template <class P, class = std::enable_if_t<std::is_same_v<P, const T*> || std::is_same_v<P, T*>>>
    Vector(Subscript n, P values) : m_Data(values ? detail::NonNegative(n) : 0)
    {
        BK_ASSERT(values != nullptr || n == 0);
        for (std::size_t i = 0; i < m_Data.size(); ++i)
            m_Data[i] = values[i];
    }
    Vector(const Vector&) = default;
    Vector(Vector&&) noexcept = default;
    Vector& operator=(const Vector&) = default;
    Vector& operator=(Vector&&) noexcept = default;
    virtual ~Vector() = default;

    // Every element becomes value.
    Vector& operator=(const T& value)
    {
        for (auto& e : m_Data)
            e = value;
        return *this;
    }

    // Resizes to n elements; the contents afterwards are default values (as in the
    // classic interface, a resize does not keep the old elements).
    virtual Vector& newsize(Subscript n)
    {
        m_Data.assign(detail::NonNegative(n), T());
        return *this;
    }

    Subscript lbound() const { return 1; }
    Subscript dim() const { return static_cast<Subscript>(m_Data.size()); }
    Subscript size() const { return static_cast<Subscript>(m_Data.size()); }
    bool empty() const { return m_Data.empty(); }

    iterator begin() { return m_Data.data(); }
    iterator end() { return m_Data.data() + m_Data.size(); }
    const_iterator begin() const { return m_Data.data(); }
    const_iterator end() const { return m_Data.data() + m_Data.size(); }
    T* data() { return m_Data.data(); }
    const T* data() const { return m_Data.data(); }

    // 0-based access.
    reference operator[](Subscript i)
    {
        if (!BK_ASSERT(i >= 0 && i < size()))
            return detail::ScratchElement<T>();
        return m_Data[static_cast<std::size_t>(i)];
    }
    const_reference operator[](Subscript i) const
    {
        if (!BK_ASSERT(i >= 0 && i < size()))
            return detail::ScratchElement<T>();
        return m_Data[static_cast<std::size_t>(i)];
    }

    // 1-based access.
    reference operator()(Subscript i)
    {
        if (!BK_ASSERT(i >= 1 && i <= size()))
            return detail::ScratchElement<T>();
        return m_Data[static_cast<std::size_t>(i - 1)];
    }
    const_reference operator()(Subscript i) const
    {
        if (!BK_ASSERT(i >= 1 && i <= size()))
            return detail::ScratchElement<T>();
        return m_Data[static_cast<std::size_t>(i - 1)];
    }

    friend bool operator==(const Vector& a, const Vector& b) { return a.m_Data == b.m_Data; }
    friend bool operator!=(const Vector& a, const Vector& b) { return !(a == b); }

private:
    std::vector<T> m_Data;
};

// ====================================================================================
// Matrix
// ====================================================================================
template <class T> class Matrix
{
public:
    using size_type = Subscript;
    using value_type = T;
    using element_type = T;
    using pointer = T*;
    using iterator = T*;
    using reference = T&;
    using const_iterator = const T*;
    using const_reference = const T&;

    Matrix() = default;
    Matrix(Subscript rows, Subscript cols, const T& value = T()) { Allocate(rows, cols, value); }
    // Fills row by row from values (rows * cols elements).
    template <class P, class = std::enable_if_t<std::is_same_v<P, const T*> || std::is_same_v<P, T*>>>
    Matrix(Subscript rows, Subscript cols, P values)
    {
        Allocate(rows, cols, T());
        if (!BK_ASSERT(values != nullptr || m_Data.empty()))
            return;
        for (std::size_t k = 0; k < m_Data.size(); ++k)
            m_Data[k] = values[k];
    }
    Matrix(const Matrix& o) : m_Rows(o.m_Rows), m_Cols(o.m_Cols), m_Data(o.m_Data) { BuildRows(); }
    Matrix(Matrix&& o) noexcept
        : m_Rows(std::exchange(o.m_Rows, 0)), m_Cols(std::exchange(o.m_Cols, 0)), m_Data(std::move(o.m_Data)),
          m_RowPtr(std::move(o.m_RowPtr))
    {
        o.m_Data.clear();
        o.m_RowPtr.clear();
    }
    Matrix& operator=(const Matrix& o)
    {
        if (this != &o)
        {
            m_Rows = o.m_Rows;
            m_Cols = o.m_Cols;
            m_Data = o.m_Data;
            BuildRows();
        }
        return *this;
    }
    Matrix& operator=(Matrix&& o) noexcept
    {
        if (this != &o)
        {
            m_Rows = std::exchange(o.m_Rows, 0);
            m_Cols = std::exchange(o.m_Cols, 0);
            m_Data = std::move(o.m_Data);
            m_RowPtr = std::move(o.m_RowPtr);
            o.m_Data.clear();
            o.m_RowPtr.clear();
        }
        return *this;
    }
    virtual ~Matrix() = default;

    // Every element becomes value.
    Matrix& operator=(const T& value)
    {
        for (auto& e : m_Data)
            e = value;
        return *this;
    }

    // Resizes to rows x cols; the contents afterwards are default values.
    virtual Matrix& newsize(Subscript rows, Subscript cols)
    {
        Allocate(rows, cols, T());
        return *this;
    }

    Subscript lbound() const { return 1; }
    Subscript num_rows() const { return m_Rows; }
    Subscript num_cols() const { return m_Cols; }
    // dim(1) is the number of rows, dim(2) the number of columns.
    Subscript dim(Subscript d) const
    {
        if (!BK_ASSERT(d == 1 || d == 2))
            return 0;
        return d == 1 ? m_Rows : m_Cols;
    }
    // Number of elements.
    Subscript size() const { return static_cast<Subscript>(m_Data.size()); }
    bool empty() const { return m_Data.empty(); }

    iterator begin() { return m_Data.data(); }
    iterator end() { return m_Data.data() + m_Data.size(); }
    const_iterator begin() const { return m_Data.data(); }
    const_iterator end() const { return m_Data.data() + m_Data.size(); }
    T* data() { return m_Data.data(); }
    const T* data() const { return m_Data.data(); }

    // Row pointers (null for a matrix without rows).
    operator T**() { return m_RowPtr.empty() ? nullptr : m_RowPtr.data(); }
    operator const T* const*() const { return m_RowPtr.empty() ? nullptr : m_RowPtr.data(); }
    T** row_pointers() { return m_RowPtr.empty() ? nullptr : m_RowPtr.data(); }

    // 0-based row access: A[i][j]. (A template over the index type, so that no index
    // type makes the built-in subscript of the row-pointer conversion a rival.)
    template <class I, class = std::enable_if_t<std::is_integral_v<I>>> T* operator[](I i)
    {
        if (!BK_ASSERT_MSG(RowInRange(i), "i >= 0 && i < num_rows()"))
            return detail::ScratchRow<T>(m_Cols);
        return m_RowPtr[static_cast<std::size_t>(i)];
    }
    template <class I, class = std::enable_if_t<std::is_integral_v<I>>> const T* operator[](I i) const
    {
        if (!BK_ASSERT_MSG(RowInRange(i), "i >= 0 && i < num_rows()"))
            return detail::ScratchRow<T>(m_Cols);
        return m_RowPtr[static_cast<std::size_t>(i)];
    }

    // 1-based element access.
    reference operator()(Subscript i, Subscript j)
    {
        if (!BK_ASSERT(i >= 1 && i <= m_Rows && j >= 1 && j <= m_Cols))
            return detail::ScratchElement<T>();
        return m_Data[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m_Cols) + (j - 1)];
    }
    const_reference operator()(Subscript i, Subscript j) const
    {
        if (!BK_ASSERT(i >= 1 && i <= m_Rows && j >= 1 && j <= m_Cols))
            return detail::ScratchElement<T>();
        return m_Data[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m_Cols) + (j - 1)];
    }
    // 1-based access to the row-major storage.
    reference operator()(Subscript k)
    {
        if (!BK_ASSERT(k >= 1 && k <= size()))
            return detail::ScratchElement<T>();
        return m_Data[static_cast<std::size_t>(k - 1)];
    }
    const_reference operator()(Subscript k) const
    {
        if (!BK_ASSERT(k >= 1 && k <= size()))
            return detail::ScratchElement<T>();
        return m_Data[static_cast<std::size_t>(k - 1)];
    }

    friend bool operator==(const Matrix& a, const Matrix& b)
    {
        return a.m_Rows == b.m_Rows && a.m_Cols == b.m_Cols && a.m_Data == b.m_Data;
    }
    friend bool operator!=(const Matrix& a, const Matrix& b) { return !(a == b); }

private:
    template <class I> bool RowInRange(I i) const
    {
        if constexpr (std::is_signed_v<I>)
            return i >= 0 && static_cast<long long>(i) < m_Rows;
        else
            return static_cast<unsigned long long>(i) < static_cast<unsigned long long>(m_Rows);
    }
    void Allocate(Subscript rows, Subscript cols, const T& value)
    {
        rows = detail::NonNegative(rows);
        cols = detail::NonNegative(cols);
        // A matrix with no rows or no columns has no elements; the other count is kept
        // so that callers can still see the intended shape (e.g. 0 x n).
        m_Rows = rows;
        m_Cols = cols;
        m_Data.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), value);
        BuildRows();
    }
    void BuildRows()
    {
        m_RowPtr.assign(static_cast<std::size_t>(m_Rows), nullptr);
        for (Subscript i = 0; i < m_Rows; ++i)
            m_RowPtr[static_cast<std::size_t>(i)] = m_Data.data() + static_cast<std::size_t>(i) * m_Cols;
    }

    Subscript m_Rows = 0;
    Subscript m_Cols = 0;
    std::vector<T> m_Data;
    std::vector<T*> m_RowPtr;
};

// ====================================================================================
// Vector operations
// ====================================================================================
template <class T> Vector<T> operator+(const Vector<T>& a, const Vector<T>& b)
{
    return detail::ElementWise(a, b, BK_ASSERT(a.dim() == b.dim()), std::plus<>());
}

template <class T> Vector<T> operator-(const Vector<T>& a, const Vector<T>& b)
{
    return detail::ElementWise(a, b, BK_ASSERT(a.dim() == b.dim()), std::minus<>());
}

// Element-by-element product.
template <class T> Vector<T> operator*(const Vector<T>& a, const Vector<T>& b)
{
    return detail::ElementWise(a, b, BK_ASSERT(a.dim() == b.dim()), std::multiplies<>());
}

template <class T> Vector<T> operator*(const Vector<T>& a, const typename Vector<T>::element_type& s)
{
    return detail::Scaled(a, s, false);
}

template <class T> Vector<T> operator*(const typename Vector<T>::element_type& s, const Vector<T>& a)
{
    return detail::Scaled(a, s, true);
}

// Sum of a[i] * b[i] (no conjugation).
template <class T> T dot_prod(const Vector<T>& a, const Vector<T>& b)
{
    T sum = T();
    if (!BK_ASSERT(a.dim() == b.dim()))
        return sum;
    for (Subscript i = 0; i < a.dim(); ++i)
        sum += a.data()[i] * b.data()[i];
    return sum;
}

template <class T> std::ostream& operator<<(std::ostream& os, const Vector<T>& v)
{
    os << v.dim() << "\n";
    for (const auto& e : v)
        os << e << "\n";
    return os;
}

// ====================================================================================
// Matrix operations
// ====================================================================================
template <class T> Matrix<T> operator+(const Matrix<T>& a, const Matrix<T>& b)
{
    return detail::ElementWise(a, b, BK_ASSERT(a.num_rows() == b.num_rows() && a.num_cols() == b.num_cols()),
                               std::plus<>());
}

template <class T> Matrix<T> operator-(const Matrix<T>& a, const Matrix<T>& b)
{
    return detail::ElementWise(a, b, BK_ASSERT(a.num_rows() == b.num_rows() && a.num_cols() == b.num_cols()),
                               std::minus<>());
}

// Element-by-element product.
template <class T> Matrix<T> mult_element(const Matrix<T>& a, const Matrix<T>& b)
{
    return detail::ElementWise(a, b, BK_ASSERT(a.num_rows() == b.num_rows() && a.num_cols() == b.num_cols()),
                               std::multiplies<>());
}

template <class T> Matrix<T> operator*(const Matrix<T>& a, const typename Matrix<T>::element_type& s)
{
    return detail::Scaled(a, s, false);
}

template <class T> Matrix<T> operator*(const typename Matrix<T>::element_type& s, const Matrix<T>& a)
{
    return detail::Scaled(a, s, true);
}

// Plain transpose (no conjugation).
template <class T> Matrix<T> transpose(const Matrix<T>& a)
{
    Matrix<T> r(a.num_cols(), a.num_rows());
    for (Subscript i = 0; i < a.num_rows(); ++i)
        for (Subscript j = 0; j < a.num_cols(); ++j)
            r.data()[static_cast<std::size_t>(j) * a.num_rows() + i] =
                a.data()[static_cast<std::size_t>(i) * a.num_cols() + j];
    return r;
}

// Matrix product a * b (a: m x n, b: n x p -> m x p). A shape mismatch is reported and
// gives an m x p zero matrix.
template <class T> Matrix<T> matmult(const Matrix<T>& a, const Matrix<T>& b)
{
    const Subscript m = a.num_rows(), n = a.num_cols(), p = b.num_cols();
    Matrix<T> r(m, p);
    if (!BK_ASSERT(n == b.num_rows()))
        return r;
    for (Subscript i = 0; i < m; ++i)
    {
        const T* ai = a.data() + static_cast<std::size_t>(i) * n;
        T* ri = r.data() + static_cast<std::size_t>(i) * p;
        for (Subscript k = 0; k < n; ++k)
        {
            const T aik = ai[k];
            const T* bk = b.data() + static_cast<std::size_t>(k) * p;
            for (Subscript j = 0; j < p; ++j)
                ri[j] += aik * bk[j];
        }
    }
    return r;
}

template <class T> Matrix<T> operator*(const Matrix<T>& a, const Matrix<T>& b)
{
    return matmult(a, b);
}

// Matrix-vector product a * x (a: m x n, x: n -> m).
template <class T> Vector<T> matmult(const Matrix<T>& a, const Vector<T>& x)
{
    const Subscript m = a.num_rows(), n = a.num_cols();
    Vector<T> r(m);
    if (!BK_ASSERT(n == x.dim()))
        return r;
    for (Subscript i = 0; i < m; ++i)
    {
        const T* ai = a.data() + static_cast<std::size_t>(i) * n;
        T sum = T();
        for (Subscript j = 0; j < n; ++j)
            sum += ai[j] * x.data()[j];
        r.data()[i] = sum;
    }
    return r;
}

template <class T> Vector<T> operator*(const Matrix<T>& a, const Vector<T>& x)
{
    return matmult(a, x);
}

template <class T> std::ostream& operator<<(std::ostream& os, const Matrix<T>& a)
{
    os << a.num_rows() << " " << a.num_cols() << "\n";
    for (Subscript i = 0; i < a.num_rows(); ++i)
    {
        for (Subscript j = 0; j < a.num_cols(); ++j)
            os << a.data()[static_cast<std::size_t>(i) * a.num_cols() + j] << " ";
        os << "\n";
    }
    return os;
}

// ====================================================================================
// LU factorisation with partial pivoting
// ====================================================================================
//
// LU_factor(A, indx): factorises the m x n matrix A in place, A = P L U, with L unit
// lower triangular (stored below the diagonal) and U upper triangular (on and above
// it). For column j the pivot is the row at or below the diagonal whose element has
// the largest magnitude, magnitudes being compared after rounding to single precision
// and the first such row winning ties; indx(j) receives that row (1-based, as in the
// classic interface) and the two rows are exchanged. indx is resized to m when needed.
// Returns 0 on success and 1 when a pivot is exactly zero (singular matrix); the
// factorisation stops there and A is left partly factorised. An empty matrix gives 0.
template <class T> int LU_factor(Matrix<T>& A, Vector<Subscript>& indx)
{
    const Subscript M = A.num_rows();
    const Subscript N = A.num_cols();
    if (M == 0 || N == 0)
        return 0;
    if (indx.dim() != M)
        indx.newsize(M);

    T* a = A.data();
    auto at = [a, N](Subscript i, Subscript j) -> T& { return a[static_cast<std::size_t>(i) * N + j]; };

    const Subscript minMN = M < N ? M : N;
    for (Subscript j = 0; j < minMN; ++j)
    {
        Subscript jp = j;
        float best = detail::PivotMagnitude(at(j, j));
        for (Subscript i = j + 1; i < M; ++i)
        {
            const float mag = detail::PivotMagnitude(at(i, j));
            if (mag > best)
            {
                jp = i;
                best = mag;
            }
        }
        indx.data()[j] = jp + 1;

        if (detail::IsExactZero(at(jp, j)))
            return 1;

        if (jp != j)
            for (Subscript k = 0; k < N; ++k)
                std::swap(at(j, k), at(jp, k));

        if (j + 1 < M)
        {
            const T recp = T(1) / at(j, j);
            for (Subscript k = j + 1; k < M; ++k)
                at(k, j) = at(k, j) * recp;
        }

        if (j + 1 < minMN)
        {
            // Rank-1 update of the trailing block A(j+1:M, j+1:N).
            for (Subscript ii = j + 1; ii < M; ++ii)
            {
                const T lij = at(ii, j);
                for (Subscript jj = j + 1; jj < N; ++jj)
                    at(ii, jj) -= lij * at(j, jj);
            }
        }
    }
    return 0;
}

// LU_solve(A, indx, b): solves A x = b with the factors and row exchanges that
// LU_factor left in A and indx; b is overwritten by x. A must be square with b's
// length and indx must hold valid row numbers. Returns 0 on success and 1 when the
// shapes do not fit (reported as an assertion) or a diagonal element of U is exactly
// zero; b is then unspecified.
template <class T> int LU_solve(const Matrix<T>& A, const Vector<Subscript>& indx, Vector<T>& b)
{
    const Subscript n = b.dim();
    if (!BK_ASSERT(A.num_rows() == n && A.num_cols() == n && indx.dim() >= n))
        return 1;
    const T* a = A.data();
    auto at = [a, n](Subscript i, Subscript j) -> const T& { return a[static_cast<std::size_t>(i) * n + j]; };
    T* x = b.data();

    // Row exchanges and forward substitution with the unit lower factor.
    for (Subscript i = 0; i < n; ++i)
    {
        const Subscript ip = indx.data()[i] - 1;
        if (!BK_ASSERT(ip >= i && ip < n))
            return 1;
        T sum = x[ip];
        x[ip] = x[i];
        for (Subscript j = 0; j < i; ++j)
            sum -= at(i, j) * x[j];
        x[i] = sum;
    }
    // Back substitution with the upper factor.
    for (Subscript i = n - 1; i >= 0; --i)
    {
        T sum = x[i];
        for (Subscript j = i + 1; j < n; ++j)
            sum -= at(i, j) * x[j];
        if (detail::IsExactZero(at(i, i)))
            return 1;
        x[i] = sum / at(i, i);
    }
    return 0;
}

// Convenience: solves A x = b for a square A without touching A; returns the status of
// LU_factor (1: singular) or LU_solve. x receives the solution on success.
template <class T> int LU_solve_system(const Matrix<T>& A, const Vector<T>& b, Vector<T>& x)
{
    Matrix<T> lu(A);
    Vector<Subscript> indx;
    if (lu.num_rows() != lu.num_cols())
        return 1;
    if (int rc = LU_factor(lu, indx); rc != 0)
        return rc;
    x = b;
    return LU_solve(lu, indx, x);
}

} // namespace TNT
