// The product terminal point: construction from a product modal point (port impedance, terminal
// Y/Z, renormalised S, differential pairs, de-embedding, environment switches), element access,
// its block, the conversions, and the modal point's hand-out of it.
#include "sparamlib/CQuexTerminalData.h"
#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"
#include "sparamlib/CNetworkModalSolution.h"
#include "sparamlib/CNetworkPostprocSetup.h"
#include "sparamlib/CQuexModalData.h"
#include "sparamlib/ComplexItems.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
constexpr double kTol = 1e-10;

ComplexVector Sqrt(const ComplexVector& v)
{
    ComplexVector r(v.dim());
    for (int i = 0; i < v.dim(); ++i)
        r[i] = PrincipalSqrt(v[i]);
    return r;
}
// (I - G)(I + G)^-1.
ComplexMatrix SFromNormalisedY(const ComplexMatrix& G)
{
    const ComplexMatrix I = Identity(G.num_rows());
    return Mul(I - G, Inv(I + G));
}
// 1/2 T (I + S)(I - S)^-1 T^T, the terminal impedance of a modal S.
ComplexMatrix TerminalZ(const ComplexMatrix& T, const ComplexMatrix& S)
{
    const ComplexMatrix I = Identity(S.num_rows());
    return Scaled(Mul(Mul(Mul(T, I + S), Inv(I - S)), Transpose(T)), Complex(0.5));
}

std::unique_ptr<CNetworkModalSolution> MakeOwner(const std::vector<int>& modes)
{
    std::vector<AString> names;
    for (size_t i = 0; i < modes.size(); ++i)
        names.push_back(AString("P") + AString(std::to_string(i + 1)));
    return std::make_unique<CNetworkModalSolution>(names, modes);
}

// A product modal point with S, T (about 7 times a near-identity, so 1/2 T T^T is about 25 ohm)
// and P.
std::unique_ptr<CQuexModalData> MakeBase(CNetworkDataSolution* owner, std::mt19937& rng, bool withT = true)
{
    const int n = static_cast<int>(owner->GetMatrixSize());
    auto p = std::make_unique<CQuexModalData>(owner, 3e9);
    ComplexMatrix S = RandomS(n, rng);
    p->SetSMatrix(&S, true);
    if (withT)
    {
        ComplexMatrix T = Scaled(NearIdentity(n, rng), Complex(7.0)), P = NearIdentity(n, rng);
        p->SetTerminalTMatrix(&T, true);
        p->SetTerminalPMatrix(&P, true);
    }
    return p;
}

ComplexMatrix PortImpedanceOf(CQuexTerminalData& t, int n)
{
    ComplexMatrix m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = t.GetElement(kQuantityPortImpedance, i, j);
    return m;
}

// Keeps the switches of the terminal conversion off whatever the environment holds.
struct CleanEnvironment
{
    CleanEnvironment() { env.Unset("USE_STANDARD_MODES").Unset("VIEW_TERMINAL_GAMMA_MATRIX"); }
    sys::EnvironmentOverride env;
};
} // namespace

TEST(QuexTerminalData, FiftyOhmConstructionFromPointWithT)
{
    CleanEnvironment clean;
    std::mt19937 rng(11);
    auto owner = MakeOwner({2, 1}); // one two-terminal port and one single-terminal port
    auto base = MakeBase(owner.get(), rng);
    const int n = 3;
    CQuexTerminalData t(base.get());

    EXPECT_EQ(t.GetBaseModalData(), base.get());
    EXPECT_EQ(t.GetSolution(), owner.get());
    EXPECT_EQ(t.GetFrequency(), 3e9);
    ASSERT_NE(t.GetTMatrix(), nullptr);
    ASSERT_NE(t.GetPMatrix(), nullptr);
    EXPECT_EQ(*t.GetTMatrix(), *base->GetTerminalTMatrix());
    EXPECT_EQ(*t.GetPMatrix(), *base->GetTerminalPMatrix());

    // 50 ohm on every terminal, no couplings even inside the two-terminal port.
    EXPECT_LT(MaxRelDiff(PortImpedanceOf(t, n), Scaled(Identity(n), Complex(50.0))), kTol);

    const ComplexMatrix Zt = TerminalZ(*base->GetTerminalTMatrix(), *base->GetSMatrix(false));
    ASSERT_NE(t.GetZMatrix(false), nullptr);
    ASSERT_NE(t.GetYMatrix(false), nullptr);
    EXPECT_LT(MaxRelDiff(*t.GetZMatrix(false), Zt), 1e-9);
    EXPECT_LT(MaxRelDiff(*t.GetYMatrix(false), Inv(Zt)), 1e-9);
    ASSERT_NE(t.GetSMatrix(false), nullptr);
    EXPECT_LT(MaxRelDiff(*t.GetSMatrix(false), SFromNormalisedY(Scaled(Inv(Zt), Complex(50.0)))), 1e-9);
}

