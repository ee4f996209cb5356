// Ranking of the intervals of a terminal frequency sweep.

#include "NetworkLocalFunctions.h"
#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkTerminalData.h"
#include "sparamlib/CNetworkTerminalSolution.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// Ports A (2 terminals) and B (1), interpolated by Neville tables; S of each solved point from
// make(f), with ~50-ohm port data.
template <class F> std::unique_ptr<CNetworkTerminalSolution> Sweep(const std::vector<double>& freqs, F make)
{
    auto s = std::make_unique<CNetworkTerminalSolution>(
        std::vector<AString>{"A", "B"}, std::vector<int>{2, 1}, std::vector<AString>{"a1", "a2", "b1"});
    s->SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    for (double f : freqs)
    {
        auto* p = static_cast<CNetworkTerminalData*>(s->GetOrCreateData(f));
        ComplexMatrix S = make(f);
        p->SetSMatrix(&S, true);
        EXPECT_TRUE(p->SetPortImpedanceElement(0, 0, Complex(50.0, 2.0)));
        EXPECT_TRUE(p->SetPortImpedanceElement(1, 1, Complex(45.0, -1.0)));
        EXPECT_TRUE(p->SetPortImpedanceElement(2, 2, Complex(55.0)));
        EXPECT_TRUE(p->SetGammaElement(0, 0, Complex(0.1, 20.0)));
        EXPECT_TRUE(p->SetGammaElement(1, 1, Complex(0.2, 22.0)));
        EXPECT_TRUE(p->SetGammaElement(2, 2, Complex(0.05, 30.0)));
    }
    return s;
}
} // namespace

TEST(RankTerminalSweepIntervals, OneEntryPerIntervalWithCandidatesInside)
{
    std::mt19937 rng(21);
    auto s = Sweep({1e9, 2e9, 4e9}, [&](double) { return Scaled(RandomS(3, rng), Complex(0.5)); });
    std::map<double, double> ranking;
    double resonance = -1.0;
    const double start = 0.0;
    ASSERT_TRUE(RankTerminalSweepIntervals(*s, &start, false, resonance, ranking));
    ASSERT_EQ(ranking.size(), 2u);
    int inFirst = 0, inSecond = 0;
    for (const auto& [score, f] : ranking)
    {
        EXPECT_GE(score, 0.0);
        inFirst += f > 1e9 && f < 2e9;
        inSecond += f > 2e9 && f < 4e9;
    }
    EXPECT_EQ(inFirst, 1);
    EXPECT_EQ(inSecond, 1);
    EXPECT_EQ(resonance, 1e9); // no search: the lowest solved frequency

    // With the search on, the resonance lies at one of the probes.
    ranking.clear();
    ASSERT_TRUE(RankTerminalSweepIntervals(*s, nullptr, true, resonance, ranking));
    EXPECT_GT(resonance, 1e9);
    EXPECT_LT(resonance, 4e9);
}

TEST(RankTerminalSweepIntervals, FlatIntervalAndRefusals)
{
    // S constant over the sweep: no change anywhere, the candidate is the lower end.
    const ComplexMatrix S = Scaled(Identity(3), Complex(0.2, 0.1));
    auto flat = Sweep({1e9, 2e9, 4e9}, [&](double) { return S; });
    std::map<double, double> ranking;
    double resonance = 0.0;
    const double start = 2.5e9; // only the second interval ends above it
    ASSERT_TRUE(RankTerminalSweepIntervals(*flat, &start, false, resonance, ranking));
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(ranking.begin()->second, 2e9);

    // Fewer than three solved frequencies: false, nothing written.
    auto two = Sweep({1e9, 2e9}, [&](double) { return S; });
    ranking.clear();
    resonance = 7.0;
    EXPECT_FALSE(RankTerminalSweepIntervals(*two, nullptr, true, resonance, ranking));
    EXPECT_TRUE(ranking.empty());
    EXPECT_EQ(resonance, 7.0);

    // A modal solution has no terminal points to probe.
    auto modal = MakeSolution(2);
    for (double f : {1e9, 2e9, 3e9})
    {
        ComplexMatrix m = Scaled(Identity(2), Complex(0.3));
        modal->GetOrCreateData(f)->SetSMatrix(&m, true);
    }
    diag::AssertionCapture capture;
    EXPECT_FALSE(RankTerminalSweepIntervals(*modal, nullptr, false, resonance, ranking));
    EXPECT_TRUE(capture.Contains("need terminal data!"));
}
