// ctest-label: sanitize
// An OrvaneMessage as a record: pack/unpack round trip and reading faulty blocks.

#include "basekit/io/CBlock.h"
#include "basekit/msg/OrvaneMessage.h"

#include <gtest/gtest.h>

namespace
{

OrvaneMessage FullMessage()
{
    OrvaneMessage m(kFatalMessage, 7, 143, -1, 6, "ctx 'one'", "two\nlines", true, 1);
    m.AddArg("Box1", 0);
    m.AddArg("it's \\ odd", 2);
    m.AddArg("", 5);
    m.SetMessageText("ready text");
    m.SetHasAction(true);
    m.SetMessageElementType(2);
    m.SetActionParam1("12;14");
    m.SetAnswer(7);
    return m;
}

TEST(MessagePack, RoundTrips)
{
    const OrvaneMessage cases[] = {OrvaneMessage(kErrorMessage, 4, 10024, 4023), FullMessage()};
    for (const OrvaneMessage& m : cases)
    {
        const AString packed = m.Pack();
        OrvaneMessage back;
        ASSERT_TRUE(back.Unpack(packed)) << packed;
        EXPECT_EQ(back, m) << packed;
        EXPECT_EQ(back.GetReadStatus(), io::kNoError);
    }
}

TEST(MessagePack, WritesARecordBlock)
{
    OrvaneMessage m(kErrorMessage, 4, 10024, 4023);
    m.AddArg("Rad1", 0);
    io::CBlock parent("Messages");
    m.WriteBlockItem(parent);
    const io::CBlock* block = parent.FindBlock("OrvaneMessage");
    ASSERT_NE(block, nullptr);
    int value = 0;
    EXPECT_TRUE(block->Query("Severity", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(block->Query("TextID", value));
    EXPECT_EQ(value, 10024);
    AString arg;
    ASSERT_NE(block->FindBlock("Args"), nullptr);
    EXPECT_TRUE(block->FindBlock("Args")->Query("0", arg));
    EXPECT_EQ(arg, "Rad1");
}

TEST(MessagePack, ReadingFaultyBlocks)
{
    struct Case
    {
        const char* text;
        io::ReadError status;
        int textId; // after reading
        std::vector<AString> args;
    };
    const Case cases[] = {
        // Only the four numbers: the rest keeps its defaults.
        {"$begin 'OrvaneMessage' Severity=0 Group=5 TextID=3 MessageID=4 $end 'OrvaneMessage'",
         io::kNoError,
         3,
         {}},
        // A required key missing.
        {"$begin 'OrvaneMessage' Severity=0 Group=5 MessageID=4 $end 'OrvaneMessage'", io::kMissing, 0, {}},
        // A value of the wrong kind.
        {"$begin 'OrvaneMessage' Severity=0 Group=5 TextID='x' MessageID=4 $end 'OrvaneMessage'",
         io::kBadValue,
         0,
         {}},
        // Bad argument names are skipped, the good ones kept.
        {"$begin 'OrvaneMessage' Severity=1 Group=5 TextID=3 MessageID=4 "
         "$begin 'Args' '0'='a' 'x'='b' '-1'='c' '99'='d' '1'=2 $end 'Args' $end 'OrvaneMessage'",
         io::kBadValue,
         3,
         {"a", "2"}},
    };
    for (const Case& c : cases)
    {
        io::CBlock block;
        ASSERT_TRUE(io::CBlock::FromText(c.text, block)) << c.text;
        OrvaneMessage m;
        EXPECT_EQ(m.Read(block), c.status) << c.text;
        EXPECT_EQ(m.GetTextId(), c.textId) << c.text;
        EXPECT_EQ(m.GetArgList(), c.args) << c.text;
    }

    OrvaneMessage m;
    EXPECT_FALSE(m.Unpack("$begin 'OrvaneMessage' Severity=1"));
}

} // namespace