TEST(QuexTerminalData, PointWithoutTKeepsModalSOnlyForSingleModePorts)
{
    const struct
    {
        std::vector<int> modes;
        bool hasS;
    } cases[] = {{{1, 1, 1}, true}, {{2, 1}, false}};
    for (const auto& c : cases)
    {
        std::mt19937 rng(5);
        auto owner = MakeOwner(c.modes);
        auto base = MakeBase(owner.get(), rng, false);
        CQuexTerminalData t(base.get());
        if (c.hasS)
        {
            ASSERT_NE(t.GetSMatrix(), nullptr);
            EXPECT_EQ(*t.GetSMatrix(), *base->GetSMatrix(false));
        }
        else
            EXPECT_EQ(t.GetSMatrix(), nullptr);
        EXPECT_EQ(t.GetTMatrix(), nullptr);
        EXPECT_EQ(t.GetPMatrix(), nullptr);
        EXPECT_EQ(t.GetYMatrix(false), nullptr);
        EXPECT_EQ(t.GetPortImpedanceMatrix(), nullptr);
    }
}

TEST(QuexTerminalData, MixedReferencesUseFullMatrixRoot)
{
    CleanEnvironment clean;
    std::mt19937 rng(21);
    auto owner = MakeOwner({3}); // one port of three terminals: one block
    auto base = MakeBase(owner.get(), rng);
    const int n = 3;
    ComplexVector refs(n);
    refs[1] = Complex(30.0, 5.0);
    CQuexTerminalData t(base.get(), refs, {});

    const ComplexMatrix& T = *base->GetTerminalTMatrix();
    const ComplexMatrix Zo = Scaled(Mul(T, Transpose(T)), Complex(0.5));
    ComplexMatrix Zr(Zo);
    for (int k = 0; k < n; ++k)
        Zr[1][k] = Zr[k][1] = Complex(0.0);
    Zr[1][1] = refs[1];
    // Unreferenced terminals keep their couplings, the referenced one only its reference.
    EXPECT_LT(MaxRelDiff(PortImpedanceOf(t, n), Zr), kTol);

    ComplexMatrix R;
    ASSERT_TRUE(MatrixSquareRoot(Zr, R, false));
    ASSERT_LT(MaxRelDiff(Mul(R, R), Zr), 1e-10);
    const ComplexMatrix Y = Inv(TerminalZ(T, *base->GetSMatrix(false)));
    ASSERT_NE(t.GetSMatrix(), nullptr);
    EXPECT_LT(MaxRelDiff(*t.GetSMatrix(), SFromNormalisedY(Mul(Mul(R, Y), R))), 1e-9);
    // A diagonal root of the mixture would give another S.
    ComplexVector d(n);
    for (int i = 0; i < n; ++i)
        d[i] = PrincipalSqrt(Zr[i][i]);
    EXPECT_GT(MaxRelDiff(*t.GetSMatrix(), SFromNormalisedY(Mul(Mul(Diag(d), Y), Diag(d)))), 1e-6);
}

TEST(QuexTerminalData, ZeroReferencesKeepModalSUnlessSetupHasPairs)
{
    CleanEnvironment clean;
    std::mt19937 rng(8);
    auto owner = MakeOwner({3});
    auto base = MakeBase(owner.get(), rng);
    const int n = 3;
    const ComplexMatrix& T = *base->GetTerminalTMatrix();
    const ComplexMatrix Zo = Scaled(Mul(T, Transpose(T)), Complex(0.5));
    const ComplexVector zeros(n);
    {
        CQuexTerminalData t(base.get(), zeros, {});
        ASSERT_NE(t.GetSMatrix(), nullptr);
        EXPECT_EQ(*t.GetSMatrix(), *base->GetSMatrix(false));
        EXPECT_LT(MaxRelDiff(PortImpedanceOf(t, n), Zo), kTol);
        ASSERT_NE(t.GetYMatrix(false), nullptr); // the terminal Y is formed all the same
    }
    // A setup with differential pairs (not renormalised to port impedances) renormalises to Zo.
    CNetworkPostprocSetup setup({3});
    setup.AddDiffPair(CQuexDifferentialPair("P1", "P1", "D", 0, "C", 1, true));
    owner->SetPostprocSetup(&setup);
    CQuexTerminalData t(base.get(), zeros, {});
    ComplexMatrix R;
    ASSERT_TRUE(MatrixSquareRoot(Zo, R, false));
    const ComplexMatrix Y = Inv(TerminalZ(T, *base->GetSMatrix(false)));
    EXPECT_LT(MaxRelDiff(*t.GetSMatrix(), SFromNormalisedY(Mul(Mul(R, Y), R))), 1e-9);
}

