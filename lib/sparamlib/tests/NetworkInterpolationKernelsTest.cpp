// Interpolation kernels over frequency and the 50-ohm admittance/scattering conversion.
#include "NetworkInterpolationKernels.h"

#include "NetworkTestHelpers.h"
#include "sparamlib/AdmittanceScatteringConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace testing_helpers;

namespace
{
TNT::Vector<double> Freqs(std::initializer_list<double> values)
{
    TNT::Vector<double> v(static_cast<int>(values.size()));
    int i = 0;
    for (double x : values)
        v[i++] = x;
    return v;
}

// 1 x 1 matrices (or one-element vectors) of a function of frequency.
struct Samples
{
    std::vector<ComplexMatrix> matrices;
    std::vector<ComplexVector> vectors;
    sparam::MatrixSamples MatrixPointers() const
    {
        sparam::MatrixSamples p(static_cast<int>(matrices.size()));
        for (size_t i = 0; i < matrices.size(); ++i)
            p[static_cast<int>(i)] = &matrices[i];
        return p;
    }
    sparam::VectorSamples VectorPointers() const
    {
        sparam::VectorSamples p(static_cast<int>(vectors.size()));
        for (size_t i = 0; i < vectors.size(); ++i)
            p[static_cast<int>(i)] = &vectors[i];
        return p;
    }
};

Samples Sample(const TNT::Vector<double>& f, const std::function<Complex(double)>& fn, int n = 1)
{
    Samples s;
    for (double x : f)
    {
        ComplexMatrix m(n, n);
        ComplexVector v(n);
        for (int i = 0; i < n; ++i)
        {
            v[i] = fn(x) * (i + 1.0);
            for (int j = 0; j < n; ++j)
                m[i][j] = fn(x) * (i + 2.0 * j + 1.0);
        }
        s.matrices.push_back(m);
        s.vectors.push_back(v);
    }
    return s;
}

void ExpectNear(const Complex& a, const Complex& b, double tol)
{
    EXPECT_NEAR(a.re, b.re, tol);
    EXPECT_NEAR(a.im, b.im, tol);
}

// Lagrange polynomial through three points at x.
Complex Lagrange3(double x, double x0, double x1, double x2, Complex y0, Complex y1, Complex y2)
{
    return y0 * ((x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2))) +
           y1 * ((x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2))) +
           y2 * ((x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1)));
}
} // namespace

