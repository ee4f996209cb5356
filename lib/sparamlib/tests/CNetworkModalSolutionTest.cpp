// The modal solution: port layout and matrix entries, its block with the post-processing setup,
// and the cache of post-processed points with its memory bound.

#include "sparamlib/CNetworkModalSolution.h"
#include "sparamlib/CNetworkTerminalData.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <chrono>

using sparam::Complex;

namespace
{
// A point of sol at f with an S matrix of n x n elements and port impedances of 50 ohm.
CNetworkModalData* AddPoint(CNetworkModalSolution& sol, double f)
{
    auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateData(f));
    const int n = static_cast<int>(sol.GetMatrixSize());
    sparam::ComplexMatrix S(n, n, Complex(0.1, 0.0));
    for (int i = 0; i < n; ++i)
    {
        S[i][i] = Complex(0.2, 0.1 * i);
        p->SetPortImpedance(i, Complex(50.0, 0.0));
    }
    p->SetSMatrix(&S, true);
    return p;
}

// A setup that asks for post-processing without changing the values.
CNetworkPostprocSetup ScalingSetup(const CNetworkModalSolution& sol, double multiplier)
{
    std::vector<int> modes;
    sol.GetPortModes(modes);
    CNetworkPostprocSetup s(modes);
    s.ImpedMultiplier = multiplier;
    return s;
}
} // namespace

TEST(NetworkModalSolution, EntriesFromPortsAndModes)
{
    CNetworkModalSolution sol({"P1", "P2"}, {1, 3});
    ASSERT_EQ(sol.GetMatrixSize(), 4u);
    EXPECT_EQ(sol.GetNumPorts(), 2);
    EXPECT_TRUE(sol.HasMultiModePorts());
    const struct
    {
        const char* port;
        int mode;
    } expected[] = {{"P1", 1}, {"P2", 1}, {"P2", 2}, {"P2", 3}};
    for (unsigned i = 0; i < 4; ++i)
    {
        const CNetworkMatrixEntry* e = sol.GetMatrixEntry(i);
        EXPECT_EQ(e->m_PortName, expected[i].port);
        EXPECT_EQ(e->m_ModalEntryName, expected[i].port);
        EXPECT_EQ(e->m_Mode, expected[i].mode);
        EXPECT_EQ(e->GetMatrixIndex(), i);
        EXPECT_EQ(sol.GetMatrixEntryName(i), expected[i].port);
    }
    EXPECT_EQ(sol.GetNumModes(1), 3);
    EXPECT_EQ(sol.GetNumModes(2), 0);
    EXPECT_EQ(sol.GetNumModesOfPort("P2"), 3);
    EXPECT_EQ(sol.GetNumModesOfPort("p2"), 0); // exact names

    // The entries give back the layout they were built from.
    std::vector<CNetworkMatrixEntry*> copies;
    for (unsigned i = 0; i < 4; ++i)
        copies.push_back(new CNetworkMatrixEntry(*sol.GetMatrixEntry(i)));
    CNetworkModalSolution fromEntries(copies);
    std::vector<AString> names;
    std::vector<int> modes;
    fromEntries.GetPortNames(names);
    fromEntries.GetPortModes(modes);
    EXPECT_EQ(names, (std::vector<AString>{"P1", "P2"}));
    EXPECT_EQ(modes, (std::vector<int>{1, 3}));
    EXPECT_TRUE(fromEntries.HasMultiModePorts());

    CNetworkModalSolution none(std::vector<AString>{}, std::vector<int>{});
    EXPECT_EQ(none.GetMatrixSize(), 0u);
    EXPECT_FALSE(none.HasMultiModePorts());

    diag::AssertionCapture capture;
    CNetworkModalSolution uneven({"A", "B"}, {2});
    EXPECT_TRUE(capture.Contains("m_PortNames.size() == m_NumberOfModes.size()"));
    EXPECT_EQ(uneven.GetMatrixSize(), 2u);
}

