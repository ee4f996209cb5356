#include "designdata/design/DesignDataMessages.h"
#include "designdata/sweeps/CFrequencySweep.h"
#include "designdata/sweeps/CSolverSweep.h"
#include "designdata/sweeps/SweepExpansion.h"

#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "setupregistry/CSolveSetup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class TestSetup : public CSolveSetup
{
public:
    int GetSetupType() const override { return 0; }
};

FloatValue GHz(double v)
{
    return FloatValue(v * 1e9, Units::kGHz);
}

std::vector<double> Numbers(const CSolutionSweep& sweep)
{
    FloatValueList values;
    sweep.GetSweepValues(values);
    std::vector<double> out;
    for (const FloatValue& v : values)
    {
        out.push_back(v.GetValue());
    }
    return out;
}

class SweepTest : public ::testing::Test
{
protected:
    SweepTest() : m_Scope(m_Rec)
    {
        m_Setup.SetName("Setup1");
        m_Sweep.SetName("Sweep1");
        m_Sweep.SetSetup(&m_Setup);
    }
    std::vector<int> ValidateTexts()
    {
        m_Rec.Clear();
        m_Valid = m_Sweep.IsValid();
        std::vector<int> texts;
        for (const MessageRecord& r : m_Rec.Records())
        {
            texts.push_back(r.textId);
        }
        return texts;
    }

    RecordingMessageManager m_Rec;
    MessageManagerScope m_Scope;
    TestSetup m_Setup;
    CFrequencySweep m_Sweep;
    bool m_Valid = false;
};

TEST_F(SweepTest, NewSweepExpandsToTenGigahertzValues)
{
    EXPECT_EQ(m_Sweep.GetSetupType(), CSolutionSweep::kLinearStep);
    EXPECT_EQ(m_Sweep.GetCount(), 10);
    const std::vector<double> v = Numbers(m_Sweep);
    ASSERT_EQ(v.size(), 10u);
    EXPECT_DOUBLE_EQ(v.front(), 1e9);
    EXPECT_DOUBLE_EQ(v.back(), 1e10);
    EXPECT_TRUE(ValidateTexts().empty());
    EXPECT_TRUE(m_Valid);
}

struct LinearStepCase
{
    double start, stop, step;
    int count;
    double last;            // GHz, when count > 0
    std::vector<int> texts; // posted by validation
};

TEST_F(SweepTest, LinearStepTable)
{
    const LinearStepCase cases[] = {
        {1, 2, 0.5, 3, 2.0, {}},
        {1, 2, 0.4, 3, 1.8, {}},
        {1, 2, 0.35, 4, 2.05, {}},
        {1, 3.5, 1, 3, 3.0, {}},                                     // 2.5 exactly rounds down
        {1, 2, 0, 0, 0, {ddmsg::kSweepNoPoints.textId}},             // zero step: only "no points"
        {2.1, 2, 0.5, 1, 2.1, {ddmsg::kSweepStartAboveStop.textId}}, // start a little above stop
        {3, 2, 0.5, 0, 0, {ddmsg::kSweepNoPoints.textId}},           // further above: no points only
        {1, 2, -0.5, 0, 0, {ddmsg::kSweepNoPoints.textId}},
    };
    for (const LinearStepCase& c : cases)
    {
        m_Sweep.SetLinearStep(GHz(c.start), GHz(c.stop), GHz(c.step));
        EXPECT_EQ(m_Sweep.GetCount(), c.count) << c.start << " " << c.stop << " " << c.step;
        const std::vector<double> v = Numbers(m_Sweep);
        ASSERT_EQ(v.size(), static_cast<size_t>(c.count));
        if (c.count > 0)
        {
            EXPECT_NEAR(v.back(), c.last * 1e9, 1.0);
        }
        EXPECT_EQ(ValidateTexts(), c.texts) << c.start << " " << c.stop << " " << c.step;
        EXPECT_EQ(m_Valid, c.texts.empty());
    }
}

