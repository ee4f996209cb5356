// The setup bases (enabled flag, mesh link, solver options, adaptive limits, legacy keys,
// links, validation) and the eigenmode setup built on them.

#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"
#include "designdata/geometry/CGeometryManager.h"
#include "designdata/setups/CEigenSetup.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/setups/CQuexSolverSolveSetup.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "enginebase/EngineSolveSetupHelper.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "setupregistry/CSolveSetupCmdInfo.h"
#include "setupregistry/DataLinkCmdInfo.h"

#include "DesignDataTestSupport.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace designdata_test;

namespace
{

class PortBoundaryMgr : public CQuexBoundaryMgr
{
public:
    bool HasActivePorts() const override { return m_Ports; }
    bool m_Ports = false;
};

// The product manager with the services the setups ask for.
class TestSetupMgr : public CQuexSolveSetupMgr, public virtual IQuexSetupServices
{
public:
    CGeometryManager* GetGeometryManager() const override { return m_pGeometry; }
    EMOutputVariableHelper* GetOutputVariableHelper() const override { return m_pOutputVariables; }

    CGeometryManager* m_pGeometry = nullptr;
    EMOutputVariableHelper* m_pOutputVariables = nullptr;
};

class SetupFixture : public ::testing::Test
{
protected:
    SetupFixture() : m_Scope(m_Rec)
    {
        m_Mgr.SetBoundaryMgr(&m_Boundaries);
        m_Mgr.SetDesignDataMgr(&m_Design);
        m_Mgr.m_pGeometry = &m_Geometry;
        m_Design.SetSolutionType(solutiontype::kEigenmode);
        m_Setup = AddEigen("Setup1");
    }

    CEigenSetup* AddEigen(const AString& name)
    {
        auto* setup = new CEigenSetup();
        setup->SetDefaults();
        setup->SetName(name);
        return static_cast<CEigenSetup*>(m_Mgr.AddSetup(setup));
    }

    // Validates and answers the text IDs posted.
    std::vector<int> Validate(CSolveSetup& setup, bool expectValid)
    {
        m_Rec.Clear();
        EXPECT_EQ(setup.IsValid(nullptr), expectValid);
        return TextIds(m_Rec);
    }

