// The product modal point: impedance definitions, terminal matrix conversion (derivative
// included), terminal computations, terminal de-embedding, renormalisation and its block.
#include "sparamlib/CQuexModalData.h"
#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"
#include "sparamlib/ComplexItems.h"
#include "sparamlib/LumpedPortCalibration.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
constexpr double kTol = 1e-10;

// A modal solution that answers the product point's questions.
class TestOwner : public CNetworkModalSolution, public IQuexModalDataOwner
{
public:
    TestOwner(const std::vector<AString>& ports, const std::vector<int>& modes)
        : CNetworkModalSolution(ports, modes)
    {
    }
    int GetPreferredImpedance() const override { return m_Preferred; }
    const std::vector<int>* GetPostprocOrder() const override { return m_Order.empty() ? nullptr : &m_Order; }
    const std::vector<int>* GetPostprocOrderInverse() const override
    {
        return m_Inverse.empty() ? nullptr : &m_Inverse;
    }
    CQuexModalData* GetNominalData(double, double, bool) override { return m_Nominal; }
    void SetOrder(std::vector<int> order)
    {
        m_Order = std::move(order);
        m_Inverse.assign(m_Order.size(), 0);
        for (size_t i = 0; i < m_Order.size(); ++i)
            m_Inverse[static_cast<size_t>(m_Order[i])] = static_cast<int>(i);
    }

    int m_Preferred = kQuantityZpi;
    CQuexModalData* m_Nominal = nullptr;
    std::vector<int> m_Order, m_Inverse;
};

std::unique_ptr<TestOwner> SingleModeOwner(int n)
{
    std::vector<AString> names;
    for (int i = 0; i < n; ++i)
        names.push_back(AString("P") + AString(std::to_string(i + 1)));
    return std::make_unique<TestOwner>(names, std::vector<int>(static_cast<size_t>(n), 1));
}

// An unmatched point: S, Zo, Gamma, T and P.
std::unique_ptr<CQuexModalData> Unmatched(CNetworkDataSolution* owner, int n, std::mt19937& rng)
{
    auto p = std::make_unique<CQuexModalData>(owner, 2e9);
    ComplexMatrix S = RandomS(n, rng), T = NearIdentity(n, rng), P = NearIdentity(n, rng);
    ComplexVector zo = RandomZo(n, rng), g(n);
    for (int i = 0; i < n; ++i)
        g[i] = Complex(0.5 + 0.1 * i, 30.0 + 3.0 * i);
    p->SetSMatrix(&S, true);
    p->SetPortImpedanceVector(&zo, true);
    p->SetGammaVector(&g, true);
    p->SetTerminalTMatrix(&T, true);
    p->SetTerminalPMatrix(&P, true);
    return p;
}
} // namespace

TEST(QuexModalData, ZviOfPowerImpedances)
{
    const struct
    {
        Complex zpi, zpv, zvi;
    } cases[] = {
        {Complex(50.0), Complex(50.0), Complex(50.0)},
        {Complex(-50.0), Complex(-50.0), Complex(-50.0)},
        {Complex(0.0, -3.0), Complex(0.0, -12.0), Complex(0.0, -6.0)},
        {Complex(40.0, 10.0), Complex(60.0, -5.0), PrincipalSqrt(Complex(40.0, 10.0) * Complex(60.0, -5.0))},
    };
    auto owner = SingleModeOwner(1);
    for (const auto& c : cases)
    {
        CQuexModalData p(owner.get(), 1e9);
        p.SetElement(kQuantityZpi, c.zpi, 0, 0);
        p.SetElement(kQuantityZpv, c.zpv, 0, 0);
        io::CBlock before("DataPoint");
        p.WriteBlock(before);
        EXPECT_EQ(before.FindItem("Zvi"), nullptr); // not computed for writing
        EXPECT_LT((p.GetElement(kQuantityZvi, 0, 0) - c.zvi).Abs(), 1e-12) << c.zpi << " " << c.zpv;
        io::CBlock after("DataPoint");
        p.WriteBlock(after);
        EXPECT_NE(after.FindItem("Zvi"), nullptr); // kept once computed
    }
}

