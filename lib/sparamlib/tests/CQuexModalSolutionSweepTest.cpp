// The product modal solution as an interpolating sweep: its basis in the solution block and in
// copies, the sample grid, de-embedding into a discrete sweep, extrapolation to DC, and the
// terminal presentation of its points.
#include "sparamlib/CQuexModalSolution.h"

#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"
#include "sparamlib/CQuexInterpolator.h"
#include "sparamlib/CQuexTerminalData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A smooth two-port: one-pole reflections and transmission over 1-2 GHz.
ComplexMatrix TrueS(double f)
{
    const Complex j(0.0, 1.0);
    ComplexMatrix S(2, 2);
    S[0][0] = Complex(0.5) / (Complex(1.0) + j * Complex(f / 1.3e9));
    S[1][1] = Complex(0.4) / (Complex(1.0) + j * Complex(f / 1.7e9));
    S[0][1] = S[1][0] = Complex(0.8) / (Complex(1.0) + j * Complex(f / 2.5e9));
    return S;
}

CQuexModalData* AddSolvedPoint(CQuexModalSolution& solution, double f, const ComplexMatrix& S)
{
    auto* point = new CQuexModalData(&solution, f);
    ComplexMatrix s = S;
    point->SetSMatrix(&s);
    ComplexVector z(2), g(2);
    z[0] = z[1] = Complex(50.0);
    g[0] = g[1] = Complex(0.0, 2.0 * kPi * f / 3e8);
    point->SetZpi(&z);
    point->SetZpv(&z);
    point->SetGammaVector(&g);
    EXPECT_TRUE(solution.InsertData(point));
    return point;
}

constexpr int kKinds = CQuexInterpolator::kAddSMatrix | CQuexInterpolator::kAddZpi |
                       CQuexInterpolator::kAddZpv | CQuexInterpolator::kAddGamma;

// An interpolating sweep over 1-2 GHz with an 11-point grid and nine solved points.
std::unique_ptr<CQuexModalSolution> MakeSweep()
{
    auto solution =
        std::make_unique<CQuexModalSolution>(std::vector<AString>{"P1", "P2"}, std::vector<int>{1, 1});
    auto* basis = new CQuexInterpolator(2, 1e-4, 50, 11, 1e9, 2e9, 0, 1, 20, 0, true, false, 0.001, -1);
    solution->SetInterpolator(basis);
    for (int k = 0; k <= 8; ++k)
    {
        const double f = 1e9 + k * 0.125e9;
        CQuexModalData* p = AddSolvedPoint(*solution, f, TrueS(f));
        EXPECT_TRUE(basis->AddDataPoint(p, kKinds, true, false)) << f;
    }
    return solution;
}

double MaxDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    double worst = 0.0;
    for (int r = 0; r < a.num_rows(); ++r)
        for (int c = 0; c < a.num_cols(); ++c)
            worst = std::max(worst, abs(a[r][c] - b[r][c]));
    return worst;
}

ComplexMatrix InterpolatedS(CQuexModalSolution& solution, double f)
{
    CNetworkData* p = solution.GetPostprocessedData(f, 0.0, true, false);
    EXPECT_NE(p, nullptr) << f;
    return p && p->GetSMatrix(false) ? *p->GetSMatrix(false) : ComplexMatrix(2, 2);
}
} // namespace

TEST(QuexModalSolutionSweep, InterpolatesBetweenSolvedPoints)
{
    auto solution = MakeSweep();
    for (double f : {1.03e9, 1.51e9, 1.97e9})
        EXPECT_LT(MaxDiff(InterpolatedS(*solution, f), TrueS(f)), 1e-4) << f;
}

TEST(QuexModalSolutionSweep, BasisSurvivesBlockAndCopy)
{
    auto solution = MakeSweep();
    const ComplexMatrix expected = InterpolatedS(*solution, 1.44e9);

    io::CBlock block("SolutionData");
    ASSERT_TRUE(solution->WriteData(block, false));
    ASSERT_NE(block.FindBlock("InterpolationBasis"), nullptr);
    CQuexModalSolution read;
    EXPECT_EQ(read.Read(block), io::kNoError);
    ASSERT_NE(read.GetInterpolator(), nullptr);
    EXPECT_EQ(read.GetInterpolator()->GetFreqSequence(), solution->GetInterpolator()->GetFreqSequence());
    EXPECT_EQ(read.GetSolutionType(), CNetworkDataSolution::kQuexInterpolatingSweep);
    EXPECT_LT(MaxDiff(InterpolatedS(read, 1.44e9), expected), 1e-9);

    // A copy holds its own basis, filled from its own points.
    std::unique_ptr<CNetworkDataSolution> copy(solution->Clone());
    auto& quexCopy = static_cast<CQuexModalSolution&>(*copy);
    ASSERT_NE(quexCopy.GetInterpolator(), nullptr);
    EXPECT_NE(quexCopy.GetInterpolator(), solution->GetInterpolator());
    solution.reset();
    EXPECT_LT(MaxDiff(InterpolatedS(quexCopy, 1.44e9), expected), 1e-9);
}

