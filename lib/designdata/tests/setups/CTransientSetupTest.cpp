// The transient setup: defaults, solution frequency from the excitation spectrum, the delay
// check, its block and copies of its sweep (with undo and without leaks or double frees).

#include "designdata/setups/CTransientSetup.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/IIncidentWaveExcitation.h"
#include "designdata/boundaries/IPortExcitationData.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/sweeps/CTransientSweep.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

namespace
{
// An excitation (voltage source 12, terminal 24, ...) or a plain boundary.
class SourceData : public CBoundData
{
public:
    explicit SourceData(int kind) : m_Kind(kind) {}
    int GetBoundaryType() const override { return m_Kind; }
    bool IsExcitation() const override { return m_Kind != -2; }
    std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<SourceData>(*this); }
    void CopyFrom(const CBoundData&) override {}
    bool IsEqual(const CBoundData& o) const override { return &o == this; }
    void SetDefaults() override {}
    const CTimeProfile* GetTimeProfile() const override { return m_HasProfile ? &m_Profile : nullptr; }
    int m_Kind;
    bool m_HasProfile = false;
    CTimeProfile m_Profile{Units::kNoUnits};
};

class TransientSetupTest : public ::testing::Test
{
protected:
    TransientSetupTest()
        : m_Scope(m_Rec), m_Mgr(id::kSolveSetupInfo, &m_Design, nullptr, nullptr, &m_Boundaries, nullptr)
    {
        m_Boundaries.SetDesignDataMgr(&m_Design);
        m_Design.SetSolutionType(solutiontype::kTransient);
        m_Setup = static_cast<CTransientSetup*>(m_Mgr.CreateSetup(2, "Setup1"));
    }

    CBoundary* AddSource(int kind, const AString& name, const CTimeProfile* profile)
    {
        auto owned = std::make_unique<CBoundary>(std::make_unique<SourceData>(kind), nullptr);
        owned->SetName(name);
        CBoundary* b = m_Boundaries.AddBoundary(std::move(owned), nullptr);
        if (profile)
        {
            auto* data = static_cast<SourceData*>(b->GetBoundData());
            data->m_HasProfile = true;
            data->m_Profile = *profile;
        }
        return b;
    }

    static CTimeProfile Band(double low, double high)
    {
        CTimeProfile profile{Units::kNoUnits};
        profile.SetKind(2);
        profile.SetSweepBand(low, high);
        return profile;
    }

    CTransientSweep* AddSweep()
    {
        CSolutionSweep* sweep = m_Setup->CreateSweep("Transient");
        m_Setup->AddSweep(sweep);
        return static_cast<CTransientSweep*>(sweep);
    }

    std::vector<MessageRecord> Records(int textId) const
    {
        std::vector<MessageRecord> out;
        for (const MessageRecord& r : m_Rec.Records())
        {
            if (r.textId == textId)
            {
                out.push_back(r);
            }
        }
        return out;
    }

    RecordingMessageManager m_Rec;
    MessageManagerScope m_Scope;
    CQuexDesignDataMgr m_Design;
    CQuexBoundaryMgr m_Boundaries;
    CQuexSolveSetupMgr m_Mgr;
    CTransientSetup* m_Setup = nullptr;
};
} // namespace

TEST_F(TransientSetupTest, NewSetupHasTransientDefaults)
{
    ASSERT_TRUE(m_Setup);
    EXPECT_EQ(m_Setup->GetSetupType(), 2);
    EXPECT_EQ(m_Setup->GetMaximumPasses(), 20);
    EXPECT_EQ(m_Setup->GetBasisOrder(), -1);
    EXPECT_TRUE(m_Setup->GetUseIterativeSolver());
    EXPECT_DOUBLE_EQ(m_Setup->GetIterativeResidual(), 0.001);
    EXPECT_TRUE(m_Setup->GetNoAdditionalRefinementOnImport());
    EXPECT_FALSE(m_Setup->HasExpressionCache());
    // The driven defaults otherwise.
    EXPECT_DOUBLE_EQ(m_Setup->GetMaxDeltaS(), 0.02);
    EXPECT_DOUBLE_EQ(m_Setup->GetSolutionFrequency().GetValue(), 1e9);
}

