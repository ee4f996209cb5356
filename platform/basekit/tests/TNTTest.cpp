#include "basekit/math/TNT.h"

#include "basekit/diag/Assert.h"
#include "basekit/math/AComplex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TNT::Matrix;
using TNT::Subscript;
using TNT::Vector;

Matrix<double> Make(Subscript m, Subscript n, std::initializer_list<double> values)
{
    Matrix<double> a(m, n);
    Subscript k = 0;
    for (double v : values)
        a.data()[k++] = v;
    return a;
}

TEST(TNTTest, ZeroBasedAndOneBasedIndexingAgree)
{
    Matrix<double> a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(a.num_rows(), 2);
    EXPECT_EQ(a.num_cols(), 3);
    EXPECT_EQ(a.dim(1), 2);
    EXPECT_EQ(a.dim(2), 3);
    EXPECT_EQ(a.size(), 6);
    for (Subscript i = 0; i < 2; ++i)
        for (Subscript j = 0; j < 3; ++j)
        {
            EXPECT_EQ(a[i][j], 3 * i + j + 1);
            EXPECT_EQ(&a(i + 1, j + 1), &a[i][j]);
        }
    EXPECT_EQ(a(4), 4.0); // 1-based over the row-major storage

    double** rows = a;
    rows[1][2] = 60.0;
    EXPECT_EQ(a(2, 3), 60.0);

    Vector<double> v(3, 7.0);
    v[0] = 1.0;
    v(3) = 3.0;
    EXPECT_EQ(v.dim(), 3);
    EXPECT_EQ(v(1), 1.0);
    EXPECT_EQ(v[1], 7.0);
    EXPECT_EQ(v[2], 3.0);

    // A resize keeps nothing; copies are deep.
    Matrix<double> b(a);
    b[0][0] = -1.0;
    EXPECT_EQ(a[0][0], 1.0);
    b.newsize(1, 2);
    EXPECT_EQ(b.num_rows(), 1);
    EXPECT_EQ(b[0][1], 0.0);
}

TEST(TNTTest, OutOfRangeAccessIsReportedAndHarmless)
{
    Vector<int> v(2, 5);
    Matrix<double> a(2, 2, 1.0);
    diag::AssertionCapture capture;
    v[2] = 99;
    v(0) = 99;
    a[2][1] = 99.0;
    a(0, 1) = 99.0;
    a(1, 3) = 99.0;
    const Matrix<double>& ca = a;
    EXPECT_EQ(ca(3, 3), 0.0);
    EXPECT_EQ(capture.Failures().size(), 6u);
    EXPECT_TRUE(capture.Contains("i >= 0 && i < size()"));
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 5);
    for (double e : a)
        EXPECT_EQ(e, 1.0);
}

TEST(TNTTest, TransposeAndProducts)
{
    const Matrix<double> a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix<double> at = transpose(a);
    ASSERT_EQ(at.num_rows(), 3);
    ASSERT_EQ(at.num_cols(), 2);
    EXPECT_EQ(at[2][0], 3.0);
    EXPECT_EQ(at[0][1], 4.0);

    const Matrix<double> p = a * at;
    EXPECT_EQ(p, Make(2, 2, {14, 32, 32, 77}));

    Vector<double> x(3);
    x[0] = 1;
    x[1] = 0;
    x[2] = -1;
    const Vector<double> y = a * x;
    ASSERT_EQ(y.dim(), 2);
    EXPECT_EQ(y[0], -2.0);
    EXPECT_EQ(y[1], -2.0);

    EXPECT_EQ(a + a, a * 2.0);
    EXPECT_EQ(a - a, Matrix<double>(2, 3));
    EXPECT_EQ(mult_element(a, a)[1][2], 36.0);
    EXPECT_EQ(dot_prod(x, x), 2.0);

    // Complex entries: transpose does not conjugate.
    Matrix<AComplex<double>> c(1, 2);
    c[0][1] = AComplex<double>(1.0, 2.0);
    EXPECT_EQ(transpose(c)[1][0], AComplex<double>(1.0, 2.0));

    diag::AssertionCapture capture;
    const Matrix<double> bad = a * a; // 2x3 times 2x3
    EXPECT_TRUE(capture.Contains("n == b.num_rows()"));
    EXPECT_EQ(bad, Matrix<double>(2, 3));
}

