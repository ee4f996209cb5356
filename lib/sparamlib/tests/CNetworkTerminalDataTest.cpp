// Block-diagonal terminal matrices, the terminal data point and the terminal view of a modal
// point, checked through identities on random data.
#include "sparamlib/CNetworkTerminalData.h"
#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CTerminalPortMatrix.h"
#include "sparamlib/ComplexItems.h"

#include <gtest/gtest.h>

#include <limits>

using namespace testing_helpers;

namespace
{
constexpr double kTol = 1e-10;

// Ports P1 (2 modes), P2 (1 mode), P3 (3 modes): 6 entries.
std::unique_ptr<CNetworkModalSolution> MultiModeSolution()
{
    return std::make_unique<CNetworkModalSolution>(std::vector<AString>{"P1", "P2", "P3"},
                                                   std::vector<int>{2, 1, 3});
}

std::vector<const CNetworkMatrixEntry*> EntriesOf(const CNetworkDataSolution& s)
{
    std::vector<const CNetworkMatrixEntry*> e;
    for (unsigned i = 0; i < s.GetMatrixSize(); ++i)
        e.push_back(s.GetMatrixEntry(i));
    return e;
}

// A random matrix that is zero outside the port blocks of the structure.
ComplexMatrix BlockDiagonal(const CTerminalBlockStructure& st, std::mt19937& rng, double diagonalShift = 0.0)
{
    const int n = st.GetNumIDs();
    ComplexMatrix full = RandomMatrix(n, n, rng, 0.3), m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (st.GetBlockOf(i) == st.GetBlockOf(j))
                m[i][j] = full[i][j] + (i == j ? Complex(diagonalShift) : Complex(0.0));
    return m;
}

ComplexMatrix Inverse(const ComplexMatrix& a)
{
    ComplexMatrix r;
    InverseOf(r, a);
    return r;
}
} // namespace

