// The "GeometryCore" block: writing, reading back into a fresh manager, regenerating the
// history into the main instance, and refusing histories that cannot be read.

#include "support/GeometryTestSupport.h"

#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

namespace
{

class GeometryCoreBlockTest : public ::testing::Test
{
protected:
    // The block of a model of two boxes.
    io::CBlock TwoBoxModel()
    {
        ManagerPtr source = MakeManager();
        EXPECT_NE(AddBox(*source, "Box1", CPos3D(0, 0, 0), CVec3D(1, 2, 3)), id::invalidID);
        EXPECT_NE(AddBox(*source, "Box2", CPos3D(5, 0, 0), CVec3D(-1, 1, 1)), id::invalidID);
        io::CBlock parent("Design");
        EXPECT_TRUE(source->WriteToBlock(parent));
        return parent;
    }
    static io::CBlock& Core(io::CBlock& parent) { return *parent.FindBlock("GeometryCore"); }

    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
};

} // namespace

TEST_F(GeometryCoreBlockTest, EveryWriteRaisesTheDataVersion)
{
    ManagerPtr manager = MakeManager();
    io::CBlock first("Design"), second("Design");
    ASSERT_TRUE(manager->WriteToBlock(first));
    ASSERT_TRUE(manager->WriteToBlock(second));
    int v1 = 0, v2 = 0;
    ASSERT_TRUE(Core(first).Query("DataVersion", v1));
    ASSERT_TRUE(Core(second).Query("DataVersion", v2));
    EXPECT_EQ(v2, v1 + 1);
    AString kernel, units;
    EXPECT_TRUE(Core(first).Query("NativeKernel", kernel));
    EXPECT_EQ(kernel, "ACIS");
    EXPECT_TRUE(Core(first).Query("Units", units));
    EXPECT_EQ(units, "mm");
    EXPECT_NE(Core(first).FindBlock("GeometryOperations"), nullptr);
    EXPECT_NE(Core(first).FindBlock("GeometryDependencies"), nullptr);
}

TEST_F(GeometryCoreBlockTest, ReadAndRegenerateGivesTheSameBodiesAndIDs)
{
    io::CBlock parent = TwoBoxModel();
    ManagerPtr target = MakeManager(Units::kCm);
    auto live = LiveKernelObjects(*target);
    ASSERT_EQ(target->ReadFromBlock(parent), io::kNoError);
    EXPECT_EQ(target->GetModelUnits(), Units::kMm);
    ASSERT_TRUE(target->RegenerateMainInstance(nullptr));
    const id::ID box1 = target->GetOperationsManager()->FindPartIDByName("Box1");
    const id::ID box2 = target->GetOperationsManager()->FindPartIDByName("Box2");
    ASSERT_NE(box1, id::invalidID);
    CBox3D box;
    ASSERT_TRUE(target->FindPart(box2)->GetBodyBoundingBox(box));
    EXPECT_NEAR(box.GetMin().x, 4.0, 1e-9);
    // The face IDs are those the writer gave.
    std::vector<id::ID> faces;
    ASSERT_TRUE(target->GetInterrogationManager(nullptr)->GetAllFacesOfBody(box1, faces));
    EXPECT_EQ(faces.front(), box1 + 1);
    // New objects never reuse an ID read.
    const id::ID box3 = AddBox(*target, "Box3", CPos3D(9, 0, 0), CVec3D(1, 1, 1));
    EXPECT_GT(box3, box2 + 26);
    EXPECT_TRUE(m_Messages.Empty());
    // Written again, the block reads again.
    io::CBlock again("Design");
    ASSERT_TRUE(target->WriteToBlock(again));
    ManagerPtr third = MakeManager();
    EXPECT_EQ(third->ReadFromBlock(again), io::kNoError);
    EXPECT_EQ(third->GetOperationsManager()->GetParts().size(), 3u);
    INativeKernelFactory* factory = target->GetKernelFactory();
    target.reset();
    third.reset();
    EXPECT_EQ(std::make_pair(factory->GetLiveBodyCount(), factory->GetLiveHandleCount()), live);
}

