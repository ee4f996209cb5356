// Conversions and post-processing of the modal data point, checked through identities on
// random well-conditioned data with complex reference impedances.
#include "NetworkTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
constexpr double kTol = 1e-10;

struct Fixture
{
    std::unique_ptr<CNetworkModalSolution> solution;
    std::unique_ptr<CNetworkModalData> point;
};

Fixture MakePoint(int n, std::mt19937& rng, double frequency = 2.5e9)
{
    Fixture f{MakeSolution(n), nullptr};
    f.point = std::make_unique<CNetworkModalData>(f.solution.get(), frequency);
    ComplexMatrix s = RandomS(n, rng);
    ComplexVector zo = RandomZo(n, rng);
    f.point->SetSMatrix(&s, true);
    f.point->SetPortImpedanceVector(&zo, true);
    return f;
}

// A point holding only the given matrix kind, with the same Zo.
std::unique_ptr<CNetworkModalData> Holding(CNetworkDataSolution* sol, const ComplexVector& zo,
                                           NetworkQuantityKind kind, ComplexMatrix m)
{
    auto p = std::make_unique<CNetworkModalData>(sol, 1e9);
    ComplexVector z(zo);
    p->SetPortImpedanceVector(&z, true);
    if (kind == kQuantityS)
        p->SetSMatrix(&m, true);
    else if (kind == kQuantityY)
        p->SetYMatrix(&m, true);
    else
        p->SetZMatrix(&m, true);
    return p;
}
} // namespace

class ModalConversions : public ::testing::TestWithParam<int>
{
};

TEST_P(ModalConversions, RoundTripsAndIdentities)
{
    const int n = GetParam();
    std::mt19937 rng(1234 + n);
    for (int trial = 0; trial < 5; ++trial)
    {
        Fixture f = MakePoint(n, rng);
        const ComplexMatrix S = *f.point->GetSMatrix(false);
        const ComplexVector zo = *f.point->GetPortImpedance();
        const ComplexMatrix* Y = f.point->GetYMatrix(true);
        const ComplexMatrix* Z = f.point->GetZMatrix(true);
        ASSERT_TRUE(Y && Z);
        EXPECT_TRUE(f.point->IsYDerived());
        EXPECT_TRUE(f.point->IsZDerived());
        EXPECT_FALSE(f.point->IsSDerived());

        // Y Z = I
        EXPECT_LT(MaxRelDiff(MultiplyComplexMatrices(*Y, *Z), Identity(n)), kTol);

        // S -> Y -> S and S -> Z -> S
        auto fromY = Holding(f.solution.get(), zo, kQuantityY, *Y);
        auto fromZ = Holding(f.solution.get(), zo, kQuantityZ, *Z);
        ASSERT_TRUE(fromY->GetSMatrix(true) && fromZ->GetSMatrix(true));
        EXPECT_LT(MaxRelDiff(*fromY->GetSMatrix(), S), kTol);
        EXPECT_LT(MaxRelDiff(*fromZ->GetSMatrix(), S), kTol);
        EXPECT_TRUE(fromY->IsSDerived());

        // Z from Y alone and Y from Z alone are inverses.
        EXPECT_LT(MaxRelDiff(*fromY->GetZMatrix(true), *Z), kTol);
        EXPECT_LT(MaxRelDiff(*fromZ->GetYMatrix(true), *Y), kTol);
    }
}

TEST_P(ModalConversions, ReciprocityPreservedBothWays)
{
    const int n = GetParam();
    std::mt19937 rng(99 + n);
    Fixture f = MakePoint(n, rng);
    ComplexMatrix s = *f.point->GetSMatrix();
    ComplexMatrix sym = s + Transpose(s);
    for (auto& e : sym)
        e = e * 0.5;
    f.point->SetSMatrix(&sym, true);
    const ComplexMatrix* Z = f.point->GetZMatrix(true);
    const ComplexMatrix* Y = f.point->GetYMatrix(true);
    EXPECT_LT(MaxRelDiff(*Z, Transpose(*Z)), kTol);
    EXPECT_LT(MaxRelDiff(*Y, Transpose(*Y)), kTol);
    // and back: a symmetric Z gives a symmetric S
    auto back = Holding(f.solution.get(), *f.point->GetPortImpedance(), kQuantityZ, *Z);
    const ComplexMatrix* s2 = back->GetSMatrix(true);
    EXPECT_LT(MaxRelDiff(*s2, Transpose(*s2)), kTol);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModalConversions, ::testing::Values(1, 2, 4, 7));

