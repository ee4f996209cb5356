// Matrix convergence data: the block form (flags, templates, keyed entries, names in
// scripting), the port edits under undo, the limit checks and the matrix index.

#include "designdata/setups/CMatrixConvData.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "designdata/sweeps/CDrivenSweep.h"
#include "designdata/sweeps/CFrequencySweep.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"

#include "DesignDataTestSupport.h"
#include <gtest/gtest.h>

#include <map>

using namespace designdata_test;

namespace
{

struct Port
{
    AString name;
    int modes = 1;
    id::ID domain = id::invalidID;
};

class TestSetupMgr : public CQuexSolveSetupMgr, public virtual IQuexSetupServices
{
public:
    int GetPortModeCount(id::ID boundaryID) const override
    {
        auto it = m_Ports.find(boundaryID);
        return it == m_Ports.end() ? -1 : it->second.modes;
    }
    AString GetBoundaryName(id::ID boundaryID) const override
    {
        auto it = m_Ports.find(boundaryID);
        return it == m_Ports.end() ? AString() : it->second.name;
    }
    id::ID FindBoundaryIDByName(const AString& name) const override
    {
        for (const auto& [id, port] : m_Ports)
        {
            if (port.name == name)
            {
                return id;
            }
        }
        return id::invalidID;
    }
    std::vector<id::ID> GetPortBoundaryIDs() const override
    {
        std::vector<id::ID> ids;
        for (const auto& [id, port] : m_Ports)
        {
            ids.push_back(id);
        }
        return ids;
    }
    std::vector<id::ID> GetDomainIDs() const override { return m_Domains; }
    id::ID GetBoundaryDomain(id::ID boundaryID) const override
    {
        auto it = m_Ports.find(boundaryID);
        return it == m_Ports.end() ? id::invalidID : it->second.domain;
    }
    std::vector<id::ID> GetChildDomains(id::ID domainID) const override
    {
        auto it = m_Children.find(domainID);
        return it == m_Children.end() ? std::vector<id::ID>{} : it->second;
    }

    std::map<id::ID, Port> m_Ports;
    std::vector<id::ID> m_Domains;
    std::map<id::ID, std::vector<id::ID>> m_Children;
};

CMatrixConvEntry Entry(int port1, int mode1, int port2, int mode2, double mag = 0.02, double phase = 1.0,
                       int domain1 = id::invalidID, int domain2 = id::invalidID)
{
    return CMatrixConvEntry(port1, mode1, domain1, port2, mode2, domain2, FloatValue(mag, Units::kNoUnits),
                            FloatValue(phase, Units::kNoUnits));
}

class MatrixConvDataTest : public ::testing::Test
{
protected:
    MatrixConvDataTest() : m_Scope(m_Rec)
    {
        m_Mgr.m_Ports = {{1, {"P1", 2}}, {2, {"P2", 1}}};
        m_Setup =
            static_cast<CDrivenSetup*>(m_Mgr.CreateSetup(CQuexSolveSetupMgr::kDrivenSetupType, "Setup1"));
        m_Setup->SetUseMatrixConv(true);
        m_Data = m_Setup->GetMatrixConvData();
    }

    // Reads the sub-block text into the setup's data and answers the read status.
    io::ReadError Read(const AString& items, bool scripting = false)
    {
        io::CBlock block = Parse("$begin 'ConvergenceMatrix'\n" + items + "\n$end 'ConvergenceMatrix'\n");
        m_Data->SetIsInScripting(scripting);
        const io::ReadError result = m_Data->DoDataExchange(block, true);
        m_Data->SetIsInScripting(false);
        return result;
    }

    io::CBlock Write(bool scripting = false)
    {
        io::CBlock block(m_Data->GetItemName());
        m_Data->SetIsInScripting(scripting);
        EXPECT_EQ(m_Data->DoDataExchange(block, false), io::kNoError);
        m_Data->SetIsInScripting(false);
        return block;
    }

    static std::vector<const io::CBlock_func*> Funcs(const io::CBlock& block)
    {
        std::vector<const io::CBlock_func*> funcs;
        for (const io::CBlock_item& item : block)
        {
            if (const io::CBlock_func* f = item.AsFunc())
            {
                funcs.push_back(f);
            }
        }
        return funcs;
    }

