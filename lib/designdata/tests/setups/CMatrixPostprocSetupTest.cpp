#include "designdata/setups/CMatrixPostprocSetup.h"

#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkPostprocSetup.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using Entry = CMatrixPostprocSourceEntry;

Entry Mode(const char* charImp = "Zpi", bool renorm = false, std::complex<double> z = {50.0, 0.0},
           bool active = true)
{
    Entry e;
    e.CharImp = charImp;
    e.IsRenormalized = renorm;
    e.RenormImpedance = z;
    e.IsSourceActive = active;
    return e;
}

struct FakePorts : IMatrixPostprocPortSource
{
    struct Port
    {
        AString Name;
        CMatrixPostprocPortInfo Info;
        bool Active = true;
    };
    bool Fss = false;
    double Multiplier = 1.0;
    std::vector<id::ID> Order;
    std::map<id::ID, Port> Ports;
    std::vector<CMatrixPostprocDiffPairDef> Pairs;

    void Add(id::ID id, const AString& name, CMatrixPostprocPortInfo info, bool active = true)
    {
        Order.push_back(id);
        Ports[id] = {name, std::move(info), active};
    }
    bool IsFssIncidentWaveSetup() const override { return Fss; }
    void GetPortList(std::vector<id::ID>& ports) const override { ports = Order; }
    bool IsActiveWithSources(id::ID id) const override
    {
        const auto it = Ports.find(id);
        return it != Ports.end() && it->second.Active && it->second.Info.GetNumActiveSources() > 0;
    }
    bool GetPortInfo(id::ID id, CMatrixPostprocPortInfo& info) const override
    {
        const auto it = Ports.find(id);
        if (it == Ports.end())
            return false;
        info = it->second.Info;
        return true;
    }
    AString GetBoundaryName(id::ID id) const override
    {
        const auto it = Ports.find(id);
        return it == Ports.end() ? AString() : it->second.Name;
    }
    double GetPortImpedanceMultiplier() const override { return Multiplier; }
    void CopyDiffPairs(std::vector<CMatrixPostprocDiffPairDef>& pairs) const override { pairs = Pairs; }
};

struct FakeDomains : IMatrixPostprocDomainSource
{
    std::vector<id::ID> Domains;
    std::map<id::ID, std::vector<id::ID>> Children;
    std::map<id::ID, id::ID> BoundaryDomain;
    std::map<id::ID, AString> Names;
    std::vector<id::ID> InactiveCells;

    void GetDomainIDs(std::vector<id::ID>& d) const override { d = Domains; }
    bool HasChildDomains(id::ID d) const override { return Children.count(d) && !Children.at(d).empty(); }
    void GetChildDomains(id::ID d, std::vector<id::ID>& c) const override
    {
        c = Children.count(d) ? Children.at(d) : std::vector<id::ID>{};
    }
    id::ID GetDomainForBoundary(id::ID b) const override
    {
        return BoundaryDomain.count(b) ? BoundaryDomain.at(b) : id::invalidID;
    }
    bool IsArrayCellActive(id::ID d) const override
    {
        return std::find(InactiveCells.begin(), InactiveCells.end(), d) == InactiveCells.end();
    }
    AString GetDomainName(id::ID d) const override { return Names.count(d) ? Names.at(d) : AString(); }
};

CMatrixPostprocPortInfo Wave(std::vector<Entry> entries, bool deembed = false, double dist = 0.0)
{
    CMatrixPostprocPortInfo info;
    info.Entries = std::move(entries);
    info.DoDeembed = deembed;
    info.DeembedDist = dist;
    return info;
}

CMatrixPostprocPortInfo Lumped(double r, double x, bool calibrate = false,
                               std::vector<Entry> entries = {Mode()})
{
    CMatrixPostprocPortInfo info = Wave(std::move(entries), calibrate);
    info.IsLumped = true;
    info.FullResistance = r;
    info.FullReactance = x;
    return info;
}

CMatrixPostprocSetup::Options Modal(bool modal = true)
{
    CMatrixPostprocSetup::Options o;
    o.DrivenModal = modal;
    return o;
}

std::complex<double> At(const sparam::ComplexVector& v, int i)
{
    return {v[i].re, v[i].im};
}

CMatrixPostprocDiffPairDef Pair(id::ID pos, int posTerm, id::ID neg, int negTerm, bool matched = false)
{
    CMatrixPostprocDiffPairDef def;
    def.PosBoundary = pos;
    def.PosTerm = posTerm;
    def.NegBoundary = neg;
    def.NegTerm = negTerm;
    def.CommonName = "Comm1";
    def.DiffName = "Diff1";
    def.UseMatched = matched;
    return def;
}