TEST(ModalData, OnePortClosedFormAndLimits)
{
    auto sol = MakeSolution(1);
    const Complex zo(35.0, -12.0);
    struct Case
    {
        Complex Z;
    } cases[] = {
        {Complex(50.0, 0.0)}, {Complex(10.0, 30.0)}, {Complex(35.0, -12.0)}, {Complex(1e-3, -200.0)}};
    for (const Case& c : cases)
    {
        ComplexMatrix z(1, 1, c.Z);
        auto p = Holding(sol.get(), ComplexVector(1, zo), kQuantityZ, z);
        const Complex expect = (c.Z - zo) / (c.Z + zo);
        EXPECT_LT((p->GetElement(kQuantityS, 0, 0) - expect).Abs(), kTol);
    }
    // Y = 0 gives S = I; Z = 0 gives S = -I.
    auto y0 = Holding(sol.get(), ComplexVector(1, zo), kQuantityY, ComplexMatrix(1, 1));
    EXPECT_LT((y0->GetElement(kQuantityS, 0, 0) - Complex(1.0)).Abs(), kTol);
    auto z0 = Holding(sol.get(), ComplexVector(1, zo), kQuantityZ, ComplexMatrix(1, 1));
    EXPECT_LT((z0->GetElement(kQuantityS, 0, 0) - Complex(-1.0)).Abs(), kTol);
}

TEST(ModalData, SingularConversionCachesNothing)
{
    auto sol = MakeSolution(2);
    CNetworkModalData p(sol.get(), 1e9);
    ComplexVector zo(2, Complex(50.0));
    p.SetPortImpedanceVector(&zo, true);
    ComplexMatrix s = Identity(2); // I - S singular: no Z; Y = 0 exists
    p.SetSMatrix(&s, true);
    EXPECT_EQ(p.GetZMatrix(true), nullptr);
    EXPECT_EQ(p.GetZMatrix(false), nullptr);
    EXPECT_EQ(p.GetElement(kQuantityZ, 0, 0), Complex(0.0));
    ASSERT_NE(p.GetYMatrix(true), nullptr);
    // A singular Z gives no Y.
    CNetworkModalData q(sol.get(), 1e9);
    ComplexMatrix zs(2, 2, Complex(1.0));
    q.SetZMatrix(&zs, true);
    EXPECT_EQ(q.GetYMatrix(true), nullptr);
    // Without port impedances S cannot be converted.
    CNetworkModalData r(sol.get(), 1e9);
    r.SetSMatrix(&s, true);
    EXPECT_EQ(r.GetYMatrix(true), nullptr);
    EXPECT_EQ(r.GetYMatrix(false), nullptr);
}

TEST(ModalData, VswrCases)
{
    auto sol = MakeSolution(1);
    struct Case
    {
        double s;
        double vswr;
    } cases[] = {{0.0, 1.0}, {1.0, 200000.0}, {1.0 - 5e-6, 200000.0}, {0.5, 3.0}, {2.0, -3.0}};
    for (const Case& c : cases)
    {
        CNetworkModalData p(sol.get(), 1e9);
        EXPECT_TRUE(p.SetElement(kQuantityS, Complex(0.0, c.s), 0, 0));
        EXPECT_NEAR(p.GetElement(kQuantityVSWR, 0, 0).re, c.vswr, 1e-9) << c.s;
        EXPECT_TRUE(p.SetElement(kQuantityVSWR, Complex(7.0), 0, 0)); // accepted, stores nothing
        EXPECT_NEAR(p.GetElement(kQuantityVSWR, 0, 0).re, c.vswr, 1e-9);
    }
}