TEST(QuexModalData, PortImpedanceFallbackAndModalElementKinds)
{
    std::mt19937 rng(3);
    auto owner = SingleModeOwner(2);
    CQuexModalData p(owner.get(), 1e9);
    ComplexVector zpi(2), zpv(2);
    zpi[0] = Complex(40.0);
    zpi[1] = Complex(45.0);
    zpv[0] = Complex(90.0);
    zpv[1] = Complex(80.0);
    p.SetZpi(&zpi);
    p.SetZpv(&zpv);
    ComplexMatrix S = RandomS(2, rng);
    p.SetSMatrix(&S, true);
    EXPECT_EQ(p.GetPortImpedance(), p.GetZpi());
    owner->m_Preferred = kQuantityZpv;
    EXPECT_EQ(p.GetPortImpedance(), p.GetZpv());
    owner->m_Preferred = kQuantityZvi;
    EXPECT_EQ(p.GetPortImpedance(), p.GetZvi());
    EXPECT_EQ(p.GetElement(kQuantityPortImpedance, 0, 1), (*p.GetZvi())[0]); // any column
    ASSERT_NE(p.GetYMatrix(true), nullptr); // computed with the fallback impedance

    // Modal kinds stay modal even when a terminal view exists.
    ComplexMatrix T = NearIdentity(2, rng);
    p.SetTerminalTransform(T);
    ASSERT_NE(p.GetTerminalData(true), nullptr);
    EXPECT_EQ(p.GetElement(kQuantityS, 0, 1), S[0][1]);
    EXPECT_EQ(p.GetElement(kQuantityY, 1, 0), (*p.GetYMatrix(false))[1][0]);
    EXPECT_NE(p.GetElement(kQuantityTerminalS, 0, 1), S[0][1]);

    // Matrix kinds create their member; other kinds refuse.
    EXPECT_TRUE(p.SetElement(kQuantityTerminalR, Complex(2.0), 1, 1));
    EXPECT_EQ(p.GetElement(kQuantityTerminalR, 1, 1), Complex(2.0));
    EXPECT_EQ(p.GetElement(kQuantityTerminalP, 0, 0), Complex(0.0));
    EXPECT_FALSE(p.SetElement(kQuantityAuxB, Complex(1.0), 0, 0));
    // Setters ignore matrices of another size.
    ComplexMatrix wrong(3, 3);
    p.SetTerminalTMatrix(&wrong, true);
    EXPECT_EQ(p.GetTerminalTMatrix(), nullptr);
}

TEST(QuexModalData, ConversionOfIdentityTerminalMatrices)
{
    std::mt19937 rng(5);
    auto owner = SingleModeOwner(3);
    auto p = Unmatched(owner.get(), 3, rng);
    ComplexMatrix I = Identity(3);
    p->SetTerminalTMatrix(&I, true);
    p->SetTerminalPMatrix(&I, true);
    const ComplexMatrix S0 = *p->GetSMatrix(false);
    p->ConvertFromUnmatchedTerminalMatrices();
    const Complex r2(std::sqrt(2.0));
    EXPECT_LT(MaxRelDiff(*p->GetTerminalTMatrix(), Scaled(I, r2)), kTol);
    EXPECT_LT(MaxRelDiff(*p->GetTerminalRMatrix(), Scaled(I, r2)), kTol);
    EXPECT_LT(MaxRelDiff(*p->GetTerminalPMatrix(), Scaled(I, Complex(2.0))), kTol);
    EXPECT_LT(MaxRelDiff(*p->GetSMatrix(false), S0), kTol);
    EXPECT_LT(MaxRelDiff(*p->GetTerminalGammaMatrix(), Diag(*p->GetGammaVector())), kTol);
    EXPECT_TRUE(p->IsConvertedFromUnmatchedTerminalMatrices());
}

TEST(QuexModalData, ConversionTakesThePrincipalRoot)
{
    // T = P gives W = I, so the new T is sqrt(2) sqrtm(T): random T (iteration) and a T with a
    // negative eigenvalue (eigen-decomposition), both against MatrixSquareRoot.
    std::mt19937 rng(2);
    ComplexMatrix negative(2, 2);
    negative[0][0] = Complex(-4.0);
    negative[1][1] = Complex(9.0);
    negative[0][1] = Complex(1.0, 1.0);
    for (const ComplexMatrix& T : {NearIdentity(4, rng, 0.4), negative})
    {
        const int n = T.num_rows();
        auto owner = SingleModeOwner(n);
        auto p = Unmatched(owner.get(), n, rng);
        ComplexMatrix t(T);
        p->SetTerminalTMatrix(&t, true);
        p->SetTerminalPMatrix(&t, true);
        p->ConvertFromUnmatchedTerminalMatrices();
        ComplexMatrix root;
        ASSERT_TRUE(MatrixSquareRoot(T, root, false));
        EXPECT_LT(MaxRelDiff(*p->GetTerminalTMatrix(), Scaled(root, Complex(std::sqrt(2.0)))), 1e-10) << n;
    }
}

