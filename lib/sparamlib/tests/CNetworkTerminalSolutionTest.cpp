// The terminal solution (ports from entries, post-processed copies, block form, the factory),
// the terminal point operations it applies, and terminal interpolation through the visitors.
#include "sparamlib/CNetworkTerminalSolution.h"
#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CNevilleInterpolateVisitor.h"
#include "sparamlib/CQuexDifferentialPair.h"
#include "sparamlib/CQuexModalSolution.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
// Ports A (2 terminals) and B (1 terminal).
std::unique_ptr<CNetworkTerminalSolution> TwoPortSolution()
{
    return std::make_unique<CNetworkTerminalSolution>(std::vector<AString>{"A", "B"}, std::vector<int>{2, 1},
                                                      std::vector<AString>{"a1", "a2", "b1"});
}

// A block-diagonal ~50-ohm port impedance (with a coupling inside A) and a gamma.
void FillPortData(CNetworkTerminalData& p, double scale = 1.0)
{
    EXPECT_TRUE(p.SetPortImpedanceElement(0, 0, Complex(50.0 * scale, 2.0)));
    EXPECT_TRUE(p.SetPortImpedanceElement(1, 1, Complex(45.0 * scale, -1.0)));
    EXPECT_TRUE(p.SetPortImpedanceElement(0, 1, Complex(8.0 * scale, 0.5)));
    EXPECT_TRUE(p.SetPortImpedanceElement(1, 0, Complex(8.0 * scale, 0.5)));
    EXPECT_TRUE(p.SetPortImpedanceElement(2, 2, Complex(55.0 * scale)));
    EXPECT_TRUE(p.SetGammaElement(0, 0, Complex(0.1 * scale, 20.0 * scale)));
    EXPECT_TRUE(p.SetGammaElement(1, 1, Complex(0.2 * scale, 22.0 * scale)));
    EXPECT_TRUE(p.SetGammaElement(0, 1, Complex(0.01, 1.0 * scale)));
    EXPECT_TRUE(p.SetGammaElement(1, 0, Complex(0.01, 1.0 * scale)));
    EXPECT_TRUE(p.SetGammaElement(2, 2, Complex(0.05, 30.0 * scale)));
}

CNetworkTerminalData* AddPoint(CNetworkTerminalSolution& s, double f, std::mt19937& rng)
{
    auto* p = static_cast<CNetworkTerminalData*>(s.GetOrCreateData(f));
    ComplexMatrix S = RandomS(3, rng);
    p->SetSMatrix(&S, true);
    FillPortData(*p, 1.0 + f * 1e-10);
    return p;
}

CQuexDifferentialPair Pair(int p, int q)
{
    CQuexDifferentialPair pair;
    pair.m_PosTerminalIndex = p;
    pair.m_NegTerminalIndex = q;
    return pair;
}
} // namespace

TEST(NetworkTerminalSolution, PortsFollowTheEntries)
{
    const CNetworkTerminalSolution ab(std::vector<AString>{"A", "B"});
    EXPECT_EQ(ab.GetMatrixSize(), 2u);
    EXPECT_EQ(ab.GetMatrixEntry(0)->m_PortName, AString("A"));
    EXPECT_EQ(ab.GetMatrixEntry(1)->m_Mode, 0);
    EXPECT_EQ(ab.GetNumModes(0), 1);
    EXPECT_FALSE(ab.IsMultiTerminal());
    EXPECT_EQ(ab.GetObjectType(), CNetworkDataSolution::kObjectTerminal);

    // Entries P1, p1, P2: ports P1 (two terminals, case ignored) and P2.
    std::vector<CNetworkMatrixEntry*> entries{new CNetworkMatrixEntry("P1", 0u),
                                              new CNetworkMatrixEntry("p1", 1u),
                                              new CNetworkMatrixEntry("P2", 2u)};
    CNetworkTerminalSolution s(entries);
    EXPECT_EQ(s.GetNumPorts(), 2);
    EXPECT_EQ(s.GetNumModes(0), 2);
    EXPECT_EQ(s.GetNumModes(1), 1);
    EXPECT_EQ(s.GetNumModes(2), 0);
    EXPECT_TRUE(s.IsMultiTerminal());
    const TerminalBlockStructurePtr st = s.GetTerminalPortMatrix();
    EXPECT_EQ(st->GetNumBlocks(), 2);
    EXPECT_EQ(st->GetBlockOf(1), 0); // p1 joins P1's block
    EXPECT_EQ(s.FindMatrixEntry("P2"), s.GetMatrixEntry(2));
    EXPECT_EQ(s.FindMatrixEntry("p2"), nullptr); // exact names
    diag::AssertionCapture capture;
    EXPECT_TRUE(s.GetMatrixEntryName(7).empty());
    EXPECT_FALSE(capture.Empty());
}

