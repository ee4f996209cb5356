// Message text tables: file format, problems in files, directories and the default library.

#include "basekit/msg/MessageLib.h"
#include "basekit/msg/OrvaneMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace
{

class TempDir
{
public:
    TempDir()
    {
        std::random_device rd;
        m_Path = fs::temp_directory_path() / ("basekit_msglib_" + std::to_string(rd()));
        fs::create_directories(m_Path);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_Path / name, std::ios::binary) << text;
    }
    AString Path() const { return AString(m_Path.string()); }

private:
    fs::path m_Path;
};

TEST(MessageLib, ReadsEntriesCommentsAndEscapes)
{
    MessageLib lib;
    ASSERT_TRUE(lib.LoadText("# texts of the assignment checks\r\n"
                             "\n"
                             "group 5 Assignment messages\r\n"
                             "10019   The %1 name '%2' is not valid.  \r\n"
                             "  10020\tTwo\\nlines\\tand a \\\\ backslash\n"
                             "-3 negative ids are fine\n"
                             "10021\n",
                             "a.msg"))
        << lib.GetErrors().front();
    AString text;
    ASSERT_TRUE(lib.GetText(5, 10019, text));
    EXPECT_EQ(text, "The %1 name '%2' is not valid.");
    ASSERT_TRUE(lib.GetText(5, 10020, text));
    EXPECT_EQ(text, "Two\nlines\tand a \\ backslash");
    EXPECT_TRUE(lib.GetText(5, -3, text));
    ASSERT_TRUE(lib.GetText(5, 10021, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(lib.GetText(5, 1, text));
    EXPECT_FALSE(lib.GetText(4, 10019, text));
    EXPECT_EQ(lib.GetGroupName(5), "Assignment messages");
    EXPECT_EQ(lib.GetGroupName(4), "group 4");
    EXPECT_EQ(lib.Size(), 4u);
}

TEST(MessageLib, ProblemsAreReportedWithTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error; // part of the first error
        int entries;       // entries that still loaded
    };
    const std::string tooLong =
        "group 1\n1 " + std::string(MessageManagerStrings::kMaxMessageLength + 10, 'x');
    const Case cases[] = {
        {"1 no group yet\n", "t.msg:1: an entry before the group line", 0},
        {"", "t.msg:0: no group line", 0},
        {"group x\n1 a\n", "t.msg:1: bad group number 'x'", 0},
        {"group 1\n1 first\n1 second\n2 b\n", "t.msg:3: text id 1 appears twice", 2},
        {"group 1\nabc text\n2 b\n", "t.msg:2: expected a text id, found 'abc'", 1},
        {"group 1\n99999999999 x\n", "t.msg:2: expected a text id", 0},
        {"group 1\n1 a\ngroup 2\n2 b\n", "t.msg:3: a second group line", 2},
        {tooLong.c_str(), "t.msg:2: the entry is too long and was cut", 1},
        {"group 1\n\x01\x02\xff\xfe garbage\n", "t.msg:2: expected a text id", 0},
    };
    for (const Case& c : cases)
    {
        MessageLib lib;
        EXPECT_FALSE(lib.LoadText(c.text, "t.msg")) << c.text;
        const auto errors = lib.GetErrors();
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
        EXPECT_EQ(lib.Size(), static_cast<size_t>(c.entries)) << c.text;
    }
    MessageLib lib;
    lib.LoadText("group 1\n1 first\n1 second\n", "t.msg");
    AString text;
    lib.GetText(1, 1, text);
    EXPECT_EQ(text, "first"); // a repeated id keeps the first text
}

TEST(MessageLib, LoadsDirectoryInNameOrderLaterFilesReplace)
{
    TempDir dir;
    dir.Write("a.msg", "group 4 Records\n10 from a\n11 only a\n");
    dir.Write("b.msg", "group 4\n10 from b\n");
    dir.Write("ignored.txt", "group 9\n1 not a table\n");
    MessageLib lib(dir.Path());
    EXPECT_TRUE(lib.GetErrors().empty());
    AString text;
    ASSERT_TRUE(lib.GetText(4, 10, text));
    EXPECT_EQ(text, "from b");
    EXPECT_TRUE(lib.GetText(4, 11, text));
    EXPECT_FALSE(lib.HasGroup(9));
    EXPECT_EQ(lib.GetGroupName(4), "Records");
    EXPECT_TRUE(lib.IsFound());
    EXPECT_TRUE(lib.MissingMessageLibrary().empty());
}

TEST(MessageLib, MissingDirectoryIsReported)
{
    MessageLib lib;
    EXPECT_FALSE(lib.LoadDirectory("/nonexistent/messages"));
    EXPECT_FALSE(lib.IsFound());
    EXPECT_EQ(lib.MissingMessageLibrary(), "No message tables found in '/nonexistent/messages'.");
    EXPECT_FALSE(lib.GetErrors().empty());
    EXPECT_FALSE(lib.LoadFile("/nonexistent/messages/x.msg"));
}

TEST(MessageLib, ShippedTablesLoadCleanly)
{
    MessageLib lib(QX_DATA_DIR "/messages");
    EXPECT_TRUE(lib.IsFound());
    EXPECT_TRUE(lib.GetErrors().empty()) << lib.GetErrors().front();
}

TEST(MessageLib, DefaultDirectoryCanBeSetAtRunTime)
{
    TempDir dir;
    dir.Write("t.msg", "group 900 Test\n1 Hello %1\n");
    MessageLib::SetDefaultDirectory(dir.Path());
    EXPECT_EQ(MessageLib::GetDefaultDirectory(), dir.Path());
    OrvaneMessage m(kInfoMessage, 900, 1, 0);
    m.AddArg("world", 0);
    EXPECT_EQ(m.GetFormattedMessageText(), "Hello world");

    MessageLib::SetDefaultDirectory("");
    EXPECT_FALSE(MessageLib::Default().HasGroup(900));
}

TEST(MessageLib, SharedLibraryPerDirectoryPair)
{
    TempDir first, second;
    first.Write("t.msg", "group 1\n1 first\n2 first\n");
    second.Write("t.msg", "group 1\n2 second\n");
    MessageLib* lib = MessageLib::GetMessageLib(first.Path(), second.Path());
    EXPECT_EQ(lib, MessageLib::GetMessageLib(first.Path(), second.Path()));
    AString text;
    lib->GetText(1, 1, text);
    EXPECT_EQ(text, "first");
    lib->GetText(1, 2, text);
    EXPECT_EQ(text, "second");
}

} // namespace