    RecordingMessageManager m_Rec;
    MessageManagerScope m_Scope;
    PortBoundaryMgr m_Boundaries;
    CQuexDesignDataMgr m_Design;
    CGeometryManager m_Geometry;
    TestSetupMgr m_Mgr;
    CEigenSetup* m_Setup = nullptr;
};

// --- block exchange ----------------------------------------------------------------------------

TEST_F(SetupFixture, LegacyBasisOrderKeys)
{
    struct Case
    {
        const char* keys;
        int basisOrder;
        bool setLambdaTarget;
    };
    // The eigenmode default target of order 1 is 0.2, of order 0 0.1, of order 2 0.4.
    const Case cases[] = {
        {"ReducedSolutionBasis=true Target=0.1", 0, false},
        {"ReducedSolutionBasis=false Target=0.2", 1, false},
        {"MaxBasisOrder=5 Target=0.4", 2, false},
        {"MaxBasisOrder=1 Target=0.5", 1, true},
        {"MaxBasisOrder=1 Target=0.2", 1, false},
        {"BasisOrder=-3 Target=0.5", 0, false},
        {"BasisOrder=-1 Target=0.5", -1, false},
        {"BasisOrder=7", 2, false},
        {"ReducedSolutionBasis=true BasisOrder=2 Target=0.1", 0, false},
    };
    for (const Case& c : cases)
    {
        CEigenSetup setup;
        setup.SetDefaults();
        io::CBlock block = Parse((AString("$begin 'S'\n") + c.keys + "\n$end 'S'\n").c_str());
        EXPECT_GE(setup.DoDataExchange(block, true), 0);
        EXPECT_EQ(setup.GetBasisOrder(), c.basisOrder) << c.keys;
        EXPECT_EQ(setup.GetSetLambdaTarget(), c.setLambdaTarget) << c.keys;
    }
}

TEST_F(SetupFixture, MeshLinkReading)
{
    // Present, design without ports: ApplyMeshOp is read, AdaptPort keeps its default.
    io::CBlock withLink = Parse("$begin 'S'\n$begin 'MeshLink'\nSourceProject='p.qx' SourceDesign='D' "
                                "SourceSoln='Setup1 : LastAdaptive' ApplyMeshOp=false AdaptPort=false\n"
                                "$end 'MeshLink'\n$end 'S'\n");
    m_Setup->DoDataExchange(withLink, true);
    EXPECT_TRUE(m_Setup->GetHasMeshLink());
    EXPECT_FALSE(m_Setup->GetMeshLink().ApplyMeshOp);
    EXPECT_TRUE(m_Setup->GetMeshLink().AdaptPort);
    EXPECT_EQ(m_Setup->GetMeshLink().Link.GetSourceDesign(), "D");
    EXPECT_TRUE(m_Setup->HasLink());

    // With ports AdaptPort is read too.
    m_Boundaries.m_Ports = true;
    m_Setup->DoDataExchange(withLink, true);
    EXPECT_FALSE(m_Setup->GetMeshLink().AdaptPort);

    // Old form: ExternalMesh with the link keys in the setup's own block.
    io::CBlock legacy = Parse("$begin 'S'\nExternalMesh=true SourceProject='old.qx' SourceDesign='E' "
                              "SourceSoln='x'\n$end 'S'\n");
    CEigenSetup old;
    EXPECT_GE(old.DoDataExchange(legacy, true), 0);
    EXPECT_TRUE(old.GetHasMeshLink());
    EXPECT_EQ(old.GetMeshLink().Link.GetSourceProject(), "old.qx");
}

TEST_F(SetupFixture, MissingMeshLinkIsNoError)
{
    io::CBlock block;
    m_Setup->SetHasMeshLink(true);
    m_Setup->Write(block);
    io::CBlock noLink = Parse("$begin 'S'\nMinimumFrequency='2GHz' NumModes=2 MaxDeltaFreq=5 "
                              "ConvergeOnRealFreq=false MaximumPasses=3 MinimumPasses=1 "
                              "MinimumConvergedPasses=1 PercentRefinement=30 IsEnabled=true BasisOrder=1 "
                              "UseIterativeSolver=false DoLambdaRefine=true DoMaterialLambda=true "
                              "SetLambdaTarget=false Target=0.2 UseMaxTetIncrease=false\n$end 'S'\n");
    EXPECT_EQ(m_Setup->DoDataExchange(noLink, true), io::kNoError);
    EXPECT_FALSE(m_Setup->GetHasMeshLink());
    EXPECT_FALSE(m_Setup->HasLink());
}

TEST_F(SetupFixture, AdaptiveGroupStartsFromClearStatusAndKeepsMissingValues)
{
    struct AdaptiveOnly : CEigenSetup
    {
        using CAdaptiveSetup::ExchangeAdaptiveGroup;
    } setup;
    setup.SetMaximumPasses(7);
    setup.RecordError(io::kBadValue);
    io::CBlock empty("S");
    EXPECT_EQ(setup.ExchangeAdaptiveGroup(empty, true), io::kMissing);
    EXPECT_EQ(setup.GetMaximumPasses(), 7);

    setup.RecordError(io::kBadValue);
    io::CBlock all = Parse("$begin 'S'\nMaximumPasses=4 MinimumPasses=2 MinimumConvergedPasses=3 "
                           "PercentRefinement=25\n$end 'S'\n");
    EXPECT_EQ(setup.ExchangeAdaptiveGroup(all, true), io::kNoError);
    EXPECT_EQ(setup.GetMaximumPasses(), 4);
    EXPECT_EQ(setup.GetMinimumConvergedPasses(), 3);
    EXPECT_EQ(setup.GetPercentRefinement(), 25.0);
}

TEST_F(SetupFixture, EigenBlockRoundTripsAndMissingKeysDoNotHideLaterOnes)
{
    m_Setup->SetMinimumFrequency(Value("2.5GHz", Units::kDefaultFrequency));
    m_Setup->SetNumModes(4);
    m_Setup->SetMaxDeltaFreq(2.5);
    m_Setup->SetConvergeOnRealFreq(true);
    m_Setup->SetUseIterativeSolver(true);
    m_Setup->SetIterativeResidual(0.001);
    m_Setup->SetUseMaxTetIncrease(true);
    m_Setup->SetMaxTetIncrease(5000);
    m_Setup->SetHasMeshLink(true);
    m_Setup->GetMeshLink().Link.SetSourceProject("a.qx");
    m_Setup->GetMeshLink().Link.SetSourceDesign("A");
    m_Setup->GetMeshLink().Link.SetSourceSolution("Setup1 : LastAdaptive");
    ExpressionCacheItem item;
    item.Title = "S11";
    item.Expression = "mag(S(1,1))";
    m_Setup->GetExpressionCache()->AddItem(item);

    io::CBlock written(m_Setup->GetName());
    m_Setup->Write(written);
    CEigenSetup copy;
    copy.SetManager(&m_Mgr);
    EXPECT_EQ(copy.DoDataExchange(written, true), io::kNoError);
    io::CBlock again(m_Setup->GetName());
    copy.Write(again);
    EXPECT_EQ(again.ToText(), written.ToText());
    EXPECT_EQ(copy.GetNumModes(), 4);
    EXPECT_EQ(copy.GetExpressionCache()->GetItems().size(), 1u);

    // Drop one adaptive key: the answer reports it and the later groups are still read.
    written.Remove("MinimumPasses");
    CEigenSetup partial;
    partial.SetManager(&m_Mgr);
    EXPECT_EQ(partial.DoDataExchange(written, true), io::kMissing);
    EXPECT_TRUE(partial.GetHasMeshLink());
    EXPECT_EQ(partial.GetMaxTetIncrease(), 5000);
    EXPECT_EQ(partial.GetExpressionCache()->GetItems().size(), 1u);

    // An eigenmode key missing before the groups is not hidden by their reset either.
    io::CBlock noModes(m_Setup->GetName());
    m_Setup->Write(noModes);
    noModes.Remove("NumModes");
    EXPECT_EQ(partial.DoDataExchange(noModes, true), io::kMissing);
    EXPECT_EQ(partial.GetReadStatus(), io::kMissing);
}

TEST_F(SetupFixture, LegacyConvergenceOutputVariable)
{
    EngineSolveSetupHelper outputVariables;
    outputVariables.ReadOutputVariableInfo(Parse("$begin 'OV'\nOVMap(Gain=7)\n$begin 'Context'\nGain()\n"
                                                 "$end 'Context'\n$end 'OV'\n"));
    m_Mgr.m_pOutputVariables = &outputVariables;

    io::CBlock known =
        Parse("$begin 'S'\nUseConvOutputVariable=true ConvOutvar='Gain' ConvOutvarMaxDelta=0.5 "
              "ConvOutvarRelativeDelta=0\n$end 'S'\n");
    m_Rec.Clear();
    m_Setup->DoDataExchange(known, true);
    ASSERT_EQ(m_Setup->GetExpressionCache()->GetItems().size(), 1u);
    const ExpressionCacheItem& item = m_Setup->GetExpressionCache()->GetItems()[0];
    // The cache's unique name for the stem; the first one is the stem itself.
    EXPECT_EQ(item.Title, "ConvergenceOV_");
    EXPECT_EQ(item.Expression, "Gain");
    EXPECT_TRUE(item.IsConvergence);
    EXPECT_EQ(item.MaxConvergenceDelta, 0.5);
    EXPECT_TRUE(m_Rec.Empty());

    CEigenSetup other;
    other.SetManager(&m_Mgr);
    io::CBlock unknown = Parse("$begin 'S'\nUseConvOutputVariable=true ConvOutvar='Nope'\n$end 'S'\n");
    EXPECT_GE(other.DoDataExchange(unknown, true), 0);
    EXPECT_TRUE(m_Rec.HasMessage(kErrorMessage, ddmsg::kConvergenceVariableUnknown));
    EXPECT_TRUE(other.GetExpressionCache()->GetItems().empty());
}

TEST_F(SetupFixture, DependentOnSetupIsWrittenOnlyWhenSetWithoutAsserting)
{
    io::CBlock plain("S");
    m_Setup->Write(plain);
    EXPECT_FALSE(plain.Contains("DependentOnSetup"));

    // A value an older file holds goes back as read; outside input never meets an assertion.
    m_Setup->SetDependentOnSetup(5);
    diag::AssertionCapture asserts;
    io::CBlock legacy("S");
    m_Setup->Write(legacy);
    EXPECT_TRUE(asserts.Empty());
    EXPECT_TRUE(legacy.Contains("DependentOnSetup"));
    CEigenSetup copy;
    EXPECT_GE(copy.DoDataExchange(legacy, true), 0);
    EXPECT_EQ(copy.GetDependentOnSetup(), 5);
    EXPECT_TRUE(copy.HasLink());
}

// --- validation --------------------------------------------------------------------------------

TEST_F(SetupFixture, AdaptiveLimits)
{
    struct Case
    {
        int maxPasses, minPasses, minConverged;
        double percent;
        std::vector<int> texts;
    };
    const Case cases[] = {
        {99, 1, 1, 30, {}},
        {100, 1, 1, 30, {ddmsg::kMaxPassesOutOfRange.textId}},
        {0, 1, 1, 30, {}},
        {-1, 1, 1, 30, {ddmsg::kMaxPassesOutOfRange.textId}},
        {2, 3, 1, 30, {ddmsg::kPassesBelowMinimum.textId}},
        {0, 3, 1, 30, {}},
        {6, 0, 1, 30, {ddmsg::kMinPassesOutOfRange.textId}},
        {6, 100, 1, 30, {ddmsg::kMinPassesOutOfRange.textId}},
        {6, 1, 0, 30, {ddmsg::kMinPassesOutOfRange.textId}},
        {6, 1, 1, 1, {}},
        {6, 1, 1, 0.99, {ddmsg::kPercentRefinementTooSmall.textId}},
    };
    for (const Case& c : cases)
    {
        m_Setup->SetMaximumPasses(c.maxPasses);
        m_Setup->SetMinimumPasses(c.minPasses);
        m_Setup->SetMinimumConvergedPasses(c.minConverged);
        m_Setup->SetPercentRefinement(c.percent);
        EXPECT_EQ(Validate(*m_Setup, c.texts.empty()), c.texts) << c.maxPasses << " " << c.minPasses;
    }
    m_Setup->SetMaximumPasses(100);
    m_Setup->SetMinimumPasses(1);
    m_Setup->SetPercentRefinement(30);
    Validate(*m_Setup, false);
    ASSERT_EQ(m_Rec.Records().size(), 1u);
    EXPECT_EQ(m_Rec.Records()[0], (MessageRecord{kErrorMessage,
                                                 ddmsg::kMaxPassesOutOfRange.group,
                                                 ddmsg::kMaxPassesOutOfRange.textId,
                                                 ddmsg::kMaxPassesOutOfRange.messageId,
                                                 {"100"}}));
}

TEST_F(SetupFixture, SolverOptionLimits)
{
    struct Case
    {
        double residual;
        bool useTetLimit;
        int tetLimit;
        double target;
        bool setTarget;
        std::vector<int> texts;
    };
    const Case cases[] = {
        {0.0001, false, 0, 0.2, false, {}},
        {0.0, false, 0, 0.2, false, {ddmsg::kIterativeResidualOutOfRange.textId}},
        {0.1, false, 0, 0.2, false, {}},
        {0.1000001, false, 0, 0.2, false, {ddmsg::kIterativeResidualOutOfRange.textId}},
        {0.0001, true, 9, 0.2, false, {ddmsg::kMaxTetIncreaseTooSmall.textId}},
        {0.0001, true, 10, 0.2, false, {}},
        {0.0001, false, 9, 0.2, false, {}},
        {0.0001, false, 0, 0.009, true, {ddmsg::kLambdaTargetOutOfRange.textId}},
        {0.0001, false, 0, 10.5, true, {ddmsg::kLambdaTargetOutOfRange.textId}},
        {0.0001, false, 0, 10.0, true, {}},
    };
    for (const Case& c : cases)
    {
        m_Setup->SetIterativeResidual(c.residual);
        m_Setup->SetUseMaxTetIncrease(c.useTetLimit);
        m_Setup->SetMaxTetIncrease(c.tetLimit);
        m_Setup->SetTarget(c.target);
        m_Setup->SetSetLambdaTarget(c.setTarget);
        EXPECT_EQ(Validate(*m_Setup, c.texts.empty()), c.texts) << c.residual << " " << c.tetLimit;
    }
}

TEST_F(SetupFixture, DependentOnSetupChains)
{
    CEigenSetup* b = AddEigen("B");
    CEigenSetup* c = AddEigen("C");

    // A <-> B: the walk comes back to A.
    m_Setup->SetDependentOnSetup(b->GetID());
    b->SetDependentOnSetup(m_Setup->GetID());
    EXPECT_EQ(Validate(*m_Setup, false), std::vector<int>{ddmsg::kDependentSetupIsItself.textId});

    // A -> B -> C -> B: a cycle that does not pass through A ends without a message.
    b->SetDependentOnSetup(c->GetID());
    c->SetDependentOnSetup(b->GetID());
    EXPECT_EQ(Validate(*m_Setup, true), std::vector<int>{});

    // A names a setup that does not exist.
    m_Setup->SetDependentOnSetup(999);
    EXPECT_EQ(Validate(*m_Setup, false), std::vector<int>{ddmsg::kDependentSetupNotFound.textId});
}

TEST_F(SetupFixture, MeshLinkChecks)
{
    m_Setup->SetHasMeshLink(true);
    EXPECT_EQ(Validate(*m_Setup, false), std::vector<int>{ddmsg::kLinkNoSourceProject.textId});
    m_Setup->GetMeshLink().Link.SetSourceProject("p.qx");
    EXPECT_EQ(Validate(*m_Setup, false), std::vector<int>{ddmsg::kLinkNoSourceDesign.textId});
    m_Setup->GetMeshLink().Link.SetSourceDesign("D");
    EXPECT_EQ(Validate(*m_Setup, true), std::vector<int>{});
    m_Setup->SetDependentOnSetup(m_Setup->GetID());
    EXPECT_EQ(Validate(*m_Setup, false), std::vector<int>{ddmsg::kMeshLinkWithDependentSetup.textId});
}

TEST_F(SetupFixture, EigenChecks)
{
    // A model whose largest extent is 0.5 m: f_est 300 MHz.
    m_Geometry.SetModelUnits(Units::kMm);
    m_Geometry.GetMainInstance().SetModelBoundingBox(CBox3D(CPos3D(0, 0, 0), CPos3D(500, 100, 20)));
    EXPECT_DOUBLE_EQ(m_Setup->EstimateModelFrequency(nullptr), 3e8);

    struct Case
    {
        const char* frequency;
        int modes;
        double maxDelta;
        std::vector<int> texts;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"1GHz", 1, 10, {}},
        {"30GHz", 1, 10, {}},
        {"31GHz", 1, 10, {ddmsg::kEigenMinimumAboveEstimate.textId}},
        {"0GHz", 1, 10, {ddmsg::kSolutionFrequencyNotPositive.textId}},
        {"1GHz", 20, 10, {}},
        {"1GHz", 21, 10, {ddmsg::kEigenModeCountOutOfRange.textId}},
        {"1GHz", 0, 10, {ddmsg::kEigenModeCountOutOfRange.textId}},
        {"1GHz", 1, 100, {}},
        {"1GHz", 1, 100.5, {ddmsg::kEigenMaxDeltaFreqOutOfRange.textId}},
        {"1GHz", 1, 0, {ddmsg::kEigenMaxDeltaFreqOutOfRange.textId}},
        {"1GHz", 1, nan, {}},
    };
    for (const Case& c : cases)
    {
        m_Setup->SetMinimumFrequency(Value(c.frequency, Units::kDefaultFrequency));
        m_Setup->SetNumModes(c.modes);
        m_Setup->SetMaxDeltaFreq(c.maxDelta);
        EXPECT_EQ(Validate(*m_Setup, c.texts.empty()), c.texts) << c.frequency << " " << c.modes;
    }
    m_Setup->SetMinimumFrequency(Value("31GHz", Units::kDefaultFrequency));
    m_Setup->SetMaxDeltaFreq(10);
    m_Setup->SetNumModes(1);
    Validate(*m_Setup, false);
    ASSERT_EQ(m_Rec.Records().size(), 1u);
    EXPECT_EQ(m_Rec.Records()[0].args, std::vector<AString>{"0.3GHz"});

