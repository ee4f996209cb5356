// The product's setup manager: setup creation by type and solution type, keeping the setups
// in line with solution-type and boundary commands (with undo), the product validation rules,
// its own block key and the collect / export helpers.

#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CEigenSetup.h"
#include "designdata/setups/CQuexSolverSolveSetupMgr.h"
#include "designdata/setups/CTransientSetup.h"
#include "designdata/setups/EMSolveSetupCmdInfo.h"
#include "designdata/sweeps/CDrivenSweep.h"
#include "designdata/sweeps/CFrequencySweep.h"
#include "designdata/sweeps/CTransientSweep.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"

#include "DesignDataTestSupport.h"
#include <gtest/gtest.h>

#include <typeinfo>

using namespace designdata_test;

namespace
{
// Boundary data of a given kind (-2 radiation, 14 incident wave, ...).
class KindData : public CBoundData
{
public:
    explicit KindData(int kind) : m_Kind(kind) {}
    int GetBoundaryType() const override { return m_Kind; }
    bool IsExcitation() const override
    {
        return m_Kind == boundarykind::kPlaneIncidentWave || m_Kind == boundarykind::kIncidentWave;
    }
    std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<KindData>(*this); }
    void CopyFrom(const CBoundData&) override {}
    bool IsEqual(const CBoundData& o) const override { return &o == this; }
    void SetDefaults() override {}
    int m_Kind;
};

class SetupMgrTest : public ::testing::Test
{
protected:
    SetupMgrTest()
        : m_Scope(m_Rec), m_Mgr(id::kSolveSetupInfo, &m_Design, nullptr, nullptr, &m_Boundaries, nullptr)
    {
        m_Boundaries.SetDesignDataMgr(&m_Design);
    }

    CBoundary* AddBoundary(int kind, const AString& name)
    {
        auto b = std::make_unique<CBoundary>(std::make_unique<KindData>(kind), nullptr);
        b->SetName(name);
        return m_Boundaries.AddBoundary(std::move(b), nullptr);
    }

    CTransientSweep* AddTransientSweep(CSolveSetup* setup)
    {
        auto* transient = dynamic_cast<CTransientSetup*>(setup);
        if (!transient)
        {
            ADD_FAILURE() << "not a transient setup";
            return nullptr;
        }
        CSolutionSweep* sweep = transient->CreateSweep("Transient");
        transient->AddSweep(sweep);
        return static_cast<CTransientSweep*>(sweep);
    }

    // A command that says the solution type changed (design information, bit 1).
    static std::unique_ptr<OrvaneCommand> SolutionTypeCommand()
    {
        auto command = std::make_unique<OrvaneCommand>("Change solution type");
        command->AddInfo(id::kDesignInfo, new OrvaneCommandInfo(1, 0));
        return command;
    }

    std::vector<int> TextIds() const
    {
        std::vector<int> ids;
        for (const MessageRecord& r : m_Rec.Records())
        {
            ids.push_back(r.textId);
        }
        return ids;
    }

    RecordingMessageManager m_Rec;
    MessageManagerScope m_Scope;
    CQuexDesignDataMgr m_Design;
    CQuexBoundaryMgr m_Boundaries;
    CQuexSolveSetupMgr m_Mgr;
};
} // namespace

