// The data point's ownership rules, element access and "DataPoint" block form; matrix entries
// and differential pair records.
#include "NetworkTestHelpers.h"

#include "sparamlib/CQuexDifferentialPair.h"
#include "sparamlib/ComplexItems.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
io::CBlock ThroughText(const io::CBlock& b)
{
    io::CBlock back;
    AString err;
    EXPECT_TRUE(io::CBlock::FromText(b.ToText(io::DoubleFormat{0, 17}), back, &err)) << err;
    return back;
}
} // namespace

TEST(DataPoint, RoundTripWritesStoredMatricesOnly)
{
    const int n = 3;
    auto sol = MakeSolution(n);
    std::mt19937 rng(21);
    CNetworkModalData p(sol.get(), 4.25e9);
    p.SetDataType(CNetworkData::kExactPoint);
    ComplexMatrix y = RandomS(n, rng), t = RandomMatrix(n, n, rng);
    ComplexVector zo = RandomZo(n, rng), g = RandomZo(n, rng);
    p.SetYMatrix(&y, true);
    p.SetPortImpedanceVector(&zo, true);
    p.SetGammaVector(&g, true);
    p.SetTerminalTransform(t);
    ASSERT_TRUE(p.GetSMatrix(true)); // derived: not written

    io::CBlock parent("Solution");
    p.WriteBlockItem(parent);
    const io::CBlock* dp = parent.FindBlock("DataPoint");
    ASSERT_TRUE(dp);
    EXPECT_TRUE(dp->FindBlock("YMatrix"));
    EXPECT_FALSE(dp->FindBlock("SMatrix"));
    AString type;
    EXPECT_TRUE(dp->Query("DataType", type));
    EXPECT_EQ(type, "ExactPoint");

    CNetworkModalData q(sol.get(), 0.0);
    EXPECT_EQ(q.ReadBlockItem(ThroughText(parent)), io::kNoError);
    EXPECT_EQ(q.GetFrequency(), 4.25e9);
    EXPECT_EQ(q.GetDataType(), CNetworkData::kExactPoint);
    ASSERT_TRUE(q.GetYMatrix() && q.GetPortImpedance() && q.GetGammaVector() && q.GetTerminalTransform());
    EXPECT_EQ(*q.GetYMatrix(), y);
    EXPECT_EQ(*q.GetPortImpedance(), zo);
    EXPECT_EQ(*q.GetGammaVector(), g);
    EXPECT_EQ(*q.GetTerminalTransform(), t);
    EXPECT_EQ(q.GetSMatrix(false), nullptr);
    EXPECT_LT(MaxRelDiff(*q.GetSMatrix(true), *p.GetSMatrix()), 1e-12);
}

TEST(DataPoint, ReadFailuresDropTheQuantity)
{
    auto sol = MakeSolution(2);
    std::mt19937 rng(2);
    io::CBlock b("DataPoint");
    b.Add("Frequency", 1e9);
    b.Append(WriteComplexMatrixItem(RandomMatrix(3, 3, rng), "SMatrix")); // neither kept nor stored size
    b.Append(WriteComplexMatrixItem(RandomMatrix(2, 2, rng), "YMatrix"));
    b.Append(WriteComplexVectorItem(RandomZo(2, rng), "PortImpedance"));
    CNetworkModalData p(sol.get(), 0.0);
    EXPECT_EQ(p.Read(b), io::kNotMade);
    EXPECT_EQ(p.GetFrequency(), 1e9);
    EXPECT_EQ(p.GetSMatrix(), nullptr);
    EXPECT_EQ(p.GetYMatrix(), nullptr); // not read after the failure
    EXPECT_TRUE(p.GetPortImpedance());  // the modal items are still read

    io::CBlock c("DataPoint");
    c.Append(WriteComplexVectorItem(RandomZo(5, rng), "Gamma"));
    c.Append(WriteComplexVectorItem(RandomZo(2, rng), "PortImpedance"));
    CNetworkModalData q(sol.get(), 0.0);
    EXPECT_EQ(q.Read(c), io::kNotMade);
    EXPECT_EQ(q.GetGammaVector(), nullptr);
    EXPECT_TRUE(q.GetPortImpedance());

    // Without owner only frequency and type are read; element access is refused.
    CNetworkModalData orphan;
    EXPECT_EQ(orphan.Read(b), io::kNoError);
    EXPECT_EQ(orphan.GetSMatrix(), nullptr);
    EXPECT_FALSE(orphan.SetElement(kQuantityS, Complex(1.0), 0, 0));
    EXPECT_EQ(orphan.GetElement(kQuantityS, 0, 0), Complex(0.0));
}