TEST(QuexModalData, ConversionIdentitiesOnRandomData)
{
    std::mt19937 rng(8);
    for (int n : {2, 5})
    {
        auto owner = SingleModeOwner(n);
        auto p = Unmatched(owner.get(), n, rng);
        const ComplexMatrix S0 = *p->GetSMatrix(false), T0 = *p->GetTerminalTMatrix();
        const ComplexMatrix Y0 = *p->GetYMatrix(true);
        p->ConvertFromUnmatchedTerminalMatrices();
        const ComplexMatrix R = *p->GetTerminalRMatrix(), Rt = TNT::transpose(R),
                            Rit = TNT::transpose(Inv(R));
        // S_old = R^T S_new R^-T; the new T is the old one in the new basis, T_old R^T.
        EXPECT_LT(MaxRelDiff(Mul(Mul(Rt, *p->GetSMatrix(false)), Rit), S0), 1e-9) << n;
        EXPECT_LT(MaxRelDiff(*p->GetTerminalTMatrix(), Mul(T0, Rt)), 1e-9) << n;
        // Matched: the current transform W = (T^H)^-1 P^H of the new T and P is 2 T^-1.
        ComplexMatrix W;
        ASSERT_TRUE(p->ComputeTerminalCurrentTransform(W));
        EXPECT_LT(MaxRelDiff(Mul(*p->GetTerminalTMatrix(), W), Scaled(Identity(n), Complex(2.0))), 1e-9) << n;
        // G = (R^-1)^T diag(Gamma) R^T.
        EXPECT_LT(MaxRelDiff(*p->GetTerminalGammaMatrix(), Mul(Mul(Rit, Diag(*p->GetGammaVector())), Rt)),
                  1e-9);
        // Y followed the new S (not stale).
        CQuexModalData fresh(*p);
        fresh.SetYMatrix(nullptr);
        EXPECT_LT(MaxRelDiff(*p->GetYMatrix(false), *fresh.GetYMatrix(true)), 1e-9);
        EXPECT_GT(MaxRelDiff(*p->GetYMatrix(false), Y0), 1e-6);

        // A second call changes only G.
        const ComplexMatrix T1 = *p->GetTerminalTMatrix(), P1 = *p->GetTerminalPMatrix(),
                            S1 = *p->GetSMatrix(false);
        ComplexVector g(*p->GetGammaVector());
        g[0] = Complex(9.0, 9.0);
        p->SetGammaVector(&g, true);
        p->ConvertFromUnmatchedTerminalMatrices();
        EXPECT_EQ(*p->GetTerminalTMatrix(), T1);
        EXPECT_EQ(*p->GetTerminalPMatrix(), P1);
        EXPECT_EQ(*p->GetSMatrix(false), S1);
        EXPECT_EQ(*p->GetTerminalRMatrix(), R);
        EXPECT_LT(MaxRelDiff(*p->GetTerminalGammaMatrix(), Mul(Mul(Rit, Diag(g)), Rt)), 1e-9);
    }
    // A point without T is left alone; one without P cannot be matched and stays unchanged.
    auto owner = SingleModeOwner(2);
    CQuexModalData bare(owner.get(), 1e9);
    bare.ConvertFromUnmatchedTerminalMatrices();
    EXPECT_EQ(bare.GetTerminalRMatrix(), nullptr);
    auto noP = Unmatched(owner.get(), 2, rng);
    noP->SetTerminalPMatrix(nullptr);
    const ComplexMatrix T = *noP->GetTerminalTMatrix();
    noP->ConvertFromUnmatchedTerminalMatrices();
    EXPECT_EQ(*noP->GetTerminalTMatrix(), T);
    EXPECT_FALSE(noP->IsConvertedFromUnmatchedTerminalMatrices());
}

TEST(QuexModalData, StandardModesSwitchDoesNotChangeWhatIsWritten)
{
    auto owner = SingleModeOwner(3);
    std::mt19937 rng(13), same(13);
    auto p = Unmatched(owner.get(), 3, rng);
    auto plain = Unmatched(owner.get(), 3, same); // the same data, converted without the switch
    plain->ConvertFromUnmatchedTerminalMatrices();
    const ComplexMatrix S0 = *p->GetSMatrix(false);
    {
        sys::EnvironmentOverride env("USE_STANDARD_MODES", "");
        p->ConvertFromUnmatchedTerminalMatrices();
        EXPECT_LT(MaxRelDiff(*p->GetTerminalPMatrix(), S0), 1e-9); // the inspection view: the old S
    }
    io::CBlock block("DataPoint");
    ASSERT_TRUE(p->WriteBlock(block));
    CQuexModalData back(owner.get(), 0.0);
    back.Read(block);
    // The written P is the matched P.
    EXPECT_LT(MaxRelDiff(*back.GetTerminalPMatrix(), *plain->GetTerminalPMatrix()), 1e-12);
}

