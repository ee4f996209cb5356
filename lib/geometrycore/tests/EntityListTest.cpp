// Entity lists: their record, the built-in "AllObjects", creation and deletion with undo,
// and the lists in the project.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CGeometryEntityListOperation.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

namespace
{

class EntityListTest : public ::testing::Test
{
protected:
    CGeomOperationsManager& Operations() { return *m_Manager->GetOperationsManager(); }
    CGeometryEntityListParameters Record(int type, std::vector<id::ID> ids)
    {
        CGeometryEntityListParameters record(m_Manager.get(), type);
        record.SetEntityIDs(ids);
        return record;
    }
    std::vector<id::ID> AllObjects()
    {
        return Operations()
            .FindEntityList(CGeomOperationsManager::kAllObjectsListID)
            ->GetListParameters()
            ->GetEntityIDs();
    }

    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
    ManagerPtr m_Manager = MakeManager();
};

} // namespace

TEST_F(EntityListTest, RecordBlock)
{
    CGeometryEntityListParameters written = Record(CGeometryEntityListParameters::kFace, {7, 9, 7});
    io::CBlock block(written.GetItemName());
    ASSERT_EQ(written.DoDataExchange(block, false), io::kNoError);
    EXPECT_EQ(block.FindValue("KernelVersion"), nullptr);
    CGeometryEntityListParameters read(m_Manager.get(), CGeometryEntityListParameters::kDummy);
    EXPECT_EQ(read.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(read.GetEntityType(), CGeometryEntityListParameters::kFace);
    EXPECT_EQ(read.GetEntityIDs(), (std::vector<id::ID>{7, 9, 7}));

    struct Case
    {
        const char* what;
        const char* text;
        io::ReadError expected;
        int type;
        std::vector<id::ID> ids; // after reading into a record holding {1}
    };
    const Case cases[] = {
        {"no type: Dummy", "$begin 'L'\nEntityList()\n$end 'L'\n", io::kMissing, 4, {1}},
        {"no list: 2, IDs kept", "$begin 'L'\nEntityType='Object'\n$end 'L'\n", io::kMissing, 3, {1}},
        {"beyond 32 bits refused",
         "$begin 'L'\nEntityType='Face'\nEntityList(5, 4294967296)\n$end 'L'\n",
         io::kBadValue,
         0,
         {1, 5}},
    };
    for (const Case& c : cases)
    {
        io::CBlock in;
        ASSERT_TRUE(io::CBlock::FromText(c.text, in)) << c.what;
        CGeometryEntityListParameters record = Record(CGeometryEntityListParameters::kEdge, {1});
        EXPECT_EQ(record.DoDataExchange(in, true), c.expected) << c.what;
        EXPECT_EQ(record.GetEntityType(), c.type) << c.what;
        EXPECT_EQ(record.GetEntityIDs(), c.ids) << c.what;
    }
}

TEST_F(EntityListTest, BuiltInListFollowsTheModelPartsAndIsNeverWritten)
{
    const id::ID first = AddBox(*m_Manager, "B1", CPos3D(0, 0, 0), CVec3D(1, 1, 1));
    const id::ID second = AddBox(*m_Manager, "B2", CPos3D(3, 0, 0), CVec3D(1, 1, 1));
    EXPECT_EQ(AllObjects(), (std::vector<id::ID>{first, second}));
    {
        OrvaneCommand command;
        m_Manager->ReplaceUndoMgr(&command);
        Operations().FindEntityList(CGeomOperationsManager::kAllObjectsListID)->SetName("Everything");
        EXPECT_EQ(command.GetNumDeltaStates() + command.GetNumObjectsToUndo(), 0u);
        Operations().FindEntityList(CGeomOperationsManager::kAllObjectsListID)->SetName("AllObjects");
        m_Manager->ReplaceUndoMgr(nullptr);
    }
    ASSERT_NE(Operations().CreateEntityList(Record(CGeometryEntityListParameters::kObject, {second}), "Pair"),
              nullptr);
    io::CBlock parent("Design");
    ASSERT_TRUE(m_Manager->WriteToBlock(parent));
    const io::CBlock* lists =
        parent.FindBlock("GeometryCore")->FindBlock("GeometryOperations")->FindBlock("GeometryEntityLists");
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->Size(), 1u);

    ManagerPtr target = MakeManager();
    ASSERT_EQ(target->ReadFromBlock(parent), io::kNoError);
    CGeomOperationsManager& read = *target->GetOperationsManager();
    EXPECT_EQ(read.GetEntityListName(CGeomOperationsManager::kAllObjectsListID), "AllObjects");
    EXPECT_EQ(
        read.FindEntityList(CGeomOperationsManager::kAllObjectsListID)->GetListParameters()->GetEntityIDs(),
        (std::vector<id::ID>{first, second}));
    const auto objectLists = read.GetEntityLists(CGeometryEntityListParameters::kObject);
    ASSERT_EQ(objectLists.size(), 2u);
    EXPECT_EQ(objectLists[1]->GetName(), "Pair");
    EXPECT_EQ(objectLists[1]->GetListParameters()->GetEntityIDs(), (std::vector<id::ID>{second}));
    EXPECT_FALSE(read.IsNameUnique("Pair"));
}

