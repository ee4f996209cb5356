// Sylvester and quadratic matrix equations.

#include "NetworkLocalFunctions.h"
#include "NetworkTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
ComplexMatrix Shifted(ComplexMatrix m, double shift)
{
    for (int i = 0; i < m.num_rows(); ++i)
        m[i][i] += Complex(shift);
    return m;
}

ComplexMatrix DiagOf(std::initializer_list<double> d)
{
    ComplexMatrix m(static_cast<int>(d.size()), static_cast<int>(d.size()));
    int i = 0;
    for (double v : d)
        m[i][i] = Complex(v), ++i;
    return m;
}
} // namespace

TEST(SylvesterEquation, SolvesWithSmallResidual)
{
    std::mt19937 rng(5);
    const struct
    {
        const char* what;
        int m, n;
    } cases[] = {{"square", 4, 4}, {"wide", 3, 6}, {"tall", 6, 2}, {"scalar", 1, 1}, {"B far larger", 1, 80}};
    for (const auto& c : cases)
    {
        // Eigenvalues of A near +4 and of -B near -4: well separated.
        const ComplexMatrix A = Shifted(RandomMatrix(c.m, c.m, rng, 0.5), 4.0);
        const ComplexMatrix B = Shifted(RandomMatrix(c.n, c.n, rng, 0.5), 4.0);
        const ComplexMatrix C = RandomMatrix(c.m, c.n, rng);
        ComplexMatrix X;
        ASSERT_TRUE(SolveSylvesterEquation(A, B, C, X)) << c.what;
        ASSERT_EQ(X.num_rows(), c.m);
        ASSERT_EQ(X.num_cols(), c.n);
        EXPECT_LE(FrobeniusNorm(Mul(A, X) + Mul(X, B) - C), 1e-12 * FrobeniusNorm(C)) << c.what;
    }

    // A X + X A = C, and B = 0 gives A^-1 C.
    const ComplexMatrix A = Shifted(RandomMatrix(5, 5, rng, 0.5), 3.0);
    const ComplexMatrix C = RandomMatrix(5, 5, rng);
    ComplexMatrix X;
    ASSERT_TRUE(SolveSylvesterEquation(A, A, C, X));
    EXPECT_LE(FrobeniusNorm(Mul(A, X) + Mul(X, A) - C), 1e-12 * FrobeniusNorm(C));
    ASSERT_TRUE(SolveSylvesterEquation(A, ComplexMatrix(5, 5), C, X));
    EXPECT_LT(MaxRelDiff(X, Mul(Inv(A), C)), 1e-12);
}

TEST(SylvesterEquation, RefusesWithoutTouchingX)
{
    const ComplexMatrix sentinel = DiagOf({7.0, 8.0});
    const ComplexMatrix C = DiagOf({1.0, 1.0});
    const struct
    {
        const char* what;
        ComplexMatrix A, B, C;
    } cases[] = {
        {"A and -B share an eigenvalue", DiagOf({1.0, -1.0}), DiagOf({1.0, -1.0}), C},
        {"A not square", ComplexMatrix(2, 3), DiagOf({1.0, 2.0}), C},
        {"C of the wrong shape", DiagOf({1.0, 2.0}), DiagOf({1.0, 2.0}), ComplexMatrix(2, 3)},
        {"empty", ComplexMatrix(), ComplexMatrix(), ComplexMatrix()},
    };
    for (const auto& c : cases)
    {
        ComplexMatrix X = sentinel;
        EXPECT_FALSE(SolveSylvesterEquation(c.A, c.B, c.C, X)) << c.what;
        EXPECT_EQ(MaxRelDiff(X, sentinel), 0.0) << c.what;
    }
}

TEST(QuadraticMatrixEquation, Converges)
{
    std::mt19937 rng(9);
    const int n = 4, k = 3;
    const ComplexMatrix A = Shifted(RandomMatrix(n, n, rng, 0.3), 2.0);
    const ComplexMatrix B = RandomMatrix(k, k, rng, 0.05);
    const ComplexMatrix C = RandomMatrix(n, k, rng, 0.5);
    const ComplexMatrix Q = Mul(Mul(C, B), Transpose(C));
    ComplexMatrix X;
    ASSERT_TRUE(SolveQuadraticMatrixEquation(A, B, C, X));
    EXPECT_LE(FrobeniusNorm(Mul(Mul(X, A), X) - X - Q), 1e-10 * FrobeniusNorm(X));

    // The start value A^-1 already solves the equation when C B C^T = 0.
    ASSERT_TRUE(SolveQuadraticMatrixEquation(A, ComplexMatrix(k, k), C, X));
    EXPECT_LT(MaxRelDiff(X, Inv(A)), 1e-12);

    // A singular A with Q = 0 starts at X = 0, a root: converges on the absolute test, no NaN.
    ASSERT_TRUE(SolveQuadraticMatrixEquation(ComplexMatrix(n, n), ComplexMatrix(k, k), C, X));
    EXPECT_EQ(FrobeniusNorm(X), 0.0);

    // Shapes that do not fit: refused, X unchanged.
    ComplexMatrix kept = A;
    EXPECT_FALSE(SolveQuadraticMatrixEquation(A, B, RandomMatrix(n, k + 1, rng), kept));
    EXPECT_EQ(MaxRelDiff(kept, A), 0.0);
}
