// Adaptive frequency interpolation of one range: sample stores, the next-frequency step and
// convergence, interpolated data, sign handling of impedances, and the passivity check.

#include "sparamlib/CQuexAdaptiveInterp.h"

#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"
#include "basekit/sys/Environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Cplx = AComplex<double>;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

constexpr double kGHz = 1e9;
constexpr unsigned kAllTypesMask = 4096 | 511;

// Two ports coupled through a slightly lossy resonator: S21 = 0.9 / (1 + Q (s/w0 + w0/s)),
// s = j f, S11 = S22 = 1 - S21 (passive).
ComplexMatrix Resonator(double f, double f0 = 2.1 * kGHz, double q = 10)
{
    const Cplx s(0.0, f / f0);
    const Cplx s21 = Cplx(0.9) / (Cplx(1.0) + (s + Cplx(1.0) / s) * q);
    ComplexMatrix S(2, 2);
    S[0][0] = S[1][1] = Cplx(1.0) - s21;
    S[0][1] = S[1][0] = s21;
    return S;
}

// Two resonances and a delay: not rational, needs more points.
ComplexMatrix TwoResonances(double f)
{
    const ComplexMatrix a = Resonator(f, 1.6 * kGHz, 15);
    const ComplexMatrix b = Resonator(f, 2.5 * kGHz, 20);
    const double phase = 2.0 * f / kGHz;
    const Cplx delay(std::cos(phase), -std::sin(phase));
    ComplexMatrix S(2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            S[i][j] = (a[i][j] * b[i][j]) * delay;
    return S;
}

// Port impedance and propagation constant of a hollow guide with cut-off at 0.8 GHz.
ComplexVector GuideImpedance(double f)
{
    const double r = 0.8 * kGHz / f;
    return ComplexVector(2, Cplx(377.0 / std::sqrt(1 - r * r), 0.0));
}

ComplexVector GuideGamma(double f)
{
    const double r = 0.8 * kGHz / f;
    const double k0 = 2 * M_PI * f / 299792458.0;
    return ComplexVector(2, Cplx(0.0, k0 * std::sqrt(1 - r * r)));
}

// A propagation constant with a ripple: no low-order fraction describes it.
ComplexVector RippleGamma(double f)
{
    const double k0 = 2 * M_PI * f / 299792458.0;
    return ComplexVector(2, Cplx(0.01 * k0, k0 * (1 + 0.5 * std::sin(5 * f / kGHz))));
}

double MaxDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    double m = 0;
    for (int i = 0; i < a.num_rows(); ++i)
        for (int j = 0; j < a.num_cols(); ++j)
            m = std::max(m, (a[i][j] - b[i][j]).Abs());
    return m;
}

using Sampler = std::function<void(CQuexAdaptiveInterp&, double)>;

// Drives a range as its owner does: solve the proposed frequency, add it, tell the range which
// frequency is newest, ask again. Returns the last code; order receives the solved frequencies.
int Sweep(CQuexAdaptiveInterp& a, const Sampler& solve, int limit, std::vector<double>* order = nullptr)
{
    double f = 0, spacing = 0;
    int code = a.getNextFrequency(f, spacing, false);
    while (code == 2 && a.getNumFrequencies() < limit)
    {
        solve(a, f);
        if (order)
            order->push_back(f);
        a.candidateFreq = f / a.freqScale;
        code = a.getNextFrequency(f, spacing, false);
    }
    return code;
}

Sampler SolveS(ComplexMatrix (*fn)(double))
{
    return [fn](CQuexAdaptiveInterp& a, double f)
    {
        const ComplexMatrix S = fn(f);
        ASSERT_EQ(a.addMatrixData(kSMatrix, f, &S), 0);
    };
}

ComplexMatrix ResonatorDefault(double f)
{
    return Resonator(f);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}
} // namespace

TEST(QuexAdaptiveInterp, DataTypeBitsAndResetMask)
{
    const unsigned expected[] = {1, 2, 4, 8, 16, 32, 64, 4096, 128, 256};
    for (unsigned t = 0; t < 10; ++t)
        EXPECT_EQ(CQuexAdaptiveInterp::dataTypeBit(t), expected[t]) << t;
    EXPECT_EQ(CQuexAdaptiveInterp::dataTypeBit(10), 0u);

    // The reset mask counts 1 << type: 128 is kField there, 512 kTerminalZoMatrix.
    CQuexAdaptiveInterp a(1 * kGHz, 2 * kGHz, 2, 0.01, 10, 0, false, nullptr, kAllTypesMask);
    for (unsigned t = 0; t < 10; ++t)
        a.setConverged(t, true);
    a.resetDataTypes(128 | 512);
    for (unsigned t = 0; t < 10; ++t)
        EXPECT_EQ(a.isConverged(t), t != kField && t != kTerminalZoMatrix) << t;
    EXPECT_NE(a.getIdentifier(), CQuexAdaptiveInterp(0, false, nullptr, 1).getIdentifier());
}

