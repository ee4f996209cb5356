// The driven setup: defaults and tables, block format, copies, sweeps, hand-over to the solver
// side, validation and the reactions to commands.

#include "designdata/setups/CDrivenSetup.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/setups/CQuexSolverSolveSetup.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "designdata/sweeps/CDrivenSweep.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "setupregistry/CSolveSetupCmdInfo.h"

#include "DesignDataTestSupport.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

using namespace designdata_test;

namespace
{

class FakeBoundaryMgr : public CQuexBoundaryMgr
{
public:
    bool HasActivePorts() const override { return m_Ports; }
    bool IsFssIncidentWaveSetup() const override { return m_Fss; }
    bool m_Ports = true;
    bool m_Fss = false;
};

class TestSetupMgr : public CQuexSolveSetupMgr, public virtual IQuexSetupServices
{
public:
    int GetNumDomains() const override { return m_Domains; }
    int GetPortModeCount(id::ID boundaryID) const override
    {
        auto it = m_PortModes.find(boundaryID);
        return it == m_PortModes.end() ? -1 : it->second;
    }
    int m_Domains = 0;
    std::map<id::ID, int> m_PortModes;
};

// An entry between two port modes, not domain specific.
CMatrixConvEntry ConvEntry(int port1, int mode1, int port2, int mode2)
{
    return CMatrixConvEntry(port1, mode1, id::invalidID, port2, mode2, id::invalidID,
                            FloatValue(0.02, Units::kNoUnits), FloatValue(1.0, Units::kNoUnits));
}

class DrivenSetupTest : public ::testing::Test
{
protected:
    DrivenSetupTest() : m_Scope(m_Rec)
    {
        m_Mgr.SetBoundaryMgr(&m_Boundaries);
        m_Mgr.SetDesignDataMgr(&m_Design);
        m_Setup =
            static_cast<CDrivenSetup*>(m_Mgr.CreateSetup(CQuexSolveSetupMgr::kDrivenSetupType, "Setup1"));
    }

    CDrivenSweep* AddSweep(const AString& name, int type)
    {
        CDrivenSweep* sweep = m_Setup->CreateDrivenSweep(name);
        sweep->SetType(type);
        m_Setup->AddSweep(sweep);
        return sweep;
    }

    // Validates and answers the text IDs posted.
    std::vector<int> Validate(bool expectValid)
    {
        m_Rec.Clear();
        EXPECT_EQ(m_Setup->IsValid(nullptr), expectValid) << testing::PrintToString(TextIds(m_Rec));
        return TextIds(m_Rec);
    }

    std::unique_ptr<CDrivenSetup> ReadBack(const io::CBlock& block)
    {
        auto setup = std::make_unique<CDrivenSetup>();
        setup->SetManager(&m_Mgr);
        setup->SetName(block.GetName());
        io::CBlock copy = block;
        m_LastRead = setup->DoDataExchange(copy, true);
        return setup;
    }

    static AString Text(const CDrivenSetup& setup)
    {
        io::CBlock block(setup.GetName());
        setup.Write(block);
        return block.ToText();
    }

