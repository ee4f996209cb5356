#include "DesignDataTestSupport.h"
#include "PortTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CQuexGlobalBoundData.h"
#include "designdata/boundaries/CQuexPortMatrixSource.h"
#include "designdata/boundaries/CSolverLumpedPortBoundary.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/sweeps/CTransientSweep.h"
#include "sparamlib/CNetworkPostprocSetup.h"

#include <gtest/gtest.h>

using namespace porttest;
using designdata_test::Parse;
using qxtest::Key;

namespace
{
struct LumpedFixture : PortFixture, ::testing::Test
{
    explicit LumpedFixture(int solutionType = solutiontype::kDrivenModal) : PortFixture(solutionType)
    {
        port = Add(boundarykind::kLumpedPort, "Port1", {Shapes::kGapFace});
        data = DataOf<CLumpedPortData>(port);
    }
    void SetLine()
    {
        PortModeData& m = data->GetModes()[0];
        m.UseIntLine = true;
        m.IntLineStart = At(2, 0, 1);
        m.IntLineEnd = At(2, 0, 2);
    }
    CBoundary* port = nullptr;
    CLumpedPortData* data = nullptr;
};
} // namespace

TEST_F(LumpedFixture, FullImpedanceFromNewAndOlderKeys)
{
    EXPECT_DOUBLE_EQ(data->GetModeRenormImpedance(0).GetValue(), 50.0); // a new modal port
    struct Case
    {
        const char* keys;
        double factor, resistance, reactance;
    };
    const Case cases[] = {
        {"FullResistance='75ohm'\nFullReactance='5ohm'", 1.0, 75.0, 5.0},
        {"Resistance='25ohm'", 2.0, 50.0, 0.0},
        {"Resistance='25ohm'", 1.0, 25.0, 0.0},
        {"", 2.0, 50.0, 0.0}, // none of the four keys: the present values stay
    };
    for (const Case& c : cases)
    {
        quex.GetQuexGlobalBoundData()->SetPortImpedance(Value(c.factor, Units::kNoUnits));
        data->SetDefaults();
        io::CBlock block =
            Parse(AString::Fmt("$begin 'BoundData'\nParentBndID=-1\n%s\n$end 'BoundData'\n", c.keys));
        EXPECT_EQ(data->DoDataExchange(block, true), io::kMissing) << c.keys; // no "DoDeembed"
        EXPECT_DOUBLE_EQ(data->GetFullResistance().GetValue(), c.resistance) << c.keys;
        EXPECT_DOUBLE_EQ(data->GetFullReactance().GetValue(), c.reactance) << c.keys;
    }
    io::CBlock written("BoundData");
    EXPECT_EQ(data->DoDataExchange(written, false), io::kNoError);
    EXPECT_NE(written.FindItem("FullResistance"), nullptr);
    EXPECT_NE(written.FindItem("FullReactance"), nullptr);
}

TEST_F(LumpedFixture, ValidationTable)
{
    struct Case
    {
        double resistance, reactance;
        bool line;
        std::vector<MessageKey> expected;
    };
    const Case cases[] = {
        {50.0, 0.0, true, {}},
        {0.0, 0.0, true, {Key(ddmsg::kFullImpedanceZero)}},
        {-5.0, 0.0, true, {Key(ddmsg::kFullResistanceNegative)}},
        {50.0, 0.0, false, {Key(ddmsg::kLumpedPortNoLine)}},
    };
    for (const Case& c : cases)
    {
        data->GetModes()[0].UseIntLine = false;
        if (c.line)
            SetLine();
        data->SetFullImpedance(Value(c.resistance, Units::kOhm), Value(c.reactance, Units::kOhm));
        rec.Clear();
        EXPECT_EQ(data->ValidateForModel(nullptr, true), c.expected.empty()) << c.resistance << " " << c.line;
        EXPECT_EQ(rec.Ids(), c.expected) << c.resistance << " " << c.line;
    }
    rec.Clear();
    EXPECT_TRUE(data->ValidateAssignment(*port->GetEntityList(), nullptr, true));
    CEntityIDList curved;
    curved.AddFace(Shapes::kCoaxSide);
    EXPECT_FALSE(data->ValidateAssignment(curved, nullptr, true));
    EXPECT_TRUE(rec.HasMessage(ddmsg::kLumpedPortFace));
}

namespace
{
struct TransientLumped : LumpedFixture
{
    TransientLumped() : LumpedFixture(solutiontype::kTransient) {}
};
} // namespace

