// Frequency smoothing, passivity screening and point transfer.

#include "NetworkLocalFunctions.h"
#include "NetworkTestHelpers.h"
#include "sparamlib/AdmittanceScatteringConversion.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace testing_helpers;

TEST(Smoothing, UnwrapAndLeastSquares)
{
    const double pi = std::numbers::pi;
    const struct
    {
        const char* what;
        std::vector<double> in, out;
    } cases[] = {
        {"jump down", {3.0, -3.0}, {3.0, 2 * pi - 3.0}},
        {"jump up", {0.0, 7.0}, {0.0, 7.0 - 2 * pi}}, // one correction only
        {"small steps", {0.1, 0.5, 1.0}, {0.1, 0.5, 1.0}},
        {"single", {5.0}, {5.0}},
    };
    for (const auto& c : cases)
    {
        TNT::Vector<double> a(static_cast<int>(c.in.size()));
        for (int i = 0; i < a.dim(); ++i)
            a[i] = c.in[static_cast<size_t>(i)];
        UnwrapPhase(a);
        for (int i = 0; i < a.dim(); ++i)
            EXPECT_DOUBLE_EQ(a[i], c.out[static_cast<size_t>(i)]) << c.what << " " << i;
    }

    // Points on a line: the fit is exact; too few points give 0.
    TNT::Vector<double> x(5), y(5);
    ComplexVector yc(5);
    for (int i = 0; i < 5; ++i)
    {
        x[i] = 1.0 + 0.5 * i;
        y[i] = 2.0 - 3.0 * x[i];
        yc[i] = Complex(y[i], x[i]);
    }
    EXPECT_NEAR(EvaluateLeastSquaresPolynomial(y, x, 1, 4, 1, 10.0), 2.0 - 30.0, 1e-12);
    const Complex z = EvaluateComplexLeastSquaresPolynomial(yc, x, 0, 5, 1, 10.0);
    EXPECT_NEAR(z.re, -28.0, 1e-12);
    EXPECT_NEAR(z.im, 10.0, 1e-12);
    EXPECT_EQ(EvaluateLeastSquaresPolynomial(y, x, 2, 3, 1, 10.0), 0.0);
    EXPECT_EQ(EvaluateLeastSquaresPolynomial(y, x, -1, 3, 1, 10.0), 0.0);
    EXPECT_EQ(EvaluateLeastSquaresPolynomial(y, x, 0, 6, 1, 10.0), 0.0);
    // Repeated abscissae: singular normal equations, reported as 0 rather than garbage.
    TNT::Vector<double> same(3);
    same[0] = same[1] = same[2] = 1.0;
    EXPECT_EQ(EvaluateLeastSquaresPolynomial(y, same, 0, 3, 1, 2.0), 0.0);
}

TEST(Smoothing, PolynomialDataIsUnchangedAndRefusalsChangeNothing)
{
    auto s = MakeSolution(2);
    std::vector<ComplexMatrix> original;
    for (double f : {1e9, 2e9, 3e9, 4e9, 5e9, 6e9})
    {
        const double x = f / 6e9;
        ComplexMatrix S(2, 2);
        // Magnitude and unwrapped phase linear or quadratic in f.
        S[0][0] = Complex(std::polar(0.5 + 0.1 * x, 0.3 + 2.0 * x).real(),
                          std::polar(0.5 + 0.1 * x, 0.3 + 2.0 * x).imag());
        const auto s01 = std::polar(0.2 + 0.3 * x * x, -1.0 - 4.0 * x);
        S[0][1] = S[1][0] = Complex(s01.real(), s01.imag());
        S[1][1] = Complex(0.1, -0.05);
        s->GetOrCreateData(f)->SetSMatrix(&S, true);
        original.push_back(S);
    }
    ASSERT_TRUE(SmoothNetworkDataSolution(*s, 2, 2, 2));
    size_t k = 0;
    for (auto it = s->FrequencyMapBegin(); it != s->FrequencyMapEnd(); ++it, ++k)
        EXPECT_LT(MaxRelDiff(*it->second->GetSMatrix(false), original[k]), 1e-9) << k;

    // Noisy data changes; an invalid request changes nothing.
    ComplexMatrix bumped = original[2];
    bumped[1][1] = Complex(0.3, 0.2);
    s->GetOrCreateData(3e9)->SetSMatrix(&bumped, true);
    EXPECT_FALSE(SmoothNetworkDataSolution(*s, 3, 1, 1));
    EXPECT_FALSE(SmoothNetworkDataSolution(*s, 0, 2, 2));
    EXPECT_EQ(MaxRelDiff(*s->GetOrCreateData(3e9)->GetSMatrix(false), bumped), 0.0);
    ASSERT_TRUE(SmoothNetworkDataSolution(*s, 1, 2, 2));
    EXPECT_GT(MaxRelDiff(*s->GetOrCreateData(3e9)->GetSMatrix(false), bumped), 1e-3);
}