    RecordingMessageManager m_Rec;
    MessageManagerScope m_Scope;
    FakeBoundaryMgr m_Boundaries;
    CQuexDesignDataMgr m_Design;
    TestSetupMgr m_Mgr;
    CDrivenSetup* m_Setup = nullptr;
    io::ReadError m_LastRead = io::kNoError;
};

// --- defaults and tables ---------------------------------------------------------------------

TEST_F(DrivenSetupTest, DefaultsAndBasisOrderTables)
{
    ASSERT_TRUE(m_Setup);
    EXPECT_EQ(m_Setup->GetMaxPasses(), 6);
    EXPECT_DOUBLE_EQ(m_Setup->GetSolutionFrequency().GetValue(), 1e9);
    EXPECT_EQ(m_Setup->GetMaxDeltaS(), 0.02);
    EXPECT_EQ(m_Setup->GetPortAccuracy(), 2.0);
    EXPECT_EQ(m_Setup->GetMaxTetIncrease(), 1000000);
    EXPECT_DOUBLE_EQ(m_Setup->GetLambdaTarget(), 0.3333);
    EXPECT_EQ(m_Setup->GetExpressionCache()->MaxConvergenceDelta, 0.05);

    struct Case
    {
        int order, minTri, maxTri;
        double target;
    };
    const Case cases[] = {
        {0, 200, 1000, 0.1}, {1, 100, 500, 0.3333}, {2, 60, 300, 0.6667}, {-1, 100, 500, 0.6667}};
    for (const Case& c : cases)
    {
        m_Setup->SetBasisOrder(c.order);
        EXPECT_EQ(m_Setup->GetPortMinTri(), c.minTri) << c.order;
        EXPECT_EQ(m_Setup->GetPortMaxTri(), c.maxTri) << c.order;
        EXPECT_DOUBLE_EQ(m_Setup->GetLambdaTarget(), c.target) << c.order;
    }
    m_Setup->SetSetPortMinMaxTri(true);
    m_Setup->SetPortMinTri(33);
    EXPECT_EQ(m_Setup->GetPortMinTri(), 33);
}

// --- block format ------------------------------------------------------------------------------

TEST_F(DrivenSetupTest, FullBlockRoundTripsToIdenticalText)
{
    m_Setup->SetUseMatrixConv(true);
    m_Setup->GetMatrixConvData()->AddEntry(ConvEntry(1, 1, 2, 1), true);
    m_Setup->SetHasMeshLink(true);
    m_Setup->GetMeshLink().Link.SetSourceProject("src.qx");
    m_Setup->GetMeshLink().Link.SetSourceDesign("QuexDesign1");
    m_Setup->GetMeshLink().Link.SetSourceSolution("Setup1 : LastAdaptive");
    m_Setup->GetMeshLink().Link.SetID(7);
    ExpressionCacheItem item;
    item.Title = "S11";
    item.Expression = "mag(S(1,1))";
    item.IsConvergence = true;
    item.MaxConvergenceDelta = 0.5;
    m_Setup->GetExpressionCache()->AddItem(item);
    m_Setup->SetVariablesForDerivatives({"w", "h"});
    m_Setup->SetVariableFlagsForDerivatives({"h"}, {1});
    m_Setup->SetZephLink(true);
    m_Setup->GetZephLinkDataLink().SetSourceProject("ie.qx");
    m_Setup->SetZephLinkOrigin(0, Value("2mm", Units::kDefaultLength));
    AddSweep("Sweep", CFrequencySweep::kInterpolating);
    AddSweep("Fast", CFrequencySweep::kFast);

    const AString text = Text(*m_Setup);
    auto copy = ReadBack(Parse(text));
    EXPECT_EQ(m_LastRead, io::kNoError);
    EXPECT_EQ(Text(*copy), text);
    EXPECT_EQ(copy->GetNumSweeps(), 2);
    EXPECT_TRUE(copy->HasZephLink());
    EXPECT_EQ(copy->GetVariableFlagsForDerivatives(), (std::vector<int>{0, 1}));
    ASSERT_TRUE(copy->GetMatrixConvData());
    EXPECT_EQ(copy->GetMatrixConvData()->GetEntryCount(), 1);
    EXPECT_TRUE(copy->HasFastSweep());
}

TEST_F(DrivenSetupTest, KeysFollowTheDesign)
{
    // With ports: PortsOnly forces zero passes.
    auto portsOnly = ReadBack(Parse("$begin 'S'\nFrequency='2GHz' PortsOnly=true MaxDeltaS=0.1 "
                                    "UseMatrixConv=false MaximumPasses=6\n$end 'S'\n"));
    EXPECT_TRUE(portsOnly->GetPortsOnly());
    EXPECT_EQ(portsOnly->GetMaximumPasses(), 0);

    // The matrix convergence block under its old name.
    auto oldName = ReadBack(Parse("$begin 'S'\nUseMatrixConv=true\n$begin 'InterpolationBasisConvergence'\n"
                                  "AllEntries=false Entry(PortID1=3, ModeNum1=1, PortID2=3, ModeNum2=2, "
                                  "MagLimit='0.02', PhaseLimit='1')\n"
                                  "$end 'InterpolationBasisConvergence'\n$end 'S'\n"));
    ASSERT_TRUE(oldName->GetMatrixConvData());
    EXPECT_EQ(oldName->GetMatrixConvData()->GetEntryCount(), 1);

    // Without ports (and outside the periodic set-up) only MaxDeltaE, unless the block was
    // written with ports the design does not interpret (yet): then the keys read are kept.
    m_Boundaries.m_Ports = false;
    auto noPorts = ReadBack(Parse("$begin 'S'\nMaxDeltaE=0.3 UseMatrixConv=true\n$end 'S'\n"));
    EXPECT_EQ(noPorts->GetMaxDeltaS(), 0.0);
    EXPECT_EQ(noPorts->GetMaxDeltaE(), 0.3);
    EXPECT_FALSE(noPorts->GetUseMatrixConv());
    auto uninterpreted =
        ReadBack(Parse("$begin 'S'\nPortsOnly=false MaxDeltaS=0.5 UseMatrixConv=false\n$end 'S'\n"));
    EXPECT_EQ(uninterpreted->GetMaxDeltaS(), 0.5);
    const AString kept = Text(*uninterpreted);
    EXPECT_NE(kept.find("PortsOnly=false"), AString::npos);
    EXPECT_NE(kept.find("MaxDeltaS=0.5"), AString::npos);
    EXPECT_EQ(kept.find("MaxDeltaE"), AString::npos);
    const AString written = Text(*m_Setup);
    EXPECT_EQ(written.find("MaxDeltaS"), AString::npos);
    EXPECT_EQ(written.find("UseMatrixConv"), AString::npos);
    EXPECT_NE(written.find("MaxDeltaE"), AString::npos);
    EXPECT_EQ(written.find("PortAccuracy"), AString::npos);

    // No derivative variables: neither item is written, reading leaves both lists empty.
    EXPECT_EQ(written.find("VariablesForDerivatives"), AString::npos);
    EXPECT_EQ(written.find("VariableFlagsForDerivatives"), AString::npos);
    EXPECT_TRUE(noPorts->GetVariablesForDerivatives().empty());
}

TEST_F(DrivenSetupTest, ErrorsOfEarlyKeysAreNotHiddenByLaterGroups)
{
    io::CBlock block = Parse(Text(*m_Setup));
    block.Remove("Frequency");
    ReadBack(block);
    EXPECT_EQ(m_LastRead, io::kMissing);
    block = Parse(Text(*m_Setup));
    block.Remove("PortAccuracy");
    auto setup = ReadBack(block);
    EXPECT_EQ(m_LastRead, io::kMissing);
    EXPECT_EQ(setup->GetReadStatus(), io::kMissing);
}

TEST_F(DrivenSetupTest, SweepsOfTheSameNameBecomeSeparateSweeps)
{
    AddSweep("Sweep", CFrequencySweep::kDiscrete);
    io::CBlock block = Parse(Text(*m_Setup));
    io::CBlock* sweeps = block.FindBlock("Sweeps");
    ASSERT_TRUE(sweeps);
    sweeps->AddBlock(*sweeps->FindBlock("Sweep"));
    auto copy = ReadBack(block);
    ASSERT_EQ(copy->GetNumSweeps(), 2);
    EXPECT_EQ(copy->GetSweepsContainer().GetSweeps().back()->GetName(), "Sweep1");
}

TEST_F(DrivenSetupTest, ManySweepsOfOneNameReadInNearLinearTime)
{
    // 100,000 sweeps named alike: each gets its own name in one pass (seconds, not hours).
    constexpr int kSweeps = 100000;
    AddSweep("S", CFrequencySweep::kDiscrete);
    io::CBlock block = Parse(Text(*m_Setup));
    io::CBlock* sweeps = block.FindBlock("Sweeps");
    ASSERT_TRUE(sweeps);
    const io::CBlock one = *sweeps->FindBlock("S");
    for (int i = 1; i < kSweeps; ++i)
        sweeps->AddBlock(one);
    const auto start = std::chrono::steady_clock::now();
    auto copy = ReadBack(block);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(copy->GetNumSweeps(), kSweeps);
    EXPECT_EQ(copy->GetSweepsContainer().GetSweeps().back()->GetName(), AString::Fmt("S%d", kSweeps - 1));
    m_Rec.Clear();
    EXPECT_TRUE(copy->GetSweepsContainer().HasUniqueSweepNames());
    // About 2 s in the normal build, 12 s under the sanitizers; the quadratic naming it
    // replaces took hours.
    EXPECT_LT(seconds, 60.0);
    RecordProperty("ReadSeconds", AString::Fmt("%.2f", seconds));
    std::printf("read %d same-named sweeps in %.2f s\n", kSweeps, seconds);
}

TEST_F(DrivenSetupTest, CloneLeavesSweepsAndCopySweepsFromAddsThem)
{
    AddSweep("A", CFrequencySweep::kDiscrete);
    AddSweep("B", CFrequencySweep::kInterpolating);
    m_Setup->SetSetPortMinMaxTri(false);
    m_Setup->SetBasisOrder(2);
    std::unique_ptr<MUndoableObject> clone(m_Setup->Clone());
    auto* copy = dynamic_cast<CDrivenSetup*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetNumSweeps(), 0);
    EXPECT_EQ(copy->GetPortMinTri(), m_Setup->GetPortMinTri());
    EXPECT_EQ(Text(*copy), Text(*m_Setup).substr(0, Text(*m_Setup).find("$begin 'Sweeps'")) +
                               Text(*copy).substr(Text(*copy).find("$begin 'Sweeps'")));
    // The copy holds the stored triangle counts, not the basis order's defaults.
    copy->SetSetPortMinMaxTri(true);
    EXPECT_EQ(copy->GetPortMinTri(), 100);
    copy->CopySweepsFrom(m_Setup);
    EXPECT_EQ(copy->GetNumSweeps(), 2);
}

