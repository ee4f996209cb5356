#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "basekit/name/NameServer.h"

namespace
{

// A name server over a plain list, as the managers list their records' names.
class ListServer : public OrvaneNameServer
{
public:
    explicit ListServer(std::vector<AString> names = {}) : m_Names(std::move(names)) {}
    void GetAllNames(std::vector<AString>& names) const override
    {
        names.insert(names.end(), m_Names.begin(), m_Names.end());
    }
    std::vector<AString> m_Names;
};

// The rules the boundary managers set up.
void SetBoundaryRules(OrvaneNameServer& server)
{
    server.SetCharsToAllow(false, true, true, true, "~!@#$%^&*_+-={}[]|\\;<>.?/");
    server.SetMaxNameLength(60);
    server.AllowASCIICharsOnly();
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

TEST(NameServerTest, CompareNamesIsNaturalAndIgnoresCase)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"Port2", "Port10", -1},
        {"Port10", "Port9", 1},
        {"port1", "PORT1", 0},
        {"B1", "b2", -1},
        {"Port", "Port1", -1},
        {"a1b2", "a1b10", -1},
        {"a01", "a1", 1},
        {"a1", "a01", -1},
        {"x99y", "x100", -1},
        {"", "a", -1},
        {"", "", 0},
        {"Sweep", "sweep", 0},
        {"a_1", "a1", 1},
        {"99999999999999999999", "100000000000000000000", -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Sign(OrvaneNameServer::CompareNames(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(OrvaneNameServer::CompareNames(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
    // The set comparator is strict: names differing in case only are both kept, in a
    // fixed order.
    std::set<AString, OrvaneNameServerCompare> names{"Port10", "port2", "Port2", "Port1"};
    EXPECT_EQ(std::vector<AString>(names.begin(), names.end()),
              (std::vector<AString>{"Port1", "Port2", "port2", "Port10"}));
}

TEST(NameServerTest, GetUniqueNameTable)
{
    struct Case
    {
        std::vector<AString> used;
        const char* request;
        int indexMode;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "Port1", 1, "Port1"},                 // free names stay as they are
        {{"Port1", "Port2"}, "Port2", 1, "Port3"}, // trailing digits stripped, smallest free
        {{"Port1", "Port3"}, "port3", 1, "port2"}, // taken ignoring case; gaps are filled
        {{"Port1", "Port2"}, "Port", 1, "Port"},   // the bare stem is free
        {{"ConvergenceOV_"}, "ConvergenceOV_", 1, "ConvergenceOV_1"},
        {{"Box1", "Box1_"}, "Box1_", 1, "Box1_1"}, // digits inside the stem stay
        {{"Port1", "Port2"}, "Port1", 5, "Port5"}, // numbering starts at the index mode
        {{"Port1"}, "Port1", 0, "Port2"},          // ... but never below 1
        {{"A", "A1"}, "A", 1, "A2"},
        {{"x"}, "", 1, "1"}, // an empty request still gets a name
        {{"bounding_box"}, "bounding_box", 1, "bounding_box1"},
    };
    for (const Case& c : cases)
    {
        ListServer server(c.used);
        EXPECT_EQ(server.GetUniqueName(c.request, c.indexMode), c.expected) << c.request;
    }

    // Key words are never handed out, and a long stem is shortened to the limit.
    ListServer server({"background1"});
    server.AddKeyword("background");
    EXPECT_EQ(server.GetUniqueName("background"), "background2");
    server.SetMaxNameLength(6);
    server.m_Names = {"Sweep9"};
    EXPECT_EQ(server.GetUniqueName("Sweep9"), "Sweep1");
    server.m_Names = {"Sweep1", "Sweep2", "Sweep3", "Sweep4", "Sweep5",
                      "Sweep6", "Sweep7", "Sweep8", "Sweep9"};
    EXPECT_EQ(server.GetUniqueName("Sweep1"), "Swee10");
}

TEST(NameServerTest, ValidityWithBoundaryRules)
{
    ListServer server;
    SetBoundaryRules(server);
    server.AddKeyword("background");
    struct Case
    {
        AString name;
        bool valid;
    };
    const Case cases[] = {
        {"WavePort1", true},
        {"Port_1.a$b[2]", true},
        {"1stPort", true},
        {"", false},
        {"two words", false},
        {" lead", false},
        {"quote\"d", false},
        {"comma,", false},
        {"tab\t", false},
        {std::string(60, 'a'), true},
        {std::string(61, 'a'), false},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         false},
        {"BackGround", false},
    };
    for (const Case& c : cases)
    {
        AString reason;
        EXPECT_EQ(server.IsNameValid(c.name, reason), c.valid) << c.name;
        EXPECT_EQ(reason.empty(), c.valid) << c.name << ": " << reason;
    }
    // Without the ASCII rule, UTF-8 letters are accepted.
    OrvaneNameServer open;
    EXPECT_TRUE(open.IsNameValid("Gr\xC3\xBC\xC3\x9F"
                                 "e"));
    EXPECT_FALSE(open.IsNameValid("a.b"));
}

TEST(NameServerTest, CorrectInvalidName)
{
    ListServer server;
    SetBoundaryRules(server);
    server.AddKeyword("background");
    struct Case
    {
        AString in;
        const char* out;
    };
    const Case cases[] = {
        {"Fine_1", "Fine_1"},
        {"two words", "two_words"},
        {"  padded  ", "padded"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr__e"},
        {"", "_"},
        {"background", "background_1"},
        {std::string(70, 'z'), nullptr},
    };
    for (const Case& c : cases)
    {
        const AString out = server.CorrectInvalidName(c.in);
        EXPECT_TRUE(server.IsNameValid(out)) << out;
        if (c.out)
        {
            EXPECT_EQ(out, c.out);
        }
        else
        {
            EXPECT_EQ(out.size(), 60u);
        }
    }
}

TEST(NameServerTest, CachedAndLocalServers)
{
    OrvaneCachedNameServer cached;
    EXPECT_TRUE(cached.AddName("Part1"));
    EXPECT_FALSE(cached.AddName("PART1"));
    EXPECT_FALSE(cached.IsNameUnique("part1"));
    EXPECT_EQ(cached.GetUniqueName("part1"), "part2");
    EXPECT_EQ(cached.GetNumNames(), 1u); // GetUniqueName does not register
    EXPECT_TRUE(cached.RemoveName("part1"));
    EXPECT_TRUE(cached.IsNameUnique("Part1"));
    EXPECT_FALSE(cached.RemoveName("Part1"));

    LocalNameServer local({"PMLGroup1", "PMLGroup2"});
    EXPECT_EQ(local.GetUniqueName("PMLGroup"), "PMLGroup");
    EXPECT_EQ(local.GetUniqueName("PMLGroup1"), "PMLGroup3");

    AString base;
    int number = 0;
    struct ParseCase
    {
        const char* name;
        const char* base;
        int number;
    };
    for (const ParseCase& c : {ParseCase{"Box12", "Box", 12},
                               {"Box1_3", "Box1_", 3},
                               {"Box", "Box", -1},
                               {"7", "", 7},
                               {"x99999999999", "x99999999999", -1}})
    {
        OrvaneNameServer::ParseName(c.name, base, number);
        EXPECT_EQ(base, c.base) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
    }
}