// ---- post-processing ----------------------------------------------------------------------
namespace
{
// A lossless reciprocal S: U U^T with U unitary.
ComplexMatrix LosslessReciprocal(int n, std::mt19937& rng)
{
    ComplexMatrix U, VH;
    ComplexVector sv;
    EXPECT_TRUE(ComputeComplexSVD(RandomMatrix(n, n, rng), U, sv, VH));
    return MultiplyComplexMatrices(U, Transpose(U));
}
} // namespace

TEST(ModalPostprocessing, RenormalisationIdentities)
{
    const int n = 4;
    std::mt19937 rng(7);

    // Lossless reciprocal S stays unitary under renormalisation to real references.
    {
        auto sol = MakeSolution(n);
        ComplexMatrix s = LosslessReciprocal(n, rng);
        auto p = Holding(sol.get(), ComplexVector(n, Complex(50.0)), kQuantityS, s);
        ComplexVector z1(n);
        const double real[] = {25.0, 75.0, 10.0, 120.0};
        for (int i = 0; i < n; ++i)
            z1[i] = Complex(real[i]);
        ASSERT_TRUE(p->Renormalize(z1));
        const ComplexMatrix& s1 = *p->GetSMatrix();
        EXPECT_LT(MaxRelDiff(MultiplyComplexMatrices(ConjTranspose(s1), s1), Identity(n)), kTol);
        EXPECT_LT(MaxRelDiff(s1, Transpose(s1)), kTol);
        EXPECT_FALSE(p->IsSDerived());
    }

    // Zo -> Z1 -> Zo is the identity; to the same Zo is unchanged; zeros keep Zo.
    Fixture f = MakePoint(n, rng);
    const ComplexMatrix s0 = *f.point->GetSMatrix();
    const ComplexVector zo = *f.point->GetPortImpedance();
    const ComplexVector z1 = RandomZo(n, rng);
    ASSERT_TRUE(f.point->Renormalize(z1));
    EXPECT_GT(MaxRelDiff(*f.point->GetSMatrix(), s0), 1e-3);
    EXPECT_EQ(*f.point->GetPortImpedance(), z1);
    // Physical Z is unchanged by renormalisation.
    auto check = Holding(f.solution.get(), zo, kQuantityS, s0);
    f.point->SetZMatrix(nullptr);
    EXPECT_LT(MaxRelDiff(*f.point->GetZMatrix(true), *check->GetZMatrix(true)), kTol);
    ASSERT_TRUE(f.point->Renormalize(zo));
    EXPECT_LT(MaxRelDiff(*f.point->GetSMatrix(), s0), kTol);
    ASSERT_TRUE(f.point->Renormalize(zo));
    EXPECT_LT(MaxRelDiff(*f.point->GetSMatrix(), s0), kTol);
    ASSERT_TRUE(f.point->Renormalize(ComplexVector(n)));
    EXPECT_EQ(*f.point->GetPortImpedance(), zo);
    EXPECT_LT(MaxRelDiff(*f.point->GetSMatrix(), s0), kTol);

    // Failures change nothing.
    EXPECT_FALSE(f.point->Renormalize(ComplexVector(n + 1, Complex(50.0))));
    CNetworkModalData noZo(f.solution.get(), 1e9);
    EXPECT_FALSE(noZo.Renormalize(z1));
}

