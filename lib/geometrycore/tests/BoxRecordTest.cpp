// The box's parameter record and its evaluation.

#include "support/GeometryTestSupport.h"

#include "geometrycore/CBoxOperation.h"

#include "basekit/msg/RecordingMessageManager.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"

#include <gtest/gtest.h>

namespace
{

class BoxRecordTest : public ::testing::Test
{
protected:
    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
    ManagerPtr m_Manager = MakeManager();
};

} // namespace

TEST_F(BoxRecordTest, ValidationPostsTheFirstFailedRuleOnly)
{
    struct Case
    {
        const char* what;
        CVec3D size;
        bool textValue;
        int expectedMessage; // 0: valid
    };
    const Case cases[] = {
        {"valid, negative sizes", CVec3D(-3, 2, 1), false, 0},
        {"X size below the tolerance", CVec3D(1e-7, 2, 1), false, 6},
        {"Y size zero", CVec3D(1, 0, 1), false, 6},
        {"Z size zero is not tested", CVec3D(1, 2, 0), false, 0},
        {"a text Value, zero sizes as well", CVec3D(0, 0, 0), true, 5},
    };
    for (const Case& c : cases)
    {
        m_Messages.Clear();
        CBoxParameters record = BoxRecord(*m_Manager, CPos3D(0, 0, 0), c.size);
        if (c.textValue)
        {
            record.m_ZPosition.SetStringValueText("abc");
        }
        EXPECT_EQ(record.Validate(), c.expectedMessage == 0) << c.what;
        if (c.expectedMessage == 0)
        {
            EXPECT_TRUE(m_Messages.Empty()) << c.what;
        }
        else
        {
            ASSERT_EQ(m_Messages.Count(), 1u) << c.what;
            EXPECT_EQ(m_Messages.Records()[0].Key(), (MessageKey{7, c.expectedMessage, 120001})) << c.what;
            EXPECT_EQ(m_Messages.Records()[0].severity, kErrorMessage);
        }
    }
}

TEST_F(BoxRecordTest, ZeroZSizeReachesTheKernelWhichMakesNoBody)
{
    auto before = LiveKernelObjects(*m_Manager);
    EXPECT_EQ(AddBox(*m_Manager, "Flat", CPos3D(0, 0, 0), CVec3D(1, 2, 0)), id::invalidID);
    ASSERT_EQ(m_Messages.Count(), 1u);
    MessageRecord message = m_Messages.Records()[0];
    EXPECT_EQ(message.Key(), (MessageKey{7, 165, -1}));
    EXPECT_EQ(message.args, (std::vector<AString>{"CreateBox"}));
    EXPECT_TRUE(m_Manager->GetOperationsManager()->GetParts().empty());
    EXPECT_EQ(LiveKernelObjects(*m_Manager), before);
}

TEST_F(BoxRecordTest, BoxSpansFromItsCornerWhateverTheSignOfItsSizes)
{
    id::ID partID = AddBox(*m_Manager, "Box1", CPos3D(1, 0, 0), CVec3D(-3, 2, 1));
    ASSERT_NE(partID, id::invalidID);
    CBox3D box;
    ASSERT_TRUE(m_Manager->FindPart(partID)->GetBodyBoundingBox(box));
    EXPECT_NEAR(box.GetMin().x, -2.0, 1e-9);
    EXPECT_NEAR(box.GetMax().x, 1.0, 1e-9);
    EXPECT_NEAR(box.GetMax().y, 2.0, 1e-9);
}

TEST_F(BoxRecordTest, KernelVersionOfTheBlock)
{
    struct Case
    {
        const char* what;
        const char* block;
        int expected;
    };
    // The project's kernel version is that of the last "GeometryCore" read (0 before).
    const Case cases[] = {
        {"stored", "$begin 'BoxParameters'\nKernelVersion=12\n$end 'BoxParameters'\n", 12},
        {"zero becomes one", "$begin 'BoxParameters'\nKernelVersion=0\n$end 'BoxParameters'\n", 1},
        {"missing: the project's, raised to one", "$begin 'BoxParameters'\n$end 'BoxParameters'\n", 1},
    };
    for (const Case& c : cases)
    {
        io::CBlock block;
        ASSERT_TRUE(io::CBlock::FromText(c.block, block));
        CBoxParameters record(m_Manager.get(), Units::kMm);
        (void)record.DoDataExchange(block, true);
        EXPECT_EQ(record.GetKernelVersion(), c.expected) << c.what;
    }
}

TEST_F(BoxRecordTest, UnitChangeScalesValues)
{
    VariableNameSpace names;
    names.AddVariable(Variable::Create("a", "1mm", Units::kNoUnits));
    names.AddVariable(Variable::Create("b", "2mm", Units::kNoUnits));
    names.AddVariable(Variable::Create("w", "3", Units::kNoUnits));
    struct Case
    {
        const char* what;
        Value value;
        bool scale;
        const char* expectedText;
        Units::FullUnitType expectedUnits;
    };
    const Case cases[] = {
        {"rescaled expression without unit", Value("a+b", Units::kNoUnits), true, "(a+b)*10",
         Units::kNoUnits},
        {"kept expression in mm", Value("2*w", Units::kMm), false, "(2*w)*0.1", Units::kCm},
        {"rescaled expression in mm", Value("2*w", Units::kMm), true, "2*w", Units::kCm},
    };
    for (const Case& c : cases)
    {
        Value value = c.value;
        ScaleValueForUnitChange(Units::kMm, Units::kCm, c.scale, value, 10.0);
        EXPECT_EQ(value.GetValueText(), c.expectedText) << c.what;
        EXPECT_EQ(value.GetExplicitUnits(), c.expectedUnits) << c.what;
    }
    // Constants: rescaled 5mm is 50cm; kept 5mm is 5 in cm units' number form of 0.5cm.
    Value constant("5mm", Units::kMm);
    ScaleValueForUnitChange(Units::kMm, Units::kCm, true, constant, 10.0);
    EXPECT_NEAR(constant.GetValue(), 0.5, 1e-12);
    Value kept("5mm", Units::kMm);
    ScaleValueForUnitChange(Units::kMm, Units::kCm, false, kept, 10.0);
    EXPECT_NEAR(kept.GetValue(), 0.05, 1e-12);
}

TEST_F(BoxRecordTest, ChangingTheModelUnit)
{
    // An empty model changes without an instance question.
    EXPECT_TRUE(m_Manager->SetModelUnits(Units::kCm, false));
    EXPECT_TRUE(m_Manager->SetModelUnits(Units::kMm, false));
    const id::ID partID = AddBox(*m_Manager, "Box1", CPos3D(0, 0, 0), CVec3D(10, 20, 30));
    ASSERT_NE(partID, id::invalidID);
    struct Step
    {
        Units::FullUnitType units;
        bool scale;
        double expectedMaxX; // in the new model unit
    };
    const Step steps[] = {
        {Units::kCm, false, 10.0}, // constants keep their numbers in the new unit
        {Units::kCm, true, 10.0},  // the same unit: nothing changes
        {Units::kMm, true, 1.0},   // rescaled by the size of a mm in cm (0.1)
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(m_Manager->SetModelUnits(step.units, step.scale));
        EXPECT_EQ(m_Manager->GetModelUnits(), step.units);
        CBox3D box;
        ASSERT_TRUE(m_Manager->FindPart(partID)->GetBodyBoundingBox(box));
        EXPECT_NEAR(box.GetMax().x, step.expectedMaxX, 1e-9);
    }
    EXPECT_TRUE(m_Messages.Empty());
}
