// File links: the list of files that travel with a data link, through blocks and packed text.

#include <gtest/gtest.h>

#include "setupregistry/FileLinks.h"

namespace
{

TEST(FileLinksTest, RoundTripThroughPackedText)
{
    FileLinks links;
    links.AddFile("/tmp/link dir/a.hyd", true);
    links.AddFile("b's.fac", false);
    links.AddFile("/tmp/link dir/a.hyd", false); // listed once, flag updated
    ASSERT_EQ(links.GetNumFiles(), 2u);
    EXPECT_FALSE(links.GetFiles()[0].m_Copy);

    const AString packed = links.Pack();
    FileLinks back;
    back.AddFile("stale", true);
    ASSERT_TRUE(back.Unpack(packed)) << packed;
    EXPECT_EQ(back.GetFiles(), links.GetFiles());
    EXPECT_TRUE(back.HasFile("b's.fac"));
    EXPECT_FALSE(back.HasFile("stale"));
}

TEST(FileLinksTest, ReadingSkipsBadEntries)
{
    struct Case
    {
        const char* label;
        const char* items;
        int result;
        size_t files;
    };
    const Case cases[] = {
        {"no files", "", io::kNoError, 0},
        {"flag missing counts as copy", "File('a')", io::kNoError, 1},
        {"other items ignored", "File('a', false)\nOther('b')\nFile=3", io::kNoError, 1},
        {"no path", "File()\nFile('b', true)", io::kBadValue, 1},
        {"bad flag", "File('a', 'perhaps')", io::kBadValue, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        io::CBlock block;
        AString text = AString("$begin 'FileLinks'\n") + c.items + "\n$end 'FileLinks'\n";
        ASSERT_TRUE(io::CBlock::FromText(text, block));
        FileLinks links;
        EXPECT_EQ(links.DoDataExchange(block, true), c.result);
        EXPECT_EQ(links.GetNumFiles(), c.files);
    }
}

} // namespace
