#include "designdata/sweeps/CTransientSweep.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/boundaries/IIncidentWaveExcitation.h"
#include "designdata/boundaries/IPortExcitationData.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"

#include <gtest/gtest.h>

namespace
{
// A source of a given kind; ports answer modes or terminals, waves their angles.
class SourceData : public CBoundData, public IPortExcitationData, public IIncidentWaveExcitation
{
public:
    explicit SourceData(int kind) : m_Kind(kind) {}
    int GetBoundaryType() const override { return m_Kind; }
    bool IsExcitation() const override { return true; }
    bool IsPort() const override
    {
        return m_Kind == boundarykind::kWavePort || m_Kind == boundarykind::kLumpedPort;
    }
    std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<SourceData>(*this); }
    void CopyFrom(const CBoundData&) override {}
    bool IsEqual(const CBoundData& o) const override { return &o == this; }
    void SetDefaults() override {}

    int GetExcitationCount() const override { return modal ? modes : static_cast<int>(terminals.size()); }
    bool IsDrivenModal() const override { return modal; }
    id::ID GetTerminalID(int i) const override { return terminals[i].first; }
    AString GetTerminalName(int i) const override { return terminals[i].second; }
    bool ModeUsesIntLine(int i) const override { return i == 0; }
    Value GetThetaStart() const override { return Value(0.0, Units::kDeg); }
    Value GetThetaStop() const override { return Value(thetaStop, Units::kDeg); }
    int GetThetaPoints() const override { return thetaPoints; }
    Value GetPhiStart() const override { return Value(0.0, Units::kDeg); }
    Value GetPhiStop() const override { return Value(0.0, Units::kDeg); }
    int GetPhiPoints() const override { return 1; }

    int m_Kind;
    bool modal = true;
    int modes = 1;
    std::vector<std::pair<id::ID, AString>> terminals;
    double thetaStop = 0.0;
    int thetaPoints = 1;
    bool hasProfile = false;
    CTimeProfile profile{Units::kNoUnits};
    const CTimeProfile* GetTimeProfile() const override { return hasProfile ? &profile : nullptr; }
};

// Keeps boundaries in the order they are added, so that a test chooses the list order.
class InOrderBoundaryMgr : public CQuexBoundaryMgr
{
public:
    BoundaryList::iterator GetInsertPosition(const CBoundary*, size_t& index) override
    {
        index = m_BoundaryList.size();
        return m_BoundaryList.end();
    }
};

class TransientSweepTest : public ::testing::Test
{
protected:
    TransientSweepTest()
    {
        setups.SetBoundaryMgr(&boundaries);
        setups.SetDesignDataMgr(&design);
        boundaries.SetDesignDataMgr(&design);
        design.SetSolutionType(solutiontype::kTransient);
        setup = static_cast<CDrivenSetup*>(setups.CreateSetup(0, "Setup1"));
        sweep.SetSetup(setup);
        sweep.SetName("Transient");
    }
    SourceData* Add(int kind, const AString& name)
    {
        auto data = std::make_unique<SourceData>(kind);
        SourceData* raw = data.get();
        auto b = std::make_unique<CBoundary>(std::move(data), nullptr);
        b->SetName(name);
        boundaries.AddBoundary(std::move(b), nullptr);
        return raw;
    }

    CQuexDesignDataMgr design;
    InOrderBoundaryMgr boundaries;
    CQuexSolveSetupMgr setups;
    CDrivenSetup* setup = nullptr;
    CTransientSweep sweep;
};
} // namespace

TEST_F(TransientSweepTest, ExcitationsFollowTheFixedOrder)
{
    Add(boundarykind::kLumpedRLC, "R1");
    Add(boundarykind::kWavePort, "P1")->modes = 2;
    Add(boundarykind::kLumpedPort, "LP");
    Add(boundarykind::kVoltage, "V1");
    TimeExcitationList list;
    sweep.BuildTimeExcitations(list);
    ASSERT_EQ(list.size(), 5u);
    struct Row
    {
        const char* name;
        const char* display;
        int matrix;
    };
    const Row rows[] = {
        {"P1", "P1:1", 0}, {"P1", "P1:2", 1}, {"LP", "LP", 2}, {"V1", "V1", -1}, {"R1", "R1", -1}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(list[i].m_ExcitationName, rows[i].name) << i;
        EXPECT_EQ(list[i].m_DisplayName, rows[i].display) << i;
        EXPECT_EQ(list[i].m_CreationOrderIndex, static_cast<int>(i));
        EXPECT_EQ(list[i].m_MatrixCreationOrderIndex, rows[i].matrix) << i;
    }
    EXPECT_FALSE(list[4].m_IsSource);
}