TEST(QuexModalData, DerivativeOfTerminalGammaMatchesFiniteDifference)
{
    std::mt19937 rng(17);
    const int n = 4;
    auto owner = SingleModeOwner(n);
    const ComplexMatrix R0 = NearIdentity(n, rng), R1 = RandomMatrix(n, n, rng, 0.5);
    ComplexVector g0(n), g1(n);
    for (int i = 0; i < n; ++i)
    {
        g0[i] = Complex(0.2 * i, 10.0 + i);
        g1[i] = Complex(0.05, -0.3 * i);
    }
    // G(t) = (R(t)^-1)^T diag(Gamma(t)) R(t)^T = (R Gamma R^-1)^T.
    auto G = [&](double t)
    {
        ComplexMatrix R = R0 + Scaled(R1, Complex(t));
        ComplexVector g(n);
        for (int i = 0; i < n; ++i)
            g[i] = g0[i] + g1[i] * t;
        return TNT::transpose(Mul(Mul(R, Diag(g)), Inv(R)));
    };
    CQuexModalData nominal(owner.get(), 1e9);
    ComplexMatrix r0(R0);
    nominal.SetTerminalRMatrix(&r0, true);
    nominal.SetGammaVector(&g0, true);
    owner->m_Nominal = &nominal;

    CQuexModalData deriv(owner.get(), 1e9);
    ComplexMatrix T = Identity(n), r1(R1);
    deriv.SetTerminalTMatrix(&T, true);
    deriv.SetTerminalRMatrix(&r1, true);
    deriv.SetGammaVector(&g1, true);
    deriv.ComputeTerminalGammaDerivative();
    ASSERT_NE(deriv.GetTerminalGammaMatrix(), nullptr);
    const double h = 1e-5;
    const ComplexMatrix fd = Scaled(G(h) - G(-h), Complex(1.0 / (2 * h)));
    EXPECT_LT(MaxRelDiff(*deriv.GetTerminalGammaMatrix(), fd), 1e-7);

    // Without R and Gamma: the nominal point's own G.
    CQuexModalData bare(owner.get(), 1e9);
    bare.SetTerminalTMatrix(&T, true);
    bare.ComputeTerminalGammaDerivative();
    EXPECT_LT(MaxRelDiff(*bare.GetTerminalGammaMatrix(), G(0.0)), 1e-12);
    // No nominal point: nothing.
    owner->m_Nominal = nullptr;
    CQuexModalData orphan(owner.get(), 1e9);
    orphan.SetTerminalTMatrix(&T, true);
    orphan.ComputeTerminalGammaDerivative();
    EXPECT_EQ(orphan.GetTerminalGammaMatrix(), nullptr);
}

TEST(QuexModalData, TerminalVoltagesWavesAndLoads)
{
    std::mt19937 rng(19);
    const int n = 4;
    auto owner = SingleModeOwner(n);
    auto p = Unmatched(owner.get(), n, rng);
    p->ConvertFromUnmatchedTerminalMatrices();
    ComplexVector a(n), v(n), back(n);
    for (int i = 0; i < n; ++i)
        a[i] = Complex(1.0 + i, 0.5 - i);
    ASSERT_TRUE(p->ComputeTerminalVoltages(a, v));
    ASSERT_TRUE(p->ComputeIncidentWaves(v, back));
    for (int i = 0; i < n; ++i)
        EXPECT_LT((back[i] - a[i]).Abs(), 1e-10);
    // Without S: T^-1 v.
    CQuexModalData noS(*p);
    noS.SetSMatrix(nullptr);
    ASSERT_TRUE(noS.ComputeIncidentWaves(v, back));
    const ComplexVector tv = MultiplyComplexMatrixVector(*p->GetTerminalTMatrix(), back);
    for (int i = 0; i < n; ++i)
        EXPECT_LT((tv[i] - v[i]).Abs(), 1e-10);
    EXPECT_FALSE(noS.ComputeTerminalVoltages(a, v)); // needs S

    // Loaded voltages satisfy the nodal equations: (Y v)_k + v_k / z_k = 0 at every loaded k.
    const ComplexMatrix S = *p->GetSMatrix(false);
    ComplexVector z(n), volts(n);
    z[1] = Complex(50.0, 10.0);
    z[3] = Complex(75.0, -5.0);
    volts[0] = Complex(1.0);
    volts[2] = Complex(0.0, 1.0);
    ASSERT_TRUE(p->ComputeLoadedTerminalVoltages(z, S, volts));
    EXPECT_EQ(volts[0], Complex(1.0)); // driven values stay
    ComplexMatrix Y, Z;
    ASSERT_TRUE(p->ComputeTerminalYZFromS(S, Y, Z));
    const ComplexVector current = MultiplyComplexMatrixVector(Y, volts);
    for (int k : {1, 3})
        EXPECT_LT((current[k] + volts[k] / z[k]).Abs(), 1e-10 * (1.0 + current[k].Abs()));
    // All driven or all loaded: false, v unchanged.
    ComplexVector allZero(n), keep(volts);
    EXPECT_FALSE(p->ComputeLoadedTerminalVoltages(allZero, S, keep));
    ComplexVector allLoaded(n);
    for (int i = 0; i < n; ++i)
        allLoaded[i] = Complex(50.0);
    EXPECT_FALSE(p->ComputeLoadedTerminalVoltages(allLoaded, S, keep));
    EXPECT_EQ(keep, volts);
}