// Solves A x = b for a copy of A; returns the factor status, then the solve status.
std::pair<int, int> Solve(Matrix<double> a, Vector<double>& b)
{
    Vector<Subscript> indx;
    const int f = TNT::LU_factor(a, indx);
    if (f != 0)
        return {f, -1};
    return {f, TNT::LU_solve(a, indx, b)};
}

TEST(TNTTest, LUSolvesWithPartialPivoting)
{
    // The zero in the corner needs a row exchange.
    const Matrix<double> a = Make(3, 3, {0, 2, 1, 1, 1, 1, 2, 1, 3});
    Vector<double> b(3);
    b[0] = 7; // x = (1, 2, 3)
    b[1] = 6;
    b[2] = 13;
    ASSERT_EQ(Solve(a, b), std::make_pair(0, 0));
    EXPECT_NEAR(b[0], 1.0, 1e-14);
    EXPECT_NEAR(b[1], 2.0, 1e-14);
    EXPECT_NEAR(b[2], 3.0, 1e-14);

    Matrix<double> lu(a);
    Vector<Subscript> indx;
    ASSERT_EQ(TNT::LU_factor(lu, indx), 0);
    EXPECT_EQ(indx(1), 3); // largest |a(i,1)| is in row 3 (1-based)

    // Complex system: [[0, 1], [1, 0]] swaps the entries.
    Matrix<AComplex<double>> c(2, 2);
    c[0][1] = 1.0;
    c[1][0] = 1.0;
    Vector<AComplex<double>> cb(2);
    cb[0] = AComplex<double>(1, 2);
    cb[1] = AComplex<double>(3, 4);
    Vector<Subscript> cidx;
    ASSERT_EQ(TNT::LU_factor(c, cidx), 0);
    ASSERT_EQ(TNT::LU_solve(c, cidx, cb), 0);
    EXPECT_EQ(cb[0], AComplex<double>(3, 4));
    EXPECT_EQ(cb[1], AComplex<double>(1, 2));
}

// Magnitudes are compared in single precision and the first row wins a tie, so values
// that differ only beyond float precision do not cause an exchange.
TEST(TNTTest, PivotTiesInSinglePrecisionKeepTheFirstRow)
{
    Matrix<double> a = Make(2, 2, {1.0, 1.0, 1.0 + 1e-12, 0.0});
    Vector<Subscript> indx;
    ASSERT_EQ(TNT::LU_factor(a, indx), 0);
    EXPECT_EQ(indx(1), 1);
}

TEST(TNTTest, SingularAndMisshapenSystems)
{
    Vector<double> b(2, 1.0);
    EXPECT_EQ(Solve(Make(2, 2, {1, 2, 2, 4}), b).first, 1);
    EXPECT_EQ(Solve(Make(2, 2, {0, 0, 0, 0}), b).first, 1);

    Matrix<double> empty;
    Vector<Subscript> indx;
    EXPECT_EQ(TNT::LU_factor(empty, indx), 0);

    // A solve with a vector of the wrong length is reported and fails.
    Matrix<double> a = Make(2, 2, {2, 0, 0, 2});
    ASSERT_EQ(TNT::LU_factor(a, indx), 0);
    Vector<double> wrong(3, 1.0);
    diag::AssertionCapture capture;
    EXPECT_EQ(TNT::LU_solve(a, indx, wrong), 1);
    EXPECT_EQ(capture.Failures().size(), 1u);
}

TEST(TNTTest, ContainersOfNonNumericElements)
{
    // Matrices of vectors and vectors of pointers, as network data points hold them.
    Matrix<Vector<AComplex<double>>> coeffs(2, 2);
    coeffs[1][0].newsize(3);
    coeffs(2, 1)[2] = AComplex<double>(0, 1);
    EXPECT_EQ(coeffs[1][0][2], AComplex<double>(0, 1));
    EXPECT_EQ(coeffs[0][0].dim(), 0);

    Vector<const Matrix<double>*> samples(2);
    EXPECT_EQ(samples[1], nullptr);
}

} // namespace
