// The partitioned-range interpolator: partition bookkeeping, block form, environment override,
// frequency proposals, sequence merging, and adding and interpolating product points.
#include "sparamlib/CQuexInterpolator.h"

#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"
#include "sparamlib/CAdaptiveInterp.h"
#include "sparamlib/CQuexModalData.h"
#include "sparamlib/CQuexModalSolution.h"
#include "sparamlib/CQuexTerminalData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
constexpr double kGHz = 1e9;
constexpr double kLow = 1 * kGHz;
constexpr double kHigh = 10 * kGHz;

// Smooth quantities of a two-port over frequency.
Complex SElement(int i, int j, double f)
{
    static const Complex a[2][2] = {{Complex(0.3, 0.0), Complex(0.1, 0.02)},
                                    {Complex(0.1, 0.02), Complex(0.2, 0.05)}};
    return a[i][j] / (Complex(1.0, f / (5 * kGHz)));
}
ComplexMatrix SAt(double f)
{
    ComplexMatrix s(2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            s[i][j] = SElement(i, j, f);
    return s;
}
ComplexVector VectorAt(double f, double base)
{
    ComplexVector v(2);
    v[0] = Complex(base + 2.0 * f / kGHz, 0.5);
    v[1] = Complex(base + 7.0 - f / kGHz, -0.25);
    return v;
}
ComplexVector GammaAt(double f)
{
    ComplexVector v(2);
    v[0] = Complex(0.01, 20.0 * f / kGHz);
    v[1] = Complex(0.02, 25.0 * f / kGHz);
    return v;
}
ComplexMatrix TAt(double f)
{
    ComplexMatrix t(2, 2);
    t[0][0] = Complex(1.0 + 0.01 * f / kGHz);
    t[1][1] = Complex(1.0 - 0.01 * f / kGHz);
    t[0][1] = t[1][0] = Complex(0.1, 0.001 * f / kGHz);
    return t;
}
ComplexMatrix PAt(double f)
{
    ComplexMatrix p = TAt(f);
    p[0][1] = p[1][0] = Complex(0.05, 0.0);
    return p;
}

double MaxDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    double d = 0;
    for (int k = 0; k < a.size(); ++k)
        d = std::max(d, (a.data()[k] - b.data()[k]).Abs());
    return d;
}
double MaxDiff(const ComplexVector& a, const ComplexVector& b)
{
    double d = 0;
    for (int k = 0; k < a.size(); ++k)
        d = std::max(d, (a[k] - b[k]).Abs());
    return d;
}

struct Fixture
{
    CQuexModalSolution solution{{"P1", "P2"}, {1, 1}};

    // A product modal point with every quantity the interpolator takes.
    std::unique_ptr<CQuexModalData> Point(double f)
    {
        auto p = std::make_unique<CQuexModalData>(&solution, f);
        ComplexMatrix s = SAt(f), t = TAt(f), pm = PAt(f);
        ComplexVector zpi = VectorAt(f, 50.0), zpv = VectorAt(f, 40.0), g = GammaAt(f);
        p->SetSMatrix(&s);
        p->SetZpi(&zpi);
        p->SetZpv(&zpv);
        p->SetGammaVector(&g);
        p->SetTerminalTMatrix(&t);
        p->SetTerminalPMatrix(&pm);
        return p;
    }
    std::unique_ptr<CQuexTerminalData> TerminalPoint(double f, bool withT)
    {
        auto p = std::make_unique<CQuexTerminalData>();
        p->SetSolution(&solution);
        p->SetFrequency(f);
        ComplexMatrix s = SAt(f), t = TAt(f), pm = PAt(f);
        p->SetSMatrix(&s);
        if (withT)
            p->SetTMatrix(&t, true);
        p->SetPMatrix(&pm, true);
        return p;
    }
};

// An interpolator over [1, 10] GHz with tolerance 1e-3.
std::unique_ptr<CQuexInterpolator> MakeInterpolator(int maxBasis = 50, int minNumSubRanges = 1,
                                                    int maxSub = 10)
{
    return std::make_unique<CQuexInterpolator>(2, 1e-3, maxBasis, 101, kLow, kHigh, 0, minNumSubRanges,
                                               maxSub, 0, true, false, 0.001, -1);
}