    // A disabled setup is valid whatever its settings.
    m_Setup->SetNumModes(50);
    m_Setup->SetIsEnabled(false);
    EXPECT_EQ(Validate(*m_Setup, true), std::vector<int>{});
}

TEST_F(SetupFixture, FrequencyAndModelSizeWarnings)
{
    // 1 m cube at 1 GHz (wavelength 0.3 m): far below 1e6 wavelengths cubed.
    m_Geometry.SetModelUnits(Units::kMeter);
    m_Geometry.GetMainInstance().SetModelBoundingBox(CBox3D(CPos3D(0, 0, 0), CPos3D(1, 1, 1)));
    EXPECT_EQ(Validate(*m_Setup, true), std::vector<int>{});
    // 100 m cube: 1e6 m^3 > 1e6 * 0.027 m^3.
    m_Geometry.GetMainInstance().SetModelBoundingBox(CBox3D(CPos3D(0, 0, 0), CPos3D(100, 100, 100)));
    m_Setup->SetMinimumFrequency(Value("1GHz", Units::kDefaultFrequency));
    EXPECT_EQ(Validate(*m_Setup, false), (std::vector<int>{ddmsg::kModelLargeForFrequency.textId,
                                                           ddmsg::kEigenMinimumAboveEstimate.textId}));
    EXPECT_EQ(m_Rec.Records()[0].severity, kWarningMessage);
}

