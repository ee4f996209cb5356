// The setup manager with two registered test setup types: block round trip, allocation by
// type name, ID and name repair on reading, name rules, validation, undoable deletion and
// the command information of setup edits.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/ProgressMonitor.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "setupregistry/CSolveSetupMgr.h"
#include "setupregistry/SetupRegistryMessages.h"

namespace
{

int g_LiveSetups = 0; // setups alive, to see that ownership ends in exactly one delete

class TestSetupBase : public CSolveSetup
{
public:
    TestSetupBase() { ++g_LiveSetups; }
    ~TestSetupBase() override { --g_LiveSetups; }
};

// Type 0: one double, validated to be positive.
class DrivenTestSetup : public TestSetupBase
{
public:
    int GetSetupType() const override { return 0; }
    void SetDefaults() override { m_Freq = 5.0; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override
    {
        io::ReadError r = CSolveSetup::DoDataExchange(block, reading);
        if (r < 0)
        {
            return r;
        }
        return io::DoDataExchange(block, reading, "Freq", m_Freq);
    }
    void CopyFrom(const MUndoableObject* other) override
    {
        CSolveSetup::CopyFrom(other);
        if (const auto* setup = dynamic_cast<const DrivenTestSetup*>(other))
        {
            m_Freq = setup->m_Freq;
        }
    }
    void SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const override
    {
        CSolveSetup::SetupHasChanged(other, info);
        const auto* setup = dynamic_cast<const DrivenTestSetup*>(other);
        if (setup && info && setup->m_Freq != m_Freq)
        {
            info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
            info->AddInfoSubType(OrvaneCommandInfo::kEdited);
            info->SetMeshInvalidated();
        }
    }
    bool IsValid(const VariableValues* values) override
    {
        bool valid = CSolveSetup::IsValid(values);
        if (m_Freq <= 0)
        {
            AddOrvaneMessage(kErrorMessage, 4, 10001, 4001, {GetName()});
            valid = false;
        }
        return valid;
    }
    bool Update(IOrvaneCommand*) override
    {
        ++m_Updates;
        return m_UpdateResult;
    }

    double m_Freq = 1.0;
    int m_Updates = 0;
    bool m_UpdateResult = true;
};

// Type 1: one int.
class EigenTestSetup : public TestSetupBase
{
public:
    int GetSetupType() const override { return 1; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override
    {
        io::ReadError r = CSolveSetup::DoDataExchange(block, reading);
        if (r != io::kNoError)
        {
            return r;
        }
        r = io::DoDataExchange(block, reading, "Modes", m_Modes);
        return r == io::kMissing ? io::kNoError : r; // optional key
    }
    void CopyFrom(const MUndoableObject* other) override
    {
        CSolveSetup::CopyFrom(other);
        if (const auto* setup = dynamic_cast<const EigenTestSetup*>(other))
        {
            m_Modes = setup->m_Modes;
        }
    }

    int m_Modes = 1;
};

class TestCmdInfo : public CSolveSetupCmdInfo
{
};

class TestSetupMgr : public CSolveSetupMgr
{
public:
    TestSetupMgr() : CSolveSetupMgr(id::kSolveSetupInfo)
    {
        SetCharsToAllow(false, true, true, true);
        SetMaxNameLength(30);
        AllowASCIICharsOnly();
        AddSetupType(0, "TestDriven");
        AddSetupType(1, "TestEigen");
        AddSetupType(7, "Unmakeable"); // registered, but AllocateSetup cannot make it
    }

    CSolveSetup* AllocateSetup(int type) override
    {
        ++m_Allocations;
        switch (type)
        {
        case 0:
            return new DrivenTestSetup();
        case 1:
            return new EigenTestSetup();
        default:
            return nullptr;
        }
    }
    CSolveSetupCmdInfo* CreateCommandInfo() const override { return new TestCmdInfo(); }
    bool AreSetupsRequired() const override { return m_Required; }

    std::vector<AString> Names() const
    {
        std::vector<AString> names;
        GetAllNames(names);
        return names;
    }
    std::vector<id::ID> IDs() const
    {
        std::vector<id::ID> ids;
        for (auto it = GetFirstSetup(); it != GetLastSetup(); ++it)
        {
            ids.push_back((*it)->GetID());
        }
        return ids;
    }
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (const CSolveSetup* setup : GetSetups())
        {
            types.push_back(setup->GetSetupType());
        }
        return types;
    }

