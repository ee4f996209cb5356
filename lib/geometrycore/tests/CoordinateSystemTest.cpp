// Relative coordinate systems, their principal planes and their place in the project.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CCoordinateSystemParameters.h"
#include "geometrycore/CGeomCoordSystemManager.h"
#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/CPlaneParameters.h"
#include "geometrycore/CRegistryMapDeltaState.h"
#include "geometrycore/CRelativeCSParameters.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

namespace
{

class CoordinateSystemTest : public ::testing::Test
{
protected:
    CGeomOperationsManager& Operations() { return *m_Manager->GetOperationsManager(); }
    CRelativeCSParameters Record(const CVec3D& origin, const CVec3D& xAxis, const CVec3D& yAxis)
    {
        CRelativeCSParameters record(m_Manager.get(), Units::kMm);
        auto mm = [](double v) { return Value(v * 1e-3, Units::kMm); };
        auto n = [](double v) { return Value(v, Units::kNoUnits); };
        record.SetOrigin(mm(origin.x), mm(origin.y), mm(origin.z));
        record.SetXAxis(n(xAxis.x), n(xAxis.y), n(xAxis.z));
        record.SetYAxis(n(yAxis.x), n(yAxis.y), n(yAxis.z));
        return record;
    }

    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
    ManagerPtr m_Manager = MakeManager();
};

} // namespace

TEST_F(CoordinateSystemTest, RelativeRecordValidation)
{
    struct Case
    {
        const char* what;
        CVec3D xAxis, yAxis;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"zero X axis", CVec3D(0, 0, 0), CVec3D(0, 1, 0), {28}},
        {"tiny X axis passes", CVec3D(1e-30, 0, 0), CVec3D(0, 1, 0), {}},
        {"anti-parallel axes", CVec3D(1, 0, 0), CVec3D(-2, 0, 0), {96}},
        {"oblique Y passes", CVec3D(1, 0, 0), CVec3D(1, 1, 0), {}},
        {"both zero: one message each", CVec3D(0, 0, 0), CVec3D(0, 0, 0), {28, 28}},
    };
    for (const Case& c : cases)
    {
        m_Messages.Clear();
        EXPECT_EQ(Record(CVec3D(0, 0, 0), c.xAxis, c.yAxis).Validate(), c.messages.empty()) << c.what;
        std::vector<int> posted;
        for (const auto& record : m_Messages.Records())
        {
            posted.push_back(std::get<1>(record.Key()));
        }
        EXPECT_EQ(posted, c.messages) << c.what;
    }
    m_Messages.Clear();
    (void)Record(CVec3D(0, 0, 0), CVec3D(1, 0, 0), CVec3D(-2, 0, 0)).Validate();
    ASSERT_EQ(m_Messages.Count(), 1u);
    EXPECT_EQ(m_Messages.Records()[0].args, (std::vector<AString>{"RelativeCSParameters", "X and Y"}));
}

TEST_F(CoordinateSystemTest, PrincipalPlanes)
{
    CCoordinateSystem* global = Operations().FindCoordinateSystem(Operations().GetGlobalCSID());
    EXPECT_EQ(global->GetXYPlaneID(), id::invalidID - 3);
    for (id::ID planeID : {-4, -3, -2})
    {
        ASSERT_NE(Operations().FindPlane(planeID), nullptr);
    }
    CGeometry3DIDMap map(false);
    global->MapIDs(map);
    EXPECT_EQ(global->GetXYPlaneID(), -4);

    CCoordinateSystem* cs = Operations().CreateRelativeCoordinateSystem(
        Record(CVec3D(1, 2, 3), CVec3D(0, 1, 0), CVec3D(-1, 0, 0)), "CS1", id::invalidID);
    ASSERT_NE(cs, nullptr);
    const id::ID n = cs->GetID();
    EXPECT_EQ(cs->GetXYPlaneID(), n + 1);
    CPlane3DDefinition* zx = Operations().FindPlane(n + 3);
    ASSERT_NE(zx, nullptr);
    EXPECT_EQ(zx->GetName(), "CS1:XZ");
    ASSERT_TRUE(Operations().RenameCoordinateSystem(n, "Base"));
    EXPECT_EQ(zx->GetName(), "Base:XZ");
    EXPECT_TRUE(Operations().IsNameUnique("CS1"));
    {
        diag::AssertionCapture capture;
        EXPECT_FALSE(zx->SetName("Other"));
        EXPECT_EQ(zx->SetColor(1, 2, 3), false);
        EXPECT_TRUE(capture.Contains("0"));
    }
    EXPECT_EQ(zx->GetName(), "Base:XZ");
    // The next object takes the ID after the planes.
    EXPECT_EQ(Operations().FetchNextObjectID(), n + 4);
    // The system's transform: local X along global Y, origin (1, 2, 3).
    const CPos3D p = CPos3D(1, 0, 0) * cs->GetTransform();
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 3.0, 1e-12);
    EXPECT_NEAR(p.z, 3.0, 1e-12);
}

