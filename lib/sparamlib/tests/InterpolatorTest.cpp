// Rational continued-fraction and Neville kernels, the single-vector interpolators, the
// nearest-sample search, and the method/interpolator factories with the filter tolerance.

#include "sparamlib/Interpolator.h"
#include "FitMethodSelection.h"
#include "sparamlib/CReflectExplor.h"

#include "basekit/diag/DebugLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace
{
using Cplx = AComplex<double>;

TNT::Vector<double> Freqs(std::initializer_list<double> f)
{
    TNT::Vector<double> v(static_cast<int>(f.size()));
    int i = 0;
    for (double x : f)
        v[i++] = x;
    return v;
}

sparam::ComplexVector Values(std::initializer_list<Cplx> z)
{
    sparam::ComplexVector v(static_cast<int>(z.size()));
    int i = 0;
    for (const Cplx& x : z)
        v[i++] = x;
    return v;
}

void ExpectNear(const Cplx& a, const Cplx& b, double tol)
{
    EXPECT_NEAR(a.re, b.re, tol) << a << " vs " << b;
    EXPECT_NEAR(a.im, b.im, tol) << a << " vs " << b;
}

// A smooth network-like response with real coefficients in s = j f.
Cplx Resonator(double f)
{
    const Cplx s(0.0, f);
    return Cplx(1.0, 0.0) / (Cplx(1.0, 0.0) + (s / 1.5 + Cplx(1.5, 0.0) / s) * 3.0);
}
} // namespace

TEST(JordanInterp, TwoSamplesGiveKnownTermsAndValue)
{
    const TNT::Vector<double> x = Freqs({1.0, 2.0});
    const sparam::ComplexVector v = Values({Cplx(1.0), Cplx(0.5)});
    JordanInterp k(2, x, v);
    ASSERT_EQ(k.getTermCount(), 2);
    EXPECT_DOUBLE_EQ(k.getScale(), 1.0);
    EXPECT_DOUBLE_EQ(k.getTermAbscissa(0), 1.0);
    EXPECT_DOUBLE_EQ(k.getLinearCoeff(0), 0.0);
    EXPECT_DOUBLE_EQ(k.getConstantCoeff(0), 1.0);
    EXPECT_DOUBLE_EQ(k.getTermAbscissa(1), 2.0);
    EXPECT_DOUBLE_EQ(k.getLinearCoeff(1), 0.0);
    EXPECT_NEAR(k.getConstantCoeff(1), -3.0, 1e-15);
    ExpectNear(k.evaluate(Cplx(0.0, 1.5)), Cplx(12.0 / 17.0), 1e-14);
}

TEST(JordanInterp, BuildsTermsByDecreasingMagnitudeAndReproducesSamples)
{
    const TNT::Vector<double> x = Freqs({10.0, 20.0, 30.0});
    const sparam::ComplexVector v = Values({Cplx(1.0, 0.0), Cplx(0.0, 2.0), Cplx(-3.0, 0.0)});
    JordanInterp k(3, x, v);
    ASSERT_EQ(k.getTermCount(), 3);
    EXPECT_EQ(k.getTermAbscissa(0), 30.0);
    EXPECT_EQ(k.getTermAbscissa(1), 20.0);
    EXPECT_EQ(k.getTermAbscissa(2), 10.0);
    for (int i = 0; i < 3; ++i)
        ExpectNear(k.evaluate(Cplx(0.0, x[i])), v[i], 1e-12);
}

TEST(JordanInterp, DcZeroIsDividedOutAndTraced)
{
    std::ostringstream log;
    diag::DebugLogScope scope(log, "JordanInterp:1");
    // Samples of s / (1 + s) (zero at DC) given through an index map in scrambled order.
    const TNT::Vector<double> x = Freqs({2.0, 0.0, 0.5, 1.0});
    sparam::ComplexVector v(4);
    for (int i = 0; i < 4; ++i)
    {
        const Cplx s(0.0, x[i]);
        v[i] = s / (Cplx(1.0) + s);
    }
    TNT::Vector<int> map(4);
    map[0] = 3;
    map[1] = 1;
    map[2] = 0;
    map[3] = 2;
    JordanInterp k(4);
    k.fit(4, x, v, &map);
    EXPECT_TRUE(k.hasDcZero());
    EXPECT_NE(log.str().find("Contains DC data!"), std::string::npos);
    ExpectNear(k.evaluate(Cplx(0.0, 0.0)), Cplx(0.0), 0.0);
    for (int i = 0; i < 4; ++i)
        ExpectNear(k.evaluate(Cplx(0.0, x[i])), v[i], 1e-12);
    const Cplx s(0.0, 0.75);
    ExpectNear(k.evaluate(s), s / (Cplx(1.0) + s), 1e-12);
}