TEST_F(TransientSetupTest, SolutionFrequencyIsTheMiddleOfTheExcitationBands)
{
    CTransientSweep* sweep = AddSweep();
    const CTimeProfile low = Band(1e9, 3e9);
    const CTimeProfile high = Band(2e9, 5e9);
    AddSource(boundarykind::kVoltage, "V1", &low);
    AddSource(boundarykind::kVoltage, "V2", &high);
    AddSource(boundarykind::kVoltage, "NoProfile", nullptr);
    m_Setup->UpdateSolutionFrequency();
    EXPECT_DOUBLE_EQ(m_Setup->GetSolutionFrequency().GetValue(), 3e9);
    EXPECT_EQ(m_Setup->GetSolutionFrequency().GetUnits(), Units::kGHz);

    // A network design takes the band of the sweep's own profile.
    sweep->SetTransientNetwork(true);
    sweep->GetTimeProfile() = Band(6e9, 10e9);
    m_Setup->UpdateSolutionFrequency();
    EXPECT_DOUBLE_EQ(m_Setup->GetSolutionFrequency().GetValue(), 8e9);
}

TEST_F(TransientSetupTest, NoBandLeavesTheFrequency)
{
    AddSweep();
    AddSource(boundarykind::kVoltage, "V1", nullptr);
    m_Setup->SetFrequency(FloatValue(7e9, Units::kGHz));
    m_Setup->UpdateSolutionFrequency();
    EXPECT_DOUBLE_EQ(m_Setup->GetSolutionFrequency().GetValue(), 7e9);
}

TEST_F(TransientSetupTest, DelayBeyondMaxTimeFailsOnlyWhenTerminatingOnMaximum)
{
    CTransientSweep* sweep = AddSweep();
    sweep->GetTerminationSettings().MaxTime = FloatValue(1e-9, Units::kNs);
    CTimeProfile delayed{Units::kNoUnits};
    delayed.SetDelay(2e-9);
    AddSource(boundarykind::kVoltage, "V1", &delayed);
    AddSource(boundarykind::kTerminal, "T1", &delayed); // terminals take no part

    struct Row
    {
        bool terminateOnMaximum;
        size_t messages;
    };
    for (const Row& row : {Row{true, 1}, Row{false, 0}})
    {
        sweep->GetTerminationSettings().TerminateOnMaximum = row.terminateOnMaximum;
        m_Rec.Clear();
        m_Setup->IsValid(nullptr);
        const std::vector<MessageRecord> found = Records(ddmsg::kExcitationDelayBeyondMaxTime.textId);
        ASSERT_EQ(found.size(), row.messages);
        if (row.messages)
        {
            EXPECT_EQ(found[0].messageId, 5224);
            EXPECT_EQ(found[0].severity, kErrorMessage);
            EXPECT_EQ(found[0].args, std::vector<AString>{"V1"});
        }
    }
    // The check on its own: inactive sources and delays within the time pass.
    sweep->GetTerminationSettings().TerminateOnMaximum = true;
    EXPECT_FALSE(m_Setup->CheckDelay(*sweep, delayed, true, "V1"));
    EXPECT_TRUE(m_Setup->CheckDelay(*sweep, delayed, false, "V1"));
    CTimeProfile early{Units::kNoUnits};
    early.SetDelay(0.5e-9);
    EXPECT_TRUE(m_Setup->CheckDelay(*sweep, early, true, "V1"));
}

TEST_F(TransientSetupTest, BlockWritesTransientSubBlockAndReadsWithoutOne)
{
    CTransientSweep* sweep = AddSweep();
    sweep->GetTerminationSettings().TerminateOnMaximum = true;
    io::CBlock block("Setup1");
    m_Setup->Write(block);
    const AString text = block.ToText();
    EXPECT_NE(text.find("MaxDeltaE"), std::string::npos); // no ports
    EXPECT_EQ(text.find("MaxDeltaS"), std::string::npos);
    EXPECT_TRUE(block.FindBlock("Transient"));
    EXPECT_FALSE(block.FindBlock("Sweeps"));

    // Round trip into a fresh setup.
    auto* copy = static_cast<CTransientSetup*>(m_Mgr.CreateSetup(2, "Setup2"));
    io::CBlock readBack = block;
    EXPECT_EQ(copy->DoDataExchange(readBack, true), io::kNoError);
    ASSERT_TRUE(copy->GetTransientSweep());
    EXPECT_TRUE(copy->GetTransientSweep()->GetTerminationSettings().TerminateOnMaximum);
    io::CBlock again("Setup1");
    copy->Write(again);
    EXPECT_EQ(again.ToText(), text);

    // Neither "Sweeps" nor "Transient": the sweep is made and the answer is 2.
    auto* bare = static_cast<CTransientSetup*>(m_Mgr.CreateSetup(2, "Setup3"));
    io::CBlock empty("Setup3");
    empty.Add("Frequency", "2GHz");
    EXPECT_EQ(bare->DoDataExchange(empty, true), io::kMissing);
    ASSERT_EQ(bare->GetNumSweeps(), 1);
    EXPECT_EQ(bare->GetTransientSweep()->GetName(), "Transient");
    EXPECT_DOUBLE_EQ(bare->GetSolutionFrequency().GetValue(), 2e9);
}