TEST_F(DrivenSetupTest, ChangeDetection)
{
    struct Case
    {
        const char* what;
        void (*edit)(CDrivenSetup&);
        bool mesh, solution, major;
    };
    const Case cases[] = {
        {"nothing", [](CDrivenSetup&) {}, false, false, false},
        {"port accuracy", [](CDrivenSetup& s) { s.SetPortAccuracy(3); }, true, false, true},
        {"derivatives", [](CDrivenSetup& s) { s.SetVariablesForDerivatives({"x"}); }, false, true, true},
        {"fields", [](CDrivenSetup& s) { s.SetSaveAnyFields(false); }, false, true, true},
        {"frequency", [](CDrivenSetup& s) { s.SetFrequency(FloatValue(2e9, Units::kDefaultFrequency)); },
         false, false, true},
        {"delta S", [](CDrivenSetup& s) { s.SetMaxDeltaS(0.01); }, false, false, true},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<MUndoableObject> clone(m_Setup->Clone());
        auto* after = static_cast<CDrivenSetup*>(clone.get());
        c.edit(*after);
        CSolveSetupCmdInfo info;
        m_Setup->SetupHasChanged(after, &info);
        EXPECT_EQ(info.IsMeshInvalidated(), c.mesh) << c.what;
        EXPECT_EQ(info.IsSolutionInvalidated(), c.solution) << c.what;
        EXPECT_EQ(info.HasInfoType(OrvaneCommandInfo::kAffectsSolution), c.major) << c.what;
    }
}