// --- copy, compare, defaults, hand-over -------------------------------------------------------------

TEST_F(SetupFixture, EigenDefaults)
{
    EXPECT_EQ(m_Setup->GetMaxPasses(), 3);
    EXPECT_EQ(m_Setup->GetNumModes(), 1);
    EXPECT_DOUBLE_EQ(m_Setup->GetMinimumFrequency().GetValue(), 1e9);
    EXPECT_EQ(m_Setup->GetMaxDeltaFreq(), 10.0);
    EXPECT_EQ(m_Setup->GetBasisOrder(), 1);
    EXPECT_FALSE(m_Setup->GetSetLambdaTarget());
    EXPECT_DOUBLE_EQ(m_Setup->GetLambdaTarget(), 0.2);
    EXPECT_EQ(m_Setup->GetMaxTetIncrease(), 1000000);
    EXPECT_EQ(m_Setup->GetDefaultLambdaTarget(-1), 0.4);
    EXPECT_EQ(m_Setup->GetSolutionFrequency().GetUnits(), Units::kNoUnits);
}

TEST_F(SetupFixture, CopyKeepsStoredTargetAndTetLimit)
{
    // A copy (an undo snapshot) holds the stored values, so that it writes what the source
    // writes; the effective values agree as well.
    m_Setup->SetBasisOrder(0);
    m_Setup->SetTarget(0.7);
    m_Setup->SetUseMaxTetIncrease(false);
    m_Setup->SetMaxTetIncrease(55);
    std::unique_ptr<MUndoableObject> clone(m_Setup->Clone());
    auto* copy = dynamic_cast<CEigenSetup*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_DOUBLE_EQ(copy->GetTarget(), 0.7);
    EXPECT_DOUBLE_EQ(copy->GetLambdaTarget(), m_Setup->GetLambdaTarget());
    EXPECT_EQ(copy->GetMaxTetIncrease(), m_Setup->GetMaxTetIncrease());
    EXPECT_EQ(copy->GetNumModes(), m_Setup->GetNumModes());

    copy->SetUseMaxTetIncrease(true);
    EXPECT_EQ(copy->GetMaxTetIncrease(), 55);

    diag::AssertionCapture asserts;
    struct Other : CSolveSetup
    {
        int GetSetupType() const override { return 9; }
    } other;
    copy->CopyFrom(&other);
    EXPECT_TRUE(asserts.Contains("theSetup"));
}