TEST_F(EntityListTest, CreationAndDeletionAreUndoable)
{
    id::ID listID = id::invalidID;
    {
        OrvaneCommand create;
        m_Manager->ReplaceUndoMgr(&create);
        CGeometryEntityListOperation* list =
            Operations().CreateEntityList(Record(CGeometryEntityListParameters::kFace, {7, 9}), "Ports");
        ASSERT_NE(list, nullptr);
        listID = list->GetID();
        EXPECT_FALSE(Operations().IsNameUnique("Ports"));
        ASSERT_TRUE(create.Undo());
        EXPECT_EQ(Operations().FindEntityList(listID), nullptr);
        EXPECT_TRUE(Operations().IsNameUnique("Ports"));
        ASSERT_TRUE(create.Redo());
        ASSERT_NE(Operations().FindEntityList(listID), nullptr);
        EXPECT_FALSE(Operations().IsNameUnique("Ports"));
        m_Manager->ReplaceUndoMgr(nullptr);
    }
    {
        // A removal undone and redone; the state frees the list when it goes while done.
        OrvaneCommand remove;
        m_Manager->ReplaceUndoMgr(&remove);
        ASSERT_TRUE(Operations().DeleteEntityList(listID));
        EXPECT_EQ(Operations().FindEntityList(listID), nullptr);
        ASSERT_TRUE(remove.Undo());
        ASSERT_NE(Operations().FindEntityList(listID), nullptr);
        EXPECT_EQ(Operations().FindEntityList(listID)->GetListParameters()->GetEntityIDs(),
                  (std::vector<id::ID>{7, 9}));
        ASSERT_TRUE(remove.Redo());
        m_Manager->ReplaceUndoMgr(nullptr);
    }
    EXPECT_EQ(Operations().FindEntityList(listID), nullptr);
    EXPECT_TRUE(Operations().IsNameUnique("Ports"));
    {
        // An undone creation frees its list when the command goes.
        OrvaneCommand create;
        m_Manager->ReplaceUndoMgr(&create);
        ASSERT_NE(Operations().CreateEntityList(Record(CGeometryEntityListParameters::kObject, {}), "Spare"),
                  nullptr);
        ASSERT_TRUE(create.Undo());
        m_Manager->ReplaceUndoMgr(nullptr);
    }
    // Without an undo manager a deleted list goes at once.
    CGeometryEntityListOperation* engine =
        Operations().CreateEntityList(Record(CGeometryEntityListParameters::kObject, {}), "Engine");
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(Operations().DeleteEntityList(engine->GetID()));
    EXPECT_TRUE(Operations().IsNameUnique("Engine"));
}

TEST_F(EntityListTest, RefusedCreationsAndDeletions)
{
    CGeometryEntityListOperation* list =
        Operations().CreateEntityList(Record(CGeometryEntityListParameters::kFace, {1}), "Faces");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Operations().CreateEntityList(Record(CGeometryEntityListParameters::kFace, {}), "Faces"),
              nullptr);
    EXPECT_EQ(Operations().CreateEntityList(Record(CGeometryEntityListParameters::kEdge, {}), "Edges"),
              nullptr);
    EXPECT_FALSE(Operations().DeleteEntityList(CGeomOperationsManager::kAllObjectsListID));
    EXPECT_FALSE(Operations().DeleteEntityList(12345));
    // A list with a child stays.
    const id::ID partID = AddBox(*m_Manager, "B1", CPos3D(0, 0, 0), CVec3D(1, 1, 1));
    CGeometryOperation* box = Operations().FindOperation(partID);
    ASSERT_TRUE(box->AddParent(list));
    EXPECT_FALSE(Operations().DeleteEntityList(list->GetID()));
    box->RemoveParent(list);
    EXPECT_TRUE(Operations().DeleteEntityList(list->GetID()));
}

TEST_F(EntityListTest, ReadEntityListRefusesAnotherType)
{
    const id::ID partID = AddBox(*m_Manager, "B1", CPos3D(0, 0, 0), CVec3D(1, 1, 1));
    io::CBlock block("Operation");
    ASSERT_EQ(Operations().FindOperation(partID)->DoDataExchange(block, false), io::kNoError);
    io::ReadError error = io::kNoError;
    EXPECT_EQ(CGeometryOperation::ReadEntityList(block, &Operations(), error), nullptr);
    EXPECT_EQ(error, io::kBadEnum);
}