// A block that describes three sub-ranges [1, 4], [4, 7], [7, 10] GHz.
io::CBlock ThreeRangeBlock()
{
    io::CBlock b("InterpolationBasis");
    b.Add("ErrorTolerance", 0.01);
    b.Add("MaxBasisSize", 40);
    b.Add("BasisSize", 4);
    b.Add("LowSampleFreq", kLow);
    b.Add("HighSampleFreq", kHigh);
    b.Add("NumSamples", 11);
    b.Add("MaxSubRangeBasisSize", 0);
    b.Add("MinNumSubRanges", 2);
    b.Add("LastBasisFreq", 123.0);
    b.Add("NumRanges", 3);
    io::CBlock_func& r = b.AddFunc("Ranges");
    for (double v : {1.0, 4.0, 2.0, 4.0, 7.0, 0.0, 7.0, 10.0, 10.0})
        r.AddValue(v * kGHz);
    io::CBlock_func& s = b.AddFunc("FreqSequence");
    for (double v : {10.0, 1.0, 4.0, 2.0})
        s.AddValue(v * kGHz);
    return b;
}
} // namespace

// ---- settings ----------------------------------------------------------------------------------
TEST(PartitionedRangeSettings, SubRangeBasisSizeFromEnvironmentIsClamped)
{
    struct Case
    {
        const char* env; // nullptr: not set
        int argument;
        int expected;
    } cases[] = {
        {nullptr, 20, 20}, {nullptr, 3, 10}, {nullptr, 1000, 100}, {"5", 20, 10},
        {"500", 20, 100},  {"42", 20, 42},   {"abc", 20, 20},      {"12.5", 30, 30},
    };
    for (const Case& c : cases)
    {
        sys::EnvironmentOverride env;
        if (c.env)
            env.Set(CPartitionedRangeInterpolator::kSubRangeBasisSizeVariable, c.env);
        else
            env.Unset(CPartitionedRangeInterpolator::kSubRangeBasisSizeVariable);
        CQuexInterpolator a(2, 1, c.argument, 0, true, -1);
        CQuexInterpolator b(2, 1e-3, 50, 11, kLow, kHigh, 0, 1, c.argument, 0, true, false, 0.001, -1);
        EXPECT_EQ(a.GetMaxSubRangeBasisSize(), c.expected) << (c.env ? c.env : "unset") << " " << c.argument;
        EXPECT_EQ(b.GetMaxSubRangeBasisSize(), c.expected) << (c.env ? c.env : "unset") << " " << c.argument;
    }
}

TEST(PartitionedRangeSettings, BadConstructorArgumentsAreReported)
{
    diag::AssertionCapture capture;
    CQuexInterpolator a(0, 1e-3, 0, 0, kHigh, kLow, 0, 1, 20, 0, true, false, 0.001, -1);
    EXPECT_TRUE(capture.Contains("matSize > 0"));
    EXPECT_TRUE(capture.Contains("maxBasisSize > 0"));
    EXPECT_TRUE(capture.Contains("(numSamples > 0) && (lowSampleFreq < highSampleFreq)"));
    capture.Clear();
    CQuexInterpolator b(2, 1e-3, 50, 11, kLow, kHigh, 0, 1, 20, 0, true, false, 0.001, -1);
    EXPECT_TRUE(capture.Empty());
    EXPECT_EQ(b.GetNumRanges(), 0);
    EXPECT_EQ(b.FindRangeIndex(kLow), -1);
}