TEST_F(GeometryCoreBlockTest, KernelNameVersionAndOptionsOnReading)
{
    io::CBlock parent = TwoBoxModel();
    ValidationOptions kept;
    kept.entityCheckLevel = ValidationOptions::kBasic;
    kept.skipIntersectionChecks = true;
    {
        // "DUMMYKERNEL" reads as the default kind with 2; a missing version reads as 0.
        io::CBlock block = parent;
        Core(block).FindValue("NativeKernel")->SetValue("DUMMYKERNEL");
        Core(block).Remove("NativeKernelVersionID");
        ManagerPtr manager = MakeManager();
        EXPECT_EQ(manager->ReadFromBlock(block), io::kMissing);
        EXPECT_EQ(manager->GetKernelKind(), CGeometryManager::kACIS);
        EXPECT_EQ(manager->GetProjectKernelVersion(), 0);
    }
    {
        // Without "ValidationOptions" the options stay as they were, and the read is clean.
        io::CBlock block = parent;
        Core(block).Remove("ValidationOptions");
        ManagerPtr manager = MakeManager();
        manager->SetValidationOptions(kept);
        EXPECT_EQ(manager->ReadFromBlock(block), io::kNoError);
        ValidationOptions options;
        manager->GetValidationOptions(options);
        EXPECT_EQ(options, kept);
    }
    {
        ManagerPtr manager = MakeManager();
        EXPECT_EQ(manager->ReadFromBlock(io::CBlock("Design")), io::kMissing);
    }
}

TEST_F(GeometryCoreBlockTest, RecordsWithoutAKernelVersionTakeTheProjects)
{
    io::CBlock parent = TwoBoxModel();
    Core(parent).FindValue("NativeKernelVersionID")->SetValue(7);
    io::CBlock* parts = Core(parent).FindBlock("GeometryOperations")->FindBlock("ToplevelParts");
    io::CBlock* record = parts->FindBlock("GeometryPart")
                             ->FindBlock("Operations")
                             ->FindBlock("Operation")
                             ->FindBlock("BoxParameters");
    record->Remove("KernelVersion");
    ManagerPtr manager = MakeManager();
    ASSERT_EQ(manager->ReadFromBlock(parent), io::kNoError);
    EXPECT_EQ(manager->GetProjectKernelVersion(), 7);
    const CPart* part = manager->GetOperationsManager()->GetParts().begin()->second.get();
    EXPECT_EQ(part->GetOperations().front()->GetParameters()->GetKernelVersion(), 7);
}

TEST_F(GeometryCoreBlockTest, APartThatFailsToRegenerateIsReportedAndHasNoBody)
{
    io::CBlock parent = TwoBoxModel();
    io::CBlock* parts = Core(parent).FindBlock("GeometryOperations")->FindBlock("ToplevelParts");
    io::CBlock* record = parts->FindBlock("GeometryPart")
                             ->FindBlock("Operations")
                             ->FindBlock("Operation")
                             ->FindBlock("BoxParameters");
    record->FindValue("ZSize")->SetValue("0mm");
    ManagerPtr manager = MakeManager();
    ASSERT_EQ(manager->ReadFromBlock(parent), io::kNoError);
    const long bodies = manager->GetKernelFactory()->GetLiveBodyCount();
    EXPECT_FALSE(manager->RegenerateMainInstance(nullptr));
    EXPECT_EQ(m_Messages.Ids(), (std::vector<MessageKey>{{7, 165, -1}, {7, 161, -1}}));
    EXPECT_EQ(m_Messages.Records()[1].args, (std::vector<AString>{"Box1"}));
    const id::ID box1 = manager->GetOperationsManager()->FindPartIDByName("Box1");
    EXPECT_EQ(manager->GetMainInstance()->GetBodyOfPart(box1), nullptr);
    EXPECT_EQ(manager->GetKernelFactory()->GetLiveBodyCount(), bodies + 1);
    // Regenerating again replaces the bodies: the old ones are given back.
    m_Messages.Clear();
    EXPECT_FALSE(manager->RegenerateMainInstance(nullptr));
    EXPECT_EQ(manager->GetKernelFactory()->GetLiveBodyCount(), bodies + 1);
    // Validation finds the part without a body.
    m_Messages.Clear();
    EXPECT_FALSE(manager->ValidateModel(nullptr, false, false));
    EXPECT_TRUE(m_Messages.HasMessage(7, 123, -1));
}