TEST_F(DrivenSetupTest, FillSolverSetup)
{
    AddSweep("On", CFrequencySweep::kDiscrete);
    AddSweep("Off", CFrequencySweep::kDiscrete)->SetIsEnabled(false);
    m_Setup->SetVariablesForDerivatives({"a"});
    m_Setup->SetVariableFlagsForDerivatives({"a"}, {3});
    CQuexSolverSolveSetup solver;
    m_Setup->FillSolverSetup(&solver);
    EXPECT_EQ(solver.Name, "Setup1");
    EXPECT_DOUBLE_EQ(solver.Frequency, 1e9);
    EXPECT_EQ(solver.PortMinTri, 100);
    EXPECT_EQ(solver.PortMaxTri, 500);
    EXPECT_EQ(solver.GetDerivativeFlags(), std::vector<int>{3});
    ASSERT_EQ(solver.GetSweeps().size(), 1u);
    EXPECT_EQ(solver.GetSweeps()[0]->GetName(), "On");
    EXPECT_FALSE(solver.GetZephLink());
    EXPECT_TRUE(solver.GetZephLinkOrigin().empty());
}

// --- validation --------------------------------------------------------------------------------

TEST_F(DrivenSetupTest, ValidationTable)
{
    struct Case
    {
        const char* what;
        void (*edit)(CDrivenSetup&);
        bool valid;
        int text; // 0: no message
    };
    const Case cases[] = {
        {"defaults", [](CDrivenSetup&) {}, true, 0},
        {"no passes", [](CDrivenSetup& s) { s.SetMaximumPasses(0); }, false,
         ddmsg::kNoPassesWithoutPortsOnly.textId},
        {"ports only with passes",
         [](CDrivenSetup& s)
         {
             s.SetPortsOnly(true);
             s.SetMaximumPasses(3);
         },
         false, ddmsg::kPassesWithPortsOnly.textId},
        {"ports only",
         [](CDrivenSetup& s)
         {
             s.SetPortsOnly(true);
             s.SetMaximumPasses(0);
         },
         true, 0},
        {"delta S 2", [](CDrivenSetup& s) { s.SetMaxDeltaS(2); }, false, ddmsg::kMaxDeltaSOutOfRange.textId},
        {"delta S 1.99", [](CDrivenSetup& s) { s.SetMaxDeltaS(1.99); }, true, 0},
        {"frequency 0", [](CDrivenSetup& s) { s.SetFrequency(FloatValue(0.0, Units::kDefaultFrequency)); },
         false, ddmsg::kSolutionFrequencyNotPositive.textId},
        {"port accuracy 0", [](CDrivenSetup& s) { s.SetPortAccuracy(0); }, false,
         ddmsg::kPortAccuracyOutOfRange.textId},
        {"port accuracy 100", [](CDrivenSetup& s) { s.SetPortAccuracy(100); }, true, 0},
        {"tri 10..50000",
         [](CDrivenSetup& s)
         {
             s.SetSetPortMinMaxTri(true);
             s.SetPortMinTri(10);
             s.SetPortMaxTri(50000);
         },
         true, 0},
        {"min tri 9",
         [](CDrivenSetup& s)
         {
             s.SetSetPortMinMaxTri(true);
             s.SetPortMinTri(9);
             s.SetPortMaxTri(500);
         },
         false, ddmsg::kPortTrianglesOutOfRange.textId},
        {"max tri 50001",
         [](CDrivenSetup& s)
         {
             s.SetSetPortMinMaxTri(true);
             s.SetPortMinTri(100);
             s.SetPortMaxTri(50001);
         },
         false, ddmsg::kPortTrianglesOutOfRange.textId},
        {"min = max",
         [](CDrivenSetup& s)
         {
             s.SetSetPortMinMaxTri(true);
             s.SetPortMinTri(300);
             s.SetPortMaxTri(300);
         },
         false, ddmsg::kPortTrianglesOutOfRange.textId},
        {"domains with iterative solver",
         [](CDrivenSetup& s)
         {
             s.SetEnableSolverDomains(true);
             s.SetUseIterativeSolver(true);
         },
         true, ddmsg::kSolverDomainsIterative.textId},
        {"domains with derivatives",
         [](CDrivenSetup& s)
         {
             s.SetEnableSolverDomains(true);
             s.SetVariablesForDerivatives({"x"});
         },
         false, ddmsg::kSolverDomainsDerivatives.textId},
        {"matrix conv without entries",
         [](CDrivenSetup& s)
         {
             s.SetUseMatrixConv(true);
             s.GetMatrixConvData()->mAllEntries = false;
         },
         false, ddmsg::kMatrixConvNoEntries.textId},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<MUndoableObject> saved(m_Setup->Clone());
        c.edit(*m_Setup);
        const std::vector<int> ids = Validate(c.valid);
        if (c.text)
        {
            EXPECT_TRUE(Has(ids, c.text)) << c.what << " " << testing::PrintToString(ids);
        }
        else
        {
            EXPECT_TRUE(ids.empty()) << c.what << " " << testing::PrintToString(ids);
        }
        m_Setup->CopyFrom(saved.get());
    }

    // Without ports: PortsOnly and delta E.
    m_Boundaries.m_Ports = false;
    m_Setup->SetMaxDeltaE(0);
    EXPECT_TRUE(Has(Validate(false), ddmsg::kMaxDeltaENotPositive.textId));
    m_Setup->SetMaxDeltaE(0.1);
    m_Setup->SetPortsOnly(true);
    m_Setup->SetMaximumPasses(0);
    EXPECT_TRUE(Has(Validate(false), ddmsg::kDeltaWithPortsOnly.textId));
}

