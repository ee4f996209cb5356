// The engine program end to end: a desktop starts it through object creation, asks whether it is
// alive, runs starts against the check loop and follows their progress, aborts one, pauses and
// continues one and stops one cleanly; the program ends when the desktop lets go.
#include "EngineApp/CQuexComEngineApp.h"
#include "IdlFiles/IQuexFileXferCBInterfaceConformance.h"
#include "IdlFiles/IQuexProgressCBInterfaceConformance.h"
#include "IdlFiles/IQuexSolutionCBInterfaceConformance.h"
#include "IdlFiles/QuexComInterfaces.h"

#include "OrvaneCOM/QuexProxyStubFactory.h"
#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMConfigurationManager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{

template <template <class, class> class Stub, template <class> class Recorder>
class Served : public Recorder<Stub<OrvaneCOMMultiThreadModel, Served<Stub, Recorder>>>
{
};

// The desktop's progress callback: records what the engine reports.
class Progress : public Served<QuexProgressCBInterfaceStub, QuexProgressCBInterfaceRecorder>
{
public:
    int SetProgress(double percent) override
    {
        std::lock_guard lock(mutex);
        progress.push_back(percent);
        cond.notify_all();
        return 0;
    }
    int SetMajorMessage(const AString& text) override
    {
        std::lock_guard lock(mutex);
        major.push_back(text);
        return 0;
    }
    int SetMinorMessage(const AString& text) override
    {
        std::lock_guard lock(mutex);
        minor.push_back(text);
        return 0;
    }
    int SendOrvaneMessage(const AString& packed) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(packed);
        return 0;
    }
    int SimulationDone(int status) override
    {
        std::lock_guard lock(mutex);
        done.push_back(status);
        cond.notify_all();
        return 0;
    }

    // Waits until the run reported its end (or the limit passed).
    bool WaitDone(size_t count)
    {
        std::unique_lock lock(mutex);
        return cond.wait_for(lock, std::chrono::seconds(20), [&] { return done.size() >= count; });
    }
    bool WaitProgress(size_t count)
    {
        std::unique_lock lock(mutex);
        return cond.wait_for(lock, std::chrono::seconds(20), [&] { return progress.size() >= count; });
    }
    size_t ProgressCount()
    {
        std::lock_guard lock(mutex);
        return progress.size();
    }
    void Clear()
    {
        std::lock_guard lock(mutex);
        progress.clear();
        major.clear();
        minor.clear();
        messages.clear();
        done.clear();
    }

    std::mutex mutex;
    std::condition_variable cond;
    std::vector<double> progress;
    std::vector<AString> major, minor, messages;
    std::vector<int> done;
};
using Solution = Served<QuexSolutionCBInterfaceStub, QuexSolutionCBInterfaceRecorder>;
using FileXfer = Served<QuexFileXferCBInterfaceStub, QuexFileXferCBInterfaceRecorder>;

class EngineProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temp = std::filesystem::temp_directory_path() / ("qx_engine_" + std::to_string(::getpid()));
        std::filesystem::create_directories(temp);
        ::setenv(CQuexComEngineApp::kLoopSetting, CQuexComEngineApp::kProgressLoop, 1);
        ::setenv("QX_ENGINE_TEST_LOOP_STEPS", "50", 1);
        ::setenv("QX_ENGINE_TEST_LOOP_STEP_MS", "10", 1);
        ::setenv("QX_TEMP_DIR", temp.c_str(), 1);
        QuexCom::RegisterQuexComInterfaces();
        auto* config = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetCOMConfigurationManager();
        auto settings = config->Get();
        settings.callTimeoutMs = 15000;
        settings.connectTimeoutMs = 15000;
        config->Set(settings);
        rpcbridge::EngineTable table;
        table.Add({CQuexComEngineApp::kProductName, CQuexComEngineApp::kVersion, QX_ENGINE_PROGRAM});
        OrvaneCOM::SetEngineTable(table);
        for (IOrvaneCOMUnknown* object :
             {static_cast<IOrvaneCOMUnknown*>(progress), static_cast<IOrvaneCOMUnknown*>(solution),
              static_cast<IOrvaneCOMUnknown*>(fileXfer)})
            object->AddRef();
        ASSERT_EQ(OrvaneCOM::CreateObject(progress, 2, QuexProxyStubFactory::kFactoryName, 100), 0);
        ASSERT_EQ(OrvaneCOM::CreateObject(solution, 1, QuexProxyStubFactory::kFactoryName, 100), 0);
        ASSERT_EQ(OrvaneCOM::CreateObject(fileXfer, 3, QuexProxyStubFactory::kFactoryName, 100), 0);
        IOrvaneCOMUnknown* created = nullptr;
        ASSERT_EQ(OrvaneCOM::CoCreateInstance(CQuexComEngineApp::kProductName, CQuexComEngineApp::kVersion,
                                              QuexComEngineProxyStubFactory::kFactoryName, 100, &created),
                  0);
        engine = dynamic_cast<QuexEngineProxy*>(created);
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override
    {
        if (engine)
        {
            EXPECT_EQ(OrvaneCOM::ReleaseInstance(engine), 0);
        }
        std::filesystem::remove_all(temp);
    }

    int Start(const AString& setup)
    {
        io::CBlock machines("MachineNames");
        return engine->StartSolve(-1, false, progress, solution, fileXfer, setup, "", "info", "v", "", false,
                                  false, false, 0, 0, 0, false, false, false, machines);
    }

    std::filesystem::path temp;
    Progress* progress = new Progress();
    Solution* solution = new Solution();
    FileXfer* fileXfer = new FileXfer();
    QuexEngineProxy* engine = nullptr;
};

} // namespace

