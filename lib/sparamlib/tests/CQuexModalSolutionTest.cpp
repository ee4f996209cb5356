// Applying the post-processing setup to product points, lumped-port calibration through the
// solutions, and the product modal solution's block, layout and post-processing.
#include "sparamlib/CQuexModalSolution.h"

#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkSolutionVisitor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
using CV = ComplexVector;

CV Vec(std::initializer_list<Complex> values)
{
    CV v(static_cast<int>(values.size()));
    int i = 0;
    for (const Complex& c : values)
        v[i++] = c;
    return v;
}

void ExpectNear(const Complex& a, const Complex& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.re, b.re, tol);
    EXPECT_NEAR(a.im, b.im, tol);
}

// Three single-mode ports; Zpi = 50, 60, 70; Zpv = 10, 20, 30.
struct ProductFixture
{
    CQuexModalSolution solution{{"P1", "P2", "P3"}, {1, 1, 1}};
    CQuexModalData point{&solution, 1e9};
    CNetworkPostprocSetup setup{std::vector<int>{1, 1, 1}};
    ProductFixture()
    {
        CV zpi = Vec({Complex(50.0), Complex(60.0), Complex(70.0)});
        CV zpv = Vec({Complex(10.0), Complex(20.0), Complex(30.0)});
        point.SetZpi(&zpi);
        point.SetZpv(&zpv);
    }
    Complex PortZ(int i) { return (*point.GetPortImpedance())[i]; }
};
} // namespace