TEST(QuexAdaptiveInterp, RangeNormalisationAndProductSettings)
{
    const std::vector<int> entries{3, 0, 2};
    CQuexAdaptiveInterp a(5 * kGHz, 1 * kGHz, 2, 0.02, 8, 1, false, &entries, 1);
    EXPECT_DOUBLE_EQ(a.freqScale, 3 * kGHz);
    EXPECT_DOUBLE_EQ(a.getLowFrequency(), 1 * kGHz);
    EXPECT_DOUBLE_EQ(a.getHighFrequency(), 5 * kGHz);
    EXPECT_DOUBLE_EQ(a.getSignRefFreq(kZpi), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(a.getSignRefFreq(kGamma), 5.0 / 3.0);
    EXPECT_EQ(a.getEntrySubset(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(a.getValueScale(kZvi), Cplx(50.0));
    EXPECT_NEAR(a.getValueScale(kGamma).re, 2 * M_PI * 5 * kGHz / 299792458.0, 1e-9);
    EXPECT_EQ(a.getValueScale(kSMatrix), Cplx(1.0));
    EXPECT_EQ(a.getValueScale(99), Cplx(1.0));
    for (unsigned t = 0; t < 10; ++t)
    {
        EXPECT_EQ(a.getErrorMode(t), t <= kPMatrix ? 1 : 0) << t;
        EXPECT_EQ(a.getInterpMethod(t), 1);
        EXPECT_DOUBLE_EQ(a.getTolerance(t), 0.02);
    }
    EXPECT_EQ(a.getErrorMode(10), 2);

    CQuexAdaptiveInterp absOnly(1 * kGHz, 2 * kGHz, 2, 0.02, 8, 0, true, nullptr, 1);
    for (unsigned t = 0; t < 10; ++t)
        EXPECT_EQ(absOnly.getErrorMode(t), 0) << t;

    // A midpoint of 0 or beyond 1e30 keeps the old scale; the bounds are still swapped.
    a.setRange(-1.0, 1.0, 0.5);
    EXPECT_DOUBLE_EQ(a.freqScale, 3 * kGHz);
    CQuexAdaptiveInterp zero(-2.0, 2.0, 1, 0.1, 4, 0, false, nullptr, 1);
    EXPECT_DOUBLE_EQ(zero.freqScale, 1.0);
    zero.setRange(4e30, 1e30, 0.1);
    EXPECT_DOUBLE_EQ(zero.freqScale, 1.0);
    EXPECT_DOUBLE_EQ(zero.getLowFrequency(), 1e30);

    diag::AssertionCapture capture;
    a.setTolerance(10u, 0.3);
    EXPECT_TRUE(capture.Contains("data_type < tolerance.size()"));
    a.setTolerance(kGamma, 0.3);
    EXPECT_DOUBLE_EQ(a.getTolerance(kGamma), 0.3);
    EXPECT_TRUE(a.isActive(kGamma));
}

TEST(QuexAdaptiveInterp, FirstThreeProposalsAndCountErrors)
{
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 0.01, 5, 0, false, nullptr, 1);
    const double expected[] = {3 * kGHz, 1 * kGHz, 2 * kGHz};
    // Whatever the data: samples at unrelated frequencies do not change the first proposals.
    const double solved[] = {1.7 * kGHz, 2.9 * kGHz, 0.0};
    for (int n = 0; n < 3; ++n)
    {
        double f = -1, spacing = 0;
        EXPECT_EQ(a.getNextFrequency(f, spacing, false), 2);
        EXPECT_DOUBLE_EQ(f, expected[n]);
        EXPECT_DOUBLE_EQ(a.candidateFreq, expected[n]);
        const ComplexMatrix S = Resonator(solved[n]);
        if (n < 2)
        {
            ASSERT_EQ(a.addMatrixData(kSMatrix, solved[n], &S), 0);
        }
    }
    double f = 1;
    EXPECT_EQ(a.getNextFrequency(f, 6, nullptr, false), 3);
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(a.getNextFrequency(f, -1, nullptr, true), 4);
    // Three points but only two stored: missing data.
    EXPECT_EQ(a.getNextFrequency(f, 3, nullptr, true), 4);
}

TEST(QuexAdaptiveInterp, NumericalFailurePassesThroughAsCode5)
{
    // Neville fits carry a NaN sample into the error integrand (the continued fraction would
    // skip it like a zero), so the integration fails.
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-3, 10, 1, false, nullptr, 1);
    for (double f : {3.0, 1.0, 2.0})
    {
        ComplexMatrix S = Resonator(f * kGHz);
        if (f == 2.0)
            S[1][0] = Cplx(std::nan(""), 0.0);
        ASSERT_EQ(a.addMatrixData(kSMatrix, f * kGHz, &S), 0);
    }
    a.candidateFreq = 1.0;
    double f = 0;
    EXPECT_EQ(a.getNextFrequency(f), 5);
    EXPECT_EQ(a.getPassCount(kSMatrix), 0);
}

TEST(QuexAdaptiveInterp, SamplesOverwriteFillAndReject)
{
    CQuexAdaptiveInterp a(1 * kGHz, 2 * kGHz, 2, 3, 1, 0.01, 3, 0, false, nullptr, 1);
    const ComplexMatrix S1 = Resonator(1.2 * kGHz), S2 = Resonator(1.9 * kGHz);
    ASSERT_EQ(a.addMatrixData(kSMatrix, 1.2 * kGHz, &S1), 0);
    ASSERT_EQ(a.addMatrixData(kSMatrix, 1.2 * kGHz, &S2), 0); // same frequency: overwrite
    EXPECT_EQ(a.getNumFrequencies(), 1);
    EXPECT_EQ(a.getNumSamples(kSMatrix), 1);
    EXPECT_EQ((*a.getSampleStore(kSMatrix)[1])[0], S2[0][1]);
    EXPECT_TRUE(a.hasFrequency(1.2 * kGHz));
    EXPECT_FALSE(a.hasFrequency(1.3 * kGHz));
    EXPECT_DOUBLE_EQ(a.getFrequency(0), 1.2 * kGHz);
    EXPECT_EQ(a.getFrequency(7), 0.0);

    const ComplexVector z(2, Cplx(50.0));
    const ComplexMatrix wrong(3, 3);
    const ComplexVector wrongLength(3);
    const ComplexMatrix field(3, 1, Cplx(0.5, 0.5));
    struct Case
    {
        const char* what;
        int code;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"null matrix", 4, [&] { return a.addMatrixData(kSMatrix, 1.5 * kGHz, nullptr); }},
        {"null vector", 4, [&] { return a.addVectorData(kZpi, 1.5 * kGHz, nullptr); }},
        {"matrix of an impedance type", 4, [&] { return a.addMatrixData(kZpi, 1.5 * kGHz, &S1); }},
        {"wrong matrix shape", 4, [&] { return a.addMatrixData(kTMatrix, 1.5 * kGHz, &wrong); }},
        {"wrong vector length", 4, [&] { return a.addVectorData(kZpv, 1.5 * kGHz, &wrongLength); }},
        {"type out of range", 4, [&] { return a.addVectorData(10, 1.5 * kGHz, &z); }},
        {"field of its shape", 0, [&] { return a.addMatrixData(kField, 1.5 * kGHz, &field); }},
        {"field of another shape", 4, [&] { return a.addMatrixData(kField, 1.5 * kGHz, &S1); }},
        {"third frequency", 0, [&] { return a.addVectorData(kZpi, 1.7 * kGHz, &z); }},
        {"list full", 3, [&] { return a.addMatrixData(kSMatrix, 1.8 * kGHz, &S1); }},
        {"stored frequency when full", 0, [&] { return a.addMatrixData(kSMatrix, 1.7 * kGHz, &S1); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.code) << c.what;
    EXPECT_EQ(a.getNumFrequencies(), 3);
    // Bad samples leave no frequency behind; S now fills slots 0 and 2 but not 1.
    EXPECT_EQ(a.getNumSamples(kSMatrix), 1);
    EXPECT_EQ(a.getNumSamples(kZpi), 0);
    EXPECT_EQ(a.getNumSamples(kField), 0);
    ASSERT_EQ(a.addMatrixData(kSMatrix, 1.5 * kGHz, &S1), 0);
    EXPECT_EQ(a.getNumSamples(kSMatrix), 3);
}

TEST(QuexAdaptiveInterp, ConvergenceCountsConsecutivePasses)
{
    CQuexAdaptiveInterp a(1 * kGHz, 2 * kGHz, 1, 0.01, 4, 0, false, nullptr, 1);
    a.setRequiredPasses(2);
    struct Step
    {
        double error;
        bool converged;
    };
    const Step steps[] = {{0.005, false}, {0.01, false}, {0.002, false},
                          {0.001, true},  {0.009, true}, {0.5, false}};
    for (const Step& s : steps)
    {
        a.updateConvergence(kGamma, s.error);
        EXPECT_EQ(a.isConverged(kGamma), s.converged) << s.error;
    }
    a.setConverged(kGamma, true);
    EXPECT_EQ(a.getPassCount(kGamma), 2);
    EXPECT_FALSE(a.isConverged(42));
}

TEST(QuexAdaptiveInterp, ResonatorConvergesAndInterpolatesAccurately)
{
    for (int method = 0; method < 2; ++method)
    {
        CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-3, 40, method, false, nullptr, 1);
        std::vector<double> order;
        ASSERT_EQ(Sweep(a, SolveS(&ResonatorDefault), 40, &order), 1) << method;
        EXPECT_LE(a.getNumFrequencies(), 16) << method;
        ASSERT_GE(order.size(), 3u);
        EXPECT_DOUBLE_EQ(order[0], 3 * kGHz);
        EXPECT_DOUBLE_EQ(order[1], 1 * kGHz);
        EXPECT_DOUBLE_EQ(order[2], 2 * kGHz);
        EXPECT_LT(a.currentError, 1e-3);

        double worst = 0;
        for (int i = 0; i <= 200; ++i)
        {
            const double f = 1 * kGHz + i * 0.01 * kGHz;
            const CAdaptiveInterp::InterpolatedData d = a.getInterpolatedData(kSMatrix, f);
            ASSERT_TRUE(d.matrix);
            worst = std::max(worst, MaxDiff(*d.matrix, Resonator(f)));
        }
        EXPECT_LT(worst, 1e-5) << "method " << method << " points " << a.getNumFrequencies();
    }
}

TEST(QuexAdaptiveInterp, HarderResponseNeedsMorePointsButStillConverges)
{
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-3, 60, 0, false, nullptr, 1);
    ASSERT_EQ(Sweep(a, SolveS(&TwoResonances), 60), 1);
    EXPECT_GT(a.getNumFrequencies(), 8);
    double worst = 0;
    for (int i = 0; i <= 400; ++i)
    {
        const double f = 1 * kGHz + i * 0.005 * kGHz;
        worst = std::max(worst, MaxDiff(*a.getInterpolatedData(kSMatrix, f).matrix, TwoResonances(f)));
    }
    EXPECT_LT(worst, 1e-3) << a.getNumFrequencies();
}

