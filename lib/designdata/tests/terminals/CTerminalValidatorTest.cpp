#include "TerminalTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/terminals/CTerminalValidator.h"

#include <gtest/gtest.h>

using namespace termtest;

namespace
{
// Sheets on the wave-port plane x = 20: A (y -4..-3), B (y 3..4) and C (y -3..-2) touching A
// along y = -3.
struct ValidateFixture : Microstrip, ::testing::Test
{
    static constexpr id::ID kA = 7, kB = 8, kC = 9;
    ValidateFixture()
    {
        tmodel.AddSheet(kA, "A", {20, -4, 1}, {20, -3, 2});
        tmodel.AddSheet(kB, "B", {20, 3, 1}, {20, 4, 2});
        tmodel.AddSheet(kC, "C", {20, -3, 1}, {20, -2, 2});
    }
    CBoundary* Terminal(const AString& name, std::vector<id::ID> faces, std::vector<id::ID> edges = {})
    {
        return tmgr.AddKind(boundarykind::kTerminal, name, faces, {}, edges);
    }
    void Attach(CBoundary* port, CBoundary* terminal)
    {
        ASSERT_TRUE(tmgr.AttachTerminalToPort(nullptr, port->GetID(), terminal->GetID(), -1));
    }
    size_t Count(int textId)
    {
        size_t n = 0;
        for (const auto& r : rec.Records())
            n += r.textId == textId;
        return n;
    }
    CTerminalValidator validator{tmgr, &tmodel, &tmodel};
};
} // namespace

TEST_F(ValidateFixture, SeparateTerminalsOnTheirPortsPass)
{
    CBoundary* wave = AddWavePort();
    Attach(wave, Terminal("TA", {kA * 100 + 1}));
    Attach(wave, Terminal("TB", {kB * 100 + 1}));
    PortOf(wave)->GetTerminalRecords().push_back({}); // an unassigned record is skipped
    EXPECT_TRUE(validator.ValidateTerminals(nullptr));
    EXPECT_TRUE(rec.Empty());
}

TEST_F(ValidateFixture, TerminalsWithoutPortReportedOnce)
{
    AddWavePort();
    Terminal("TA", {kA * 100 + 1});
    Terminal("TB", {kB * 100 + 1});
    EXPECT_FALSE(validator.ValidateTerminals(nullptr));
    EXPECT_EQ(Count(ddmsg::kTerminalWithoutPort.textId), 1u);
    EXPECT_TRUE(rec.Find(ddmsg::kTerminalWithoutPort).has_value());
}

TEST_F(ValidateFixture, FirstAndThirdTouchingGiveOneMessageNamingThem)
{
    CBoundary* wave = AddWavePort();
    Attach(wave, Terminal("TA", {kA * 100 + 1}));
    Attach(wave, Terminal("TB", {kB * 100 + 1}));
    Attach(wave, Terminal("TC", {kC * 100 + 1}));
    EXPECT_FALSE(validator.ValidateTerminals(nullptr));
    ASSERT_EQ(Count(ddmsg::kTerminalsTouch.textId), 1u);
    auto m = rec.Find(ddmsg::kTerminalsTouch);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->args, (std::vector<AString>{"TA", "TC"}));
}

TEST_F(ValidateFixture, TouchingByEdgesAndEdgeEnds)
{
    struct Case
    {
        const char* what;
        std::vector<id::ID> facesA, edgesA, facesB, edgesB;
        bool touch;
    };
    // Edges on x = 20: 20001 (y -1..0) and 20002 (y 0..1) share the vertex (20, 0, 3); 20003 is
    // apart; 20004 ends on sheet B's face.
    tmodel.AddEdge(20001, kA, {20, -1, 3}, {20, 0, 3});
    tmodel.AddEdge(20002, kB, {20, 0, 3}, {20, 1, 3});
    tmodel.AddEdge(20003, kC, {20, 2, 3}, {20, 2.5, 3});
    tmodel.AddEdge(20004, kC, {20, 3.5, 1.5}, {20, 3.5, 5});
    const Case cases[] = {
        {"shared vertex", {}, {20001}, {}, {20002}, true},
        {"edges apart", {}, {20001}, {}, {20003}, false},
        {"end of B's edge on A's face", {kB * 100 + 1}, {}, {}, {20004}, true},
        {"end of A's edge on B's face", {}, {20004}, {kB * 100 + 1}, {}, true},
        {"faces apart", {kA * 100 + 1}, {}, {kB * 100 + 1}, {}, false},
    };
    for (const Case& c : cases)
    {
        CBoundary* wave = AddWavePort();
        Attach(wave, Terminal("TA", c.facesA, c.edgesA));
        Attach(wave, Terminal("TB", c.facesB, c.edgesB));
        rec.Clear();
        EXPECT_EQ(validator.ValidateTerminals(nullptr), !c.touch) << c.what;
        EXPECT_EQ(Count(ddmsg::kTerminalsTouch.textId), c.touch ? 1u : 0u) << c.what;
        tmgr.DeleteAllBoundaries();
    }
}

TEST_F(ValidateFixture, LumpedPortWithTwoTerminalRecords)
{
    CBoundary* lumped = AddLumpedPort();
    Attach(lumped, Terminal("TA", {kA * 100 + 1}));
    Attach(lumped, Terminal("TB", {kB * 100 + 1}));
    EXPECT_FALSE(validator.ValidateTerminals(nullptr));
    auto m = rec.Find(ddmsg::kLumpedPortTerminals);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->args, (std::vector<AString>{"Port1"}));
}

TEST_F(ValidateFixture, DielectricsOnPortFaces)
{
    CBoundary* lumped = AddLumpedPort();
    CBoundary* wave = AddWavePort();
    // Substrate (insulator) and the copper trace meet the wave face; copper does not count.
    EXPECT_TRUE(validator.DielectricsOnBoundaryShareMaterial(nullptr, wave->GetID()));
    // A second dielectric of another material above the substrate on the port plane.
    CMaterial glass("glass");
    glass.SetSimpleProperty(CMatProperty::kBulkConductivity, 0.0);
    materials.AddMaterial(glass);
    tmodel.AddSolid(10, "Cover", "glass", {20, -5, 5}, {25, 5, 10});
    EXPECT_FALSE(validator.DielectricsOnBoundaryShareMaterial(nullptr, wave->GetID()));
    tmodel.SetMaterial(10, "insulator");
    EXPECT_TRUE(validator.DielectricsOnBoundaryShareMaterial(nullptr, wave->GetID()));
    tmodel.SetMaterial(10, "glass");
    // A lumped port is not checked; a missing boundary passes.
    EXPECT_TRUE(validator.DielectricsOnBoundaryShareMaterial(nullptr, lumped->GetID()));
    EXPECT_TRUE(validator.DielectricsOnBoundaryShareMaterial(nullptr, 9999));
}