TEST_F(TransientLumped, TerminalsProfileAndSolverBoundary)
{
    AddTerminal(port, "T1", {13012});
    AddTerminal(port, "T2", {13014});
    EXPECT_FALSE(data->ValidateForModel(nullptr, true));
    EXPECT_TRUE(rec.HasMessage(ddmsg::kLumpedPortTerminalCount));

    data->SetFullImpedance(Value(60.0, Units::kOhm), Value(7.0, Units::kOhm));
    data->EditTimeProfile().SetKind(CTimeProfile::kTDR);
    CSolverLumpedPortBoundary solver("Lumped Port");
    data->SetupSolverBoundary(&solver);
    EXPECT_DOUBLE_EQ(solver.m_Resistance.GetValue(), 60.0);
    EXPECT_DOUBLE_EQ(solver.m_Reactance.GetValue(), 0.0); // a transient design
    EXPECT_EQ(solver.m_TimeProfile.GetKind(), CTimeProfile::kTDR);
    EXPECT_EQ(solver.m_PortData.GetTerminals().size(), 2u);
    EXPECT_EQ(quex.GetBoundaryTimeProfile(port), data->GetTimeProfile());

    // The profile is read from the block and "TransientActive" sets the Active flag.
    io::CBlock block =
        Parse("$begin 'BoundData'\nParentBndID=-1\nTerminalIDList()\nFullResistance='50ohm'\n"
              "TimeProfile='Gaussian Pulse'\nWidth='1ns'\nTransientActive=false\n$end 'BoundData'\n");
    CBoundary* other = Add(boundarykind::kLumpedPort, "Port2", {Shapes::kGapFace});
    EXPECT_EQ(DataOf<CLumpedPortData>(other)->DoDataExchange(block, true), io::kMissing); // no "DoDeembed"
    EXPECT_EQ(DataOf<CLumpedPortData>(other)->GetTimeProfile()->GetKind(), CTimeProfile::kSmoothPulse);
    EXPECT_FALSE(other->GetBoundData()->GetActive());
}

// The port-matrix set-up and the transient excitation table answer on real port records as
// they did on the stand-ins (the tables the set-up tests give by hand).
TEST_F(LumpedFixture, PortMatrixSetUpOnRealRecords)
{
    SetLine();
    data->SetFullImpedance(Value(75.0, Units::kOhm), Value(5.0, Units::kOhm));
    quex.GetQuexGlobalBoundData()->SetPortImpedance(Value(2.0, Units::kNoUnits));
    const CQuexPortMatrixSource source(quex);
    std::vector<id::ID> ports;
    source.GetPortList(ports);
    EXPECT_EQ(ports, (std::vector<id::ID>{port->GetID()}));
    CMatrixPostprocPortInfo info;
    ASSERT_TRUE(source.GetPortInfo(port->GetID(), info));
    EXPECT_TRUE(info.IsLumped);
    ASSERT_EQ(info.Entries.size(), 1u);
    EXPECT_TRUE(info.Entries[0].IsRenormalized);
    EXPECT_EQ(info.Entries[0].RenormImpedance, std::complex<double>(50.0, 0.0));
    EXPECT_DOUBLE_EQ(info.FullResistance, 75.0);
    EXPECT_DOUBLE_EQ(info.FullReactance, 5.0);
    EXPECT_TRUE(source.IsActiveWithSources(port->GetID()));
    EXPECT_DOUBLE_EQ(source.GetPortImpedanceMultiplier(), 2.0);

    CNetworkPostprocSetup fromRecords;
    CMatrixPostprocSetup::Init(source, nullptr, fromRecords, {});
    CNetworkPostprocSetup fromTable;
    struct Table : IMatrixPostprocPortSource
    {
        id::ID id;
        CMatrixPostprocPortInfo info;
        bool IsFssIncidentWaveSetup() const override { return false; }
        void GetPortList(std::vector<id::ID>& p) const override { p = {id}; }
        bool IsActiveWithSources(id::ID) const override { return true; }
        bool GetPortInfo(id::ID, CMatrixPostprocPortInfo& i) const override
        {
            i = info;
            return true;
        }
        AString GetBoundaryName(id::ID) const override { return "Port1"; }
        double GetPortImpedanceMultiplier() const override { return 2.0; }
        void CopyDiffPairs(std::vector<CMatrixPostprocDiffPairDef>&) const override {}
    } table;
    table.id = port->GetID();
    table.info.IsLumped = true;
    table.info.Entries.resize(1);
    table.info.Entries[0].IsRenormalized = true;
    table.info.FullResistance = 75.0;
    table.info.FullReactance = 5.0;
    CMatrixPostprocSetup::Init(table, nullptr, fromTable, {});
    EXPECT_EQ(fromRecords.GetRenormImpedances(), fromTable.GetRenormImpedances());
}

TEST_F(TransientLumped, TransientExcitationsOnRealRecords)
{
    AddTerminal(port, "T1", {13012});
    CQuexSolveSetupMgr setups;
    setups.SetBoundaryMgr(&quex);
    setups.SetDesignDataMgr(&design);
    auto* setup = static_cast<CDrivenSetup*>(setups.CreateSetup(0, "Setup1"));
    CTransientSweep sweep;
    sweep.SetSetup(setup);
    TimeExcitationList excitations;
    sweep.BuildTimeExcitations(excitations);
    ASSERT_EQ(excitations.size(), 1u);
    // A terminal design names the lumped port's excitation after its terminal.
    EXPECT_EQ(excitations[0].m_ExcitationName, "T1");
    EXPECT_EQ(excitations[0].m_ExcitationID, port->GetID());
    EXPECT_TRUE(quex.HasTimeProfile(excitations[0]));
}