TEST(QuexAdaptiveInterp, ImpedanceAndPropagationFollowTheGuide)
{
    const unsigned mask = 1 | 2 | 16;
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-4, 40, 0, false, nullptr, mask);
    const Sampler solve = [](CQuexAdaptiveInterp& r, double f)
    {
        const ComplexMatrix S = Resonator(f);
        const ComplexVector z = GuideImpedance(f), g = GuideGamma(f);
        ASSERT_EQ(r.addMatrixData(kSMatrix, f, &S), 0);
        ASSERT_EQ(r.addVectorData(kZpi, f, &z), 0);
        ASSERT_EQ(r.addVectorData(kGamma, f, &g), 0);
    };
    ASSERT_EQ(Sweep(a, solve, 40), 1);
    // Re-estimating every type leaves the owner's candidate frequency as it was.
    const double saved = a.candidateFreq;
    EXPECT_EQ(a.updateAllErrors(), 0);
    EXPECT_EQ(a.candidateFreq, saved);
    EXPECT_EQ(a.getInterpMethod(kGamma), 0);
    for (int i = 0; i <= 50; ++i)
    {
        const double f = 1 * kGHz + i * 0.04 * kGHz;
        const ComplexVector* z = a.getInterpolatedData(kZpi, f).vector;
        const ComplexVector* g = a.getInterpolatedData(kGamma, f).vector;
        ASSERT_TRUE(z && g);
        EXPECT_NEAR((*z)[1].re, GuideImpedance(f)[1].re, 1e-3 * GuideImpedance(f)[1].re) << f;
        EXPECT_NEAR((*z)[1].im, 0.0, 1e-3);
        EXPECT_NEAR((*g)[0].im, GuideGamma(f)[0].im, 1e-3 * GuideGamma(f)[0].im) << f;
    }
}

