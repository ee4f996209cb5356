// Child programs: the completion table for programs that end well, fail, are missing, are killed
// or overrun their time; a stop ends the whole process group; folder, output file and priority.
#include "enginebase/CChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{

namespace fs = std::filesystem;

// Alive and not a zombie.
bool ProcessRuns(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class ChildProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("qx_child_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    CChildProcess::Options InDir() const
    {
        CChildProcess::Options o;
        o.workingDirectory = dir.string();
        o.priorityClass = CChildProcess::kNormalClass;
        return o;
    }

    fs::path dir;
};

} // namespace

TEST_F(ChildProcessTest, CompletionTable)
{
    struct Case
    {
        const char* what;
        std::vector<AString> argv;
        int timeoutMs;
        CChildProcess::ProcessCompletionCode expected;
        int exitCode;
    };
    const Case cases[] = {
        {"exit 0", {"/bin/sh", "-c", "exit 0"}, 0, CChildProcess::kCompleted, 0},
        {"exit 3", {"/bin/sh", "-c", "exit 3"}, 0, CChildProcess::kProgramError, 3},
        {"not found", {"/nonexistent/qx-solver", "-batch"}, 0, CChildProcess::kNotStarted, -1},
        {"not executable", {"/dev/null"}, 0, CChildProcess::kNotStarted, -1},
        {"no program", {}, 0, CChildProcess::kNotStarted, -1},
        {"killed", {"/bin/sh", "-c", "kill -9 $$"}, 0, CChildProcess::kExitCodeUnavailable, 9},
        {"time limit", {"/bin/sleep", "30"}, 150, CChildProcess::kExitCodeUnavailable, -1},
        // No shell between the engine and its program: the text arrives as one argument.
        {"no shell", {"/bin/echo", "a; exit 5"}, 0, CChildProcess::kCompleted, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CChildProcess child;
        CChildProcess::Options options = InDir();
        options.timeout = std::chrono::milliseconds(c.timeoutMs);
        int exitCode = 99;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(child.Run(c.argv, options, {}, exitCode), c.expected);
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(child.TimedOut(), c.timeoutMs > 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

TEST_F(ChildProcessTest, StopEndsTheWholeGroup)
{
    const fs::path pidFile = dir / "grandchild.pid";
    CChildProcess child;
    std::atomic<bool> stop{false};
    int exitCode = 0;
    std::thread runner(
        [&]
        {
            // The program starts a second process in its group and waits for it.
            EXPECT_EQ(child.Run(
                          {"/bin/sh", "-c", "sleep 60 & echo $! > grandchild.pid; wait"}, InDir(),
                          [&] { return stop.load(); }, exitCode),
                      CChildProcess::kStopped);
        });
    long grandchild = 0;
    for (int i = 0; i < 500 && grandchild == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(pidFile);
        in >> grandchild;
    }
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(ProcessRuns(grandchild));
    stop = true;
    runner.join();
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i)
    {
        gone = !ProcessRuns(grandchild);
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);

    // RequestStop from another thread does the same.
    CChildProcess other;
    std::thread stopper(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            other.RequestStop();
        });
    EXPECT_EQ(other.Run({"/bin/sleep", "30"}, InDir(), {}, exitCode), CChildProcess::kStopped);
    stopper.join();
}

TEST_F(ChildProcessTest, FolderOutputAndPriority)
{
    CChildProcess child;
    CChildProcess::Options options = InDir();
    options.outputPath = (dir / "solver.log").string();
    options.priorityClass = CChildProcess::kBelowNormalClass;
    int exitCode = -1;
    ASSERT_EQ(child.Run({"/bin/sh", "-c", "pwd; cut -d' ' -f19 /proc/self/stat"}, options, {}, exitCode),
              CChildProcess::kCompleted);
    std::ifstream log(dir / "solver.log");
    std::string cwd, nice;
    std::getline(log, cwd);
    std::getline(log, nice);
    EXPECT_EQ(fs::canonical(cwd), fs::canonical(dir));
    EXPECT_GE(std::stoi(nice), 10); // at least the class's nice value (more when the engine runs niced)

    options.outputPath = (dir / "missing" / "solver.log").string();
    EXPECT_EQ(child.Run({"/bin/true"}, options, {}, exitCode), CChildProcess::kOutputHandlerFailed);

    struct Level
    {
        int level;
        int priorityClass;
        int nice;
    };
    for (const Level l : {Level{-2, 64, 19}, Level{-1, 16384, 10}, Level{0, 32, 0}, Level{1, 32768, -5},
                          Level{2, 128, -10}, Level{7, 32, 0}})
    {
        EXPECT_EQ(CChildProcess::PriorityClassForLevel(l.level), l.priorityClass) << l.level;
        EXPECT_EQ(CChildProcess::NiceValueForClass(l.priorityClass), l.nice) << l.level;
    }
}