TEST_F(TransientSetupTest, PortsSelectMaxDeltaS)
{
    AddSweep();
    // A wave port makes HasPorts true.
    class PortData : public SourceData
    {
    public:
        PortData() : SourceData(boundarykind::kWavePort) {}
        bool IsPort() const override { return true; }
        std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<PortData>(*this); }
    };
    auto port = std::make_unique<CBoundary>(std::make_unique<PortData>(), nullptr);
    port->SetName("P1");
    m_Boundaries.AddBoundary(std::move(port), nullptr);
    io::CBlock block("Setup1");
    m_Setup->Write(block);
    EXPECT_TRUE(block.FindValue("MaxDeltaS"));
    EXPECT_FALSE(block.FindValue("MaxDeltaE"));
}

TEST_F(TransientSetupTest, CopyKeepsOneSweepWithTheSourceID)
{
    CTransientSweep* sweep = AddSweep();
    sweep->SetID(7);
    sweep->GetSaveFieldsSettings().SaveRadFields = true;

    std::unique_ptr<CTransientSetup> copy(static_cast<CTransientSetup*>(m_Setup->Clone()));
    ASSERT_EQ(copy->GetNumSweeps(), 1);
    EXPECT_EQ(copy->GetTransientSweep()->GetID(), 7);
    EXPECT_TRUE(copy->GetTransientSweep()->GetSaveFieldsSettings().SaveRadFields);
    EXPECT_EQ(copy->GetTransientSweep()->GetDrivenSetup(), copy.get());

    // Copying onto a setup that has its sweep updates that sweep in place.
    sweep->GetSaveFieldsSettings().SaveRadFields = false;
    CTransientSweep* held = copy->GetTransientSweep();
    copy->CopyFrom(m_Setup);
    EXPECT_EQ(copy->GetTransientSweep(), held);
    EXPECT_FALSE(held->GetSaveFieldsSettings().SaveRadFields);
    EXPECT_EQ(copy->GetNumRetiredSweeps(), 0u);

    // Copying a setup without sweeps retires the sweep; the setup frees it once.
    CTransientSetup empty;
    copy->CopyFrom(&empty);
    EXPECT_EQ(copy->GetNumSweeps(), 0);
    EXPECT_EQ(copy->GetNumRetiredSweeps(), 1u);
}

TEST_F(TransientSetupTest, CopyFromAnotherSetupKindAsserts)
{
    CDrivenSetup driven;
    diag::AssertionCapture asserts;
    m_Setup->CopySweepsFrom(&driven);
    EXPECT_TRUE(asserts.Contains("theSetup"));
}

TEST_F(TransientSetupTest, UndoOfASetupEditRestoresTheSweepItHolds)
{
    CTransientSweep* sweep = AddSweep();
    const id::ID sweepID = sweep->GetID();
    {
        OrvaneCommand edit("Edit setup");
        edit.AddObjectToUndo(m_Setup);
        sweep->GetTerminationSettings().TerminateOnMaximum = true;
        ASSERT_TRUE(edit.Undo());
        EXPECT_EQ(m_Setup->GetTransientSweep(), sweep);
        EXPECT_FALSE(sweep->GetTerminationSettings().TerminateOnMaximum);
        ASSERT_TRUE(edit.Redo());
        EXPECT_TRUE(sweep->GetTerminationSettings().TerminateOnMaximum);
    }
    EXPECT_EQ(m_Setup->GetNumSweeps(), 1);
    EXPECT_EQ(m_Setup->GetTransientSweep()->GetID(), sweepID);
}

TEST_F(TransientSetupTest, SweepChangesAreReportedAsEdited)
{
    CTransientSweep* sweep = AddSweep();
    std::unique_ptr<CTransientSetup> after(static_cast<CTransientSetup*>(m_Setup->Clone()));
    after->GetTransientSweep()->GetTerminationSettings().TerminateOnMaximum = true;
    CSolveSetupCmdInfo info;
    m_Setup->SetupHasChanged(after.get(), &info);
    EXPECT_TRUE(info.HasInfoSubType(OrvaneCommandInfo::kEdited));
    ASSERT_TRUE(info.GetCommandInfoForSweeps());
    EXPECT_EQ(info.GetCommandInfoForSweeps()->GetEditedElements(), std::vector<id::ID>{sweep->GetID()});

    CTransientSetup empty;
    diag::AssertionCapture asserts;
    CSolveSetupCmdInfo none;
    m_Setup->SetupHasChanged(&empty, &none);
    EXPECT_FALSE(asserts.Empty());
    EXPECT_FALSE(none.GetCommandInfoForSweeps());
}

