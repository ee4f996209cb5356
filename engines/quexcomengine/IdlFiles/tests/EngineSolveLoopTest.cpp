// A fake desktop drives the engine object over the loopback transport: every wire without a solve
// loop and with one, solve loops run on their threads and report through the callbacks, starts of
// a distributed frequency or transient share or a domain instruction reuse the idle loop, and a domain solve
// with an instruction waits for its continuation.
#include "IdlFiles/CQuexClientSolveLoop.h"
#include "IdlFiles/CQuexEngine.h"
#include "IdlFiles/IQuexFileXferCBInterfaceConformance.h"
#include "IdlFiles/IQuexProgressCBInterfaceConformance.h"
#include "IdlFiles/IQuexSolutionCBInterfaceConformance.h"
#include "IdlFiles/QuexComInterfaces.h"

#include "OrvaneCOM/QuexProxyStubFactory.h"
#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"
#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMConfigurationManager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{

template <template <class, class> class Stub, template <class> class Recorder>
class Served : public Recorder<Stub<OrvaneCOMMultiThreadModel, Served<Stub, Recorder>>>
{
};

class Progress : public Served<QuexProgressCBInterfaceStub, QuexProgressCBInterfaceRecorder>
{
public:
    int SimulationDone(int status) override
    {
        std::lock_guard lock(mutex);
        done.push_back(status);
        cond.notify_all();
        return 0;
    }
    int SendOrvaneMessage(const AString& packed) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(packed);
        cond.notify_all();
        return 0;
    }
    bool WaitMessages(size_t count)
    {
        std::unique_lock lock(mutex);
        return cond.wait_for(lock, std::chrono::seconds(20), [&] { return messages.size() >= count; });
    }
    bool WaitDone(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex);
        return cond.wait_for(lock, limit, [&] { return done.size() >= count; });
    }
    std::vector<int> Done()
    {
        std::lock_guard lock(mutex);
        return done;
    }
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<int> done;
    std::vector<AString> messages;
};
using Solution = Served<QuexSolutionCBInterfaceStub, QuexSolutionCBInterfaceRecorder>;
using FileXfer = Served<QuexFileXferCBInterfaceStub, QuexFileXferCBInterfaceRecorder>;

const char* const kInfo = "$begin 'DesignDataInfoBlk'\n$end 'DesignDataInfoBlk'\n";

class EngineSolveLoopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QuexCom::RegisterQuexComInterfaces();
        auto* config = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetCOMConfigurationManager();
        auto settings = config->Get();
        settings.callTimeoutMs = 15000;
        config->Set(settings);
        ASSERT_EQ(OrvaneCOM::ConnectLoopback(), 0);
    }

    void SetUp() override
    {
        temp = std::filesystem::temp_directory_path() /
               ("qx_engineloop_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(temp);
        env.Set("QX_TEMP_DIR", temp.string());
        for (IOrvaneCOMUnknown* o :
             {static_cast<IOrvaneCOMUnknown*>(&progress), static_cast<IOrvaneCOMUnknown*>(&solution),
              static_cast<IOrvaneCOMUnknown*>(&fileXfer)})
            o->AddRef(); // they live on the test's stack
        ASSERT_EQ(OrvaneCOM::CreateObject(&progress, 2, QuexProxyStubFactory::kFactoryName, 100), 0);
        ASSERT_EQ(OrvaneCOM::CreateObject(&solution, 1, QuexProxyStubFactory::kFactoryName, 100), 0);
        ASSERT_EQ(OrvaneCOM::CreateObject(&fileXfer, 3, QuexProxyStubFactory::kFactoryName, 100), 0);
    }

    void TearDown() override
    {
        CQuexEngine::SetSolveLoopFactory({});
        std::filesystem::remove_all(temp);
    }

    // Serves a new engine object and reaches it through a proxy over the loopback pair.
    void NewEngine(bool withLoops)
    {
        loops.clear();
        CQuexEngine::SetSolveLoopFactory(
            withLoops ? CQuexEngine::SolveLoopFactory(
                            [this](const CQuexEngine::SolveLoopRecord& record,
                                   const CQuexEngine::Callbacks& callbacks)
                            {
                                auto loop = std::make_shared<CQuexProgressSolveLoop>(record, callbacks, 3, 1);
                                loops.push_back(loop);
                                return loop;
                            })
                      : CQuexEngine::SolveLoopFactory());
        engine = new CQuexEngine();
        ASSERT_EQ(OrvaneCOM::CreateObject(engine, 1, QuexComEngineProxyStubFactory::kFactoryName, 100), 0);
        io::CBlock block("0");
        ASSERT_EQ(OrvaneCOM::MarshallInterfaceToBlock(engine, block), 0);
        IOrvaneCOMUnknown* unknown = nullptr;
        ASSERT_EQ(OrvaneCOM::UnMarshallBlockToInterface(block, &unknown), 0);
        proxy = dynamic_cast<IQuexEngine*>(unknown);
        ASSERT_NE(proxy, nullptr);
    }

    void ReleaseEngine()
    {
        EXPECT_EQ(OrvaneCOM::ReleaseInstance(dynamic_cast<IOrvaneCOMUnknown*>(proxy)), 0);
        for (int i = 0; i < 1000 && engine->GetRefCount() != 1; ++i)
            usleep(2000);
        EXPECT_GE(OrvaneCOM::ReleaseStubInstance(engine), 0); // ZUL_CLOSE when it was the last reference
    }

    // Waits until the engine recorded n calls (one-way calls arrive later).
    std::vector<CQuexEngine::RecordedCall> WaitCalls(size_t n)
    {
        for (int i = 0; i < 2000 && engine->GetCalls().size() < n; ++i)
            usleep(1000);
        return engine->GetCalls();
    }

    int StartSolve(const AString& setup)
    {
        io::CBlock machines("MachineNames");
        return proxy->StartSolve(0, false, &progress, &solution, &fileXfer, setup, "", kInfo, "v", "", false,
                                 false, false, 0, 0, 0, false, false, false, machines);
    }
    int StartFrequency(double frequency)
    {
        return proxy->StartDistributedFrequencySolve(0, "m1", "m2", kInfo, "loop", frequency, true, false,
                                                     false, &progress, &solution, &fileXfer, "QuexDesign1",
                                                     "v", "", 0, false, 1);
    }
    int StartTransient(int share)
    {
        return proxy->StartDistributedTransientSolve(0, "t1", kInfo, share, "share", true, &progress,
                                                     &solution, &fileXfer, "QuexDesign1", "t10", "v", "", 0,
                                                     "t14");
    }

    std::filesystem::path temp;
    sys::EnvironmentOverride env;
    Progress progress;
    Solution solution;
    FileXfer fileXfer;
    CQuexEngine* engine = nullptr;
    IQuexEngine* proxy = nullptr;
    std::vector<std::shared_ptr<SolveLoopBase>> loops;
};

} // namespace

TEST_F(EngineSolveLoopTest, EveryWireWithoutAndWithALoop)
{
    struct Wire
    {
        int wire;
        std::function<int(IQuexEngine&)> call;
        int withoutLoop; // two-way answers; one-way calls answer the send (0)
        int withLoop;
    };
    const std::vector<Wire> wires = {
        {3, [](IQuexEngine& e) { return e.SetPriority(-2); }, 1, 0},
        {4, [](IQuexEngine& e) { return e.StopCleanly(); }, 0, 0},
        {5,
         [](IQuexEngine& e)
         {
             bool alive = false;
             return e.IsAlive(alive) == 0 && alive ? 0 : 9;
         },
         0, 0},
        {6, [](IQuexEngine& e) { return e.SetRegistryPath("/qx/registry"); }, 0, 0},
        {7, [](IQuexEngine& e) { return e.SendControlCode(7); }, 0, 0},
        {9, [](IQuexEngine& e) { return e.ReleaseQfmWait(false); }, 0, 0},
        {10, [](IQuexEngine& e) { return e.SignalDomainTask(); }, 0, 0},
        {11, [](IQuexEngine& e) { return e.SignalDomainTasks(); }, 0, 0},
        {12, [](IQuexEngine& e) { return e.SetDomainStatus(1, 2); }, 0, 0},
        {13, [](IQuexEngine& e) { return e.ContinueDomainSolve("d"); }, 1, 0},
        {14, [](IQuexEngine& e) { return e.DomainDone(0); }, 0, 0},
        {16, [](IQuexEngine& e) { return e.PutResultData(1e9, "r", false); }, 0, 0},
        {17, [](IQuexEngine& e) { return e.SignalQfmSupport(); }, 0, 0},
        {19, [](IQuexEngine& e) { return e.ReleaseQfmWaitAll(true); }, 1, 0},
        {2, [](IQuexEngine& e) { return e.Abort(0); }, 1, 0},
    };
    for (bool withLoop : {false, true})
    {
        SCOPED_TRACE(withLoop ? "with a loop" : "without a loop");
        NewEngine(true);
        size_t calls = 0;
        if (withLoop)
        {
            ASSERT_EQ(StartSolve("QuexDesign1"), 0);
            ASSERT_TRUE(progress.WaitDone(1));
            calls = 1;
        }
        diag::AssertionCapture asserts; // the domain wires assert without a loop
        for (const Wire& w : wires)
            EXPECT_EQ(w.call(*proxy), withLoop ? w.withLoop : w.withoutLoop) << "wire " << w.wire;
        const auto recorded = WaitCalls(calls + wires.size());
        ASSERT_EQ(recorded.size(), calls + wires.size());
        std::vector<int> seen;
        for (size_t i = calls; i < recorded.size(); ++i)
            seen.push_back(recorded[i].wire);
        std::sort(seen.begin(), seen.end());
        std::vector<int> expected;
        for (const Wire& w : wires)
            expected.push_back(w.wire);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(engine->GetRegistryPath(), AString("/qx/registry"));
        if (withLoop)
        {
            EXPECT_EQ(engine->GetSolveLoopObject()->GetPriorityClass(), CChildProcess::kIdleClass);
            EXPECT_TRUE(engine->GetSolveLoopObject()->IsStopRequested()); // wire 2 reached the loop
            EXPECT_TRUE(engine->GetSolveLoopObject()->IsCleanStopRequested());
        }
        ReleaseEngine();
        progress.done.clear();
    }
}