TEST(QuexModalData, ConditioningOfT)
{
    auto owner = SingleModeOwner(2);
    const struct
    {
        double s0, s1, threshold;
        bool ill;
    } cases[] = {
        {1.0, 1e-9, 1e-6, true},
        {1.0, 0.5, 0.5, false},   // equal to the threshold
        {2e10, 3e10, 0.5, false}, // every singular value above 1e10
        {1.0, 0.0, 1e-12, true},
    };
    for (const auto& c : cases)
    {
        CQuexModalData p(owner.get(), 1e9);
        ComplexMatrix T(2, 2);
        T[0][0] = Complex(c.s0);
        T[1][1] = Complex(c.s1);
        p.SetTerminalTMatrix(&T, true);
        EXPECT_EQ(p.IsTerminalTMatrixIllConditioned(c.threshold), c.ill) << c.s0 << " " << c.s1;
    }
    CQuexModalData noT(owner.get(), 1e9);
    diag::AssertionCapture capture;
    EXPECT_TRUE(noT.IsTerminalTMatrixIllConditioned(1e-6));
    EXPECT_TRUE(capture.Contains("m_TMatrix"));
}

TEST(QuexModalData, TerminalDeembedding)
{
    std::mt19937 rng(23);
    // Single-mode ports: Q = diag(exp(d_i G_ii)); couplings between ports never enter.
    {
        const int n = 3;
        auto owner = SingleModeOwner(n);
        auto p = Unmatched(owner.get(), n, rng);
        p->ConvertFromUnmatchedTerminalMatrices();
        TNT::Vector<double> d(n);
        for (int i = 0; i < n; ++i)
            d[i] = 0.01 * (i + 1);
        ComplexMatrix Q;
        ASSERT_TRUE(p->ComputeDeembedTransform(d, Q));
        const ComplexMatrix& G = *p->GetTerminalGammaMatrix();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                const Complex expect = i == j ? exp(G[i][i] * d[i]) : Complex(0.0);
                EXPECT_LT((Q[i][j] - expect).Abs(), 1e-12);
            }
    }
    // Multi-mode ports, with and without a post-processing order.
    for (bool ordered : {false, true})
    {
        auto owner = std::make_unique<TestOwner>(std::vector<AString>{"P1", "P2"}, std::vector<int>{2, 3});
        if (ordered)
            owner->SetOrder({3, 0, 4, 1, 2}); // matrix index i is port-order position order[i]
        auto p = Unmatched(owner.get(), 5, rng);
        p->ConvertFromUnmatchedTerminalMatrices();
        TNT::Vector<double> zero(5, 0.0), d(5), minus(5);
        for (int i = 0; i < 5; ++i)
        {
            d[i] = 0.02;
            minus[i] = -0.02;
        }
        ComplexMatrix Q0, Qd, Qm;
        ASSERT_TRUE(p->ComputeDeembedTransform(zero, Q0));
        EXPECT_LT(MaxRelDiff(Q0, Identity(5)), 1e-12);
        ASSERT_TRUE(p->ComputeDeembedTransform(d, Qd));
        ASSERT_TRUE(p->ComputeDeembedTransform(minus, Qm));
        EXPECT_LT(MaxRelDiff(Mul(Qd, Qm), Identity(5)), 1e-10);
        // Q couples only entries of one port: port-order positions 0-1 and 2-4.
        const std::vector<int> port =
            ordered ? std::vector<int>{1, 0, 1, 0, 1} : std::vector<int>{0, 0, 1, 1, 1};
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
            {
                if (port[static_cast<size_t>(i)] != port[static_cast<size_t>(j)])
                {
                    EXPECT_EQ(Qd[i][j], Complex(0.0)) << ordered << i << j;
                }
            }

        // Deembed by d then -d restores S; Y follows S.
        const ComplexMatrix S0 = *p->GetSMatrix(false);
        p->GetYMatrix(true);
        ASSERT_TRUE(p->Deembed(d, false, false));
        EXPECT_GT(MaxRelDiff(*p->GetSMatrix(false), S0), 1e-6);
        CQuexModalData fresh(*p);
        fresh.SetYMatrix(nullptr);
        EXPECT_LT(MaxRelDiff(*p->GetYMatrix(false), *fresh.GetYMatrix(true)), 1e-9);
        ASSERT_TRUE(p->Deembed(minus, true, true)); // the flags do not apply with T
        EXPECT_LT(MaxRelDiff(*p->GetSMatrix(false), S0), 1e-10);
        // Per-port distances expand to the modes.
        ASSERT_TRUE(p->Deembed(TNT::Vector<double>(2, 0.0), false, false));
        EXPECT_FALSE(p->Deembed(TNT::Vector<double>(3, 0.0), false, false));
    }
    // Without G (not converted) the terminal de-embedding refuses and changes nothing.
    auto owner = SingleModeOwner(2);
    auto raw = Unmatched(owner.get(), 2, rng);
    const ComplexMatrix S0 = *raw->GetSMatrix(false);
    EXPECT_FALSE(raw->Deembed(TNT::Vector<double>(2, 0.1), false, false));
    EXPECT_EQ(*raw->GetSMatrix(false), S0);
}