TEST(QuexTerminalData, DifferentialPairsOnIdentityT)
{
    const ComplexMatrix I = Identity(3);
    ComplexMatrix paired = I;
    paired[0][0] = Complex(1.0);
    paired[0][2] = Complex(-1.0);
    paired[2][0] = Complex(0.5);
    paired[2][2] = Complex(0.5);
    const struct
    {
        int pos, neg;
        ComplexMatrix expected;
    } cases[] = {
        {0, 2, paired},
        {2, 2, I},  // a pair of one terminal is skipped
        {-1, 5, I}, // indices outside the entries are skipped
    };
    auto owner = MakeOwner({1, 1, 1});
    std::mt19937 rng(2);
    auto base = MakeBase(owner.get(), rng);
    ComplexMatrix eye = I;
    base->SetTerminalTMatrix(&eye, true);
    base->SetTerminalPMatrix(&eye, true);
    for (const auto& c : cases)
    {
        diag::AssertionCapture capture; // the pair reports its own broken indices
        const CQuexDifferentialPair pair("P1", "P3", "D", c.pos, "C", c.neg, true);
        CQuexTerminalData t(base.get(), ComplexVector(3), {&pair});
        ASSERT_NE(t.GetTMatrix(), nullptr);
        EXPECT_LT(MaxRelDiff(*t.GetTMatrix(), c.expected), 1e-15) << c.pos << " " << c.neg;
        EXPECT_LT(MaxRelDiff(*t.GetZMatrix(false), TerminalZ(c.expected, *base->GetSMatrix(false))), 1e-9);
    }
}

TEST(QuexTerminalData, EnvironmentSwitchesShowBaseMatrices)
{
    std::mt19937 rng(4);
    auto owner = MakeOwner({1, 1});
    auto base = MakeBase(owner.get(), rng);
    ComplexMatrix gamma = RandomMatrix(2, 2, rng);
    base->SetTerminalGammaMatrix(&gamma, true);
    {
        sys::EnvironmentOverride env("USE_STANDARD_MODES", "");
        env.Unset("VIEW_TERMINAL_GAMMA_MATRIX");
        CQuexTerminalData t(base.get());
        ASSERT_NE(t.GetYMatrix(false), nullptr);
        EXPECT_EQ(*t.GetYMatrix(false), *base->GetTerminalPMatrix());
        EXPECT_NE(*t.GetZMatrix(false), gamma);
    }
    {
        sys::EnvironmentOverride env("VIEW_TERMINAL_GAMMA_MATRIX", "1");
        env.Unset("USE_STANDARD_MODES");
        CQuexTerminalData t(base.get());
        ASSERT_NE(t.GetZMatrix(false), nullptr);
        EXPECT_EQ(*t.GetZMatrix(false), gamma);
        EXPECT_NE(*t.GetYMatrix(false), *base->GetTerminalPMatrix());
    }
}

TEST(QuexTerminalData, SetupDeembedsModalSBeforeConversion)
{
    CleanEnvironment clean;
    std::mt19937 rng(17);
    auto owner = MakeOwner({1, 1});
    auto base = MakeBase(owner.get(), rng);
    ComplexMatrix gamma = RandomMatrix(2, 2, rng, 20.0);
    base->SetTerminalGammaMatrix(&gamma, true);
    CNetworkPostprocSetup setup({1, 1});
    setup.DoDeembed = true;
    setup.Dists = std::make_unique<TNT::Vector<double>>(2, 0.01);
    owner->SetPostprocSetup(&setup);

    CQuexTerminalData t(base.get(), ComplexVector(2), {});
    ComplexMatrix expected;
    ASSERT_TRUE(base->ComputeDeembeddedSMatrix(*setup.Dists, expected));
    ASSERT_GT(MaxRelDiff(expected, *base->GetSMatrix(false)), 1e-3);
    EXPECT_LT(MaxRelDiff(*t.GetSMatrix(), expected), kTol);
    EXPECT_LT(MaxRelDiff(*t.GetZMatrix(false), TerminalZ(*base->GetTerminalTMatrix(), expected)), 1e-9);
    EXPECT_FALSE(t.DeembedWithGamma(*setup.Dists, false));
}