TEST(QuexModalSolutionSweep, SampleGrid)
{
    auto solution = MakeSweep();
    EXPECT_EQ(solution->GetNumFrequencies(), 11);
    std::vector<double> grid;
    EXPECT_EQ(solution->GetFrequencies(grid, true), 11u);
    EXPECT_DOUBLE_EQ(grid.front(), 1e9);
    EXPECT_DOUBLE_EQ(grid[1], 1.1e9);
    EXPECT_EQ(grid.back(), 2e9);
    std::vector<double> solved;
    EXPECT_EQ(solution->GetFrequencies(solved, false), 9u);

    CNetworkPostprocSetup setup(std::vector<int>{1, 1});
    setup.ExtrapToDC = true;
    solution->SetPostprocSetup(&setup);
    grid.clear();
    solution->GetFrequencies(grid, true);
    EXPECT_EQ(grid.front(), 0.0);
    EXPECT_DOUBLE_EQ(grid[1], 2e9 / 10);
    double low = -1.0, high = -1.0;
    EXPECT_TRUE(solution->GetFrequencyRange(low, high));
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 2e9);

    // One sample: only the high end.
    CQuexModalSolution single({"P1"}, {1});
    single.SetInterpolator(
        new CQuexInterpolator(1, 1e-4, 50, 1, 1e9, 2e9, 0, 1, 20, 0, true, false, 0.001, -1));
    std::vector<double> one;
    single.GetFrequencies(one, true);
    EXPECT_EQ(one, std::vector<double>{2e9});
}

TEST(QuexModalSolutionSweep, DeembeddingMakesADiscreteSweepOnTheGrid)
{
    auto solution = MakeSweep();
    TNT::Vector<double> d(2);
    d[0] = 0.01;
    d[1] = 0.02;

    // Reference: the interpolated grid point de-embedded by itself.
    std::unique_ptr<CNetworkDataSolution> reference(solution->Clone());
    CNetworkData* p = reference->GetPostprocessedData(1.3e9, 0.0, true, false);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Deembed(d, false, true));
    const ComplexMatrix expected = *p->GetSMatrix(false);

    ASSERT_TRUE(solution->Deembed(d, false, false));
    EXPECT_EQ(solution->GetInterpolator(), nullptr);
    EXPECT_EQ(solution->GetSolutionType(), CNetworkDataSolution::kDiscreteSweep);
    std::vector<double> solved;
    solution->GetFrequencies(solved, false);
    ASSERT_EQ(solved.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(solved[static_cast<size_t>(i)], 1e9 + i * 1e8);
    CNetworkData* q = solution->GetPostprocessedData(1.3e9, 1e-5, true, false);
    ASSERT_NE(q, nullptr);
    EXPECT_LT(MaxDiff(*q->GetSMatrix(false), expected), 1e-12);
}

TEST(QuexModalSolutionSweep, UniformGridAndDiscreteDataThresholds)
{
    auto make = [](int count)
    {
        auto s = std::make_unique<CQuexModalSolution>(std::vector<AString>{"P1"}, std::vector<int>{1});
        s->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
        s->SetModalData(false);
        ComplexMatrix S(1, 1);
        S[0][0] = Complex(0.1);
        for (int i = 0; i < count; ++i)
        {
            auto* point = new CQuexModalData(s.get(), 3e6 + i * 1e6);
            point->SetSMatrix(&S);
            s->InsertData(point);
        }
        return s;
    };
    EXPECT_FALSE(make(499)->HasUniformSweepGrid());
    EXPECT_TRUE(make(500)->HasUniformSweepGrid());
    EXPECT_FALSE(make(19)->HasDiscreteSweepData());
    EXPECT_TRUE(make(20)->HasDiscreteSweepData());
    auto modal = make(30);
    modal->SetModalData(true);
    EXPECT_FALSE(modal->HasDiscreteSweepData());
}