TEST(JordanInterp, NonZeroDcSampleStaysAnOrdinaryTerm)
{
    std::ostringstream log;
    diag::DebugLogScope scope(log, "JordanInterp:1");
    JordanInterp k(2, Freqs({0.0, 1.0}), Values({Cplx(0.5), Cplx(1.0)}));
    EXPECT_FALSE(k.hasDcZero());
    EXPECT_EQ(log.str().find("Contains DC data!"), std::string::npos);
    ASSERT_EQ(k.getTermCount(), 2);
    EXPECT_EQ(k.getTermAbscissa(1), 0.0);
    EXPECT_EQ(k.getLinearCoeff(1), 0.0);
    ExpectNear(k.evaluate(Cplx(0.0, 0.0)), Cplx(0.5), 1e-14);
    ExpectNear(k.evaluate(Cplx(0.0, 1.0)), Cplx(1.0), 1e-14);
}

TEST(JordanInterp, RedundantSamplesAreReportedAsIgnored)
{
    std::ostringstream log;
    diag::DebugLogScope scope(log, "JordanInterp:1");
    // V(s) = 1 / (1 + (s^2 + 1) / 2) is a two-term fraction: the other samples add nothing.
    TNT::Vector<double> x = Freqs({1.0, 2.0, 3.0, 0.5});
    sparam::ComplexVector v(4);
    for (int i = 0; i < 4; ++i)
        v[i] = Cplx(1.0) / (Cplx(1.0) + Cplx(1.0 - x[i] * x[i]) / 2.0);
    JordanInterp k(4, x, v);
    EXPECT_EQ(k.getTermCount(), 2);
    EXPECT_NE(log.str().find("2 of 4 data ignored"), std::string::npos) << log.str();
    ExpectNear(k.evaluate(Cplx(0.0, 1.7)), Cplx(1.0) / (Cplx(1.0) + Cplx(1.0 - 1.7 * 1.7) / 2.0), 1e-12);
}

TEST(JordanInterp, AllZeroDataEvaluatesToZero)
{
    JordanInterp k(3, Freqs({1.0, 2.0, 3.0}), Values({Cplx(0.0), Cplx(1e-31), Cplx(0.0)}));
    EXPECT_EQ(k.getScale(), 0.0);
    EXPECT_EQ(k.getTermCount(), 0);
    ExpectNear(k.evaluate(Cplx(0.0, 1.5)), Cplx(0.0), 0.0);
}

TEST(NevilleInterp, TwoSamplesInterpolateOneOverX)
{
    NevilleInterp k(2, Freqs({1.0, 2.0}), Values({Cplx(1.0), Cplx(0.5)}));
    Cplx value, error;
    EXPECT_EQ(k.evaluate(1.5, value, error), 0);
    ExpectNear(value, Cplx(2.0 / 3.0), 1e-12);
    ExpectNear(error, Cplx(-1.0 / 3.0), 1e-12);
}

TEST(NevilleInterp, NearSampleReturnsSampleExactly)
{
    const sparam::ComplexVector v = Values({Cplx(1.0, 2.0), Cplx(0.5, -1.0), Cplx(0.25, 0.1)});
    NevilleInterp k(3, Freqs({1.0, 2.0, 3.0}), v);
    Cplx value, error(7.0);
    EXPECT_EQ(k.evaluate(2.0 + 5e-7, value, error), 0);
    EXPECT_EQ(value, v[1]);
    EXPECT_EQ(error, Cplx(0.0));
}

TEST(Interpolators, BothKindsFollowASmoothResponse)
{
    const int n = 9;
    TNT::Vector<double> x(n);
    sparam::ComplexVector v(n);
    for (int i = 0; i < n; ++i)
    {
        x[i] = 1.0 + i * 0.25;
        v[i] = Resonator(x[i]);
    }
    RatPolyInterpolator rat;
    NevilleInterpolator nev;
    EXPECT_EQ(rat.fit(n, x, v, nullptr), 0);
    EXPECT_EQ(nev.fit(n, x, v, nullptr), 0);
    for (double f = 1.05; f < 3.0; f += 0.1)
    {
        ExpectNear(rat.evaluate(f), Resonator(f), 1e-10);
        ExpectNear(nev.evaluate(f), Resonator(f), 1e-6);
    }
}