TEST_F(SweepTest, TooManyPointsReportsTheMaximumWithoutHugeExpansion)
{
    // 10001 points on a frequency sweep (maximum 10000).
    m_Sweep.SetLinearStep(FloatValue(1e6, Units::kHz), FloatValue(1e6 + 10000 * 1e3, Units::kHz),
                          FloatValue(1e3, Units::kHz));
    EXPECT_EQ(m_Sweep.GetCount(), 10001);
    EXPECT_EQ(ValidateTexts(), std::vector<int>{ddmsg::kSweepTooManyPoints.textId});
    const auto rec = m_Rec.Find(ddmsg::kSweepTooManyPoints);
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->args.size(), 3u);
    EXPECT_EQ(rec->args[0], "Setup1");
    EXPECT_EQ(rec->args[1], "Sweep1");
    EXPECT_EQ(rec->args[2], "10000");

    // A count near 2^31: the count is kept, the expansion stops just past the maximum.
    m_Sweep.SetLinearStep(FloatValue(1e9, Units::kHz), FloatValue(1e9 + 2.0e9, Units::kHz),
                          FloatValue(0.5, Units::kHz));
    EXPECT_EQ(m_Sweep.GetCount(), 2147483646);
    diag::AssertionCapture asserts;
    EXPECT_EQ(Numbers(m_Sweep).size(), 10001u);
    std::vector<bool> flags;
    m_Sweep.GetSaveFieldsList(flags);
    EXPECT_EQ(flags.size(), 10001u);
    EXPECT_FALSE(m_Sweep.SavesFieldsAtSomePoint());
    EXPECT_EQ(ValidateTexts(), std::vector<int>{ddmsg::kSweepTooManyPoints.textId});
}

TEST_F(SweepTest, LinearCount)
{
    m_Sweep.SetLinearCount(GHz(1), GHz(2), 1);
    EXPECT_EQ(m_Sweep.GetStepValue().GetValue(), 0.0);
    EXPECT_EQ(Numbers(m_Sweep), std::vector<double>{1e9});
    EXPECT_EQ(ValidateTexts(), std::vector<int>{ddmsg::kSweepCountOutOfRange.textId});

    m_Sweep.SetLinearCount(GHz(3), GHz(1), 3);
    EXPECT_EQ(Numbers(m_Sweep), (std::vector<double>{3e9, 2e9, 1e9}));
    EXPECT_EQ(ValidateTexts(), std::vector<int>{ddmsg::kSweepStartAboveStop.textId});
}

struct PointsCase
{
    std::vector<double> ghz;
    std::vector<int> texts;
};

TEST_F(SweepTest, SinglePointsTable)
{
    const PointsCase cases[] = {
        {{1, 3, 2}, {}},
        {{1, 1, 2}, {ddmsg::kSweepListRepeats.textId}},
        {{3, 2}, {ddmsg::kSweepStartAboveStop.textId}},
        {{5, 5, 1}, {ddmsg::kSweepListRepeats.textId}},
        {{}, {ddmsg::kSweepNoPoints.textId}},
        {{4}, {}},
    };
    for (const PointsCase& c : cases)
    {
        FloatValueList list;
        for (double g : c.ghz)
        {
            list.push_back(GHz(g));
        }
        m_Sweep.SetSinglePoints(list);
        EXPECT_EQ(m_Sweep.GetCount(), static_cast<int>(c.ghz.size()));
        std::vector<double> expected;
        for (double g : c.ghz)
        {
            expected.push_back(g * 1e9);
        }
        EXPECT_EQ(Numbers(m_Sweep), expected);
        EXPECT_EQ(ValidateTexts(), c.texts) << ::testing::PrintToString(c.ghz);
        if (c.ghz.size() == 1)
        {
            EXPECT_EQ(m_Sweep.GetStartValue().GetValue(), 4e9);
            EXPECT_EQ(m_Sweep.GetStopValue().GetValue(), 4e9);
        }
    }
}

TEST_F(SweepTest, DisabledSweepIsValidWhateverItsDefinition)
{
    m_Sweep.SetLinearStep(GHz(1), GHz(2), GHz(0));
    m_Sweep.SetIsEnabled(false);
    EXPECT_TRUE(ValidateTexts().empty());
    EXPECT_TRUE(m_Valid);
}