TEST(QuexModalSolutionDC, Switches)
{
    struct Case
    {
        double fLow, fHigh;
        const char* deltaText;
        double delta;
    };
    const Case cases[] = {
        {150.0, 1e9, nullptr, 75.0},
        {10e6, 10e6 + 300.0, nullptr, 50.0},
        {10e6, 10e6 + 300.0, "1000", 1000.0},
    };
    for (const Case& c : cases)
    {
        sys::EnvironmentOverride env;
        if (c.deltaText)
            env.Set("DC_EXTRAP_SAMPLE_DELTA", c.deltaText);
        else
            env.Unset("DC_EXTRAP_SAMPLE_DELTA");
        int order = 0, count = 0;
        double delta = 0.0;
        CQuexModalSolution::ReadDCExtrapolationSwitches(c.fLow, c.fHigh, order, count, delta);
        EXPECT_EQ(order, 1);
        EXPECT_EQ(count, 6);
        EXPECT_DOUBLE_EQ(delta, c.delta) << c.fLow;
    }
    {
        sys::EnvironmentOverride order("DC_EXTRAP_POLYNOMIAL_ORDER", AString("3"));
        sys::EnvironmentOverride count("DC_EXTRAP_NUM_SAMPLES", AString("many"));
        int p = 0, k = 0;
        double delta = 0.0;
        CQuexModalSolution::ReadDCExtrapolationSwitches(150.0, 1e9, p, k, delta);
        EXPECT_EQ(p, 3);
        EXPECT_EQ(k, 6);
    }
    {
        diag::AssertionCapture capture;
        sys::EnvironmentOverride order("DC_EXTRAP_POLYNOMIAL_ORDER", AString("12"));
        int p = 0, k = 0;
        double delta = 0.0;
        CQuexModalSolution::ReadDCExtrapolationSwitches(150.0, 1e9, p, k, delta);
        EXPECT_EQ(p, 12);
        EXPECT_TRUE(capture.Contains("(polynomialOrder >= 1) && (polynomialOrder < 10)"));
    }
}

TEST(QuexModalSolutionDC, FitRecoversEvenRealAndOddImaginaryParts)
{
    // S11(u) = 0.2 - 0.1 u^2 + i (0.3 u - 0.05 u^3), S22 = 0.6, S21 = 0.7 + 0.1i u with u = f / 150 Hz:
    // exactly representable by the order-1 fit, sampled at 150, 225, ..., 525 Hz.
    auto trueS = [](double f)
    {
        const double u = f / 150.0;
        ComplexMatrix S(2, 2);
        S[0][0] = Complex(0.2 - 0.1 * u * u, 0.3 * u - 0.05 * u * u * u);
        S[1][1] = Complex(0.6);
        S[0][1] = S[1][0] = Complex(0.7, 0.1 * u);
        return S;
    };
    CQuexModalSolution solution({"P1", "P2"}, {1, 1});
    auto* basis = new CQuexInterpolator(2, 1e-4, 50, 11, 150.0, 1000.0, 0, 1, 20, 0, true, false, 0.001, -1);
    solution.SetInterpolator(basis);
    for (double f : {150.0, 225.0, 300.0, 375.0, 450.0, 525.0, 1000.0})
        basis->AddDataPoint(AddSolvedPoint(solution, f, trueS(f)), kKinds, true, false);

    for (double f : {75.0, 0.0})
    {
        CNetworkData* p = solution.GetPostprocessedData(f, 0.0, true, false);
        ASSERT_NE(p, nullptr) << f;
        const ComplexMatrix expected = trueS(f);
        EXPECT_LT(MaxDiff(*p->GetSMatrix(false), expected), 1e-9) << f;
    }
    EXPECT_FALSE(solution.IsDCFitNeeded());
    const ComplexMatrix* dc = solution.GetPostprocessedData(0.0, 0.0, true, false)->GetSMatrix(false);
    EXPECT_EQ((*dc)[0][0].im, 0.0);

    // At the lowest solved frequency the solved data stands.
    const ComplexMatrix* atLow = solution.GetPostprocessedData(150.0, 0.0, true, false)->GetSMatrix(false);
    EXPECT_EQ(MaxDiff(*atLow, trueS(150.0)), 0.0);

    // A new setup asks for a new fit.
    CNetworkPostprocSetup setup(std::vector<int>{1, 1});
    solution.SetPostprocSetup(&setup);
    EXPECT_TRUE(solution.IsDCFitNeeded());

    // Without a basis nothing is extrapolated.
    CQuexModalSolution discrete({"P1", "P2"}, {1, 1});
    discrete.SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    for (double f : {150.0, 225.0})
        AddSolvedPoint(discrete, f, trueS(f));
    EXPECT_EQ(discrete.GetPostprocessedData(75.0, 0.0, true, false), nullptr);
}