// ---- block structure and terminal-to-port matrix --------------------------------------------
TEST(TerminalPortMatrix, StructureGroupsEntriesByPort)
{
    auto sol = MultiModeSolution();
    CTerminalBlockStructure st({"P1", "P2", "P3"}, EntriesOf(*sol));
    EXPECT_EQ(st.GetNumIDs(), 6);
    EXPECT_EQ(st.GetNumBlocks(), 3);
    EXPECT_FALSE(st.IsDiagonal());
    EXPECT_EQ(st.GetBlockIDs(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(st.GetBlockIDs(1), (std::vector<int>{2}));
    EXPECT_EQ(st.GetBlockIDs(2), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(st.GetIndexInBlock(4), 1);

    // An entry whose port is not a block name belongs to no block.
    CTerminalBlockStructure partial({"P3"}, EntriesOf(*sol));
    EXPECT_EQ(partial.GetBlockOf(0), -1);
    EXPECT_EQ(partial.GetBlockIDs(0), (std::vector<int>{3, 4, 5}));

    CTerminalBlockStructure single(*std::make_unique<CTerminalBlockStructure>(3));
    EXPECT_TRUE(single.IsDiagonal());

    // Renumbering: the identity changes nothing, a wrong length is refused and reported.
    CTerminalBlockStructure copy(st);
    const std::vector<int> identity{0, 1, 2, 3, 4, 5}, wrong{0, 1};
    EXPECT_TRUE(copy.SetModeSourceIndices(&identity));
    EXPECT_TRUE(copy == st);
    diag::AssertionCapture capture;
    EXPECT_FALSE(copy.SetModeSourceIndices(&wrong));
    EXPECT_TRUE(capture.Contains("modeSourceIndices->size() == m_IDtoBlock.size()"));
    EXPECT_TRUE(copy == st);
    // Swapping the two entries of P1.
    const std::vector<int> swap{1, 0, 2, 3, 4, 5};
    EXPECT_TRUE(copy.SetModeSourceIndices(&swap));
    EXPECT_EQ(copy.GetIndexInBlock(0), 1);
    EXPECT_EQ(copy.GetBlockIDs(0), (std::vector<int>{1, 0}));
}

TEST(TerminalPortMatrix, ElementsFullMatrixAndProducts)
{
    std::mt19937 rng(7);
    auto sol = MultiModeSolution();
    auto st =
        std::make_shared<CTerminalBlockStructure>(std::vector<AString>{"P1", "P2", "P3"}, EntriesOf(*sol));
    const ComplexMatrix full = BlockDiagonal(*st, rng);
    CTerminalPortMatrix m(st);
    ASSERT_TRUE(m.SetFromFullMatrix(RandomMatrix(6, 6, rng))); // off-block elements are ignored
    ASSERT_TRUE(m.SetFromFullMatrix(full));
    ComplexMatrix back;
    m.ToFullMatrix(back);
    EXPECT_LT(MaxRelDiff(back, full), 1e-15);
    EXPECT_EQ(m.GetElement(4, 5), full[4][5]);
    EXPECT_EQ(m.GetElement(0, 3), Complex(0.0)); // different ports
    EXPECT_FALSE(m.SetElement(Complex(1.0), 0, 3));
    EXPECT_TRUE(m.SetElement(full[1][0], 1, 0));
    EXPECT_EQ(m.GetMemorySize(), 16u * (4 + 1 + 9));

    // Multiply from both sides equals the full product.
    const ComplexMatrix M = RandomMatrix(6, 6, rng);
    ComplexMatrix right, left;
    ASSERT_TRUE(m.Multiply(M, right, 1, kPlainMatrix));
    ASSERT_TRUE(m.Multiply(M, left, 0, kPlainMatrix));
    EXPECT_LT(MaxRelDiff(right, Mul(M, full)), kTol);
    EXPECT_LT(MaxRelDiff(left, Mul(full, M)), kTol);
    ComplexMatrix small(5, 5), out;
    EXPECT_FALSE(m.Multiply(small, out, 1, kPlainMatrix));
    EXPECT_FALSE(m.Multiply(M, out, 1, 7));
    ComplexVector v(6), fv;
    for (int i = 0; i < 6; ++i)
        v[i] = Complex(i + 1.0, -i);
    ASSERT_TRUE(m.MultiplyVector(v, fv, 0, kPlainMatrix));
    const ComplexVector expect = MultiplyComplexMatrixVector(full, v);
    for (int i = 0; i < 6; ++i)
        EXPECT_LT((fv[i] - expect[i]).Abs(), kTol);

    // Block functions: sqrt^2 = M, invsqrt = sqrt^-1, inverse, exp(A) exp(-A) = I.
    CTerminalPortMatrix zo(st);
    EXPECT_TRUE(zo.SetFromFullMatrix(BlockDiagonal(*st, rng, 2.0)));
    ComplexMatrix plain, root, invRoot, inv, ex;
    zo.ToFullMatrix(plain);
    zo.ToFullMatrix(root, kSquareRoot);
    zo.ToFullMatrix(invRoot, kInverseSquareRoot);
    zo.ToFullMatrix(inv, kInverse);
    zo.ToFullMatrix(ex, kExponential);
    EXPECT_LT(MaxRelDiff(Mul(root, root), plain), kTol);
    EXPECT_LT(MaxRelDiff(Mul(root, invRoot), Identity(6)), kTol);
    EXPECT_LT(MaxRelDiff(Mul(plain, inv), Identity(6)), kTol);
    CTerminalPortMatrix neg(zo);
    neg.Scale(Complex(-1.0));
    ComplexMatrix exNeg;
    neg.ToFullMatrix(exNeg, kExponential);
    EXPECT_LT(MaxRelDiff(Mul(ex, exNeg), Identity(6)), kTol);
    // A change drops the cached functions.
    zo.Scale(Complex(4.0));
    ComplexMatrix root2;
    zo.ToFullMatrix(root2, kSquareRoot);
    for (Complex& e : root)
        e = e * 2.0;
    EXPECT_LT(MaxRelDiff(root2, root), kTol);
}

TEST(TerminalPortMatrix, ScalarBlocksAndDegenerateRoots)
{
    auto st = std::make_shared<CTerminalBlockStructure>(2);
    CTerminalPortMatrix m(st);
    EXPECT_TRUE(m.SetElement(Complex(-4.0, 0.0), 0, 0));
    EXPECT_TRUE(m.SetElement(Complex(0.0, 0.0), 1, 1));
    const auto* roots = m.GetBlocks(kSquareRoot);
    ASSERT_TRUE(roots && roots->size() == 2);
    EXPECT_EQ((*roots)[0][0][0], Complex(0.0, 2.0));
    const auto* inv = m.GetBlocks(kInverseSquareRoot);
    const double huge = std::numeric_limits<double>::max();
    EXPECT_EQ((*inv)[1][0][0], Complex(huge, huge)); // zero root
    EXPECT_EQ(m.GetBlocks(9), nullptr);
    CTerminalPortMatrix empty;
    ComplexMatrix full;
    EXPECT_FALSE(empty.SetFromFullMatrix(ComplexMatrix(2, 2)));
    empty.ToFullMatrix(full);
    EXPECT_EQ(full.num_rows(), 0);
}

TEST(TerminalPortMatrix, BlockFormRoundTripAndFaults)
{
    std::mt19937 rng(11);
    auto sol = MultiModeSolution();
    auto st =
        std::make_shared<CTerminalBlockStructure>(std::vector<AString>{"P1", "P2", "P3"}, EntriesOf(*sol));
    CTerminalPortMatrix m(st);
    EXPECT_TRUE(m.SetFromFullMatrix(BlockDiagonal(*st, rng)));
    io::CBlockPtr item = m.WriteBlock("PortImpedance");
    EXPECT_NE(item->FindItem("Block2_Size"), nullptr);

    CTerminalPortMatrix r;
    ASSERT_TRUE(r.ReadBlock(item.get()));
    r.SetStructure(st);
    ComplexMatrix a, b;
    m.ToFullMatrix(a);
    r.ToFullMatrix(b);
    EXPECT_EQ(a, b);

    // No "NumberOfBlocks": false. An unreadable Block1: true with one block.
    io::CBlock noCount("X");
    noCount.Add("MatrixSize", 6);
    EXPECT_FALSE(r.ReadBlock(&noCount));
    io::CBlock bad(*item);
    bad.Remove("Block1");
    auto broken = std::make_shared<io::CBlock>("Block1");
    broken->Add("m", 5);
    broken->Add("n", 5);
    bad.Append(broken);
    ASSERT_TRUE(r.ReadBlock(&bad));
    EXPECT_EQ(r.GetBlocks(kPlainMatrix)->size(), 1u);
    // A hostile block size is bounded by the matrix size.
    io::CBlock hostile("X");
    hostile.Add("MatrixSize", 2);
    hostile.Add("NumberOfBlocks", 1);
    hostile.Add("Block0_Size", 2000000000);
    hostile.AddBlock("Block0");
    EXPECT_TRUE(r.ReadBlock(&hostile));
    EXPECT_TRUE(r.GetBlocks(kPlainMatrix)->empty());

    // Own structure from entries: blocks in ascending port-name order.
    std::vector<AString> names{"P2", "P1"};
    CNetworkModalSolution reversed(names, {1, 1});
    CTerminalPortMatrix own;
    ComplexMatrix diag2(2, 2);
    diag2[0][0] = Complex(5.0);
    diag2[1][1] = Complex(7.0);
    ASSERT_TRUE(own.SetFromFullMatrix(EntriesOf(reversed), diag2));
    EXPECT_EQ(own.GetStructure()->GetBlockNames(), (std::vector<AString>{"P1", "P2"}));
    EXPECT_EQ((*own.GetBlockByName("P1"))[0][0], Complex(7.0));
}

// ---- terminal data point ---------------------------------------------------------------------
TEST(NetworkTerminalData, ConversionsWithBlockImpedances)
{
    std::mt19937 rng(21);
    auto sol = MultiModeSolution();
    auto st = CNetworkTerminalData::MakeOwnerStructure(sol.get(), 6);
    ASSERT_EQ(st->GetNumBlocks(), 3);
    CTerminalPortMatrix zo(st);
    EXPECT_TRUE(zo.SetFromFullMatrix(BlockDiagonal(*st, rng, 50.0))); // ~50 ohm blocks with couplings
    ComplexMatrix zoFull;
    zo.ToFullMatrix(zoFull);

    CNetworkTerminalData p(sol.get(), 1e9);
    ComplexMatrix S = RandomS(6, rng);
    p.SetSMatrix(&S, true);
    p.SetPortImpedanceMatrix(&zo, true);
    const ComplexMatrix Y = *p.GetYMatrix(true);
    const ComplexMatrix Z = *p.GetZMatrix(true);
    EXPECT_TRUE(p.IsYDerived());
    EXPECT_LT(MaxRelDiff(Mul(Y, Z), Identity(6)), 1e-9);
    // Y = Zo^-1/2 (I + S)^-1 (I - S) Zo^-1/2 with the full-matrix functions.
    ComplexMatrix r, ri;
    ASSERT_TRUE(MatrixSqrtByEigen(zoFull, r));
    ri = Inverse(r);
    const ComplexMatrix y = Mul(Inverse(Identity(6) + S), Identity(6) - S);
    EXPECT_LT(MaxRelDiff(Y, Mul(Mul(ri, y), ri)), 1e-9);

    // Back to S from Y alone and from Z alone.
    for (int from = 0; from < 2; ++from)
    {
        CNetworkTerminalData q(sol.get(), 1e9);
        ComplexMatrix m = from == 0 ? Y : Z;
        from == 0 ? q.SetYMatrix(&m, true) : q.SetZMatrix(&m, true);
        q.SetPortImpedanceMatrix(&zo, true);
        ASSERT_NE(q.GetSMatrix(true), nullptr);
        EXPECT_LT(MaxRelDiff(*q.GetSMatrix(false), S), 1e-9) << from;
    }

    // Single-terminal port of 50 ohm with Y only: S = (1 - 50 Y)/(1 + 50 Y); without Zo unit.
    auto one = MakeSolution(1);
    CNetworkTerminalData s1(one.get(), 1e9);
    ComplexMatrix y1(1, 1);
    y1[0][0] = Complex(0.01, 0.004);
    s1.SetYMatrix(&y1, true);
    CTerminalPortMatrix z50(CNetworkTerminalData::MakeOwnerStructure(one.get(), 1));
    EXPECT_TRUE(z50.SetElement(Complex(50.0), 0, 0));
    CNetworkTerminalData unit(s1);
    s1.SetPortImpedanceMatrix(&z50, true);
    const Complex w = Complex(50.0) * y1[0][0];
    EXPECT_LT(((*s1.GetSMatrix(true))[0][0] - (1.0 - w) / (1.0 + w)).Abs(), kTol);
    EXPECT_LT(((*unit.GetSMatrix(true))[0][0] - (1.0 - y1[0][0]) / (1.0 + y1[0][0])).Abs(), kTol);

    // Singular Y: nothing cached.
    CNetworkTerminalData sing(one.get(), 1e9);
    ComplexMatrix minusOne(1, 1);
    minusOne[0][0] = Complex(-1.0);
    sing.SetYMatrix(&minusOne, true);
    EXPECT_EQ(sing.GetSMatrix(true), nullptr);
    EXPECT_EQ(sing.GetSMatrix(false), nullptr);
}

TEST(NetworkTerminalData, ElementKindsBlockRoundTripAndCopies)
{
    std::mt19937 rng(5);
    auto sol = MultiModeSolution();
    auto st = CNetworkTerminalData::MakeOwnerStructure(sol.get(), 6);
    CTerminalPortMatrix zo(st), g(st);
    EXPECT_TRUE(zo.SetFromFullMatrix(BlockDiagonal(*st, rng, 50.0)));
    EXPECT_TRUE(g.SetFromFullMatrix(BlockDiagonal(*st, rng)));
    CNetworkTerminalData p(sol.get(), 2e9);
    ComplexMatrix S = RandomS(6, rng), T = RandomMatrix(6, 6, rng);
    p.SetSMatrix(&S, true);
    p.SetPortImpedanceMatrix(&zo, true);
    p.SetGammaMatrix(&g, true);
    p.SetTransform(&T);

    const struct
    {
        NetworkQuantityKind kind;
        int row, col;
        Complex expect;
    } cases[] = {
        {kQuantityS, 1, 2, S[1][2]},
        {kQuantityTerminalS, 1, 2, S[1][2]},
        {kQuantityPortImpedance, 3, 5, zo.GetElement(3, 5)},
        {kQuantityTerminalPortImpedance, 0, 1, zo.GetElement(0, 1)},
        {kQuantityGamma, 4, 3, g.GetElement(4, 3)},
        {kQuantityTerminalGamma, 4, 3, g.GetElement(4, 3)},
        {kQuantityPortImpedance, 0, 3, Complex(0.0)}, // across ports
        {kQuantityZpi, 0, 0, Complex(0.0)},           // not a terminal quantity
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.GetElement(c.kind, c.row, c.col), c.expect) << c.kind;
    const Complex y00 = p.GetElement(kQuantityTerminalY, 0, 0); // computes Y
    ASSERT_NE(p.GetYMatrix(false), nullptr);
    EXPECT_EQ(y00, (*p.GetYMatrix(false))[0][0]);

    io::CBlock block("DataPoint");
    ASSERT_TRUE(p.WriteBlock(block));
    EXPECT_EQ(block.FindItem("YMatrix"), nullptr); // derived
    CNetworkTerminalData r(sol.get(), 0.0);
    EXPECT_EQ(r.Read(block), io::kNoError);
    ComplexMatrix a, b;
    r.GetPortImpedanceMatrix()->ToFullMatrix(a);
    zo.ToFullMatrix(b);
    EXPECT_EQ(a, b);
    r.GetGammaMatrix()->ToFullMatrix(a);
    g.ToFullMatrix(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(*r.GetTransform(), T);
    EXPECT_EQ(*r.GetSMatrix(false), S);

    // A port impedance written as a full matrix is split into blocks by the owner's entries.
    io::CBlock fullForm("DataPoint");
    fullForm.Add("Frequency", 1e9);
    ComplexMatrix zoFull;
    zo.ToFullMatrix(zoFull);
    fullForm.Append(WriteComplexMatrixItem(zoFull, "PortImpedance"));
    CNetworkTerminalData f(sol.get(), 0.0);
    EXPECT_EQ(f.Read(fullForm), io::kNoError);
    ASSERT_NE(f.GetPortImpedanceMatrix(), nullptr);
    EXPECT_EQ(f.GetElement(kQuantityPortImpedance, 4, 5), zoFull[4][5]);
    // An unreadable transform drops it with status 1.
    io::CBlock badT("DataPoint");
    badT.Append(WriteComplexMatrixItem(ComplexMatrix(2, 2), "Transform"));
    EXPECT_EQ(f.Read(badT), io::kNotMade);
    EXPECT_EQ(f.GetTransform(), nullptr);

    // Copies are deep and carry the transform; Accept dispatches to terminal points.
    CNetworkTerminalData copy(p);
    EXPECT_TRUE(p.SetElement(kQuantityPortImpedance, Complex(99.0), 0, 0));
    EXPECT_NE(copy.GetElement(kQuantityPortImpedance, 0, 0), Complex(99.0));
    EXPECT_EQ(*copy.GetTransform(), T);
    struct V : CNetworkDataVisitor
    {
        bool VisitTerminalData(CNetworkData&) override { return true; }
    } visitor;
    EXPECT_TRUE(copy.Accept(visitor));
}

TEST(NetworkTerminalData, RenormalizeAndDeembedWithGamma)
{
    std::mt19937 rng(9);
    auto sol = MultiModeSolution();
    auto st = CNetworkTerminalData::MakeOwnerStructure(sol.get(), 6);
    CTerminalPortMatrix zo(st), g(st);
    EXPECT_TRUE(zo.SetFromFullMatrix(BlockDiagonal(*st, rng, 50.0)));
    EXPECT_TRUE(g.SetFromFullMatrix(BlockDiagonal(*st, rng)));
    CNetworkTerminalData p(sol.get(), 1e9);
    ComplexMatrix S = RandomS(6, rng);
    p.SetSMatrix(&S, true);
    p.SetPortImpedanceMatrix(&zo, true);
    p.SetGammaMatrix(&g, true);
    const ComplexMatrix Y = *p.GetYMatrix(true);

    // Renormalising P2's single terminal only: Y is unchanged; S follows the new impedance.
    ComplexVector z(6);
    z[2] = Complex(25.0, 5.0);
    ASSERT_TRUE(p.Renormalize(z));
    EXPECT_EQ(p.GetElement(kQuantityPortImpedance, 2, 2), z[2]);
    EXPECT_EQ(p.GetElement(kQuantityPortImpedance, 0, 1), zo.GetElement(0, 1)); // untouched port
    CNetworkTerminalData check(p);
    check.SetYMatrix(nullptr);
    check.SetZMatrix(nullptr);
    EXPECT_LT(MaxRelDiff(*check.GetYMatrix(true), Y), 1e-9);
    EXPECT_FALSE(p.Renormalize(ComplexVector(3)));

    // De-embedding by d then -d is the identity; zero distances change nothing.
    const ComplexMatrix S1 = *p.GetSMatrix(false);
    TNT::Vector<double> d(6, 0.0);
    ASSERT_TRUE(p.DeembedWithGamma(d, false));
    EXPECT_EQ(*p.GetSMatrix(false), S1);
    for (int i = 0; i < 6; ++i)
        d[i] = 0.01 * (i + 1);
    ASSERT_TRUE(p.DeembedWithGamma(d, false));
    EXPECT_GT(MaxRelDiff(*p.GetSMatrix(false), S1), 1e-6);
    // Y and Z follow the new S (not left stale).
    CNetworkTerminalData fresh(p);
    fresh.SetYMatrix(nullptr);
    ASSERT_NE(p.GetYMatrix(false), nullptr);
    EXPECT_LT(MaxRelDiff(*p.GetYMatrix(false), *fresh.GetYMatrix(true)), 1e-12);
    for (int i = 0; i < 6; ++i)
        d[i] = -d[i];
    ASSERT_TRUE(p.DeembedWithGamma(d, false));
    EXPECT_LT(MaxRelDiff(*p.GetSMatrix(false), S1), 1e-10);
    EXPECT_FALSE(p.DeembedWithGamma(TNT::Vector<double>(2, 0.1), false));
}

// ---- the terminal view of a modal point ------------------------------------------------------
namespace
{
struct ModalWithView
{
    std::unique_ptr<CNetworkModalSolution> solution = MultiModeSolution();
    std::unique_ptr<CNetworkModalData> point;
    ComplexMatrix T, S;
    ComplexVector zo, gamma;
};

ModalWithView MakeModal(std::mt19937& rng)
{
    ModalWithView m;
    m.point = std::make_unique<CNetworkModalData>(m.solution.get(), 3e9);
    auto st = CNetworkTerminalData::MakeOwnerStructure(m.solution.get(), 6);
    m.T = BlockDiagonal(*st, rng, 1.0); // modes map to the terminals of their own port
    m.S = RandomS(6, rng);
    m.zo = RandomZo(6, rng);
    m.gamma = ComplexVector(6);
    for (int i = 0; i < 6; ++i)
        m.gamma[i] = Complex(0.1 * i, 20.0 + i);
    m.point->SetSMatrix(&m.S, true);
    m.point->SetPortImpedanceVector(&m.zo, true);
    m.point->SetGammaVector(&m.gamma, true);
    m.point->SetTerminalTransform(m.T);
    return m;
}

ComplexMatrix Similar(const ComplexMatrix& T, const ComplexMatrix& M)
{
    return Mul(Mul(T, M), Inverse(T));
}

} // namespace

TEST(ModalTerminalView, BuiltFromTransformAndConsistentWithModalConversions)
{
    std::mt19937 rng(31);
    ModalWithView m = MakeModal(rng);
    EXPECT_EQ(m.point->GetTerminalData(false), nullptr);
    CNetworkTerminalData* t = m.point->GetTerminalData(true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(m.point->GetTerminalData(true), t); // built once
    EXPECT_EQ(t->GetModalData(), m.point.get());

    ComplexMatrix zoT, gT;
    t->GetPortImpedanceMatrix()->ToFullMatrix(zoT);
    t->GetGammaMatrix()->ToFullMatrix(gT);
    EXPECT_LT(MaxRelDiff(zoT, Similar(m.T, Diag(m.zo))), kTol);
    EXPECT_LT(MaxRelDiff(gT, Similar(m.T, Diag(m.gamma))), kTol);
    EXPECT_LT(MaxRelDiff(*t->GetSMatrix(false), Similar(m.T, m.S)), kTol);
    EXPECT_EQ(*t->GetTransform(), m.T);

    // The terminal point's own Y equals the modal Y carried over: T Y T^-1.
    CNetworkTerminalData own(*t);
    const ComplexMatrix Yt = *own.GetYMatrix(true);
    const ComplexMatrix Ym = *m.point->GetYMatrix(true);
    EXPECT_LT(MaxRelDiff(Yt, Similar(m.T, Ym)), 1e-9);
    EXPECT_LT(MaxRelDiff(*t->GetYMatrix(false), Yt), 1e-9); // carried over by the modal getter

    // Element kinds of the modal point reach the view; modal kinds stay modal.
    EXPECT_EQ(m.point->GetElement(kQuantityTerminalS, 2, 2), (*t->GetSMatrix(false))[2][2]);
    EXPECT_EQ(m.point->GetElement(kQuantityTerminalPortImpedance, 0, 1), zoT[0][1]);
    EXPECT_EQ(m.point->GetElement(kQuantityTerminalGamma, 4, 5), gT[4][5]);
    EXPECT_EQ(m.point->GetElement(kQuantityS, 2, 2), m.S[2][2]);
    EXPECT_FALSE(m.point->SetElement(kQuantityTerminalS, Complex(1.0), 0, 0));

    // A point without T has no view.
    CNetworkModalData plain(m.solution.get(), 1e9);
    EXPECT_EQ(plain.GetTerminalData(true), nullptr);
    EXPECT_EQ(plain.GetElement(kQuantityTerminalS, 0, 0), Complex(0.0));
}

TEST(ModalTerminalView, FollowsPostProcessingAndCopies)
{
    std::mt19937 rng(37);
    ModalWithView m = MakeModal(rng);
    CNetworkTerminalData* t = m.point->GetTerminalData(true);

    ComplexVector znew(6);
    znew[0] = Complex(30.0, 1.0);
    znew[3] = Complex(75.0);
    ASSERT_TRUE(m.point->Renormalize(znew));
    ComplexMatrix zoT;
    t->GetPortImpedanceMatrix()->ToFullMatrix(zoT);
    EXPECT_LT(MaxRelDiff(zoT, Similar(m.T, Diag(*m.point->GetPortImpedance()))), kTol);
    EXPECT_LT(MaxRelDiff(*t->GetSMatrix(false), Similar(m.T, *m.point->GetSMatrix(false))), kTol);

    TNT::Vector<double> d(6, 0.02);
    ASSERT_TRUE(m.point->Deembed(d, false, true));
    EXPECT_LT(MaxRelDiff(*t->GetSMatrix(false), Similar(m.T, *m.point->GetSMatrix(false))), kTol);

    // A copy carries its own view, standing for the copy.
    CNetworkModalData copy(*m.point);
    CNetworkTerminalData* tc = copy.GetTerminalData(false);
    ASSERT_NE(tc, nullptr);
    EXPECT_NE(tc, t);
    EXPECT_EQ(tc->GetModalData(), &copy);
    EXPECT_EQ(*tc->GetSMatrix(false), *t->GetSMatrix(false));

    // An attached point wins over the owned one.
    CNetworkTerminalData attached(m.solution.get(), 3e9);
    m.point->AttachTerminalData(&attached);
    EXPECT_EQ(m.point->GetTerminalData(true), &attached);
    m.point->AttachTerminalData(nullptr);
}