TEST_F(EngineSolveLoopTest, StartsRunTheirLoopsAndDistributedSharesReuseIt)
{
    NewEngine(true);
    ASSERT_EQ(StartSolve("QuexDesignA"), 0);
    ASSERT_TRUE(progress.WaitDone(1));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_FALSE(loops[0]->GetSimDir().empty());

    // A frequency point: a new loop; the next point reuses it once it is idle.
    ASSERT_EQ(StartFrequency(1e9), 0);
    ASSERT_TRUE(progress.WaitDone(2));
    ASSERT_EQ(StartFrequency(2e9), 0);
    ASSERT_TRUE(progress.WaitDone(3));
    EXPECT_EQ(loops.size(), 2u);
    EXPECT_EQ(engine->GetSolveLoop().threadStarts, 2);
    EXPECT_EQ(engine->GetSolveLoopObject(), loops[1]);
    EXPECT_TRUE(std::filesystem::exists(loops[1]->GetSimDir().c_str())); // kept for the next point
    // The earlier loop went, and its folder with it.
    EXPECT_FALSE(std::filesystem::exists(loops[0]->GetSimDir().c_str()));

    // Transient shares do the same; a full solve then replaces the loop.
    ASSERT_EQ(StartTransient(1), 0);
    ASSERT_TRUE(progress.WaitDone(4));
    ASSERT_EQ(StartTransient(2), 0);
    ASSERT_TRUE(progress.WaitDone(5));
    EXPECT_EQ(loops.size(), 3u);
    ASSERT_EQ(StartSolve("QuexDesign2"), 0);
    ASSERT_TRUE(progress.WaitDone(6));
    EXPECT_EQ(loops.size(), 4u);
    EXPECT_EQ(progress.Done(), std::vector<int>(6, 0));
    ReleaseEngine();
    for (const auto& loop : loops)
        EXPECT_FALSE(std::filesystem::exists(loop->GetSimDir().c_str()));
}

TEST_F(EngineSolveLoopTest, DomainSolveWithAnInstructionWaitsForItsContinuation)
{
    NewEngine(true);
    ASSERT_EQ(proxy->StartDomainSolve(0, "domains", kInfo, "instruction", "engine", &progress, &solution,
                                      &fileXfer, "QuexDesign1", "v", "", 0),
              0);
    EXPECT_FALSE(progress.WaitDone(1, std::chrono::milliseconds(100)));
    ASSERT_EQ(proxy->ContinueDomainSolve("domains 2"), 0);
    ASSERT_TRUE(progress.WaitDone(1));
    EXPECT_EQ(progress.Done(), std::vector<int>{0});

    // The next instruction reuses the idle loop, and again waits for its continuation.
    ASSERT_EQ(proxy->StartDomainSolve(0, "domains", kInfo, "instruction 2", "engine", &progress, &solution,
                                      &fileXfer, "QuexDesign1", "v", "", 0),
              0);
    EXPECT_FALSE(progress.WaitDone(2, std::chrono::milliseconds(100)));
    ASSERT_EQ(proxy->ContinueDomainSolve("domains 3"), 0);
    ASSERT_TRUE(progress.WaitDone(2));
    EXPECT_EQ(loops.size(), 1u);
    AString instruction;
    EXPECT_TRUE(engine->GetSolveLoop().keys.Query(OrvaneCOM::ArgumentKey(3), instruction));
    EXPECT_EQ(instruction, AString("instruction 2"));
    ReleaseEngine();
}

