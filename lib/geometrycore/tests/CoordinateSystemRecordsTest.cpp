// The records of face and object coordinate systems, directions and the systems' attributes.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CCoordinateSystemAttributes.h"
#include "geometrycore/CFaceCSParameters.h"
#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/CObjectCSParameters.h"

#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

namespace
{

Value Length(double mm)
{
    return Value(mm * 1e-3, Units::kMm);
}

std::vector<std::string> BlockNames(const io::CBlock& block)
{
    std::vector<std::string> names;
    for (const auto& item : block)
    {
        names.emplace_back(item.GetName().c_str());
    }
    return names;
}

class CoordinateSystemRecordsTest : public ::testing::Test
{
protected:
    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
    ManagerPtr m_Manager = MakeManager();
};

} // namespace

TEST_F(CoordinateSystemRecordsTest, DirectionsCompareTheirParametersWithinATolerance)
{
    struct Case
    {
        double du;
        bool equal;
    };
    for (const Case& c : {Case{5e-7, true}, Case{2e-6, false}})
    {
        CGeometryDirection a, b;
        a.SetEntityDirection(CGeometryDirection::kFaceNormal, 12, {0.25, 0.5}, id::invalidID);
        b.SetEntityDirection(CGeometryDirection::kFaceNormal, 12, {0.25 + c.du, 0.5}, id::invalidID);
        EXPECT_EQ(a == b, c.equal) << c.du;
    }
    CGeometryDirection absolute, other;
    absolute.SetAbsoluteDirection(Value(1.0, Units::kNoUnits), Value(0.0, Units::kNoUnits),
                                  Value(0.0, Units::kNoUnits));
    EXPECT_FALSE(absolute == other); // another type
    // Block round trip, and IDs through a map.
    CGeometryDirection edge;
    edge.SetEntityDirection(CGeometryDirection::kEdgeDirection, 3, {0, 0}, 5);
    io::CBlock block(CGeometryDirection::GetItemName());
    ASSERT_EQ(edge.DoDataExchange(block, false), io::kNoError);
    auto read = CGeometryDirection::CreateFromBlock(block);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(*read == edge);
    CGeometry3DIDMap map(false);
    map.SetNewEdgeID(5, 50);
    read->MapIDs(&map);
    EXPECT_EQ(read->GetEdgeID(), 50);
    EXPECT_EQ(read->GetFaceID(), id::invalidID); // unmapped in a map that keeps nothing
    diag::AssertionCapture capture;
    read->MapIDs(nullptr);
    EXPECT_TRUE(capture.Contains("idMap"));
}