    RecordingMessageManager m_Rec;
    MessageManagerScope m_Scope;
    TestSetupMgr m_Mgr;
    CDrivenSetup* m_Setup = nullptr;
    CMatrixConvData* m_Data = nullptr;
};

// --- block -------------------------------------------------------------------------------------

TEST_F(MatrixConvDataTest, NewObjectWritesAllEntriesAndThresholdAndValidates)
{
    const io::CBlock block = Write();
    bool all = false;
    double threshold = 0.0;
    EXPECT_TRUE(block.Query("AllEntries", all));
    EXPECT_TRUE(all);
    EXPECT_TRUE(block.Query("MagMinThreshold", threshold));
    EXPECT_DOUBLE_EQ(threshold, 0.01);
    EXPECT_TRUE(Funcs(block).empty());
    EXPECT_FALSE(block.FindItem("AllDiagEntries"));
    EXPECT_TRUE(m_Data->Validate());
}

TEST_F(MatrixConvDataTest, ReadingBlocks)
{
    const AString e1 = "Entry(PortID1=1, ModeNum1=1, PortID2=1, ModeNum2=1, MagLimit='0.1', PhaseLimit='2')";
    const AString e2 = "Entry(PortID1=1, ModeNum1=1, PortID2=2, ModeNum2=1, MagLimit='0.2', PhaseLimit='3')";
    const AString e3 = "Entry(PortID1=2, ModeNum1=1, PortID2=1, ModeNum2=1, MagLimit='0.3', PhaseLimit='4')";
    struct Case
    {
        const char* what;
        AString text;
        int entries;
        io::ReadError status;
    };
    const std::vector<Case> cases = {
        {"AllEntries keeps the template only", "AllEntries=true\n" + e1 + "\n" + e2 + "\n" + e3, 1,
         io::kNoError},
        {"both diagonal flags keep two",
         "AllDiagEntries=true AllOffDiagEntries=true\n" + e1 + "\n" + e2 + "\n" + e3, 2, io::kNoError},
        {"no flag reads every entry", e1 + "\n" + e2 + "\n" + e3, 3, io::kNoError},
        {"any function item is an entry",
         "Foo(PortID1=1, ModeNum1=2, PortID2=1, ModeNum2=2, MagLimit='0.1', PhaseLimit='2')", 1,
         io::kNoError},
        {"a named value is not", "Entry=3", 0, io::kNoError},
        {"an entry without a column mode is dropped",
         e1 + "\nEntry(PortID1=1, ModeNum1=1, PortID2=2, MagLimit='0.1', PhaseLimit='2')", 1, io::kNotMade},
        {"an entry without a limit is dropped", "Entry(PortID1=1, ModeNum1=1, PortID2=2, ModeNum2=1)", 0,
         io::kNotMade},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.text), c.status);
        EXPECT_EQ(m_Data->GetNumEntries(), c.entries);
        for (const CMatrixConvEntry& e : m_Data->GetEntries())
        {
            EXPECT_NE(e.mPort1ID, id::invalidID);
            EXPECT_NE(e.mMode2, -1);
        }
    }
}

TEST_F(MatrixConvDataTest, FlagsAndThresholdStartFromTheirReadDefaults)
{
    m_Data->mMagMinThreshold = 0.5;
    EXPECT_EQ(Read(""), io::kNoError);
    EXPECT_FALSE(m_Data->mAllEntries);
    EXPECT_DOUBLE_EQ(m_Data->mMagMinThreshold, 0.01);
    EXPECT_FALSE(m_Data->Validate());
}

