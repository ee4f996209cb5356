// qxenginerun: drives the engine program end to end as the desktop would. It starts
// QuexComEngine (beside this program, or the path given) through the RPC layer's object
// creation, asks whether it is alive, runs one start against the frame's check loop (which only
// reports progress), stops it cleanly once it is under way, prints what the engine reported and
// lets it go. Exit code 0 when every step answered as expected.
#include "EngineApp/CQuexComEngineApp.h"
#include "IdlFiles/IQuexFileXferCBInterfaceConformance.h"
#include "IdlFiles/IQuexProgressCBInterfaceConformance.h"
#include "IdlFiles/IQuexSolutionCBInterfaceConformance.h"
#include "IdlFiles/QuexComInterfaces.h"

#include "OrvaneCOM/QuexProxyStubFactory.h"
#include "rpcbridge/OrvaneCOM.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace
{

template <template <class, class> class Stub, template <class> class Recorder>
class Served : public Recorder<Stub<OrvaneCOMMultiThreadModel, Served<Stub, Recorder>>>
{
};

class Progress : public Served<QuexProgressCBInterfaceStub, QuexProgressCBInterfaceRecorder>
{
public:
    int SetProgress(double percent) override
    {
        std::printf("qxenginerun: progress %.0f %%\n", percent);
        std::lock_guard lock(m_Mutex);
        m_Percent = percent;
        m_Cond.notify_all();
        return 0;
    }
    int SetMajorMessage(const AString& text) override
    {
        std::printf("qxenginerun: %s\n", text.c_str());
        return 0;
    }
    int SimulationDone(int status) override
    {
        std::printf("qxenginerun: simulation done, status %d\n", status);
        std::lock_guard lock(m_Mutex);
        m_Status = status;
        m_Done = true;
        m_Cond.notify_all();
        return 0;
    }
    bool WaitPercent(double percent)
    {
        std::unique_lock lock(m_Mutex);
        return m_Cond.wait_for(lock, std::chrono::seconds(30),
                               [&] { return m_Percent >= percent || m_Done; });
    }
    bool WaitDone(int& status)
    {
        std::unique_lock lock(m_Mutex);
        const bool done = m_Cond.wait_for(lock, std::chrono::seconds(30), [&] { return m_Done; });
        status = m_Status;
        return done;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    double m_Percent = 0.0;
    bool m_Done = false;
    int m_Status = -1;
};
using Solution = Served<QuexSolutionCBInterfaceStub, QuexSolutionCBInterfaceRecorder>;
using FileXfer = Served<QuexFileXferCBInterfaceStub, QuexFileXferCBInterfaceRecorder>;

int Fail(const char* what)
{
    std::fprintf(stderr, "qxenginerun: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string program =
        argc > 1 ? std::string(argv[1]) : (self.parent_path() / "QuexComEngine").string();
    ::setenv(CQuexComEngineApp::kLoopSetting, CQuexComEngineApp::kProgressLoop, 1);
    ::setenv("QX_ENGINE_TEST_LOOP_STEPS", "20", 1);
    ::setenv("QX_ENGINE_TEST_LOOP_STEP_MS", "25", 1);

    QuexCom::RegisterQuexComInterfaces();
    rpcbridge::EngineTable table;
    table.Add({CQuexComEngineApp::kProductName, CQuexComEngineApp::kVersion, program});
    OrvaneCOM::SetEngineTable(table);
    auto* progress = new Progress();
    auto* solution = new Solution();
    auto* fileXfer = new FileXfer();
    if (OrvaneCOM::CreateObject(progress, 2, QuexProxyStubFactory::kFactoryName, 100) != 0 ||
        OrvaneCOM::CreateObject(solution, 1, QuexProxyStubFactory::kFactoryName, 100) != 0 ||
        OrvaneCOM::CreateObject(fileXfer, 3, QuexProxyStubFactory::kFactoryName, 100) != 0)
        return Fail("the callbacks could not be served");

    IOrvaneCOMUnknown* created = nullptr;
    if (OrvaneCOM::CoCreateInstance(CQuexComEngineApp::kProductName, CQuexComEngineApp::kVersion,
                                    QuexComEngineProxyStubFactory::kFactoryName, 100, &created) != 0)
        return Fail("the engine program did not start");
    auto* engine = dynamic_cast<QuexEngineProxy*>(created);
    if (!engine)
        return Fail("the engine program serves no engine object");
    bool alive = false;
    if (engine->IsAlive(alive) != 0 || !alive)
        return Fail("the engine is not alive");
    std::printf("qxenginerun: engine alive\n");

    io::CBlock machines("MachineNames");
    if (engine->StartSolve(-1, false, progress, solution, fileXfer, "QuexDesign1", "", "info", "", "", false,
                           false, false, 0, 0, 0, false, false, false, machines) != 0)
        return Fail("the start was refused");
    if (!progress->WaitPercent(25.0))
        return Fail("no progress");
    if (engine->StopCleanly() != 0)
        return Fail("the clean stop was refused");
    int status = -1;
    if (!progress->WaitDone(status))
        return Fail("the solve did not end");
    if (OrvaneCOM::ReleaseInstance(engine) != 0)
        return Fail("the engine could not be let go");
    std::printf("qxenginerun: stopped cleanly, status %d\n", status);
    return status == 27 ? 0 : 1;
}