TEST_F(CoordinateSystemTest, SystemsAndPlanesInTheProject)
{
    {
        io::CBlock block;
        ASSERT_TRUE(io::CBlock::FromText(
            "$begin 'GeometryCoordinateSystem'\nOperationType='CreateRelativeCoordinateSystem'\n"
            "ID=12\nReferenceCoordSystemID=2\n$begin 'RelativeCSParameters'\n"
            "$end 'RelativeCSParameters'\nParentPartID=-1\n$begin 'Attributes'\n"
            "Name='CS12'\n$end 'Attributes'\n$end 'GeometryCoordinateSystem'\n",
            block));
        CCoordinateSystem cs(id::invalidID, IGeometryOperation::kCreateRelativeCoordinateSystem, "",
                             CTransf3D(), &Operations());
        (void)cs.DoDataExchange(block, true);
        EXPECT_EQ(cs.GetID(), 12);
        EXPECT_EQ(cs.GetXYPlaneID(), 13);
    }
    {
        io::CBlock block;
        ASSERT_TRUE(io::CBlock::FromText("$begin 'CSGeometryPlane'\nID=40\nPlaneType='ZX'\nRefCSID=999\n"
                                         "$end 'CSGeometryPlane'\n",
                                         block));
        CCSPlane3DDefinition plane(id::invalidID, &Operations(), id::invalidID, -1);
        (void)plane.DoDataExchange(block, true);
        EXPECT_EQ(plane.GetCoordinateSystemID(), Operations().GetGlobalCSID());
        EXPECT_EQ(plane.GetName(), "Global:XZ");
    }

    // A box in a shifted system survives the round trip with its system and planes.
    CCoordinateSystem* cs = Operations().CreateRelativeCoordinateSystem(
        Record(CVec3D(10, 0, 0), CVec3D(1, 0, 0), CVec3D(0, 1, 0)), "Shift", id::invalidID);
    ASSERT_NE(cs, nullptr);
    ASSERT_TRUE(Operations().SetCurrentCS(cs->GetID()));
    const id::ID partID = AddBox(*m_Manager, "B1", CPos3D(0, 0, 0), CVec3D(1, 1, 1));
    ASSERT_NE(partID, id::invalidID);
    io::CBlock parent("Design");
    ASSERT_TRUE(m_Manager->WriteToBlock(parent));

    ManagerPtr target = MakeManager();
    ASSERT_EQ(target->ReadFromBlock(parent), io::kNoError);
    ASSERT_TRUE(target->RegenerateMainInstance(nullptr));
    CGeomOperationsManager& read = *target->GetOperationsManager();
    ASSERT_NE(read.FindCoordinateSystem(cs->GetID()), nullptr);
    EXPECT_EQ(read.FindPlane(cs->GetID() + 2)->GetName(), "Shift:YZ");
    EXPECT_FALSE(read.IsNameUnique("Shift"));
    CBox3D box;
    ASSERT_TRUE(target->GetMainInstance()->GetBodyOfPart(partID)->GetBoundingBox(box));
    EXPECT_NEAR(box.GetMin().x, 10.0, 1e-9);
}

