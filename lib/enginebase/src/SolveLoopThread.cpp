#include "enginebase/SolveLoopThread.h"

#include "enginebase/EngineMessages.h"
#include "enginebase/SolveLoopStatus.h"

#include "basekit/diag/Assert.h"

#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::mutex& SolveLock()
{
    static std::mutex lock;
    return lock;
}

constexpr std::chrono::milliseconds kStartPoll{50};
} // namespace

SolveLoopThread::~SolveLoopThread()
{
    if (m_Thread.joinable())
    {
        Release(true);
        Join();
    }
}

bool SolveLoopThread::Create(std::shared_ptr<SolveLoopBase> loop, const Options& options)
{
    if (m_Thread.joinable() || !loop)
        return false;
    m_Loop = loop;
    m_Gate = std::make_shared<EngineEvent>();
    m_Finished = std::make_shared<std::atomic<bool>>(false);
    try
    {
        m_Thread = std::thread(&SolveLoopThread::Run, std::move(loop), options, m_Gate, m_Finished);
    }
    catch (const std::system_error&)
    {
        m_Loop.reset();
        return false;
    }
    return true;
}

void SolveLoopThread::Resume()
{
    if (m_Gate)
        m_Gate->Set();
}

void SolveLoopThread::Release(bool end)
{
    if (!m_Loop)
        return;
    if (end)
        m_Loop->SetEndMark(true);
    if (m_Gate && !m_Gate->IsSet())
    {
        m_Loop->RequestAbort(); // never resumed: it runs through without solving
        m_Gate->Set();
    }
    m_Loop->GetReleaseEvent().Set();
}

void SolveLoopThread::Join()
{
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
        m_Thread.join();
}

void SolveLoopThread::Run(std::shared_ptr<SolveLoopBase> loop, Options options,
                          std::shared_ptr<EngineEvent> gate, std::shared_ptr<std::atomic<bool>> finished)
{
    (void)gate->Wait(); // no limit: returns once resumed
    std::lock_guard solveLock(SolveLock());
    SolveLoopBase& l = *loop;
    l.SetSolveThreadId(std::this_thread::get_id());
    const int tid = static_cast<int>(syscall(SYS_gettid));
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid),
                      getpriority(PRIO_PROCESS, static_cast<id_t>(tid)) + options.niceIncrement);
    MessageManagerScope messages(l.GetMessageManager());
    l.SetRunning(true);
    l.GetEndOfSolveEvent().Reset();

    if (!l.PreSolveCheck())
        l.PostSolveError(enginemsg::kSolvePrepareFailed, solvestatus::kPrepareFailed);
    else if (!l.UnmarshalCallbacks())
        l.PostSolveError(enginemsg::kSolvePrepareFailed, solvestatus::kCallbacksFailed);
    else
    {
        // The start event lets a loop wait for its go (a domain solve's instruction).
        while (!l.GetStartEvent().Wait(kStartPoll) && !l.IsStopRequested())
        {
        }
        bool ok = !l.IsStopRequested() && l.Initialize();
        if (ok)
        {
            l.SetSolverThreadCount(options.solverThreadCount);
            if (!l.CreateRequestChannel())
            {
                l.PostSolveError(enginemsg::kRequestChannelFailed, solvestatus::kRequestChannelFailed);
                ok = false;
            }
        }
        if (ok)
        {
            l.SetProgress(0);
            ok = l.Solve();
        }
        if (l.IsStopRequested() && l.GetStatus() == solvestatus::kNone)
            l.SetStatus(solvestatus::kAborted);
        else if (!ok && l.GetStatus() == solvestatus::kNone)
            l.SetStatus(solvestatus::kFailed);
    }
    // A failed step whose message was suppressed by a stop still ends with a status.
    if (l.GetStatus() == solvestatus::kNone && l.IsStopRequested())
        l.SetStatus(solvestatus::kAborted);
    l.GetEndOfSolveEvent().Set();
    l.SetRunning(false);

    for (int attempt = 1; !l.ReturnStatusToClient(l.GetStatus()); ++attempt)
    {
        BK_ASSERT_MSG(false, "Failed ReturnStatusToClient");
        if (attempt >= options.returnStatusAttempts)
            break;
        std::this_thread::sleep_for(options.returnStatusRetry);
    }
    l.ReleaseCallbacks();
    (void)l.GetReleaseEvent().Wait(); // no limit: the engine releases every loop it started
    l.GetReleaseEvent().Reset();
    if (l.ShouldDisposeAfterRun())
        l.Dispose();
    *finished = true;
}
