#include "designdata/boundaries/CSlaveData.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/sweeps/CDrivenSweep.h"
#include "designdata/sweeps/CSolverSweep.h"

#include "basekit/msg/RecordingMessageManager.h"

#include "DesignDataTestSupport.h"
#include <gtest/gtest.h>

using namespace designdata_test;

namespace
{

FloatValue Hz(double v)
{
    return FloatValue(v, Units::kHz);
}

class FakeBoundaryMgr : public CQuexBoundaryMgr
{
public:
    bool HasActivePorts() const override { return m_Ports; }
    void GetBoundaryDataList(std::vector<const CBoundData*>& out) const override
    {
        for (const auto& d : m_Data)
        {
            out.push_back(d.get());
        }
    }
    bool m_Ports = true;
    std::vector<std::unique_ptr<CBoundData>> m_Data;
};

class DrivenSweepTest : public ::testing::Test
{
protected:
    DrivenSweepTest() : m_Scope(m_Rec)
    {
        m_Mgr.SetBoundaryMgr(&m_Boundaries);
        m_Mgr.SetDesignDataMgr(&m_Design);
        m_Setup =
            static_cast<CDrivenSetup*>(m_Mgr.CreateSetup(CQuexSolveSetupMgr::kDrivenSetupType, "Setup1"));
    }