TEST(DataPoint, OwnershipCopiesAndElementAccess)
{
    auto sol = MakeSolution(2);
    CNetworkModalData p(sol.get(), 1e9);
    EXPECT_EQ(p.GetDataType(), CNetworkData::kNone);
    auto* owned = new ComplexMatrix(2, 2, Complex(1.0));
    p.SetZMatrix(owned, false); // takes ownership
    EXPECT_EQ(p.GetZMatrix(), owned);
    ComplexMatrix other(2, 2, Complex(2.0));
    p.SetZMatrix(&other, true); // copies into the present matrix
    EXPECT_EQ(p.GetZMatrix(), owned);
    EXPECT_EQ((*owned)[1][1], Complex(2.0));
    p.SetDerived(kQuantityZ, true);
    p.SetZMatrix(&other, true);
    EXPECT_TRUE(p.IsZDerived()); // setters leave the flag

    EXPECT_TRUE(p.SetElement(kQuantityPortImpedance, Complex(50.0), 1, 1));
    EXPECT_TRUE(p.SetElement(kQuantityPortImpedance, Complex(9.0), 0, 1)); // off-diagonal: nothing
    EXPECT_EQ(p.GetElement(kQuantityPortImpedance, 1, 1), Complex(50.0));
    EXPECT_EQ(p.GetElement(kQuantityPortImpedance, 0, 0), Complex(0.0));
    EXPECT_EQ(p.GetElement(kQuantityPortImpedance, 0, 1), Complex(0.0));
    EXPECT_TRUE(p.SetVectorElement(kQuantityGamma, Complex(0.0, 3.0), 0));
    EXPECT_EQ(p.GetVectorElement(kQuantityGamma, 0), Complex(0.0, 3.0));
    EXPECT_FALSE(p.SetElement(kQuantityTerminalS, Complex(1.0), 0, 0));
    EXPECT_EQ(p.GetElement(kQuantityTerminalS, 0, 0), Complex(0.0));
    p.SetSElement(1, 0, Complex(0.25));
    p.SetSElement(5, 0, Complex(9.0)); // ignored
    EXPECT_EQ(p.GetElement(kQuantityS, 1, 0), Complex(0.25));

    p.EnsureAuxMatrices(2, 3);
    p.SetAuxElement(kQuantityAuxA2, 1, 2, Complex(4.0));
    p.SetAuxElement(kQuantityAuxB, 1, 1, Complex(5.0));
    EXPECT_EQ(p.GetAuxElement(kQuantityAuxA, 1, 2), Complex(4.0));
    EXPECT_EQ(p.GetAuxElement(kQuantityAuxB, 1, 1), Complex(5.0));
    EXPECT_EQ(p.GetElement(kQuantityAuxA, 1, 2), Complex(0.0)); // the modal point does not serve them
    EXPECT_FALSE(p.SetElement(kQuantityAuxA, Complex(1.0), 0, 0));
    EXPECT_EQ(p.GetMemorySize(), 16u * (4 + 4 + 6 + 4) + 16u * 2 * 2);

    p.SetDataType(CNetworkData::kInterpolated);
    CNetworkModalData copy(p);
    EXPECT_EQ(copy.GetSolution(), sol.get());
    EXPECT_EQ(copy.GetDataType(), CNetworkData::kInterpolated);
    EXPECT_EQ(*copy.GetZMatrix(), other);
    EXPECT_NE(copy.GetZMatrix(), p.GetZMatrix());
    CNetworkModalData target;
    ComplexMatrix z(2, 2);
    target.SetZMatrix(&z, true);
    CNetworkModalData empty(sol.get(), 2e9);
    target = empty;
    EXPECT_EQ(target.GetZMatrix(), nullptr);
    EXPECT_EQ(target.GetSolution(), nullptr); // assignment keeps the owner
}