    int m_Allocations = 0;
    bool m_Required = false;
};

class TestGlobalData : public CGlobalSetupData
{
public:
    AString GetBlockName() const override { return "TestGlobalData"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override
    {
        return io::DoDataExchange(block, reading, "Counter", m_Counter);
    }
    bool ReadFromBlock() const override { return m_Read; }

    int m_Counter = 0;
    bool m_Read = true;
};

io::CBlock Parse(const char* text)
{
    io::CBlock block;
    AString err;
    EXPECT_TRUE(io::CBlock::FromText(text, block, &err)) << err;
    return block;
}

class SetupMgrTest : public ::testing::Test
{
protected:
    void SetUp() override { g_LiveSetups = 0; }
    void TearDown() override { EXPECT_EQ(g_LiveSetups, 0) << "setups leaked or deleted twice"; }
};

TEST_F(SetupMgrTest, BlockRoundTripKeepsSetupsTypesIDsAndGlobalData)
{
    TestSetupMgr mgr;
    auto* global = new TestGlobalData();
    global->m_Counter = 42;
    mgr.SetGlobalSetupData(global);
    auto* driven = static_cast<DrivenTestSetup*>(mgr.CreateSetup(0, "Setup1"));
    ASSERT_NE(driven, nullptr);
    EXPECT_EQ(driven->m_Freq, 5.0); // SetDefaults ran
    driven->m_Freq = 2.5;
    auto* eigen = static_cast<EigenTestSetup*>(mgr.CreateSetup(1, "Eigen Modes"));
    eigen->m_Modes = 4;
    ASSERT_EQ(mgr.GetNumSetups(), 2);

    io::CBlock block(mgr.GetItemName());
    mgr.DoDataExchange(block, false);

    // The documented layout.
    EXPECT_EQ(block.GetName(), "AnalysisSetup");
    long long next = 0;
    EXPECT_TRUE(block.Query("NextUniqueID", next));
    EXPECT_EQ(next, 3);
    ASSERT_NE(block.FindBlock("TestGlobalData"), nullptr);
    const io::CBlock* setups = block.FindBlock("SolveSetups");
    ASSERT_NE(setups, nullptr);
    ASSERT_EQ(setups->Size(), 2u);
    const io::CBlock* first = setups->GetItem(0).AsBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "Setup1");
    AString typeName;
    EXPECT_TRUE(first->Query("SetupType", typeName));
    EXPECT_EQ(typeName, "TestDriven");
    int setupID = 0;
    EXPECT_TRUE(first->Query("ID", setupID));
    EXPECT_EQ(setupID, 1);

    // Through text and back into a fresh manager.
    io::CBlock reread;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), reread));
    TestSetupMgr copy;
    copy.SetGlobalSetupData(std::make_unique<TestGlobalData>());
    EXPECT_EQ(copy.DoDataExchange(reread, true), io::kNoError);
    EXPECT_EQ(copy.Names(), (std::vector<AString>{"Setup1", "Eigen Modes"}));
    EXPECT_EQ(copy.IDs(), (std::vector<id::ID>{1, 2}));
    EXPECT_EQ(copy.Types(), (std::vector<int>{0, 1}));
    EXPECT_EQ(static_cast<DrivenTestSetup*>(copy.GetSetup(1))->m_Freq, 2.5);
    EXPECT_EQ(static_cast<EigenTestSetup*>(copy.GetSetup("EIGEN MODES"))->m_Modes, 4);
    EXPECT_EQ(copy.GetSetup(2)->GetManager(), &copy);
    EXPECT_EQ(static_cast<TestGlobalData*>(copy.GetGlobalSetupData())->m_Counter, 42);
    EXPECT_EQ(copy.GetNextUniqueID(), 3);

    // Writing the copy gives the same block.
    io::CBlock again(copy.GetItemName());
    copy.DoDataExchange(again, false);
    EXPECT_EQ(again.ToText(), block.ToText());
}

