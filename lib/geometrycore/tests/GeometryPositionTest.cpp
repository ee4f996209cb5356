// Positions: reading, ID remapping.

#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/CGeometryPosition.h"

#include <gtest/gtest.h>

TEST(GeometryPositionTest, ReadingRefusesUnknownTypesAndAttachmentsWithoutID)
{
    CGeometryPosition onEdge;
    onEdge.SetEntityPosition(15, CGeometryPosition::kOnEdge, 0.25);
    struct Case
    {
        const char* what;
        CGeometryPosition position;
        const char* typeOverride; // null: as written
        long entityOverride;      // 0: as written
        io::ReadError expected;
    };
    const Case cases[] = {
        {"attached, as written", onEdge, nullptr, 0, io::kNoError},
        {"never set", CGeometryPosition(), nullptr, 0, io::kBadValue},
        {"attached, invalid ID", onEdge, nullptr, id::invalidID, io::kBadValue},
        {"type in other case", onEdge, "onface", 0, io::kBadValue},
    };
    for (const Case& c : cases)
    {
        CGeometryPosition written = c.position;
        io::CBlock block(CGeometryPosition::GetItemName());
        (void)written.DoDataExchange(block, false);
        if (c.typeOverride)
        {
            block.Set("PositionType", AString(c.typeOverride));
        }
        if (c.entityOverride != 0)
        {
            block.Set("EntityID", c.entityOverride);
        }
        CGeometryPosition read;
        EXPECT_EQ(read.DoDataExchange(block, true), c.expected) << c.what;
        EXPECT_EQ(CGeometryPosition::CreateFromBlock(block) == nullptr, c.expected == io::kBadValue)
            << c.what;
        if (c.expected == io::kNoError)
        {
            EXPECT_TRUE(read == written) << c.what;
        }
    }
}

TEST(GeometryPositionTest, AttachedPositionsFollowTheIDMap)
{
    CGeometry3DIDMap map(true);
    map.SetNewEdgeID(15, 40);
    map.SetNewFaceID(15, 50);
    CGeometryPosition onEdge;
    onEdge.SetEntityPosition(15, CGeometryPosition::kOnEdge, 0.5);
    onEdge.ResolveEntityAfterIDChange(map);
    EXPECT_EQ(onEdge.GetEntityID(), 40);
    CGeometryPosition absolute;
    absolute.SetEntityPosition(15, CGeometryPosition::kOnFace);
    absolute.SetAbsolutePosition(Value(0.001, Units::kMm), Value(0.0, Units::kMm), Value(0.0, Units::kMm));
    absolute.ResolveEntityAfterIDChange(map);
    CGeometryPosition unchanged;
    unchanged.SetEntityPosition(15, CGeometryPosition::kOnFace);
    unchanged.SetAbsolutePosition(Value(0.001, Units::kMm), Value(0.0, Units::kMm), Value(0.0, Units::kMm));
    EXPECT_TRUE(absolute == unchanged);
}