TEST(QuexModalData, RenormalisationKeepsTerminalImpedance)
{
    std::mt19937 rng(29);
    const int n = 4;
    auto owner = SingleModeOwner(n);
    auto p = Unmatched(owner.get(), n, rng);
    p->ConvertFromUnmatchedTerminalMatrices();
    const ComplexMatrix S0 = *p->GetSMatrix(false), T0 = *p->GetTerminalTMatrix();
    const ComplexVector zo0 = *p->GetPortImpedance();
    ComplexMatrix Y0, Z0;
    ASSERT_TRUE(p->ComputeTerminalYZFromS(S0, Y0, Z0));

    const ComplexVector z1 = RandomZo(n, rng);
    ASSERT_TRUE(p->Renormalize(z1));
    EXPECT_GT(MaxRelDiff(*p->GetSMatrix(false), S0), 1e-6);
    ComplexMatrix Y1, Z1;
    ASSERT_TRUE(p->ComputeTerminalYZFromS(*p->GetSMatrix(false), Y1, Z1));
    EXPECT_LT(MaxRelDiff(Z1, Z0), 1e-9); // terminal impedances are physical
    // The modal Z of the new S is the modal Z of the old one.
    CQuexModalData check(*p);
    check.SetZMatrix(nullptr);
    check.SetYMatrix(nullptr);
    ComplexMatrix Zm0;
    ASSERT_TRUE(sparam::ConvertSToZ(S0, zo0, Zm0));
    EXPECT_LT(MaxRelDiff(*check.GetZMatrix(true), Zm0), 1e-9);

    ASSERT_TRUE(p->Renormalize(zo0)); // and back
    EXPECT_LT(MaxRelDiff(*p->GetSMatrix(false), S0), 1e-10);
    EXPECT_LT(MaxRelDiff(*p->GetTerminalTMatrix(), T0), 1e-12);
    // A size mismatch or a point without S changes nothing.
    EXPECT_FALSE(p->Renormalize(ComplexVector(3)));
    CQuexModalData noS(*p);
    noS.SetSMatrix(nullptr);
    EXPECT_FALSE(noS.Renormalize(z1));
    EXPECT_EQ(*noS.GetTerminalTMatrix(), *p->GetTerminalTMatrix());
}