TEST(CMatrixPostprocSetup, NoPortsAndPeriodicIncidentWave)
{
    FakePorts ports;
    ports.Multiplier = 2.0;
    CNetworkPostprocSetup setup({3});
    setup.DoRenorm = true;
    CMatrixPostprocSetup::Options o = Modal(false);
    o.ExtrapToDC = true;
    CMatrixPostprocSetup::Init(ports, nullptr, setup, o);
    EXPECT_EQ(setup.NumPorts, 0);
    EXPECT_EQ(setup.mMatrixSize, 0);
    EXPECT_TRUE(setup.Modes.empty());
    EXPECT_FALSE(setup.PortImpeds || setup.DefaultImpeds || setup.DefaultDists);
    EXPECT_FALSE(setup.DoRenorm);
    EXPECT_FALSE(setup.IsModal);
    EXPECT_TRUE(setup.ExtrapToDC);
    EXPECT_FALSE(setup.LosslessDeembed);
    EXPECT_DOUBLE_EQ(setup.ImpedMultiplier, 2.0);

    ports.Fss = true;
    ports.Add(1, "P1", Wave({Mode()})); // ignored in the periodic case
    CMatrixPostprocSetup::Init(ports, nullptr, setup, Modal());
    EXPECT_EQ(setup.NumPorts, 2);
    EXPECT_EQ(setup.mMatrixSize, 2);
    EXPECT_EQ(setup.Modes, (std::vector<int>{1, 1}));
    EXPECT_EQ(setup.PortCharImpeds, (std::vector<int>{0, 0}));
    ASSERT_TRUE(setup.PortImpeds);
    EXPECT_EQ(At(*setup.PortImpeds, 1), std::complex<double>(0.0, 0.0));
    EXPECT_FALSE(setup.DefaultImpeds || setup.DefaultDists);
    EXPECT_TRUE(setup.CalibratePorts.empty());
    EXPECT_FALSE(setup.ExtrapToDC);
}

TEST(CMatrixPostprocSetup, CharacteristicImpedanceCodes)
{
    struct Case
    {
        bool modal;
        bool lumped;
        std::vector<const char*> words;
        std::vector<int> codes;
        bool zpiOnly;
    };
    const Case cases[] = {
        {true, false, {"Zpi", "Zvi"}, {64, 128}, false},
        {true, false, {"Zpi", "Zpv"}, {64, 256}, false},
        {true, false, {"Zpi", ""}, {64, 128}, false},
        {true, false, {"Zpi", "Zpi"}, {64, 64}, true},
        {true, true, {"Zvi"}, {64}, true},
        {false, false, {"Zvi", "Zpv"}, {64, 64}, true},
    };
    for (const Case& c : cases)
    {
        std::vector<Entry> entries;
        for (const char* w : c.words)
            entries.push_back(Mode(w));
        FakePorts ports;
        ports.Add(1, "P1", c.lumped ? Lumped(50, 0, false, entries) : Wave(entries));
        CNetworkPostprocSetup setup;
        CMatrixPostprocSetup::Init(ports, nullptr, setup, Modal(c.modal));
        EXPECT_EQ(setup.PortCharImpeds, c.codes) << c.words[0] << " lumped " << c.lumped;
        EXPECT_EQ(setup.UseZpiOnly, c.zpiOnly) << c.words.size();
    }
}

TEST(CMatrixPostprocSetup, ModalWithoutRenormalisationKeepsOnlyPortImpeds)
{
    FakePorts ports;
    ports.Multiplier = 2.0;
    ports.Add(1, "W1", Wave({Mode(), Mode()}));
    ports.Add(2, "L1", Lumped(25.0, 5.0));
    CNetworkPostprocSetup setup;
    CMatrixPostprocSetup::Init(ports, nullptr, setup, Modal());
    EXPECT_EQ(setup.NumPorts, 2);
    EXPECT_EQ(setup.mMatrixSize, 3);
    EXPECT_EQ(setup.Modes, (std::vector<int>{2, 1}));
    EXPECT_FALSE(setup.DefaultImpeds);
    EXPECT_FALSE(setup.DefaultDists);
    EXPECT_FALSE(setup.DoRenorm);
    ASSERT_TRUE(setup.PortImpeds);
    EXPECT_EQ(At(*setup.PortImpeds, 0), std::complex<double>(50.0, 0.0));
    EXPECT_EQ(At(*setup.PortImpeds, 1), std::complex<double>(50.0, 0.0));
    EXPECT_EQ(At(*setup.PortImpeds, 2), std::complex<double>(50.0, 10.0));
    EXPECT_EQ(setup.DoPortRenorm, (std::vector<bool>{false, false, false}));

    // A renormalised mode keeps every default and takes its complex impedance.
    ports.Ports[1].Info.Entries[1] = Mode("Zpi", true, {30.0, -4.0});
    CMatrixPostprocSetup::Init(ports, nullptr, setup, Modal());
    ASSERT_TRUE(setup.DefaultImpeds);
    EXPECT_TRUE(setup.DoRenorm);
    EXPECT_EQ(At(*setup.DefaultImpeds, 1), std::complex<double>(30.0, -4.0));
    EXPECT_EQ(At(*setup.PortImpeds, 1), std::complex<double>(30.0, -4.0));
    EXPECT_EQ(setup.DoPortRenorm, (std::vector<bool>{false, true, false}));
}