TEST(QuexTerminalData, WriteReadKeepsMatricesButNotPortImpedance)
{
    CleanEnvironment clean;
    std::mt19937 rng(31);
    auto owner = MakeOwner({2, 1});
    auto base = MakeBase(owner.get(), rng);
    CQuexTerminalData t(base.get());
    io::CBlock block("DataPoint");
    ASSERT_TRUE(t.WriteBlock(block));
    EXPECT_EQ(block.FindItem("PortImpedance"), nullptr);

    CQuexTerminalData r;
    r.SetSolution(owner.get());
    EXPECT_EQ(r.Read(block), io::kNoError);
    for (auto [got, want] :
         {std::pair{r.GetSMatrix(), t.GetSMatrix()}, std::pair{r.GetYMatrix(), t.GetYMatrix()},
          std::pair{r.GetZMatrix(), t.GetZMatrix()}})
    {
        ASSERT_NE(got, nullptr);
        EXPECT_LT(MaxRelDiff(*got, *want), 1e-14);
    }
    ASSERT_NE(r.GetTMatrix(), nullptr);
    ASSERT_NE(r.GetPMatrix(), nullptr);
    EXPECT_LT(MaxRelDiff(*r.GetTMatrix(), *t.GetTMatrix()), 1e-14);
    EXPECT_LT(MaxRelDiff(*r.GetPMatrix(), *t.GetPMatrix()), 1e-14);
    EXPECT_EQ(r.GetPortImpedanceMatrix(), nullptr);
    EXPECT_EQ(r.GetElement(kQuantityPortImpedance, 0, 0), Complex(0.0));
    EXPECT_EQ(r.GetMemorySize(), r.CNetworkTerminalData::GetMemorySize() + 2 * 16 * 9);

    // A T item of the wrong size is dropped (status 1); P is still read.
    io::CBlock bad("DataPoint");
    bad.Append(WriteComplexMatrixItem(ComplexMatrix(2, 2), "TMatrix"));
    bad.Append(WriteComplexMatrixItem(*t.GetPMatrix(), "PMatrix"));
    CQuexTerminalData b;
    b.SetSolution(owner.get());
    EXPECT_EQ(b.Read(bad), io::kNotMade);
    EXPECT_EQ(b.GetTMatrix(), nullptr);
    ASSERT_NE(b.GetPMatrix(), nullptr);
    // Without an owner (matrix size 0) neither key is read.
    CQuexTerminalData orphan;
    EXPECT_EQ(orphan.Read(block), io::kNoError);
    EXPECT_EQ(orphan.GetTMatrix(), nullptr);
}

TEST(QuexTerminalData, ElementCodes)
{
    CleanEnvironment clean;
    std::mt19937 rng(41);
    auto owner = MakeOwner({2});
    auto base = MakeBase(owner.get(), rng);
    base->EnsureAuxMatrices(2, 2);
    base->SetAuxElement(kQuantityAuxA, 1, 0, Complex(7.0, -1.0));
    CQuexTerminalData t(base.get());
    const ComplexMatrix S = *t.GetSMatrix(), Y = *t.GetYMatrix(), Z = *t.GetZMatrix();

    const struct
    {
        int code;
        Complex expected;
    } gets[] = {
        {kQuantityS, S[1][0]},
        {kQuantityY, Y[1][0]},
        {kQuantityZ, Z[1][0]},
        {kQuantityPortImpedance, Complex(0.0)}, // off the diagonal
        {kQuantityTerminalT, (*t.GetTMatrix())[1][0]},
        {kQuantityTerminalP, (*t.GetPMatrix())[1][0]},
        {kQuantityAuxA, Complex(7.0, -1.0)},
        {kQuantityGamma, Complex(0.0)},
        {kQuantityTerminalS, Complex(0.0)},
        {kQuantityZpi, Complex(0.0)},
    };
    for (const auto& g : gets)
        EXPECT_EQ(t.GetElement(static_cast<NetworkQuantityKind>(g.code), 1, 0), g.expected) << g.code;
    EXPECT_EQ(t.GetElement(kQuantityPortImpedance, 1, 1), Complex(50.0));
    const double b = S[0][0].Abs();
    EXPECT_LT((t.GetElement(kQuantityVSWR, 0, 0) - Complex((1 + b) / (1 - b))).Abs(), 1e-12);

    const struct
    {
        int code;
        bool accepted;
    } sets[] = {{kQuantityS, true},         {kQuantityY, true},
                {kQuantityZ, true},         {kQuantityPortImpedance, true},
                {kQuantityTerminalT, true}, {kQuantityTerminalP, true},
                {kQuantityGamma, false},    {kQuantityVSWR, false},
                {kQuantityTerminalS, false}};
    CQuexTerminalData fresh;
    fresh.SetSolution(owner.get());
    for (const auto& s : sets)
    {
        const auto kind = static_cast<NetworkQuantityKind>(s.code);
        EXPECT_EQ(fresh.SetElement(kind, Complex(3.0, 4.0), 0, 1), s.accepted) << s.code;
        if (s.accepted)
        {
            EXPECT_EQ(fresh.GetElement(kind, 0, 1), Complex(3.0, 4.0)) << s.code;
        }
    }
    EXPECT_EQ(fresh.GetTMatrix()->num_rows(), 2);

    // Matrix size 0: nothing served.
    CQuexTerminalData orphan;
    EXPECT_FALSE(orphan.SetElement(kQuantityTerminalT, Complex(1.0), 0, 0));
    EXPECT_EQ(orphan.GetElement(kQuantityS, 0, 0), Complex(0.0));
}

