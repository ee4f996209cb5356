// The plane and point records: validation, block keys, unit changes and undo copies.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CPlaneParameters.h"
#include "geometrycore/CPointParameters.h"

#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

namespace
{

std::vector<std::string> ItemNames(const io::CBlock& block)
{
    std::vector<std::string> names;
    for (const auto& item : block)
    {
        names.emplace_back(item.GetName().c_str());
    }
    return names;
}

class PlanePointRecordTest : public ::testing::Test
{
protected:
    CPlaneParameters Plane(const CVec3D& normal) const
    {
        CPlaneParameters record(m_Manager.get(), Units::kMm);
        record.SetBasePoint(CPos3D(0.001, 0.002, 0.003));
        record.SetNormal(normal);
        return record;
    }

    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
    ManagerPtr m_Manager = MakeManager();
};

} // namespace

TEST_F(PlanePointRecordTest, PlaneValidationRunsBothRules)
{
    struct Case
    {
        const char* what;
        CVec3D normal;
        int textValue; // index of a Value made a text (-1: none)
        std::vector<MessageKey> expected;
    };
    const Case cases[] = {
        {"unit normal", CVec3D(0, 0, 1), -1, {}},
        {"a normal of length 1e-300 is a direction", CVec3D(1e-300, 0, 0), -1, {}},
        {"zero normal", CVec3D(0, 0, 0), -1, {{7, 28, 120036}}},
        {"a text normal (zero as a number), then the normal too",
         CVec3D(0, 0, 0),
         4,
         {{7, 5, 120036}, {7, 28, 120036}}},
        {"a text base point, the normal checked and valid", CVec3D(0, 0, 1), 0, {{7, 5, 120036}}},
    };
    for (const Case& c : cases)
    {
        m_Messages.Clear();
        CPlaneParameters record = Plane(c.normal);
        if (c.textValue >= 0)
        {
            record.m_Values[c.textValue].SetStringValueText("abc");
        }
        EXPECT_EQ(record.Validate(), c.expected.empty()) << c.what;
        EXPECT_EQ(m_Messages.Ids(), c.expected) << c.what;
        if (c.expected.size() == 1 && std::get<1>(c.expected[0]) == 28)
        {
            EXPECT_EQ(m_Messages.Records()[0].args, (std::vector<AString>{"PlaneParameters"}));
        }
    }
    // Without a manager the record cannot judge the normal.
    CPlaneParameters orphan(nullptr, Units::kMm);
    diag::AssertionCapture capture;
    EXPECT_FALSE(orphan.Validate());
    EXPECT_TRUE(capture.Contains("ibgm"));
}

TEST_F(PlanePointRecordTest, BlocksUnitChangesAndCopies)
{
    CPlaneParameters plane = Plane(CVec3D(0, 0.001, 0));
    plane.SetKernelVersion(4);
    io::CBlock block("PlaneParameters");
    ASSERT_EQ(plane.DoDataExchange(block, false), io::kNoError);
    const std::vector<std::string> keys = {"KernelVersion", "PlaneBaseX",   "PlaneBaseY",  "PlaneBaseZ",
                                           "PlaneNormalX",  "PlaneNormalY", "PlaneNormalZ"};
    EXPECT_EQ(ItemNames(block), keys);
    CPlaneParameters read(m_Manager.get(), Units::kMm);
    ASSERT_EQ(read.DoDataExchange(block, true), io::kNoError);
    EXPECT_NEAR(read.GetBasePoint().z, 0.003, 1e-15);
    EXPECT_NEAR(read.GetNormal().y, 0.001, 1e-15);

    // A missing key is an error and keeps the Value.
    ASSERT_TRUE(block.Remove("PlaneNormalY"));
    read.SetNormal(CVec3D(0, 0, 0.5));
    EXPECT_NE(read.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(read.GetNormal().z, 0.0);
    EXPECT_EQ(read.GetNormal().y, 0.0);

    // The normal scales like a length (1 mm becomes 10 cm); its direction stays.
    ASSERT_TRUE(plane.DependsOnModelUnits(Units::kMm, Units::kCm, true));
    plane.ScaleForUnitChange(Units::kMm, Units::kCm, true, 10.0);
    EXPECT_NEAR(plane.GetNormal().y, 0.1, 1e-15);
    EXPECT_NEAR(plane.GetNormal().x, 0.0, 1e-15);
    EXPECT_NEAR(plane.GetBasePoint().x, 0.1, 1e-15);

    // Assign copies the Values, not the kernel version; another class asserts.
    CPlaneParameters target(m_Manager.get(), Units::kMm);
    target.SetKernelVersion(9);
    target.Assign(&plane);
    EXPECT_EQ(target.GetKernelVersion(), 9);
    EXPECT_NEAR(target.GetNormal().y, 0.1, 1e-15);
    CPointParameters point(m_Manager.get(), Units::kMm);
    {
        diag::AssertionCapture capture;
        target.Assign(&point);
        point.Assign(&target);
        EXPECT_TRUE(capture.Contains("planeParams"));
        EXPECT_TRUE(capture.Contains("pointParams"));
    }
    std::list<Value*> values;
    target.CollectValues(values);
    EXPECT_EQ(values.size(), 6u);
    EXPECT_EQ(target.GetCommandCode(), 120036);
}

TEST_F(PlanePointRecordTest, PointRecord)
{
    CPointParameters point(m_Manager.get(), Units::kMm);
    point.SetPosition(CPos3D(0.001, -0.002, 0.0));
    EXPECT_TRUE(point.Validate());
    io::CBlock block("PointParameters");
    ASSERT_EQ(point.DoDataExchange(block, false), io::kNoError);
    EXPECT_EQ(ItemNames(block), (std::vector<std::string>{"KernelVersion", "PointX", "PointY", "PointZ"}));
    CPointParameters read(m_Manager.get(), Units::kMm);
    ASSERT_EQ(read.DoDataExchange(block, true), io::kNoError);
    EXPECT_NEAR(read.GetPosition().y, -0.002, 1e-15);
    read.m_Values[0].SetStringValueText("1mm+");
    EXPECT_FALSE(read.Validate());
    EXPECT_EQ(m_Messages.Ids(), (std::vector<MessageKey>{{7, 5, 120038}}));
    EXPECT_EQ(read.GetCommandCode(), 120038);
}