TEST_F(SweepTest, UnitWarningsDoNotInvalidate)
{
    // A bare number below the minimum, then a time on a frequency sweep.
    m_Sweep.SetLinearStep(FloatValue(1e3, Units::kNoUnits), GHz(2), GHz(1));
    m_Sweep.SetExtrapToDC(false);
    std::vector<int> texts = ValidateTexts();
    EXPECT_EQ(texts, (std::vector<int>{ddmsg::kSweepStartBelowMinimum.textId,
                                       ddmsg::kSweepValuesBelowMinimum.textId}));
    EXPECT_EQ(m_Rec.Find(ddmsg::kSweepValuesBelowMinimum)->severity, kWarningMessage);

    m_Sweep.SetLinearStep(GHz(1), FloatValue(2e9, Units::kNs), GHz(1));
    EXPECT_EQ(ValidateTexts(), std::vector<int>{ddmsg::kSweepValuesForeignUnits.textId});
    EXPECT_TRUE(m_Valid);
}

TEST_F(SweepTest, LogScaleExpansionAgreesWithTheSolverSide)
{
    m_Sweep.SetLogScale(GHz(1), GHz(100), 2);
    const std::vector<double> v = Numbers(m_Sweep);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_DOUBLE_EQ(v[0], 1e9);
    EXPECT_NEAR(v[1], std::sqrt(10.0) * 1e9, 1e-3);
    EXPECT_DOUBLE_EQ(v[4], 1e11);
    EXPECT_EQ(m_Sweep.GetCount(), 5);
    // Values keep the start's display units.
    EXPECT_EQ(m_Sweep.GetValueList()[2].GetUnits(), Units::kGHz);

    CSolverSweep solver;
    m_Sweep.FillSolverSweep(&solver);
    EXPECT_EQ(solver.GetSweepType(), 3);
    EXPECT_EQ(solver.GetCount(), m_Sweep.GetCount());
    EXPECT_EQ(solver.GetValueList(), v);
}

TEST_F(SweepTest, LogScaleFromZeroIsRefusedNotExpanded)
{
    // Allowed start with ExtrapToDC, but there is no logarithm of 0: no values, and the
    // validation says so.
    m_Sweep.SetType(CFrequencySweep::kInterpolating);
    m_Sweep.SetExtrapToDC(true);
    diag::AssertionCapture asserts;
    m_Sweep.SetLogScale(FloatValue(0.0, Units::kHz), GHz(10), 10);
    EXPECT_TRUE(asserts.Contains("nSize > 0"));
    EXPECT_EQ(m_Sweep.GetCount(), 0);
    EXPECT_TRUE(Numbers(m_Sweep).empty());
    CSolverSweep solver;
    m_Sweep.FillSolverSweep(&solver);
    EXPECT_EQ(solver.GetCount(), 0);
    EXPECT_EQ(ValidateTexts(), std::vector<int>{ddmsg::kSweepNoPoints.textId});
}

TEST(SweepExpansionTest, LogScaleLimitsAndDuplicates)
{
    // A huge samples-per-decade stops at the limit given.
    EXPECT_EQ(ExpandLogScale(1.0, 10.0, 2147483647.0, 100).size(), 100u);
    // Negative or undefined inputs produce nothing.
    EXPECT_TRUE(ExpandLogScale(-1.0, 10.0, 10).empty());
    EXPECT_TRUE(ExpandLogScale(1.0, std::nan(""), 10).empty());
    // start == stop: one value, the duplicate stop removed.
    EXPECT_EQ(ExpandLogScale(5.0, 5.0, 10), std::vector<double>{5.0});

    std::vector<double> values{1.0, 2.0, 1.0 + 1e-15, 3.0, 2.0};
    RemoveNearDuplicates(values);
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0, 3.0}));

    EXPECT_EQ(ComputeLinearStepCount(1.0, 0.0, std::nan("")), 0);
    EXPECT_EQ(ComputeLinearStepCount(1e300, -1e300, 1e-300), 2147483646);
}