TEST(NetworkTerminalSolution, BlockRoundTripIsExactAndTheFactoryMakesIt)
{
    std::mt19937 rng(3);
    auto s = TwoPortSolution();
    s->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    for (double f : {1e9, 2e9, 3e9})
        AddPoint(*s, f, rng);
    ComplexMatrix Y = RandomMatrix(3, 3, rng, 0.01);
    static_cast<CNetworkTerminalData*>(s->GetOrCreateData(2e9))->SetYMatrix(&Y, true);

    io::CBlock block("SolutionData");
    ASSERT_EQ(s->DoDataExchange(block, false), io::kNoError);
    std::unique_ptr<CNetworkDataSolution> back = CreateNetworkSolution(block);
    ASSERT_NE(back, nullptr);
    auto* t = dynamic_cast<CNetworkTerminalSolution*>(back.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPortNames(), s->GetPortNames());
    EXPECT_EQ(t->GetTerminalsPerPort(), s->GetTerminalsPerPort());
    EXPECT_EQ(t->GetPortTerminals(), s->GetPortTerminals());
    EXPECT_TRUE(t->IsMultiTerminal());
    for (auto a = s->FrequencyMapBegin(), b = t->FrequencyMapBegin(); a != s->FrequencyMapEnd(); ++a, ++b)
    {
        ASSERT_NE(b, t->FrequencyMapEnd());
        auto* x = static_cast<CNetworkTerminalData*>(a->second.get());
        auto* y = static_cast<CNetworkTerminalData*>(b->second.get());
        EXPECT_EQ(*x->GetSMatrix(false), *y->GetSMatrix(false));
        ComplexMatrix zx, zy, gx, gy;
        x->GetPortImpedanceMatrix()->ToFullMatrix(zx);
        y->GetPortImpedanceMatrix()->ToFullMatrix(zy);
        x->GetGammaMatrix()->ToFullMatrix(gx);
        y->GetGammaMatrix()->ToFullMatrix(gy);
        EXPECT_EQ(zx, zy);
        EXPECT_EQ(gx, gy);
        // Every point shares the solution's structure after reading.
        EXPECT_EQ(y->GetPortImpedanceMatrix()->GetStructure(), t->GetTerminalPortMatrix());
    }
    EXPECT_EQ(*static_cast<CNetworkTerminalData*>(t->GetOrCreateData(2e9))->GetYMatrix(false), Y);

    // A "Ports" list decides the ports even when the port keys say otherwise.
    io::CBlock edited("SolutionData");
    ASSERT_EQ(s->DoDataExchange(edited, false), io::kNoError);
    edited.Remove("PortNames");
    edited.AddFunc("PortNames").AddValue(AString("Z"));
    CNetworkTerminalSolution r;
    ASSERT_EQ(r.Read(edited), io::kNoError);
    EXPECT_EQ(r.GetPortNames(), (std::vector<AString>{"A", "B"}));
    EXPECT_EQ(r.GetTerminalsPerPort(), (std::vector<int>{2, 1}));

    // A solution without ports writes "MultiTerminal" after the base keys and nothing more.
    io::CBlock empty("SolutionData");
    CNetworkTerminalSolution none;
    ASSERT_TRUE(none.WriteData(empty, false));
    EXPECT_NE(empty.FindItem("MultiTerminal"), nullptr);
    EXPECT_EQ(empty.FindItem("PortNames"), nullptr);
}