TEST(QuexTerminalData, RenormalizeSAgainstImpedanceForm)
{
    std::mt19937 rng(55);
    auto owner = MakeOwner({1, 1, 1});
    const int n = 3;
    CQuexTerminalData t;
    t.SetSolution(owner.get());
    const ComplexMatrix S = RandomS(n, rng);
    const ComplexMatrix Ystored = RandomMatrix(n, n, rng);
    t.SetSMatrix(const_cast<ComplexMatrix*>(&S), true);
    t.SetYMatrix(const_cast<ComplexMatrix*>(&Ystored), true);
    const ComplexVector o = RandomZo(n, rng), z = RandomZo(n, rng);
    ASSERT_TRUE(t.RenormalizeS(o, z));

    // Z = diag(sqrt o) (I - S)^-1 (I + S) diag(sqrt o); z' = diag(1/sqrt z) Z diag(1/sqrt z).
    const ComplexMatrix I = Identity(n);
    const ComplexMatrix Zfull = Mul(Mul(Diag(Sqrt(o)), Mul(Inv(I - S), I + S)), Diag(Sqrt(o)));
    const ComplexMatrix Dz = Inv(Diag(Sqrt(z)));
    const ComplexMatrix zn = Mul(Mul(Dz, Zfull), Dz);
    EXPECT_LT(MaxRelDiff(*t.GetSMatrix(), Mul(Inv(zn + I), zn - I)), 1e-10);
    EXPECT_EQ(*t.GetYMatrix(), Ystored);

    // Back to the old references gives the old S.
    ASSERT_TRUE(t.RenormalizeS(z, o));
    EXPECT_LT(MaxRelDiff(*t.GetSMatrix(), S), 1e-10);

    EXPECT_FALSE(t.RenormalizeS(o, ComplexVector(2)));
    EXPECT_FALSE(t.RenormalizeS(ComplexVector(2), z));
    CQuexTerminalData empty;
    empty.SetSolution(owner.get());
    EXPECT_FALSE(empty.RenormalizeS(o, z));
}

TEST(QuexTerminalData, YAndZOnRequest)
{
    std::mt19937 rng(61);
    auto owner = MakeOwner({1, 1});
    const ComplexMatrix S = RandomS(2, rng), I = Identity(2);
    CQuexTerminalData t;
    t.SetSolution(owner.get());
    EXPECT_EQ(t.GetYMatrix(true), nullptr); // no S
    t.SetSMatrix(const_cast<ComplexMatrix*>(&S), true);
    EXPECT_EQ(t.GetYMatrix(false), nullptr);
    ASSERT_NE(t.GetYMatrix(true), nullptr); // no base point: no zero-column check
    EXPECT_LT(MaxRelDiff(*t.GetYMatrix(), Mul(Inv(I + S), I - S)), 1e-12);
    ASSERT_NE(t.GetZMatrix(true), nullptr);

    // A base point whose S has an all-zero column gives no Y or Z.
    auto base = MakeBase(owner.get(), rng, false);
    base->SetSElement(0, 1, Complex(0.0));
    base->SetSElement(1, 1, Complex(0.0));
    CQuexTerminalData fromBase(base.get());
    ASSERT_NE(fromBase.GetSMatrix(), nullptr);
    EXPECT_EQ(fromBase.GetYMatrix(true), nullptr);
    EXPECT_EQ(fromBase.GetZMatrix(true), nullptr);

    // With T as well the terminal Y and Z are not formed, so the 50 ohm S is that of Y = 0.
    CleanEnvironment clean;
    ComplexMatrix T = Identity(2), P = Identity(2);
    base->SetTerminalTMatrix(&T, true);
    base->SetTerminalPMatrix(&P, true);
    CQuexTerminalData withT(base.get());
    EXPECT_EQ(withT.GetYMatrix(false), nullptr);
    EXPECT_EQ(withT.GetZMatrix(false), nullptr);
    ASSERT_NE(withT.GetSMatrix(), nullptr);
    EXPECT_LT(MaxRelDiff(*withT.GetSMatrix(), I), kTol);

    // S is never computed.
    CQuexTerminalData yOnly;
    yOnly.SetSolution(owner.get());
    yOnly.SetYMatrix(const_cast<ComplexMatrix*>(&S), true);
    EXPECT_EQ(yOnly.GetSMatrix(true), nullptr);
}

