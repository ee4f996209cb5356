#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "basekit/diag/Assert.h"
#include "basekit/id/IDServer.h"

TEST(IDServerTest, ConstantsAndFetchOrder)
{
    static_assert(sizeof(id::ID) == 4);
    EXPECT_EQ(id::invalidID, -1);
    EXPECT_EQ(id::initialID, 1);
    OrvaneIDServer server;
    EXPECT_EQ(server.FetchNextUniqueID(), id::initialID);
    EXPECT_EQ(server.FetchNextUniqueID(), id::initialID + 1);
    EXPECT_EQ(server.GetNextUniqueID(), id::initialID + 2);
}

TEST(IDServerTest, CounterRisesAboveEveryIDRead)
{
    // Each case: the counter stored in the block, then the IDs of the records read after it;
    // the next fetched ID must be above all of them and above the stored counter.
    struct Case
    {
        const char* label;
        long long stored;
        std::vector<id::ID> read;
        id::ID expectedNext;
    };
    const Case cases[] = {
        {"consistent file", 5, {1, 2, 4}, 5},
        {"counter too low", 2, {1, 7, 3}, 8},
        {"counter zero restarts", 0, {}, id::initialID},
        {"negative and invalid IDs ignored", 3, {id::invalidID, -7}, 3},
        {"counter above the IDs", 40, {2}, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        io::CBlock block("Sweeps");
        block.Add("NextUniqueID", c.stored);
        OrvaneIDServer server;
        server.FetchNextUniqueID();
        server.FetchNextUniqueID();
        EXPECT_EQ(server.ResetNextUniqueID(block), io::kNoError);
        server.NoteUsedIDs(c.read);
        const id::ID next = server.FetchNextUniqueID();
        EXPECT_EQ(next, c.expectedNext);
        for (id::ID read : c.read)
        {
            EXPECT_NE(next, read);
        }
    }
}

TEST(IDServerTest, BlockExchange)
{
    OrvaneIDServer server;
    for (int i = 0; i < 6; ++i)
    {
        server.FetchNextUniqueID();
    }
    io::CBlock block("QuexGlobalData");
    EXPECT_EQ(server.DoDataExchange(block, false), io::kNoError);
    AString text = block.ToText();
    EXPECT_NE(text.find("NextUniqueID=7"), std::string::npos) << text;

    OrvaneIDServer copy;
    EXPECT_EQ(copy.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(copy.FetchNextUniqueID(), 7);

    OrvaneIDServer untouched;
    io::CBlock empty("x");
    EXPECT_EQ(untouched.ResetNextUniqueID(empty), io::kMissing);
    io::CBlock bad("x");
    bad.Add("NextUniqueID", "seven");
    EXPECT_EQ(untouched.ResetNextUniqueID(bad), io::kBadValue);
    EXPECT_EQ(untouched.FetchNextUniqueID(), id::initialID);

    // Named servers use their own key, so two can share a block.
    OrvaneIDServer a(id::initialID, false, "Port");
    OrvaneIDServer b(id::initialID, false, "Sweep");
    a.SetNextUniqueID(10);
    io::CBlock shared("s");
    a.WriteNextUniqueID(shared);
    b.WriteNextUniqueID(shared);
    OrvaneIDServer a2(id::initialID, false, "Port");
    EXPECT_EQ(a2.ResetNextUniqueID(shared), io::kNoError);
    EXPECT_EQ(a2.GetNextUniqueID(), 10);
}

TEST(IDServerTest, RangedServers)
{
    diag::AssertionCapture capture;
    OrvaneIDServer ranged(100, true);
    ranged.SetIDRange(100, 102);
    ranged.NoteUsedID(5000); // outside the range: ignored
    EXPECT_EQ(ranged.FetchNextUniqueID(), 100);
    ranged.NoteUsedID(101);
    EXPECT_EQ(ranged.FetchNextUniqueID(), 102);
    EXPECT_EQ(ranged.FetchNextUniqueID(), id::invalidID);
    EXPECT_TRUE(capture.Contains("ID range exhausted"));

    OrvaneIDServer top(id::maxID - 1);
    EXPECT_EQ(top.FetchNextUniqueID(), id::maxID - 1);
    EXPECT_EQ(top.FetchNextUniqueID(), id::maxID);
    EXPECT_EQ(top.FetchNextUniqueID(), id::invalidID); // no overflow into negative IDs

    OrvaneRangedIDServerManager manager;
    manager.InitializeIDRanges({{0, {id::initialID, 2146483647}}, {1, {2146483648LL - 0, 2146485547}}},
                               false);
    EXPECT_EQ(manager.FetchNextUniqueID(0), id::initialID);
    EXPECT_EQ(manager.FetchNextUniqueID(1), 2146483648LL);
    manager.NoteUsedID(2146483650);
    EXPECT_EQ(manager.FetchNextUniqueID(1), 2146483651);
    EXPECT_EQ(manager.FetchNextUniqueID(0), id::initialID + 1); // range 0 untouched by range 1's IDs
    EXPECT_EQ(manager.FetchNextUniqueID(7), id::invalidID);
    EXPECT_TRUE(capture.Contains("range exists"));

    io::CBlock block("GeometryOperations");
    manager.DoDataExchange(block, false);
    OrvaneRangedIDServerManager copy;
    EXPECT_EQ(copy.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(copy.FetchNextUniqueID(0), id::initialID + 2);
    EXPECT_EQ(copy.FetchNextUniqueID(1), 2146483652);

    io::CBlock legacy("old");
    legacy.Add("NextUniqueID", 55);
    EXPECT_EQ(copy.ReadLegacyIDServer(legacy, 0), io::kNoError);
    EXPECT_EQ(copy.FetchNextUniqueID(0), 55);

    io::CBlock broken("b");
    broken.AddFunc("IDRange").AddValue(3);
    EXPECT_EQ(copy.DoDataExchange(broken, true), io::kBadValue);
    io::CBlock none("n");
    EXPECT_EQ(copy.DoDataExchange(none, true), io::kMissing);
}
