#include "basekit/math/AComplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{
using C = AComplex<double>;
constexpr double kMax = std::numeric_limits<double>::max();

TEST(AComplexTest, ArithmeticMatchesStdComplex)
{
    const C values[] = {{1.5, -2.0}, {0.0, 3.0}, {-4.0, 0.0}, {1e-3, 2e3}, {7.0, 7.0}};
    for (const C& a : values)
        for (const C& b : values)
        {
            const std::complex<double> sa(a), sb(b);
            const auto near = [](const C& got, const std::complex<double>& want)
            {
                const double scale = std::max(1.0, std::abs(want));
                EXPECT_NEAR(got.re, want.real(), 1e-14 * scale);
                EXPECT_NEAR(got.im, want.imag(), 1e-14 * scale);
            };
            near(a + b, sa + sb);
            near(a - b, sa - sb);
            near(a * b, sa * sb);
            near(a / b, sa / sb);
        }
}

TEST(AComplexTest, ScalarOperationsAndHelpers)
{
    C z(3.0, 4.0);
    EXPECT_EQ(z * 2.0, C(6.0, 8.0));
    EXPECT_EQ(2.0 - z, C(-1.0, -4.0));
    EXPECT_EQ(z / 2.0, C(1.5, 2.0));
    EXPECT_DOUBLE_EQ(abs(z), 5.0);
    EXPECT_DOUBLE_EQ(norm(z), 25.0);
    EXPECT_DOUBLE_EQ(arg(C(0.0, 2.0)), M_PI / 2);
    EXPECT_EQ(conj(z), C(3.0, -4.0));
    EXPECT_EQ(-z, C(-3.0, -4.0));
    z += C(1.0, 1.0);
    z *= C(0.0, 1.0);
    EXPECT_EQ(z, C(-5.0, 4.0));
    EXPECT_EQ(C(2.0), 2.0);

    // Conversions to and from std::complex, and between precisions.
    const std::complex<double> s = C(1.0, -2.0);
    EXPECT_EQ(s, std::complex<double>(1.0, -2.0));
    const C back = std::complex<double>(0.5, 0.25);
    EXPECT_EQ(back, C(0.5, 0.25));
    const AComplex<float> f(C(0.5, 0.25));
    EXPECT_EQ(f, AComplex<float>(0.5f, 0.25f));
    const C r = sqrt(C(-4.0, 0.0));
    EXPECT_NEAR(r.re, 0.0, 1e-15);
    EXPECT_NEAR(r.im, 2.0, 1e-15);
}

// Every division whose divisor has magnitude zero gives the largest finite value in both
// parts, whatever the dividend (zero included) and whatever the sign of the zero.
TEST(AComplexTest, DivisionByZeroMagnitudeGivesLargestFinite)
{
    const C huge(kMax, kMax);
    const C dividends[] = {{1.0, 2.0}, {0.0, 0.0}, {-3.0, 0.0}};
    const C zeros[] = {{0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}};
    for (const C& a : dividends)
    {
        for (const C& z : zeros)
        {
            EXPECT_EQ(a / z, huge);
            C q = a;
            q /= z;
            EXPECT_EQ(q, huge);
            EXPECT_EQ(z.Reciprocal(), huge);
        }
        EXPECT_EQ(a / 0.0, huge);
        EXPECT_EQ(a / -0.0, huge);
    }
    EXPECT_EQ(1.0 / C(), huge);
    EXPECT_EQ(AComplex<float>(1.0f, 1.0f) / AComplex<float>(),
              AComplex<float>(std::numeric_limits<float>::max(), std::numeric_limits<float>::max()));

    // A tiny but non-zero divisor is divided normally.
    const C tiny = C(1.0, 0.0) / C(1e-300, 1e-300);
    EXPECT_TRUE(std::isfinite(tiny.re));
    EXPECT_NEAR(tiny.re, 5e299, 1e285);
    EXPECT_NEAR(tiny.im, -5e299, 1e285);
}

// A purely real left factor multiplies without the imaginary cross terms: its zero
// imaginary part never meets an infinite right factor (0 * inf would be NaN).
TEST(AComplexTest, RealLeftFactorSkipsImaginaryTerms)
{
    const double inf = std::numeric_limits<double>::infinity();
    const C p = C(2.0, 0.0) * C(inf, 1.0);
    EXPECT_EQ(p.re, inf);
    EXPECT_EQ(p.im, 2.0);
}

// Divisors near the ends of the double range are divided without overflow or underflow.
TEST(AComplexTest, DivisionIsScaled)
{
    const C q = C(1e300, 1e300) / C(1e300, 1e300);
    EXPECT_DOUBLE_EQ(q.re, 1.0);
    EXPECT_DOUBLE_EQ(q.im, 0.0);
    const C r = C(1e-300, 0.0) / C(0.0, 1e-300);
    EXPECT_DOUBLE_EQ(r.re, 0.0);
    EXPECT_DOUBLE_EQ(r.im, -1.0);
}

} // namespace
