#include "NetworkTestHelpers.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
ComplexMatrix Make(int r, int c, std::initializer_list<Complex> v)
{
    std::vector<Complex> values(v);
    return ComplexMatrix(r, c, values.data());
}
} // namespace

TEST(MatrixSquareRoot, RandomMatricesSquareBack)
{
    std::mt19937 rng(42);
    for (int n : {1, 2, 5, 12})
    {
        const ComplexMatrix A = RandomMatrix(n, n, rng);
        ComplexMatrix X, XT;
        ASSERT_TRUE(MatrixSquareRoot(A, X, false));
        ASSERT_TRUE(MatrixSquareRoot(A, XT, true));
        EXPECT_LT(MaxRelDiff(MultiplyComplexMatrices(X, X), A), 1e-10) << n;
        EXPECT_LT(MaxRelDiff(XT, Transpose(X)), 1e-12) << n;
    }
}

TEST(MatrixSquareRoot, DiagonalAndFlagMeaning)
{
    ComplexMatrix X;
    ASSERT_TRUE(MatrixSquareRoot(Make(2, 2, {-4.0, 0.0, 0.0, 9.0}), X, false));
    EXPECT_LT(MaxRelDiff(X, Make(2, 2, {Complex(0, 2), 0.0, 0.0, 3.0})), 1e-14);
    ASSERT_TRUE(MatrixSquareRoot(Make(2, 2, {4.0, 0.0, 0.0, 9.0}), X, true));
    EXPECT_LT(MaxRelDiff(X, Make(2, 2, {2.0, 0.0, 0.0, 3.0})), 1e-14);

    // Non-symmetric A = [[4, 1], [0, 9]]: sqrt A = [[2, 0.2], [0, 3]].
    // The flag false gives the root itself, true its plain transpose.
    const ComplexMatrix A = Make(2, 2, {4.0, 1.0, 0.0, 9.0});
    ASSERT_TRUE(MatrixSquareRoot(A, X, false));
    EXPECT_LT(MaxRelDiff(X, Make(2, 2, {2.0, 0.2, 0.0, 3.0})), 1e-13);
    ASSERT_TRUE(MatrixSquareRoot(A, X, true));
    EXPECT_LT(MaxRelDiff(X, Make(2, 2, {2.0, 0.0, 0.2, 3.0})), 1e-13);
}

TEST(MatrixSquareRoot, DefectiveAndBadInputAreReported)
{
    const ComplexMatrix keep = Make(1, 1, {7.0});
    for (const ComplexMatrix& A : {Make(2, 2, {0.0, 1.0, 0.0, 0.0}), Make(2, 2, {4.0, 1.0, 0.0, 4.0}),
                                   ComplexMatrix(2, 3), ComplexMatrix()})
    {
        ComplexMatrix out = keep;
        EXPECT_FALSE(MatrixSquareRoot(A, out, false));
        EXPECT_EQ(out, keep); // never a zero root
    }
    ComplexMatrix zero;
    ASSERT_TRUE(MatrixSquareRoot(ComplexMatrix(3, 3), zero, false));
    EXPECT_EQ(zero, ComplexMatrix(3, 3));
}

TEST(ComplexMatrixHelpers, InversionAndSolveStatuses)
{
    ComplexMatrix out;
    const ComplexMatrix swap = Make(2, 2, {0.0, 1.0, 1.0, 0.0});
    EXPECT_EQ(InvertComplexMatrix(swap, out), 0);
    EXPECT_EQ(out, swap);
    EXPECT_EQ(InvertComplexMatrix(Make(2, 2, {1.0, 2.0, 2.0, 4.0}), out), 1);
    EXPECT_EQ(out, ComplexMatrix(2, 2));
    EXPECT_EQ(InvertComplexMatrix(ComplexMatrix(2, 3, Complex(1.0)), out), 2);
    EXPECT_EQ(out.num_rows(), 3);
    EXPECT_EQ(out.num_cols(), 2);
    EXPECT_EQ(InverseOf(out, ComplexMatrix(2, 2)), ComplexMatrix(2, 2));

    ComplexMatrix X;
    EXPECT_EQ(SolveComplexMatrixSystem(ComplexMatrix(2, 3, Complex(1.0)), ComplexMatrix(2, 2), X), 2);
    EXPECT_EQ(X, ComplexMatrix(3, 2));
    EXPECT_EQ(SolveComplexMatrixSystem(Make(2, 2, {1.0, 2.0, 2.0, 4.0}), Identity(2), X), 1);
    EXPECT_EQ(X, ComplexMatrix(2, 2));

    std::mt19937 rng(8);
    const ComplexMatrix A = RandomMatrix(6, 6, rng), B = RandomMatrix(6, 3, rng);
    ASSERT_EQ(SolveComplexMatrixSystem(A, B, X), 0);
    EXPECT_LT(MaxRelDiff(MultiplyComplexMatrices(A, X), B), 1e-12);
    ASSERT_EQ(InvertComplexMatrix(A, out), 0);
    EXPECT_LT(MaxRelDiff(MultiplyComplexMatrices(out, A), Identity(6)), 1e-12);
}

TEST(ComplexMatrixHelpers, SvdEigenAndSmallOps)
{
    std::mt19937 rng(9);
    const ComplexMatrix A = RandomMatrix(4, 3, rng);
    ComplexMatrix U, VH;
    ComplexVector s;
    ASSERT_TRUE(ComputeComplexSVD(A, U, s, VH));
    ASSERT_EQ(s.dim(), 3);
    ComplexMatrix sigma(4, 3);
    for (int i = 0; i < 3; ++i)
        sigma[i][i] = s[i];
    EXPECT_LT(MaxRelDiff(MultiplyComplexMatrices(MultiplyComplexMatrices(U, sigma), VH), A), 1e-12);

    const ComplexMatrix M = RandomMatrix(5, 5, rng);
    ComplexMatrix V;
    ComplexVector lambda;
    ASSERT_TRUE(ComputeEigenVectorsAndValues(M, V, lambda));
    ComplexMatrix D(5, 5);
    for (int i = 0; i < 5; ++i)
        D[i][i] = lambda[i];
    EXPECT_LT(MaxRelDiff(MultiplyComplexMatrices(M, V), MultiplyComplexMatrices(V, D)), 1e-12);
    {
        diag::AssertionCapture capture;
        EXPECT_FALSE(ComputeEigenVectorsAndValues(ComplexMatrix(2, 3), V, lambda));
        EXPECT_FALSE(capture.Empty());
    }

    ComplexMatrix z(2, 2);
    z[0][1] = Complex(-0.0, -0.0);
    z[1][1] = Complex(0.0, 1e-300);
    EXPECT_TRUE(IsZeroColumn(&z, 0));
    EXPECT_FALSE(IsZeroColumn(&z, 1));
    EXPECT_FALSE(IsZeroColumn(&z, 2));
    EXPECT_TRUE(IsZeroColumn(nullptr, 5));
    EXPECT_EQ(PrincipalSqrt(Complex(-4.0, -0.0)), Complex(0.0, 2.0));
    EXPECT_EQ(PrincipalSqrt(Complex(0.0)), Complex(0.0));
    EXPECT_LT((PrincipalSqrt(Complex(-4.0, -1e-3)) - Complex(0.00025, -2.0)).Abs(), 1e-7);
}
