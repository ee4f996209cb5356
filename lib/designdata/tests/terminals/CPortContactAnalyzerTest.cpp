#include "TerminalTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/terminals/CPortContactAnalyzer.h"

#include <gtest/gtest.h>

using namespace termtest;

namespace
{
struct ContactFixture : Microstrip, ::testing::Test
{
    CPortContactAnalyzer analyzer{tmgr, &tmodel, &tmodel};
    std::vector<ConductorRecord> solids, sheets;
    std::vector<id::ID> F, E;

    bool Run(const CBoundary* port)
    {
        solids.clear();
        sheets.clear();
        F.clear();
        E.clear();
        EXPECT_TRUE(analyzer.LocateConductors(nullptr, 0, 30, Parts(), solids, sheets));
        return analyzer.FindPortContacts(nullptr, 30, 90, port->GetID(), solids, sheets, F, E);
    }
};
} // namespace

TEST_F(ContactFixture, InteriorFacesAndPerimeterEdgesOfTheMicrostripPorts)
{
    // Wave port: the trace's end face lies in it; the ground's edge runs along its bottom, and
    // the port's own bottom edge lies on the ground.
    ASSERT_TRUE(Run(AddWavePort()));
    EXPECT_EQ(F, (std::vector<id::ID>{kTraceEnd}));
    EXPECT_EQ(E, (std::vector<id::ID>{3012, 5011}));

    // Lumped port between trace and ground: only perimeter contacts, each collected once
    // although the trace's start and bottom faces both report the top edge.
    ASSERT_TRUE(Run(AddLumpedPort()));
    EXPECT_TRUE(F.empty());
    EXPECT_EQ(E, (std::vector<id::ID>{4011, 4013}));
    EXPECT_TRUE(rec.Records().empty());
}

TEST_F(ContactFixture, FaceUnderABoundaryGivesItsEdges)
{
    tmgr.AddKind(boundarykind::kPerfectE, "EndCap", {kTraceEnd});
    ASSERT_TRUE(Run(AddWavePort()));
    EXPECT_TRUE(F.empty());
    ASSERT_GE(E.size(), 4u);
    EXPECT_EQ(std::vector<id::ID>(E.begin(), E.begin() + 4), (std::vector<id::ID>{2021, 2022, 2023, 2024}));
}

TEST_F(ContactFixture, ContactsCoveredByTerminalsGive10788)
{
    CBoundary* port = AddWavePort();
    CBoundary* faceTerminal = tmgr.AddKind(boundarykind::kTerminal, "T1", {kTraceEnd});
    CBoundary* edgeTerminal = tmgr.AddKind(boundarykind::kTerminal, "T2", {kGroundFace, kWaveFace});
    PortOf(port)->SetTerminalID(faceTerminal->GetID(), -1);
    PortOf(port)->SetTerminalID(edgeTerminal->GetID(), -1);
    EXPECT_FALSE(Run(port));
    EXPECT_TRUE(F.empty());
    EXPECT_TRUE(rec.HasMessage(kErrorMessage, ddmsg::kTerminalPortContacts));
    EXPECT_EQ(rec.Records().at(0).args.at(0), "Port2");
}

TEST_F(ContactFixture, BoxTestKeepsExactQueriesAwayFromFarConductors)
{
    CBoundary* port = AddWavePort();
    // Only the reference box, far off: no exact query at all.
    std::vector<ConductorRecord> far;
    ConductorRecord ref;
    ASSERT_TRUE(analyzer.BuildConductorRecord(kRef, ref));
    far.push_back(ref);
    const int before = tmodel.ExactQueries();
    EXPECT_FALSE(analyzer.FindPortContacts(nullptr, 0, 100, port->GetID(), far, {}, F, E));
    EXPECT_EQ(tmodel.ExactQueries(), before);
}