TEST(QuexAdaptiveInterp, UnmonitoredTypeNeverDelaysConvergence)
{
    std::vector<double> plain, withNoise;
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-3, 40, 0, false, nullptr, 1);
    ASSERT_EQ(Sweep(a, SolveS(&ResonatorDefault), 40, &plain), 1);

    CQuexAdaptiveInterp b(1 * kGHz, 3 * kGHz, 2, 1e-3, 40, 0, false, nullptr, 1);
    int count = 0;
    const Sampler noisy = [&count](CQuexAdaptiveInterp& r, double f)
    {
        const ComplexMatrix S = Resonator(f);
        ASSERT_EQ(r.addMatrixData(kSMatrix, f, &S), 0);
        // Rough data that would need many points if it were monitored.
        ComplexMatrix T(2, 2, Cplx((count % 3) - 1.0, (count * 7 % 5) - 2.0));
        ++count;
        ASSERT_EQ(r.addMatrixData(kTMatrix, f, &T), 0);
    };
    ASSERT_EQ(Sweep(b, noisy, 40, &withNoise), 1);
    EXPECT_EQ(plain, withNoise);
    EXPECT_TRUE(b.getInterpolatedData(kTMatrix, 1.5 * kGHz).matrix);
}

TEST(QuexAdaptiveInterp, ConvergedTypeIsSkippedUntilReset)
{
    const unsigned mask = 1 | 16;
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-4, 40, 0, false, nullptr, mask);
    const ComplexMatrix S(2, 2, Cplx(0.25, 0.0)); // constant real: converges at once
    const Sampler solve = [&S](CQuexAdaptiveInterp& r, double f)
    {
        ASSERT_EQ(r.addMatrixData(kSMatrix, f, &S), 0);
        const ComplexVector g = RippleGamma(f);
        ASSERT_EQ(r.addVectorData(kGamma, f, &g), 0);
    };
    double f = 0, spacing = 0;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(a.getNextFrequency(f, spacing, false), 2);
        solve(a, f);
        a.candidateFreq = f / a.freqScale;
    }
    std::ostringstream log;
    {
        diag::DebugLogScope scope(log, "QuexAdaptiveInterp:1");
        ASSERT_EQ(a.getNextFrequency(f, spacing, false), 2);
        EXPECT_TRUE(a.isConverged(kSMatrix));
        EXPECT_EQ(a.lastDataType, kGamma);
        solve(a, f);
        a.candidateFreq = f / a.freqScale;
        a.getNextFrequency(f, spacing, false);
    }
    const std::vector<std::string> lines = Lines(log.str());
    ASSERT_EQ(lines.size(), 3u) << log.str();
    EXPECT_EQ(lines[0], "[QuexAdaptiveInterp:1] kSMatrix");
    EXPECT_EQ(lines[1], "[QuexAdaptiveInterp:1] kGamma");
    EXPECT_EQ(lines[2], "[QuexAdaptiveInterp:1] kGamma");

    a.resetDataTypes(1);
    EXPECT_FALSE(a.isConverged(kSMatrix));
}