TEST_F(SetupMgrTest, AllocatesBySetupTypeAndSolutionType)
{
    struct Row
    {
        int solutionType;
        int setupType;
        const std::type_info* made; // null: nothing made
    };
    const Row rows[] = {
        {0, 0, &typeid(CDrivenSetup)},
        {1, 0, &typeid(CDrivenSetup)},
        {2, 0, &typeid(CDrivenSetup)},
        {3, 0, &typeid(CTransientSetup)},
        {4, 0, &typeid(CTransientSetup)},
        {0, 1, &typeid(CEigenSetup)},
        {4, 1, &typeid(CEigenSetup)},
        {0, 2, &typeid(CTransientSetup)},
        {3, 2, &typeid(CTransientSetup)},
        {3, 3, nullptr},
        {0, -1, nullptr},
    };
    for (const Row& row : rows)
    {
        m_Design.SetSolutionType(row.solutionType);
        diag::AssertionCapture asserts;
        std::unique_ptr<CSolveSetup> setup(m_Mgr.AllocateSetup(row.setupType));
        SCOPED_TRACE(::testing::Message() << "solution " << row.solutionType << " type " << row.setupType);
        if (row.made)
        {
            ASSERT_TRUE(setup);
            EXPECT_EQ(typeid(*setup), *row.made);
            EXPECT_TRUE(asserts.Empty());
        }
        else
        {
            EXPECT_FALSE(setup);
            EXPECT_TRUE(asserts.Contains("unknown setup type"));
        }
    }
    EXPECT_EQ(m_Mgr.GetSetupTypeName(0), "QuexDriven");
    EXPECT_EQ(m_Mgr.GetSetupTypeName(1), "QuexEigen");
    EXPECT_EQ(m_Mgr.GetSetupTypeName(2), "QuexTransient");
}

TEST_F(SetupMgrTest, ReadsTransientSetupsByTypeName)
{
    m_Design.SetSolutionType(solutiontype::kTransient);
    io::CBlock block =
        Parse("$begin 'AnalysisSetup'\n NextUniqueID=2\n $begin 'SolveSetups'\n"
              "  $begin 'Setup1'\n   ID=1\n   SetupType='QuexTransient'\n   Frequency='10GHz'\n"
              "   MaxDeltaE=0.1\n   MaximumPasses=6\n   $begin 'Transient'\n    ID=1\n"
              "   $end 'Transient'\n  $end 'Setup1'\n $end 'SolveSetups'\n$end 'AnalysisSetup'\n");
    m_Mgr.Read(block);
    ASSERT_EQ(m_Mgr.GetNumSetups(), 1);
    auto* setup = dynamic_cast<CTransientSetup*>(m_Mgr.GetSetup("Setup1"));
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->GetMaximumPasses(), 6);
    ASSERT_TRUE(setup->GetTransientSweep());
    EXPECT_EQ(setup->GetTransientSweep()->GetID(), 1);
}

TEST_F(SetupMgrTest, DrivenToEigenmodeDeletesDrivenSetupsUndoably)
{
    CSolveSetup* a = m_Mgr.CreateSetup(0, "SetupA");
    CSolveSetup* eigen = m_Mgr.CreateSetup(1, "Eigen");
    CSolveSetup* b = m_Mgr.CreateSetup(0, "SetupB");
    const id::ID idA = a->GetID();
    const id::ID idB = b->GetID();

    m_Design.SetSolutionType(solutiontype::kEigenmode);
    auto command = SolutionTypeCommand();
    EXPECT_TRUE(m_Mgr.Update(command.get()));

    ASSERT_EQ(m_Mgr.GetNumSetups(), 1);
    EXPECT_EQ(m_Mgr.GetSetups().front(), eigen);
    auto* info = dynamic_cast<EMSolveSetupCmdInfo*>(command->GetInfo(id::kSolveSetupInfo));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetDeletedElements(), (std::vector<id::ID>{idA, idB}));
    EXPECT_TRUE(info->HasInfoSubType(OrvaneCommandInfo::kDeleted));
    EXPECT_TRUE(info->HasInfoType(OrvaneCommandInfo::kAffectsSolution));
    EXPECT_EQ(command->GetNumDeltaStates(), 1u);

    // Undo puts both back in their places; redo takes them out again; dropping the command
    // while undone leaves the setups with the manager.
    m_Design.SetSolutionType(solutiontype::kDrivenModal);
    ASSERT_TRUE(command->Undo());
    ASSERT_EQ(m_Mgr.GetNumSetups(), 3);
    std::vector<AString> names;
    m_Mgr.GetAllNames(names);
    EXPECT_EQ(names, (std::vector<AString>{"SetupA", "Eigen", "SetupB"}));
    ASSERT_TRUE(command->Redo());
    EXPECT_EQ(m_Mgr.GetNumSetups(), 1);
    ASSERT_TRUE(command->Undo());
    command.reset();
    EXPECT_EQ(m_Mgr.GetNumSetups(), 3);
    EXPECT_EQ(m_Mgr.GetSetup(idA)->GetName(), "SetupA");
}