    RecordingMessageManager m_Rec;
    MessageManagerScope m_Scope;
    FakeBoundaryMgr m_Boundaries;
    CQuexDesignDataMgr m_Design;
    CQuexSolveSetupMgr m_Mgr;
    CDrivenSetup* m_Setup = nullptr;
};

TEST_F(DrivenSweepTest, Defaults)
{
    ASSERT_TRUE(m_Setup);
    CDrivenSweep sweep(m_Setup);
    EXPECT_EQ(sweep.GetType(), CFrequencySweep::kInterpolating);
    EXPECT_EQ(sweep.GetCount(), 91);
    EXPECT_EQ(sweep.GetInterpMaxSolns(), 250);
    EXPECT_EQ(sweep.GetInterpTolerance(), 0.5);
    EXPECT_EQ(sweep.GetMinSolvedFreq().GetValue(), 1e7);
    EXPECT_TRUE(sweep.GetUseFullBasis());
    EXPECT_TRUE(sweep.GetInterpUseS());
    EXPECT_TRUE(sweep.GetInterpUsePropConst());
    EXPECT_FALSE(sweep.GetInterpUsePortImped()); // modal design
    sweep.SetName("Sweep1");
    EXPECT_TRUE(sweep.IsValid());
    EXPECT_TRUE(m_Rec.Empty());

    CFrequencySweep plain;
    EXPECT_EQ(plain.GetType(), CFrequencySweep::kDiscrete);
    EXPECT_EQ(plain.GetCount(), 10);
    EXPECT_EQ(plain.GetInterpMaxSolns(), 50);
}

struct FirstSolvedCase
{
    double minSolvedGHz;
    double expectedGHz;
};

TEST(FrequencySweepTest, FirstSolvedFrequencyWithExtrapolationToDC)
{
    CFrequencySweep sweep;
    sweep.SetExtrapToDC(true);
    sweep.SetLinearStep(Hz(0), Hz(3e9), Hz(1e9));
    for (const FirstSolvedCase& c : {FirstSolvedCase{1.5, 2}, {4, 3}, {1, 1}, {0, 0}})
    {
        sweep.SetMinSolvedFreq(Hz(c.minSolvedGHz * 1e9));
        EXPECT_EQ(sweep.GetFirstSolvedFrequency().GetValue(), c.expectedGHz * 1e9) << c.minSolvedGHz;
    }
    sweep.SetExtrapToDC(false);
    EXPECT_EQ(sweep.GetFirstSolvedFrequency().GetValue(), 0.0);
}

struct ValidationCase
{
    const char* what;
    std::function<void(CFrequencySweep&)> edit;
    std::vector<int> texts;
};

TEST(FrequencySweepTest, ValidationTable)
{
    const ValidationCase cases[] = {
        {"extrap start 0.5 Hz",
         [](CFrequencySweep& s)
         {
             s.SetType(CFrequencySweep::kInterpolating);
             s.SetExtrapToDC(true);
             s.SetLinearStep(Hz(0.5), Hz(1e10), Hz(1e9));
         },
         {ddmsg::kSweepStartNotZero.textId}},
        {"extrap start 0",
         [](CFrequencySweep& s)
         {
             s.SetType(CFrequencySweep::kInterpolating);
             s.SetExtrapToDC(true);
             s.SetLinearStep(Hz(0), Hz(1e10), Hz(1e9));
         },
         {}},
        {"min solved 500 Hz below stop",
         [](CFrequencySweep& s)
         {
             s.SetType(CFrequencySweep::kInterpolating);
             s.SetExtrapToDC(true);
             s.SetLinearStep(Hz(0), Hz(1e10), Hz(1e9));
             s.SetMinSolvedFreq(Hz(1e10 - 500));
         },
         {ddmsg::kSweepStopAtMinimum.textId}},
        {"min solved 2 kHz below stop",
         [](CFrequencySweep& s)
         {
             s.SetType(CFrequencySweep::kInterpolating);
             s.SetExtrapToDC(true);
             s.SetLinearStep(Hz(0), Hz(1e10), Hz(1e9));
             s.SetMinSolvedFreq(Hz(1e10 - 2000));
         },
         {}},
        {"discrete with extrap",
         [](CFrequencySweep& s)
         {
             s.SetExtrapToDC(true);
             s.SetLinearStep(Hz(0), Hz(1e10), Hz(1e9));
         },
         {ddmsg::kDiscreteSweepTooLow.textId}},
        {"start below minimum",
         [](CFrequencySweep& s) { s.SetLinearStep(Hz(99999), Hz(1e10), Hz(1e9)); },
         {ddmsg::kSweepStartBelowMinimum.textId}},
        {"interpolating saves fields",
         [](CFrequencySweep& s)
         {
             s.SetType(CFrequencySweep::kInterpolating);
             s.SetSaveFields(true);
         },
         {ddmsg::kInterpolatingSavesFields.textId}},
        {"single points not discrete",
         [](CFrequencySweep& s)
         {
             s.SetType(CFrequencySweep::kFast);
             s.SetSinglePoints({Hz(1e9), Hz(2e9)});
         },
         {ddmsg::kSinglePointsNotDiscrete.textId}},
    };
    for (const ValidationCase& c : cases)
    {
        RecordingMessageManager rec;
        MessageManagerScope scope(rec);
        CFrequencySweep sweep;
        c.edit(sweep);
        EXPECT_EQ(sweep.IsValid(), c.texts.empty()) << c.what;
        EXPECT_EQ(TextIds(rec), c.texts) << c.what;
        if (c.texts == std::vector<int>{ddmsg::kSweepStartBelowMinimum.textId})
        {
            EXPECT_EQ(rec.Records()[0].args.at(2), "100000");
        }
    }
}

TEST(FrequencySweepTest, InterpolationChecks)
{
    RecordingMessageManager rec;
    MessageManagerScope scope(rec);
    CFrequencySweep sweep;
    sweep.SetType(CFrequencySweep::kInterpolating);
    sweep.SetInterpMaxSolns(3);
    EXPECT_FALSE(sweep.ValidateInterpolation(false));
    EXPECT_EQ(TextIds(rec), std::vector<int>{ddmsg::kInterpMaxSolutionsTooFew.textId}); // 3 >= 2 * 1 + 1

    rec.Clear();
    sweep.SetInterpMaxSolns(4);
    sweep.SetInterpMinSubranges(2);
    EXPECT_FALSE(sweep.ValidateInterpolation(false));
    EXPECT_EQ(TextIds(rec), std::vector<int>{ddmsg::kInterpSubrangesOutOfRange.textId});
    rec.Clear();
    sweep.SetInterpMaxSolns(5);
    EXPECT_TRUE(sweep.ValidateInterpolation(false));

    // 40 points with 50 solutions: only with the point-count check, never for Fast.
    sweep.SetLinearCount(Hz(1e9), Hz(2e9), 40);
    sweep.SetInterpMaxSolns(50);
    sweep.SetInterpMinSubranges(1);
    EXPECT_TRUE(sweep.ValidateInterpolation(false));
    EXPECT_FALSE(sweep.ValidateInterpolation(true));
    EXPECT_EQ(TextIds(rec), std::vector<int>{ddmsg::kInterpSolutionsBeyondPoints.textId});
    sweep.SetType(CFrequencySweep::kFast);
    EXPECT_TRUE(sweep.ValidateInterpolation(true));
}

TEST(FrequencySweepTest, SaveFieldsListIsFittedAndRadFieldsWrittenOnlyWhenSpecified)
{
    io::CBlock block;
    ASSERT_TRUE(
        io::CBlock::FromText("$begin 'S'\nSetupType='SinglePoints'\nValueList(1e9, 2e9, 3e9, 4e9, 5e9)\n"
                             "Type='Discrete'\nSaveFieldsList(true, false, true)\n$end 'S'\n",
                             block));
    CFrequencySweep sweep;
    EXPECT_GE(sweep.DoDataExchange(block, true), 0);
    std::vector<bool> flags;
    sweep.GetSaveFieldsList(flags);
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true, false, false}));
    io::CBlock written;
    EXPECT_GE(sweep.DoDataExchange(written, false), 0);
    EXPECT_FALSE(written.FindValue("SaveRadFields"));

    block.FindFunc("SaveFieldsList")->Clear();
    for (int i = 0; i < 7; ++i)
    {
        block.FindFunc("SaveFieldsList")->AddValue(true);
    }
    block.Add("SaveRadFields", false);
    CFrequencySweep seven;
    EXPECT_GE(seven.DoDataExchange(block, true), 0);
    flags.clear();
    seven.GetSaveFieldsList(flags);
    EXPECT_EQ(flags.size(), 5u);
    io::CBlock again;
    EXPECT_GE(seven.DoDataExchange(again, false), 0);
    bool rad = true;
    EXPECT_TRUE(again.Query("SaveRadFields", rad));
    EXPECT_FALSE(rad);
}