TEST_F(TransientSetupTest, UndoAndRedoOfAFrequencyEditKeepEverySweep)
{
    CTransientSweep* first = AddSweep();
    CSolutionSweep* second = m_Setup->CreateSweep("Second");
    m_Setup->AddSweep(second);
    const std::vector<CSolutionSweep*> before(m_Setup->GetSweepsContainer().GetSweeps().begin(),
                                              m_Setup->GetSweepsContainer().GetSweeps().end());
    io::CBlock original("Setup1");
    m_Setup->Write(original);
    {
        OrvaneCommand edit("Edit frequency");
        edit.AddObjectToUndo(m_Setup);
        m_Setup->SetFrequency(FloatValue(5e9, Units::kGHz));
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE(edit.Undo());
            EXPECT_DOUBLE_EQ(m_Setup->GetSolutionFrequency().GetValue(), 1e9);
            ASSERT_TRUE(edit.Redo());
            EXPECT_DOUBLE_EQ(m_Setup->GetSolutionFrequency().GetValue(), 5e9);
            const std::vector<CSolutionSweep*> now(m_Setup->GetSweepsContainer().GetSweeps().begin(),
                                                   m_Setup->GetSweepsContainer().GetSweeps().end());
            EXPECT_EQ(now, before); // the same sweeps, owned once
        }
        ASSERT_TRUE(edit.Undo());
    }
    EXPECT_EQ(m_Setup->GetTransientSweep(), first);
    EXPECT_EQ(m_Setup->GetNumRetiredSweeps(), 0u);
    io::CBlock after("Setup1");
    m_Setup->Write(after);
    EXPECT_EQ(after.ToText(), original.ToText());
}

TEST_F(TransientSetupTest, WritingOnlyWritesAndOldSweepsConvertOnceOnReading)
{
    // No transient sweep: writing twice gives the same text and adds none.
    io::CBlock one("Setup1");
    m_Setup->Write(one);
    io::CBlock two("Setup1");
    m_Setup->Write(two);
    EXPECT_EQ(one.ToText(), two.ToText());
    EXPECT_EQ(m_Setup->GetNumSweeps(), 0);
    EXPECT_FALSE(one.FindBlock("Transient"));

    // An old "Sweeps" list: its sweep keeps its settings and is written as "Transient".
    CTransientSweep* sweep = AddSweep();
    sweep->SetName("Old");
    sweep->SetID(5);
    sweep->GetTerminationSettings().TerminateOnMaximum = true;
    io::CBlock old("Setup1");
    m_Setup->Write(old);
    io::CBlock* sub = old.FindBlock("Transient");
    ASSERT_TRUE(sub);
    io::CBlock sweeps("Sweeps");
    io::CBlock renamed = *sub;
    renamed.SetName("Old");
    sweeps.AddBlock(renamed);
    old.Remove("Transient");
    old.AddBlock(sweeps);
    auto* read = static_cast<CTransientSetup*>(m_Mgr.CreateSetup(2, "Setup2"));
    EXPECT_GE(read->DoDataExchange(old, true), 0);
    ASSERT_EQ(read->GetNumSweeps(), 1);
    ASSERT_TRUE(read->GetTransientSweep());
    EXPECT_EQ(read->GetTransientSweep()->GetName(), "Transient");
    EXPECT_EQ(read->GetTransientSweep()->GetID(), 5);
    EXPECT_TRUE(read->GetTransientSweep()->GetTerminationSettings().TerminateOnMaximum);
    io::CBlock converted("Setup2");
    read->Write(converted);
    ASSERT_TRUE(converted.FindBlock("Transient"));
    EXPECT_FALSE(converted.FindBlock("Sweeps"));
    io::CBlock again("Setup2");
    read->Write(again);
    EXPECT_EQ(again.ToText(), converted.ToText());
}

TEST_F(TransientSetupTest, SweepIDsOutOfRangeAreRefused)
{
    auto* setup = static_cast<CTransientSetup*>(m_Mgr.CreateSetup(2, "Setup2"));
    for (const char* id : {"4294967297", "-4294967297"})
    {
        io::CBlock block;
        ASSERT_TRUE(
            io::CBlock::FromText(AString("$begin 'Setup2'\nFrequency='2GHz'\n$begin 'Transient'\nID=") + id +
                                     "\n$end 'Transient'\n$end 'Setup2'\n",
                                 block));
        EXPECT_EQ(setup->DoDataExchange(block, true), io::kBadValue) << id;
        ASSERT_TRUE(setup->GetTransientSweep());
        EXPECT_GT(setup->GetTransientSweep()->GetID(), 0) << id;
    }
}