TEST_F(SetupMgrTest, UnchangedSolutionTypeOrOtherCommandsKeepTheSetups)
{
    m_Mgr.CreateSetup(0, "Setup1");
    OrvaneCommand other("Other");
    other.AddInfo(id::kDesignInfo, new OrvaneCommandInfo(2, 0)); // not a solution-type change
    m_Design.SetSolutionType(solutiontype::kEigenmode);
    EXPECT_TRUE(m_Mgr.Update(&other));
    EXPECT_EQ(m_Mgr.GetNumSetups(), 1);
    EXPECT_EQ(other.GetNumDeltaStates(), 0u);
    EXPECT_TRUE(m_Mgr.Update(nullptr));
}

TEST_F(SetupMgrTest, TransientAndTransientNetworkSwitchTheSweepFlags)
{
    m_Design.SetSolutionType(solutiontype::kTransient);
    CSolveSetup* setup = m_Mgr.CreateSetup(2, "Setup1");
    CTransientSweep* sweep = AddTransientSweep(setup);
    ASSERT_TRUE(sweep);
    sweep->GetSaveFieldsSettings().SaveFDRadFields = true;

    m_Design.SetSolutionType(solutiontype::kTransientNetwork);
    auto toNetwork = SolutionTypeCommand();
    EXPECT_TRUE(m_Mgr.Update(toNetwork.get()));
    ASSERT_EQ(m_Mgr.GetNumSetups(), 1);
    EXPECT_TRUE(sweep->IsTransientNetwork());
    EXPECT_TRUE(sweep->GetSaveFieldsSettings().SaveFDRadFields);
    auto* info = dynamic_cast<CSolveSetupCmdInfo*>(toNetwork->GetInfo(id::kSolveSetupInfo));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetEditedElements(), std::vector<id::ID>{setup->GetID()});
    EXPECT_TRUE(info->HasInfoSubType(OrvaneCommandInfo::kEdited));

    m_Design.SetSolutionType(solutiontype::kTransient);
    auto back = SolutionTypeCommand();
    EXPECT_TRUE(m_Mgr.Update(back.get()));
    EXPECT_FALSE(sweep->IsTransientNetwork());
    EXPECT_FALSE(sweep->GetSaveFieldsSettings().SaveFDRadFields);

    // Undo restores the sweep's own state.
    ASSERT_TRUE(back->Undo());
    EXPECT_TRUE(sweep->IsTransientNetwork());
    EXPECT_TRUE(sweep->GetSaveFieldsSettings().SaveFDRadFields);
}

TEST_F(SetupMgrTest, LastRadiationBoundaryGoneClearsRadiatedFieldSaving)
{
    m_Design.SetSolutionType(solutiontype::kTransient);
    CSolveSetup* setup = m_Mgr.CreateSetup(2, "Setup1");
    CTransientSweep* sweep = AddTransientSweep(setup);
    ASSERT_TRUE(sweep);
    sweep->GetSaveFieldsSettings().SaveRadFields = true;
    sweep->GetSaveFieldsSettings().SaveFDRadFields = true;
    OrvaneCommand boundaryEdit("Edit boundary");
    boundaryEdit.AddInfo(id::kBoundaryInfo, new OrvaneCommandInfo(1, 8));

    // With a radiation boundary left nothing changes.
    AddBoundary(boundarykind::kRadiation, "Rad1");
    EXPECT_TRUE(m_Mgr.Update(&boundaryEdit));
    EXPECT_TRUE(sweep->GetSaveFieldsSettings().SaveRadFields);
    EXPECT_FALSE(boundaryEdit.GetInfo(id::kSolveSetupInfo));

    m_Boundaries.DeleteAllBoundaries();
    OrvaneCommand deleteRadiation("Delete boundary");
    deleteRadiation.AddInfo(id::kBoundaryInfo, new OrvaneCommandInfo(1, 8));
    EXPECT_TRUE(m_Mgr.Update(&deleteRadiation));
    EXPECT_FALSE(sweep->GetSaveFieldsSettings().SaveRadFields);
    EXPECT_FALSE(sweep->GetSaveFieldsSettings().SaveFDRadFields);
    auto* info = dynamic_cast<CSolveSetupCmdInfo*>(deleteRadiation.GetInfo(id::kSolveSetupInfo));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetEditedElements(), std::vector<id::ID>{setup->GetID()});
    ASSERT_TRUE(deleteRadiation.Undo());
    EXPECT_TRUE(sweep->GetSaveFieldsSettings().SaveRadFields);
}