TEST(QuexTerminalData, MatrixSettersAndCopies)
{
    auto owner = MakeOwner({1, 1});
    CQuexTerminalData t;
    t.SetSolution(owner.get());
    ComplexMatrix a = Identity(2);
    t.SetTMatrix(&a, true);
    const ComplexMatrix* kept = t.GetTMatrix();
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &a);
    ComplexMatrix b = Scaled(Identity(2), Complex(3.0));
    t.SetTMatrix(&b, true);
    EXPECT_EQ(t.GetTMatrix(), kept); // the member keeps its identity
    EXPECT_EQ(*t.GetTMatrix(), b);
    ComplexMatrix wrong(3, 3);
    t.SetTMatrix(&wrong, true);
    EXPECT_EQ(*t.GetTMatrix(), b);
    t.SetTMatrix(new ComplexMatrix(4, 4), false); // handed over and ignored: not leaked
    auto* adopted = new ComplexMatrix(Identity(2));
    t.SetPMatrix(adopted, false);
    EXPECT_EQ(t.GetPMatrix(), adopted);
    t.SetPMatrix(nullptr, true);
    EXPECT_EQ(t.GetPMatrix(), nullptr);

    CQuexTerminalData copy(t);
    ASSERT_NE(copy.GetTMatrix(), nullptr);
    EXPECT_NE(copy.GetTMatrix(), t.GetTMatrix());
    EXPECT_EQ(*copy.GetTMatrix(), b);
    CQuexTerminalData assigned;
    assigned.SetPMatrix(new ComplexMatrix(0, 0), false);
    assigned = t;
    EXPECT_EQ(assigned.GetPMatrix(), nullptr);
    EXPECT_EQ(*assigned.GetTMatrix(), b);

    struct Visitor : CNetworkDataVisitor
    {
        bool VisitQuexTerminalData(CNetworkData&) override { return true; }
    } visitor;
    EXPECT_TRUE(t.Accept(visitor));
}

TEST(QuexTerminalData, BadInputNeverCrashes)
{
    CleanEnvironment clean;
    {
        diag::AssertionCapture capture;
        CQuexTerminalData a(nullptr);
        CQuexTerminalData b(nullptr, ComplexVector(2), {});
        EXPECT_TRUE(capture.Contains("baseData != 0"));
        EXPECT_EQ(a.GetSMatrix(), nullptr);
        EXPECT_EQ(b.GetTMatrix(), nullptr);
    }
    std::mt19937 rng(71);
    auto owner = MakeOwner({1, 1});
    {
        auto noT = MakeBase(owner.get(), rng, false);
        diag::AssertionCapture capture;
        CQuexTerminalData t(noT.get(), ComplexVector(2), {});
        EXPECT_TRUE(capture.Contains("baseData->GetTMatrix() != 0"));
        EXPECT_TRUE(capture.Contains("baseData->GetPMatrix() != 0"));
        EXPECT_EQ(t.GetTMatrix(), nullptr);
        EXPECT_EQ(t.GetPortImpedanceMatrix(), nullptr);
    }
    {
        // A zero T: no terminal Y or Z can be formed; the point stays usable.
        auto singular = MakeBase(owner.get(), rng);
        ComplexMatrix zero(2, 2);
        singular->SetTerminalTMatrix(&zero, true);
        CQuexTerminalData t(singular.get());
        EXPECT_EQ(t.GetYMatrix(false), nullptr);
        ASSERT_NE(t.GetSMatrix(), nullptr);
        EXPECT_LT(MaxRelDiff(*t.GetSMatrix(), Identity(2)), kTol); // G = 0
        // A short reference list counts the missing entries as unreferenced.
        ComplexVector one(1, Complex(40.0));
        CQuexTerminalData s(singular.get(), one, {nullptr});
        EXPECT_EQ(s.GetElement(kQuantityPortImpedance, 0, 0), Complex(40.0));
    }
    {
        CQuexTerminalData t;
        ComplexMatrix work;
        EXPECT_FALSE(t.ComputeYFromTransforms(Identity(2), Identity(3), Identity(2), work));
        EXPECT_FALSE(t.ComputeSFromMatrixPair(Identity(2), Identity(3), Identity(2), ComplexVector(2), work));
        EXPECT_FALSE(t.SetPortImpedanceFromModal(Identity(2), 2, nullptr, work)); // no owner
        EXPECT_FALSE(t.ComputeMismatchMatrix(work));
        diag::AssertionCapture capture;
        EXPECT_FALSE(t.ComputeYFromS(ComplexVector(2)));
        EXPECT_TRUE(capture.Contains("m_SMatrix != 0"));
    }
}