TEST(QuexModalData, BlockFormRoundTrip)
{
    std::mt19937 rng(31);
    auto owner = SingleModeOwner(3);
    auto p = Unmatched(owner.get(), 3, rng);
    ComplexVector zpi = RandomZo(3, rng), zpv = RandomZo(3, rng);
    p->SetZpi(&zpi);
    p->SetZpv(&zpv);
    io::CBlock unmatched("DataPoint");
    ASSERT_TRUE(p->WriteBlock(unmatched));
    EXPECT_EQ(unmatched.FindItem("ConvertedFromUnmatchedTerminalMatrices"), nullptr); // no R yet

    p->ConvertFromUnmatchedTerminalMatrices();
    p->GetZvi();
    io::CBlock block("DataPoint");
    ASSERT_TRUE(p->WriteBlock(block));
    // "TerminalRMatrix" is followed by the flag.
    size_t rAt = 0, flagAt = 0, k = 0;
    for (const auto& item : block)
    {
        if (item.HasName("TerminalRMatrix"))
            rAt = k;
        if (item.HasName("ConvertedFromUnmatchedTerminalMatrices"))
            flagAt = k;
        ++k;
    }
    EXPECT_EQ(flagAt, rAt + 1);

    CQuexModalData back(owner.get(), 0.0);
    EXPECT_EQ(back.Read(block), io::kNoError);
    EXPECT_TRUE(back.IsConvertedFromUnmatchedTerminalMatrices());
    EXPECT_EQ(*back.GetTerminalTMatrix(), *p->GetTerminalTMatrix());
    EXPECT_EQ(*back.GetTerminalPMatrix(), *p->GetTerminalPMatrix());
    EXPECT_EQ(*back.GetTerminalRMatrix(), *p->GetTerminalRMatrix());
    EXPECT_EQ(*back.GetZvi(), *p->GetZvi());
    EXPECT_EQ(back.GetTerminalGammaMatrix(), nullptr); // rebuilt by the conversion
    back.ConvertFromUnmatchedTerminalMatrices();
    EXPECT_LT(MaxRelDiff(*back.GetTerminalGammaMatrix(), *p->GetTerminalGammaMatrix()), 1e-12);
    EXPECT_EQ(*back.GetSMatrix(false), *p->GetSMatrix(false)); // matched already: S untouched

    // R without the flag leaves the flag false; a bad item drops its member (status 1).
    io::CBlock noFlag(block);
    noFlag.Remove("ConvertedFromUnmatchedTerminalMatrices");
    CQuexModalData r2(owner.get(), 0.0);
    r2.Read(noFlag);
    EXPECT_FALSE(r2.IsConvertedFromUnmatchedTerminalMatrices());
    io::CBlock bad(block);
    bad.Remove("Zpv");
    bad.Append(WriteComplexVectorItem(ComplexVector(7), "Zpv"));
    CQuexModalData r3(owner.get(), 0.0);
    EXPECT_EQ(r3.Read(bad), io::kNotMade);
    EXPECT_EQ(r3.GetZpv(), nullptr);
    EXPECT_NE(r3.GetTerminalTMatrix(), nullptr);
    // A point without owner reads only the base keys.
    CQuexModalData lone;
    EXPECT_EQ(lone.Read(block), io::kNoError);
    EXPECT_EQ(lone.GetZpi(), nullptr);
    EXPECT_FALSE(lone.IsConvertedFromUnmatchedTerminalMatrices());

    // Copies are deep; memory counts every member.
    CQuexModalData copy(*p);
    EXPECT_EQ(*copy.GetTerminalRMatrix(), *p->GetTerminalRMatrix());
    EXPECT_EQ(copy.GetMemorySize(), p->GetMemorySize());
}

TEST(QuexModalData, LumpedPortCalibrationRemovesTheFeed)
{
    // A series inductance at port k added to a known Z is removed again by calibrating with
    // the feed's scattering matrix (1 ohm system): S comes back.
    std::mt19937 rng(41);
    const int n = 3, k = 1;
    auto owner = SingleModeOwner(n);
    const ComplexMatrix S0 = RandomS(n, rng);
    const ComplexVector zo = RandomZo(n, rng);
    ComplexMatrix Z0, Zfed, Sfed;
    ASSERT_TRUE(sparam::ConvertSToZ(S0, zo, Z0));
    const Complex series(0.0, 6.283185307179586 * 1e9 * 0.28323e-9); // j w L
    Zfed = Z0;
    Zfed[k][k] += series;
    ASSERT_TRUE(sparam::ConvertZToS(Zfed, zo, Sfed));

    ComplexMatrix y(2, 2);
    y[0][0] = y[1][1] = Complex(1.0) / series;
    y[0][1] = y[1][0] = -(Complex(1.0) / series);
    const ComplexMatrix feed = Mul(Identity(2) - y, Inv(Identity(2) + y));

    CQuexModalData p(owner.get(), 1e9);
    p.SetSMatrix(&Sfed, true);
    ComplexVector z(zo);
    p.SetPortImpedanceVector(&z, true);
    std::vector<const ComplexMatrix*> feeds(n, nullptr);
    feeds[k] = &feed;
    std::vector<bool> flags(n, false);
    flags[k] = true;
    ASSERT_TRUE(p.CalibrateLumpedPorts(n, std::vector<int>(n, 1), flags, feeds, zo, nullptr));
    EXPECT_LT(MaxRelDiff(*p.GetSMatrix(false), S0), 1e-9);
    // No port flagged: refused, nothing changes.
    const ComplexMatrix S1 = *p.GetSMatrix(false);
    EXPECT_FALSE(
        p.CalibrateLumpedPorts(n, std::vector<int>(n, 1), std::vector<bool>(n, false), feeds, zo, nullptr));
    EXPECT_EQ(*p.GetSMatrix(false), S1);
}

