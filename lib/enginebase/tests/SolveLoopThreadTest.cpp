// The solve thread with hooks that fail in turn, the status handed to the client (with retries),
// the disposal rule of a loop and its simulation folder, message routing by thread, holding back
// and the silence after an abort, pause and resume, and child programs run by the loop.
#include "enginebase/SolveLoopThread.h"
#include "enginebase/EngineMessages.h"
#include "enginebase/SolveLoopStatus.h"

#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

class TestLoop : public SolveLoopBase
{
public:
    explicit TestLoop(const AString& temp)
        : SolveLoopBase("QuexDesign1", "/qx/registry", "Setup1 : LastAdaptive")
    {
        SetTempDir(temp);
    }

    bool PreSolveCheck() override { return !failPreCheck; }
    bool UnmarshalCallbacks() override { return !failUnmarshal; }
    bool Initialize() override { return !failInitialize; }
    bool CreateRequestChannel() override { return !failChannel; }
    bool Solve() override
    {
        solveThread = std::this_thread::get_id();
        managerOnSolveThread = GetEngineMessageManager();
        if (!CreateSimDir("QuexDesign1"))
            return false;
        return body ? body(*this) : true;
    }
    bool ReturnStatusToClient(int status) override
    {
        statuses.push_back(status);
        return refuseStatus-- <= 0;
    }
    void ReleaseCallbacks() override { ++releases; }
    bool IsReusable() const override { return reusable; }

    void SendProgressToClient(int percent) override { progress.push_back(percent); }
    void SendStepTextToClient(const AString& text) override { steps.push_back(text); }
    void DeliverMessage(const OrvaneMessage& message) override { delivered.push_back(message); }

    bool failPreCheck = false, failUnmarshal = false, failInitialize = false, failChannel = false;
    bool reusable = false;
    int refuseStatus = 0;
    std::function<bool(TestLoop&)> body;
    std::thread::id solveThread;
    MessageManager* managerOnSolveThread = nullptr;
    std::vector<int> statuses;
    std::vector<int> progress;
    std::vector<AString> steps;
    std::vector<OrvaneMessage> delivered;
    int releases = 0;
};

class SolveLoopThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temp = fs::temp_directory_path() / ("qx_solveloop_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(temp);
        fs::create_directories(temp);
    }
    void TearDown() override { fs::remove_all(temp); }

    std::shared_ptr<TestLoop> NewLoop() { return std::make_shared<TestLoop>(AString(temp.string())); }

    // Runs the loop to its end on a solve thread and releases it.
    void RunToEnd(const std::shared_ptr<TestLoop>& loop, bool end = true)
    {
        SolveLoopThread thread;
        SolveLoopThread::Options options;
        options.returnStatusRetry = std::chrono::milliseconds(1);
        options.solverThreadCount = 3;
        ASSERT_TRUE(thread.Create(loop, options));
        EXPECT_FALSE(loop->IsRunning()); // suspended until resumed
        thread.Resume();
        ASSERT_TRUE(loop->GetEndOfSolveEvent().Wait(std::chrono::seconds(20)));
        thread.Release(end);
        thread.Join();
        EXPECT_TRUE(thread.IsFinished());
    }

    fs::path temp;
};

bool HasMessage(const std::vector<OrvaneMessage>& messages, const MessageCode& code)
{
    for (const OrvaneMessage& m : messages)
        if (m.GetGroup() == code.group && m.GetTextId() == code.textId && m.GetMessageId() == code.messageId)
            return true;
    return false;
}

} // namespace