TEST_F(SetupMgrTest, ReadingReplacesSetupsAndKeepsGlobalDataWhenNotRead)
{
    TestSetupMgr mgr;
    auto global = std::make_unique<TestGlobalData>();
    global->m_Read = false;
    global->m_Counter = 7;
    mgr.SetGlobalSetupData(std::move(global));
    mgr.CreateSetup(0, "Old");
    io::CBlock block =
        Parse("$begin 'AnalysisSetup'\n$begin 'TestGlobalData'\nCounter=99\n$end 'TestGlobalData'\n"
              "$begin 'SolveSetups'\n$begin 'New'\nID=1\nSetupType='TestEigen'\n$end 'New'\n"
              "$end 'SolveSetups'\n$end 'AnalysisSetup'\n");
    EXPECT_EQ(mgr.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(mgr.Names(), (std::vector<AString>{"New"}));
    EXPECT_EQ(static_cast<TestGlobalData*>(mgr.GetGlobalSetupData())->m_Counter, 7);
}

// The global setup data is undoable through Clone and CopyFrom (Assign).
TEST_F(SetupMgrTest, GlobalSetupDataIsUndoneThroughCopyFrom)
{
    class CountingData : public TestGlobalData
    {
    public:
        MUndoableObject* Clone() const override
        {
            auto* copy = new CountingData();
            copy->CopyFrom(this);
            return copy;
        }
        void CopyFrom(const CGlobalSetupData* other) override
        {
            m_Counter = static_cast<const TestGlobalData*>(other)->m_Counter;
        }
    };
    TestSetupMgr mgr;
    auto* data = new CountingData();
    data->m_Counter = 3;
    mgr.SetGlobalSetupData(data);
    OrvaneCommand command;
    ASSERT_TRUE(command.AddObjectToUndo(mgr.GetGlobalSetupData()));
    data->m_Counter = 8;
    ASSERT_TRUE(command.Undo());
    EXPECT_EQ(data->m_Counter, 3);
    data->Assign(data); // onto itself: nothing
    EXPECT_EQ(data->m_Counter, 3);
    mgr.SetGlobalSetupData(nullptr);
    EXPECT_EQ(mgr.GetGlobalSetupData(), nullptr);
}

// Reading maps "SetupType" to a registered type before AllocateSetup; a setup that cannot
// be made is skipped with result 1 and the others are still read.
TEST_F(SetupMgrTest, ReadingAllocatesByTypeNameAndSkipsUnknownTypes)
{
    struct Case
    {
        const char* label;
        const char* setupType; // the whole "SetupType=..." line, or "" for none
        int result;
        std::vector<int> types; // types of the setups read ("A" and then "B", type 1)
    };
    const Case cases[] = {
        {"by name", "SetupType='TestDriven'", io::kNoError, {0, 1}},
        {"name ignoring case", "SetupType='testdriven'", io::kNoError, {0, 1}},
        {"by number", "SetupType=1", io::kNoError, {1, 1}},
        {"number as text", "SetupType='0'", io::kNoError, {0, 1}},
        {"unknown name", "SetupType='NoSuchType'", io::kNotMade, {1}},
        {"unregistered number", "SetupType=3", io::kNotMade, {1}},
        {"missing type", "", io::kNotMade, {1}},
        {"registered but not made", "SetupType='Unmakeable'", io::kNotMade, {1}},
        {"not a scalar type", "SetupType[2: 0, 1]", io::kNotMade, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        AString text =
            AString(
                "$begin 'AnalysisSetup'\nNextUniqueID=3\n$begin 'SolveSetups'\n$begin 'A'\nID=1\nFreq=1\n") +
            c.setupType +
            "\n$end 'A'\nJunkValue=3\n$begin 'B'\nID=2\nSetupType='TestEigen'\nModes=3\n$end 'B'\n"
            "$end 'SolveSetups'\n$end 'AnalysisSetup'\n";
        io::CBlock block = Parse(text.c_str());
        TestSetupMgr mgr;
        EXPECT_EQ(mgr.DoDataExchange(block, true), c.result);
        EXPECT_EQ(mgr.Types(), c.types);
        const CSolveSetup* b = mgr.GetSetup("B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(static_cast<const EigenTestSetup*>(b)->m_Modes, 3);
        EXPECT_EQ(b->GetID(), 2);
    }
}

TEST_F(SetupMgrTest, ReadingCombinesSetupResultsAndCatchesThrownErrors)
{
    struct Case
    {
        const char* label;
        const char* keys;
        int result;
    };
    const Case cases[] = {
        {"setup key of the wrong kind", "Freq='abc'", io::kBadValue},
        {"setup key missing", "", io::kMissing},
        {"ok", "Freq=3", io::kNoError},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        AString text =
            AString("$begin 'AnalysisSetup'\n$begin 'SolveSetups'\n$begin 'S'\nSetupType='TestDriven'\n") +
            c.keys + "\n$end 'S'\n$end 'SolveSetups'\n$end 'AnalysisSetup'\n";
        io::CBlock block = Parse(text.c_str());
        TestSetupMgr mgr;
        EXPECT_EQ(mgr.DoDataExchange(block, true), c.result);
        EXPECT_EQ(mgr.GetNumSetups(), 1); // kept in every case
    }

    // A setup whose exchange throws a required-key error is still kept, with the error.
    class ThrowingMgr : public TestSetupMgr
    {
    public:
        class Throwing : public DrivenTestSetup
        {
        public:
            io::ReadError DoDataExchange(io::CBlock& block, bool reading) override
            {
                CSolveSetup::DoDataExchange(block, reading);
                AString must;
                io::DoDataExchange(block, reading, "MustHave", must, io::kExcRequired);
                return io::kNoError;
            }
        };
        CSolveSetup* AllocateSetup(int) override { return new Throwing(); }
    };
    io::CBlock block =
        Parse("$begin 'AnalysisSetup'\n$begin 'SolveSetups'\n$begin 'S'\nSetupType='TestDriven'\n"
              "$end 'S'\n$end 'SolveSetups'\n$end 'AnalysisSetup'\n");
    ThrowingMgr mgr;
    EXPECT_EQ(mgr.DoDataExchange(block, true), io::kMissing);
    ASSERT_EQ(mgr.GetNumSetups(), 1);
    EXPECT_EQ(mgr.GetSetup("S")->GetReadStatus(), io::kMissing);
}

// IDs read raise the counter above the largest of them; missing, invalid and repeated IDs
// and repeated names are repaired.
TEST_F(SetupMgrTest, ReadingRepairsIDsAndNames)
{
    struct Case
    {
        const char* label;
        const char* counter;
        std::vector<std::pair<const char*, const char*>> setups; // name, "ID=..." line
        std::vector<AString> names;
        std::vector<id::ID> ids;
        id::ID next;
    };
    const Case cases[] = {
        {"counter below the IDs read",
         "NextUniqueID=1",
         {{"A", "ID=5"}, {"B", "ID=9"}},
         {"A", "B"},
         {5, 9},
         10},
        {"counter above the IDs read", "NextUniqueID=20", {{"A", "ID=5"}}, {"A"}, {5}, 20},
        {"no counter", "", {{"A", "ID=4"}}, {"A"}, {4}, 5},
        {"bad counter", "NextUniqueID='x'", {{"A", "ID=4"}}, {"A"}, {4}, 5},
        {"repeated ID", "NextUniqueID=3", {{"A", "ID=2"}, {"B", "ID=2"}}, {"A", "B"}, {2, 3}, 4},
        {"missing and negative IDs",
         "NextUniqueID=3",
         {{"A", ""}, {"B", "ID=-4"}, {"C", "ID='z'"}},
         {"A", "B", "C"},
         {3, 4, 5},
         6},
        {"repeated names",
         "NextUniqueID=3",
         {{"Setup1", "ID=1"}, {"SETUP1", "ID=2"}},
         {"Setup1", "SETUP2"},
         {1, 2},
         3},
        {"names repeated among numbered names",
         "NextUniqueID=5",
         {{"Setup1", "ID=1"}, {"Setup1", "ID=2"}, {"Setup2", "ID=3"}, {"Setup1", "ID=4"}, {"", "ID=5"}},
         {"Setup1", "Setup3", "Setup2", "Setup4", "Setup5"},
         {1, 2, 3, 4, 5},
         6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        AString text = AString("$begin 'AnalysisSetup'\n") + c.counter + "\n$begin 'SolveSetups'\n";
        for (const auto& [name, idLine] : c.setups)
        {
            text += AString("$begin '") + name + "'\nSetupType='TestEigen'\n" + idLine + "\n$end '" + name +
                    "'\n";
        }
        text += "$end 'SolveSetups'\n$end 'AnalysisSetup'\n";
        io::CBlock block = Parse(text.c_str());
        TestSetupMgr mgr;
        EXPECT_EQ(mgr.DoDataExchange(block, true), io::kNoError);
        EXPECT_EQ(mgr.Names(), c.names);
        EXPECT_EQ(mgr.IDs(), c.ids);
        EXPECT_EQ(mgr.GetNextUniqueID(), c.next);
        // A setup created after reading never shares an ID with one read.
        CSolveSetup* created = mgr.CreateSetup(1, "Later");
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->GetID(), c.next);
    }
}

TEST_F(SetupMgrTest, MissingSetupsBlockReadsAsNoSetups)
{
    io::CBlock block = Parse("$begin 'AnalysisSetup'\nNextUniqueID=4\n$end 'AnalysisSetup'\n");
    TestSetupMgr mgr;
    mgr.CreateSetup(0, "Gone");
    EXPECT_EQ(mgr.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(mgr.GetNumSetups(), 0);
    EXPECT_TRUE(block.Found()); // the manager's own lookups leave the caller's found flag alone
}

TEST_F(SetupMgrTest, AddSetupGivesUniqueNamesAndIDs)
{
    TestSetupMgr mgr;
    CSolveSetup* a = mgr.CreateSetup(0);
    CSolveSetup* b = mgr.CreateSetup(0, "setup1");
    auto* c = new EigenTestSetup();
    c->SetID(a->GetID()); // an ID taken already
    c->SetName("Mine");
    mgr.AddSetup(c);
    auto* d = new EigenTestSetup();
    d->SetID(50);
    mgr.AddSetup(d);
    EXPECT_EQ(mgr.Names(), (std::vector<AString>{"Setup1", "setup2", "Mine", "Setup3"}));
    EXPECT_EQ(mgr.IDs(), (std::vector<id::ID>{1, 2, 3, 50}));
    EXPECT_EQ(mgr.GetNextUniqueID(), 51);
    EXPECT_EQ(b->GetManager(), &mgr);
    EXPECT_EQ(mgr.CreateSetup(3, "NoSuchType"), nullptr);
    EXPECT_EQ(mgr.CreateSetup(7, "Unmakeable"), nullptr);
    EXPECT_EQ(mgr.GetSetup(id::invalidID), nullptr);
    EXPECT_EQ(mgr.GetSetup(999), nullptr);
    EXPECT_EQ(mgr.GetSetup("nobody"), nullptr);
    EXPECT_TRUE(mgr.IsSetupNameUnique("MINE", c));
    EXPECT_FALSE(mgr.IsSetupNameUnique("MINE"));
    EXPECT_EQ(mgr.AddSetup(nullptr), nullptr);
}

TEST_F(SetupMgrTest, SetupTypeNamesMapBothWays)
{
    TestSetupMgr mgr;
    int type = -1;
    EXPECT_TRUE(mgr.GetSetupTypeFromName("TestEigen", type));
    EXPECT_EQ(type, 1);
    EXPECT_TRUE(mgr.GetSetupTypeFromName("TESTDRIVEN", type));
    EXPECT_EQ(type, 0);
    EXPECT_FALSE(mgr.GetSetupTypeFromName("", type));
    EXPECT_FALSE(mgr.GetSetupTypeFromName("Other", type));
    EXPECT_EQ(mgr.GetSetupTypeName(1), "TestEigen");
    EXPECT_EQ(mgr.GetSetupTypeName(2), "");
    mgr.AddSetupType(1, "Renamed");
    EXPECT_EQ(mgr.GetSetupTypeName(1), "Renamed");
}

TEST_F(SetupMgrTest, NameRules)
{
    TestSetupMgr mgr;
    struct Case
    {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"Setup1", true},
        {"My_Setup_2", true},
        {"", false},
        {"With Space", false},
        {"Bad-Char", false},
        {"abcdefghijabcdefghijabcdefghij", true},   // 30 characters
        {"abcdefghijabcdefghijabcdefghijk", false}, // 31
        {"Caf\xc3\xa9", false},                     // not ASCII
    };
    for (const Case& c : cases)
    {
        AString reason;
        EXPECT_EQ(mgr.IsNameValid(c.name, reason), c.valid) << c.name;
        EXPECT_EQ(reason.empty(), c.valid) << c.name;
        EXPECT_EQ(mgr.IsNameValid(c.name), c.valid) << c.name;
    }
}

TEST_F(SetupMgrTest, ValidatePostsNameProblemsAndRunsEverySetupCheck)
{
    TestSetupMgr mgr;
    auto* a = static_cast<DrivenTestSetup*>(mgr.CreateSetup(0, "Alpha"));
    auto* b = static_cast<DrivenTestSetup*>(mgr.CreateSetup(0, "Beta"));
    auto* c = static_cast<DrivenTestSetup*>(mgr.CreateSetup(0, "Gamma"));
    b->SetName("ALPHA");    // duplicate, set behind the manager's back
    c->SetName("Bad Name"); // invalid
    c->m_Freq = -1;         // the setup's own check fails

    RecordingMessageManager rec;
    MessageManagerScope scope(rec);
    EXPECT_FALSE(mgr.Validate(nullptr, nullptr));
    const std::vector<MessageKey> expected = {
        {setupmsg::kGroup, setupmsg::kDuplicateSetupName, setupmsg::kDuplicateSetupName},
        {setupmsg::kGroup, setupmsg::kInvalidSetupName, setupmsg::kInvalidSetupName},
        {4, 10001, 4001},
    };
    EXPECT_EQ(rec.Ids(), expected);
    auto invalid = rec.Find(setupmsg::kGroup, setupmsg::kInvalidSetupName, setupmsg::kInvalidSetupName);
    ASSERT_TRUE(invalid);
    ASSERT_EQ(invalid->args.size(), 2u);
    EXPECT_EQ(invalid->args[0], "Bad Name");
    EXPECT_FALSE(invalid->args[1].empty()); // the reason
    EXPECT_EQ(invalid->severity, kErrorMessage);
    EXPECT_EQ(rec.Find(4, 10001, 4001)->args, (std::vector<AString>{"Bad Name"}));

    rec.Clear();
    EXPECT_FALSE(mgr.Validate(nullptr, nullptr, CSolveSetupMgr::kSkipNameChecks));
    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{{4, 10001, 4001}}));
    rec.Clear();
    EXPECT_FALSE(mgr.Validate(nullptr, nullptr, CSolveSetupMgr::kSkipSetupChecks));
    EXPECT_EQ(rec.Count(), 2u);

    rec.Clear();
    b->SetName("Beta");
    c->SetName("Gamma");
    c->m_Freq = 1;
    EXPECT_TRUE(mgr.Validate(nullptr, nullptr));
    EXPECT_TRUE(rec.Empty());
    (void)a;
}

TEST_F(SetupMgrTest, ValidateReportsMissingSetupsAndStopsOnCancel)
{
    TestSetupMgr mgr;
    RecordingMessageManager rec;
    MessageManagerScope scope(rec);
    EXPECT_TRUE(mgr.Validate(nullptr, nullptr)); // setups not required
    mgr.m_Required = true;
    EXPECT_FALSE(mgr.Validate(nullptr, nullptr));
    EXPECT_EQ(rec.Ids(),
              (std::vector<MessageKey>{{setupmsg::kGroup, setupmsg::kNoSetups, setupmsg::kNoSetups}}));

    mgr.CreateSetup(0, "One");
    mgr.CreateSetup(0, "Two");
    RecordingProgressMonitor progress;
    EXPECT_TRUE(mgr.Validate(nullptr, &progress));
    RecordingProgressMonitor cancelled;
    cancelled.SetCancelled(true);
    EXPECT_FALSE(mgr.Validate(nullptr, &cancelled));
}

TEST_F(SetupMgrTest, UpdateAsksEverySetup)
{
    TestSetupMgr mgr;
    auto* a = static_cast<DrivenTestSetup*>(mgr.CreateSetup(0, "A"));
    auto* b = static_cast<DrivenTestSetup*>(mgr.CreateSetup(0, "B"));
    OrvaneCommand command;
    EXPECT_TRUE(mgr.Update(&command));
    a->m_UpdateResult = false;
    EXPECT_FALSE(mgr.Update(&command));
    EXPECT_EQ(a->m_Updates, 2);
    EXPECT_EQ(b->m_Updates, 2); // asked even after a false answer
}

// Deleting a setup under a command: undo puts the same object back at its place, redo
// takes it out again, and whoever holds it last deletes it exactly once.
TEST_F(SetupMgrTest, DeleteUnderCommandUndoesAndRedoes)
{
    enum class End
    {
        kCommandFirstWhileDone,   // the delta state deletes the setup
        kCommandFirstWhileUndone, // the setup is back in the list; the manager deletes it
        kManagerFirstWhileDone,   // the delta state outlives the list
        kManagerFirstWhileUndone,
    };
    for (End end : {End::kCommandFirstWhileDone, End::kCommandFirstWhileUndone, End::kManagerFirstWhileDone,
                    End::kManagerFirstWhileUndone})
    {
        SCOPED_TRACE(static_cast<int>(end));
        auto mgr = std::make_unique<TestSetupMgr>();
        CSolveSetup* first = mgr->CreateSetup(0, "First");
        CSolveSetup* middle = mgr->CreateSetup(1, "Middle");
        CSolveSetup* last = mgr->CreateSetup(0, "Last");
        const id::ID middleID = middle->GetID();

        auto command = std::make_unique<OrvaneCommand>();
        CSolveSetupMgr::SetupListDeltaState* delta = mgr->CreateListDeltaState(true);
        CSolveSetupCmdInfo* info = mgr->GetOrCreateCommandInfo(command.get());
        ASSERT_TRUE(mgr->DeleteSetup(middle, delta));
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kDeleted);
        info->AddDeletedElement(middleID);
        command->AddDeltaState(delta);

        EXPECT_EQ(mgr->Names(), (std::vector<AString>{"First", "Last"}));
        EXPECT_EQ(mgr->GetSetup(middleID), nullptr);
        EXPECT_FALSE(mgr->DeleteSetup(middle, nullptr)); // not in the list any more
        EXPECT_EQ(command->GetInfo(id::kSolveSetupInfo), info);
        EXPECT_TRUE(info->IsDeletedElement(middleID));

        ASSERT_TRUE(command->Undo());
        EXPECT_EQ(mgr->Names(), (std::vector<AString>{"First", "Middle", "Last"}));
        EXPECT_EQ(mgr->GetSetup(middleID), middle);
        EXPECT_FALSE(command->Undo()); // a second undo changes nothing
        EXPECT_EQ(mgr->GetNumSetups(), 3);

        ASSERT_TRUE(command->Redo());
        EXPECT_EQ(mgr->Names(), (std::vector<AString>{"First", "Last"}));
        EXPECT_FALSE(command->Redo());

        const bool undone = end == End::kCommandFirstWhileUndone || end == End::kManagerFirstWhileUndone;
        if (undone)
        {
            ASSERT_TRUE(command->Undo());
            EXPECT_EQ(mgr->Names(), (std::vector<AString>{"First", "Middle", "Last"}));
        }
        if (end == End::kCommandFirstWhileDone || end == End::kCommandFirstWhileUndone)
        {
            command.reset();
            EXPECT_EQ(g_LiveSetups, undone ? 3 : 2);
            mgr.reset();
        }
        else
        {
            mgr.reset();
            EXPECT_EQ(g_LiveSetups, undone ? 0 : 1);
            command.reset();
        }
        (void)first;
        (void)last;
    }
}