TEST_F(EngineProgramTest, StartsSolvesStopsAndPauses)
{
    bool alive = false;
    ASSERT_EQ(engine->IsAlive(alive), 0);
    EXPECT_TRUE(alive);

    // A whole solve of the check loop: progress up to 100, then the status.
    ASSERT_EQ(Start("QuexDesign1"), 0);
    ASSERT_TRUE(progress->WaitDone(1));
    {
        std::lock_guard lock(progress->mutex);
        EXPECT_EQ(progress->done, std::vector<int>{0});
        ASSERT_FALSE(progress->progress.empty());
        EXPECT_DOUBLE_EQ(progress->progress.back(), 100.0);
        EXPECT_TRUE(std::is_sorted(progress->progress.begin(), progress->progress.end()));
        ASSERT_FALSE(progress->major.empty());
        EXPECT_EQ(progress->major.front(), AString("Starting simulation engine for setup: QuexDesign1"));
        EXPECT_EQ(progress->minor.back(), AString("Step 50 of 50"));
    }
    EXPECT_FALSE(std::filesystem::is_empty(temp)); // the loop's simulation folder, until it is released

    // Abort: "Processing abort." once, the solve ends early.
    progress->Clear();
    ASSERT_EQ(Start("QuexDesign2"), 0);
    ASSERT_TRUE(progress->WaitProgress(3));
    EXPECT_EQ(engine->Abort(0), 0);
    EXPECT_EQ(engine->Abort(0), 0);
    ASSERT_TRUE(progress->WaitDone(1));
    {
        std::lock_guard lock(progress->mutex);
        EXPECT_EQ(progress->done, std::vector<int>{0}); // an aborted solve reports 0
        EXPECT_EQ(std::count(progress->minor.begin(), progress->minor.end(), AString("Processing abort.")),
                  1);
        EXPECT_LT(progress->progress.back(), 100.0);
    }

    // Pause and continue, then a clean stop: the steps done stand (code 27).
    progress->Clear();
    ASSERT_EQ(Start("QuexDesign3"), 0);
    ASSERT_TRUE(progress->WaitProgress(2));
    EXPECT_EQ(engine->SendControlCode(8), 0); // returns once the loop holds
    const size_t atPause = progress->ProgressCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(progress->ProgressCount(), atPause + 1);
    EXPECT_EQ(engine->SendControlCode(7), 0);
    ASSERT_TRUE(progress->WaitProgress(atPause + 3));
    EXPECT_EQ(engine->StopCleanly(), 0);
    ASSERT_TRUE(progress->WaitDone(1));
    {
        std::lock_guard lock(progress->mutex);
        EXPECT_EQ(progress->done, std::vector<int>{27});
        EXPECT_LT(progress->progress.back(), 100.0);
    }

    // Letting go of the engine ends the program; the simulation folders go with the loops.
    EXPECT_EQ(OrvaneCOM::ReleaseInstance(engine), 0);
    engine = nullptr;
    bool empty = false;
    for (int i = 0; i < 500 && !empty; ++i)
    {
        empty = std::filesystem::is_empty(temp);
        if (!empty)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(empty);
}

TEST(EngineAppTest, Identity)
{
    EXPECT_EQ(CQuexComEngineApp::GetVersionedProductExeName(), AString("QUEXCOMENGINE14.0"));
    EXPECT_EQ(CQuexComEngineApp::GetRegistryKey(), AString("Orvane\\QUEXCOMENGINE\\14.0"));
    CQuexComEngineApp app;
    char name[] = "QuexComEngine";
    char arg[] = "-rpcmode";
    char* argv[] = {name, arg, nullptr};
    app.ProcessCommandLine(2, argv);
    EXPECT_FALSE(app.GetInstallationDir().empty());
    EXPECT_NE(app.GetInstallationDir().back(), '/');
    EXPECT_EQ(app.GetArguments(), std::vector<AString>{"-rpcmode"});
}
