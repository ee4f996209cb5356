// The box command: naming, IDs spent on failure, and undo and redo of the new part.

#include "support/GeometryTestSupport.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

TEST(CreateBoxCommandTest, PartsAreNamedFromTheTypeAndFailuresSpendTheirID)
{
    RecordingMessageManager messages;
    MessageManagerScope scope(messages);
    ManagerPtr manager = MakeManager();
    CGeomOperationsManager* operations = manager->GetOperationsManager();
    manager->StartOperation(nullptr, true);
    IPart* first = operations->CreateBox(BoxRecord(*manager, CPos3D(0, 0, 0), CVec3D(1, 1, 1)));
    IPart* rejected = operations->CreateBox(BoxRecord(*manager, CPos3D(0, 0, 0), CVec3D(1, 1, 0)));
    IPart* second = operations->CreateBox(BoxRecord(*manager, CPos3D(2, 0, 0), CVec3D(1, 1, 1)));
    manager->EndOperation();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(rejected, nullptr);
    EXPECT_EQ(first->GetName(), "Box1");
    EXPECT_EQ(second->GetName(), "Box2");
    // The rejected box spent one ID; the part after it takes the following one.
    EXPECT_EQ(second->GetID(), first->GetID() + 27 + 1);
    EXPECT_EQ(messages.Ids(), (std::vector<MessageKey>{{7, 165, -1}}));
}

TEST(CreateBoxCommandTest, UndoTakesThePartAwayAndRedoBringsItBack)
{
    ManagerPtr manager = MakeManager();
    INativeKernelFactory* factory = manager->GetKernelFactory();
    const long bodies = factory->GetLiveBodyCount();
    {
        OrvaneCommand command("Create box");
        manager->ReplaceUndoMgr(&command);
        const id::ID partID = AddBox(*manager, "Guide", CPos3D(0, 0, 0), CVec3D(1, 2, 3));
        ASSERT_NE(partID, id::invalidID);
        CGeomOperationsManager* operations = manager->GetOperationsManager();
        ASSERT_TRUE(command.Undo());
        EXPECT_EQ(operations->FindPart(partID), nullptr);
        EXPECT_EQ(manager->GetMainInstance()->GetBodyOfPart(partID), nullptr);
        EXPECT_TRUE(operations->IsNameUnique("Guide"));
        EXPECT_TRUE(operations->GetModelObjectsList().empty());
        EXPECT_EQ(factory->GetLiveBodyCount(), bodies);
        ASSERT_TRUE(command.Redo());
        ASSERT_NE(operations->FindPart(partID), nullptr);
        const IBody* body = manager->GetMainInstance()->GetBodyOfPart(partID);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetName(), "Guide");
        // The faces carry the IDs they had before the undo.
        EXPECT_EQ(manager->GetBodyOfFace(partID + 1), partID);
        EXPECT_FALSE(operations->IsNameUnique("Guide"));
        ASSERT_TRUE(command.Undo());
        manager->ReplaceUndoMgr(nullptr);
    }
    // The undone part went with the command.
    EXPECT_TRUE(manager->GetOperationsManager()->GetParts().empty());
    manager.reset();
    EXPECT_EQ(factory->GetLiveBodyCount(), bodies);
}
