#include "NetworkTestHelpers.h"

#include "sparamlib/EigenDecomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace testing_helpers;

namespace
{
double ColumnNorm(const ComplexMatrix& V, int j)
{
    double s = 0;
    for (int i = 0; i < V.num_rows(); ++i)
        s += V[i][j].Norm();
    return std::sqrt(s);
}

// Eigenvalues sorted by real then imaginary part, for comparing two decompositions.
std::vector<std::pair<double, double>> Sorted(const ComplexVector& w)
{
    std::vector<std::pair<double, double>> v;
    for (const Complex& e : w)
        v.emplace_back(e.re, e.im);
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

TEST(ComputeEigenDecomposition, DiagonalMatrixGivesItsDiagonalAndUnitVectors)
{
    ComplexMatrix A(3, 3);
    A[0][0] = Complex(2.0, 1.0);
    A[1][1] = Complex(-3.0);
    A[2][2] = Complex(0.5, -0.5);
    ComplexVector w;
    ComplexMatrix V;
    ASSERT_TRUE(ComputeEigenDecomposition(A, w, V, true, true, false));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(w[i].re, A[i][i].re, 1e-14);
        EXPECT_NEAR(w[i].im, A[i][i].im, 1e-14);
        EXPECT_NEAR(V[i][i].Abs(), 1.0, 1e-14);
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(k == i || V[k][i].Abs() == 0.0) << k << " " << i;
    }
    // Without vectors the vector output is left as it was.
    ComplexMatrix untouched(1, 1);
    untouched[0][0] = Complex(7.0);
    ASSERT_TRUE(ComputeEigenDecomposition(A, w, untouched, false, true, false));
    EXPECT_EQ(untouched.num_rows(), 1);
    EXPECT_EQ(untouched[0][0].re, 7.0);
}

TEST(ComputeEigenDecomposition, RandomMatricesSatisfyAVEqualsVLambdaWithUnitColumns)
{
    std::mt19937 rng(11);
    for (int n : {1, 2, 6, 17})
        for (bool balance : {false, true})
        {
            ComplexMatrix A = RandomMatrix(n, n, rng);
            if (n > 2) // badly scaled rows, where balancing matters
                for (int j = 0; j < n; ++j)
                    A[0][j] = A[0][j] * 1e4;
            ComplexVector w;
            ComplexMatrix V;
            ASSERT_TRUE(ComputeEigenDecomposition(A, w, V, true, balance, false));
            ComplexMatrix D(n, n);
            for (int i = 0; i < n; ++i)
                D[i][i] = w[i];
            EXPECT_LT(MaxRelDiff(Mul(A, V), Mul(V, D)), 1e-10) << n << balance;
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(ColumnNorm(V, j), 1.0, 1e-13);
        }
}

TEST(ComputeEigenDecomposition, BalancingOnAndOffGiveTheSameEigenvalues)
{
    std::mt19937 rng(5);
    ComplexMatrix A = RandomMatrix(8, 8, rng);
    for (int j = 0; j < 8; ++j)
        A[2][j] = A[2][j] * 100.0;
    ComplexVector w1, w2;
    ComplexMatrix V1, V2;
    ASSERT_TRUE(ComputeEigenDecomposition(A, w1, V1, true, false, false));
    ASSERT_TRUE(ComputeEigenDecomposition(A, w2, V2, true, true, false));
    const auto a = Sorted(w1), b = Sorted(w2);
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NEAR(a[i].first, b[i].first, 1e-9);
        EXPECT_NEAR(a[i].second, b[i].second, 1e-9);
    }
}