TEST_F(CoordinateSystemTest, ACycleOfReferencesFailsTheRead)
{
    CCoordinateSystem* a = Operations().CreateRelativeCoordinateSystem(
        Record(CVec3D(1, 0, 0), CVec3D(1, 0, 0), CVec3D(0, 1, 0)), "A", id::invalidID);
    CCoordinateSystem* b = Operations().CreateRelativeCoordinateSystem(
        Record(CVec3D(1, 0, 0), CVec3D(1, 0, 0), CVec3D(0, 1, 0)), "B", a->GetID());
    ASSERT_NE(b, nullptr);
    io::CBlock parent("Design");
    ASSERT_TRUE(m_Manager->WriteToBlock(parent));
    // Make A refer to B.
    io::CBlock* systems =
        parent.FindBlock("GeometryCore")->FindBlock("GeometryOperations")->FindBlock("CoordinateSystems");
    ASSERT_NE(systems, nullptr);
    io::CBlock* first = systems->GetItem(0).AsBlock();
    ASSERT_NE(first, nullptr);
    first->Set("ReferenceCoordSystemID", static_cast<long>(b->GetID()));

    ManagerPtr target = MakeManager();
    EXPECT_NE(target->ReadFromBlock(parent), io::kNoError);
    EXPECT_EQ(target->GetOperationsManager()->FindCoordinateSystem(a->GetID()), nullptr);
    EXPECT_EQ(target->GetOperationsManager()->GetCoordinateSystems().size(), 1u);
}

TEST_F(CoordinateSystemTest, CreatingASystemIsUndoableWithItsPlanes)
{
    const size_t planes = Operations().GetPlanes().size();
    id::ID n = id::invalidID;
    {
        OrvaneCommand create;
        m_Manager->ReplaceUndoMgr(&create);
        CCoordinateSystem* cs = Operations().CreateRelativeCoordinateSystem(
            Record(CVec3D(1, 2, 3), CVec3D(1, 0, 0), CVec3D(0, 1, 0)), "CS1", id::invalidID);
        ASSERT_NE(cs, nullptr);
        n = cs->GetID();
        diag::AssertionCapture capture;
        ASSERT_TRUE(create.Undo());
        EXPECT_EQ(Operations().FindCoordinateSystem(n), nullptr);
        EXPECT_EQ(Operations().FindPlane(n + 1), nullptr);
        EXPECT_EQ(Operations().GetPlanes().size(), planes);
        EXPECT_TRUE(Operations().IsNameUnique("CS1"));
        ASSERT_TRUE(create.Redo());
        ASSERT_NE(Operations().FindCoordinateSystem(n), nullptr);
        ASSERT_NE(Operations().FindPlane(n + 3), nullptr);
        EXPECT_EQ(Operations().FindPlane(n + 3)->GetName(), "CS1:XZ");
        EXPECT_FALSE(Operations().IsNameUnique("CS1"));
        // Undone again: the command frees the system and its planes when it goes (ASan).
        ASSERT_TRUE(create.Undo());
        m_Manager->ReplaceUndoMgr(nullptr);
        EXPECT_TRUE(capture.Empty());
    }
    EXPECT_EQ(Operations().FindCoordinateSystem(n), nullptr);
    EXPECT_EQ(Operations().GetCoordinateSystems().size(), 1u);
}

TEST(RegistryMapDeltaState, ReplacedEntriesSwapAndMissingKeysAreReported)
{
    std::map<id::ID, std::unique_ptr<int>> registry;
    registry[1] = std::make_unique<int>(10);
    // Entry 1 replaced by a new object, entry 2 added.
    auto old = std::move(registry[1]);
    registry[1] = std::make_unique<int>(11);
    registry[2] = std::make_unique<int>(20);
    CRegistryMapDeltaState<int> state(registry, true);
    state.RecordRemoval(1, std::move(old));
    state.RecordInsertion(1);
    state.RecordInsertion(2);
    state.UndoIt();
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(*registry.at(1), 10);
    state.UndoIt(); // a second undo does nothing
    EXPECT_EQ(*registry.at(1), 10);
    state.RedoIt();
    ASSERT_EQ(registry.size(), 2u);
    EXPECT_EQ(*registry.at(1), 11);
    // An entry that left the registry behind the state's back is reported on undo.
    registry.erase(2);
    diag::AssertionCapture capture;
    state.UndoIt();
    EXPECT_TRUE(capture.Contains("m_srcMap.find(k) != m_srcMap.end()"));
    EXPECT_EQ(*registry.at(1), 10);
}