TEST_F(DrivenSetupTest, FastSweepWithDomainsAndZephLink)
{
    CDrivenSweep* fast = AddSweep("Fast", CFrequencySweep::kFast);
    ASSERT_TRUE(fast);
    m_Mgr.m_Domains = 2;
    std::vector<int> ids = Validate(true);
    EXPECT_TRUE(Has(ids, ddmsg::kFastSweepWithDomains.textId));
    ASSERT_FALSE(m_Rec.Records().empty());
    EXPECT_EQ(m_Rec.Records()[0].args, std::vector<AString>{"Fast"});

    m_Mgr.m_Domains = 0;
    m_Setup->SetZephLink(true);
    m_Setup->GetZephLinkDataLink().SetSourceProject("ie.qx");
    m_Setup->GetZephLinkDataLink().SetSourceDesign("IE");
    m_Setup->GetZephLinkDataLink().SetSourceSolution("Setup1");
    ids = Validate(false);
    EXPECT_TRUE(Has(ids, ddmsg::kFastSweepWithLink.textId));
    EXPECT_FALSE(Has(ids, ddmsg::kFastSweepWithDomains.textId));

    // A link without a partner design stops before the sweeps.
    m_Setup->GetZephLinkDataLink().SetSourceDesign("");
    ids = Validate(false);
    EXPECT_TRUE(Has(ids, ddmsg::kLinkNoSourceDesignThroughManager.textId));
    EXPECT_FALSE(Has(ids, ddmsg::kFastSweepWithLink.textId));
}