TEST_F(GeometryCoreBlockTest, UnreadableHistoriesAreRefusedAndChangeNothing)
{
    const io::CBlock parent = TwoBoxModel();
    auto firstOperation = [](io::CBlock& block) -> io::CBlock&
    {
        io::CBlock* parts = Core(block).FindBlock("GeometryOperations")->FindBlock("ToplevelParts");
        return *parts->FindBlock("GeometryPart")->FindBlock("Operations")->FindBlock("Operation");
    };
    struct Case
    {
        const char* what;
        std::function<void(io::CBlock&)> damage;
    };
    const Case cases[] = {
        {"unknown operation type",
         [&](io::CBlock& b) { firstOperation(b).FindValue("OperationType")->SetValue("Bx"); }},
        {"missing record", [&](io::CBlock& b) { firstOperation(b).Remove("BoxParameters"); }},
        {"dependency on an unknown object",
         [&](io::CBlock& b)
         {
             io::CBlock* deps = Core(b).FindBlock("GeometryDependencies");
             deps->FindBlock("DependencyInformation")->RemoveAll("DependencyObject");
             io::CBlock_func& self = deps->FindBlock("DependencyInformation")->AddFunc("DependencyObject");
             self.AddValue(AString("GeometryBodyOperation"));
             self.AddValue(99999);
             io::CBlock_func& parentItem =
                 deps->FindBlock("DependencyInformation")->AddFunc("DependencyObject");
             parentItem.AddValue(AString("CoordinateSystem"));
             parentItem.AddValue(2);
         }},
        {"dependency cycle",
         [&](io::CBlock& b)
         {
             // Each box depends on the other.
             io::CBlock* deps = Core(b).FindBlock("GeometryDependencies");
             std::vector<id::ID> ids;
             for (const io::CBlock_item* item : deps->FindAll("DependencyInformation"))
             {
                 id::ID value = 0;
                 item->AsBlock()->FindFunc("DependencyObject")->QueryUnamedValue(1, value);
                 ids.push_back(value);
             }
             io::CBlock cyclic("GeometryDependencies");
             for (size_t i = 0; i < ids.size(); ++i)
             {
                 io::CBlock& record = cyclic.AddBlock("DependencyInformation");
                 record.Add("NumParents", 1);
                 io::CBlock_func& self = record.AddFunc("DependencyObject");
                 self.AddValue(AString("GeometryBodyOperation"));
                 self.AddValue(ids[i]);
                 io::CBlock_func& other = record.AddFunc("DependencyObject");
                 other.AddValue(AString("GeometryBodyOperation"));
                 other.AddValue(ids[(i + 1) % ids.size()]);
             }
             Core(b).Remove("GeometryDependencies");
             Core(b).AddBlock(std::move(cyclic));
         }},
    };
    for (const Case& c : cases)
    {
        io::CBlock block = parent;
        c.damage(block);
        ManagerPtr manager = MakeManager();
        const int dataVersion = manager->GetDataVersion();
        EXPECT_LT(manager->ReadFromBlock(block), 0) << c.what;
        EXPECT_TRUE(manager->GetOperationsManager()->GetParts().empty()) << c.what;
        EXPECT_EQ(manager->GetDataVersion(), dataVersion) << c.what;
        EXPECT_EQ(manager->GetModelUnits(), Units::kMm) << c.what;
        // The manager still works.
        EXPECT_NE(AddBox(*manager, "After", CPos3D(0, 0, 0), CVec3D(1, 1, 1)), id::invalidID) << c.what;
    }
}

TEST_F(GeometryCoreBlockTest, StoredIDsThatClashFailTheRegenerationAfterTheRead)
{
    struct Case
    {
        const char* what;
        const char* key;
        long value; // relative to the stored face block start
    };
    const Case cases[] = {
        {"edges start inside the face block", "StartEdgeID", 2},
        {"a negative start", "StartVertexID", -1000000000L},
    };
    for (const Case& c : cases)
    {
        io::CBlock parent = TwoBoxModel();
        io::CBlock* identity = Core(parent)
                                   .FindBlock("GeometryOperations")
                                   ->FindBlock("ToplevelParts")
                                   ->FindBlock("GeometryPart")
                                   ->FindBlock("Operations")
                                   ->FindBlock("Operation")
                                   ->FindBlock("OperationIdentity");
        ASSERT_NE(identity, nullptr);
        long faces = 0;
        ASSERT_TRUE(identity->Query("StartFaceID", faces));
        identity->FindValue(c.key)->SetValue(faces + c.value);
        ManagerPtr manager = MakeManager();
        ASSERT_EQ(manager->ReadFromBlock(parent), io::kNoError) << c.what;
        EXPECT_FALSE(manager->GetOperationsManager()->ValidateIDs()) << c.what;
        EXPECT_FALSE(manager->RegenerateMainInstance(nullptr)) << c.what;
        // Only the regeneration right after the read checks them.
        EXPECT_TRUE(manager->RegenerateMainInstance(nullptr)) << c.what;
    }
    // An unchanged history validates.
    io::CBlock parent = TwoBoxModel();
    ManagerPtr manager = MakeManager();
    ASSERT_EQ(manager->ReadFromBlock(parent), io::kNoError);
    EXPECT_TRUE(manager->RegenerateMainInstance(nullptr));
    EXPECT_TRUE(manager->GetOperationsManager()->ValidateIDs());
}
