// The geometry command information: the record itself, and what the modelling commands report
// into it inside the geometry manager's operation bracket.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CGeometryEntityListOperation.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"
#include "geometrycore/CRelativeCSParameters.h"

#include "basekit/cmd/OrvaneCommand.h"

#include <gtest/gtest.h>

namespace
{

std::vector<int> Ids(const std::list<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

class CommandInfoTest : public ::testing::Test
{
protected:
    CGeomOperationsManager& Operations() { return *m_Manager->GetOperationsManager(); }
    CGeometryEntityListParameters Record(int type, std::vector<id::ID> ids)
    {
        CGeometryEntityListParameters record(m_Manager.get(), type);
        record.SetEntityIDs(ids);
        return record;
    }
    // Runs the body inside an operation bracket of the command; the command's geometry info.
    template <class Body> CGeometryOrvaneCommandInfo* InCommand(OrvaneCommand& command, Body body)
    {
        m_Manager->ReplaceUndoMgr(&command);
        EXPECT_TRUE(m_Manager->StartOperation(nullptr, true));
        body();
        EXPECT_TRUE(m_Manager->EndOperation());
        EXPECT_EQ(m_Manager->GetCommandInfo(), nullptr);
        m_Manager->ReplaceUndoMgr(nullptr);
        return dynamic_cast<CGeometryOrvaneCommandInfo*>(command.GetInfo(id::kGeometryInfo));
    }

    ManagerPtr m_Manager = MakeManager();
};

} // namespace

TEST(GeometryCommandInfo, ListsMergeAndConsolidation)
{
    CGeometryOrvaneCommandInfo info;
    EXPECT_FALSE(info.IsDeletedPlane(5));
    info.AddNewUserDefinedModel(5);
    info.AddNewUserDefinedModel(5);
    info.AddNewPlane(5);
    info.AddNewPlane(5);
    std::vector<int> out;
    EXPECT_EQ(info.GetNewUserDefinedModels(out), (std::vector<int>{5}));
    EXPECT_EQ(info.GetNewPlanes(out), (std::vector<int>{5, 5}));

    // Consolidation: new + deleted + edited stays edited only; new + deleted alone stays.
    CGeometryOrvaneCommandInfo model;
    for (int id : {1, 2})
    {
        model.AddNewPlane(id);
        model.AddDeletedPlane(id);
        model.AddNewCoordinateSystem(id);
        model.AddDeletedCoordinateSystem(id);
    }
    model.AddEditedPlane(1);
    model.AddEditedCoordinateSystem(2);
    model.AddNewOperation(7);
    model.AddNewOperation(8);
    model.AddDeletedOperation(7);
    model.AddEditedOperation(3);
    model.AddNewElement(9);
    model.AddDeletedElement(9);
    model.AddEditedElement(9);
    model.Consolidate();
    EXPECT_EQ(model.GetNewPlanes(out), (std::vector<int>{2}));
    EXPECT_EQ(model.GetDeletedPlanes(out), (std::vector<int>{2}));
    EXPECT_EQ(model.GetEditedPlanes(out), (std::vector<int>{1}));
    EXPECT_EQ(model.GetNewCoordinateSystems(out), (std::vector<int>{1}));
    EXPECT_EQ(Ids(model.GetNewOperations()), (std::vector<int>{8}));
    EXPECT_TRUE(model.GetDeletedOperations().empty());
    EXPECT_EQ(Ids(model.GetEditedOperations()), (std::vector<int>{3, 7}));
    EXPECT_TRUE(model.GetNewElements().empty());
    EXPECT_EQ(model.GetEditedElements(), (std::vector<id::ID>{9}));

    // Merging: a plain record gives its elements only; a geometry record its bits and lists,
    // never its user-defined models.
    CGeometryOrvaneCommandInfo target;
    OrvaneCommandInfo plain(OrvaneCommandInfo::kAffectsSolution, OrvaneCommandInfo::kNew);
    plain.AddNewElement(4);
    target.MergeInfo(&plain);
    EXPECT_EQ(target.GetNewElements(), (std::vector<id::ID>{4}));
    EXPECT_EQ(target.GetInfoType(), 0);
    info.AddInfoType(OrvaneCommandInfo::kAffectsSolution);
    info.AddNewOperation(6);
    target.MergeInfo(&info);
    EXPECT_EQ(target.GetInfoType(), OrvaneCommandInfo::kAffectsSolution);
    EXPECT_EQ(target.GetNewPlanes(out), (std::vector<int>{5, 5}));
    EXPECT_EQ(Ids(target.GetNewOperations()), (std::vector<int>{6}));
    EXPECT_TRUE(target.GetNewUserDefinedModels(out).empty());
}

TEST(GeometryCommandInfo, ChangeBits)
{
    struct Case
    {
        int type, subType, changeBits;
        bool expected;
    };
    const Case cases[] = {
        {0, OrvaneCommandInfo::kNew, 1, false}, // no model change without info type bit 1
        {1, OrvaneCommandInfo::kAdjusted, 0, false},
        {1, OrvaneCommandInfo::kEdited, 0, true},
        {1, OrvaneCommandInfo::kDeleted, 0, true},
        {1, 0, 8, true},
        {1, 0, 16, false},
    };
    for (const Case& c : cases)
    {
        CGeometryOrvaneCommandInfo info(c.changeBits);
        info.SetInfoType(c.type);
        info.SetInfoSubType(c.subType);
        EXPECT_EQ(info.HasChangeBits(), c.expected) << c.type << " " << c.subType << " " << c.changeBits;
    }
}

TEST_F(CommandInfoTest, EntityListCommandsReportAndRenamesUndo)
{
    id::ID faces = id::invalidID;
    OrvaneCommand create;
    CGeometryOrvaneCommandInfo* info =
        InCommand(create,
                  [&]
                  {
                      CGeometryEntityListOperation* list = Operations().CreateEntityList(
                          Record(CGeometryEntityListParameters::kFace, {7}), "Ports");
                      ASSERT_NE(list, nullptr);
                      faces = list->GetID();
                      // Renamed in the command that made it: no snapshot, no edited entry.
                      list->SetName("Ports2");
                  });
    ASSERT_NE(info, nullptr);
    std::vector<int> out;
    EXPECT_EQ(info->GetNewFaceLists(out), (std::vector<int>{faces}));
    EXPECT_TRUE(info->GetEditedFaceLists(out).empty());
    EXPECT_EQ(Ids(info->GetNewOperations()), (std::vector<int>{faces}));
    EXPECT_EQ(info->GetInfoType(), OrvaneCommandInfo::kDoesNotAffectSolution);
    EXPECT_EQ(info->GetInfoSubType(), OrvaneCommandInfo::kNew);
    EXPECT_FALSE(info->HasChangeBits());

    // A later rename is snapshotted (undo gives the old name back) and reported once.
    CGeometryEntityListOperation* list = Operations().FindEntityList(faces);
    OrvaneCommand rename;
    info = InCommand(rename,
                     [&]
                     {
                         list->SetName("Inputs");
                         list->SetName("Inputs2");
                     });
    EXPECT_EQ(info->GetEditedFaceLists(out), (std::vector<int>{faces}));
    ASSERT_TRUE(rename.Undo());
    EXPECT_EQ(list->GetName(), "Ports2");
    EXPECT_TRUE(Operations().IsNameUnique("Inputs2"));

    // A change of contents reports by the kind the list had.
    OrvaneCommand edit;
    const CGeometryEntityListParameters objects = Record(CGeometryEntityListParameters::kObject, {1});
    info = InCommand(edit, [&] { ASSERT_TRUE(list->SetParameters(&objects)); });
    EXPECT_EQ(info->GetEditedFaceLists(out), (std::vector<int>{faces}));
    EXPECT_TRUE(info->GetEditedObjectLists(out).empty());
    EXPECT_EQ(Ids(info->GetEditedOperations()), (std::vector<int>{faces}));
    EXPECT_TRUE(info->HasInfoSubType(OrvaneCommandInfo::kEdited));

    OrvaneCommand remove;
    info = InCommand(remove, [&] { ASSERT_TRUE(Operations().DeleteEntityList(faces)); });
    EXPECT_EQ(info->GetDeletedObjectLists(out), (std::vector<int>{faces}));
    EXPECT_EQ(Ids(info->GetDeletedOperations()), (std::vector<int>{faces}));

    // The built-in list is renamed without a report.
    OrvaneCommand builtIn;
    info = InCommand(
        builtIn, [&]
        { Operations().FindEntityList(CGeomOperationsManager::kAllObjectsListID)->SetName("Everything"); });
    EXPECT_TRUE(info->GetEditedObjectLists(out).empty());
    EXPECT_EQ(info->GetInfoType(), 0);
    EXPECT_EQ(builtIn.GetNumDeltaStates(), 0u);
}

TEST_F(CommandInfoTest, PartsAndCoordinateSystemsReportTheirIDs)
{
    OrvaneCommand box;
    id::ID partID = id::invalidID;
    CGeometryOrvaneCommandInfo* info =
        InCommand(box,
                  [&]
                  {
                      partID = Operations().CreateBox(BoxRecord(*m_Manager, CPos3D(0, 0, 0), CVec3D(1, 1, 1)),
                                                      "Box1", "vacuum");
                  });
    ASSERT_NE(partID, id::invalidID);
    EXPECT_EQ(info->GetNewElements(), (std::vector<id::ID>{partID}));
    EXPECT_TRUE(info->HasChangeBits()); // the model changed

    OrvaneCommand system;
    id::ID csID = id::invalidID;
    info = InCommand(system,
                     [&]
                     {
                         CRelativeCSParameters record(m_Manager.get(), Units::kMm);
                         record.SetXAxis(Value(1.0, Units::kNoUnits), Value(0.0, Units::kNoUnits),
                                         Value(0.0, Units::kNoUnits));
                         record.SetYAxis(Value(0.0, Units::kNoUnits), Value(1.0, Units::kNoUnits),
                                         Value(0.0, Units::kNoUnits));
                         CCoordinateSystem* cs =
                             Operations().CreateRelativeCoordinateSystem(record, "CS1", id::invalidID);
                         ASSERT_NE(cs, nullptr);
                         csID = cs->GetID();
                     });
    std::vector<int> out;
    EXPECT_EQ(info->GetNewCoordinateSystems(out), (std::vector<int>{csID}));
    EXPECT_EQ(info->GetNewPlanes(out), (std::vector<int>{csID + 1, csID + 2, csID + 3}));
    EXPECT_FALSE(info->HasChangeBits());

    // Without an undo manager the bracket keeps its own record.
    ASSERT_TRUE(m_Manager->StartOperation(nullptr, false));
    ASSERT_NE(m_Manager->GetCommandInfo(), nullptr);
    ASSERT_TRUE(m_Manager->EndOperation());
}