TEST_F(MatrixConvDataTest, DuplicateKeyReplacesInPlace)
{
    EXPECT_EQ(Read("Entry(PortID1=1, ModeNum1=1, PortID2=1, ModeNum2=1, MagLimit='0.1', PhaseLimit='2')\n"
                   "Entry(PortID1=2, ModeNum1=1, PortID2=2, ModeNum2=1, MagLimit='0.1', PhaseLimit='2')\n"
                   "Entry(PortID1=1, ModeNum1=1, PortID2=1, ModeNum2=1, MagLimit='0.5', PhaseLimit='7')"),
              io::kNoError);
    ASSERT_EQ(m_Data->GetNumEntries(), 2);
    const CMatrixConvEntry& first = m_Data->GetEntries()[0];
    EXPECT_TRUE(first.MatchesKey(1, 1, id::invalidID, 1, 1, id::invalidID));
    EXPECT_DOUBLE_EQ(first.GetMagLimit().GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(first.GetPhaseLimit().GetValue(), 7.0);
}

TEST_F(MatrixConvDataTest, WritingWithBothDiagonalFlagsWritesTwoTemplates)
{
    m_Data->AddEntry(Entry(1, 1, 1, 1, 0.1), true);
    // Same ports and modes, different domains: not diagonal.
    m_Data->AddEntry(Entry(1, 1, 1, 1, 0.2, 1.0, 5, 6), false);
    m_Data->AddEntry(Entry(1, 1, 2, 1, 0.3), false);
    m_Data->mAllDiagEntries = m_Data->mAllOffDiagEntries = true;
    io::CBlock block = Write();
    ASSERT_EQ(Funcs(block).size(), 2u);
    int domain = 0;
    EXPECT_TRUE(Funcs(block)[1]->Query("DomainID1", domain));
    EXPECT_EQ(domain, 5);

    // Read back: the two templates and both flags.
    CMatrixConvData back(m_Setup, 0);
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(back.GetNumEntries(), 2);
    EXPECT_TRUE(back.mAllDiagEntries && back.mAllOffDiagEntries && !back.mAllEntries);

    // Every entry diagonal: only the first is written.
    m_Data->ClearEntries();
    m_Data->AddEntry(Entry(1, 1, 1, 1), false);
    m_Data->AddEntry(Entry(2, 1, 2, 1), false);
    m_Data->mAllDiagEntries = m_Data->mAllOffDiagEntries = true;
    EXPECT_EQ(Funcs(Write()).size(), 1u);
}

TEST_F(MatrixConvDataTest, ScriptingUsesNamesAndDropsUnknownPorts)
{
    m_Data->AddEntry(Entry(1, 2, 2, 1, 0.02, 1.5), true);
    io::CBlock block = Write(true);
    ASSERT_EQ(Funcs(block).size(), 1u);
    AString port;
    EXPECT_TRUE(Funcs(block)[0]->Query("Port1", port));
    EXPECT_EQ(port, "P1");
    EXPECT_FALSE(Funcs(block)[0]->FindItem("PortID1"));

    CMatrixConvData back(m_Setup, 0);
    back.SetIsInScripting(true);
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    back.SetIsInScripting(false);
    EXPECT_TRUE(back.IsEqual(*m_Data));
    EXPECT_FALSE(back.GetEntries()[0].mUseNames);

    EXPECT_EQ(
        Read("Entry(Port1='P9', ModeNum1=1, Port2='P1', ModeNum2=1, MagLimit='0.1', PhaseLimit='2')", true),
        io::kNotMade);
    EXPECT_EQ(m_Data->GetNumEntries(), 0);
}

TEST_F(MatrixConvDataTest, EqualityAndCopy)
{
    CMatrixConvData other(m_Setup, 0);
    other.CopyFrom(*m_Data);
    EXPECT_TRUE(other.IsEqual(*m_Data));
    other.mMagMinThreshold = 0.05;
    EXPECT_FALSE(other.IsEqual(*m_Data));
    other.CopyFrom(*m_Data);
    m_Data->AddEntry(Entry(1, 1, 2, 1, 0.02), false);
    other.AddEntry(Entry(1, 1, 2, 1, 0.03), false);
    EXPECT_FALSE(other.IsEqual(*m_Data));
    other.CopyFrom(other);
    EXPECT_EQ(other.GetNumEntries(), 1);
}

// --- port edits --------------------------------------------------------------------------------

TEST_F(MatrixConvDataTest, PortEdits)
{
    m_Data->AddEntry(Entry(1, 1, 1, 1), false);
    EXPECT_FALSE(m_Data->RemovePortEntries(1, nullptr)) << "templates are kept while a flag is set";
    EXPECT_EQ(m_Data->GetNumEntries(), 1);

    m_Data->ClearEntries();
    for (const CMatrixConvEntry& e :
         {Entry(1, 2, 1, 2), Entry(1, 3, 1, 1), Entry(2, 1, 1, 3), Entry(2, 1, 2, 1)})
    {
        m_Data->AddEntry(e, false);
    }
    EXPECT_TRUE(m_Data->RemoveEntriesBeyondModes(1, 2, nullptr));
    ASSERT_EQ(m_Data->GetNumEntries(), 2);
    EXPECT_TRUE(m_Data->GetEntries()[0].MatchesKey(1, 2, id::invalidID, 1, 2, id::invalidID));
    EXPECT_FALSE(m_Data->RemoveEntriesBeyondModes(1, 2, nullptr));

    OrvaneCommand command;
    EXPECT_TRUE(m_Data->RemovePortEntries(2, &command));
    EXPECT_EQ(m_Data->GetNumEntries(), 1);
    EXPECT_FALSE(m_Data->RemovePortEntries(2, &command));
    ASSERT_TRUE(command.Undo());
    EXPECT_EQ(m_Setup->GetMatrixConvData()->GetNumEntries(), 2);
}

TEST_F(MatrixConvDataTest, PruneEntriesDropsEntriesOfPortsThatAreGone)
{
    for (const CMatrixConvEntry& e : {Entry(1, 1, 2, 1), Entry(1, 1, 7, 1), Entry(7, 1, 7, 1)})
    {
        m_Data->AddEntry(e, true);
    }
    m_Data->PruneEntries();
    ASSERT_EQ(m_Data->GetNumEntries(), 1);
    EXPECT_TRUE(m_Data->GetEntries()[0].MatchesKey(1, 1, id::invalidID, 2, 1, id::invalidID));
}

// --- limits ------------------------------------------------------------------------------------

TEST_F(MatrixConvDataTest, LimitChecks)
{
    m_Rec.Clear();
    EXPECT_FALSE(m_Data->CheckLimits(0.0, 5.0));
    EXPECT_TRUE(m_Rec.Find(ddmsg::kMatrixConvLimitNotPositive));
    EXPECT_TRUE(m_Data->CheckLimits(0.1, 5.0));

    // A sweep's limits reach the solver too.
    CDrivenSweep* sweep = m_Setup->CreateDrivenSweep("Sweep");
    sweep->SetType(CFrequencySweep::kInterpolating);
    m_Setup->AddSweep(sweep);
    sweep->SetUseFullBasis(false);
    ASSERT_TRUE(sweep->GetMatrixConvData());
    sweep->GetMatrixConvData()->AddEntry(Entry(1, 1, 1, 1, -0.1), true);
    m_Rec.Clear();
    EXPECT_FALSE(sweep->GetMatrixConvData()->Validate());
    EXPECT_TRUE(m_Rec.Find(ddmsg::kMatrixConvLimitNotPositive));

    m_Data->ClearEntries();
    m_Rec.Clear();
    EXPECT_FALSE(m_Data->Validate());
    EXPECT_TRUE(m_Rec.Find(ddmsg::kMatrixConvNoEntries));
    EXPECT_FALSE(m_Rec.Find(ddmsg::kMatrixConvLimitNotPositive));
}

// --- matrix index ------------------------------------------------------------------------------

TEST_F(MatrixConvDataTest, IndexWithoutDomains)
{
    m_Data->BuildIndexMap();
    ASSERT_EQ(m_Data->GetMatSize(), 3);
    const std::map<int, CMatrixConvPosition> expected = {
        {0, {1, id::invalidID, 1}}, {1, {1, id::invalidID, 2}}, {2, {2, id::invalidID, 1}}};
    EXPECT_EQ(m_Data->GetIndexMap(), expected);

    // Keyed entries: the element (P1 mode 2, P2 mode 1) only.
    m_Data->AddEntry(Entry(1, 2, 2, 1, 0.04, 3.0), true);
    double mag = -1.0;
    double phase = -1.0;
    m_Data->GetLimits(1, 2, mag, phase);
    EXPECT_DOUBLE_EQ(mag, 0.04);
    EXPECT_DOUBLE_EQ(phase, 3.0);
    m_Data->GetLimits(2, 1, mag, phase);
    EXPECT_EQ(mag, 0.0);
    EXPECT_EQ(phase, 0.0);

    // Diagonal template alone: off-diagonal elements get nothing.
    m_Data->mAllDiagEntries = true;
    m_Data->GetLimits(0, 0, mag, phase);
    EXPECT_DOUBLE_EQ(mag, 0.04);
    m_Data->GetLimits(0, 1, mag, phase);
    EXPECT_EQ(mag, 0.0);
}

TEST_F(MatrixConvDataTest, IndexOverDomainInstances)
{
    // An array's first cell (10) with two children and one port; a childless domain (20)
    // with a port of two modes is numbered as its single instance.
    m_Mgr.m_Ports = {{1, {"P1", 1, 10}}, {2, {"P2", 2, 20}}};
    m_Mgr.m_Domains = {10, 11, 12, 20};
    m_Mgr.m_Children = {{10, {11, 12}}};
    m_Data->BuildIndexMap();
    const std::map<int, CMatrixConvPosition> expected = {
        {0, {1, 10, 1}}, {1, {1, 11, 1}}, {2, {1, 12, 1}}, {3, {2, 20, 1}}, {4, {2, 20, 2}}};
    EXPECT_EQ(m_Data->GetIndexMap(), expected);
    EXPECT_EQ(m_Data->GetMatSize(), 5);

    // A port deletion renumbers the matrix on the next question.
    m_Mgr.m_Ports.erase(2);
    m_Data->InvalidateIndex();
    double mag = 0.0;
    double phase = 0.0;
    m_Data->GetLimits(0, 0, mag, phase);
    EXPECT_EQ(m_Data->GetMatSize(), 3);
}

TEST_F(MatrixConvDataTest, OutOfRangeElementIsReportedAndAnswersZero)
{
    m_Data->ClearEntries();
    diag::AssertionCapture capture;
    double mag = -1.0;
    double phase = -1.0;
    m_Data->GetLimits(5, 0, mag, phase);
    EXPECT_EQ(mag, 0.0);
    EXPECT_EQ(phase, 0.0);
    EXPECT_EQ(capture.Failures().size(), 1u);
}

} // namespace