TEST(QuexAdaptiveInterp, AllConvergedReportsLastProposalThenZero)
{
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-3, 40, 0, false, nullptr, 1);
    double f = 0, spacing = 0;
    int code = a.getNextFrequency(f, spacing, false);
    double last = 0;
    while (code == 2)
    {
        const ComplexMatrix S = Resonator(f);
        a.addMatrixData(kSMatrix, f, &S);
        a.candidateFreq = f / a.freqScale;
        code = a.getNextFrequency(f, spacing, false);
        last = f;
    }
    ASSERT_EQ(code, 1);
    EXPECT_GT(last, 1 * kGHz);
    EXPECT_LT(last, 3 * kGHz);
    EXPECT_DOUBLE_EQ(a.candidateFreq, last);
    a.candidateFreq = a.getFrequency(a.getNumFrequencies() - 1) / a.freqScale;
    EXPECT_EQ(a.getNextFrequency(f, spacing, false), 1);
    EXPECT_EQ(f, 0.0);
}

TEST(QuexAdaptiveInterp, RebuiltOrderReplaysTheAdaptiveChoice)
{
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-6, 40, 0, false, nullptr, 1);
    std::vector<double> order;
    Sweep(a, SolveS(&TwoResonances), 9, &order);
    ASSERT_EQ(order.size(), 9u);

    // The same samples stored in increasing frequency; no newest sample is named.
    std::vector<double> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    CQuexAdaptiveInterp b(1 * kGHz, 3 * kGHz, 2, 1e-6, 40, 0, false, nullptr, 1);
    for (double f : sorted)
    {
        const ComplexMatrix S = TwoResonances(f);
        ASSERT_EQ(b.addMatrixData(kSMatrix, f, &S), 0);
    }
    b.candidateFreq = 0;
    ASSERT_EQ(b.buildBasisOrder(9, nullptr), 0);
    EXPECT_EQ(b.getBasisSize(), 8);
    // The rebuilt order starts at the low end, then the high end; then it follows the sweep.
    EXPECT_DOUBLE_EQ(b.getFrequency(b.getBasisOrder()[0]), order[1]);
    EXPECT_DOUBLE_EQ(b.getFrequency(b.getBasisOrder()[1]), order[0]);
    for (int i = 2; i < 8; ++i)
        EXPECT_DOUBLE_EQ(b.getFrequency(b.getBasisOrder()[static_cast<size_t>(i)]),
                         order[static_cast<size_t>(i)])
            << i;
    EXPECT_EQ(b.candidateFreq, 0.0);
    EXPECT_EQ(b.getPassCount(kSMatrix), 0);

    // With the newest sample named, the reduced set is every other sample in stored order.
    b.candidateFreq = sorted[4] / b.freqScale;
    ASSERT_EQ(b.buildBasisOrder(9, nullptr), 0);
    EXPECT_EQ(std::vector<int>(b.getBasisOrder().begin(), b.getBasisOrder().begin() + 8),
              (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8}));
}