TEST(NetworkModalSolution, BlockWithLayoutAndSetup)
{
    CNetworkModalSolution sol({"P1", "P2"}, {1, 2}, {"T1", "T2", "T3"});
    AddPoint(sol, 1e9);
    sol.SetHigherOrderMode(true);
    CNetworkPostprocSetup setup = ScalingSetup(sol, 2.0);
    setup.CalibratePorts = {true, false};
    setup.PortLengths = {1e-3, 0.0};
    setup.PortWidths = {2e-4, 0.0};
    sol.SetPostprocSetup(&setup);

    io::CBlock block("SolutionData");
    ASSERT_TRUE(sol.WriteData(block, false));
    EXPECT_TRUE(block.Contains("PortNames"));
    EXPECT_TRUE(block.Contains("PortModes"));
    EXPECT_TRUE(block.Contains("PortTerminals"));
    EXPECT_FALSE(block.Contains("Postprocessing")); // the owner appends it
    sol.GetPostprocSetup()->Write(block.AddBlock("Postprocessing"));

    std::unique_ptr<CNetworkDataSolution> back = CreateNetworkSolution(block);
    ASSERT_NE(back, nullptr);
    auto* modal = dynamic_cast<CNetworkModalSolution*>(back.get());
    ASSERT_NE(modal, nullptr);
    EXPECT_TRUE(modal->IsHigherOrderMode());
    std::vector<AString> terminals;
    modal->GetPortTerminals(terminals);
    EXPECT_EQ(terminals, (std::vector<AString>{"T1", "T2", "T3"}));
    ASSERT_NE(modal->GetPostprocSetup(), nullptr);
    EXPECT_TRUE(modal->GetPostprocSetup()->IsEqual(setup));
    EXPECT_EQ(modal->GetPostprocSetup()->CalibratePorts, (std::vector<bool>{true, false}));
    EXPECT_EQ(modal->GetTerminalData(1e9, 0.0, false), nullptr); // higher-order mode

    // Without "Ports" the layout stays as read; with it the entries decide.
    io::CBlock layoutOnly("SolutionData");
    layoutOnly.AddFunc("PortNames") << "A"
                                    << "B";
    layoutOnly.AddFunc("PortModes") << 1 << 1;
    CNetworkModalSolution a;
    EXPECT_EQ(a.Read(layoutOnly), io::kNoError);
    EXPECT_EQ(a.GetNumPorts(), 2);
    EXPECT_EQ(a.GetMatrixSize(), 0u);
    block.Remove("PortNames");
    block.AddFunc("PortNames") << "X"
                               << "Y"
                               << "Z";
    CNetworkModalSolution b;
    b.Read(block);
    EXPECT_EQ(b.GetPortName(1), "P2");
    EXPECT_EQ(b.GetNumPorts(), 2);

    // Empty layout: only "HigherOrderMode".
    CNetworkModalSolution empty;
    io::CBlock eb("SolutionData");
    empty.WriteData(eb, false);
    EXPECT_TRUE(eb.Contains("HigherOrderMode"));
    EXPECT_FALSE(eb.Contains("PortNames") || eb.Contains("PortModes") || eb.Contains("PortTerminals"));
}

TEST(NetworkModalSolution, PostprocessedCopiesAreCached)
{
    CNetworkModalSolution sol({"P1", "P2"}, {1, 1});
    CNetworkModalData* stored = AddPoint(sol, 1e9);
    // Without a setup, or raw, the stored point itself.
    EXPECT_EQ(sol.GetPostprocessedData(1e9, 0.0, false, false), stored);
    EXPECT_EQ(sol.GetTerminalData(1e9, 0.0, false), stored); // single-mode ports

    const CNetworkPostprocSetup first = ScalingSetup(sol, 2.0);
    sol.SetPostprocSetup(&first);
    EXPECT_EQ(sol.GetPostprocessedData(1e9, 0.0, false, true), stored);
    CNetworkData* copy = sol.GetPostprocessedData(1e9, 0.0, false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, stored);
    EXPECT_EQ(copy->GetSolution(), &sol);
    EXPECT_EQ(sol.GetPostprocessedData(1e9, 1e-6, false, false), copy); // the same cached copy

    const CNetworkPostprocSetup second = ScalingSetup(sol, 3.0);
    sol.SetPostprocSetup(&second);
    EXPECT_EQ(stored->GetPostprocessedPoint(), stored); // dropped with the old setup
    CNetworkData* fresh = sol.GetPostprocessedData(1e9, 0.0, false, false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, stored);

    // Explicit renormalisation goes into the setup and drops the copies once; the same values
    // again change nothing.
    sol.UpdatePostprocessing({{0, Complex(25.0, 0.0)}}, {{1, 0.01}});
    EXPECT_TRUE(sol.GetPostprocSetup()->HasExplicitRenormOrDeembed());
    EXPECT_EQ(stored->GetPostprocessedPoint(), stored);
    CNetworkData* renormed = sol.GetPostprocessedData(1e9, 0.0, false, false);
    ASSERT_NE(renormed, stored);
    sol.UpdatePostprocessing({{0, Complex(25.0, 0.0)}}, {{1, 0.01}});
    EXPECT_EQ(stored->GetPostprocessedPoint(), renormed);
    sol.ClearPostprocessing();
    EXPECT_FALSE(sol.GetPostprocSetup()->HasExplicitRenormOrDeembed());
    EXPECT_EQ(stored->GetPostprocessedPoint(), stored);
}