TEST_F(SetupFixture, ChangeDetection)
{
    struct Case
    {
        const char* what;
        void (*edit)(CEigenSetup&);
        bool mesh, solution, major;
    };
    const Case cases[] = {
        {"nothing", [](CEigenSetup&) {}, false, false, false},
        {"text 1GHz to 1000MHz",
         [](CEigenSetup& s) { s.SetMinimumFrequency(Value("1000MHz", Units::kDefaultFrequency)); }, false,
         true, true},
        {"modes", [](CEigenSetup& s) { s.SetNumModes(3); }, true, false, true},
        {"max delta", [](CEigenSetup& s) { s.SetMaxDeltaFreq(3); }, false, false, true},
        {"real freq", [](CEigenSetup& s) { s.SetConvergeOnRealFreq(true); }, false, false, true},
        {"basis order", [](CEigenSetup& s) { s.SetBasisOrder(2); }, true, false, true},
        {"passes", [](CEigenSetup& s) { s.SetMaximumPasses(9); }, false, false, true},
        {"residual without solver", [](CEigenSetup& s) { s.SetIterativeResidual(0.01); }, false, false,
         false},
    };
    m_Setup->SetMinimumFrequency(Value("1GHz", Units::kDefaultFrequency));
    for (const Case& c : cases)
    {
        std::unique_ptr<MUndoableObject> clone(m_Setup->Clone());
        auto* after = static_cast<CEigenSetup*>(clone.get());
        c.edit(*after);
        CSolveSetupCmdInfo info;
        m_Setup->SetupHasChanged(after, &info);
        EXPECT_EQ(info.IsMeshInvalidated(), c.mesh) << c.what;
        EXPECT_EQ(info.IsSolutionInvalidated(), c.solution) << c.what;
        EXPECT_EQ(info.HasInfoType(OrvaneCommandInfo::kAffectsSolution), c.major) << c.what;
    }
}

