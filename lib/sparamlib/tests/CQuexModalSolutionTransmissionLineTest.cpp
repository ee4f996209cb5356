// Two-port transmission-line models of one port of a product modal solution, in terminal and
// in modal form.
#include "sparamlib/CQuexModalSolution.h"

#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkTerminalSolution.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
// Port W of two terminals (coupled propagation matrix) beside port X of one; ModalData false,
// so that requested points come as product terminal points.
std::unique_ptr<CQuexModalSolution> TerminalSource(double loss)
{
    auto s = std::make_unique<CQuexModalSolution>(std::vector<AString>{"W", "X"}, std::vector<int>{2, 1},
                                                  std::vector<AString>{"w1", "w2", "x1"});
    s->NameMatrixEntries();
    s->SetModalData(false);
    for (double f : {1e9, 2e9})
    {
        auto* p = new CQuexModalData(s.get(), f);
        ComplexMatrix S(3, 3), T = Identity(3), G(3, 3);
        for (int i = 0; i < 3; ++i)
            S[i][i] = Complex(0.1);
        T[0][0] = Complex(7.0);
        T[1][1] = Complex(8.0);
        T[0][1] = T[1][0] = Complex(1.0);
        G[0][0] = Complex(loss, 20.0 * f / 1e9);
        G[1][1] = Complex(loss, 22.0 * f / 1e9);
        G[0][1] = G[1][0] = Complex(0.0, 1.0 * f / 1e9);
        G[2][2] = Complex(loss, 30.0 * f / 1e9);
        p->SetSMatrix(&S);
        p->SetTerminalTMatrix(&T);
        p->SetTerminalGammaMatrix(&G);
        EXPECT_TRUE(s->InsertData(p));
    }
    return s;
}

std::unique_ptr<CQuexModalSolution> ModalSource()
{
    auto s = std::make_unique<CQuexModalSolution>(std::vector<AString>{"W"}, std::vector<int>{2});
    for (double f : {1e9, 2e9})
    {
        auto* p = new CQuexModalData(s.get(), f);
        ComplexMatrix S(2, 2);
        ComplexVector z(2), g(2);
        z[0] = Complex(50.0, 1.0);
        z[1] = Complex(70.0);
        g[0] = Complex(0.05, 20.0);
        g[1] = Complex(0.08, 25.0);
        p->SetSMatrix(&S);
        p->SetZpi(&z);
        p->SetZpv(&z);
        p->SetGammaVector(&g);
        EXPECT_TRUE(s->InsertData(p));
    }
    return s;
}

ComplexMatrix Block(const ComplexMatrix& m, int r0, int c0, int N)
{
    ComplexMatrix b(N, N);
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            b[r][c] = m[r0 + r][c0 + c];
    return b;
}

const ComplexMatrix& SAt(CNetworkDataSolution& s, double f)
{
    return *s.GetOrCreateData(f)->GetSMatrix(false);
}
} // namespace