TEST_F(DrivenSetupTest, ZephLinkOriginChecks)
{
    AddSweep("Sweep", CFrequencySweep::kDiscrete);
    m_Setup->SetZephLink(true);
    m_Setup->GetZephLinkDataLink().SetSourceProject("ie.qx");
    m_Setup->GetZephLinkDataLink().SetSourceDesign("IE");
    m_Setup->GetZephLinkDataLink().SetSourceSolution("Setup1");
    m_Setup->SetZephLinkOrigin(3, Value("5mm", Units::kDefaultAngle));
    std::vector<int> ids = Validate(false);
    EXPECT_TRUE(Has(ids, ddmsg::kLinkOriginUnits.textId));

    m_Setup->SetZephLinkOrigin(3, Value("5deg", Units::kDefaultAngle));
    m_Setup->SetZephLinkOrigin(1, Value("Freq*1mm", Units::kDefaultLength));
    Validate(false);
    auto found = m_Rec.Find(ddmsg::kLinkOriginDependsOnVariable);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->args, (std::vector<AString>{"Setup1", "Freq"}));
}

// --- commands ----------------------------------------------------------------------------------

TEST_F(DrivenSetupTest, DeletingAPortPrunesMatrixEntriesWithUndo)
{
    m_Setup->SetUseMatrixConv(true);
    CMatrixConvData& data = *m_Setup->GetMatrixConvData();
    for (const CMatrixConvEntry& e :
         {ConvEntry(1, 1, 1, 1), ConvEntry(1, 1, 2, 1), ConvEntry(2, 2, 2, 2), ConvEntry(3, 1, 3, 3)})
    {
        data.AddEntry(e, true);
    }
    CDrivenSweep* sweep = AddSweep("Sweep", CFrequencySweep::kInterpolating);
    sweep->SetUseFullBasis(false);
    ASSERT_TRUE(sweep->GetMatrixConvData());
    sweep->GetMatrixConvData()->AddEntry(ConvEntry(2, 1, 2, 1), true);
    sweep->GetMatrixConvData()->AddEntry(ConvEntry(1, 1, 1, 1), true);

    // Port 2 deleted; port 3 edited down to two modes.
    m_Mgr.m_PortModes = {{1, 1}, {3, 2}};
    OrvaneCommand command;
    auto* info = new OrvaneCommandInfo(1, 8);
    info->AddDeletedElement(2);
    info->AddEditedElement(3);
    command.AddInfo(id::kBoundaryInfo, info);
    EXPECT_TRUE(m_Setup->Update(&command));
    ASSERT_EQ(data.GetNumEntries(), 1);
    EXPECT_TRUE(data.GetEntries()[0].MatchesKey(1, 1, id::invalidID, 1, 1, id::invalidID));
    ASSERT_EQ(sweep->GetMatrixConvData()->GetNumEntries(), 1);
    EXPECT_TRUE(
        sweep->GetMatrixConvData()->GetEntries()[0].MatchesKey(1, 1, id::invalidID, 1, 1, id::invalidID));

    ASSERT_TRUE(command.Undo());
    EXPECT_EQ(m_Setup->GetMatrixConvData()->GetEntryCount(), 4);
    EXPECT_EQ(sweep->GetMatrixConvData()->GetEntryCount(), 2);
}