TEST(QuexTerminalData, ConversionsAgreeWithEachOther)
{
    std::mt19937 rng(83);
    auto owner = MakeOwner({1, 1, 1});
    const int n = 3;
    const ComplexMatrix S = RandomS(n, rng);
    const ComplexVector r = RandomZo(n, rng);
    CQuexTerminalData t;
    t.SetSolution(owner.get());
    t.SetSMatrix(const_cast<ComplexMatrix*>(&S), true);
    ASSERT_TRUE(t.ComputeYFromS(r));
    ASSERT_TRUE(t.ComputeZFromS(r));
    const ComplexMatrix Y = *t.GetYMatrix(), Z = *t.GetZMatrix();
    EXPECT_LT(MaxRelDiff(Mul(Y, Z), Identity(n)), 1e-10);
    // The impedance form of the modal conversion.
    ComplexMatrix Zref;
    ASSERT_TRUE(sparam::ConvertSToZ(S, r, Zref));
    EXPECT_LT(MaxRelDiff(Z, Zref), 1e-10);

    // Transforms diag(1/sqrt r) and diag(sqrt r) give the same matrices.
    ComplexVector inv(n);
    for (int i = 0; i < n; ++i)
        inv[i] = Complex(1.0) / PrincipalSqrt(r[i]);
    ComplexMatrix work;
    ASSERT_TRUE(t.ComputeYFromTransforms(Diag(inv), S, Diag(Sqrt(r)), work));
    EXPECT_LT(MaxRelDiff(*t.GetYMatrix(), Y), 1e-10);
    EXPECT_LT(MaxRelDiff(work, Diag(inv)), 1e-12); // B^-1
    ASSERT_TRUE(t.ComputeZFromTransforms(Diag(inv), S, Diag(Sqrt(r)), work));
    EXPECT_LT(MaxRelDiff(*t.GetZMatrix(), Z), 1e-10);

    // With P = T the mismatch matrix is I and the characteristic impedance is T itself.
    const ComplexMatrix T = NearIdentity(n, rng);
    ComplexMatrix Zc, M;
    ASSERT_TRUE(CQuexTerminalData::ComputeCharacteristicImpedance(T, T, Zc));
    EXPECT_LT(MaxRelDiff(Zc, T), 1e-12);
    t.SetTMatrix(const_cast<ComplexMatrix*>(&T), true);
    t.SetPMatrix(const_cast<ComplexMatrix*>(&T), true);
    ASSERT_TRUE(t.ComputeMismatchMatrix(M));
    EXPECT_LT(MaxRelDiff(M, Identity(n)), 1e-12);

    // Port impedance from a modal Z0: Z0 R^-1 (in-block: the diagonal for single-mode ports).
    const ComplexMatrix Z0 = RandomMatrix(n, n, rng, 50.0), R = NearIdentity(n, rng);
    ASSERT_TRUE(t.SetPortImpedanceFromModal(Z0, n, &R, work));
    const ComplexMatrix expected = Mul(Z0, Inv(R));
    for (int i = 0; i < n; ++i)
        EXPECT_LT((t.GetElement(kQuantityPortImpedance, i, i) - expected[i][i]).Abs(), 1e-10);
    EXPECT_EQ(t.GetElement(kQuantityPortImpedance, 0, 1), Complex(0.0));
    ASSERT_TRUE(t.SetPortImpedanceFromModal(Z0, n, nullptr, work)); // work = M^-1 = I
    EXPECT_LT(MaxRelDiff(work, Identity(n)), 1e-12);

    // A = 0 in the matrix-pair form: work = I, K = I and S = I.
    ASSERT_TRUE(t.ComputeSFromMatrixPair(ComplexMatrix(n, n), RandomMatrix(n, n, rng), NearIdentity(n, rng),
                                         r, work));
    EXPECT_LT(MaxRelDiff(*t.GetSMatrix(), Identity(n)), 1e-12);
}