TEST(FrequencySweepTest, DiffersFrom)
{
    CFrequencySweep a, b;
    a.SetType(CFrequencySweep::kFast);
    b.SetType(CFrequencySweep::kFast);
    EXPECT_FALSE(a.DiffersFrom(&b));
    b.SetMinSolvedFreq(Hz(5e5));
    EXPECT_TRUE(a.DiffersFrom(&b));
    a.SetType(CFrequencySweep::kInterpolating);
    b.SetType(CFrequencySweep::kInterpolating);
    b.SetLinearStep(Hz(2e9), Hz(3e9), Hz(1e8));
    EXPECT_FALSE(a.DiffersFrom(&b));
}

TEST_F(DrivenSweepTest, FastSweepSlaveChecks)
{
    auto slave = std::make_unique<CSlaveData>();
    CSlaveData* s = slave.get();
    m_Boundaries.m_Data.push_back(std::move(slave));
    CDrivenSweep sweep(m_Setup);
    sweep.SetName("Sweep1");
    sweep.SetType(CFrequencySweep::kFast);

    s->SetPhase(Value(0.0, Units::kDeg));
    EXPECT_TRUE(sweep.IsValid());
    EXPECT_TRUE(m_Rec.Empty());

    Value ninety(0.0, Units::kDeg);
    ASSERT_TRUE(ninety.SetValueText("90deg"));
    s->SetPhase(ninety);
    EXPECT_FALSE(sweep.IsValid());
    EXPECT_TRUE(m_Rec.HasMessage(kErrorMessage, ddmsg::kFastSweepSlave));

    m_Rec.Clear();
    s->SetPhase(Value(0.0, Units::kDeg));
    m_Setup->SetVariablesForDerivatives({"x"});
    EXPECT_FALSE(sweep.IsValid());
    EXPECT_EQ(TextIds(m_Rec), std::vector<int>{ddmsg::kInterpolationWithDerivatives.textId});
}

TEST_F(DrivenSweepTest, DiscreteWithoutPortsNeedsSavedFields)
{
    m_Boundaries.m_Ports = false;
    CDrivenSweep sweep(m_Setup);
    sweep.SetType(CFrequencySweep::kDiscrete);
    EXPECT_FALSE(sweep.IsValid());
    EXPECT_EQ(TextIds(m_Rec), std::vector<int>{ddmsg::kDiscreteSweepSavesNoFields.textId});
    m_Rec.Clear();
    sweep.SetSaveFields(true);
    EXPECT_TRUE(sweep.IsValid());
}

TEST_F(DrivenSweepTest, CloneBlockRoundTripAndSolverView)
{
    CDrivenSweep sweep(m_Setup);
    sweep.SetName("Sweep1");
    sweep.SetID(4);
    sweep.SetUseFullBasis(false);
    sweep.GetMatrixConvData()->AddEntry(CMatrixConvEntry(1, 1, id::invalidID, 2, 1, id::invalidID,
                                                         FloatValue(0.02, Units::kNoUnits),
                                                         FloatValue(1.0, Units::kNoUnits)),
                                        true);
    sweep.SetEnforcePassivity(true);
    sweep.SetExtrapToDC(true);
    sweep.SetLinearStep(Hz(0), Hz(1e10), Hz(1e9));
    sweep.SetMinSolvedFreq(Hz(1.5e9));

    std::unique_ptr<MUndoableObject> clone(sweep.Clone());
    auto* copy = dynamic_cast<CDrivenSweep*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetID(), 4);
    EXPECT_EQ(copy->GetMatrixConvData()->GetEntryCount(), 1);

    io::CBlock block("Sweep1");
    EXPECT_GE(sweep.DoDataExchange(block, false), 0);
    EXPECT_TRUE(block.FindBlock("InterpolationBasisConvergence"));
    CDrivenSweep back(m_Setup);
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    EXPECT_FALSE(back.GetUseFullBasis());
    EXPECT_TRUE(back.GetEnforcePassivity());
    ASSERT_TRUE(back.GetMatrixConvData());
    EXPECT_EQ(back.GetMatrixConvData()->GetEntryCount(), 1);
    EXPECT_EQ(back.GetMinSolvedFreq().GetValue(), 1.5e9);

    CSolverFrequencySweep solver;
    sweep.FillSolverSweep(&solver);
    EXPECT_EQ(solver.GetID(), 4);
    EXPECT_EQ(solver.GetType(), 1);
    EXPECT_EQ(solver.GetFirstFrequency(), 2e9);
    EXPECT_EQ(solver.GetCount(), 11);
}

} // namespace