TEST(ComputeEigenDecomposition, IdentityWithOrthogonalisationGivesAnOrthonormalBasis)
{
    const int n = 4;
    const ComplexMatrix A = Identity(n);
    ComplexVector w;
    ComplexMatrix V;
    ASSERT_TRUE(ComputeEigenDecomposition(A, w, V, true, true, true));
    const ComplexMatrix G = Mul(ConjugateComplexMatrix(Transpose(V)), V);
    EXPECT_LT(MaxRelDiff(G, Identity(n)), 1e-14);

    // Two eigenvalues 1e-13 apart are not treated as equal: their columns are left as computed.
    ComplexMatrix B(2, 2);
    B[0][0] = Complex(1.0);
    B[0][1] = Complex(1.0);
    B[1][1] = Complex(1.0 + 1e-13);
    ComplexMatrix Vplain, Vortho;
    ASSERT_TRUE(ComputeEigenDecomposition(B, w, Vplain, true, true, false));
    ASSERT_TRUE(ComputeEigenDecomposition(B, w, Vortho, true, true, true));
    EXPECT_EQ(MaxRelDiff(Vplain, Vortho), 0.0);
}

TEST(ComputeEigenDecomposition, RealRotationGivesAConjugatePairInLapackLayout)
{
    const double c = std::cos(0.3), s = std::sin(0.3);
    TNT::Matrix<double> R(2, 2);
    R[0][0] = c;
    R[0][1] = -s;
    R[1][0] = s;
    R[1][1] = c;
    TNT::Vector<AComplex<double>> w;
    TNT::Matrix<double> V;
    ASSERT_TRUE(ComputeEigenDecomposition(R, w, V, true, true));
    ASSERT_EQ(w.dim(), 2);
    EXPECT_NEAR(w[0].re, c, 1e-15);
    EXPECT_NEAR(std::fabs(w[0].im), s, 1e-15);
    EXPECT_NEAR(w[1].im, -w[0].im, 1e-15);
    // Real-part and imaginary-part columns, each of unit norm; (vr + i vi) is an eigenvector.
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(std::hypot(V[0][j], V[1][j]), 1.0, 1e-15);
    // The two columns span the plane (they are the parts of one complex eigenvector).
    EXPECT_GT(std::fabs(V[0][0] * V[1][1] - V[0][1] * V[1][0]), 0.1);

    // Single precision, real and complex.
    TNT::Matrix<float> Rf(2, 2);
    Rf[0][0] = 2.0f;
    Rf[1][1] = -1.0f;
    TNT::Vector<AComplex<float>> wf;
    TNT::Matrix<float> Vf;
    ASSERT_TRUE(ComputeEigenDecomposition(Rf, wf, Vf, true, true));
    EXPECT_FLOAT_EQ(wf[0].re, 2.0f);
    EXPECT_FLOAT_EQ(wf[1].re, -1.0f);
    TNT::Matrix<AComplex<float>> Cf(2, 2);
    Cf[0][0] = AComplex<float>(1.0f, 1.0f);
    Cf[0][1] = AComplex<float>(2.0f);
    Cf[1][1] = AComplex<float>(-1.0f);
    TNT::Vector<AComplex<float>> wc;
    TNT::Matrix<AComplex<float>> Vc;
    ASSERT_TRUE(ComputeEigenDecomposition(Cf, wc, Vc, true, true, false));
    for (int j = 0; j < 2; ++j) // A v = lambda v to single precision
        for (int i = 0; i < 2; ++i)
        {
            const AComplex<float> av = Cf[i][0] * Vc[0][j] + Cf[i][1] * Vc[1][j];
            const AComplex<float> lv = wc[j] * Vc[i][j];
            EXPECT_NEAR(av.re, lv.re, 1e-5f);
            EXPECT_NEAR(av.im, lv.im, 1e-5f);
        }
}

TEST(ComputeEigenDecomposition, FailureLeavesTheOutputsUntouched)
{
    ComplexVector w(1);
    w[0] = Complex(9.0);
    ComplexMatrix V(1, 1);
    V[0][0] = Complex(8.0);
    ComplexMatrix bad(2, 2);
    bad[0][1] = Complex(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(ComputeEigenDecomposition(bad, w, V, true, true, false));
    EXPECT_FALSE(ComputeEigenDecomposition(ComplexMatrix(2, 3), w, V, true, true, false));
    EXPECT_FALSE(ComputeEigenDecomposition(ComplexMatrix(), w, V, true, true, false));
    EXPECT_EQ(w.dim(), 1);
    EXPECT_EQ(w[0].re, 9.0);
    EXPECT_EQ(V.num_rows(), 1);
    EXPECT_EQ(V[0][0].re, 8.0);
}