TEST_F(EngineSolveLoopTest, WithoutAFactoryTheEngineOnlyRecords)
{
    NewEngine(false);
    ASSERT_EQ(StartSolve("QuexDesign1"), 0);
    EXPECT_FALSE(progress.WaitDone(1, std::chrono::milliseconds(100)));
    EXPECT_TRUE(engine->HasSolveLoop());
    EXPECT_EQ(engine->GetSolveLoopObject(), nullptr);
    ReleaseEngine();
}

TEST_F(EngineSolveLoopTest, MessagesFollowTheirThread)
{
    NewEngine(true);
    // A thread the engine did not start posts to the engine's manager; before the first start the
    // engine has no progress callback and sends nothing.
    std::thread([] { GetEngineMessageManager()->AddOrvaneMessage(kWarningMessage, 5, 1, 1, {"early"}); })
        .join();
    ASSERT_EQ(StartSolve("QuexDesign1"), 0);
    ASSERT_TRUE(progress.WaitDone(1));
    std::thread(
        [this]
        {
            EXPECT_EQ(GetEngineMessageManager(), &engine->GetMessageManager());
            GetEngineMessageManager()->AddOrvaneMessage(kWarningMessage, 5, 2, 2, {"engine"});
        })
        .join();
    ASSERT_TRUE(progress.WaitMessages(1));
    {
        std::lock_guard lock(progress.mutex);
        ASSERT_EQ(progress.messages.size(), 1u);
        OrvaneMessage message;
        ASSERT_TRUE(message.Unpack(progress.messages[0]));
        EXPECT_EQ(message.GetArg(0), AString("engine"));
    }
    ReleaseEngine();
    EXPECT_NE(GetEngineMessageManager(), nullptr); // the process default once the engine is gone
}

namespace
{
// A loop that brings a file from the desktop's folder and hands a copy back, through the RPC
// layer's file transfer over the connection of the run's file-transfer callback.
class FileLoop : public CQuexClientSolveLoop
{
public:
    FileLoop(const CQuexEngine::SolveLoopRecord& record, const CQuexEngine::Callbacks& callbacks,
             const AString& clientDir)
        : CQuexClientSolveLoop(record, callbacks, "QuexDesign1", "Files"), m_ClientDir(clientDir)
    {
    }
    bool Solve() override
    {
        return CreateSimDir("QuexDesign1") &&
               GetFileHandler().FetchFile(GetSimDir(), "design.data", m_ClientDir + "/design.data",
                                          "Retrieving %s", false, true, true) &&
               GetFileHandler().StoreFile(GetSimDir(), "design.data", m_ClientDir + "/back.data", "", false,
                                          false) &&
               // A file outside the folder the desktop allows is refused.
               !GetFileHandler().FetchFile(GetSimDir(), "x.data", "/etc/hostname", "", false, false, false);
    }

private:
    AString m_ClientDir;
};
} // namespace

TEST_F(EngineSolveLoopTest, FilesMoveThroughTheRunsFileTransferCallback)
{
    const auto client = temp / "client";
    std::filesystem::create_directories(client);
    const std::string data(200000, 'd');
    std::ofstream(client / "design.data", std::ios::binary) << data;
    fileXfer.SetFileAccessRoot(client.string()); // the desktop lets the engine reach this folder only
    NewEngine(false);
    CQuexEngine::SetSolveLoopFactory(
        [&](const CQuexEngine::SolveLoopRecord& record, const CQuexEngine::Callbacks& callbacks)
        { return std::make_shared<FileLoop>(record, callbacks, AString(client.string())); });
    ASSERT_EQ(StartSolve("QuexDesign1"), 0);
    ASSERT_TRUE(progress.WaitDone(1));
    EXPECT_EQ(progress.Done(), std::vector<int>{0});
    for (const AString& m : progress.messages)
        ADD_FAILURE() << m;
    std::ifstream back(client / "back.data", std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, data);
    fileXfer.SetFileAccessRoot("");
    ReleaseEngine();
}