TEST_F(DrivenSetupTest, SwitchingToDrivenTerminalTurnsMatrixConvergenceOffWithUndo)
{
    m_Setup->SetUseMatrixConv(true);
    m_Design.SetSolutionType(solutiontype::kDrivenTerminal);
    OrvaneCommand command;
    command.AddInfo(id::kDesignInfo, new OrvaneCommandInfo(1, 0));
    EXPECT_TRUE(m_Mgr.Update(&command));
    EXPECT_FALSE(m_Setup->GetUseMatrixConv());
    auto* info = dynamic_cast<CSolveSetupCmdInfo*>(command.GetInfo(id::kSolveSetupInfo));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->IsEditedElement(m_Setup->GetID()));
    EXPECT_TRUE(info->HasInfoType(OrvaneCommandInfo::kDoesNotAffectSolution));

    ASSERT_TRUE(command.Undo());
    EXPECT_TRUE(m_Setup->GetUseMatrixConv());
}

TEST_F(DrivenSetupTest, PortsOnlyRefreshesSweepsOnlyOnChange)
{
    CDrivenSweep* sweep = AddSweep("Sweep", CFrequencySweep::kInterpolating);
    sweep->SetInterpUseS(false);
    EXPECT_FALSE(m_Setup->SetPortsOnly(false, true));
    EXPECT_TRUE(m_Setup->SetPortsOnly(true, true));
    EXPECT_FALSE(m_Setup->SetPortsOnly(true, true));
}

TEST_F(DrivenSetupTest, PortsOnlyRefreshIsUndoneWithItsCommand)
{
    CDrivenSweep* sweep = AddSweep("Sweep", CFrequencySweep::kInterpolating);
    sweep->SetEnforcePassivity(true);
    const AString before = Text(*m_Setup);
    {
        OrvaneCommand command("Ports only");
        command.AddObjectToUndo(m_Setup);
        ASSERT_TRUE(m_Setup->SetPortsOnly(true, true, &command));
        m_Setup->SetMaximumPasses(0);
        EXPECT_FALSE(sweep->GetEnforcePassivity());
        ASSERT_TRUE(command.Undo());
        EXPECT_TRUE(sweep->GetEnforcePassivity());
        EXPECT_EQ(Text(*m_Setup), before);
        ASSERT_TRUE(command.Redo());
        EXPECT_FALSE(sweep->GetEnforcePassivity());
    }
}

TEST_F(DrivenSetupTest, WritingAPortsOnlySetupChangesNothing)
{
    m_Setup->SetPortsOnly(true);
    ASSERT_EQ(m_Setup->GetMaximumPasses(), 6);
    const AString first = Text(*m_Setup);
    EXPECT_EQ(Text(*m_Setup), first);
    EXPECT_EQ(m_Setup->GetMaximumPasses(), 6);
    EXPECT_NE(first.find("MaximumPasses=6"), std::string::npos);
    // The solver copy makes no adaptive pass.
    CQuexSolverSolveSetup solver;
    m_Setup->FillSolverSetup(&solver);
    EXPECT_EQ(solver.MaximumPasses, 0);
    m_Setup->SetPortsOnly(false);
    CQuexSolverSolveSetup adaptive;
    m_Setup->FillSolverSetup(&adaptive);
    EXPECT_EQ(adaptive.MaximumPasses, 6);
}

} // namespace