TEST_F(SetupMgrTest, AntennaArrayRejectsFastSweepsAndSolverDomainsNamingTheSetup)
{
    auto* plain = static_cast<CDrivenSetup*>(m_Mgr.CreateSetup(0, "Plain"));
    auto* both = static_cast<CDrivenSetup*>(m_Mgr.CreateSetup(0, "Both"));
    both->SetEnableSolverDomains(true);
    CDrivenSweep* fast = both->CreateDrivenSweep("Fast1");
    fast->SetType(CFrequencySweep::kFast);
    both->AddSweep(fast);
    (void)plain;

    EXPECT_TRUE(m_Mgr.Validate(nullptr, nullptr, CSolveSetupMgr::kSkipSetupChecks));
    EXPECT_TRUE(m_Rec.Records().empty());

    m_Design.SetHasAntennaArray(true);
    EXPECT_FALSE(m_Mgr.Validate(nullptr, nullptr, CSolveSetupMgr::kSkipSetupChecks));
    const std::vector<MessageRecord> records = m_Rec.Records();
    ASSERT_EQ(records.size(), 2u);
    const MessageRecord& first = records[0];
    const MessageRecord& second = records[1];
    EXPECT_EQ(first.textId, ddmsg::kArrayFastSweep.textId);
    EXPECT_EQ(second.textId, ddmsg::kArraySolverDomains.textId);
    for (const MessageRecord* r : {&first, &second})
    {
        EXPECT_EQ(r->severity, kErrorMessage);
        EXPECT_EQ(r->group, 4);
        EXPECT_EQ(r->messageId, 0);
        EXPECT_EQ(r->args, std::vector<AString>{"Both"});
    }
}

TEST_F(SetupMgrTest, ZephLinkNeedsRadiationAndNoIncidentWave)
{
    auto* setup = static_cast<CDrivenSetup*>(m_Mgr.CreateSetup(0, "Setup1"));
    setup->SetZephLink(true);
    struct Row
    {
        std::vector<int> kinds;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {{}, {ddmsg::kLinkNeedsRadiation.textId}},
        {{boundarykind::kRadiation}, {}},
        {{boundarykind::kRadiation, boundarykind::kPlaneIncidentWave},
         {ddmsg::kLinkExcludesIncidentWave.textId}},
        {{boundarykind::kPlaneIncidentWave, boundarykind::kIncidentWave},
         {ddmsg::kLinkNeedsRadiation.textId, ddmsg::kLinkExcludesIncidentWave.textId}},
    };
    for (const Row& row : rows)
    {
        m_Boundaries.DeleteAllBoundaries();
        int n = 0;
        for (int kind : row.kinds)
        {
            AddBoundary(kind, AString::Fmt("B%d", ++n));
        }
        m_Rec.Clear();
        EXPECT_EQ(m_Mgr.Validate(nullptr, nullptr, CSolveSetupMgr::kSkipSetupChecks), row.expected.empty());
        EXPECT_EQ(TextIds(), row.expected) << ::testing::PrintToString(row.kinds);
    }
}