TEST_F(CoordinateSystemTest, SystemRecordsCopyNoKernelVersionAndTheGlobalOneHasNoKeys)
{
    CRelativeCSParameters source = Record(CVec3D(1, 2, 3), CVec3D(0, 1, 0), CVec3D(-1, 0, 0));
    source.SetKernelVersion(3);
    CRelativeCSParameters target = Record(CVec3D(0, 0, 0), CVec3D(1, 0, 0), CVec3D(0, 1, 0));
    target.SetKernelVersion(9);
    target.Assign(&source);
    EXPECT_EQ(target.GetKernelVersion(), 9);
    EXPECT_EQ(target.m_Values[0].GetValue(), source.m_Values[0].GetValue());
    // Duplicate copies the kernel version.
    EXPECT_EQ(source.Duplicate()->GetKernelVersion(), 3);

    CGlobalCSParameters global(m_Manager.get());
    global.SetKernelVersion(4);
    EXPECT_TRUE(global.Validate());
    EXPECT_EQ(global.GetCommandCode(), 120041);
    io::CBlock block(global.GetItemName());
    ASSERT_EQ(global.DoDataExchange(block, false), io::kNoError);
    ASSERT_EQ(block.Size(), 1u);
    int version = 0;
    EXPECT_TRUE(block.Query("KernelVersion", version));
    EXPECT_EQ(version, 4);
    EXPECT_EQ(global.Duplicate()->GetKernelVersion(), 4);
    diag::AssertionCapture capture;
    global.Assign(&source); // another system record: nothing to copy, no report
    EXPECT_TRUE(capture.Empty());
    CPlaneParameters other(m_Manager.get(), Units::kMm);
    global.Assign(&other);
    EXPECT_TRUE(capture.Contains("csParams"));
    EXPECT_TRUE(m_Messages.Empty());
}

TEST_F(CoordinateSystemTest, TheCoordinateSystemManagerForwardsAndKeepsItsOwnBlock)
{
    CGeomCoordSystemManager* systems = m_Manager->GetCoordSystemManager();
    ASSERT_NE(systems, nullptr);
    EXPECT_EQ(CGeomCoordSystemManager::GetGlobalCSID(), id::initialID + 1);
    EXPECT_EQ(systems->GetCurrentCSID(), Operations().GetGlobalCSID());
    CCoordinateSystem* cs = Operations().CreateRelativeCoordinateSystem(
        Record(CVec3D(1, 2, 3), CVec3D(1, 0, 0), CVec3D(0, 1, 0)), "CS1", id::invalidID);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(systems->FindCoordinateSystem(cs->GetID()), cs);
    ASSERT_TRUE(systems->SetCurrentCS(cs->GetID()));
    EXPECT_EQ(systems->GetCurrentCS(), cs);
    EXPECT_EQ(Operations().GetCurrentCSID(), cs->GetID());

    diag::AssertionCapture capture;
    EXPECT_EQ(systems->GetWorkingCSID(), id::invalidID);
    // Its own block: empty when it holds nothing; a block read twice under one ID keeps the
    // later system.
    io::CBlock written("Design");
    ASSERT_EQ(systems->DoDataExchange(written, false), io::kNoError);
    ASSERT_NE(written.FindBlock("CoordinateSystems"), nullptr);
    EXPECT_EQ(written.FindBlock("CoordinateSystems")->Size(), 0u);
    io::CBlock source("Design");
    ASSERT_EQ(Operations().DoDataExchange(source, false), io::kNoError);
    io::CBlock* one = source.FindBlock("GeometryOperations")->FindBlock("CoordinateSystems");
    ASSERT_EQ(one->Size(), 1u);
    io::CBlock twice("Design");
    io::CBlock list("CoordinateSystems");
    list.AddBlock(*one->GetItem(0).AsBlock());
    list.AddBlock(*one->GetItem(0).AsBlock());
    io::CBlock renamed = *one->GetItem(0).AsBlock();
    renamed.FindBlock("Attributes")->FindValue("Name")->SetValue(AString("Second"));
    list.AddBlock(renamed);
    twice.AddBlock(std::move(list));
    EXPECT_EQ(systems->DoDataExchange(twice, true), io::kNoError);
    EXPECT_TRUE(capture.Contains("m_coordSystems.find(lcs->GetID()) == m_coordSystems.end()"));
    std::vector<CCoordinateSystem*> held;
    systems->GetCoordinateSystems(held, true);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->GetName(), "Second");
    EXPECT_NE(held[0], cs); // held apart from the model
    EXPECT_EQ(systems->DoDataExchange(source, true), io::kMissing);
    EXPECT_TRUE(capture.Contains("0"));
}