TEST(Interpolators, EvaluateAllResizesShortOutputAndKeepsTailOfLongOne)
{
    RatPolyInterpolator rat;
    rat.fit(2, Freqs({1.0, 2.0}), Values({Cplx(1.0), Cplx(0.5)}), nullptr);
    const TNT::Vector<double> at = Freqs({1.0, 2.0});

    sparam::ComplexVector longer(4, Cplx(9.0, 9.0));
    rat.evaluateAll(&at, &longer);
    ASSERT_EQ(longer.size(), 4);
    ExpectNear(longer[0], Cplx(1.0), 1e-14);
    ExpectNear(longer[1], Cplx(0.5), 1e-14);
    EXPECT_EQ(longer[2], Cplx(9.0, 9.0));
    EXPECT_EQ(longer[3], Cplx(9.0, 9.0));

    sparam::ComplexVector shorter(1);
    rat.evaluateAll(&at, &shorter);
    ASSERT_EQ(shorter.size(), 2);
    ExpectNear(shorter[1], Cplx(0.5), 1e-14);

    rat.evaluateAll(nullptr, &shorter);
    rat.evaluateAll(&at, nullptr);
}

TEST(FindNearestSample, PlainAndListedSearch)
{
    const TNT::Vector<double> x = Freqs({1.0, 3.0, 2.0, 5.0});
    double d = -1;
    EXPECT_EQ(findNearestSample(4, x, 2.5, d), 1); // 3 and 2 equally near: first wins
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_EQ(findNearestSample(4, x, 10.0, d), 3);
    EXPECT_DOUBLE_EQ(d, 5.0);
    d = -1;
    EXPECT_EQ(findNearestSample(5, x, 2.0, d), -1);
    EXPECT_EQ(d, -1);

    TNT::Vector<int> list(2);
    list[0] = 3;
    list[1] = 2;
    EXPECT_EQ(findNearestSample(2, x, 1.0, list, d), 2); // the sample number, not the position
    EXPECT_DOUBLE_EQ(d, 1.0);
}

TEST(SortIndexDescending, OrdersByDecreasingKey)
{
    const TNT::Vector<double> keys = Freqs({0.5, 3.0, 1.0, 7.0, 2.0, 0.1, 9.0, 4.0, 6.0, 5.0});
    TNT::Vector<int> index;
    sortIndexDescending(keys, index);
    ASSERT_EQ(index.size(), keys.size());
    for (int i = 1; i < index.size(); ++i)
        EXPECT_GE(keys[index[i - 1]], keys[index[i]]);
    EXPECT_EQ(maxMagnitude(Values({Cplx(3.0, 4.0), Cplx(1.0), Cplx(0.0, 6.0)}), 0, 2), 5.0);
    EXPECT_EQ(maxMagnitude(Values({Cplx(3.0, 4.0)}), 1, 1), 0.0);
}

TEST(FitMethodSelection, FilterToleranceSteps)
{
    struct Case
    {
        double current;
        double expected;
        bool traced;
    };
    const Case cases[] = {{1e-3, 0.1, false}, {0.02, 0.1, true},  {0.1, 0.2, true},
                          {10.0, 0.4, true},  {100.0, 0.5, true}, {0.0, 0.1, false}};
    for (const Case& c : cases)
    {
        std::ostringstream log;
        diag::DebugLogScope scope(log, "getFilterTolerance");
        EXPECT_DOUBLE_EQ(getFilterTolerance(1e-3, c.current), c.expected) << c.current;
        EXPECT_EQ(log.str().find("Filter tolerance = ") != std::string::npos, c.traced) << c.current;
    }
}

TEST(FitMethodSelection, FactoriesByKind)
{
    std::unique_ptr<CReflectExplor> method;
    EXPECT_EQ(CreateFitMethod(0, method, false), 0);
    ASSERT_NE(dynamic_cast<CRatPolyMethod*>(method.get()), nullptr);
    EXPECT_FALSE(method->getNormaliseByWidth());
    EXPECT_EQ(CreateInterpolationMethod(1, method, false), 0);
    ASSERT_NE(dynamic_cast<CNevilleMethod*>(method.get()), nullptr);
    EXPECT_TRUE(method->getNormaliseByWidth());
    EXPECT_EQ(CreateFitMethod(2, method, true), 4);
    EXPECT_EQ(method, nullptr);

    std::unique_ptr<Interpolator> interp;
    EXPECT_EQ(CreateInterpolator(0, interp), 0);
    EXPECT_NE(dynamic_cast<RatPolyInterpolator*>(interp.get()), nullptr);
    EXPECT_EQ(CreateInterpolator(1, interp), 0);
    EXPECT_NE(dynamic_cast<NevilleInterpolator*>(interp.get()), nullptr);
    EXPECT_EQ(CreateInterpolator(-1, interp), 4);
    EXPECT_EQ(interp, nullptr);
}
