#include "basekit/diag/DebugLog.h"

#include "basekit/sys/Environment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace
{

int g_Evaluations = 0;
int Counted(int v)
{
    ++g_Evaluations;
    return v;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

// Starts every test from the environment with the log variables hidden.
class DebugLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Env.Unset("BK_DEBUG_LOG").Unset("BK_DEBUG_LOG_FILE");
        diag::DebugLog::LoadEnvironment();
        diag::DebugLog::AttachStream(nullptr);
    }
    void TearDown() override { diag::DebugLog::LoadEnvironment(); }
    sys::EnvironmentOverride m_Env;
};

TEST_F(DebugLogTest, OffByDefaultWritesNothingAndSkipsArguments)
{
    g_Evaluations = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    DEBUG_LOG("Mesh", 1, "value %d", Counted(1));
    diag::DebugLog::Write("Mesh", 1, "value %d", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_Evaluations, 0);
    EXPECT_FALSE(diag::DebugLog::IsEnabled("Mesh", 1));
}

TEST_F(DebugLogTest, AttachedStreamGetsLinesOfEnabledCategoriesAndLevels)
{
    std::ostringstream out;
    {
        diag::DebugLogScope scope(out, "mesh:2, Solver, Port*:1, PortX:0");
        g_Evaluations = 0;
        DEBUG_LOG("Mesh", 1, "refined %d of %s", Counted(12), AString("box"));
        DEBUG_LOG("Mesh", 2, "pass %.1f\n", 2.0);
        DEBUG_LOG("Mesh", 3, "too detailed %d", Counted(3));
        DEBUG_LOG("Solver", 99, "any level");
        DEBUG_LOG("Port1", 1, "port");
        DEBUG_LOG("PortX", 1, "off by the later entry");
        DEBUG_LOG("Other", 1, "not configured");
        EXPECT_EQ(g_Evaluations, 1);
        EXPECT_EQ(diag::DebugLog::GetLevel("MESH"), 2);
        EXPECT_EQ(diag::DebugLog::GetLevel("Other"), 0);
    }
    const std::vector<std::string> expected = {"[Mesh:1] refined 12 of box", "[Mesh:2] pass 2.0",
                                               "[Solver:99] any level", "[Port1:1] port"};
    EXPECT_EQ(Lines(out.str()), expected);
    // The scope restored the previous (empty) configuration.
    EXPECT_FALSE(diag::DebugLog::IsEnabled("Solver", 1));
}

TEST_F(DebugLogTest, EnvironmentTurnsItOnAndNamesTheFile)
{
    const std::string path = testing::TempDir() + "bk_debuglog_test.txt";
    std::remove(path.c_str());
    {
        sys::EnvironmentOverride env;
        env.Set("BK_DEBUG_LOG", "Alpha:3,Beta").Set("BK_DEBUG_LOG_FILE", path);
        diag::DebugLog::LoadEnvironment();
        DEBUG_LOG("Alpha", 3, "a%d", 3);
        DEBUG_LOG("Alpha", 4, "a%d", 4);
        DEBUG_LOG("beta", 7, "b");
        DEBUG_LOG("Gamma", 1, "g");
    }
    diag::DebugLog::LoadEnvironment(); // closes the file
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(Lines(text.str()), (std::vector<std::string>{"[Alpha:3] a3", "[beta:7] b"}));
    std::remove(path.c_str());
}

TEST_F(DebugLogTest, MalformedConfigurationKeepsTheGoodEntries)
{
    EXPECT_FALSE(diag::DebugLog::Configure("A:x, :2, B:-1, C:2"));
    EXPECT_EQ(diag::DebugLog::GetLevel("A"), 0);
    EXPECT_EQ(diag::DebugLog::GetLevel("B"), 0);
    EXPECT_EQ(diag::DebugLog::GetLevel("C"), 2);
    diag::DebugLog::SetLevel("C", 0);
    EXPECT_EQ(diag::DebugLog::GetLevel("C"), 0);
    EXPECT_TRUE(diag::DebugLog::Configure(""));
}

TEST_F(DebugLogTest, LinesFromManyThreadsStayWhole)
{
    std::ostringstream out;
    diag::DebugLogScope scope(out, "T*");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 200; ++i)
                {
                    DEBUG_LOG(AString::Fmt("T%d", t), 1, "%s", std::string(50, static_cast<char>('a' + t)));
                }
            });
    }
    for (std::thread& th : threads)
    {
        th.join();
    }
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 800u);
    for (const std::string& line : lines)
    {
        ASSERT_EQ(line.size(), 7u + 50u) << line;
        const char c = line[7];
        EXPECT_EQ(line, "[T" + std::to_string(c - 'a') + ":1] " + std::string(50, c));
    }
}

} // namespace