TEST(NetworkTerminalSolution, PostprocessedCopiesAreCachedAndRebuiltOnANewSetup)
{
    std::mt19937 rng(8);
    auto s = TwoPortSolution();
    CNetworkTerminalData* p = AddPoint(*s, 1e9, rng);
    EXPECT_EQ(s->GetPostprocessedData(1e9, 0.0, false, false), p); // no setup

    CNetworkPostprocSetup setup(std::vector<int>{2, 1});
    setup.DoDeembed = true;
    setup.Dists = std::make_unique<TNT::Vector<double>>(3, 0.01);
    ASSERT_TRUE(setup.NeedsDeembedding());
    s->SetPostprocSetup(&setup);
    CNetworkData* q = s->GetPostprocessedData(1e9, 0.0, false, false);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(s->GetPostprocessedData(1e9, 0.0, false, false), q); // the same cached copy
    EXPECT_EQ(s->GetPostprocessedData(1e9, 0.0, false, true), p);  // raw
    EXPECT_GT(MaxRelDiff(*q->GetSMatrix(false), *p->GetSMatrix(false)), 1e-6);
    s->SetPostprocSetup(s->GetPostprocSetup()); // the held setup itself: copies stay
    EXPECT_EQ(s->GetPostprocessedData(1e9, 0.0, false, false), q);

    // Differential pairs alone also post-process (not only de-embedding or renormalisation).
    CNetworkPostprocSetup pairs(std::vector<int>{2, 1});
    pairs.AddDiffPair(Pair(0, 1));
    s->SetPostprocSetup(&pairs);
    CNetworkData* d = s->GetPostprocessedData(1e9, 0.0, false, false);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d, p);
    EXPECT_EQ(d->GetSMatrix(false), nullptr); // the mixed-mode point keeps only Y
    EXPECT_NE(d->GetYMatrix(false), nullptr);
}

TEST(NetworkTerminalData, ShiftRenormaliseToMatrixAndDifferentialPairs)
{
    std::mt19937 rng(12);
    auto s = TwoPortSolution();
    CNetworkTerminalData* p = AddPoint(*s, 2e9, rng);
    const ComplexMatrix S0 = *p->GetSMatrix(false);
    const ComplexMatrix Y0 = *p->GetYMatrix(true);

    // Shifting by t then by -t is the identity; zero delays leave S, Y untouched.
    TNT::Vector<double> t(3, 0.0);
    ASSERT_TRUE(p->ShiftPhases(t));
    EXPECT_LT(MaxRelDiff(*p->GetSMatrix(false), S0), 1e-15);
    EXPECT_LT(MaxRelDiff(*p->GetYMatrix(false), Y0), 1e-12);
    t[0] = 1e-10;
    t[2] = 3e-11;
    ASSERT_TRUE(p->ShiftPhases(t));
    EXPECT_GT(MaxRelDiff(*p->GetSMatrix(false), S0), 1e-3);
    for (int i = 0; i < 3; ++i)
        t[i] = -t[i];
    ASSERT_TRUE(p->ShiftPhases(t));
    EXPECT_LT(MaxRelDiff(*p->GetSMatrix(false), S0), 1e-13);
    EXPECT_FALSE(p->ShiftPhases(TNT::Vector<double>(2, 0.0)));

    // Renormalising to a full matrix keeps Y and takes the in-block entries as impedances.
    ComplexMatrix Z0(3, 3);
    Z0[0][0] = Complex(30.0);
    Z0[1][1] = Complex(40.0);
    Z0[0][1] = Z0[1][0] = Complex(5.0);
    Z0[2][2] = Complex(75.0);
    Z0[0][2] = Complex(9.0); // across ports: dropped
    ASSERT_TRUE(p->RenormalizeToMatrix(Z0));
    EXPECT_EQ(p->GetElement(kQuantityPortImpedance, 0, 1), Complex(5.0));
    EXPECT_EQ(p->GetElement(kQuantityPortImpedance, 0, 2), Complex(0.0));
    CNetworkTerminalData fresh(*p);
    fresh.SetYMatrix(nullptr);
    fresh.SetZMatrix(nullptr);
    EXPECT_LT(MaxRelDiff(*fresh.GetYMatrix(true), Y0), 1e-10);
    EXPECT_FALSE(p->RenormalizeToMatrix(ComplexMatrix(2, 2)));

    // Differential pairs: an empty list leaves Y and drops S and Z.
    ASSERT_NE(p->GetZMatrix(true), nullptr);
    const ComplexMatrix Y1 = *p->GetYMatrix(false);
    ASSERT_TRUE(p->ConvertToDifferentialPairs({}));
    EXPECT_EQ(*p->GetYMatrix(false), Y1);
    EXPECT_EQ(p->GetSMatrix(false), nullptr);
    EXPECT_EQ(p->GetZMatrix(false), nullptr);
    // Pair (0, 1): Y' = M2 Y M1.
    const CQuexDifferentialPair pair = Pair(0, 1);
    ASSERT_TRUE(p->ConvertToDifferentialPairs({&pair}));
    ComplexMatrix M1 = Identity(3), M2 = Identity(3);
    M1[0][0] = Complex(0.5), M1[0][1] = Complex(1.0), M1[1][0] = Complex(-0.5);
    M2[0][0] = Complex(0.5), M2[0][1] = Complex(-0.5), M2[1][0] = Complex(1.0);
    EXPECT_LT(MaxRelDiff(*p->GetYMatrix(false), Mul(Mul(M2, Y1), M1)), 1e-15);
    const CQuexDifferentialPair bad = Pair(0, 5);
    EXPECT_FALSE(p->ConvertToDifferentialPairs({&bad}));

    // Pair impedances of a symmetric coupled pair: Zdiff = 2 (Z11 - Z12), Zcomm = (Z11 + Z12) / 2.
    CNetworkTerminalData sym(s.get(), 1e9);
    EXPECT_TRUE(sym.SetPortImpedanceElement(0, 0, Complex(50.0)));
    EXPECT_TRUE(sym.SetPortImpedanceElement(1, 1, Complex(50.0)));
    EXPECT_TRUE(sym.SetPortImpedanceElement(0, 1, Complex(10.0)));
    EXPECT_TRUE(sym.SetPortImpedanceElement(1, 0, Complex(10.0)));
    EXPECT_TRUE(sym.SetPortImpedanceElement(2, 2, Complex(50.0)));
    ComplexMatrix out;
    ASSERT_TRUE(sym.ComputeDifferentialPairImpedances({&pair}, out));
    EXPECT_NEAR(out[1][1].re, 80.0, 1e-12);
    EXPECT_NEAR(out[0][0].re, 30.0, 1e-12);
    EXPECT_EQ(out[0][1], Complex(0.0));
    EXPECT_EQ(out[2][2], Complex(50.0));
}