TEST(DataPoint, PostprocNamesAndLoadedPortVoltages)
{
    auto sol = MakeSolution(3);
    CNetworkModalData p(sol.get(), 1e9);
    AString name = "unchanged";
    p.GetPostprocName(0, name);
    EXPECT_EQ(name, "unchanged");
    auto setup = std::make_unique<CNetworkPostprocSetup>();
    setup->GetNames() = {"a", "b"};
    sol->SetPostprocSetup(std::move(setup));
    EXPECT_EQ(p.GetPostprocNameCount(), 2);
    p.GetPostprocName(0, name);
    EXPECT_EQ(name, "a");
    p.GetPostprocName(1, name);
    EXPECT_EQ(name, "b");
    p.GetPostprocName(2, name);
    EXPECT_EQ(name, "<error>");

    // Driven entry 0 (1 V) through a series admittance y to entry 1 loaded with R; entry 2
    // loaded and isolated.
    const Complex y(0.01, 0.0), R(100.0);
    ComplexMatrix Y(3, 3);
    Y[0][0] = y;
    Y[0][1] = -y;
    Y[1][0] = -y;
    Y[1][1] = y;
    Y[2][2] = Complex(0.5);
    p.SetYMatrix(&Y, true);
    ComplexVector z(3), v(3);
    z[1] = R;
    z[2] = Complex(10.0);
    v[0] = Complex(1.0);
    ASSERT_TRUE(p.ComputeLoadedPortVoltages(z, v));
    EXPECT_LT((v[1] - Complex(0.5)).Abs(), 1e-12); // divider 100 ohm : 100 ohm
    EXPECT_LT(v[2].Abs(), 1e-12);
    ComplexVector allDriven(3), keep(3, Complex(7.0));
    EXPECT_FALSE(p.ComputeLoadedPortVoltages(allDriven, keep));
    EXPECT_EQ(keep, ComplexVector(3, Complex(7.0)));
}

TEST(MatrixEntry, MatchingRules)
{
    struct Case
    {
        CNetworkMatrixEntry a, b;
        bool match;
    };
    auto modeEntry = [](const char* port, int mode, const char* modeName = "")
    {
        CNetworkMatrixEntry e;
        e.m_PortName = port;
        e.m_Mode = mode;
        e.m_ModeName = modeName;
        return e;
    };
    const Case cases[] = {
        {CNetworkMatrixEntry("Port1", 0), CNetworkMatrixEntry("PORT1", 3), true},
        {CNetworkMatrixEntry("Port1", 0), CNetworkMatrixEntry("Port2", 0), false},
        {modeEntry("P1", 2), modeEntry("p1", 2), true},
        {modeEntry("P1", 2), modeEntry("p1", 3), false},
        {modeEntry("P1", 0), modeEntry("P1", 0), false},
        {modeEntry("P1", 0, "M"), modeEntry("P1", 1, "m"), true}, // not symmetric:
        {modeEntry("P1", 1, "M"), modeEntry("P1", 0, "M"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Matches(c.b), c.match) << c.a.m_PortName << " " << c.b.m_PortName;

    CNetworkMatrixEntry e("Wave", 2, 7);
    e.m_ParameterName = "Par";
    io::CBlock_func f("Port");
    EXPECT_TRUE(e.WriteEntry(f));
    EXPECT_EQ(f.Size(), 8u);
    CNetworkMatrixEntry back;
    EXPECT_EQ(back.ReadEntry(f), 0);
    EXPECT_EQ(back, e);
    io::CBlock_func partial("Port");
    partial.Add("PortName", "p");
    partial.Add("Mode", 2);
    CNetworkMatrixEntry some;
    some.ReadEntry(partial);
    EXPECT_EQ(some.m_PortName, "p");
    EXPECT_EQ(some.m_Mode, 2);
    EXPECT_EQ(some.GetMatrixIndex(), 0u);
}

TEST(DifferentialPair, BlockFormAndInvariants)
{
    CQuexDifferentialPair pair("Comm", "Diff", "D1", 0, "C1", 1, false);
    io::CBlock b("Pair");
    EXPECT_TRUE(pair.Write(b));
    CQuexDifferentialPair back;
    EXPECT_EQ(back.Read(b), 0);
    EXPECT_EQ(back, pair);
    CQuexDifferentialPair matched(pair);
    matched.m_UseMatched = true;
    EXPECT_FALSE(matched == pair);

    io::CBlock old("Pair");
    old.Add("PortName", "Old");
    old.Add("CommPortName", "ignored");
    CQuexDifferentialPair fromOld;
    EXPECT_EQ(fromOld.Read(old), 0);
    EXPECT_EQ(fromOld.m_CommPortName, "Old");
    EXPECT_EQ(fromOld.m_DiffPortName, "Old");
    EXPECT_EQ(fromOld.m_PosTerminalIndex, -1);
    EXPECT_TRUE(fromOld.m_UseMatched);

    diag::AssertionCapture capture;
    CQuexDifferentialPair broken("", "d", "same", 2, "same", 2, true);
    EXPECT_TRUE(capture.Contains("posTermIndex != negTermIndex"));
    EXPECT_TRUE(capture.Contains("diffName != commonName"));
    EXPECT_TRUE(capture.Contains("!commPortName.empty() && !diffPortName.empty()"));
    EXPECT_EQ(broken.m_PosTerminalIndex, 2);
}