TEST_F(SetupFixture, LinksAndDataLinkCommands)
{
    m_Setup->SetHasMeshLink(true);
    m_Setup->GetMeshLink().Link.SetID(42);
    std::map<int, int> owners;
    m_Setup->GetManager();
    m_Setup->CollectLinks(owners);
    EXPECT_EQ(owners, (std::map<int, int>{{42, m_Setup->GetID()}}));
    std::vector<DataLink*> links;
    m_Setup->GetDataLinks(links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->GetID(), 42);

    OrvaneCommand command;
    auto* linkInfo = new DataLinkCmdInfo(1, 4);
    linkInfo->AddEditedElement(42);
    command.AddInfo(id::kDataLinkInfo, linkInfo);
    EXPECT_TRUE(m_Setup->Update(&command));
    auto* info = dynamic_cast<CSolveSetupCmdInfo*>(command.GetInfo(id::kSolveSetupInfo));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->IsMeshInvalidated());
    EXPECT_TRUE(info->IsEditedElement(m_Setup->GetID()));
}

TEST_F(SetupFixture, FillSolverSetup)
{
    m_Setup->SetNumModes(5);
    m_Setup->SetUseIterativeSolver(true);
    CQuexSolverSolveSetup solver;
    m_Setup->FillSolverSetup(&solver);
    EXPECT_EQ(solver.Name, "Setup1");
    EXPECT_EQ(solver.SetupID, m_Setup->GetID());
    EXPECT_EQ(solver.NumModes, 5);
    EXPECT_DOUBLE_EQ(solver.Frequency, 1e9);
    EXPECT_EQ(solver.MaxTetIncrease, 1000000);
    EXPECT_EQ(solver.PercentRefinement, 30.0);
    EXPECT_TRUE(solver.UseIterativeSolver);
}

} // namespace
