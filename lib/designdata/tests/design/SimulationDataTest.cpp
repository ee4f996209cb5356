// ctest-label: sanitize
#include "designdata/design/SimulationData.h"
#include "basekit/sys/Environment.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/CSimDataSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// Records every read and write under the manager's name.
std::vector<std::string>* g_Log = nullptr;

class LoggingManager : public io::CStreamio_block_object
{
public:
    explicit LoggingManager(std::string name) : m_Name(std::move(name)) {}
    AString GetItemName() const override { return m_Name; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override
    {
        g_Log->push_back((reading ? "read " : "write ") + m_Name);
        if (!reading)
            block.Add("From", AString(m_Name));
        return io::kNoError;
    }
    std::string m_Name;
};

class LoggingDesignData : public CDesignDataMgr
{
public:
    io::ReadError ReadBeforeGeometry(const io::CBlock&, IGeometryManager*) override
    {
        g_Log->push_back("read design 1");
        return io::kNoError;
    }
    io::ReadError ReadAfterGeometry(const io::CBlock&) override
    {
        g_Log->push_back("read design 2");
        return io::kNoError;
    }
};

class LoggingGeometry : public ISimDataGeometryManager
{
public:
    io::ReadError ReadManagerBlock(const io::CBlock&, const VariableValues*, CDataExchangeContext& c) override
    {
        g_Log->push_back("read geometry method " + std::to_string(c.m_ReadMethod));
        return io::kNoError;
    }
    void WriteManagerBlock(io::CBlock& block, CDataExchangeContext&) const override
    {
        block.Add("From", "geometry");
    }
};

class SimulationDataTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Log = &log; }
    void TearDown() override { g_Log = nullptr; }

    std::vector<std::string> log;
    LoggingDesignData design;
    LoggingGeometry geometry;
    LoggingManager material{"material"}, boundary{"boundary"}, domain{"domain"}, mesh{"mesh"},
        setups{"setups"}, helper{"helper"};
    SimDataManagers Managers()
    {
        SimDataManagers m;
        m.designData = &design;
        m.geometry = &geometry;
        m.material = &material;
        m.boundary = &boundary;
        m.domain = &domain;
        m.meshSetup = &mesh;
        m.solveSetup = &setups;
        m.solveSetupHelper = &helper;
        return m;
    }
};
} // namespace

TEST_F(SimulationDataTest, EmptyBlockReadsAsOneAtEveryLevel)
{
    io::CBlock empty("SimData");
    SimulationDataBase base;
    SimulationData data;
    CQuexSimulationDataBase quexBase;
    CQuexSimulationData quex;
    EXPECT_EQ(base.DoDataExchange(empty, true), 1);
    EXPECT_EQ(data.DoDataExchange(empty, true), 1);
    EXPECT_EQ(quexBase.DoDataExchange(empty, true), 1);
    EXPECT_EQ(quex.DoDataExchange(empty, true), 1);
    EXPECT_TRUE(quex.m_Local);
}

TEST_F(SimulationDataTest, WrittenRecordReadsBackWithoutError)
{
    CQuexSimulationData a;
    a.SetSolveInfo(false, "node7", "Version 2", true, false, true, true, 3e9, "Fast1", true, 4, 1024, 2048);
    a.m_PortNames = {"P1", "P2"};
    a.m_PortModes = {2, 1};
    a.m_BoundaryManager.Add("Key", 5);
    io::CBlock block("SimData");
    ASSERT_EQ(a.DoDataExchange(block, false), 0);
    CQuexSimulationData b;
    ASSERT_EQ(b.DoDataExchange(block, true), 0);
    EXPECT_EQ(b.m_ServerMachine, "node7");
    EXPECT_EQ(b.m_ConfigureFastSweepName, "Fast1");
    EXPECT_EQ(b.m_MemLimitHardKBytes, 2048);
    EXPECT_EQ(b.m_PortModes, (std::vector<int>{2, 1}));
    EXPECT_TRUE(b.m_BoundaryManager == a.m_BoundaryManager);
    // Reading again replaces the lists instead of appending.
    EXPECT_EQ(b.DoDataExchange(block, true), 0);
    EXPECT_EQ(b.m_PortNames.size(), 2u);
}

TEST_F(SimulationDataTest, FwsOutputLeavesOutManagerBlocksAndPortModes)
{
    CQuexSimulationData a;
    a.SetFwsOptions(true, true, false, false, false, false, true, false, 0.01, 20, "model");
    a.m_PortNames = {"P1"};
    a.m_PortModes = {3};
    io::CBlock block("SimData");
    EXPECT_EQ(a.DoDataExchange(block, false), 0);
    for (const char* name : {"SolveSetupManager", "BoundaryManager", "GeometryManager", "DesignDataManager",
                             "MaterialManager", "MeshSetupManager", "DomainManager", "PortModes"})
    {
        EXPECT_FALSE(block.Contains(name)) << name;
    }
    EXPECT_TRUE(block.Contains("PortNames"));
    EXPECT_TRUE(block.Contains("SolveSetupHlper"));

    CQuexSimulationData b;
    b.m_PortModes = {9};
    EXPECT_EQ(b.DoDataExchange(block, true), 0);
    EXPECT_EQ(b.m_PortModes, std::vector<int>{9});
    EXPECT_EQ(b.ReadManagerBlocks(nullptr, Managers()), io::kNoError); // nothing to read
    b.WriteManagerBlocks(Managers());
    EXPECT_TRUE(log.empty());
}

