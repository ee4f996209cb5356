// The post-processing setup: its block, copying, comparison, queries and edits.

#include "sparamlib/CNetworkPostprocSetup.h"

#include <gtest/gtest.h>

#include <cmath>

using sparam::Complex;

namespace
{
io::CBlock Written(const CNetworkPostprocSetup& s)
{
    io::CBlock b("Postprocessing");
    EXPECT_TRUE(s.Write(b));
    return b;
}

// A setup of ports (2, 1) with calibration, impedances, distances and a pair.
CNetworkPostprocSetup FullSetup()
{
    CNetworkPostprocSetup s({2, 1});
    s.IsModal = false;
    s.DoRenorm = true;
    s.ImpedMultiplier = 0.5;
    s.PortCharImpeds = {CNetworkPostprocSetup::kZpv, CNetworkPostprocSetup::kZpi,
                        CNetworkPostprocSetup::kZvi};
    s.PortImpeds = std::make_unique<sparam::ComplexVector>(3, Complex(50.0, -1.0));
    s.DefaultDists = std::make_unique<TNT::Vector<double>>(3, 0.25);
    s.AddDiffPair(CQuexDifferentialPair("A", "A", "Diff1", 0, "Comm1", 1, true));
    s.ExtrapToDC = true;
    s.CalibratePorts = {false, true};
    s.PortLengths = {1e-3, 2e-3};
    s.PortWidths = {3e-4, 4e-4};
    return s;
}
} // namespace

TEST(NetworkPostprocSetup, DefaultBlock)
{
    CNetworkPostprocSetup s;
    const io::CBlock b = Written(s);
    const char* keys[] = {"NumPorts",  "MatrixSize",   "IsModal",         "DoRenorm",
                          "DoDeembed", "UseZpiOnly",   "LosslessDeembed", "ImpedMultiplier",
                          "Modes",     "DoPortRenorm", "PortCharImpeds"};
    ASSERT_EQ(b.Size(), std::size(keys));
    size_t k = 0;
    for (const io::CBlock_item& item : b)
        EXPECT_EQ(item.GetName(), keys[k++]);
    bool flag = false;
    EXPECT_TRUE(b.Query("IsModal", flag) && flag);
    EXPECT_TRUE(b.Query("LosslessDeembed", flag) && flag);
    EXPECT_TRUE(b.FindFunc("Modes")->Empty());
    CNetworkPostprocSetup back;
    EXPECT_EQ(back.Read(b), 0);
    EXPECT_TRUE(back.IsEqual(s));
    EXPECT_FALSE(s.HasPostprocessing());
}

TEST(NetworkPostprocSetup, ReadFailuresAndCodes)
{
    // Without "Modes": -1, the named values before it taken over.
    io::CBlock noModes("Postprocessing");
    noModes.Add("NumPorts", 2);
    noModes.Add("MatrixSize", 3);
    noModes.Add("IsModal", false);
    CNetworkPostprocSetup s;
    EXPECT_EQ(s.Read(noModes), -1);
    EXPECT_EQ(s.NumPorts, 2);
    EXPECT_EQ(s.mMatrixSize, 3);
    EXPECT_FALSE(s.IsModal);

    // Unknown characteristic-impedance texts add no entry; code 0 is written as "Zpi".
    io::CBlock b = Written(CNetworkPostprocSetup({3}));
    b.Remove("PortCharImpeds");
    b.AddFunc("PortCharImpeds") << "Zpi"
                                << "Zxx"
                                << "Zvi";
    CNetworkPostprocSetup r({3});
    EXPECT_EQ(r.Read(b), 0);
    EXPECT_EQ(r.PortCharImpeds, (std::vector<int>{64, 128}));
    CNetworkPostprocSetup none({1});
    none.PortCharImpeds = {0};
    EXPECT_EQ(r.Read(Written(none)), 0);
    EXPECT_EQ(r.PortCharImpeds, (std::vector<int>{64}));

    // Missing required lists, hostile counts and non-numeric arguments.
    struct Case
    {
        const char* name;
        void (*edit)(io::CBlock&);
    } cases[] = {
        {"no DoPortRenorm", [](io::CBlock& x) { x.Remove("DoPortRenorm"); }},
        {"no PortCharImpeds", [](io::CBlock& x) { x.Remove("PortCharImpeds"); }},
        {"huge MatrixSize", [](io::CBlock& x) { x.FindValue("MatrixSize")->SetValue(2000000000); }},
        {"negative NumPorts", [](io::CBlock& x) { x.FindValue("NumPorts")->SetValue(-1); }},
        {"text mode", [](io::CBlock& x) { x.FindFunc("Modes")->AddValue("two"); }},
        {"text impedance", [](io::CBlock& x) { x.AddFunc("PortImpeds") << 50.0 << "j"; }},
    };
    for (const Case& c : cases)
    {
        io::CBlock x = Written(CNetworkPostprocSetup({1, 2}));
        c.edit(x);
        CNetworkPostprocSetup t;
        EXPECT_EQ(t.Read(x), -1) << c.name;
    }
}