TEST_F(CoordinateSystemRecordsTest, FaceSystemAxisAndBlock)
{
    CFaceCSParameters record(m_Manager.get());
    record.m_FaceID = 7;
    record.m_PartID = 6;
    record.m_OriginPosition.SetEntityPosition(7, CGeometryPosition::kFaceCenter);
    record.m_AxisPosition.SetEntityPosition(13, CGeometryPosition::kOnEdge, 0.5);
    record.m_WhichAxis = COperationParameter::kYAxis;
    EXPECT_TRUE(record.Validate());
    io::CBlock block(record.GetItemName());
    ASSERT_EQ(record.DoDataExchange(block, false), io::kNoError);
    EXPECT_EQ(BlockNames(block), (std::vector<std::string>{"KernelVersion", "FaceID", "PartID", "OriginPosn",
                                                           "AxisPosn", "WhichAxis"}));
    CFaceCSParameters read(m_Manager.get());
    ASSERT_EQ(read.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(read.m_WhichAxis, COperationParameter::kYAxis);
    EXPECT_TRUE(read.m_AxisPosition == record.m_AxisPosition);
    CGeometry3DIDMap map(true);
    map.SetNewFaceID(7, 70);
    map.SetNewPartID(6, 60);
    read.MapIDs(map);
    EXPECT_EQ(read.m_FaceID, 70);
    EXPECT_EQ(read.m_PartID, 60);
    EXPECT_EQ(read.m_OriginPosition.GetEntityID(), 70);

    record.m_WhichAxis = 3;
    EXPECT_FALSE(record.Validate());
    ASSERT_EQ(m_Messages.Count(), 1u);
    EXPECT_EQ(std::get<1>(m_Messages.Records()[0].Key()), 13);
    EXPECT_EQ(m_Messages.Records()[0].args, (std::vector<AString>{"FaceCSParameters", ""}));
}

TEST_F(CoordinateSystemRecordsTest, ObjectSystemAxesBlocksValuesAndBinding)
{
    CObjectCSParameters record(m_Manager.get());
    EXPECT_FALSE(record.Validate()); // no part, no origin
    record.m_PartID = 6;
    record.m_Origin.SetAbsolutePosition(Length(1), Length(2), Length(3));
    record.m_XAxis.SetEntityDirection(CGeometryDirection::kEdgeDirection, id::invalidID, {0, 0}, 13);
    record.m_YAxis.SetAbsoluteDirection(Value(0.0, Units::kNoUnits), Value(1.0, Units::kNoUnits),
                                        Value(0.0, Units::kNoUnits));
    EXPECT_TRUE(record.Validate());
    std::list<Value*> values;
    record.CollectValues(values);
    EXPECT_EQ(values.size(), 6u); // the origin's three and the y direction's three
    EXPECT_EQ(record.GetDefinitionKind(), CObjectCSParameters::kOtherBinding);

    io::CBlock block(record.GetItemName());
    ASSERT_EQ(record.DoDataExchange(block, false), io::kNoError);
    EXPECT_EQ(BlockNames(block), (std::vector<std::string>{"KernelVersion", "PartID", "ReverseXAxis",
                                                           "ReverseYAxis", "Origin", "xAxis", "yAxis"}));
    // A position-given x axis writes "xAxisPos"; a block holding both reads the position.
    CObjectCSParameters byPosition(m_Manager.get());
    byPosition.m_PartID = 6;
    byPosition.m_Origin.SetEntityPosition(7, CGeometryPosition::kFaceCenter);
    byPosition.m_XAxisPosition.SetEntityPosition(8, CGeometryPosition::kFaceCenter);
    byPosition.m_YAxisPosition.SetEntityPosition(9, CGeometryPosition::kFaceCenter);
    EXPECT_EQ(byPosition.GetDefinitionKind(), CObjectCSParameters::kAllBound);
    io::CBlock both(byPosition.GetItemName());
    ASSERT_EQ(byPosition.DoDataExchange(both, false), io::kNoError);
    both.AddBlock(*block.FindBlock("xAxis"));
    CObjectCSParameters read(m_Manager.get());
    ASSERT_EQ(read.DoDataExchange(both, true), io::kNoError);
    EXPECT_EQ(read.m_XAxis.GetType(), CGeometryDirection::kUnknownDirection);
    EXPECT_EQ(read.m_XAxisPosition.GetEntityID(), 8);

    // Without "Origin": 2 and the axes are not read.
    ASSERT_TRUE(block.Remove("Origin"));
    CObjectCSParameters partial(m_Manager.get());
    EXPECT_EQ(partial.DoDataExchange(block, true), io::kMissing);
    EXPECT_EQ(partial.m_PartID, 6);
    EXPECT_EQ(partial.m_YAxis.GetType(), CGeometryDirection::kUnknownDirection);
}

TEST_F(CoordinateSystemRecordsTest, Attributes)
{
    CCoordinateSystemAttributes attributes(m_Manager.get());
    attributes.m_Name = "CS1";
    attributes.m_UDMId = 40;
    io::CBlock block(CCoordinateSystemAttributes::GetItemName());
    ASSERT_EQ(attributes.DoDataExchange(block, false), io::kNoError);
    CCoordinateSystemAttributes read(m_Manager.get());
    ASSERT_EQ(read.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(read.m_UDMId, 40);
    // An older block without the owning model keeps it and reads cleanly.
    ASSERT_TRUE(block.Remove("UDMId"));
    EXPECT_EQ(read.DoDataExchange(block, true), io::kNoError);
    EXPECT_TRUE(block.Found());
    EXPECT_EQ(read.m_UDMId, 40);
    CGeometry3DIDMap map(false);
    map.SetNewUserDefinedModelID(40, 41);
    read.MapIDs(map);
    EXPECT_EQ(read.m_UDMId, 41);
    // Undo snapshots compare and restore name and model.
    std::unique_ptr<MUndoableObject> snapshot(read.Clone());
    read.m_Name = "Other";
    EXPECT_FALSE(read.IsEqualForUndo(snapshot.get()));
    read.Assign(snapshot.get());
    EXPECT_EQ(read.m_Name, "CS1");
    // Without a manager the exchange stops after the name.
    CCoordinateSystemAttributes orphan;
    io::CBlock nameOnly("Attributes");
    diag::AssertionCapture capture;
    EXPECT_EQ(orphan.DoDataExchange(nameOnly, false), io::kNoError);
    EXPECT_EQ(BlockNames(nameOnly), (std::vector<std::string>{"Name"}));
}