TEST(LumpedPortCalibration, StripFeedFiguresAndRefusals)
{
    EXPECT_NEAR(LumpedPortStripInductance(0.001, 0.001), 0.28323, 5e-6);
    auto c =
        ComputeLumpedPortCorrections(1e9, 3, {true, false, true}, {0.001, 0.001, 0.0}, {0.001, 0.001, 0.001});
    ASSERT_EQ(c.size(), 3u);
    ASSERT_NE(c[0], nullptr);
    EXPECT_EQ(c[1], nullptr); // not flagged
    const ComplexMatrix& s = *c[0];
    EXPECT_LT((s[0][0] - Complex(0.441880, 0.496611)).Abs(), 1e-6);
    EXPECT_LT((s[1][1] - Complex(0.441880, 0.496611)).Abs(), 1e-6);
    EXPECT_LT((s[1][0] - Complex(0.558120, -0.496611)).Abs(), 1e-6);
    EXPECT_EQ(c[2], nullptr); // zero length with a width: no finite strip inductance
    {
        diag::AssertionCapture capture;
        LumpedPortStripInductance(0.0, 0.001);
        EXPECT_TRUE(capture.Contains("(w > 0) && (len > 0)"));
        EXPECT_EQ(LumpedPortStripInductance(0.0, 0.0), 1e-15);
        EXPECT_TRUE(capture.Contains("(w > 0) || (len > 0)"));
    }
    // Frequency 0: a through connection.
    auto dc = ComputeLumpedPortCorrections(0.0, 1, {true}, {0.001}, {0.001});
    EXPECT_EQ((*dc[0])[0][0], Complex(0.0));
    EXPECT_EQ((*dc[0])[0][1], Complex(1.0));
    EXPECT_TRUE(ComputeLumpedPortCorrections(1e9, 0, {}, {}, {}).empty());
}

TEST(LumpedPortCalibration, PointIsCalibratedOnce)
{
    std::mt19937 rng(43);
    const int n = 2;
    auto owner = SingleModeOwner(n);
    const ComplexMatrix S0 = RandomS(n, rng);
    const ComplexVector zo = RandomZo(n, rng);
    // The solved data include the feed inductance of port 0.
    ComplexMatrix Z, Sfed;
    ASSERT_TRUE(sparam::ConvertSToZ(S0, zo, Z));
    Z[0][0] += Complex(0.0, 6.283185307179586 * 1e9 * LumpedPortStripInductance(0.001, 0.001) * 1e-9);
    ASSERT_TRUE(sparam::ConvertZToS(Z, zo, Sfed));
    CQuexModalData p(owner.get(), 1e9);
    p.SetSMatrix(&Sfed, true);
    ComplexVector z(zo);
    p.SetPortImpedanceVector(&z, true);

    const std::vector<bool> flags{true, false};
    const std::vector<double> len{0.001, 0.0}, wid{0.001, 0.0};
    ASSERT_TRUE(CalibratePointLumpedPorts(1e9, &p, flags, len, wid, {1, 1}, n, zo));
    EXPECT_TRUE(p.m_LumpedPortsCalibrated);
    EXPECT_LT(MaxRelDiff(*p.GetSMatrix(false), S0), 1e-9);
    EXPECT_FALSE(CalibratePointLumpedPorts(1e9, &p, flags, len, wid, {1, 1}, n, zo)); // once only
    EXPECT_LT(MaxRelDiff(*p.GetSMatrix(false), S0), 1e-9);

    // A port whose strip has a zero length is refused: nothing else flagged, nothing happens.
    CQuexModalData q(owner.get(), 1e9);
    q.SetSMatrix(&Sfed, true);
    q.SetPortImpedanceVector(&z, true);
    diag::AssertionCapture capture;
    EXPECT_FALSE(CalibratePointLumpedPorts(1e9, &q, flags, {0.0, 0.0}, {0.001, 0.0}, {1, 1}, n, zo));
    EXPECT_FALSE(q.m_LumpedPortsCalibrated);
    EXPECT_EQ(*q.GetSMatrix(false), Sfed);
}