TEST(NetworkTerminalData, LumpedPortCalibrationRemovesTheFeedImpedance)
{
    std::mt19937 rng(4);
    auto s = std::make_unique<CNetworkTerminalSolution>(std::vector<AString>{"A", "B"});
    auto* p = static_cast<CNetworkTerminalData*>(s->GetOrCreateData(1e9));
    ComplexMatrix S = RandomS(2, rng);
    p->SetSMatrix(&S, true);
    EXPECT_TRUE(p->SetPortImpedanceElement(0, 0, Complex(50.0)));
    EXPECT_TRUE(p->SetPortImpedanceElement(1, 1, Complex(50.0)));
    const ComplexMatrix Z0 = *p->GetZMatrix(true);

    // Feed of port A: a series impedance z in the 1-ohm system, C = [[z, 2], [2, z]] / (z + 2).
    const Complex z(0.0, 3.0);
    ComplexMatrix C(2, 2);
    C[0][0] = C[1][1] = z / (z + 2.0);
    C[0][1] = C[1][0] = Complex(2.0) / (z + 2.0);
    const std::vector<const ComplexMatrix*> feeds{&C, nullptr};
    ComplexVector keep(2);
    CNetworkTerminalData zero(*p);
    zero.SetFrequency(0.0);
    EXPECT_TRUE(zero.CalibrateLumpedPorts(2, {1, 1}, {true, false}, feeds, keep, nullptr));
    EXPECT_EQ(*zero.GetZMatrix(false), Z0);
    EXPECT_FALSE(p->CalibrateLumpedPorts(2, {1, 1}, {false, false}, feeds, keep, nullptr));
    EXPECT_FALSE(p->CalibrateLumpedPorts(2, {1, 1}, {false, true}, feeds, keep, nullptr)); // no matrix

    ASSERT_TRUE(p->CalibrateLumpedPorts(2, {1, 1}, {true, false}, feeds, keep, nullptr));
    const ComplexMatrix& Z = *p->GetZMatrix(false);
    EXPECT_LT((Z[0][0] - (Z0[0][0] - z)).Abs(), 1e-9);
    EXPECT_EQ(Z[1][1], Z0[1][1]);
    // S, Y and Z stay consistent at the (kept) 50-ohm references.
    CNetworkTerminalData check(*p);
    check.SetYMatrix(nullptr);
    check.SetZMatrix(nullptr);
    EXPECT_LT(MaxRelDiff(*check.GetZMatrix(true), Z), 1e-9);
}

