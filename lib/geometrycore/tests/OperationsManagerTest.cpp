// A fresh geometry manager and its operations manager: reserved objects, IDs and names.

#include "support/GeometryTestSupport.h"

#include <gtest/gtest.h>

TEST(OperationsManagerTest, FreshManagerHoldsItsReservedObjects)
{
    ManagerPtr manager = MakeManager();
    ASSERT_TRUE(manager);
    CGeomOperationsManager* operations = manager->GetOperationsManager();
    EXPECT_FALSE(operations->HasUserObjects());
    EXPECT_EQ(manager->GetGlobalCSID(), id::initialID + 1);
    EXPECT_EQ(operations->GetCurrentCSID(), id::initialID + 1);
    ASSERT_NE(operations->FindCoordinateSystem(id::initialID + 1), nullptr);
    EXPECT_EQ(operations->FindCoordinateSystem(id::initialID + 1)->GetName(), "Global");
    EXPECT_EQ(operations->GetEntityListName(id::initialID + 2), "AllObjects");
    EXPECT_EQ(operations->GetIDServer().GetNextUniqueID(0), id::initialID + 5);
    EXPECT_EQ(operations->GetIDServer().GetNextUniqueID(1), 2146483654);
    EXPECT_EQ(operations->GetStartBackGroundFaceID(), 2146483648);
    EXPECT_FALSE(operations->SetCurrentCS(id::initialID + 2));
}

TEST(OperationsManagerTest, NamesFollowTheRules)
{
    ManagerPtr manager = MakeManager();
    CGeomOperationsManager* operations = manager->GetOperationsManager();
    const AString sixty(60, 'a');
    struct Case
    {
        AString name;
        bool valid;
    };
    const Case cases[] = {
        {"Box1", true},        {"background", false}, {"BACKGROUND", false}, {"bounding_box", false},
        {sixty, true},         {sixty + "b", false},  {"with space", false}, {"caf\xc3\xa9", false},
        {"under_score", true}, {"", false},
    };
    for (const Case& c : cases)
    {
        AString reason;
        EXPECT_EQ(operations->IsNameValid(c.name, reason), c.valid) << c.name;
    }
    // A refused name makes no part; a taken name (ignoring case) neither.
    EXPECT_EQ(AddBox(*manager, "background", CPos3D(0, 0, 0), CVec3D(1, 1, 1)), id::invalidID);
    EXPECT_NE(AddBox(*manager, "Box1", CPos3D(0, 0, 0), CVec3D(1, 1, 1)), id::invalidID);
    EXPECT_EQ(AddBox(*manager, "BOX1", CPos3D(2, 0, 0), CVec3D(1, 1, 1)), id::invalidID);
    EXPECT_EQ(operations->GetParts().size(), 1u);
    EXPECT_TRUE(operations->HasUserObjects());
    EXPECT_EQ(operations->GetModelObjectsList().size(), 1u);
}

TEST(OperationsManagerTest, APartsBodyCarriesItsIDsAndAttributes)
{
    ManagerPtr manager = MakeManager();
    INativeKernelFactory* factory = manager->GetKernelFactory();
    const long bodies = factory->GetLiveBodyCount();
    const long handles = factory->GetLiveHandleCount();
    id::ID partID = AddBox(*manager, "Box1", CPos3D(0, 0, 0), CVec3D(1, 2, 3), "copper");
    ASSERT_EQ(partID, id::initialID + 5);
    const IBody* body = manager->GetMainInstance()->GetBodyOfPart(partID);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetID(), partID);
    EXPECT_EQ(body->GetName(), "Box1");
    EXPECT_EQ(body->GetMaterialName(), "copper");
    // Faces, edges and vertices took the next IDs, in the kernel's order.
    std::vector<id::ID> faces;
    ASSERT_TRUE(manager->GetInterrogationManager(nullptr)->GetAllFacesOfBody(partID, faces));
    EXPECT_EQ(faces,
              (std::vector<id::ID>{partID + 1, partID + 2, partID + 3, partID + 4, partID + 5, partID + 6}));
    EXPECT_EQ(manager->GetBodyOfFace(partID + 1), partID);
    EXPECT_EQ(manager->GetBodyOfEdge(partID + 7), partID);
    EXPECT_EQ(manager->GetBodyOfVertex(partID + 19), partID);
    EXPECT_EQ(manager->GetBodyOfVertex(partID + 27), id::invalidID);
    // Giving the manager back disposes of every body it made.
    manager.reset();
    EXPECT_EQ(factory->GetLiveBodyCount(), bodies);
    EXPECT_EQ(factory->GetLiveHandleCount(), handles);
}