TEST(ModalPostprocessing, DeembedAndShiftPhases)
{
    const int n = 3;
    std::mt19937 rng(11);
    Fixture f = MakePoint(n, rng, 3e9);
    ComplexVector gamma(n);
    gamma[0] = Complex(0.1, 1.3);
    gamma[1] = Complex(0.0, 2.0);
    gamma[2] = Complex(0.05, 0.7);
    f.point->SetGammaVector(&gamma, true);
    f.point->GetYMatrix(true); // present (derived) Y and Z are recomputed and kept as stored
    f.point->GetZMatrix(true);
    const ComplexMatrix s0 = *f.point->GetSMatrix();

    TNT::Vector<double> d(n), minusD(n);
    d[0] = 0.01, d[1] = 0.0, d[2] = 0.03;
    for (int i = 0; i < n; ++i)
        minusD[i] = -d[i];
    for (bool lossless : {false, true})
        for (bool scale : {false, true})
        {
            ASSERT_TRUE(f.point->Deembed(d, lossless, scale));
            EXPECT_GT(MaxRelDiff(*f.point->GetSMatrix(), s0), 1e-6);
            EXPECT_FALSE(f.point->IsYDerived());
            EXPECT_LT(MaxRelDiff(MultiplyComplexMatrices(*f.point->GetYMatrix(), *f.point->GetZMatrix()),
                                 Identity(n)),
                      kTol);
            ASSERT_TRUE(f.point->Deembed(minusD, lossless, scale));
            EXPECT_LT(MaxRelDiff(*f.point->GetSMatrix(), s0), kTol);
        }
    // Lossless with purely real Gamma leaves S unchanged.
    ComplexVector attenuation(n, Complex(0.3, 0.0));
    f.point->SetGammaVector(&attenuation, true);
    ASSERT_TRUE(f.point->Deembed(d, true, true));
    EXPECT_LT(MaxRelDiff(*f.point->GetSMatrix(), s0), kTol);
    EXPECT_FALSE(f.point->Deembed(TNT::Vector<double>(n + 1), false, false));

    // Delay t on port 1: reflection times e^{i 4 pi f t}, transmissions e^{i 2 pi f t}.
    const double t = 37e-12, fr = f.point->GetFrequency();
    TNT::Vector<double> delays(n, 0.0), back(n, 0.0);
    delays[1] = t;
    back[1] = -t;
    ASSERT_TRUE(f.point->ShiftPhases(delays));
    const ComplexMatrix& s1 = *f.point->GetSMatrix();
    const double pi = 3.141592653589793;
    const Complex e2 = polar(1.0, 2 * pi * fr * t), e4 = polar(1.0, 4 * pi * fr * t);
    EXPECT_LT((s1[1][1] - s0[1][1] * e4).Abs(), kTol);
    EXPECT_LT((s1[0][1] - s0[0][1] * e2).Abs(), kTol);
    EXPECT_LT((s1[1][2] - s0[1][2] * e2).Abs(), kTol);
    EXPECT_LT((s1[0][2] - s0[0][2]).Abs(), kTol);
    ASSERT_TRUE(f.point->ShiftPhases(back));
    EXPECT_LT(MaxRelDiff(*f.point->GetSMatrix(), s0), kTol);
}

TEST(ModalPostprocessing, PerPortValuesOfMultiModeSolutions)
{
    // Ports with 2 and 1 modes: 2 values per port, 3 per entry, 4 is refused.
    CNetworkModalSolution sol({"A", "B"}, {2, 1});
    CNetworkModalData p(&sol, 1e9);
    std::mt19937 rng(3);
    ComplexMatrix s = RandomS(3, rng);
    p.SetSMatrix(&s, true);
    ComplexVector g(3, Complex(0.0, 1.0));
    p.SetGammaVector(&g, true);
    TNT::Vector<double> perPort(2);
    perPort[0] = 0.5;
    perPort[1] = 0.25;
    ASSERT_TRUE(p.Deembed(perPort, false, false));
    const ComplexMatrix& d = *p.GetSMatrix();
    // entries 0 and 1 use 0.5, entry 2 uses 0.25: factor exp(i (d_i + d_j))
    EXPECT_LT((d[0][1] - s[0][1] * polar(1.0, 1.0)).Abs(), kTol);
    EXPECT_LT((d[1][2] - s[1][2] * polar(1.0, 0.75)).Abs(), kTol);
    EXPECT_TRUE(p.Deembed(TNT::Vector<double>(3), false, false));
    EXPECT_FALSE(p.Deembed(TNT::Vector<double>(4), false, false));
}

