// History objects in the dependency graph: block exchange, undoable edits, the parents-first
// evaluation, the link delta state, and the evaluation context's body cache.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CBoxOperation.h"
#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/COperationEvaluationContext.h"
#include "geometrycore/CRelativeCSParameters.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

// A history object without a record that counts its evaluations and can be told to fail.
class CountingObject : public CGeometryDependencyObject
{
public:
    CountingObject(id::ID objectID, CGeomOperationsManager* manager, bool fails = false)
        : CGeometryDependencyObject(kOtherKind, objectID, kPlane, manager, id::invalidID), m_Fails(fails)
    {
    }
    bool ApplyEvaluatedResult(COperationEvaluationContext&) override
    {
        ++m_Evaluations;
        return !m_Fails;
    }
    int m_Evaluations = 0;
    bool m_Fails;
};

class DependencyObjectTest : public ::testing::Test
{
protected:
    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
    ManagerPtr m_Manager = MakeManager();
    CGeomOperationsManager& Operations() { return *m_Manager->GetOperationsManager(); }
};

} // namespace

TEST_F(DependencyObjectTest, AnObjectWithoutARecord)
{
    OrvaneCommand command;
    m_Manager->ReplaceUndoMgr(&command);
    CountingObject object(100, &Operations());
    object.SetPartID(40);
    EXPECT_TRUE(object.IsKernelVersionCurrent());
    {
        diag::AssertionCapture capture;
        EXPECT_FALSE(object.UpdateKernelVersion());
        EXPECT_TRUE(capture.Contains("m_oprnParams"));
    }
    std::list<Value*> values;
    object.CollectValues(values);
    EXPECT_TRUE(values.empty());
    CGeometry3DIDMap map(false);
    map.SetNewPartID(40, 41);
    object.MapIDs(map);
    EXPECT_EQ(object.GetPartID(), 41);
    EXPECT_EQ(command.GetNumDeltaStates() + command.GetNumObjectsToUndo(), 0u);
    m_Manager->ReplaceUndoMgr(nullptr);
}

TEST_F(DependencyObjectTest, ReadingTheOperationBlock)
{
    struct Case
    {
        const char* what;
        const char* block;
        io::ReadError expected;
        id::ID partID;
    };
    const Case cases[] = {
        {"no record: 2, the part ID stays unread",
         "$begin 'Operation'\nOperationType='Box'\nID=20\nReferenceCoordSystemID=2\nParentPartID=20\n$end "
         "'Operation'\n",
         io::kMissing, id::invalidID},
        {"an ID beyond 32 bits is refused",
         "$begin 'Operation'\nOperationType='Box'\nID=4294967316\nReferenceCoordSystemID=2\n"
         "$begin 'BoxParameters'\n$end 'BoxParameters'\nParentPartID=20\nIsSuppressed=false\n"
         "$begin 'OperationIdentity'\n$end 'OperationIdentity'\n$end 'Operation'\n",
         io::kBadValue, 20},
    };
    for (const Case& c : cases)
    {
        io::CBlock block;
        ASSERT_TRUE(io::CBlock::FromText(c.block, block)) << c.what;
        CBoxOperation operation(id::invalidID, &Operations(), id::invalidID);
        EXPECT_EQ(operation.DoDataExchange(block, true), c.expected) << c.what;
        EXPECT_EQ(operation.GetPartID(), c.partID) << c.what;
    }
}

TEST_F(DependencyObjectTest, UndoAndRedoOfACoordinateSystemChangeMoveTheReferenceAndItsLink)
{
    const id::ID partID = AddBox(*m_Manager, "Guide", CPos3D(0, 0, 0), CVec3D(1, 2, 3));
    ASSERT_NE(partID, id::invalidID);
    CGeometryOperation* operation = Operations().FindOperation(partID);
    CCoordinateSystem* global = Operations().FindCoordinateSystem(Operations().GetGlobalCSID());
    CRelativeCSParameters record(m_Manager.get(), Units::kMm);
    record.SetOrigin(Value(0.01, Units::kMm), Value(0.0, Units::kMm), Value(0.0, Units::kMm));
    record.SetXAxis(Value(1.0, Units::kNoUnits), Value(0.0, Units::kNoUnits), Value(0.0, Units::kNoUnits));
    record.SetYAxis(Value(0.0, Units::kNoUnits), Value(1.0, Units::kNoUnits), Value(0.0, Units::kNoUnits));
    CCoordinateSystem* moved = Operations().CreateRelativeCoordinateSystem(record, "Shifted", id::invalidID);
    ASSERT_NE(moved, nullptr);
    ASSERT_TRUE(operation->HasParent(global));
    {
        OrvaneCommand command;
        m_Manager->ReplaceUndoMgr(&command);
        EXPECT_FALSE(operation->SetCoordinateSystem(global->GetID()));
        EXPECT_EQ(command.GetNumDeltaStates(), 0u);
        ASSERT_TRUE(operation->SetCoordinateSystem(moved->GetID()));
        auto bodyX = [&]
        {
            CBox3D box;
            return m_Manager->GetMainInstance()->GetBodyOfPart(partID)->GetBoundingBox(box) ? box.GetMin().x
                                                                                            : -1.0;
        };
        EXPECT_EQ(operation->GetCoordinateSystemID(), moved->GetID());
        EXPECT_TRUE(operation->HasParent(moved));
        EXPECT_FALSE(operation->HasParent(global));
        EXPECT_NEAR(bodyX(), 10.0, 1e-9);
        ASSERT_TRUE(command.Undo());
        EXPECT_EQ(operation->GetCoordinateSystemID(), global->GetID());
        EXPECT_TRUE(operation->HasParent(global));
        EXPECT_FALSE(operation->HasParent(moved));
        ASSERT_TRUE(command.Redo());
        EXPECT_EQ(operation->GetCoordinateSystemID(), moved->GetID());
        EXPECT_TRUE(operation->HasParent(moved));
        m_Manager->ReplaceUndoMgr(nullptr);
    }
    // Without an undo manager nothing changes.
    diag::AssertionCapture capture;
    EXPECT_FALSE(operation->SetCoordinateSystem(global->GetID()));
    EXPECT_EQ(operation->GetCoordinateSystemID(), moved->GetID());
}