TEST(NetworkPostprocSetup, FullSetupRoundTripsAndKeepsCalibration)
{
    const CNetworkPostprocSetup s = FullSetup();
    ASSERT_TRUE(s.HasPortsToCalibrate());
    const io::CBlock first = Written(s);
    EXPECT_TRUE(first.Contains("ExtrapToDC"));
    EXPECT_TRUE(first.Contains("DiffPairs"));
    EXPECT_TRUE(first.Contains("PortImpeds"));

    // Read into a setup built for the same ports, which starts with two false flags: the flags
    // read replace them, so calibration survives write -> read -> write.
    CNetworkPostprocSetup r({2, 1});
    ASSERT_EQ(r.CalibratePorts.size(), 2u);
    ASSERT_EQ(r.Read(first), 0);
    EXPECT_EQ(r.CalibratePorts, (std::vector<bool>{false, true}));
    EXPECT_EQ(r.PortLengths, s.PortLengths);
    EXPECT_TRUE(r.IsEqual(s));
    EXPECT_EQ(r.PortCharImpeds, (std::vector<int>{256, 64, 128}));
    ASSERT_NE(r.PortImpeds, nullptr);
    EXPECT_EQ((*r.PortImpeds)[2], Complex(50.0, -1.0));
    const io::CBlock second = Written(r);
    EXPECT_TRUE(second.IsEqual(first)) << first.ToText() << "\n" << second.ToText();

    // "ExtrapToDC" is written only when set, and a block without it clears the flag.
    CNetworkPostprocSetup noDc(s);
    noDc.ExtrapToDC = false;
    const io::CBlock nb = Written(noDc);
    EXPECT_FALSE(nb.Contains("ExtrapToDC"));
    EXPECT_EQ(r.Read(nb), 0);
    EXPECT_FALSE(r.ExtrapToDC);
}

TEST(NetworkPostprocSetup, CopyCompareAndQueries)
{
    const CNetworkPostprocSetup s = FullSetup();
    CNetworkPostprocSetup c(s);
    EXPECT_TRUE(c.IsEqual(s));
    ASSERT_EQ(c.DiffPairList().size(), 1u);
    EXPECT_NE(c.DiffPairList()[0].get(), s.DiffPairList()[0].get()); // own copies

    struct Case
    {
        const char* name;
        void (*edit)(CNetworkPostprocSetup&);
        bool equal;
    } cases[] = {
        {"multiplier", [](CNetworkPostprocSetup& x) { x.ImpedMultiplier = 1.0; }, false},
        {"NaN multiplier", [](CNetworkPostprocSetup& x) { x.ImpedMultiplier = std::nan(""); }, false},
        {"port length", [](CNetworkPostprocSetup& x) { x.PortLengths[1] = 5.0; }, false},
        {"pair", [](CNetworkPostprocSetup& x) { x.AddDiffPair(CQuexDifferentialPair()); }, false},
        {"default dists", [](CNetworkPostprocSetup& x) { x.DefaultDists.reset(); }, false},
        {"explicit impeds ignored",
         [](CNetworkPostprocSetup& x)
         { x.Impeds = std::make_unique<sparam::ComplexVector>(3, Complex(1.0, 0.0)); },
         true},
        {"names ignored", [](CNetworkPostprocSetup& x) { x.GetNames() = {"n"}; }, true},
    };
    for (const Case& k : cases)
    {
        CNetworkPostprocSetup t(s);
        k.edit(t);
        EXPECT_EQ(t.IsEqual(s), k.equal) << k.name;
    }

    CNetworkPostprocSetup q({1});
    EXPECT_FALSE(q.HasPostprocessing());
    q.ImpedMultiplier = std::nan("");
    EXPECT_TRUE(q.HasPostprocessing());
    CNetworkPostprocSetup empty;
    empty.DoRenorm = true;
    EXPECT_FALSE(empty.HasPostprocessing()); // matrix size 0

    q.RenormImpeds = std::make_unique<sparam::ComplexVector>(1);
    EXPECT_FALSE(q.SetRenormToPortImpeds(false));
    EXPECT_NE(q.RenormImpeds, nullptr);
    EXPECT_FALSE(q.SetRenormToPortImpeds(true));
    EXPECT_EQ(q.RenormImpeds, nullptr);
    EXPECT_TRUE(q.SetRenormToPortImpeds(true));

    q.Dists = std::make_unique<TNT::Vector<double>>(1, 0.5);
    EXPECT_TRUE(q.NeedsDeembedding());
    EXPECT_EQ(q.GetDeembedDistances(), q.Dists.get());
    q.ClearExplicitRenormAndDeembed();
    EXPECT_FALSE(q.HasExplicitRenormOrDeembed());
    q.Reset();
    EXPECT_EQ(q.mMatrixSize, 0);
    EXPECT_TRUE(q.Modes.empty());
}