TEST_F(TransientSweepTest, TerminalSolutionUsesTerminalEntriesByIndex)
{
    SourceData* port = Add(boundarykind::kWavePort, "P1");
    port->modal = false;
    // The middle entry has no valid terminal: the entries after it keep their own IDs.
    port->terminals = {{41, "T1"}, {id::invalidID, "Tx"}, {42, "T2"}};
    TimeExcitationList list;
    sweep.BuildTimeExcitations(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].m_ExcitationID, 41);
    EXPECT_EQ(list[0].m_DisplayName, "T1");
    EXPECT_EQ(list[1].m_ExcitationID, id::invalidID);
    EXPECT_EQ(list[2].m_ExcitationID, 42);
    EXPECT_EQ(list[2].m_DisplayName, "T2");
    EXPECT_EQ(list[2].m_ExcitationName, "P1");
}

TEST_F(TransientSweepTest, PlaneWaveOverThetaGetsThetaNamesOnly)
{
    SourceData* wave = Add(boundarykind::kPlaneIncidentWave, "IW");
    wave->thetaStop = 3.14159265358979323846 / 2;
    wave->thetaPoints = 3;
    TimeExcitationList list;
    sweep.BuildTimeExcitations(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].m_ExcitationName, "IW_theta0deg");
    EXPECT_EQ(list[1].m_ExcitationName, "IW_theta45deg");
    EXPECT_EQ(list[2].m_ExcitationName, "IW_theta90deg");
    EXPECT_TRUE(list[1].m_HasIntegrationLine);
}

TEST_F(TransientSweepTest, TerminationChecks)
{
    struct Case
    {
        double criteria;
        bool autoTerm;
        bool onMax;
        int textId; // 0: passes
    };
    for (const Case& c :
         {Case{0.001, true, false, 0}, Case{1.0, true, false, ddmsg::kTransientSteadyStateOutOfRange.textId},
          Case{1e-6, true, false, ddmsg::kTransientSteadyStateOutOfRange.textId},
          Case{0.001, false, false, ddmsg::kTransientNoTermination.textId}, Case{0.001, false, true, 0}})
    {
        RecordingMessageManager rec;
        MessageManagerScope scope(rec);
        TransientTerminationSettings s;
        s.SteadyStateCriteria = c.criteria;
        s.UseAutoTermination = c.autoTerm;
        s.TerminateOnMaximum = c.onMax;
        EXPECT_EQ(sweep.CheckTerminationSettings(s), c.textId == 0) << c.criteria;
        if (c.textId != 0)
        {
            ASSERT_EQ(rec.Count(), 1u);
            const OrvaneMessage m = rec.Messages()[0];
            EXPECT_EQ(m.GetTextId(), c.textId);
            EXPECT_EQ(m.GetSeverity(), kInfoMessage); // information, failing the check
            if (c.textId == ddmsg::kTransientSteadyStateOutOfRange.textId)
            {
                EXPECT_EQ(m.GetArgList().at(2), "-100.000000");
                EXPECT_EQ(m.GetArgList().at(3), "-0.100000");
            }
        }
    }
}

TEST_F(TransientSweepTest, NoProfiledSourceFailsValidation)
{
    Add(boundarykind::kVoltage, "V1");
    RecordingMessageManager rec;
    MessageManagerScope scope(rec);
    EXPECT_FALSE(sweep.IsValid());
    EXPECT_TRUE(rec.HasMessage(kInfoMessage, ddmsg::kTransientNoExcitation));

    rec.Clear();
    static_cast<SourceData*>(boundaries.GetBoundaryList().front()->GetBoundData())->hasProfile = true;
    EXPECT_TRUE(sweep.IsValid());
    EXPECT_TRUE(rec.Empty());
}

TEST_F(TransientSweepTest, BlockRoundTripAndRenamedPortUpdate)
{
    Add(boundarykind::kWavePort, "P1");
    io::CBlock block("Transient");
    sweep.SetID(3);
    EXPECT_GE(sweep.DoDataExchange(block, false), 0);
    EXPECT_TRUE(block.Contains("Excitations"));
    EXPECT_FALSE(block.Contains("ListsForFields"));
    EXPECT_FALSE(block.Contains("UseSaveCount"));

    CTransientSweep back;
    back.SetSetup(setup);
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(back.GetID(), 3);
    // The excitations written are the ones built from the boundaries at the time; writing
    // keeps nothing of them in the sweep written.
    TimeExcitationList built;
    sweep.BuildTimeExcitations(built);
    EXPECT_EQ(back.GetStoredExcitations(), built);
    EXPECT_TRUE(sweep.GetStoredExcitations().empty());
    io::CBlock again("Transient");
    EXPECT_GE(sweep.DoDataExchange(again, false), 0);
    EXPECT_EQ(again.ToText(), block.ToText());
    CTransientSweep other;
    other.SetSetup(setup);
    EXPECT_EQ(other.DoDataExchange(again, true), io::kNoError);
    EXPECT_FALSE(back.DiffersFrom(&other));
    EXPECT_FALSE(back.IsTransientNetwork());

    io::CBlock noID("Transient");
    EXPECT_EQ(back.DoDataExchange(noID, true), io::kMissing);
}