TEST(QuexAdaptiveInterp, ResultHolderIsReusedAndRefitAfterNewSamples)
{
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-3, 10, 0, false, nullptr, 1);
    EXPECT_FALSE(a.getInterpolatedData(kSMatrix, 2 * kGHz));
    EXPECT_FALSE(a.getInterpolatedData(10, 2 * kGHz));
    for (double f : {1.0, 3.0, 2.0})
    {
        const ComplexMatrix S = Resonator(f * kGHz);
        a.addMatrixData(kSMatrix, f * kGHz, &S);
    }
    const ComplexMatrix* first = a.getInterpolatedData(kSMatrix, 1.0 * kGHz).matrix;
    ASSERT_TRUE(first);
    EXPECT_LT(MaxDiff(*first, Resonator(1.0 * kGHz)), 1e-12);
    const ComplexMatrix* second = a.getInterpolatedData(kSMatrix, 3.0 * kGHz).matrix;
    EXPECT_EQ(first, second);
    EXPECT_LT(MaxDiff(*second, Resonator(3.0 * kGHz)), 1e-12);

    const double probe = 1.4 * kGHz;
    const double before = MaxDiff(*a.getInterpolatedData(kSMatrix, probe).matrix, Resonator(probe));
    const ComplexMatrix S = Resonator(probe);
    a.addMatrixData(kSMatrix, probe, &S);
    EXPECT_LT(MaxDiff(*a.getInterpolatedData(kSMatrix, probe).matrix, Resonator(probe)), before * 1e-6);
    EXPECT_EQ(a.buildInterpolants(), 0);
    EXPECT_EQ(a.getInterpolatedData(kSMatrix, probe).matrix, first);
}

TEST(QuexAdaptiveInterp, SignMaskRestoresNearlyImaginaryImpedances)
{
    struct Case
    {
        bool bitSet;
        Cplx in;
        Cplx out;
    };
    const Case cases[] = {{true, Cplx(1e-7, -3.0), Cplx(1e-7, 3.0)},
                          {false, Cplx(1e-7, 3.0), Cplx(1e-7, -3.0)},
                          {false, Cplx(2e-6, 3.0), Cplx(2e-6, 3.0)},
                          {true, Cplx(-1e-6, -3.0), Cplx(-1e-6, -3.0)}};
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 1, 1e-3, 10, 0, false, nullptr, 1);
    for (const Case& c : cases)
    {
        a.setSignMask(kZvi, {c.bitSet});
        ComplexVector v(1, c.in);
        EXPECT_EQ(a.fixSigns(kZvi, v), 0);
        EXPECT_EQ(v[0], c.out) << c.in;
    }

    // End to end: a reactive port impedance recorded at the low end keeps its negative sign;
    // recorded elsewhere only, it comes back with the preferred positive sign.
    for (bool atLowEnd : {true, false})
    {
        CQuexAdaptiveInterp r(1 * kGHz, 3 * kGHz, 2, 1e-3, 10, 0, false, nullptr, 1);
        ComplexVector z(2);
        z[0] = Cplx(0.0, -30.0);
        z[1] = Cplx(40.0, -10.0);
        const double freqs[] = {atLowEnd ? 1.0 : 1.5, 2.0, 3.0};
        for (double f : freqs)
            ASSERT_EQ(r.addVectorData(kZpi, f * kGHz, &z), 0);
        EXPECT_EQ(r.getSignMask(kZpi), (std::vector<bool>{!atLowEnd, true}));
        // Port 0 is stored as a real constant (exact everywhere); port 1 is read at a sample.
        const ComplexVector* out = r.getInterpolatedData(kZpi, 2.5 * kGHz).vector;
        ASSERT_TRUE(out);
        EXPECT_NEAR((*out)[0].im, atLowEnd ? -30.0 : 30.0, 1e-9);
        out = r.getInterpolatedData(kZpi, 2.0 * kGHz).vector;
        EXPECT_NEAR((*out)[1].re, 40.0, 1e-9);
        EXPECT_NEAR((*out)[1].im, -10.0, 1e-9);
    }
}

TEST(QuexAdaptiveInterp, GammaWithNegativeStoredImaginaryPart)
{
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 1, 1e-3, 10, 0, false, nullptr, 16);
    const Cplx k0 = a.getValueScale(kGamma);
    // (v / k0)^2 = 0.99 - 0.2j: the imaginary part is dropped before the root.
    const ComplexVector g(1, k0 * Cplx(1.0, -0.1));
    ASSERT_EQ(a.addVectorData(kGamma, 2 * kGHz, &g), 0);
    const ComplexVector* out = a.getInterpolatedData(kGamma, 2 * kGHz).vector;
    ASSERT_TRUE(out);
    EXPECT_NEAR((*out)[0].re, k0.re * std::sqrt(0.99), 1e-9 * k0.re);
    EXPECT_EQ((*out)[0].im, 0.0);
    EXPECT_EQ(a.fromStoredValue(kGamma, Cplx(4.0, -1.0)), k0 * 2.0);
    EXPECT_EQ(a.fromStoredValue(kZpi, Cplx(-4.0, 0.0)), Cplx(0.0, 100.0));
}