// Above a gigahertz the default samples lie 100 Hz apart, so the fit's basis columns are nearly
// parallel (u within 1e-6 of 1): the fit must not square their condition number.
TEST(QuexModalSolutionDC, FitWithSamplesCloseTogetherAboveAGigahertz)
{
    const double f0 = 1e9;
    auto trueS = [f0](double f)
    {
        const double u = f / f0;
        ComplexMatrix S(2, 2);
        S[0][0] = Complex(0.2 - 0.1 * u * u, 0.3 * u - 0.05 * u * u * u);
        S[1][1] = Complex(0.6);
        S[0][1] = S[1][0] = Complex(0.7, 0.1 * u);
        return S;
    };
    CQuexModalSolution solution({"P1", "P2"}, {1, 1});
    auto* basis = new CQuexInterpolator(2, 1e-4, 50, 11, f0, 5 * f0, 0, 1, 20, 0, true, false, 0.001, -1);
    solution.SetInterpolator(basis);
    for (double k : {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 5.0})
        basis->AddDataPoint(AddSolvedPoint(solution, k * f0, trueS(k * f0)), kKinds, true, false);
    CNetworkData* p = solution.GetPostprocessedData(0.0, 0.0, true, false);
    ASSERT_NE(p, nullptr);
    EXPECT_LT(MaxDiff(*p->GetSMatrix(false), trueS(0.0)), 1e-8);
}

TEST(QuexModalSolutionTerminal, PresentationOfSingleModePoints)
{
    CQuexModalSolution solution({"P1", "P2"}, {1, 1});
    CQuexModalData* point = AddSolvedPoint(solution, 1e9, TrueS(1e9));

    // Terminal view of a single-mode point without T: S copied, port impedances on the diagonal.
    auto* terminal = dynamic_cast<CQuexTerminalData*>(solution.GetTerminalData(1e9, 0.0, false));
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(MaxDiff(*terminal->GetSMatrix(false), TrueS(1e9)), 0.0);
    EXPECT_EQ(terminal->GetElement(kQuantityPortImpedance, 1, 1), Complex(50.0));
    EXPECT_EQ(terminal->GetBaseModalData(), point);
    EXPECT_EQ(solution.GetTerminalData(1e9, 0.0, false), terminal);

    // Data shown as terminal data: the post-processed point is the terminal point.
    solution.SetModalData(false);
    CNetworkData* shown = solution.GetPostprocessedData(1e9, 0.0, false, false);
    EXPECT_NE(dynamic_cast<CQuexTerminalData*>(shown), nullptr);
    EXPECT_EQ(MaxDiff(*shown->GetSMatrix(false), TrueS(1e9)), 0.0);

    // Several modes on a port with modal data: no terminal view.
    CQuexModalSolution multi({"P1"}, {2}, {"T1", "T2"});
    AddSolvedPoint(multi, 1e9, TrueS(1e9));
    EXPECT_EQ(multi.GetTerminalData(1e9, 0.0, false), nullptr);
}

TEST(QuexModalSolutionSweep, DamagedBasisIsDropped)
{
    auto solution = MakeSweep();
    io::CBlock block("SolutionData");
    ASSERT_TRUE(solution->WriteData(block, false));
    AString text = block.ToText();
    const size_t at = text.find("NumSamples=11");
    ASSERT_NE(at, AString::npos) << text;
    text.replace(at, 13, "NumSamples=2000000000");
    io::CBlock damaged;
    ASSERT_TRUE(io::CBlock::FromText(text, damaged));

    CQuexModalSolution read;
    EXPECT_EQ(read.Read(damaged), io::kNoError);
    EXPECT_EQ(read.GetInterpolator(), nullptr);
    std::vector<double> listed;
    EXPECT_EQ(read.GetFrequencies(listed, true), 9u);
}