TEST_F(SweepTest, BlockRoundTripAndLegacyKeys)
{
    m_Sweep.SetID(7);
    m_Sweep.SetLinearStep(GHz(1), GHz(2), GHz(0.5));
    io::CBlock block("Sweep1");
    EXPECT_GE(m_Sweep.DoDataExchange(block, false), 0);
    CFrequencySweep back;
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(back.GetID(), 7);
    EXPECT_EQ(Numbers(back), Numbers(m_Sweep));
    EXPECT_EQ(back.GetStartValue().GetUnits(), Units::kGHz);

    io::CBlock legacy;
    ASSERT_TRUE(io::CBlock::FromText("$begin 'S'\nID=2\nIsEnabled=true\nSetupType='LinearStep'\n"
                                     "StartFreq='1GHz'\nStopFreq='2GHz'\nStepSize='0.5GHz'\nType='Discrete'\n"
                                     "SaveFields=false\nExtrapToDC=false\n$end 'S'\n",
                                     legacy));
    CFrequencySweep old;
    EXPECT_EQ(old.DoDataExchange(legacy, true), io::kNoError);
    EXPECT_EQ(Numbers(old), (std::vector<double>{1e9, 1.5e9, 2e9}));
    io::CBlock written;
    EXPECT_GE(old.DoDataExchange(written, false), 0);
    EXPECT_TRUE(written.FindValue("StartValue"));
    EXPECT_FALSE(written.FindValue("StartFreq"));

    io::CBlock list;
    ASSERT_TRUE(
        io::CBlock::FromText("$begin 'S'\nSetupType='SinglePoints'\nFrequencyList('1GHz', 3e9, '2GHz')\n"
                             "Type='Discrete'\nSaveFieldsList(true)\n$end 'S'\n",
                             list));
    CFrequencySweep points;
    // The older key is read; the missing ID is still reported.
    EXPECT_EQ(points.DoDataExchange(list, true), io::kMissing);
    EXPECT_EQ(Numbers(points), (std::vector<double>{1e9, 3e9, 2e9}));
    std::vector<bool> flags;
    points.GetSaveFieldsList(flags);
    EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));
    io::CBlock rewritten;
    EXPECT_GE(points.DoDataExchange(rewritten, false), 0);
    EXPECT_TRUE(rewritten.FindFunc("ValueList"));
    EXPECT_FALSE(rewritten.FindFunc("FrequencyList"));
}

TEST_F(SweepTest, ReadingBadInputStaysConsistent)
{
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText("$begin 'S'\nID=99999999999\nSetupType='Bogus'\nStartValue='x y'\n"
                                     "StopValue='2GHz'\nStepSize='1GHz'\n$end 'S'\n",
                                     block));
    CFrequencySweep sweep;
    EXPECT_NE(sweep.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(sweep.GetID(), id::invalidID);
    EXPECT_EQ(sweep.GetSetupType(), CSolutionSweep::kLinearStep);
    EXPECT_EQ(sweep.GetCount(),
              ComputeLinearStepCount(sweep.GetStopValue().GetValue(), sweep.GetStartValue().GetValue(),
                                     sweep.GetStepValue().GetValue()));
}

TEST_F(SweepTest, SinglePointsShareTheCapOfEveryOtherKind)
{
    // A list far beyond the maximum (10000) is cut just past it and refused; validation names
    // the maximum as for the other kinds.
    AString text = "$begin 'S'\nID=1\nSetupType='SinglePoints'\nValueList(";
    for (int i = 0; i < 30000; ++i)
        text += AString::Fmt(i ? ", %d" : "%d", i + 1);
    text += ")\n$end 'S'\n";
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText(text, block));
    EXPECT_EQ(m_Sweep.DoDataExchange(block, true), io::kBadValue);
    EXPECT_EQ(m_Sweep.GetValueList().size(), 10001u);
    const std::vector<int> texts = ValidateTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), ddmsg::kSweepTooManyPoints.textId), texts.end());
    EXPECT_FALSE(m_Valid);
}

TEST_F(SweepTest, CopyFromTakesTheDefinitionButNotTheID)
{
    m_Sweep.SetID(3);
    m_Sweep.SetLinearCount(GHz(1), GHz(3), 5);
    CFrequencySweep copy;
    copy.SetID(9);
    copy.CopyFrom(&m_Sweep);
    EXPECT_EQ(copy.GetID(), 9);
    EXPECT_EQ(copy.GetName(), "Sweep1");
    EXPECT_EQ(copy.GetSetup(), &m_Setup);
    EXPECT_EQ(Numbers(copy), Numbers(m_Sweep));

    diag::AssertionCapture asserts;
    copy.CopyFrom(&m_Setup);
    EXPECT_TRUE(asserts.Contains("theSweep"));
}

} // namespace