TEST(QuexTerminalData, ModalPointHandsOutProductTerminalPoint)
{
    CleanEnvironment clean;
    std::mt19937 rng(97);
    auto owner = MakeOwner({1, 1});
    auto base = MakeBase(owner.get(), rng);
    EXPECT_EQ(base->GetTerminalData(false), nullptr);
    // Asking for a terminal kind does not build the terminal point.
    EXPECT_EQ(base->GetElement(kQuantityTerminalS, 0, 1), Complex(0.0));
    EXPECT_EQ(base->GetTerminalData(false), nullptr);
    auto* t = dynamic_cast<CQuexTerminalData*>(base->GetTerminalData(true));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetBaseModalData(), base.get());
    EXPECT_EQ(base->GetTerminalData(true), t);
    EXPECT_EQ(base->GetTerminalData(false), t);

    // The modal kinds stay modal; the terminal kinds answer from the terminal point.
    const ComplexMatrix& S = *base->GetSMatrix(false);
    EXPECT_EQ(base->GetElement(kQuantityS, 0, 1), S[0][1]);
    EXPECT_EQ(base->GetElement(kQuantityTerminalS, 0, 1), (*t->GetSMatrix())[0][1]);
    EXPECT_EQ(base->GetElement(kQuantityTerminalPortImpedance, 1, 1), Complex(50.0));

    // A copy holds its own product terminal point standing for the copy.
    CQuexModalData copy(*base);
    auto* ct = dynamic_cast<CQuexTerminalData*>(copy.GetTerminalData(false));
    ASSERT_NE(ct, nullptr);
    EXPECT_NE(ct, t);
    EXPECT_EQ(ct->GetBaseModalData(), &copy);
    EXPECT_EQ(*ct->GetTMatrix(), *t->GetTMatrix());
    CQuexModalData assigned;
    assigned = *base;
    EXPECT_NE(dynamic_cast<CQuexTerminalData*>(assigned.GetTerminalData(false)), nullptr);

    // An attached point comes first.
    CQuexTerminalData attached;
    base->AttachTerminalData(&attached);
    EXPECT_EQ(base->GetTerminalData(true), &attached);
    EXPECT_EQ(base->GetTerminalDataForPostprocessing(nullptr, ComplexVector(2), true), &attached);
    base->AttachTerminalData(nullptr);
}

TEST(QuexTerminalData, PostprocessingHandOutUsesReferencesAndPairs)
{
    CleanEnvironment clean;
    std::mt19937 rng(101);
    auto owner = MakeOwner({1, 1});
    auto base = MakeBase(owner.get(), rng);
    CNetworkPostprocSetup setup({1, 1});
    setup.AddDiffPair(CQuexDifferentialPair("P1", "P2", "D", 0, "C", 1, true));
    ComplexVector refs(2);
    refs[0] = Complex(100.0);
    refs[1] = Complex(25.0);
    EXPECT_EQ(base->GetTerminalDataForPostprocessing(&setup, refs, false), nullptr);
    auto* t = dynamic_cast<CQuexTerminalData*>(base->GetTerminalDataForPostprocessing(&setup, refs, true));
    ASSERT_NE(t, nullptr);
    const ComplexMatrix& T0 = *base->GetTerminalTMatrix();
    // Row 0 the difference, row 1 the mean of the two terminal rows.
    for (int j = 0; j < 2; ++j)
    {
        EXPECT_LT(((*t->GetTMatrix())[0][j] - (T0[0][j] - T0[1][j])).Abs(), 1e-12);
        EXPECT_LT(((*t->GetTMatrix())[1][j] - (T0[0][j] + T0[1][j]) * 0.5).Abs(), 1e-12);
    }
    EXPECT_EQ(t->GetElement(kQuantityPortImpedance, 0, 0), Complex(100.0));
    EXPECT_EQ(t->GetElement(kQuantityPortImpedance, 1, 1), Complex(25.0));
    // The point is kept: the plain hand-out returns it.
    EXPECT_EQ(base->GetTerminalData(true), t);

    // Without T the point is built from the modal point alone (single-mode ports: the modal S).
    auto noT = MakeBase(owner.get(), rng, false);
    auto* plain = dynamic_cast<CQuexTerminalData*>(noT->GetTerminalDataForPostprocessing(&setup, refs, true));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*plain->GetSMatrix(), *noT->GetSMatrix(false));
}