// ---- ApplyPortCharImpedances -------------------------------------------------------------------
TEST(ApplyPortCharImpedances, ChoiceMultiplierAndExplicitValues)
{
    struct Case
    {
        const char* what;
        int choice;
        double multiplier;
        bool explicitEntry1; // entry 1 has the explicit impedance 33 - 4j
        Complex expected[3];
    };
    const Case cases[] = {
        {"Zpi", CNetworkPostprocSetup::kZpi, 1.0, false, {Complex(50.0), Complex(60.0), Complex(70.0)}},
        {"Zpv doubled",
         CNetworkPostprocSetup::kZpv,
         2.0,
         false,
         {Complex(20.0), Complex(40.0), Complex(60.0)}},
        {"explicit unscaled",
         CNetworkPostprocSetup::kZpv,
         2.0,
         true,
         {Complex(20.0), Complex(33.0, -4.0), Complex(60.0)}},
        {"Zvi = sqrt(Zpi Zpv)",
         CNetworkPostprocSetup::kZvi,
         1.0,
         false,
         {Complex(std::sqrt(500.0)), Complex(std::sqrt(1200.0)), Complex(std::sqrt(2100.0))}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProductFixture f;
        f.setup.PortCharImpeds.assign(3, c.choice);
        f.setup.ImpedMultiplier = c.multiplier;
        if (c.explicitEntry1)
            f.setup.SetExplicitRenormAndDeembed({{1, Complex(33.0, -4.0)}}, {});
        f.setup.ApplyPortCharImpedances(f.point);
        ASSERT_NE(f.point.GetPortImpedance(), nullptr);
        for (int i = 0; i < 3; ++i)
            ExpectNear(f.PortZ(i), c.expected[i], 1e-9);
        if (c.explicitEntry1)
        {
            // Entries without an explicit value carry their port impedance as explicit value.
            ExpectNear((*f.setup.Impeds)[0], Complex(20.0));
            ExpectNear((*f.setup.Impeds)[1], Complex(33.0, -4.0));
        }
    }
}

TEST(ApplyPortCharImpedances, TerminalSetupWritesZeroUnlessInUnmatchedPair)
{
    ProductFixture f;
    f.setup.IsModal = false;
    f.setup.DoPortRenorm = {false, false, true};
    f.setup.DefaultImpeds = std::make_unique<CV>(Vec({Complex(5.0), Complex(6.0), Complex(7.0)}));
    f.setup.AddDiffPair(CQuexDifferentialPair("C", "D", "Diff", 1, "Comm", 2, false));
    const CV& renorm = f.setup.GetRenormImpedances();
    ASSERT_EQ(renorm.dim(), 3);
    f.setup.ApplyPortCharImpedances(f.point);
    ExpectNear(f.PortZ(0), Complex(0.0));
    ExpectNear(f.PortZ(1), Complex(0.0));
    ExpectNear(f.PortZ(2), Complex(70.0)); // renormalised entry: its Zpi
    // Entry 0: not renormalised, in no pair -> 0 written back; entry 1 in an unmatched pair keeps 6.
    ExpectNear((*f.setup.DefaultImpeds)[0], Complex(0.0));
    ExpectNear((*f.setup.RenormImpeds)[0], Complex(0.0));
    ExpectNear((*f.setup.DefaultImpeds)[1], Complex(6.0));
    ExpectNear((*f.setup.DefaultImpeds)[2], Complex(7.0));
}

TEST(ApplyPortCharImpedances, MissingVectorStopsAndOtherPointsAreIgnored)
{
    ProductFixture f;
    f.point.SetZpv(nullptr);
    f.setup.PortCharImpeds = {CNetworkPostprocSetup::kZpi, CNetworkPostprocSetup::kZpv,
                              CNetworkPostprocSetup::kZpi};
    f.setup.ApplyPortCharImpedances(f.point);
    ExpectNear(f.PortZ(0), Complex(50.0));
    ExpectNear(f.PortZ(1), Complex(0.0)); // untouched (vector created with zeros by entry 0)
    ExpectNear(f.PortZ(2), Complex(0.0));

    CNetworkModalSolution modal({"P1", "P2", "P3"}, {1, 1, 1});
    CNetworkModalData plain(&modal, 1e9);
    f.setup.ApplyPortCharImpedances(plain);
    EXPECT_EQ(plain.GetPortImpedance(), nullptr);
}

// ---- renormalisation impedances and explicit values ---------------------------------------------
TEST(PostprocSetupEdits, RenormImpedanceSources)
{
    struct Case
    {
        const char* what;
        bool defaults, explicitZero, portImpeds;
        Complex expected0, expected1;
    };
    const Case cases[] = {
        {"nothing: zeros", false, false, false, Complex(0.0), Complex(0.0)},
        {"defaults", true, false, false, Complex(1.0), Complex(2.0)},
        {"port impedances", false, false, true, Complex(11.0), Complex(12.0)},
        {"explicit zero does not override", true, true, false, Complex(1.0), Complex(9.0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CNetworkPostprocSetup s(std::vector<int>{1, 1});
        if (c.defaults)
            s.DefaultImpeds = std::make_unique<CV>(Vec({Complex(1.0), Complex(2.0)}));
        if (c.portImpeds)
        {
            s.PortImpeds = std::make_unique<CV>(Vec({Complex(11.0), Complex(12.0)}));
            s.SetRenormToPortImpeds(true);
        }
        if (c.explicitZero)
            s.SetExplicitRenormAndDeembed({{0, Complex(0.0)}, {1, Complex(9.0)}}, {});
        const CV& z = s.GetRenormImpedances();
        ASSERT_EQ(z.dim(), 2);
        ExpectNear(z[0], c.expected0);
        ExpectNear(z[1], c.expected1);
        EXPECT_EQ(&s.GetRenormImpedances(), &z); // cached
    }
}

TEST(PostprocSetupEdits, ExplicitDefaultsAndReorder)
{
    CNetworkPostprocSetup s(std::vector<int>{1, 1, 1});
    s.GetRenormImpedances();
    s.SetExplicitRenormAndDeembed({}, {});
    EXPECT_FALSE(s.Impeds || s.Dists || s.RenormImpeds);

    {
        diag::AssertionCapture capture;
        s.SetExplicitRenormAndDeembed({{3, Complex(1.0)}, {-1, Complex(1.0)}}, {{5, 1.0}, {2, 0.25}});
        EXPECT_TRUE(capture.Contains("renormImpeds[i].first < mMatrixSize") &&
                    capture.Contains("0 <= renormImpeds[i].first") &&
                    capture.Contains("deembedDists[i].first < mMatrixSize"));
    }
    ASSERT_TRUE(s.Impeds && s.Dists);
    EXPECT_EQ(s.ExplicitImpedFlags, std::vector<bool>(3, false));
    EXPECT_EQ((*s.Dists)[2], 0.25);

    CNetworkPostprocSetup copy(s);
    copy.ExplicitImpedFlags = s.ExplicitImpedFlags;
    EXPECT_TRUE(s.HasSameExplicitRenormAndDeembed(copy));
    copy.SetExplicitRenormAndDeembed({{1, Complex(2.0)}}, {{2, 0.25}});
    EXPECT_FALSE(s.HasSameExplicitRenormAndDeembed(copy));

    {
        diag::AssertionCapture capture;
        CV shortV = Vec({Complex(1.0), Complex(2.0)});
        s.SetDefaultRenormAndDeembed(false, &shortV, nullptr);
        EXPECT_EQ(capture.Failures().size(), 1u);
    }
    EXPECT_FALSE(s.DoRenorm);
    EXPECT_FALSE(s.DefaultImpeds);
    EXPECT_FALSE(s.IsModal);
    EXPECT_FALSE(s.Impeds || s.Dists);

    CV full = Vec({Complex(1.0), Complex(2.0), Complex(3.0)});
    s.SetDefaultRenormAndDeembed(true, &full, nullptr);
    EXPECT_TRUE(s.DoRenorm);
    s.MergeDefaultImpeds(Vec({Complex(0.0), Complex(20.0)}));
    ExpectNear((*s.DefaultImpeds)[0], Complex(1.0));
    ExpectNear((*s.DefaultImpeds)[1], Complex(20.0));

    s.PortCharImpeds = {64, 128, 256};
    s.AddDiffPair(CQuexDifferentialPair("C", "D", "Diff", 0, "Comm", 2, true));
    s.ReorderEntries({2, 0, 1}, {2, 0, 1});
    EXPECT_EQ(s.DiffPairList()[0]->m_PosTerminalIndex, 1);
    EXPECT_EQ(s.DiffPairList()[0]->m_NegTerminalIndex, 0);
    EXPECT_EQ(s.PortCharImpeds, (std::vector<int>{256, 64, 128}));
    ExpectNear((*s.DefaultImpeds)[0], Complex(3.0));

    s.PortImpeds = std::make_unique<CV>(Vec({Complex(50.0), Complex(51.0), Complex(52.0)}));
    s.DissolveDiffPairs();
    EXPECT_TRUE(s.DiffPairList().empty());
    ExpectNear((*s.DefaultImpeds)[0], Complex(50.0));
    ExpectNear((*s.DefaultImpeds)[1], Complex(51.0));
    ExpectNear((*s.DefaultImpeds)[2], Complex(20.0));
}

// ---- lumped-port calibration through the solutions ---------------------------------------------
TEST(SolutionLumpedPortCalibration, CalibratesOnceWithSetupValues)
{
    for (bool product : {false, true})
    {
        SCOPED_TRACE(product ? "product solution" : "modal solution");
        std::unique_ptr<CNetworkModalSolution> sol =
            product ? std::make_unique<CQuexModalSolution>(std::vector<AString>{"P1", "P2"},
                                                           std::vector<int>{1, 1})
                    : std::make_unique<CNetworkModalSolution>(std::vector<AString>{"P1", "P2"},
                                                              std::vector<int>{1, 1});
        std::unique_ptr<CNetworkData> point(sol->CreateData(1e9));
        auto* modal = static_cast<CNetworkModalData*>(point.get());
        CV zo = Vec({Complex(50.0), Complex(50.0)});
        modal->SetPortImpedanceVector(&zo);
        ComplexMatrix S(2, 2);
        S[0][1] = S[1][0] = Complex(0.5);
        point->SetSMatrix(&S);

        CNetworkPostprocSetup setup(std::vector<int>{1, 1});
        sol->CalibrateLumpedPorts(1e9, point.get(), &setup, {1, 1}, 2); // nothing flagged
        EXPECT_FALSE(point->m_LumpedPortsCalibrated);

        setup.CalibratePorts = {true, false};
        setup.PortLengths = {0.001, 0.001};
        setup.PortWidths = {0.001, 0.001};
        setup.SetDefaultRenormAndDeembed(true, &zo, nullptr);
        sol->CalibrateLumpedPorts(1e9, point.get(), &setup, {1, 1}, 2);
        EXPECT_TRUE(point->m_LumpedPortsCalibrated);
        const ComplexMatrix once = *point->GetSMatrix(false);
        EXPECT_GT(MaxRelDiff(once, S), 1e-3);
        sol->CalibrateLumpedPorts(1e9, point.get(), &setup, {1, 1}, 2);
        EXPECT_LT(MaxRelDiff(*point->GetSMatrix(false), once), 1e-15);
    }
}

// ---- product modal solution -----------------------------------------------------------------------
TEST(QuexModalSolution, BlockWithoutModalKeysReadsDefaults)
{
    CQuexModalSolution source({"P1"}, {1});
    io::CBlock block("SolutionData");
    ASSERT_TRUE(
        static_cast<const CNetworkModalSolution&>(source).CNetworkModalSolution::WriteData(block, false));
    CQuexModalSolution read;
    read.SetPreferredImpedance(kQuantityZpv);
    EXPECT_EQ(read.Read(block), io::kNoError);
    EXPECT_TRUE(read.IsModalData());
    EXPECT_EQ(read.GetPreferredImpedance(), kQuantityZpi);
    EXPECT_EQ(read.GetLocalPostprocessing(), nullptr);
    EXPECT_EQ(read.GetPostprocOrder(), nullptr);
    EXPECT_EQ(read.GetSolutionType(), CNetworkDataSolution::kQuexInterpolatingSweep);
    EXPECT_EQ(read.GetObjectType(), CNetworkDataSolution::kObjectQuexModal);
}

TEST(QuexModalSolution, PreferredImpedanceRoundTrip)
{
    struct Case
    {
        int written;
        const char* text;
        int read;
    };
    const Case cases[] = {{64, "Zpi", 64}, {256, "Zpv", 256}, {128, "Zvi", 128}, {7, "Zvi", 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        CQuexModalSolution s({"P1", "P2"}, {1, 1});
        s.SetPreferredImpedance(c.written);
        s.SetLastSolvedFreq(3e9);
        s.SetIeEnergyError(0.02);
        s.SetModalData(false);
        io::CBlock block("SolutionData");
        ASSERT_TRUE(s.WriteData(block, false));
        AString text;
        ASSERT_TRUE(block.Query("PreferredImpedance", text));
        EXPECT_EQ(text, AString(c.text));
        std::unique_ptr<CNetworkDataSolution> made = CreateNetworkSolution(block);
        auto* q = dynamic_cast<CQuexModalSolution*>(made.get());
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->GetPreferredImpedance(), c.read);
        EXPECT_EQ(q->GetLastSolvedFreq(), 3e9);
        EXPECT_EQ(q->GetIeEnergyError(), 0.02);
        EXPECT_FALSE(q->IsModalData());
        EXPECT_TRUE(q->IsQuexModalSolution());
    }
    io::CBlock odd("SolutionData");
    CQuexModalSolution({"P1"}, {1}).WriteData(odd, false);
    odd.Remove("PreferredImpedance");
    odd.Add("PreferredImpedance", "zvi"); // exact text only
    CQuexModalSolution r;
    r.Read(odd);
    EXPECT_EQ(r.GetPreferredImpedance(), kQuantityZpi);
}

TEST(QuexModalSolution, PostprocOrderReadOnlyWithTerminalDataAndInverted)
{
    auto makeBlock = [](bool withT)
    {
        CQuexModalSolution s({"P1"}, {3});
        auto* p = static_cast<CQuexModalData*>(s.GetOrCreateData(1e9));
        std::mt19937 rng(3);
        ComplexMatrix S = RandomS(3, rng);
        p->SetSMatrix(&S);
        if (withT)
        {
            ComplexMatrix I = Identity(3);
            p->SetTerminalTMatrix(&I);
        }
        io::CBlock block("SolutionData");
        s.WriteData(block, false);
        io::CBlock_func& f = block.AddFunc("PostprocOrder");
        for (int k : {2, 0, 1, 1})
            f.AddValue(k);
        return block;
    };
    CQuexModalSolution withoutT;
    withoutT.Read(makeBlock(false));
    EXPECT_EQ(withoutT.GetPostprocOrder(), nullptr);

    CQuexModalSolution withT;
    ASSERT_EQ(withT.Read(makeBlock(true)), io::kNoError);
    ASSERT_NE(withT.GetPostprocOrder(), nullptr);
    const std::vector<int>& order = *withT.GetPostprocOrder();
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    const std::vector<int>& inverse = *withT.GetPostprocOrderInverse();
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(inverse[static_cast<size_t>(order[i])], static_cast<int>(i));

    // Written and read back; the copy carries it too.
    io::CBlock again("SolutionData");
    withT.WriteData(again, false);
    CQuexModalSolution reread;
    reread.Read(again);
    ASSERT_NE(reread.GetPostprocOrder(), nullptr);
    EXPECT_EQ(*reread.GetPostprocOrder(), order);
    std::unique_ptr<CNetworkDataSolution> clone(reread.Clone());
    EXPECT_EQ(*static_cast<CQuexModalSolution*>(clone.get())->GetPostprocOrderInverse(), inverse);
}

TEST(QuexModalSolution, EntryLayoutAndNames)
{
    CQuexModalSolution s({"A", "B"}, {2, 3});
    struct Case
    {
        int index;
        const char* port;
        int mode;
    };
    for (const Case& c :
         {Case{0, "A", 0}, Case{1, "A", 1}, Case{2, "B", 0}, Case{3, "B", 1}, Case{4, "B", 2}})
    {
        AString port;
        int mode = -1;
        EXPECT_EQ(s.GetEntryPortAndMode(c.index, port, mode), AString(c.port));
        EXPECT_EQ(mode, c.mode) << c.index;
    }
    {
        diag::AssertionCapture capture;
        AString port;
        int mode = -1;
        s.GetEntryPortAndMode(5, port, mode);
        EXPECT_EQ(capture.Failures().size(), 1u);
    }
    s.NameMatrixEntries();
    EXPECT_EQ(s.GetMatrixEntry(0)->m_ModalEntryName, AString("A:1"));
    EXPECT_EQ(s.GetMatrixEntry(1)->m_ModalEntryName, AString("A:2"));
    EXPECT_EQ(s.GetMatrixEntry(4)->m_ModalEntryName, AString("B:3"));
}

TEST(QuexModalSolution, PermuteDataPointReordersMatricesAndVectors)
{
    CQuexModalSolution s({"P1", "P2", "P3"}, {1, 1, 1});
    CQuexModalData p(&s, 1e9);
    std::mt19937 rng(5);
    ComplexMatrix S = RandomS(3, rng);
    p.SetSMatrix(&S);
    CV zpi = Vec({Complex(1.0), Complex(2.0), Complex(3.0)});
    p.SetZpi(&zpi);
    const std::vector<int> order{2, 0, 1};
    CQuexModalSolution::PermuteDataPoint(p, order);
    for (int i = 0; i < 3; ++i)
    {
        ExpectNear((*p.GetZpi())[i], zpi[order[static_cast<size_t>(i)]]);
        for (int j = 0; j < 3; ++j)
            ExpectNear((*p.GetSMatrix(false))[i][j],
                       S[order[static_cast<size_t>(i)]][order[static_cast<size_t>(j)]]);
    }
}

TEST(QuexModalSolution, PostprocessedPointUsesCharImpedanceThenRenormalises)
{
    CQuexModalSolution s({"P1", "P2"}, {1, 1});
    auto* p = static_cast<CQuexModalData*>(s.GetOrCreateData(1e9));
    std::mt19937 rng(9);
    ComplexMatrix S = RandomS(2, rng);
    p->SetSMatrix(&S);
    CV zpi = Vec({Complex(50.0), Complex(50.0)});
    CV zpv = Vec({Complex(25.0), Complex(25.0)});
    p->SetZpi(&zpi);
    p->SetZpv(&zpv);

    CNetworkPostprocSetup setup(std::vector<int>{1, 1});
    setup.PortCharImpeds = {CNetworkPostprocSetup::kZpv, CNetworkPostprocSetup::kZpv};
    setup.ImpedMultiplier = 2.0; // Zpv doubled = 50 = Zpi: nothing to renormalise to 50
    CV fifty = Vec({Complex(50.0), Complex(50.0)});
    setup.SetDefaultRenormAndDeembed(true, &fifty, nullptr);
    s.SetPostprocSetup(&setup);
    auto* out = dynamic_cast<CQuexModalData*>(s.GetPostprocessedData(1e9, 0.0, false, false));
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out, p);
    ExpectNear((*out->GetPortImpedance())[0], Complex(50.0));
    EXPECT_LT(MaxRelDiff(*out->GetSMatrix(false), S), 1e-12);
    EXPECT_EQ(s.GetPostprocessedData(1e9, 0.0, false, false), out); // cached

    // Explicit impedances become the port impedances themselves: S is not renormalised.
    CV hundred = Vec({Complex(100.0), Complex(100.0)});
    EXPECT_TRUE(s.SetRenormImpedances(hundred, false));
    ASSERT_NE(s.GetPostprocSetup()->Impeds, nullptr);
    auto* relabelled = dynamic_cast<CQuexModalData*>(s.GetPostprocessedData(1e9, 0.0, false, false));
    ASSERT_NE(relabelled, nullptr);
    ExpectNear((*relabelled->GetPortImpedance())[1], Complex(100.0));
    EXPECT_LT(MaxRelDiff(*relabelled->GetSMatrix(false), S), 1e-12);

    // Default impedances of 100: entries not flagged for renormalisation stay as they are;
    // flagged ones are renormalised from Zpv doubled (50) to 100.
    setup.SetDefaultRenormAndDeembed(true, &hundred, nullptr);
    s.SetPostprocSetup(&setup);
    auto* kept = dynamic_cast<CQuexModalData*>(s.GetPostprocessedData(1e9, 0.0, false, false));
    ASSERT_NE(kept, nullptr);
    EXPECT_LT(MaxRelDiff(*kept->GetSMatrix(false), S), 1e-12);
    setup.RenormalizeAllEntries();
    s.SetPostprocSetup(&setup);
    auto* renormed = dynamic_cast<CQuexModalData*>(s.GetPostprocessedData(1e9, 0.0, false, false));
    ASSERT_NE(renormed, nullptr);
    CNetworkModalSolution ref({"P1", "P2"}, {1, 1});
    CNetworkModalData expected(&ref, 1e9);
    expected.SetPortImpedanceVector(&fifty);
    expected.SetSMatrix(&S);
    ASSERT_TRUE(expected.Renormalize(hundred));
    EXPECT_LT(MaxRelDiff(*renormed->GetSMatrix(false), *expected.GetSMatrix(false)), 1e-10);
    EXPECT_GT(MaxRelDiff(*renormed->GetSMatrix(false), S), 1e-3);
}

TEST(QuexModalSolution, VisitorAndDeembedWithoutInterpolator)
{
    struct Visitor : CNetworkSolutionVisitor
    {
        bool VisitQuexModalSolution(CQuexModalSolution&) override { return true; }
    } visitor;
    CQuexModalSolution s({"P1"}, {1});
    EXPECT_TRUE(s.Accept(visitor));
    auto* p = static_cast<CQuexModalData*>(s.GetOrCreateData(1e9));
    ComplexMatrix S(1, 1);
    S[0][0] = Complex(0.5);
    p->SetSMatrix(&S);
    p->SetGamma(0, Complex(0.0, 2.0));
    CQuexModalData reference(*p);
    TNT::Vector<double> d(1, 0.25);
    ASSERT_TRUE(reference.Deembed(d, true, true));
    EXPECT_TRUE(s.Deembed(d, true, false));
    EXPECT_GT(MaxRelDiff(*p->GetSMatrix(false), S), 1e-3);
    EXPECT_LT(MaxRelDiff(*p->GetSMatrix(false), *reference.GetSMatrix(false)), 1e-14);
}