TEST(PassivityScreening, CountsAmplifyingPointsWithTheWorstSingularValue)
{
    auto s = MakeSolution(2);
    const double scales[] = {0.5, 1.5, 0.9, 1.2};
    double f = 1e9;
    for (double scale : scales)
    {
        ComplexMatrix S = Scaled(Identity(2), Complex(scale));
        S[0][1] = Complex(0.0, 0.05);
        s->GetOrCreateData(f)->SetSMatrix(&S, true);
        f += 1e9;
    }
    int count = -1;
    double worst = -1.0;
    EXPECT_FALSE(CountPassivityViolations(*s, count, worst, true, false));
    EXPECT_EQ(count, 2);
    EXPECT_GT(worst, 1.5);
    EXPECT_LT(worst, 1.6);
    EXPECT_TRUE(CountPassivityViolations(*s, count, worst, false, false));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(worst, 0.0);
    EXPECT_NEAR(GetLargestSingularValue(Scaled(Identity(3), Complex(0.0, 2.0))), 2.0, 1e-15);
    EXPECT_EQ(GetLargestSingularValue(ComplexMatrix()), 0.0);
}

TEST(TransferDataPoint, CopiesTheAdmittanceAsASolvedPoint)
{
    std::mt19937 rng(2);
    auto source = MakeSolution(2), target = MakeSolution(2);
    ComplexMatrix Y = Scaled(NearIdentity(2, rng), Complex(0.02));
    source->GetOrCreateData(1e9)->SetYMatrix(&Y, true);
    ComplexMatrix stale = Identity(2);
    target->GetOrCreateData(1e9)->SetSMatrix(&stale, true);
    const ComplexMatrix Z50 = Scaled(Identity(2), Complex(50.0)),
                        gamma = Scaled(Identity(2), Complex(0.0, 3.0));
    ASSERT_TRUE(TransferDataPoint(1e9, *source, *target, Z50, gamma));
    CNetworkData* dst = target->GetOrCreateData(1e9);
    ASSERT_NE(dst->GetYMatrix(false), nullptr);
    EXPECT_EQ(MaxRelDiff(*dst->GetYMatrix(false), Y), 0.0);
    EXPECT_EQ(dst->GetElement(kQuantityPortImpedance, 1, 1), Complex(50.0));
    // S is derived from the new Y at the given impedances, not the former S.
    const ComplexMatrix* S = dst->GetSMatrix(false);
    ASSERT_NE(S, nullptr);
    ComplexMatrix expected;
    ASSERT_EQ(ConvertYMatrixToSMatrix(Y, expected), 0);
    EXPECT_LT(MaxRelDiff(*S, expected), 1e-12);
    // Nothing at the frequency in the source: nothing happens.
    EXPECT_FALSE(TransferDataPoint(7e9, *source, *target, ComplexMatrix(), ComplexMatrix()));
    EXPECT_EQ(target->GetNumSolvedFrequencies(), 1u);
}
