#include "TerminalTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "basekit/diag/Assert.h"
#include "basekit/msg/ProgressMonitor.h"
#include "designdata/terminals/CConductorLocator.h"

#include <gtest/gtest.h>

using namespace termtest;

namespace
{
struct LocatorFixture : Microstrip, ::testing::Test
{
    CConductorLocator locator{tmgr, &tmodel, &tmodel};

    std::vector<id::ID> Ids(const std::vector<ConductorRecord>& records)
    {
        std::vector<id::ID> ids;
        for (const auto& r : records)
            ids.push_back(r.BodyID);
        return ids;
    }
};
} // namespace

TEST_F(LocatorFixture, SheetsConductThroughBoundariesSolidsThroughMaterialOrWholeBodyAssignment)
{
    // A copper sheet without a conducting boundary is no conductor; the ground sheet is.
    tmodel.SetMaterial(kLumpedSheet, "copper");
    std::vector<ConductorRecord> sheets, solids;
    ASSERT_TRUE(locator.LocateConductingSheets(nullptr, 0, 15, Parts(), sheets));
    EXPECT_EQ(Ids(sheets), (std::vector<id::ID>{kGround}));

    // Substrate (insulator): a face assignment does not make it a conductor ...
    tmgr.AddKind(boundarykind::kPerfectE, "PerfFace", {101});
    ASSERT_TRUE(locator.LocateConductingSolids(nullptr, 15, 30, Parts(), solids));
    EXPECT_EQ(Ids(solids), (std::vector<id::ID>{kTrace, kRef}));

    // ... a whole-body assignment does, once, even under two conducting boundaries.
    tmgr.AddKind(boundarykind::kPerfectE, "PerfBody1", {}, {kSubstrate});
    tmgr.AddKind(boundarykind::kPerfectE, "PerfBody2", {}, {kSubstrate});
    solids.clear();
    ASSERT_TRUE(locator.LocateConductingSolids(nullptr, 15, 30, Parts(), solids));
    EXPECT_EQ(Ids(solids), (std::vector<id::ID>{kTrace, kRef, kSubstrate}));

    const ConductorRecord& trace = solids[0];
    EXPECT_EQ(trace.Name, "Trace");
    EXPECT_EQ(trace.Faces.size(), 6u);
    EXPECT_EQ(trace.Faces[1].FaceID, kTraceEnd);
    EXPECT_DOUBLE_EQ(trace.Faces[1].Low.x, 20.0);
    EXPECT_DOUBLE_EQ(trace.High.z, 5.1);
}

TEST_F(LocatorFixture, CancelStopsAndKeepsWhatWasFound)
{
    struct CancelAfter : NullProgressMonitor
    {
        int left = 0;
        bool IsCancelled() override { return left-- <= 0; }
    } progress;
    progress.left = 3; // parts 0..2 are looked at (the ground is part 2)
    std::vector<ConductorRecord> sheets;
    EXPECT_FALSE(locator.LocateConductingSheets(&progress, 0, 15, Parts(), sheets));
    EXPECT_EQ(Ids(sheets), (std::vector<id::ID>{kGround}));
}

TEST_F(LocatorFixture, BoxTestsUseTheTolerance)
{
    struct Case
    {
        double gap;
        bool meet;
    } cases[] = {{0.0, true}, {0.5e-6, true}, {2e-6, false}};
    for (const Case& c : cases)
    {
        FaceBox a{1, {1, 1, 1}, {0, 0, 0}};
        FaceBox b{2, {3, 1, 1}, {1 + c.gap, 0, 0}};
        EXPECT_EQ(CQuexBoundaryMgrBase::FaceBoxesMeet(a, b), c.meet) << c.gap;
        ConductorRecord conductor;
        conductor.Faces = {a};
        PortRecord port;
        port.Faces = {b};
        EXPECT_EQ(CConductorLocator::ConductorTouchesPortBox(conductor, port), c.meet) << c.gap;
    }
}

TEST_F(LocatorFixture, PortRecordIsTheUnionOfItsFaceBoxesAndEmptyWithoutFaces)
{
    CBoundary* port = tmgr.AddKind(boundarykind::kWavePort, "Two", {kLumpedFace, kWaveFace});
    PortRecord record;
    locator.BuildPortRecord(port->GetID(), record);
    ASSERT_EQ(record.Faces.size(), 2u);
    EXPECT_EQ(record.Low, CPos3D(2, -5, 0));
    EXPECT_EQ(record.High, CPos3D(20, 5, 10));

    CBoundary* empty = tmgr.AddKind(boundarykind::kWavePort, "Empty", {});
    locator.BuildPortRecord(empty->GetID(), record);
    EXPECT_TRUE(record.Faces.empty());
    EXPECT_EQ(record.High, CPos3D());
    std::vector<ConductorRecord> solids, sheets;
    ASSERT_TRUE(locator.LocateConductors(nullptr, 0, 30, Parts(), solids, sheets));
    for (const auto& c : solids)
        EXPECT_FALSE(CConductorLocator::ConductorTouchesPortBox(c, record));

    // The exact test needs the interrogation as well: the trace's end face overlaps the wave port.
    PortRecord wave;
    locator.BuildPortRecord(tmgr.AddKind(boundarykind::kWavePort, "Wave", {kWaveFace})->GetID(), wave);
    EXPECT_TRUE(locator.ConductorMeetsPortFaces(solids[0], wave));
    EXPECT_FALSE(locator.FaceMeetsPortFaces(solids[0], 0, wave)); // x = 2 face: box far off
}

TEST_F(LocatorFixture, UnknownPartIsAssertedAndGivesNoRecord)
{
    diag::AssertionCapture capture;
    ConductorRecord record;
    EXPECT_FALSE(locator.BuildConductorRecord(999, record));
    EXPECT_TRUE(capture.Contains("part != 0"));
}

TEST_F(LocatorFixture, TheManagerDelegatesToTheLocator)
{
    // The manager's own location finds what the locator finds: the trace and the reference box
    // (copper solids) and the ground sheet under its perfect-E boundary.
    std::vector<const IPart*> solids;
    std::vector<const IPart*> sheets;
    ASSERT_TRUE(tmgr.LocateConductors(nullptr, 0, 30, Parts(), solids, sheets));
    std::vector<id::ID> solidIDs;
    for (const IPart* p : solids)
        solidIDs.push_back(p->GetID());
    EXPECT_EQ(solidIDs, (std::vector<id::ID>{kTrace, kRef}));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->GetID(), kGround);
}