TEST_F(SetupMgrTest, DeleteWithoutDeltaStateDeletesTheSetup)
{
    TestSetupMgr mgr;
    CSolveSetup* a = mgr.CreateSetup(0, "A");
    mgr.CreateSetup(0, "B");
    EXPECT_TRUE(mgr.DeleteSetup(a, nullptr));
    EXPECT_EQ(g_LiveSetups, 1);
    EXPECT_FALSE(mgr.DeleteSetup(nullptr, nullptr));
}

TEST_F(SetupMgrTest, AddUnderCommandIsUndoneAndTheDeltaStateOwnsTheUndoneSetup)
{
    TestSetupMgr mgr;
    mgr.CreateSetup(0, "A");
    OrvaneCommand command;
    CSolveSetupMgr::SetupListDeltaState* delta = mgr.CreateListDeltaState(true);
    mgr.CreateSetup(1, "New", delta);
    command.AddDeltaState(delta);
    ASSERT_TRUE(command.Undo());
    EXPECT_EQ(mgr.Names(), (std::vector<AString>{"A"}));
    EXPECT_EQ(g_LiveSetups, 2); // the undone setup lives in the delta state
    ASSERT_TRUE(command.Redo());
    EXPECT_EQ(mgr.Names(), (std::vector<AString>{"A", "New"}));
}

