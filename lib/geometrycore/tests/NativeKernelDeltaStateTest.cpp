// The kernel's recorded changes travel with the command.

#include "support/FailingCheckKernel.h"
#include "support/GeometryTestSupport.h"

#include "geometrycore/CNativeKernelDeltaState.h"
#include "halvex/KernelLibrary.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

TEST(NativeKernelDeltaStateTest, CommandsCarryTheKernelsChangesOnlyWhenRecorded)
{
    AString error;
    INativeKernelFactory* real = CKernelLibrary::LoadByName("Halvex", error);
    ASSERT_NE(real, nullptr) << error;
    CFailingCheckFactory factory(real);
    ManagerPtr manager(dynamic_cast<CGeometryManager*>(
        CGeometryManager::CreateGeometryManagerForFactory(&factory, true, 0, -1)));
    ASSERT_TRUE(manager);
    manager->Initialize(nullptr, Units::kMm, id::invalidID);
    {
        OrvaneCommand command;
        manager->ReplaceUndoMgr(&command);
        manager->StartOperation(nullptr, true);
        manager->EndOperation();
        EXPECT_EQ(command.GetNumDeltaStates(), 0u);
        manager->ReplaceUndoMgr(nullptr);
    }
    std::vector<AString> journal;
    CFailingCheckKernel::s_DeltaJournal = &journal;
    {
        OrvaneCommand command;
        manager->ReplaceUndoMgr(&command);
        manager->StartOperation(nullptr, true);
        manager->EndOperation();
        EXPECT_EQ(command.GetNumDeltaStates(), 1u);
        ASSERT_TRUE(command.Undo());
        ASSERT_TRUE(command.Redo());
        manager->ReplaceUndoMgr(nullptr);
    }
    CFailingCheckKernel::s_DeltaJournal = nullptr;
    EXPECT_EQ(journal, (std::vector<AString>{"undo", "redo"}));

    CNativeKernelDeltaState orphan(nullptr);
    diag::AssertionCapture capture;
    orphan.UndoIt();
    EXPECT_FALSE(orphan.IsStateChangeDone());
    EXPECT_TRUE(capture.Contains("m_kernel"));
}
