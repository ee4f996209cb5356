// The parameter records' base: kernel version, undo copies and axis and plane names.

#include "support/GeometryTestSupport.h"

#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

TEST(OperationParameterTest, AxisAndPlaneNames)
{
    RecordingMessageManager messages;
    MessageManagerScope scope(messages);
    ManagerPtr manager = MakeManager();
    CBoxParameters record(manager.get(), Units::kMm);
    struct Case
    {
        const char* text;
        bool plane;
        io::ReadError expected;
        int code;    // the code afterwards (starting from -7)
        int message; // 0: none
    };
    const Case cases[] = {
        {"y", false, io::kNoError, 1, 0},
        {"zx", true, io::kNoError, 2, 0},
        {"W", false, io::kBadEnum, -7, 13},
        {"Dummy", true, io::kBadEnum, -7, 47},
    };
    for (const Case& c : cases)
    {
        messages.Clear();
        int code = -7;
        io::ReadError read =
            c.plane ? COperationParameter::StringToPlane(c.text, code) : record.StringToAxis(c.text, code);
        EXPECT_EQ(read, c.expected) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
        if (c.message == 0)
        {
            EXPECT_TRUE(messages.Empty()) << c.text;
            continue;
        }
        ASSERT_EQ(messages.Count(), 1u) << c.text;
        EXPECT_EQ(std::get<1>(messages.Records()[0].Key()), c.message) << c.text;
    }
    ASSERT_EQ(messages.Records()[0].args.size(), 0u);
    EXPECT_EQ(COperationParameter::AxisToString(3), "");
    EXPECT_EQ(COperationParameter::PlaneToString(3), "Dummy");
}

TEST(OperationParameterTest, KernelVersionAndUndoCopies)
{
    ManagerPtr manager = MakeManager();
    CBoxParameters record = BoxRecord(*manager, CPos3D(1, 2, 3), CVec3D(4, 5, 6));
    EXPECT_TRUE(record.IsKernelVersionCurrent());
    EXPECT_FALSE(record.UpdateKernelVersion());
    record.SetKernelVersion(-3);
    EXPECT_FALSE(record.IsKernelVersionCurrent());
    std::unique_ptr<MUndoableObject> snapshot(record.Clone());
    EXPECT_TRUE(record.UpdateKernelVersion());
    EXPECT_TRUE(record.IsKernelVersionCurrent());
    record.m_XSize = Value(0.0, Units::kMm);
    record.Assign(snapshot.get());
    EXPECT_EQ(record.GetKernelVersion(), -3);
    EXPECT_NEAR(manager->GetValueInModelUnits(record.m_XSize), 4.0, 1e-12);
    CBoxParameters orphan(nullptr, Units::kMm);
    EXPECT_EQ(orphan.GetKernelVersion(), -1);
    EXPECT_FALSE(orphan.IsKernelVersionCurrent());
}
