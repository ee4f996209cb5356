#include "designdata/design/NearlyEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ScaledCase
{
    double a, b, scale, relTol, absTol;
    bool expected;
};

TEST(NearlyEqualTest, ScaledTable)
{
    const ScaledCase cases[] = {
        {1e-20, -1e-20, 0, 0, 1e-15, true},  // astride zero, both within the absolute tolerance
        {1e-10, -1e-10, 0, 0, 1e-15, false}, // astride zero, outside it
        {5.0, 5.0, 0, 0, 0, true},           // no tolerances: exact equality only
        {5.0, std::nextafter(5.0, 6.0), 5, 0, 0, false},
        {1.0, 1.1, 1.1, 0, 0.1000001, true}, // absolute difference within absTol
        {1.0, 1.1, 0, 0.5, 0, false},        // a zero scale with a relative tolerance
        {1.0, 1.1, 1.1, kNaN, 0, false},     // NaN tolerance
        {1.0, 1.1, kNaN, 0.5, 0, false},     // NaN scale
        {kNaN, kNaN, 1, 1, 1, false},
        {kInf, kInf, 0, 0, 0, true},
        {-kInf, kInf, 1, 1, 1, false},
        {kInf, 1e308, 1, 1, 1e308, false},
    };
    for (const ScaledCase& c : cases)
    {
        EXPECT_EQ(IsNearlyEqualScaled(c.a, c.b, c.scale, c.relTol, c.absTol), c.expected)
            << c.a << " " << c.b << " scale " << c.scale << " rel " << c.relTol << " abs " << c.absTol;
    }
}

TEST(NearlyEqualTest, RelativeUsesLargerMagnitude)
{
    EXPECT_TRUE(IsNearlyEqual(1.0, 1.0 + 1e-15, 1e-14, 0));
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.00001, 1e-14, 0));
    // The scale is 101, not 100: 1 <= 101 * 0.00995 but 1 > 100 * 0.00995.
    EXPECT_TRUE(IsNearlyEqual(100.0, 101.0, 0.00995, 0));
    EXPECT_TRUE(IsNearlyEqual(-101.0, -100.0, 0.00995, 0));
    EXPECT_FALSE(IsNearlyEqual(-101.0, -100.0, 0.0098, 0));
    EXPECT_FALSE(IsNearlyEqual(kNaN, kNaN, 1, 1));
    EXPECT_TRUE(IsNearlyEqual(kInf, kInf, 0, 0));
    EXPECT_FALSE(IsNearlyEqual(kInf, 1e308, 1, 1e308));
}

TEST(NearlyEqualTest, ComplexComparesEachPartWithItsTolerances)
{
    const double rel[2] = {1e-14, 1e-14};
    const double abs[2] = {0, 0};
    EXPECT_TRUE(IsNearlyEqual(AComplex<double>(1, 2), AComplex<double>(1, 2), rel, abs));
    EXPECT_FALSE(IsNearlyEqual(AComplex<double>(1, 2), AComplex<double>(1, 2.1), rel, abs));
    const double loose[2] = {0, 0.2};
    EXPECT_TRUE(IsNearlyEqual(AComplex<double>(1, 2), AComplex<double>(1, 2.1), rel, loose));
}

TEST(NearlyEqualTest, TolerantLessIgnoresNearDuplicates)
{
    EXPECT_TRUE(TolerantLess(1.0, 2.0));
    EXPECT_FALSE(TolerantLess(2.0, 1.0));
    EXPECT_FALSE(TolerantLess(1.0, 1.0 + 1e-15));
    EXPECT_FALSE(TolerantLess(kNaN, 1.0));
}

TEST(NearlyEqualTest, StringListExchange)
{
    io::CBlock block("B");
    std::vector<AString> empty;
    ExchangeStringList(block, false, "UseCacheFor", empty);
    EXPECT_EQ(block.Size(), 0u);

    std::vector<AString> read{"stale"};
    EXPECT_EQ(ExchangeStringList(block, true, "UseCacheFor", read), io::kMissing);
    EXPECT_TRUE(read.empty());

    std::vector<AString> names{"Pass", "it's", "a\\b"};
    ExchangeStringList(block, false, "UseCacheFor", names);
    io::CBlock back;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), back));
    EXPECT_EQ(ExchangeStringList(back, true, "UseCacheFor", read), io::kNoError);
    EXPECT_EQ(read, names);
}

} // namespace