TEST_F(SimulationDataTest, ManagersAreReadInTheFixedOrder)
{
    CQuexSimulationData data;
    EXPECT_GE(data.ReadManagerBlocks(nullptr, Managers()), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"read design 1", "read geometry method 1", "read design 2",
                                             "read material", "read boundary", "read domain", "read helper",
                                             "read mesh", "read setups"}));
}

TEST_F(SimulationDataTest, PreventUiDomainSolveWritesAnEmptyDomainBlock)
{
    sys::EnvironmentOverride env("PREVENT_UIDOMAIN_SOLVE", "1");
    CQuexSimulationData data;
    data.m_DomainManager.Add("Domains", 3);
    io::CBlock design("DesignData");
    data.WriteDesignData(design);
    ASSERT_NE(design.FindBlock("SimData"), nullptr);
    EXPECT_TRUE(design.FindBlock("SimData")->FindBlock("DomainManager")->Contains("Domains"));
    EXPECT_TRUE(design.FindBlock("DomainManager")->Empty());
    CQuexSimulationData back;
    EXPECT_EQ(back.ReadDesignData(design), 0);
    EXPECT_TRUE(back.m_DomainManager.Empty());
}

TEST(SimulationDataRamLimit, TakesWholeNumbersThatFitAsKilobytes)
{
    struct Case
    {
        const char* text;
        bool ok;
        long value;
    };
    for (const Case& c : {Case{"12", true, 12}, Case{" 4096 ", true, 4096}, Case{"12a", false, 0},
                          Case{"-5", false, 0}, Case{"", false, 0}, Case{"2097151", true, 2097151},
                          Case{"2097152", false, 0}, Case{"99999999999999999999", false, 0}})
    {
        sys::EnvironmentOverride env("ORVANE_DESIRED_RAM_LIMIT", c.text);
        long value = 0;
        EXPECT_EQ(SimulationDataBase::GetDesiredRamLimit(value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    sys::EnvironmentOverride env;
    env.Unset("ORVANE_DESIRED_RAM_LIMIT");
    long value = 0;
    EXPECT_FALSE(SimulationDataBase::GetDesiredRamLimit(value));
}

TEST(SimulationDataNames, RequestNamesThatWouldEscapeAreDropped)
{
    struct Case
    {
        const char* machine;
        const char* dir;
        const char* file;
        bool ok;
    };
    SimulationDataBase::SetAllowedRoots({"/work/solves"});
    for (const Case& c : {Case{"node-7.lab", "/work/solves/a", "out", true}, Case{"", "", "", true},
                          Case{"../etc", "", "", false}, Case{"a/b", "", "", false},
                          Case{"node", "/work/solves/../../etc", "", false},
                          Case{"node", "/tmp/x", "", false}, Case{"node", "/work/solvesX", "", false},
                          Case{"node", "", "../model", false}, Case{"node", "", "a/b", false}})
    {
        CQuexSimulationData a;
        a.m_ServerMachine = c.machine;
        a.m_ServerDir = c.dir;
        a.m_FwsOutputBaseFileName = c.file;
        io::CBlock block("SimData");
        EXPECT_EQ(a.DoDataExchange(block, false), 0); // writing checks nothing
        CQuexSimulationData b;
        EXPECT_EQ(b.DoDataExchange(block, true) == 0, c.ok) << c.machine << " " << c.dir << " " << c.file;
        if (!c.ok)
        {
            EXPECT_TRUE(b.m_ServerMachine.empty() || b.m_ServerDir.empty() ||
                        b.m_FwsOutputBaseFileName.empty());
        }
    }
    SimulationDataBase::SetAllowedRoots({});
}

TEST(SimulationDataExamples, EveryExampleRoundTripsToIdenticalTextThroughTheManagers)
{
    for (const char* name : {"waveguide_driven.txt", "pulse_transient.txt"})
    {
        std::ifstream in(std::string(QX_DATA_DIR) + "/../examples/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::stringstream s;
        s << in.rdbuf();
        io::CBlock design;
        ASSERT_TRUE(io::CBlock::FromText(s.str(), design)) << name;
        // Written back by the managers' own writers, not copied from the blocks read.
        CSimDataSession session;
        EXPECT_GE(session.Read(design), 0) << name;
        EXPECT_EQ(session.GetSimDataResult(), io::kNoError) << name;
        EXPECT_EQ(session.GetSetupMgr().GetNumSetups(), 1) << name;
        EXPECT_EQ(session.GetBoundaryMgr().GetNumKeptBoundaryBlocks() +
                      session.GetBoundaryMgr().GetBoundaryCount(),
                  3u)
            << name;
        EXPECT_EQ(session.Write().ToText(), s.str()) << name;
    }
}