// Edits of a setup's own state are undone through snapshots: Clone makes a setup of the same
// type through AllocateSetup, Assign copies it back.
TEST_F(SetupMgrTest, EditedSetupIsRestoredOnUndo)
{
    TestSetupMgr mgr;
    auto* setup = static_cast<DrivenTestSetup*>(mgr.CreateSetup(0, "S"));
    setup->m_Freq = 1.5;
    {
        OrvaneCommand command;
        ASSERT_TRUE(command.AddObjectToUndo(setup));
        setup->m_Freq = 9.0;
        setup->SetName("Renamed");
        ASSERT_TRUE(command.Undo());
        EXPECT_EQ(setup->m_Freq, 1.5);
        EXPECT_EQ(setup->GetName(), "S");
        ASSERT_TRUE(command.Redo());
        EXPECT_EQ(setup->m_Freq, 9.0);
        EXPECT_EQ(setup->GetName(), "Renamed");
    }
    EXPECT_EQ(g_LiveSetups, 1); // snapshots released

    std::unique_ptr<MUndoableObject> snapshot(setup->Clone());
    ASSERT_NE(snapshot, nullptr);
    EXPECT_TRUE(setup->IsEqualForUndo(snapshot.get()));
    EXPECT_EQ(static_cast<CSolveSetup*>(snapshot.get())->GetManager(), &mgr);
    setup->m_Freq = 2.0;
    EXPECT_FALSE(setup->IsEqualForUndo(snapshot.get()));

    // The comparison that feeds command information.
    CSolveSetupCmdInfo info;
    setup->SetupHasChanged(static_cast<CSolveSetup*>(snapshot.get()), &info);
    EXPECT_EQ(info.GetInfoType(), OrvaneCommandInfo::kAffectsSolution);
    EXPECT_TRUE(info.IsMeshInvalidated());
    CSolveSetupCmdInfo renamed;
    static_cast<CSolveSetup*>(snapshot.get())->SetName("Other");
    static_cast<DrivenTestSetup*>(snapshot.get())->m_Freq = 2.0;
    setup->SetupHasChanged(static_cast<CSolveSetup*>(snapshot.get()), &renamed);
    EXPECT_EQ(renamed.GetInfoType(), OrvaneCommandInfo::kDoesNotAffectSolution);
    EXPECT_EQ(renamed.GetInfoSubType(), OrvaneCommandInfo::kEdited);

    // A setup without manager cannot clone itself.
    DrivenTestSetup loose;
    diag::AssertionCapture capture;
    EXPECT_EQ(loose.Clone(), nullptr);
    EXPECT_FALSE(capture.Empty());
}