// ---- partition ---------------------------------------------------------------------------------
TEST(PartitionedRangeLayout, FindRangeIndexAndNeutralQueries)
{
    CQuexInterpolator interp(2, 1, 20, 0, true, -1);
    interp.ReadFromBlock(ThreeRangeBlock());
    ASSERT_EQ(interp.GetNumRanges(), 3);
    struct Case
    {
        double f;
        int expected;
    } cases[] = {
        {0.5 * kGHz, 0},
        {kLow, 0},
        {3.9 * kGHz, 0},
        {4 * kGHz, 0},
        {4 * kGHz * (1 + 5e-9), 0},
        {4 * kGHz * (1 + 2e-8), 1},
        {5 * kGHz, 1},
        {7 * kGHz, 1},
        {9 * kGHz, 2},
        {kHigh, 2},
        {20 * kGHz, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(interp.FindRangeIndex(c.f), c.expected) << c.f;

    double lo = -1, hi = -1;
    interp.GetRangeBounds(1, lo, hi);
    EXPECT_EQ(lo, 4 * kGHz);
    EXPECT_EQ(hi, 7 * kGHz);
    for (int bad : {-1, 3})
    {
        interp.GetRangeBounds(bad, lo, hi);
        EXPECT_EQ(lo, 0.0);
        EXPECT_EQ(hi, 0.0);
        EXPECT_EQ(interp.GetRangeBasisSize(bad), 0);
        EXPECT_EQ(interp.GetRangeError(bad), 0.0);
        EXPECT_FALSE(interp.IsRangeConverged(bad));
        EXPECT_EQ(interp.GetRangeLastFrequency(bad), 0.0);
    }
    // Without interpolators: twice the tolerance, no basis, nothing wants a frequency.
    EXPECT_DOUBLE_EQ(interp.GetRangeError(0), 0.02);
    EXPECT_FALSE(interp.IsBasisFrequency(kLow));
    int id = 7;
    EXPECT_EQ(interp.GetWeightedInterpolationError(id), 0.0);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(interp.GetMaxRangeInterpolationError(), 0.0);

    diag::AssertionCapture capture;
    std::vector<double> list{1.0};
    interp.GetRangeFrequencies(3, list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(capture.Contains("(rangeIndex >= 0) && (rangeIndex < m_NumRanges)"));
}

TEST(PartitionedRangeLayout, RangeFrequenciesIncludeTheSharedLowBound)
{
    CQuexInterpolator interp(2, 1, 20, 0, true, -1);
    interp.ReadFromBlock(ThreeRangeBlock()); // sequence 10, 1, 4, 2 GHz
    std::vector<double> list;
    interp.GetRangeFrequencies(0, list);
    EXPECT_EQ(list, (std::vector<double>{1 * kGHz, 2 * kGHz, 4 * kGHz}));
    interp.GetRangeFrequencies(1, list);
    EXPECT_EQ(list, (std::vector<double>{4 * kGHz}));
    interp.GetRangeFrequencies(2, list);
    EXPECT_EQ(list, (std::vector<double>{10 * kGHz}));
}

// ---- block -------------------------------------------------------------------------------------
TEST(PartitionedRangeBlock, WrittenAndReadBackKeepsPartitionAndLastFrequencies)
{
    CQuexInterpolator first(2, 1, 20, 0, true, -1);
    first.ReadFromBlock(ThreeRangeBlock());
    EXPECT_EQ(first.GetMaxSubRangeBasisSize(), 10); // 0 in the block
    EXPECT_EQ(first.GetErrorTolerance(), 0.01);
    EXPECT_EQ(first.GetBasisSize(), 4);
    EXPECT_EQ(first.GetMinNumSubRanges(), 2);
    EXPECT_EQ(first.GetNumSamples(), 11);
    EXPECT_EQ(first.GetFreqSequence(), (std::vector<double>{10 * kGHz, 1 * kGHz, 4 * kGHz, 2 * kGHz}));

    io::CBlock written("InterpolationBasis");
    EXPECT_TRUE(first.WriteToBlock(written));
    double last = 0;
    EXPECT_TRUE(written.Query("LastBasisFreq", last));
    EXPECT_EQ(last, 2 * kGHz); // the last of the sequence, not the value read
    const io::CBlock_func* ranges = written.FindFunc("Ranges");
    ASSERT_NE(ranges, nullptr);
    EXPECT_EQ(ranges->NumUnamedValues(), 9u);

    CQuexInterpolator second(2, 1, 20, 0, true, -1);
    EXPECT_EQ(second.ReadFromBlock(written), io::kNoError);
    ASSERT_EQ(second.GetNumRanges(), 3);
    const double lows[] = {1, 4, 7}, highs[] = {4, 7, 10}, lasts[] = {2, 0, 10};
    for (int i = 0; i < 3; ++i)
    {
        double lo = 0, hi = 0;
        second.GetRangeBounds(i, lo, hi);
        EXPECT_EQ(lo, lows[i] * kGHz);
        EXPECT_EQ(hi, highs[i] * kGHz);
        EXPECT_EQ(second.GetRangeLastFrequency(i), lasts[i] * kGHz);
        EXPECT_EQ(second.GetRangeInterpolator(i), nullptr);
    }
    EXPECT_EQ(second.GetFreqSequence(), first.GetFreqSequence());
    EXPECT_FALSE(second.AreInterpolatorsCreated());

    io::CBlock again("InterpolationBasis");
    second.WriteToBlock(again);
    EXPECT_TRUE(again.IsEqual(written));
}

TEST(PartitionedRangeBlock, WithoutRangesOneRangeOverTheBandIsMadeOnTheNextAddition)
{
    Fixture fx;
    io::CBlock b("InterpolationBasis");
    b.Add("LowSampleFreq", kLow);
    b.Add("HighSampleFreq", kHigh);
    b.Add("NumRanges", 5); // ignored without "Ranges"
    CQuexInterpolator interp(2, 1, 20, 0, true, -1);
    interp.ReadFromBlock(b);
    EXPECT_EQ(interp.GetNumRanges(), 0);
    io::CBlock written("x");
    interp.WriteToBlock(written);
    EXPECT_EQ(written.FindItem("Ranges"), nullptr);
    EXPECT_EQ(written.FindItem("LastBasisFreq"), nullptr);

    auto p = fx.Point(5 * kGHz);
    EXPECT_TRUE(interp.AddDataPoint(p.get(), CQuexInterpolator::kAddAll, false, false));
    ASSERT_EQ(interp.GetNumRanges(), 1);
    double lo = 0, hi = 0;
    interp.GetRangeBounds(0, lo, hi);
    EXPECT_EQ(lo, kLow);
    EXPECT_EQ(hi, kHigh);
    EXPECT_NE(interp.GetRangeInterpolator(0), nullptr);
    EXPECT_TRUE(interp.IsBasisFrequency(5 * kGHz));
}

TEST(PartitionedRangeBlock, ReadPartitionGetsEmptyInterpolatorsOnTheNextAddition)
{
    Fixture fx;
    CQuexInterpolator interp(2, 1, 20, 0, true, -1);
    interp.ReadFromBlock(ThreeRangeBlock());
    auto p = fx.Point(5 * kGHz);
    EXPECT_TRUE(interp.AddDataPoint(p.get(), CQuexInterpolator::kAddAll, false, false));
    EXPECT_TRUE(interp.AreInterpolatorsCreated());
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(interp.GetRangeInterpolator(i), nullptr);
    EXPECT_EQ(interp.GetRangeBasisSize(0), 0);
    EXPECT_EQ(interp.GetRangeBasisSize(1), 1);
    EXPECT_EQ(interp.GetRangeBasisSize(2), 0);
    EXPECT_EQ(interp.GetRangeLastFrequency(1), 5 * kGHz);
    EXPECT_EQ(interp.GetRangeInterpolator(1)->getLowFrequency(), 4 * kGHz);
    EXPECT_EQ(interp.GetRangeInterpolator(1)->getHighFrequency(), 7 * kGHz);
}

TEST(PartitionedRangeBlock, HostileRangesItemIsBoundedByItsValues)
{
    io::CBlock b("InterpolationBasis");
    b.Add("LowSampleFreq", kLow);
    b.Add("HighSampleFreq", kHigh);
    b.Add("NumRanges", 1000000);
    io::CBlock_func& r = b.AddFunc("Ranges");
    for (double v : {1.0, 5.0, 0.0, 5.0, 10.0, 0.0, 11.0})
        r.AddValue(v * kGHz);
    CQuexInterpolator interp(2, 1, 20, 0, true, -1);
    interp.ReadFromBlock(b);
    EXPECT_EQ(interp.GetNumRanges(), 2);
    EXPECT_EQ(interp.FindRangeIndex(7 * kGHz), 1);
}

// ---- copies ------------------------------------------------------------------------------------
TEST(PartitionedRangeCopy, CopyKeepsPartitionAndOptionsButNotSamplesOrSelectedEntries)
{
    Fixture fx;
    auto a =
        std::make_unique<CQuexInterpolator>(2, 1e-3, 50, 101, kLow, kHigh, 0, 1, 10, 1, false, true, 0.01, 5);
    a->SetSelectedSMatrixConvEntries({{0, 1}, {1, 1}});
    EXPECT_EQ(a->GetSelectedSMatrixConvEntries(), (std::vector<int>{1, 3}));
    for (double f : {1.0, 10.0, 5.0})
        ASSERT_TRUE(
            a->AddDataPoint(fx.Point(f * kGHz).get(), CQuexInterpolator::kAddSMatrix, true, f == 5.0));
    ASSERT_EQ(a->GetNumRanges(), 2);

    CQuexInterpolator b(*a);
    EXPECT_EQ(b.GetNumRanges(), 2);
    EXPECT_EQ(b.GetBasisSize(), 3);
    EXPECT_EQ(b.GetInterpOptionA(), 1);
    EXPECT_FALSE(b.GetInterpOptionB());
    EXPECT_TRUE(b.GetPassivityCheck());
    EXPECT_EQ(b.GetPassivityTolerance(), 0.01);
    EXPECT_EQ(b.GetInterpMask(), 5);
    EXPECT_TRUE(b.GetSelectedSMatrixConvEntries().empty());
    EXPECT_FALSE(b.AreInterpolatorsCreated());
    EXPECT_EQ(b.GetRangeInterpolator(0), nullptr);
    EXPECT_EQ(b.GetRangeLastFrequency(1), a->GetRangeLastFrequency(1));
    EXPECT_EQ(b.GetFreqSequence(), a->GetFreqSequence());
    // The owner adds its points again, without recording them.
    for (double f : b.GetFreqSequence())
        ASSERT_TRUE(b.AddDataPoint(fx.Point(f).get(), CQuexInterpolator::kAddSMatrix, false, false));
    EXPECT_EQ(b.GetNumRanges(), 2);
    EXPECT_EQ(b.GetBasisSize(), 3);
    EXPECT_EQ(b.GetRangeBasisSize(0), a->GetRangeBasisSize(0));
    EXPECT_EQ(b.GetRangeBasisSize(1), a->GetRangeBasisSize(1));

    CQuexInterpolator c(2, 1, 20, 0, true, -1);
    c.SetSelectedSMatrixConvEntries({{1, 0}});
    c = *a;
    EXPECT_EQ(c.GetSelectedSMatrixConvEntries(), (std::vector<int>{2})); // keeps its own
    EXPECT_EQ(c.GetNumRanges(), 2);
    EXPECT_EQ(c.GetInterpMask(), 5);
}

// ---- sequence merge ----------------------------------------------------------------------------
TEST(PartitionedRangeMerge, SolvedFrequenciesAreOrderedCoarseToFine)
{
    struct Case
    {
        const char* what;
        std::vector<double> solved; // GHz
        std::vector<double> expected;
    } cases[] = {
        {"dyadic grid", {1, 3, 5, 7, 9}, {1, 9, 5, 3, 7}},
        {"finer levels", {1, 2, 3, 5, 9}, {1, 9, 5, 3, 2}},
        {"coarse tolerance from the fine grid", {1, 3, 5.001, 7, 9}, {1, 9, 5.001, 3, 7}},
        {"off the fine grid: strict tolerance", {1, 3.0003, 5.001, 7, 9}, {1, 9, 3.0003, 5.001, 7}},
        {"stage without hits appends the rest", {1, 2.5, 9}, {1, 9, 2.5}},
        {"duplicates end the merge", {1, 1, 9}, {1, 9}},
    };
    for (const Case& c : cases)
    {
        CQuexInterpolator interp(2, 1e-3, 50, 101, 1.0, 9.0, 0, 1, 10, 0, true, false, 0.001, -1);
        interp.MergeFrequencySequence(c.solved);
        EXPECT_EQ(interp.GetFreqSequence(), c.expected) << c.what;
    }

    // Nothing happens when the sequence is already as long.
    CQuexInterpolator interp(2, 1, 20, 0, true, -1);
    interp.ReadFromBlock(ThreeRangeBlock());
    const std::vector<double> before = interp.GetFreqSequence();
    interp.MergeFrequencySequence({1.0, 2.0, 3.0});
    EXPECT_EQ(interp.GetFreqSequence(), before);
}

// ---- proposals ---------------------------------------------------------------------------------
TEST(PartitionedRangeProposals, SeedingRunsBandEndsThenEvenlySpacedBounds)
{
    Fixture fx;
    auto interp = MakeInterpolator(50, 3);
    const double w = kHigh - kLow;
    struct Step
    {
        double expected;
        bool forceSplit; // how the proposal is then added
    } steps[] = {{kHigh, false}, {kLow, false}, {kLow + w / 3, true}, {kLow + 2 * w / 3, true}};
    for (const Step& s : steps)
    {
        int status = 0;
        double tol = 0;
        const double f = interp->GetNextFrequency(status, tol);
        EXPECT_NEAR(f, s.expected, 1e-6 * s.expected);
        EXPECT_EQ(status, 2);
        EXPECT_DOUBLE_EQ(tol, 1e-8 * f);
        ASSERT_TRUE(interp->AddDataPoint(fx.Point(f).get(), CQuexInterpolator::kAddAll, true, s.forceSplit));
    }
    EXPECT_EQ(interp->GetNumRanges(), 3);
    EXPECT_EQ(interp->GetBasisSize(), 4);

    // Every bound is solved: the thinnest sub-range gets its middle.
    int status = 0;
    double tol = 0;
    const double f = interp->GetNextFrequency(status, tol);
    double lo = 0, hi = 0;
    interp->GetRangeBounds(0, lo, hi);
    EXPECT_EQ(status, 2);
    EXPECT_DOUBLE_EQ(f, (lo + hi) / 2);
    EXPECT_DOUBLE_EQ(tol, (hi - lo) / 8);
    EXPECT_FALSE(interp->IsConverged()); // 4 points < 2 * 3 + 1
}

TEST(PartitionedRangeProposals, MissingBoundsComeBeforeTheMiddle)
{
    Fixture fx;
    auto interp = MakeInterpolator();
    int status = 0;
    double tol = 0;
    EXPECT_EQ(interp->GetNextFrequency(status, tol), kHigh);
    ASSERT_TRUE(interp->AddDataPoint(fx.Point(kHigh).get(), CQuexInterpolator::kAddAll, true, false));
    EXPECT_EQ(interp->GetNextFrequency(status, tol), kLow);
    EXPECT_EQ(status, 2);
    ASSERT_TRUE(interp->AddDataPoint(fx.Point(kLow).get(), CQuexInterpolator::kAddAll, true, false));
    EXPECT_DOUBLE_EQ(interp->GetNextFrequency(status, tol), (kLow + kHigh) / 2);
    EXPECT_DOUBLE_EQ(tol, std::min((kHigh - kLow) / 8, 5e8));
}

// ---- adding points -----------------------------------------------------------------------------
TEST(PartitionedRangeAdd, FullBasisRefusesFurtherSequencePoints)
{
    Fixture fx;
    auto interp = MakeInterpolator(2);
    EXPECT_TRUE(interp->AddDataPoint(fx.Point(kLow).get(), CQuexInterpolator::kAddAll, true, false));
    EXPECT_TRUE(interp->AddDataPoint(fx.Point(kHigh).get(), CQuexInterpolator::kAddAll, true, false));
    EXPECT_FALSE(interp->AddDataPoint(fx.Point(5 * kGHz).get(), CQuexInterpolator::kAddAll, true, false));
    EXPECT_EQ(interp->GetBasisSize(), 2);
    EXPECT_EQ(interp->GetFreqSequence().size(), 2u);
    EXPECT_FALSE(interp->IsBasisFrequency(5 * kGHz));
    EXPECT_TRUE(interp->SetMaxBasisSize(3));
    EXPECT_FALSE(interp->SetMaxBasisSize(1));
    EXPECT_TRUE(interp->AddDataPoint(fx.Point(5 * kGHz).get(), CQuexInterpolator::kAddAll, true, false));
    EXPECT_EQ(interp->GetBasisSize(), 3);
}

TEST(PartitionedRangeAdd, PointsOfOtherClassesAndMissingTerminalMatricesFail)
{
    Fixture fx;
    auto interp = MakeInterpolator();
    CNetworkModalData plain(&fx.solution, 2 * kGHz);
    EXPECT_FALSE(interp->AddDataPoint(&plain, CQuexInterpolator::kAddAll, true, false));
    EXPECT_FALSE(interp->AddDataPoint(nullptr, CQuexInterpolator::kAddAll, true, false));
    EXPECT_EQ(interp->GetBasisSize(), 0);

    auto noT = fx.TerminalPoint(2 * kGHz, false);
    EXPECT_FALSE(interp->AddDataPoint(noT.get(), CQuexInterpolator::kAddTMatrix, false, false));
    // Without T selected the same point is fine.
    EXPECT_TRUE(interp->AddDataPoint(
        noT.get(), CQuexInterpolator::kAddSMatrix | CQuexInterpolator::kAddPMatrix, false, false));
}

TEST(PartitionedRangeAdd, ForcedSplitPutsThePointIntoBothHalves)
{
    Fixture fx;
    auto interp = MakeInterpolator();
    for (double f : {1.0, 10.0, 3.0})
        ASSERT_TRUE(interp->AddDataPoint(fx.Point(f * kGHz).get(), CQuexInterpolator::kAddAll, true, false));
    ASSERT_TRUE(interp->AddDataPoint(fx.Point(6 * kGHz).get(), CQuexInterpolator::kAddAll, true, true));
    ASSERT_EQ(interp->GetNumRanges(), 2);
    double lo = 0, hi = 0;
    interp->GetRangeBounds(0, lo, hi);
    EXPECT_EQ(lo, kLow);
    EXPECT_EQ(hi, 6 * kGHz);
    interp->GetRangeBounds(1, lo, hi);
    EXPECT_EQ(lo, 6 * kGHz);
    EXPECT_EQ(hi, kHigh);

    std::vector<double> left, right;
    interp->GetRangeBasisFrequencies(0, left);
    interp->GetRangeBasisFrequencies(1, right);
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    EXPECT_EQ(left, (std::vector<double>{1 * kGHz, 3 * kGHz, 6 * kGHz}));
    EXPECT_EQ(right, (std::vector<double>{6 * kGHz, 10 * kGHz}));
    EXPECT_EQ(interp->GetRangeLastFrequency(0), 6 * kGHz);
    EXPECT_EQ(interp->GetRangeLastFrequency(1), 6 * kGHz);
    EXPECT_EQ(interp->GetBasisSize(), 4);
    EXPECT_EQ(interp->GetMaxRangeBasisFrequency(0), 6 * kGHz);
    EXPECT_EQ(interp->GetMaxRangeBasisFrequency(1), 0.0); // fewer than 3 basis points

    // A point on the shared bound of existing sub-ranges goes to both as well.
    ASSERT_TRUE(interp->AddDataPoint(fx.Point(6 * kGHz * (1 + 1e-12)).get(), CQuexInterpolator::kAddAll,
                                     false, false));
    EXPECT_EQ(interp->GetRangeLastFrequency(1), 6 * kGHz * (1 + 1e-12));
}

TEST(PartitionedRangeAdd, FullSubRangeSplitsAtTheBasisPointNearestItsMiddle)
{
    Fixture fx;
    auto interp = MakeInterpolator();
    ASSERT_EQ(interp->GetMaxSubRangeBasisSize(), 10);
    // Ten points, 1 .. 10 GHz; the one nearest the middle (5.5 GHz) is 5 GHz (first on a tie).
    for (int k = 1; k <= 10; ++k)
        ASSERT_TRUE(interp->AddDataPoint(fx.Point(k * kGHz).get(), CQuexInterpolator::kAddAll, true, false))
            << k;
    ASSERT_EQ(interp->GetNumRanges(), 1);
    ASSERT_TRUE(interp->AddDataPoint(fx.Point(7.5 * kGHz).get(), CQuexInterpolator::kAddAll, true, false));
    ASSERT_EQ(interp->GetNumRanges(), 2);
    double lo = 0, hi = 0;
    interp->GetRangeBounds(0, lo, hi);
    EXPECT_EQ(hi, 5 * kGHz);
    EXPECT_EQ(interp->GetRangeBasisSize(0), 5); // 1 .. 5
    EXPECT_EQ(interp->GetRangeBasisSize(1), 7); // 5 .. 10 and 7.5
    EXPECT_TRUE(interp->GetRangeInterpolator(0)->hasFrequency(5 * kGHz));
    EXPECT_TRUE(interp->GetRangeInterpolator(1)->hasFrequency(5 * kGHz));
    EXPECT_TRUE(interp->GetRangeInterpolator(1)->hasFrequency(7.5 * kGHz));
    // Last frequencies: the last solved one within each half, then the new point.
    EXPECT_EQ(interp->GetRangeLastFrequency(0), 5 * kGHz);
    EXPECT_EQ(interp->GetRangeLastFrequency(1), 7.5 * kGHz);
    EXPECT_EQ(interp->GetBasisSize(), 11);

    // Moved samples still describe the data.
    CQuexModalData probe(&fx.solution, 3.3 * kGHz);
    ASSERT_TRUE(interp->InterpolateDataPoint(&probe));
    ASSERT_NE(probe.GetSMatrix(false), nullptr);
    EXPECT_LT(MaxDiff(*probe.GetSMatrix(false), SAt(3.3 * kGHz)), 1e-3);
}

// ---- interpolation -----------------------------------------------------------------------------
TEST(PartitionedRangeInterpolate, ModalPointIsFilledWithEveryQuantity)
{
    Fixture fx;
    auto interp = MakeInterpolator();
    for (double f : {1.0, 2.0, 3.5, 5.0, 6.5, 8.0, 10.0})
        ASSERT_TRUE(interp->AddDataPoint(fx.Point(f * kGHz).get(), CQuexInterpolator::kAddAll, true, false));
    for (double f : {1.5, 4.2, 7.7, 9.1})
    {
        const double x = f * kGHz;
        CQuexModalData p(&fx.solution, x);
        ASSERT_TRUE(interp->InterpolateDataPoint(&p)) << f;
        ASSERT_TRUE(p.GetSMatrix(false) && p.GetZpi() && p.GetZpv() && p.GetGammaVector() &&
                    p.GetTerminalTMatrix() && p.GetTerminalPMatrix())
            << f;
        EXPECT_LT(MaxDiff(*p.GetSMatrix(false), SAt(x)), 1e-3) << f;
        // Fits of the adaptive interpolator: a relative accuracy of about 1e-3 suffices here.
        EXPECT_LT(MaxDiff(*p.GetZpi(), VectorAt(x, 50.0)), 0.05) << f;
        EXPECT_LT(MaxDiff(*p.GetZpv(), VectorAt(x, 40.0)), 0.05) << f;
        EXPECT_LT(MaxDiff(*p.GetGammaVector(), GammaAt(x)), 0.2) << f;
        EXPECT_LT(MaxDiff(*p.GetTerminalTMatrix(), TAt(x)), 1e-3) << f;
        EXPECT_LT(MaxDiff(*p.GetTerminalPMatrix(), PAt(x)), 1e-3) << f;
    }
    // At a sample frequency the sample comes back.
    CQuexModalData at(&fx.solution, 5 * kGHz);
    ASSERT_TRUE(interp->InterpolateDataPoint(&at));
    EXPECT_LT(MaxDiff(*at.GetSMatrix(false), SAt(5 * kGHz)), 1e-9);
}

TEST(PartitionedRangeInterpolate, TerminalPointsNeedTheirTerminalMatrices)
{
    Fixture fx;
    auto interp = MakeInterpolator();
    const int mask =
        CQuexInterpolator::kAddSMatrix | CQuexInterpolator::kAddTMatrix | CQuexInterpolator::kAddPMatrix;
    for (double f : {1.0, 3.0, 5.5, 8.0, 10.0})
        ASSERT_TRUE(interp->AddDataPoint(fx.TerminalPoint(f * kGHz, true).get(), mask, true, false)) << f;
    CQuexTerminalData p;
    p.SetSolution(&fx.solution);
    p.SetFrequency(4.4 * kGHz);
    ASSERT_TRUE(interp->InterpolateDataPoint(&p));
    ASSERT_TRUE(p.GetTMatrix() && p.GetPMatrix() && p.GetSMatrix(false));
    EXPECT_LT(MaxDiff(*p.GetTMatrix(), TAt(4.4 * kGHz)), 1e-3);
    EXPECT_LT(MaxDiff(*p.GetPMatrix(), PAt(4.4 * kGHz)), 1e-3);
    EXPECT_LT(MaxDiff(*p.GetSMatrix(false), SAt(4.4 * kGHz)), 1e-3);

    // Without T samples a terminal point cannot be filled.
    auto sOnly = MakeInterpolator();
    for (double f : {1.0, 5.0, 10.0})
        ASSERT_TRUE(sOnly->AddDataPoint(fx.TerminalPoint(f * kGHz, true).get(),
                                        CQuexInterpolator::kAddSMatrix, true, false));
    CQuexTerminalData q;
    q.SetSolution(&fx.solution);
    q.SetFrequency(4.4 * kGHz);
    EXPECT_FALSE(sOnly->InterpolateDataPoint(&q));
}