TEST_F(SetupMgrTest, VariableDeltasForDerivativesRoundTripAndAbsentReadsEmpty)
{
    io::CBlock empty = Parse("$begin 'AnalysisSetup'\n NextUniqueID=1\n$end 'AnalysisSetup'\n");
    m_Mgr.SetVariableDeltasForDerivatives({9.0});
    EXPECT_EQ(m_Mgr.Read(empty), io::kNoError);
    EXPECT_TRUE(m_Mgr.GetVariableDeltasForDerivatives().empty());
    io::CBlock written("AnalysisSetup");
    m_Mgr.Write(written);
    EXPECT_FALSE(written.FindFunc("VariableDeltasForDerivatives"));

    m_Mgr.SetVariableDeltasForDerivatives({0.1, 0.25});
    io::CBlock withDeltas("AnalysisSetup");
    m_Mgr.Write(withDeltas);
    EXPECT_NE(withDeltas.ToText().find("VariableDeltasForDerivatives(0.1, 0.25)"), std::string::npos)
        << withDeltas.ToText();
    CQuexSolveSetupMgr other;
    other.Read(withDeltas);
    EXPECT_EQ(other.GetVariableDeltasForDerivatives(), (std::vector<double>{0.1, 0.25}));
}

TEST_F(SetupMgrTest, CollectsAndExportsInListOrder)
{
    auto* first = static_cast<CDrivenSetup*>(m_Mgr.CreateSetup(0, "First"));
    m_Mgr.CreateSetup(1, "Eigen");
    auto* last = static_cast<CDrivenSetup*>(m_Mgr.CreateSetup(0, "Last"));
    first->SetVariablesForDerivatives({"a", "b"});
    last->SetVariablesForDerivatives({"c"});
    last->SetDependentOnSetup(first->GetID());

    std::vector<AString> names;
    m_Mgr.CollectDerivativeVariables(names);
    EXPECT_EQ(names, (std::vector<AString>{"c", "a", "b"}));

    std::map<int, int> links{{99, 99}};
    m_Mgr.CollectLinkedSetupIDs(links);
    EXPECT_EQ(links, (std::map<int, int>{{last->GetID(), first->GetID()}}));

    m_Mgr.SetDerivativeVariableFlags({"b", "c"}, {1, 2});
    EXPECT_EQ(first->GetVariableFlagsForDerivatives(), (std::vector<int>{0, 1}));
    EXPECT_EQ(last->GetVariableFlagsForDerivatives(), (std::vector<int>{2}));

    CQuexSolverSolveSetupMgr solver;
    m_Mgr.ExportSolverSetups(&solver);
    ASSERT_EQ(solver.GetNumSolverSetups(), 3);
    EXPECT_EQ(solver.GetSolverSetups()[0]->Name, "First");
    EXPECT_EQ(solver.GetSolverSetups()[1]->Name, "Eigen");
    EXPECT_EQ(solver.GetSolverSetups()[2]->SetupID, last->GetID());
}

TEST_F(SetupMgrTest, ServesTheSetupsAndMakesItsOwnCommandInfo)
{
    CSolveSetup* setup = m_Mgr.CreateSetup(0, "Setup1");
    EXPECT_EQ(IQuexSetupServices::Of(setup), static_cast<IQuexSetupServices*>(&m_Mgr));
    CQuexDomainMgr domains;
    m_Mgr.SetDomainMgr(&domains);
    EXPECT_EQ(m_Mgr.GetNumDomains(), 0);
    EXPECT_EQ(m_Mgr.GetPortModeCount(12345), -1);
    std::unique_ptr<CSolveSetupCmdInfo> info(m_Mgr.CreateCommandInfo());
    auto* em = dynamic_cast<EMSolveSetupCmdInfo*>(info.get());
    ASSERT_TRUE(em);
    EXPECT_FALSE(em->GetFirstFlag());
    EXPECT_FALSE(em->GetSecondFlag());
    // Names: letters, digits and '_' only, at most 30 characters.
    EXPECT_TRUE(m_Mgr.IsNameValid("Setup_1"));
    EXPECT_FALSE(m_Mgr.IsNameValid("Setup 1"));
    EXPECT_FALSE(m_Mgr.IsNameValid(AString(31, 'a')));
}