TEST(NetworkTerminalData, APointStandingForAModalPointAnswersFromItsOwnMatrices)
{
    std::mt19937 rng(6);
    auto modal = MakeSolution(2);
    CNetworkModalData m(modal.get(), 1e9);
    ComplexMatrix Sm = RandomS(2, rng), T = NearIdentity(2, rng);
    ComplexVector zo = RandomZo(2, rng);
    m.SetSMatrix(&Sm, true);
    m.SetPortImpedanceVector(&zo, true);
    m.SetTerminalTransform(T);
    CNetworkTerminalData* view = m.GetTerminalData(true);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetModalData(), nullptr);
    view->SetYMatrix(nullptr);
    view->SetZMatrix(nullptr);
    CNetworkTerminalData plain(modal.get(), 1e9);
    plain.SetSMatrix(view->GetSMatrix(false), true);
    plain.SetPortImpedanceMatrix(const_cast<CTerminalPortMatrix*>(view->GetPortImpedanceMatrix()), true);
    ASSERT_NE(view->GetYMatrix(true), nullptr);
    EXPECT_LT(MaxRelDiff(*view->GetYMatrix(false), *plain.GetYMatrix(true)), 1e-14);
    EXPECT_LT(MaxRelDiff(*view->GetZMatrix(true), *plain.GetZMatrix(true)), 1e-14);
}

TEST(NetworkTerminalSolution, NevilleFillsTerminalPointsAndTheirPortData)
{
    std::mt19937 rng(17);
    auto s = TwoPortSolution();
    s->SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    for (double f : {1e9, 2e9, 3e9, 4e9, 5e9})
        AddPoint(*s, f, rng);

    // At a solved frequency (within 1e-6 Hz) the interpolation gives that point back.
    CNevilleInterpolateVisitor v;
    CNetworkTerminalData hit(s.get(), 3e9 + 1e-7);
    ASSERT_TRUE(v.VisitTerminalData(*s, &hit));
    auto* solved = static_cast<CNetworkTerminalData*>(s->GetOrCreateData(3e9));
    EXPECT_LT(MaxRelDiff(*hit.GetYMatrix(false), *solved->GetYMatrix(true)), 1e-10);

    // Between samples: a new interpolated point with port data on the shared structure.
    CNetworkData* q = s->GetPostprocessedData(2.5e9, 1e-3, true, false);
    ASSERT_NE(q, nullptr);
    auto* t = dynamic_cast<CNetworkTerminalData*>(q);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetDataType(), CNetworkData::kInterpolated);
    ASSERT_NE(t->GetPortImpedanceMatrix(), nullptr);
    EXPECT_EQ(t->GetPortImpedanceMatrix()->GetStructure(), s->GetTerminalPortMatrix());
    const double z00 = t->GetElement(kQuantityPortImpedance, 0, 0).re;
    EXPECT_GT(z00, 50.0 * 1.2);
    EXPECT_LT(z00, 50.0 * 1.3);
    EXPECT_NE(t->GetSMatrix(false), nullptr);

    // At 0 Hz the DC values come in; with too few points there is no point at all.
    CNetworkTerminalData dc(s.get(), 0.0);
    ASSERT_TRUE(v.VisitTerminalData(*s, &dc));
    EXPECT_EQ(dc.GetTerminalInterpolationError(), 0.0);
    EXPECT_GT(dc.GetElement(kQuantityPortImpedance, 0, 0).re, 0.0);
    EXPECT_EQ(dc.GetElement(kQuantityPortImpedance, 0, 1), Complex(0.0));
    auto few = TwoPortSolution();
    AddPoint(*few, 1e9, rng);
    AddPoint(*few, 2e9, rng);
    CNetworkTerminalData dc2(few.get(), 0.0);
    EXPECT_FALSE(v.VisitTerminalData(*few, &dc2));
}

TEST(NetworkTerminalSolution, TerminalEntriesAreNamedAsTheProductNamesItsOwn)
{
    CNetworkTerminalSolution line(std::vector<AString>{"W_1", "W_2"}, std::vector<int>{2, 2},
                                  std::vector<AString>{"t1_1", "t2_1", "t1_2", "t2_2"});
    CQuexModalSolution::NameTerminalSolutionEntries(line);
    ASSERT_EQ(line.GetMatrixSize(), 4u);
    EXPECT_EQ(line.GetMatrixEntry(1)->m_ModalEntryName, AString("W_1:2"));
    EXPECT_EQ(line.GetMatrixEntry(2)->m_TerminalEntryName, AString("t1_2"));
    EXPECT_EQ(line.GetMatrixEntry(3)->m_PortName, AString("W_2"));
    EXPECT_EQ(line.GetMatrixEntryName(0), AString("t1_1"));
}
