#include "rpcbridge/EngineTable.h"
#include "rpcbridge/OrvaneCOMObjectRef.h"

#include "basekit/io/CBlock.h"

#include <gtest/gtest.h>

using namespace rpcbridge;

TEST(EngineTable, ReadsEntriesAndResolvesRelativePrograms)
{
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText(
        "$begin 'EngineTable'\n"
        "$begin 'Engine'\nClassName='QUEXCOMENGINE'\nVersion='14.0'\nProgram='bin/QuexComEngine'\n$end "
        "'Engine'\n"
        "$begin 'Engine'\nClassName='OTHER'\nVersion='1.0'\nProgram='/opt/x/other'\n$end 'Engine'\n"
        "$end 'EngineTable'\n",
        block));
    EngineTable table;
    ASSERT_TRUE(table.FromBlock(block, "/inst/dir"));
    auto e = table.Find("QuexComEngine", "14.0");
    ASSERT_TRUE(e.has_value()) << "class names ignore case";
    EXPECT_EQ(e->program, AString("/inst/dir/bin/QuexComEngine"));
    EXPECT_FALSE(table.Find("QUEXCOMENGINE", "14.00").has_value()) << "versions are exact";
    ASSERT_TRUE(table.Find("OTHER", "1.0").has_value());
    EXPECT_EQ(table.Find("OTHER", "1.0")->program, AString("/opt/x/other"));
}

TEST(EngineTable, RefusesIncompleteEntries)
{
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText(
        "$begin 'EngineTable'\n$begin 'Engine'\nClassName='A'\nVersion='1'\n$end 'Engine'\n"
        "$end 'EngineTable'\n",
        block));
    EngineTable table;
    table.Add({"KEEP", "1", "/bin/true"});
    AString err;
    EXPECT_FALSE(table.FromBlock(block, "/", &err));
    EXPECT_FALSE(err.empty());
    EXPECT_TRUE(table.Find("KEEP", "1").has_value()) << "a refused table changes nothing";
    EXPECT_FALSE(table.Load("/nonexistent/EngineTable", &err));
}

TEST(ObjectRef, RoundTripsThroughABlockAndRefusesDamage)
{
    ObjectRef ref;
    ref.endpoint = "/run/x.sock";
    ref.host = "node1";
    ref.process = 1234;
    ref.instance = 17;
    ref.interfaceID = 2;
    ref.factory = "QuexProxyStubFactory";
    ref.token = NewCapabilityToken();
    io::CBlock block("0");
    ref.ToBlock(block);
    ObjectRef back;
    ASSERT_TRUE(back.FromBlock(block));
    EXPECT_EQ(back.endpoint, ref.endpoint);
    EXPECT_EQ(back.process, ref.process);
    EXPECT_EQ(back.instance, ref.instance);
    EXPECT_EQ(back.interfaceID, ref.interfaceID);
    EXPECT_EQ(back.factory, ref.factory);
    EXPECT_TRUE(TokensEqual(back.token, ref.token));
    EXPECT_FALSE(back.counted);

    for (const char* key : {"Token", "Instance", "Factory", "Process"})
    {
        io::CBlock damaged = block;
        damaged.Remove(key);
        EXPECT_FALSE(ObjectRef().FromBlock(damaged)) << key;
    }
    for (const char* token : {"00", "zz0123456789abcdef0123456789abcd", "0123456789abcdef0123456789abcdef00"})
    {
        CapabilityToken t{};
        EXPECT_FALSE(TokenFromHex(token, t)) << token;
    }
    EXPECT_FALSE(TokensEqual(NewCapabilityToken(), NewCapabilityToken()));
}