TEST_F(SetupMgrTest, GetOrCreateCommandInfoAnswersTheSingleInfoOfKind4)
{
    TestSetupMgr mgr;
    OrvaneCommand command;
    EXPECT_EQ(mgr.GetOrCreateCommandInfo(nullptr), nullptr);
    CSolveSetupCmdInfo* info = mgr.GetOrCreateCommandInfo(&command);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(dynamic_cast<TestCmdInfo*>(info), nullptr); // made by CreateCommandInfo
    EXPECT_EQ(mgr.GetOrCreateCommandInfo(&command), info);
    EXPECT_EQ(command.GetInfo(4), info);
    EXPECT_EQ(command.GetInfoKinds(), (std::vector<int>{4}));

    // A record of another class under kind 4 is replaced by a setup record.
    OrvaneCommand other;
    other.AddInfo(4, new OrvaneCommandInfo(1, 4));
    CSolveSetupCmdInfo* replaced = mgr.GetOrCreateCommandInfo(&other);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(other.GetInfo(4), replaced);
}

TEST_F(SetupMgrTest, SetupCommandInfoMergesFlagsAndSweepInfo)
{
    CSolveSetupCmdInfo a;
    a.AddEditedElement(1);
    CSolveSetupCmdInfo b(OrvaneCommandInfo::kAffectsSolution, OrvaneCommandInfo::kEdited);
    b.AddEditedElement(2);
    b.SetSolutionInvalidated();
    auto* sweeps = new OrvaneCommandInfo(OrvaneCommandInfo::kAffectsSolution, OrvaneCommandInfo::kEdited);
    sweeps->AddEditedElement(11);
    b.SetCommandInfoForSweeps(sweeps);
    EXPECT_EQ(b.GetCommandInfoForSweeps(), sweeps);

    a.MergeInfo(&b);
    EXPECT_EQ(a.GetEditedElements(), (std::vector<id::ID>{1, 2}));
    EXPECT_TRUE(a.IsSolutionInvalidated());
    EXPECT_FALSE(a.IsMeshInvalidated());
    ASSERT_NE(a.GetCommandInfoForSweeps(), nullptr);
    EXPECT_NE(a.GetCommandInfoForSweeps(), sweeps); // a copy, b keeps its own
    EXPECT_TRUE(a.GetCommandInfoForSweeps()->IsEditedElement(11));
    EXPECT_EQ(a.GetCommandInfoForSweeps()->GetInfoSubType(), OrvaneCommandInfo::kEdited);
    a.MergeInfo(&a);                             // merging with itself changes nothing
    EXPECT_EQ(a.GetEditedElements().size(), 4u); // the base appends its own lists
    b.SetCommandInfoForSweeps(nullptr);
    EXPECT_EQ(b.GetCommandInfoForSweeps(), nullptr);
}

TEST_F(SetupMgrTest, SetupMessagesCarryTheGivenArguments)
{
    TestSetupMgr mgr;
    CSolveSetup* setup = mgr.CreateSetup(0, "S");
    RecordingMessageManager rec;
    MessageManagerScope scope(rec);
    setup->AddOrvaneMessage(kWarningMessage, 4, 10333, 4139);
    setup->AddOrvaneMessage(kErrorMessage, 4, 10966, 5224, {"Port1", "x"});
    const std::vector<MessageRecord> records = rec.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].severity, kWarningMessage);
    EXPECT_TRUE(records[0].args.empty());
    EXPECT_EQ(records[1].severity, kErrorMessage);
    EXPECT_EQ(records[1].Key(), (MessageKey{4, 10966, 5224}));
    EXPECT_EQ(records[1].args, (std::vector<AString>{"Port1", "x"}));
    const std::vector<OrvaneMessage> messages = rec.Messages();
    EXPECT_EQ(messages[1].GetKind(), 6);
}

} // namespace