TEST_F(DependencyObjectTest, SuppressingWithTheCurrentValueRecordsNothing)
{
    const id::ID partID = AddBox(*m_Manager, "Guide", CPos3D(0, 0, 0), CVec3D(1, 2, 3));
    CGeometryOperation* operation = Operations().FindOperation(partID);
    ASSERT_NE(operation, nullptr);
    OrvaneCommand command;
    m_Manager->ReplaceUndoMgr(&command);
    EXPECT_FALSE(operation->SetSuppressed(false));
    EXPECT_EQ(command.GetNumDeltaStates(), 0u);
    m_Manager->ReplaceUndoMgr(nullptr);
}

TEST_F(DependencyObjectTest, EvaluationIsParentsFirstAndOncePerContext)
{
    CountingObject root(100, &Operations());
    CountingObject failing(101, &Operations(), true);
    CountingObject child(102, &Operations());
    CountingObject below(103, &Operations());
    CountingObject sibling(104, &Operations());
    ASSERT_TRUE(child.AddParent(&root));
    ASSERT_TRUE(child.AddParent(&failing));
    ASSERT_TRUE(sibling.AddParent(&failing));
    ASSERT_TRUE(below.AddParent(&root));

    COperationEvaluationContext context(m_Manager->GetMainInstance(), false, false, true, true);
    EXPECT_TRUE(CGeometryDependencyObject::EvaluateWithParents(below, context));
    EXPECT_TRUE(CGeometryDependencyObject::EvaluateWithParents(below, context));
    EXPECT_EQ(root.m_Evaluations, 1);
    EXPECT_EQ(below.m_Evaluations, 1);

    // The failed parent fails its child, which is not evaluated but marked.
    EXPECT_FALSE(CGeometryDependencyObject::EvaluateWithParents(child, context));
    EXPECT_EQ(failing.m_Evaluations, 1);
    EXPECT_EQ(child.m_Evaluations, 0);
    EXPECT_TRUE(context.IsVisited(child.GetID()));
    // A later call below the same parent finds it visited and evaluates the sibling.
    EXPECT_TRUE(CGeometryDependencyObject::EvaluateWithParents(sibling, context));
    EXPECT_EQ(sibling.m_Evaluations, 1);
    EXPECT_EQ(failing.m_Evaluations, 1);
    EXPECT_EQ(root.m_Evaluations, 1);
}

TEST_F(DependencyObjectTest, LinkDeltaStateUndoesAndRedoesItsLinks)
{
    CountingObject parent(100, &Operations());
    CountingObject removed(101, &Operations());
    CountingObject child(102, &Operations());
    ASSERT_TRUE(child.AddParent(&removed));
    // The command removed one link and added another.
    ASSERT_TRUE(child.RemoveParent(&removed));
    ASSERT_TRUE(child.AddParent(&parent));
    CDependencyGraphDeltaState state(true);
    state.AddLinkChange(&child, &removed, false);
    state.AddLinkChange(&child, &parent, true);
    state.UndoIt();
    EXPECT_TRUE(child.HasParent(&removed));
    EXPECT_FALSE(child.HasParent(&parent));
    state.RedoIt();
    EXPECT_FALSE(child.HasParent(&removed));
    EXPECT_TRUE(child.HasParent(&parent));
}

