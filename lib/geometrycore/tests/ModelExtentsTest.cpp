// The extents of a model instance and its box parts.

#include "support/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ModelExtentsTest, BoxesOfModelAndNonModelParts)
{
    ManagerPtr manager = MakeManager();
    const id::ID big = AddBox(*manager, "Big", CPos3D(0, 0, 0), CVec3D(4, 3, 2));
    const id::ID thin = AddBox(*manager, "Thin", CPos3D(1, -2, 0), CVec3D(-0.5, 1, 1));
    const id::ID outside = AddBox(*manager, "Outside", CPos3D(10, 0, 0), CVec3D(1, 1, 1));
    ASSERT_TRUE(big != id::invalidID && thin != id::invalidID && outside != id::invalidID);
    manager->GetOperationsManager()->FindPart(outside)->Attributes().m_Flags = CPartAttributes::kNonModel;
    CGeometryManagerInstance* instance = manager->GetMainInstance();

    CBox3D model = instance->GetModelBoundingBoxExcludeRegionAndNonModel(true);
    EXPECT_NEAR(model.GetMin().Distance(CPos3D(0, -2, 0)), 0.0, 1e-9);
    EXPECT_NEAR(model.GetMax().Distance(CPos3D(4, 3, 2)), 0.0, 1e-9);
    CBox3D all;
    instance->GetModelBoundingBox(all, true);
    EXPECT_NEAR(all.GetMax().x, 11.0, 1e-6);

    // The smallest solid is "Thin" (0.5 wide); the non-model part does not count.
    EXPECT_NEAR(instance->GetMinimumFeatureLength(), 0.5e-8, 1e-13); // the loose box adds the tolerance
    setenv("MM_MinMaxRatio", "1e-3", 1);
    EXPECT_NEAR(instance->GetMinimumFeatureLength(), 0.5e-3, 1e-8);
    setenv("MM_MinMaxRatio", "not a number", 1);
    EXPECT_NEAR(instance->GetMinimumFeatureLength(), 0.5e-8, 1e-13); // the loose box adds the tolerance
    unsetenv("MM_MinMaxRatio");

    std::vector<id::ID> boxes;
    EXPECT_TRUE(instance->GetGlobalBoxPartIDs(boxes));
    EXPECT_EQ(boxes, (std::vector<id::ID>{big, thin, outside}));
    EXPECT_TRUE(instance->IsSingleBoxPart(thin));
    CBox3D extent;
    ASSERT_TRUE(instance->GetBoxPartExtent(thin, extent));
    EXPECT_NEAR(extent.GetMin().Distance(CPos3D(0.5, -2, 0)), 0.0, 1e-12);
    EXPECT_NEAR(extent.GetMax().Distance(CPos3D(1, -1, 1)), 0.0, 1e-12);
    EXPECT_FALSE(instance->GetBoxPartExtent(424242, extent));
}

TEST(ModelExtentsTest, EmptyModel)
{
    ManagerPtr manager = MakeManager();
    CGeometryManagerInstance* instance = manager->GetMainInstance();
    EXPECT_TRUE(instance->GetModelBoundingBoxExcludeRegionAndNonModel(false).IsEmpty());
    EXPECT_EQ(instance->GetMinimumFeatureLength(), 1e-8);
    std::vector<id::ID> boxes;
    EXPECT_FALSE(instance->GetGlobalBoxPartIDs(boxes));
}

TEST(ModelExtentsTest, BodiesAndEntitiesOfTheInstance)
{
    ManagerPtr manager = MakeManager();
    const long bodies = manager->GetKernelFactory()->GetLiveBodyCount();
    const id::ID a = AddBox(*manager, "A", CPos3D(0, 0, 0), CVec3D(1, 1, 1));
    const id::ID b = AddBox(*manager, "B", CPos3D(2, 0, 0), CVec3D(1, 1, 1));
    CGeometryManagerInstance* instance = manager->GetMainInstance();
    std::vector<const IBody*> all;
    instance->CollectAllBodies(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->GetID(), a);

    std::shared_ptr<IFace> face = instance->FindFace(b + 1);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->GetID(), b + 1);
    EXPECT_EQ(instance->GetPartIDOfFace(b + 1), b);
    EXPECT_EQ(instance->GetPartIDOfEdge(b + 7), b);
    EXPECT_EQ(instance->GetPartIDOfVertex(b + 19), b);
    EXPECT_FALSE(instance->FindEdge(424242));
    EXPECT_EQ(instance->GetPartIDOfFace(424242), id::invalidID);
    ASSERT_TRUE(instance->FindVertex(a + 19));

    // A detached body belongs to the caller; the instance no longer knows it.
    IEditableBody* detached = instance->DetachBody(b);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(instance->GetBodyOfPart(b), nullptr);
    EXPECT_EQ(instance->GetPartIDOfFace(b + 1), id::invalidID);
    // The handle taken before stays usable.
    EXPECT_EQ(face->GetBodyID(), b);
    halvex::DisposeBody(detached);
    instance->RemoveObject(a);
    EXPECT_EQ(instance->GetBodyOfPart(a), nullptr);
    face.reset();
    EXPECT_EQ(manager->GetKernelFactory()->GetLiveBodyCount(), bodies);
}