TEST(TransmissionLine, TerminalFormMatchedCascadeAndNames)
{
    auto src = TerminalSource(0.3);
    AString why;
    auto l1 = src->CreateTransmissionLineSolution("w", 0.01, {1e9, 2e9, 1e9}, nullptr, true, &why);
    ASSERT_NE(l1, nullptr) << why;
    auto* t = dynamic_cast<CNetworkTerminalSolution*>(l1.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPortNames(), (std::vector<AString>{"w_1", "w_2"}));
    EXPECT_EQ(t->GetMatrixEntry(3)->m_TerminalName, AString("w2_2"));
    EXPECT_EQ(t->GetMatrixEntry(1)->m_ModalEntryName, AString("w_1:2"));
    EXPECT_EQ(t->GetSolutionType(), CNetworkDataSolution::kDiscreteSweep);
    EXPECT_EQ(t->GetNumSolvedFrequencies(), 2u);

    // Matched: S = B, no reflection; the port impedance is T T^T / 2 per end.
    const ComplexMatrix& S = SAt(*t, 1e9);
    EXPECT_EQ(Block(S, 0, 0, 2), ComplexMatrix(2, 2));
    EXPECT_EQ(Block(S, 0, 2, 2), Block(S, 2, 0, 2));
    auto* d = static_cast<CNetworkTerminalData*>(t->GetOrCreateData(1e9));
    EXPECT_NEAR(d->GetElement(kQuantityPortImpedance, 0, 0).re, 0.5 * (49.0 + 1.0), 1e-12);
    EXPECT_NEAR(d->GetElement(kQuantityPortImpedance, 2, 3).re, 0.5 * (7.0 + 8.0), 1e-12);
    ASSERT_NE(d->GetYMatrix(false), nullptr);
    EXPECT_LT(MaxRelDiff(Mul(*d->GetYMatrix(false), *d->GetZMatrix(false)), Identity(4)), 1e-9);

    // Cascading lengths multiplies the transmission matrices: E(l1 + l2) = E(l1) E(l2).
    auto l2 = src->CreateTransmissionLineSolution("W", 0.02, {1e9}, nullptr, false);
    auto l3 = src->CreateTransmissionLineSolution("W", 0.03, {1e9}, nullptr, false);
    ASSERT_TRUE(l2 && l3);
    const ComplexMatrix E1 = Block(S, 0, 2, 2), E2 = Block(SAt(*l2, 1e9), 0, 2, 2);
    EXPECT_LT(MaxRelDiff(Mul(E1, E2), Block(SAt(*l3, 1e9), 0, 2, 2)), 1e-12);

    // One terminal: E = exp(-l G00).
    auto x = src->CreateTransmissionLineSolution("X", 0.01, {2e9}, nullptr, false);
    ASSERT_NE(x, nullptr);
    const Complex e = SAt(*x, 2e9)[0][1];
    const double m = std::exp(-0.01 * 0.3);
    EXPECT_NEAR(e.re, m * std::cos(-0.01 * 60.0), 1e-14);
    EXPECT_NEAR(e.im, m * std::sin(-0.01 * 60.0), 1e-14);

    // An empty frequency list: two ports, no point; a zero reference: no solution.
    auto none = src->CreateTransmissionLineSolution("W", 0.01, {}, nullptr, false);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetNumPorts(), 2);
    EXPECT_EQ(none->GetNumSolvedFrequencies(), 0u);
    const std::vector<double> zeroRef{50.0, 0.0};
    EXPECT_EQ(src->CreateTransmissionLineSolution("W", 0.01, {1e9}, &zeroRef, false, &why), nullptr);
    EXPECT_FALSE(why.empty());
}

TEST(TransmissionLine, LosslessLineWithRealReferencesIsUnitaryAndSingularLinesFail)
{
    auto lossless = TerminalSource(0.0);
    const std::vector<double> refs{40.0, 60.0};
    auto line = lossless->CreateTransmissionLineSolution("W", 0.013, {1e9}, &refs, false);
    ASSERT_NE(line, nullptr);
    const ComplexMatrix& S = SAt(*line, 1e9);
    EXPECT_LT(MaxRelDiff(Mul(ConjTranspose(S), S), Identity(4)), 1e-9);
    auto* d = static_cast<CNetworkTerminalData*>(line->GetOrCreateData(1e9));
    EXPECT_EQ(d->GetElement(kQuantityPortImpedance, 3, 3), Complex(60.0));

    // Zero length: I - B is singular; the operation says so instead of giving zero matrices.
    AString why;
    EXPECT_EQ(lossless->CreateTransmissionLineSolution("W", 0.0, {1e9}, nullptr, false, &why), nullptr);
    EXPECT_FALSE(why.empty());
    // A lossless half wave of a single terminal: exp(-l G) = -1, I - B singular as well.
    const double halfWave = M_PI / 30.0; // G = 30j at 1 GHz for port X
    EXPECT_EQ(lossless->CreateTransmissionLineSolution("X", halfWave, {1e9}, nullptr, false), nullptr);
}

TEST(TransmissionLine, ModalForm)
{
    auto src = ModalSource();
    auto line = src->CreateTransmissionLineSolution("w", 0.01, {1e9}, nullptr, true);
    ASSERT_NE(line, nullptr);
    auto* m = dynamic_cast<CNetworkModalSolution*>(line.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetNumModes(0), 2);
    const ComplexMatrix& S = SAt(*m, 1e9);
    const Complex e1 =
        Complex(std::exp(-0.01 * 0.08)) * Complex(std::cos(-0.01 * 25.0), std::sin(-0.01 * 25.0));
    EXPECT_LT((S[1][3] - e1).Abs(), 1e-14);
    EXPECT_EQ(S[0][1], Complex(0.0));
    auto* d = static_cast<CNetworkModalData*>(m->GetOrCreateData(1e9));
    EXPECT_EQ((*d->GetPortImpedance())[3], Complex(70.0));
    const std::vector<double> zero{0.0, 50.0};
    EXPECT_EQ(src->CreateTransmissionLineSolution("W", 0.01, {1e9}, &zero, false), nullptr);
}