TEST_F(SolveLoopThreadTest, HooksThatFailInTurn)
{
    struct Case
    {
        const char* what;
        std::function<void(TestLoop&)> arrange;
        int status;
        const MessageCode* message;
    };
    const Case cases[] = {
        {"all well", [](TestLoop&) {}, solvestatus::kNone, nullptr},
        {"pre-solve check", [](TestLoop& l) { l.failPreCheck = true; }, solvestatus::kPrepareFailed,
         &enginemsg::kSolvePrepareFailed},
        {"callbacks", [](TestLoop& l) { l.failUnmarshal = true; }, solvestatus::kCallbacksFailed,
         &enginemsg::kSolvePrepareFailed},
        {"initialize", [](TestLoop& l) { l.failInitialize = true; }, solvestatus::kFailed, nullptr},
        {"request channel", [](TestLoop& l) { l.failChannel = true; }, solvestatus::kRequestChannelFailed,
         &enginemsg::kRequestChannelFailed},
        {"solve without status", [](TestLoop& l) { l.body = [](TestLoop&) { return false; }; },
         solvestatus::kFailed, nullptr},
        {"solve with its own status",
         [](TestLoop& l)
         {
             l.body = [](TestLoop& loop)
             {
                 loop.SetStatus(solvestatus::kSimDirFailed);
                 return false;
             };
         },
         solvestatus::kSimDirFailed, nullptr},
        {"aborted while solving",
         [](TestLoop& l)
         {
             l.body = [](TestLoop& loop)
             {
                 loop.RequestAbort();
                 return false;
             };
         },
         solvestatus::kAborted, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto loop = NewLoop();
        c.arrange(*loop);
        RunToEnd(loop);
        EXPECT_EQ(loop->statuses, std::vector<int>{c.status});
        EXPECT_EQ(loop->releases, 1);
        if (c.message)
        {
            EXPECT_TRUE(HasMessage(loop->delivered, *c.message));
        }
        else
        {
            EXPECT_TRUE(loop->delivered.empty());
        }
        EXPECT_TRUE(loop->IsDisposed());
    }
}

TEST_F(SolveLoopThreadTest, StatusIsHandedOnUntilTheClientTakesIt)
{
    auto loop = NewLoop();
    loop->refuseStatus = 2;
    RunToEnd(loop);
    EXPECT_EQ(loop->statuses, (std::vector<int>{0, 0, 0}));

    auto deaf = NewLoop();
    deaf->refuseStatus = 1000;
    RunToEnd(deaf);
    EXPECT_EQ(deaf->statuses.size(), 30u); // a client that never answers does not hold the thread
}

TEST_F(SolveLoopThreadTest, DisposalOfTheLoopAndItsFolder)
{
    struct Case
    {
        bool reusable;
        bool fails;
        bool cleanStop;
        bool end;
        bool disposed;
    };
    const Case cases[] = {
        {false, false, false, false, true}, {true, false, false, false, false},
        {true, true, false, false, true},   {true, false, true, false, true},
        {true, false, false, true, true},   {false, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "reusable " << c.reusable << " fails " << c.fails << " clean stop "
                                        << c.cleanStop << " end " << c.end);
        auto loop = NewLoop();
        loop->reusable = c.reusable;
        loop->body = [&](TestLoop& l)
        {
            if (c.cleanStop)
                l.RequestCleanStop();
            return !c.fails;
        };
        RunToEnd(loop, c.end);
        EXPECT_EQ(loop->IsDisposed(), c.disposed);
        ASSERT_FALSE(loop->GetSimDir().empty());
        EXPECT_EQ(fs::exists(fs::path(loop->GetSimDir().c_str())), !c.disposed);
    }

    sys::EnvironmentOverride preserve("PRESERVE_SOLVER_FILES", "1");
    auto kept = NewLoop();
    RunToEnd(kept);
    EXPECT_TRUE(kept->IsDisposed());
    EXPECT_TRUE(fs::exists(fs::path(kept->GetSimDir().c_str())));
}

TEST_F(SolveLoopThreadTest, SimulationFolder)
{
    auto first = NewLoop();
    ASSERT_TRUE(first->CreateSimDir("QuexDesign1"));
    const AString dir = first->GetSimDir();
    EXPECT_EQ(dir.rfind(temp.string() + "/QuexDesign1_", 0), 0u);
    EXPECT_EQ(dir.substr(dir.size() - 4), AString(".pjt"));
    EXPECT_NE(dir.find("_" + std::to_string(::getpid()) + ".pjt"), AString::npos);
    struct stat st = {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The name is taken: the next loop gets a numbered one; a link in the way is never followed.
    auto second = NewLoop();
    ASSERT_TRUE(second->CreateSimDir("QuexDesign1"));
    EXPECT_EQ(second->GetSimDir(), dir + "_1");
    fs::create_symlink(temp, fs::path((dir + "_2").c_str()));
    auto third = NewLoop();
    ASSERT_TRUE(third->CreateSimDir("QuexDesign1"));
    EXPECT_EQ(third->GetSimDir(), dir + "_3");

    // A temporary "folder" that is a file: status 17 and the message naming it.
    const fs::path file = temp / "not_a_dir";
    std::ofstream(file) << "x";
    auto bad = std::make_shared<TestLoop>(AString(file.string()));
    MessageManager messages;
    MessageManagerScope scope(messages);
    EXPECT_FALSE(bad->CreateSimDir("QuexDesign1"));
    EXPECT_EQ(bad->GetStatus(), solvestatus::kSimDirFailed);
    ASSERT_EQ(messages.GetNumMessages(), 1);
    auto posted = messages.GetNextMessage();
    EXPECT_EQ(posted->GetTextId(), enginemsg::kSimDirFailed.textId);
    EXPECT_EQ(posted->GetArg(0), AString(file.string()));
    EXPECT_EQ(posted->GetKind(), enginemsg::kEngineMessageKind);
}

TEST_F(SolveLoopThreadTest, MessagesByThreadHoldingBackAndSilenceAfterAbort)
{
    MessageManager engineManager;
    MessageManagerScope scope(engineManager);
    auto loop = NewLoop();
    loop->body = [](TestLoop& l)
    {
        GetEngineMessageManager()->AddOrvaneMessage(kWarningMessage, 5, 1, 1, {"before"});
        {
            MessageQueueRestorer hold;
            GetEngineMessageManager()->AddOrvaneMessage(kWarningMessage, 5, 2, 2, {"held"});
            EXPECT_EQ(l.GetMessageManager().GetNumMessages(), 2);
        }
        GetEngineMessageManager()->AddOrvaneMessage(kWarningMessage, 5, 3, 3, {"after"});
        l.RequestAbort();
        l.PostSolveError(enginemsg::kProgramNotStarted, solvestatus::kProgramNotStarted, {"x"});
        GetEngineMessageManager()->AddOrvaneMessage(kErrorMessage, 5, 4, 4, {"silenced"});
        return true;
    };
    RunToEnd(loop);
    EXPECT_NE(loop->solveThread, std::this_thread::get_id());
    EXPECT_EQ(loop->managerOnSolveThread, &loop->GetMessageManager());
    EXPECT_EQ(GetEngineMessageManager(), &engineManager);
    ASSERT_EQ(loop->delivered.size(), 2u);
    EXPECT_EQ(loop->delivered[0].GetArg(0), AString("before"));
    EXPECT_EQ(loop->delivered[1].GetArg(0), AString("after"));
    EXPECT_EQ(loop->statuses, std::vector<int>{solvestatus::kAborted});
    EXPECT_EQ(engineManager.GetNumMessages(), 0);
}

TEST_F(SolveLoopThreadTest, PauseAndResume)
{
    auto loop = NewLoop();
    std::atomic<int> steps{0};
    loop->body = [&](TestLoop& l)
    {
        for (int i = 0; i < 200; ++i)
        {
            if (!l.CheckPause())
                return false;
            ++steps;
            l.SetProgress(i / 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    SolveLoopThread thread;
    ASSERT_TRUE(thread.Create(loop, {}));
    thread.Resume();
    while (steps < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loop->HandleControlCode(SolveLoopBase::kControlPause);
    EXPECT_TRUE(loop->IsPaused());
    const int atPause = steps;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(steps, atPause);
    loop->HandleControlCode(SolveLoopBase::kControlContinue);
    ASSERT_TRUE(loop->GetEndOfSolveEvent().Wait(std::chrono::seconds(20)));
    // The status goes to the client after the end-of-solve event: read it once the thread is done.
    thread.Release(true);
    thread.Join();
    EXPECT_EQ(steps, 200);
    EXPECT_EQ(loop->statuses, std::vector<int>{solvestatus::kNone});
    EXPECT_EQ(loop->progress.back(), 99);

    // Any other code stops the solve.
    auto stopped = NewLoop();
    stopped->body = loop->body;
    steps = 0;
    SolveLoopThread second;
    ASSERT_TRUE(second.Create(stopped, {}));
    second.Resume();
    while (steps < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopped->HandleControlCode(3);
    ASSERT_TRUE(stopped->GetEndOfSolveEvent().Wait(std::chrono::seconds(20)));
    second.Release(true);
    second.Join();
    EXPECT_LT(steps, 200);
    EXPECT_EQ(stopped->statuses, std::vector<int>{solvestatus::kAborted});
    // A pause of a loop that no longer runs does not wait.
    stopped->HandleControlCode(SolveLoopBase::kControlPause, std::chrono::seconds(60));
}

TEST_F(SolveLoopThreadTest, ChildProgramsOfTheLoop)
{
    struct Case
    {
        const char* what;
        std::vector<AString> argv;
        bool abort;
        int status;
        const MessageCode* message;
    };
    const Case cases[] = {
        {"ends well", {"/bin/true"}, false, solvestatus::kNone, nullptr},
        {"exit 3", {"/bin/sh", "-c", "exit 3"}, false, solvestatus::kFailed, &enginemsg::kSolveStepFailed},
        {"not found",
         {"/nonexistent/qxsolver"},
         false,
         solvestatus::kProgramNotStarted,
         &enginemsg::kProgramNotStarted},
        {"killed",
         {"/bin/sh", "-c", "kill -9 $$"},
         false,
         solvestatus::kFailed,
         &enginemsg::kProgramNoExitCode},
        {"stopped", {"/bin/sleep", "30"}, true, solvestatus::kAborted, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto loop = NewLoop();
        loop->body = [&](TestLoop& l)
        {
            l.SetSolvePriority(-1);
            std::thread stopper;
            if (c.abort)
                stopper = std::thread(
                    [&]
                    {
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        l.RequestAbort();
                    });
            const bool ok = l.RunProgram(l.GetSimDir(), "Running the solver", c.argv, "Solving");
            if (stopper.joinable())
                stopper.join();
            return ok;
        };
        RunToEnd(loop);
        EXPECT_EQ(loop->statuses, std::vector<int>{c.status});
        if (c.message)
        {
            EXPECT_TRUE(HasMessage(loop->delivered, *c.message));
        }
        EXPECT_EQ(loop->GetPriorityClass(), CChildProcess::kBelowNormalClass);
        EXPECT_EQ(loop->steps.front(), AString("Running the solver"));
    }
}