TEST(NetworkModalSolution, MemoryBoundFlushesOtherFrequencies)
{
    // 50 points of 1024 KB each (a 256 x 256 S matrix) fill the 51200 KB bound exactly.
    std::vector<AString> names;
    for (int i = 0; i < 256; ++i)
        names.push_back(AString("P") + AString(std::to_string(i)));
    CNetworkModalSolution sol(names, std::vector<int>(256, 1));
    std::vector<CNetworkModalData*> points;
    for (int k = 0; k < 51; ++k)
    {
        auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateData(1e9 + k * 1e7));
        sparam::ComplexMatrix S(256, 256, Complex(0.01, 0.0));
        p->SetSMatrix(&S, true);
        points.push_back(p);
    }
    for (int k = 0; k < 50; ++k)
    {
        ASSERT_EQ(sol.GetDataMemoryKB(points[k]->GetFrequency()), 1024);
        sol.RecordMemoryUse(points[k]->GetFrequency());
    }
    EXPECT_EQ(sol.GetDataMemoryTotalKB(), 51200);
    // Frequencies within the tolerant order share a record.
    EXPECT_FALSE(sol.IsDataMemoryOverLimit(1e9 + 1.0));
    EXPECT_TRUE(sol.IsDataMemoryOverLimit(points[50]->GetFrequency()));

    const CNetworkPostprocSetup setup = ScalingSetup(sol, 2.0);
    sol.SetPostprocSetup(&setup);
    // Copies for the first three points (the bound is tested before each request; a recorded
    // frequency leaves 50176 KB of other data, not above the bound).
    for (int k = 0; k < 3; ++k)
        ASSERT_NE(sol.GetPostprocessedData(points[k]->GetFrequency(), 0.0, false, false), points[k]);
    EXPECT_EQ(sol.GetDataMemoryTotalKB(), 51200);
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(points[k]->GetPostprocessedPoint(), points[k]);

    // A frequency that is not recorded flushes the others' copies and the record.
    CNetworkData* latest = sol.GetPostprocessedData(points[50]->GetFrequency(), 0.0, false, false);
    ASSERT_NE(latest, points[50]);
    EXPECT_EQ(sol.GetDataMemoryTotalKB(), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(points[k]->GetPostprocessedPoint(), points[k]) << k;
    EXPECT_EQ(points[50]->GetPostprocessedPoint(), latest);
}

TEST(NetworkModalSolution, TerminalFormSetupGivesTerminalCopy)
{
    CNetworkModalSolution sol({"P1", "P2"}, {1, 1});
    CNetworkModalData* stored = AddPoint(sol, 1e9);
    sparam::ComplexMatrix T(2, 2, Complex(0.0, 0.0));
    T[0][0] = T[1][1] = Complex(1.0, 0.0);
    stored->SetTerminalTransform(T);
    CNetworkPostprocSetup setup = ScalingSetup(sol, 1.0);
    setup.IsModal = false;
    sol.SetPostprocSetup(&setup);
    CNetworkData* copy = sol.GetPostprocessedData(1e9, 0.0, false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(dynamic_cast<CNetworkTerminalData*>(copy), nullptr);
    EXPECT_EQ(copy->GetSolution(), &sol);
    EXPECT_EQ(sol.GetPostprocessedData(1e9, 0.0, false, false), copy);
}

TEST(NetworkModalSolution, DeclaredSizesAreCheckedAgainstTheTextBeforeAllocating)
{
    // About 20 KB declaring 4,096 ports and 100 points whose matrices hold no element: each
    // point is refused on its text, nothing of 4,096 x 4,096 is allocated.
    constexpr int kPorts = 4096;
    AString text = "$begin 'SolutionData'\n$begin 'Ports'\n";
    for (int i = 0; i < kPorts; ++i)
        text += AString::Fmt("E(MatrixIndex=%d)\n", i);
    text += "$end 'Ports'\n$begin 'Frequencies'\n";
    for (int k = 0; k < 100; ++k)
        text += AString::Fmt(
            "$begin 'P%d'\nFrequency=%d\n$begin 'SMatrix'\nm=%d\nn=%d\n$end 'SMatrix'\n$end 'P%d'\n", k,
            k + 1, kPorts, kPorts, k);
    text += "$end 'Frequencies'\n$end 'SolutionData'\n";
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText(text, block));
    const auto start = std::chrono::steady_clock::now();
    CNetworkModalSolution sol;
    sol.Read(block);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(sol.GetMatrixSize(), static_cast<unsigned>(kPorts));
    EXPECT_LT(seconds, 2.0);
}