// ---------------------------------------------------------------------------------------
// Passivity
// ---------------------------------------------------------------------------------------
TEST(QuexAdaptivePassivity, CheckFrequenciesInsideTheRange)
{
    struct Case
    {
        double fStart, fStop;
        int points;
        std::vector<double> kept;
    };
    const Case cases[] = {{1.0, 2.0, 11, {1.3, 1.4, 1.5}},
                          {1.0, 1.5, 6, {1.3, 1.4, 1.5}},
                          {1.3, 2.0, 1, {1.3}},
                          {1.0, 2.0, 0, {}}};
    for (const Case& c : cases)
    {
        CQuexAdaptiveInterp a(1.25 * kGHz, 1.55 * kGHz, 1, 1e-3, 10, 0, false, nullptr, 1);
        bool enabled = false;
        a.setupPassivityCheck(c.fStart * kGHz, c.fStop * kGHz, c.points, 0.002, enabled, 1 | 2);
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(a.passivityCheck);
        EXPECT_EQ(a.getMonitoredTypes(), 3u);
        EXPECT_DOUBLE_EQ(a.getPassivityTolerance(), 0.002);
        ASSERT_TRUE(a.getPassivityFreqs());
        ASSERT_EQ(a.getPassivityFreqs()->size(), c.kept.size()) << c.points;
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_NEAR((*a.getPassivityFreqs())[i], c.kept[i] * kGHz, 1e-3);
    }
    bool enabled = true;
    CQuexAdaptiveInterp plain(0, false, nullptr, 1);
    plain.CAdaptiveInterp::setupPassivityCheck(1, 2, 3, 0.1, enabled, 1);
    EXPECT_FALSE(enabled);
}

TEST(QuexAdaptivePassivity, SolvedSampleTestUsesTheTolerance)
{
    struct Case
    {
        double sigma;
        bool passive;
    };
    for (const Case& c : {Case{1.0005, true}, Case{1.002, false}})
    {
        // Before the check is on: the stored sample is tested by setupPassivityCheck.
        CQuexAdaptiveInterp a(1 * kGHz, 2 * kGHz, 2, 1e-3, 10, 0, false, nullptr, 1);
        ComplexMatrix S(2, 2);
        S[0][1] = Cplx(0.0, c.sigma);
        S[1][0] = Cplx(0.3, 0.0);
        ASSERT_EQ(a.addMatrixData(kSMatrix, 1.5 * kGHz, &S), 0);
        bool enabled = false;
        a.setupPassivityCheck(1 * kGHz, 2 * kGHz, 5, 0.001, enabled, 1);
        EXPECT_EQ(enabled, c.passive) << c.sigma;
        EXPECT_EQ(a.passivityCheck, c.passive);

        // After it is on: the arriving sample (here as a flat vector) is tested.
        CQuexAdaptiveInterp b(1 * kGHz, 2 * kGHz, 2, 1e-3, 10, 0, false, nullptr, 1);
        b.setupPassivityCheck(1 * kGHz, 2 * kGHz, 5, 0.001, enabled, 1);
        ASSERT_TRUE(enabled);
        ComplexVector flat(4);
        flat[1] = S[0][1];
        flat[2] = S[1][0];
        ASSERT_EQ(b.addVectorData(kSMatrix, 1.5 * kGHz, &flat), 0);
        EXPECT_EQ(b.areSamplesPassive(), c.passive);
    }
}

namespace
{
// One port whose reflection peaks above 1 between 1.3 and 1.5 GHz (samples stay passive).
ComplexMatrix Bump(double f)
{
    const double x = f / kGHz - 1.4;
    return ComplexMatrix(1, 1, Cplx(1.05 - 40 * x * x, 0.0));
}

void AddBumpSamples(CQuexAdaptiveInterp& a, bool withImpedance)
{
    for (double f : {1.25, 1.55, 1.3, 1.5})
    {
        const ComplexMatrix S = Bump(f * kGHz);
        ASSERT_EQ(a.addMatrixData(kSMatrix, f * kGHz, &S), 0);
        const ComplexVector z(1, Cplx(50.0));
        const ComplexMatrix T(1, 1, Cplx(1.0 / std::sqrt(50.0)));
        if (withImpedance)
            ASSERT_EQ(a.addVectorData(kZpi, f * kGHz, &z), 0);
        else
            ASSERT_EQ(a.addMatrixData(kTMatrix, f * kGHz, &T), 0);
    }
}
} // namespace

