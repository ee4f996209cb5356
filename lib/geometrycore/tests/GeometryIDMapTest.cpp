// The old-to-new table of IDs and names.

#include "geometrycore/CGeometry3DIDMap.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

TEST(GeometryIDMapTest, UnmappedIDsFollowTheKeepFlagAndNamesStay)
{
    for (bool keep : {false, true})
    {
        CGeometry3DIDMap map(keep);
        map.SetNewEdgeID(15, 40);
        EXPECT_EQ(map.GetNewEntityID(15, IGeometry3DIDMap::kEdgeEntity), 40);
        EXPECT_EQ(map.GetNewPartID(3), keep ? 3 : id::invalidID);
        {
            diag::AssertionCapture capture;
            EXPECT_EQ(map.GetNewEntityID(15, 3), keep ? 15 : id::invalidID);
            EXPECT_TRUE(capture.Contains("0"));
        }
        EXPECT_EQ(map.GetNewPartName("Box1"), "Box1");
        map.SetNewEdgeIDs(16, {});
        EXPECT_FALSE(map.HasOne2ManyIDs(IGeometry3DIDMap::kEdgeEntity));
    }
}

TEST(GeometryIDMapTest, MergeCopyAndMapToSelf)
{
    CGeometry3DIDMap target(false);
    target.SetNewPartID(5, 7);
    target.SetNewPartID(6, 8);
    CGeometry3DIDMap source(false);
    source.SetNewPartID(5, 9);
    source.SetLocalCSTransform(9, CTransf3D::Translation(1, 0, 0));
    target.MergeFrom(source);
    EXPECT_EQ(target.GetNewPartID(5), 9);
    EXPECT_EQ(target.GetNewPartID(6), 8);

    CGeometry3DIDMap copy(false);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetNewPartID(5), 9);
    {
        diag::AssertionCapture capture;
        EXPECT_TRUE(copy.GetLocalCSTransform(9).IsIdentity());
        EXPECT_TRUE(capture.Contains("m_localCSTransformMap.find(newID) != m_localCSTransformMap.end()"));
    }

    CGeometry3DIDMap self(false);
    self.SetNewPartID(3, 10);
    self.SetNewFaceID(12, 40);
    EXPECT_EQ(self.MapToSelfAndGetMaxID(), 12);
    EXPECT_EQ(self.GetNewPartID(3), 3);
    EXPECT_EQ(self.GetNewFaceID(12), 12);
    EXPECT_EQ(CGeometry3DIDMap(false).MapToSelfAndGetMaxID(), id::invalidID);
}