TEST(ModalPostprocessing, MixedModeOfDiagonalY)
{
    auto sol = MakeSolution(3);
    const Complex y(0.02, -0.005);
    ComplexMatrix Y(3, 3);
    for (int i = 0; i < 3; ++i)
        Y[i][i] = y;
    auto p = Holding(sol.get(), ComplexVector(3, Complex(50.0)), kQuantityY, Y);
    p->GetSMatrix(true);
    CQuexDifferentialPair pair("comm", "diff", "D", 0, "C", 2, true);
    ASSERT_TRUE(ApplyDifferentialPairs(*p, {&pair}));
    EXPECT_EQ(p->GetSMatrix(false), nullptr);
    EXPECT_EQ(p->GetZMatrix(false), nullptr);
    const ComplexMatrix& m = *p->GetYMatrix();
    EXPECT_LT((m[0][0] - y * 0.5).Abs(), 1e-15);
    EXPECT_LT((m[2][2] - y * 2.0).Abs(), 1e-15);
    EXPECT_LT((m[1][1] - y).Abs(), 1e-15);
    EXPECT_LT(m[0][2].Abs() + m[2][0].Abs(), 1e-15);
    // No pairs: Y unchanged, S and Z dropped. A bad index changes nothing.
    auto q = Holding(sol.get(), ComplexVector(3, Complex(50.0)), kQuantityY, Y);
    ASSERT_TRUE(ApplyDifferentialPairs(*q, {}));
    EXPECT_EQ(*q->GetYMatrix(), Y);
    CQuexDifferentialPair bad;
    bad.m_PosTerminalIndex = 0;
    bad.m_NegTerminalIndex = 5;
    EXPECT_FALSE(ApplyDifferentialPairs(*q, {&bad}));
    EXPECT_EQ(*q->GetYMatrix(), Y);
}

TEST(ModalPostprocessing, LumpedPortCalibration)
{
    const int n = 2;
    auto sol = MakeSolution(n);
    std::mt19937 rng(5);
    const ComplexVector zo(n, Complex(50.0));
    const ComplexMatrix s0 = RandomS(n, rng);
    auto p = Holding(sol.get(), zo, kQuantityS, s0);
    const ComplexMatrix z0 = *p->GetZMatrix(true);
    p->SetZMatrix(nullptr);

    // Feed of port 0: a series impedance zs in a 1 ohm system, S = [[zs, 2], [2, zs]] / (zs + 2).
    const Complex zs(0.5, 2.0);
    ComplexMatrix feed(2, 2);
    feed[0][0] = feed[1][1] = zs / (zs + 2.0);
    feed[0][1] = feed[1][0] = Complex(2.0) / (zs + 2.0);
    const std::vector<int> modes{1, 1};

    // No port flagged: false, nothing changes.
    EXPECT_FALSE(p->CalibrateLumpedPorts(2, modes, {false, false}, {nullptr, nullptr}, zo, nullptr));
    EXPECT_EQ(p->GetZMatrix(false), nullptr);
    // A flagged port without matrix: false.
    EXPECT_FALSE(p->CalibrateLumpedPorts(2, modes, {true, false}, {nullptr, nullptr}, zo, nullptr));

    ASSERT_TRUE(p->CalibrateLumpedPorts(2, modes, {true, false}, {&feed, nullptr}, zo, nullptr));
    const ComplexMatrix& z = *p->GetZMatrix();
    // P = (I + M)^-1 (I - M); the self impedance loses 1/P(0,0).
    ComplexMatrix P;
    ASSERT_EQ(SolveComplexMatrixSystem(Identity(2) + feed, Identity(2) - feed, P), 0);
    EXPECT_LT((z[0][0] - (z0[0][0] - Complex(1.0) / P[0][0])).Abs(), 1e-9);
    EXPECT_LT((z[0][1] - z0[0][1]).Abs(), 1e-9);
    EXPECT_LT((z[1][1] - z0[1][1]).Abs(), 1e-9);
    EXPECT_LT(MaxRelDiff(MultiplyComplexMatrices(*p->GetYMatrix(), z), Identity(n)), kTol);

    // A failing solve leaves the point as it was: Z such that z + I is singular.
    auto q = Holding(sol.get(), zo, kQuantityS, s0);
    ComplexMatrix zbad(2, 2);
    zbad[0][0] = Complex(-50.0) + Complex(1.0) / P[0][0];
    zbad[1][1] = Complex(10.0);
    q->SetZMatrix(&zbad, true);
    EXPECT_FALSE(q->CalibrateLumpedPorts(2, modes, {true, false}, {&feed, nullptr}, zo, nullptr));
    EXPECT_EQ(*q->GetZMatrix(), zbad);
    EXPECT_EQ(*q->GetSMatrix(), s0);
    EXPECT_EQ(q->GetYMatrix(false), nullptr);
}