TEST(CMatrixPostprocSetup, DeembeddingAndCalibration)
{
    FakePorts ports;
    ports.Add(1, "W1", Wave({Mode(), Mode()}, true, 0.0025));
    ports.Add(2, "L1", Lumped(50.0, 0.0, true));
    ports.Add(3, "W2", Wave({Mode()}));
    lumpedport::DimensionMap dims{{2, {0.002, 0.005}}};
    CMatrixPostprocSetup::Options o = Modal();
    o.PortDimensions = &dims;
    CNetworkPostprocSetup setup;
    CMatrixPostprocSetup::Init(ports, nullptr, setup, o);
    EXPECT_TRUE(setup.DoDeembed);
    ASSERT_TRUE(setup.DefaultDists);
    const std::vector<double> dists{0.0025, 0.0025, 0.0, 0.0};
    for (int r = 0; r < 4; ++r)
        EXPECT_DOUBLE_EQ((*setup.DefaultDists)[r], dists[r]) << r;
    EXPECT_EQ(setup.CalibratePorts, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(setup.PortLengths, (std::vector<double>{0.0, 0.002, 0.0}));
    EXPECT_EQ(setup.PortWidths, (std::vector<double>{0.0, 0.005, 0.0}));
    // Calibration alone keeps the default impedances of a modal design.
    EXPECT_TRUE(setup.HasPortsToCalibrate());
    EXPECT_TRUE(setup.DefaultImpeds);

    // Only the lumped port de-embeds: no distances.
    ports.Ports[1].Info.DoDeembed = false;
    CMatrixPostprocSetup::Init(ports, nullptr, setup, o);
    EXPECT_FALSE(setup.DoDeembed);
    EXPECT_FALSE(setup.DefaultDists);
}

TEST(CMatrixPostprocSetup, PortFilterAndInactiveSources)
{
    FakePorts ports;
    ports.Add(1, "A", Wave({Mode(), Mode("Zpi", false, {}, false), Mode()}));
    ports.Add(2, "B", Wave({Mode()}), false);
    struct Case
    {
        bool includeInactive;
        int numPorts;
        int size;
        std::vector<int> modes;
    };
    for (const Case& c : {Case{true, 2, 3, {2, 1}}, Case{false, 1, 2, {2}}})
    {
        CMatrixPostprocSetup::Options o = Modal();
        o.IncludeInactivePorts = c.includeInactive;
        CNetworkPostprocSetup setup;
        CMatrixPostprocSetup::Init(ports, nullptr, setup, o);
        EXPECT_EQ(setup.NumPorts, c.numPorts);
        EXPECT_EQ(setup.mMatrixSize, c.size);
        EXPECT_EQ(setup.Modes, c.modes);
        EXPECT_EQ(static_cast<int>(setup.PortCharImpeds.size()), c.size);
        EXPECT_EQ(static_cast<int>(setup.DoPortRenorm.size()), c.size);
    }
}

TEST(CMatrixPostprocSetup, TerminalRenormalisationKeepsComplexReference)
{
    FakePorts ports;
    ports.Multiplier = 3.0;
    ports.Add(1, "P1", Wave({Mode("Zpi", true, {50.0, 7.5}), Mode()}));
    ports.Add(2, "L1", Lumped(40.0, 0.0, false, {Mode("Zpi", true, {75.0, 0.0}), Mode()}));
    CNetworkPostprocSetup setup;
    CMatrixPostprocSetup::Init(ports, nullptr, setup, Modal(false));
    ASSERT_TRUE(setup.DefaultImpeds); // a terminal design keeps them
    const std::complex<double> expected[] = {{50.0, 7.5}, {0.0, 0.0}, {75.0, 0.0}, {0.0, 0.0}};
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ(At(*setup.DefaultImpeds, r), expected[r]) << r;
        EXPECT_EQ(At(*setup.PortImpeds, r), expected[r]) << r;
    }
    EXPECT_EQ(setup.DoPortRenorm, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(setup.DoRenorm);
}

TEST(CMatrixPostprocSetup, DifferentialPairsAndUseMatched)
{
    FakePorts ports;
    ports.Add(1, "P1", Wave({Mode("Zpi", true, {50, 0}), Mode("Zpi", true, {50, 0})}));
    ports.Add(2, "P2", Wave({Mode(), Mode("Zpi", false, {}, false), Mode()}));
    ports.Pairs.push_back(Pair(1, 1, 2, 2, true)); // P2 terminal 2 is its second active row
    ports.Pairs.push_back(Pair(2, 0, 1, 0));
    ports.Pairs.back().IsActive = false;
    CNetworkPostprocSetup setup;
    CMatrixPostprocSetup::Init(ports, nullptr, setup, Modal(false));
    ASSERT_EQ(setup.DiffPairList().size(), 1u);
    const CQuexDifferentialPair& p = *setup.DiffPairList()[0];
    EXPECT_EQ(p.m_PosTerminalIndex, 1);
    EXPECT_EQ(p.m_NegTerminalIndex, 3);
    EXPECT_EQ(p.m_CommPortName, "P1");
    EXPECT_EQ(p.m_DiffPortName, "P2");
    EXPECT_EQ(p.m_DiffName, "Diff1");
    EXPECT_EQ(p.m_CommonName, "Comm1");
    EXPECT_TRUE(p.m_UseMatched);
    EXPECT_EQ(At(*setup.DefaultImpeds, 1), std::complex<double>(100.0, 0.0));
    EXPECT_EQ(At(*setup.DefaultImpeds, 3), std::complex<double>(25.0, 0.0));
    EXPECT_EQ(At(*setup.PortImpeds, 1), std::complex<double>(50.0, 0.0));
    // UseMatched clears the renormalisation flag even of a renormalised terminal.
    EXPECT_EQ(setup.DoPortRenorm, (std::vector<bool>{true, false, false, false}));

    // Modal designs get no pairs.
    CMatrixPostprocSetup::Init(ports, nullptr, setup, Modal(true));
    EXPECT_TRUE(setup.DiffPairList().empty());
}

TEST(CMatrixPostprocSetup, BadPairTerminalsAreReportedAndSkipped)
{
    FakePorts ports;
    ports.Add(1, "P1", Wave({Mode(), Mode()}));
    ports.Add(2, "P2", Wave({Mode(), Mode("Zpi", false, {}, false)}));
    struct Case
    {
        int posTerm, negTerm;
        const char* assertion;
    };
    const Case cases[] = {
        {2, 0, "posAbsoluteIndex >= 0 && posAbsoluteIndex < setup.mMatrixSize"}, // beyond its port
        {-1, 0, "posAbsoluteIndex >= 0 && posAbsoluteIndex < setup.mMatrixSize"},
        {0, 1, "negAbsoluteIndex >= 0 && negAbsoluteIndex < setup.mMatrixSize"}, // inactive terminal
    };
    for (const Case& c : cases)
    {
        ports.Pairs = {Pair(1, c.posTerm, 2, c.negTerm)};
        diag::AssertionCapture capture;
        CNetworkPostprocSetup setup;
        CMatrixPostprocSetup::Init(ports, nullptr, setup, Modal(false));
        EXPECT_TRUE(capture.Contains(c.assertion)) << c.posTerm << " " << c.negTerm;
        EXPECT_TRUE(setup.DiffPairList().empty());
        EXPECT_EQ(At(*setup.DefaultImpeds, 0), std::complex<double>(0.0, 0.0));
    }
}

// Parent 10 with children 11, 12 (cell 12 inactive): two taken copies of S = 3 rows.
FakeDomains TwoCopyDomains()
{
    FakeDomains d;
    d.Domains = {10, 11, 12};
    d.Children[10] = {11, 12};
    d.Names = {{10, "Cell_0_"}, {11, "Cell_1_"}, {12, "Cell_2_"}};
    d.InactiveCells = {12};
    return d;
}

TEST(CMatrixPostprocSetup, ArrayReplicasCarryDomainPrefixes)
{
    FakeDomains domains = TwoCopyDomains();
    FakePorts ports;
    ports.Add(1, "P1", Wave({Mode(), Mode()}));
    ports.Add(2, "P2", Wave({Mode()}));
    domains.BoundaryDomain = {{1, 10}, {2, 10}};
    ports.Pairs = {Pair(1, 0, 2, 0, true)};
    CNetworkPostprocSetup setup;
    CMatrixPostprocSetup::Init(ports, &domains, setup, Modal(false));
    EXPECT_EQ(setup.NumPorts, 4);
    EXPECT_EQ(setup.mMatrixSize, 6);
    EXPECT_EQ(setup.Modes, (std::vector<int>{2, 1, 2, 1}));
    ASSERT_EQ(setup.DiffPairList().size(), 2u);
    const auto& a = *setup.DiffPairList()[0];
    const auto& b = *setup.DiffPairList()[1];
    EXPECT_EQ(a.m_PosTerminalIndex, 0);
    EXPECT_EQ(a.m_NegTerminalIndex, 2);
    EXPECT_EQ(b.m_PosTerminalIndex, 3);
    EXPECT_EQ(b.m_NegTerminalIndex, 5);
    EXPECT_EQ(a.m_DiffName, "Cell_0_Diff1");
    EXPECT_EQ(b.m_CommonName, "Cell_1_Comm1");
    EXPECT_EQ(setup.DoPortRenorm, std::vector<bool>(6, false));
}

TEST(CMatrixPostprocSetup, PairsOfSeveralParentsLandOnTheirOwnRows)
{
    // Parent 10 (children 11, 12; cell 12 inactive) holds P1 (2 rows) -> rows 0-1 and 2-3.
    // Parent 20 (child 21) holds P2 (1 row) and P3 (2 rows) -> rows 4-6 and 7-9.
    FakeDomains domains = TwoCopyDomains();
    domains.Domains = {10, 11, 12, 20, 21};
    domains.Children[20] = {21};
    domains.Names[20] = "B0_";
    domains.Names[21] = "B1_";
    FakePorts ports;
    ports.Add(2, "P2", Wave({Mode()}));
    ports.Add(1, "P1", Wave({Mode(), Mode()}));
    ports.Add(3, "P3", Wave({Mode(), Mode()}));
    domains.BoundaryDomain = {{1, 10}, {2, 20}, {3, 20}};
    ports.Pairs = {Pair(2, 0, 3, 1), Pair(1, 0, 1, 1)};
    CNetworkPostprocSetup setup;
    diag::AssertionCapture capture;
    CMatrixPostprocSetup::Init(ports, &domains, setup, Modal(false));
    EXPECT_TRUE(capture.Empty());
    EXPECT_EQ(setup.mMatrixSize, 10);
    EXPECT_EQ(setup.Modes, (std::vector<int>{2, 2, 1, 2, 1, 2}));
    const std::vector<std::pair<int, int>> expected{{4, 6}, {7, 9}, {0, 1}, {2, 3}};
    ASSERT_EQ(setup.DiffPairList().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(setup.DiffPairList()[i]->m_PosTerminalIndex, expected[i].first) << i;
        EXPECT_EQ(setup.DiffPairList()[i]->m_NegTerminalIndex, expected[i].second) << i;
    }
    EXPECT_EQ(setup.DiffPairList()[1]->m_DiffName, "B1_Diff1");
}

TEST(CMatrixPostprocSetup, DomainInconsistenciesAreReported)
{
    FakeDomains domains = TwoCopyDomains();
    domains.Domains = {10, 11, 12, 20, 21};
    domains.Children[20] = {21};
    FakePorts ports;
    ports.Add(1, "P1", Wave({Mode()}));
    ports.Add(2, "P2", Wave({Mode()}));
    ports.Add(3, "P3", Wave({Mode()}));
    domains.BoundaryDomain = {{1, 10}, {2, 20}, {3, 99}}; // 99 is no parent
    ports.Pairs = {Pair(1, 0, 2, 0)};
    CNetworkPostprocSetup setup;
    diag::AssertionCapture capture;
    CMatrixPostprocSetup::Init(ports, &domains, setup, Modal(false));
    EXPECT_TRUE(capture.Contains("parentIter != parentDomainToPortsMap.end()"));
    EXPECT_TRUE(capture.Contains(
        "domainMgr->GetDomainForBoundary(posBnd) == domainMgr->GetDomainForBoundary(negBnd)"));
    EXPECT_EQ(setup.mMatrixSize, 4); // P1 twice, P2 twice; P3 left out
    EXPECT_TRUE(setup.DiffPairList().empty());
}

} // namespace