TEST_F(DependencyObjectTest, FailedEvaluationPostsItsCommandOnlyWhenReporting)
{
    for (bool report : {true, false})
    {
        m_Messages.Clear();
        CBoxOperation box(Operations().FetchNextObjectID(), &Operations(), Operations().GetGlobalCSID());
        CBoxParameters record = BoxRecord(*m_Manager, CPos3D(0, 0, 0), CVec3D(1, 1, 0));
        COperationEvaluationContext context(m_Manager->GetMainInstance(), false, false, report, true);
        EXPECT_EQ(box.Evaluate(&record, &context), nullptr);
        if (report)
        {
            ASSERT_EQ(m_Messages.Count(), 1u);
            EXPECT_EQ(m_Messages.Records()[0].Key(), (MessageKey{7, 165, -1}));
            EXPECT_EQ(m_Messages.Records()[0].args.at(0), "CreateBox");
        }
        else
        {
            EXPECT_TRUE(m_Messages.Empty());
        }
    }
}

TEST_F(DependencyObjectTest, ContextBodyCache)
{
    INativeKernel* kernel = m_Manager->GetMainInstance()->GetNativeKernel();
    const auto before = LiveKernelObjects(*m_Manager);
    auto makeBody = [&] { return kernel->CreateBox(1, 1, 1, halvex::kCurrentVersion); };
    std::ostringstream log;
    {
        diag::DebugLogScope scope(log, "OperationEvaluationContext:5");
        COperationEvaluationContext context(m_Manager->GetMainInstance(), false, false, true, true);
        IEditableBody* body = makeBody();
        ASSERT_NE(body, nullptr);
        context.SetCachedBody(7, body, 3);
        EXPECT_TRUE(context.HasCachedBody(7));
        EXPECT_FALSE(context.HasCachedBody(7, 4));
        EXPECT_EQ(context.TakeCachedBody(7, id::invalidID), body);
        {
            diag::AssertionCapture capture;
            EXPECT_EQ(context.TakeCachedBody(7, 3), nullptr);
            EXPECT_TRUE(capture.Contains("cachedBody"));
        }
        halvex::DisposeBody(body);
        // Two leftovers (one stored through the invalid secondary ID into (7, 3)).
        context.SetCachedBody(7, makeBody(), id::invalidID);
        context.SetCachedBody(8, makeBody());
        context.MarkVisited(5);
        context.MarkVisited(5);
        EXPECT_TRUE(context.IsVisited(5));
        EXPECT_FALSE(context.IsVisited(6));
    }
    const std::string text = log.str();
    size_t lines = 0;
    for (size_t at = text.find("Clearing the extra cloned body"); at != std::string::npos;
         at = text.find("Clearing the extra cloned body", at + 1))
    {
        ++lines;
    }
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(LiveKernelObjects(*m_Manager), before);
}

TEST_F(DependencyObjectTest, FactoryRefusesTypesItDoesNotBuild)
{
    for (const char* type : {"Line", "Section", "CustomGeometryOperation", "Subtract", "box"})
    {
        io::CBlock block("Operation");
        block.Add("OperationType", AString(type));
        block.Add("ID", 50);
        io::ReadError error = io::kNoError;
        EXPECT_EQ(CGeometryOperation::CreateFromBlock(block, &Operations(), error), nullptr) << type;
        EXPECT_EQ(error, io::kBadEnum) << type;
    }
}

TEST_F(DependencyObjectTest, NewParametersRebuildTheBodyAndUndoRestoresTheRecord)
{
    const id::ID partID = AddBox(*m_Manager, "Guide", CPos3D(0, 0, 0), CVec3D(1, 2, 3));
    CGeometryOperation* operation = Operations().FindOperation(partID);
    ASSERT_NE(operation, nullptr);
    auto sizeX = [&]
    {
        CBox3D box;
        return m_Manager->GetMainInstance()->GetBodyOfPart(partID)->GetBoundingBox(box)
                   ? box.GetMax().x - box.GetMin().x
                   : -1.0;
    };
    OrvaneCommand command;
    m_Manager->ReplaceUndoMgr(&command);
    CBoxParameters invalid = BoxRecord(*m_Manager, CPos3D(0, 0, 0), CVec3D(0, 2, 3));
    EXPECT_FALSE(operation->SetParameters(&invalid));
    EXPECT_EQ(command.GetNumObjectsToUndo(), 0u);
    CBoxParameters wider = BoxRecord(*m_Manager, CPos3D(0, 0, 0), CVec3D(4, 2, 3));
    ASSERT_TRUE(operation->SetParameters(&wider));
    EXPECT_NEAR(sizeX(), 4.0, 1e-9);
    ASSERT_TRUE(command.Undo());
    EXPECT_NEAR(m_Manager->GetValueInModelUnits(
                    static_cast<const CBoxParameters*>(operation->GetParameters())->m_XSize),
                1.0, 1e-12);
    m_Manager->ReplaceUndoMgr(nullptr);
}