TEST(QuexAdaptivePassivity, InterpolantViolationProposesAFrequency)
{
    sys::EnvironmentOverride env;
    env.Unset("USE_PASSIVITY_MIDPOINT_FREQ");
    for (bool withImpedance : {true, false})
    {
        CQuexAdaptiveInterp a(1.25 * kGHz, 1.55 * kGHz, 1, 1e-3, 10, 0, false, nullptr, 0);
        bool enabled = false;
        a.setupPassivityCheck(1.25 * kGHz, 1.55 * kGHz, 31, 0.001, enabled, 0);
        ASSERT_TRUE(enabled);
        AddBumpSamples(a, withImpedance);
        double f = 0, spacing = -7;
        // Nothing monitored: straight to the passivity stage.
        EXPECT_EQ(a.getNextFrequency(f, spacing, true), 1) << withImpedance;
        // The proposal is a check frequency inside the interval of the bump.
        EXPECT_GT(f, 1.3 * kGHz + 1e6) << withImpedance;
        EXPECT_LT(f, 1.5 * kGHz - 1e6) << withImpedance;
        EXPECT_NEAR(std::fmod(f / (0.01 * kGHz), 1.0), 0.0, 1e-6);
        EXPECT_GT(a.currentError, 0.0);
        EXPECT_EQ(a.getPeakError(), a.currentError);
        EXPECT_EQ(a.lastDataType, kSMatrix);
        EXPECT_NEAR(spacing, std::min(f - 1.3 * kGHz, 1.5 * kGHz - f) / 2, 1e3);
        ASSERT_TRUE(a.getIntervalErrors());
        ASSERT_EQ(a.getIntervalErrors()->size(), 3);
        EXPECT_EQ((*a.getIntervalErrors())[0], 0.0);
        EXPECT_EQ((*a.getIntervalErrors())[1], a.currentError);
        EXPECT_EQ((*a.getIntervalErrors())[2], 0.0);

        // Without asking for the check the stage does not run.
        EXPECT_EQ(a.getNextFrequency(f, spacing, false), 1);
        EXPECT_EQ(f, 0.0);
    }

    env.Set("USE_PASSIVITY_MIDPOINT_FREQ", "");
    CQuexAdaptiveInterp a(1.25 * kGHz, 1.55 * kGHz, 1, 1e-3, 10, 0, false, nullptr, 0);
    bool enabled = false;
    a.setupPassivityCheck(1.25 * kGHz, 1.55 * kGHz, 31, 0.001, enabled, 0);
    AddBumpSamples(a, true);
    double f = 0, spacing = -7;
    EXPECT_EQ(a.getNextFrequency(f, spacing, true), 1);
    EXPECT_NEAR(f, 1.4 * kGHz, 1.0);
    EXPECT_EQ(spacing, -7);
}

TEST(QuexAdaptivePassivity, PassiveInterpolantAndActiveSample)
{
    CQuexAdaptiveInterp a(1 * kGHz, 3 * kGHz, 2, 1e-3, 40, 0, false, nullptr, 1);
    bool enabled = false;
    a.setupPassivityCheck(1 * kGHz, 3 * kGHz, 41, 0.001, enabled, 1);
    ASSERT_TRUE(enabled);
    // Scaled down so that the largest singular value stays clearly below 1 (the interpolant
    // threshold has no tolerance, rounding alone would count above 1).
    const Sampler solve = [](CQuexAdaptiveInterp& r, double f)
    {
        ComplexMatrix S = Resonator(f);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                S[i][j] = S[i][j] * 0.95;
        ASSERT_EQ(r.addMatrixData(kSMatrix, f, &S), 0);
        const ComplexVector z(2, Cplx(50.0));
        ASSERT_EQ(r.addVectorData(kZpi, f, &z), 0);
    };
    double f = 0, spacing = 0;
    int code = a.getNextFrequency(f, spacing, true);
    while (code == 2)
    {
        solve(a, f);
        a.candidateFreq = f / a.freqScale;
        code = a.getNextFrequency(f, spacing, true);
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(a.currentError, 0.0);

    ComplexMatrix active = Resonator(2.2 * kGHz);
    active[0][0] = active[0][0] * 1.01;
    active[0][1] = active[0][1] * 1.01;
    active[1][0] = active[1][0] * 1.01;
    active[1][1] = active[1][1] * 1.01;
    ASSERT_EQ(a.addMatrixData(kSMatrix, 2.2 * kGHz, &active), 0);
    EXPECT_FALSE(a.areSamplesPassive());
    const ComplexVector z(2, Cplx(50.0));
    a.addVectorData(kZpi, 2.2 * kGHz, &z);
    a.setConverged(kSMatrix, true);
    EXPECT_EQ(a.getNextFrequency(f, spacing, true), 6);
}