// ---- rational tableau --------------------------------------------------------------------------
TEST(InterpolateMatrixRational, ReproducesARationalFunctionWithSmallError)
{
    auto fn = [](double f) { return Complex(1.0, 2.0 * f) / Complex(1.0 + 0.5 * f, 0.1 * f); };
    const TNT::Vector<double> f = Freqs({0.5, 1.0, 2.0, 3.5, 5.0});
    const Samples s = Sample(f, fn, 2);
    ComplexMatrix value, error;
    ASSERT_TRUE(InterpolateMatrixRational(2.7, value, s.MatrixPointers(), f, error));
    ASSERT_EQ(value.num_rows(), 2);
    ASSERT_EQ(error.num_cols(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
        {
            ExpectNear(value[i][j], fn(2.7) * (i + 2.0 * j + 1.0), 1e-9);
            EXPECT_LT(error[i][j].Abs(), 1e-6);
        }
}

TEST(InterpolateMatrixRational, ExactHitsAndSingleSample)
{
    const Samples s = Sample(Freqs({1.0, 1.0 + 5e-7, 4.0}), [](double f) { return Complex(f, -f); });
    struct Case
    {
        const char* what;
        double x;
        Complex expected;
    } cases[] = {
        {"within 1e-6 of two samples: the earlier", 1.0 + 4e-7, Complex(1.0, -1.0)},
        {"exactly on a sample", 4.0, Complex(4.0, -4.0)},
    };
    for (const Case& c : cases)
    {
        ComplexMatrix value, error;
        ASSERT_TRUE(
            InterpolateMatrixRational(c.x, value, s.MatrixPointers(), Freqs({1.0, 1.0 + 5e-7, 4.0}), error));
        EXPECT_EQ(value[0][0], c.expected) << c.what;
        EXPECT_EQ(error[0][0], Complex(0.0)) << c.what;
    }
    const Samples one = Sample(Freqs({2.0}), [](double) { return Complex(0.25, 0.5); });
    ComplexMatrix value, error(1, 1, Complex(9.0));
    ASSERT_TRUE(InterpolateMatrixRational(7.0, value, one.MatrixPointers(), Freqs({2.0}), error));
    EXPECT_EQ(value[0][0], Complex(0.25, 0.5));
    EXPECT_EQ(error[0][0], Complex(0.0));
}

TEST(InterpolateMatrixRational, ZeroDenominatorFailsKeepingEarlierEntries)
{
    // Entry (0, 0) is smooth; entry (0, 1) has samples 0 and -1e-12 at 0 and 2, so that at x = 1
    // the tableau meets t - c = -1e-12 + 1e-12 = 0.
    ComplexMatrix a(2, 2, Complex(0.5)), b(2, 2, Complex(0.5));
    a[0][1] = Complex(0.0);
    b[0][1] = Complex(-1e-12);
    sparam::MatrixSamples p(2);
    p[0] = &a;
    p[1] = &b;
    ComplexMatrix value(2, 2, Complex(7.0)), error(2, 2, Complex(7.0));
    EXPECT_FALSE(InterpolateMatrixRational(1.0, value, p, Freqs({0.0, 2.0}), error));
    ExpectNear(value[0][0], Complex(0.5), 1e-12);
    EXPECT_EQ(value[1][0], Complex(7.0));
    EXPECT_EQ(value[1][1], Complex(7.0));

    sparam::MatrixSamples none;
    EXPECT_FALSE(InterpolateMatrixRational(1.0, value, none, Freqs({}), error));
}

// ---- quadratic ---------------------------------------------------------------------------------
TEST(InterpolateQuadratic, ThreeSamplesAroundTheNearestOne)
{
    auto cubic = [](double f) { return Complex(f * f * f, 1.0 - f); };
    const TNT::Vector<double> f = Freqs({0.0, 1.0, 2.0, 3.0, 4.0});
    const Samples s = Sample(f, cubic, 2);
    struct Case
    {
        const char* what;
        double x;
        int first; // first sample used
    } cases[] = {
        {"below the first sample", -1.0, 0},
        {"near the first", 0.2, 0},
        {"inside", 2.3, 1},
        {"tie between 1 and 2 takes the first", 1.5, 0},
        {"above the last", 6.0, 2},
    };
    for (const Case& c : cases)
    {
        const int k = c.first;
        const Complex expected =
            Lagrange3(c.x, f[k], f[k + 1], f[k + 2], cubic(f[k]), cubic(f[k + 1]), cubic(f[k + 2]));
        ComplexVector v(2);
        ASSERT_TRUE(InterpolateVectorQuadratic(c.x, v, s.VectorPointers(), f)) << c.what;
        ExpectNear(v[0], expected, 1e-9);
        ExpectNear(v[1], expected * 2.0, 1e-9);
        ComplexMatrix m(2, 2);
        ASSERT_TRUE(InterpolateMatrixQuadratic(c.x, m, s.MatrixPointers(), f)) << c.what;
        ExpectNear(m[1][1], expected * 4.0, 1e-9);
    }

    // A quadratic of frequency is reproduced exactly.
    auto quad = [](double x) { return Complex(2.0 - x + 0.5 * x * x, 3.0 * x); };
    const Samples q = Sample(f, quad);
    ComplexVector v(1);
    ASSERT_TRUE(InterpolateVectorQuadratic(2.75, v, q.VectorPointers(), f));
    ExpectNear(v[0], quad(2.75), 1e-12);
}

TEST(InterpolateQuadratic, BadInputsFailAndLeaveTheOutput)
{
    const Samples two = Sample(Freqs({1.0, 2.0}), [](double x) { return Complex(x); });
    const Samples three = Sample(Freqs({1.0, 2.0, 3.0}), [](double x) { return Complex(x); });
    ComplexVector v(1, Complex(-5.0));
    ComplexMatrix m(1, 1, Complex(-5.0));
    EXPECT_FALSE(InterpolateVectorQuadratic(1.5, v, two.VectorPointers(), Freqs({1.0, 2.0})));
    EXPECT_FALSE(InterpolateMatrixQuadratic(1.5, m, two.MatrixPointers(), Freqs({1.0, 2.0})));
    EXPECT_FALSE(InterpolateVectorRational3(1.5, v, two.VectorPointers(), Freqs({1.0, 2.0})));
    EXPECT_FALSE(InterpolateVectorQuadratic(1.5, v, three.VectorPointers(), Freqs({1.0, 2.0})));
    sparam::VectorSamples firstMissing = three.VectorPointers();
    firstMissing[0] = nullptr;
    EXPECT_FALSE(InterpolateVectorQuadratic(1.5, v, firstMissing, Freqs({1.0, 2.0, 3.0})));
    EXPECT_FALSE(InterpolateVectorRational3(1.5, v, firstMissing, Freqs({1.0, 2.0, 3.0})));
    EXPECT_EQ(v[0], Complex(-5.0));
    EXPECT_EQ(m[0][0], Complex(-5.0));
}

// ---- three-point rational ----------------------------------------------------------------------
TEST(InterpolateVectorRational3, ExactHitCopiesAndNearbyTargetsRunTheFormula)
{
    auto fn = [](double f) { return Complex(50.0 + 3.0 * f, -2.0 / (1.0 + f)); };
    const TNT::Vector<double> f = Freqs({1.0, 2.0, 3.0, 4.0});
    const Samples s = Sample(f, fn);
    ComplexVector v(1);
    ASSERT_TRUE(InterpolateVectorRational3(3.0, v, s.VectorPointers(), f));
    EXPECT_EQ(v[0], fn(3.0));
    ASSERT_TRUE(InterpolateVectorRational3(3.0 + 1e-9, v, s.VectorPointers(), f));
    ExpectNear(v[0], fn(3.0 + 1e-9), 1e-6);
    for (double x : {1.5, 2.5, 3.7})
    {
        ASSERT_TRUE(InterpolateVectorRational3(x, v, s.VectorPointers(), f));
        ExpectNear(v[0], fn(x), 0.05 * fn(x).Abs());
    }
}

TEST(InterpolateVectorRational3, NegativeFrequenciesAreSkippedForTheThreePoints)
{
    // Samples at -2 .. 3 with garbage below 0: at 0.1 only those at 0, 1, 2 count.
    auto fn = [](double f) { return f < 0 ? Complex(1e6, -1e6) : Complex(50.0 + f, 1.0 + f * f); };
    const TNT::Vector<double> f = Freqs({-2.0, -1.0, 0.0, 1.0, 2.0, 3.0});
    const Samples s = Sample(f, fn);
    const TNT::Vector<double> f3 = Freqs({0.0, 1.0, 2.0});
    const Samples s3 = Sample(f3, fn);
    ComplexVector all(1), three(1);
    ASSERT_TRUE(InterpolateVectorRational3(0.1, all, s.VectorPointers(), f));
    ASSERT_TRUE(InterpolateVectorRational3(0.1, three, s3.VectorPointers(), f3));
    EXPECT_EQ(all[0], three[0]);
    EXPECT_LT((all[0] - fn(0.1)).Abs(), 1.0);
}

TEST(InterpolateVectorRational3, ZeroSamplesNeedNoDivision)
{
    struct Case
    {
        const char* what;
        Complex y[3];
    } cases[] = {
        {"middle sample zero", {Complex(1.0), Complex(0.0), Complex(2.0)}},
        {"all zero", {Complex(0.0), Complex(0.0), Complex(0.0)}},
        {"constant", {Complex(3.0, 1.0), Complex(3.0, 1.0), Complex(3.0, 1.0)}},
    };
    for (const Case& c : cases)
    {
        std::vector<ComplexVector> values;
        for (const Complex& y : c.y)
            values.push_back(ComplexVector(1, y));
        sparam::VectorSamples p(3);
        for (int i = 0; i < 3; ++i)
            p[i] = &values[static_cast<size_t>(i)];
        ComplexVector v(1);
        ASSERT_TRUE(InterpolateVectorRational3(1.5, v, p, Freqs({1.0, 2.0, 3.0})));
        EXPECT_TRUE(std::isfinite(v[0].re) && std::isfinite(v[0].im)) << c.what;
        if (c.y[0] == c.y[2])
        {
            EXPECT_EQ(v[0], c.y[0]) << c.what;
        }
    }
}

// ---- 50-ohm conversion -------------------------------------------------------------------------
TEST(AdmittanceScatteringConversion, KnownValuesAndRoundTrip)
{
    const ComplexMatrix I = Identity(2);
    ComplexMatrix s, y;
    ASSERT_EQ(ConvertYMatrixToSMatrix(ComplexMatrix(2, 2), s), 0);
    EXPECT_LT(MaxRelDiff(s, I), 1e-15);
    ComplexMatrix matched = I;
    for (auto& e : matched)
        e = e * 0.02;
    ASSERT_EQ(ConvertYMatrixToSMatrix(matched, s), 0);
    EXPECT_LT(MaxRelDiff(s, ComplexMatrix(2, 2)), 1e-15);
    ASSERT_EQ(ConvertSMatrixToYMatrix(ComplexMatrix(2, 2), y), 0);
    EXPECT_LT(MaxRelDiff(y, matched), 1e-15);

    ComplexMatrix minusI = I;
    for (auto& e : minusI)
        e = -e;
    // I + S singular: a failure, with the zero matrix as output (never data).
    EXPECT_NE(ConvertSMatrixToYMatrix(minusI, y), 0);
    EXPECT_EQ(y.num_rows(), 2);
    for (const auto& e : y)
        EXPECT_EQ(e, Complex(0.0));

    std::mt19937 rng(7);
    const ComplexMatrix S = RandomS(3, rng);
    ASSERT_EQ(ConvertSMatrixToYMatrix(S, y), 0);
    ASSERT_EQ(ConvertYMatrixToSMatrix(y, s), 0);
    EXPECT_LT(MaxRelDiff(s, S), 1e-12);
    // Not square: refused.
    EXPECT_NE(ConvertYMatrixToSMatrix(ComplexMatrix(2, 3), s), 0);
}

TEST(AdmittanceScatteringConversion, ReorderMatrixPorts)
{
    std::mt19937 rng(11);
    const ComplexMatrix M = RandomS(4, rng);
    const std::vector<int> order{2, 0, 3, 1};
    std::vector<int> inverse(4);
    for (int i = 0; i < 4; ++i)
        inverse[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;

    ComplexMatrix m = M;
    ASSERT_TRUE(ReorderMatrixPorts(m, 4, order));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m[i][j], M[order[static_cast<size_t>(i)]][order[static_cast<size_t>(j)]]);
    ASSERT_TRUE(ReorderMatrixPorts(m, 4, inverse));
    EXPECT_EQ(MaxRelDiff(m, M), 0.0);

    // A shorter count keeps the leading ports of the order.
    ASSERT_TRUE(ReorderMatrixPorts(m, 2, std::vector<int>{3, 1}));
    ASSERT_EQ(m.num_rows(), 2);
    EXPECT_EQ(m[0][1], M[3][1]);

    // Invalid orders change nothing.
    const struct
    {
        const char* what;
        int count;
        std::vector<int> order;
    } bad[] = {
        {"repeated", 4, {0, 1, 1, 2}}, {"out of range", 4, {0, 1, 2, 4}},     {"negative", 4, {0, -1, 2, 3}},
        {"too short", 4, {0, 1, 2}},   {"count too big", 5, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : bad)
    {
        ComplexMatrix k = M;
        EXPECT_FALSE(ReorderMatrixPorts(k, c.count, c.order)) << c.what;
        EXPECT_EQ(MaxRelDiff(k, M), 0.0) << c.what;
    }
}
