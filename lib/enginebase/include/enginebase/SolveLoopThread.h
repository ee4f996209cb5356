#pragma once
// The solve thread of a loop. Created suspended at below-normal priority and started by Resume,
// it runs the loop's hooks under the process-wide solve lock (the solves of one engine process
// run one after another), posts the failures of the preparing steps, hands the final status to
// the client (retrying), releases the callbacks, then waits for the engine to release the loop
// and disposes of it when the loop's rule says so.
//
// Status: a failed step without its own status gives kFailed; a solve that stopped on an abort
// without a status gives kAborted.

#include "enginebase/SolveLoopBase.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class SolveLoopThread
{
public:
    struct Options
    {
        int solverThreadCount = 1;
        // Between two attempts to hand the status to a client that did not take it.
        std::chrono::milliseconds returnStatusRetry{1000};
        int returnStatusAttempts = 30;
        // Nice value added to the thread (below normal).
        int niceIncrement = 2;
    };

    SolveLoopThread() = default;
    // Releases a loop still waiting (end mark set) and joins the thread.
    ~SolveLoopThread();
    SolveLoopThread(const SolveLoopThread&) = delete;
    SolveLoopThread& operator=(const SolveLoopThread&) = delete;

    // Creates the thread, suspended. False when there is already one or it cannot be made.
    [[nodiscard]] bool Create(std::shared_ptr<SolveLoopBase> loop, const Options& options);
    // Lets the created thread run.
    void Resume();
    // Sets the loop's end mark as asked and its release event (a thread never resumed is aborted
    // and runs through). Does not wait.
    void Release(bool end);
    // Waits for the thread's end (after Release).
    void Join();
    bool IsCreated() const { return m_Thread.joinable(); }
    // True once the thread has left the loop.
    bool IsFinished() const { return m_Finished && m_Finished->load(); }
    const std::shared_ptr<SolveLoopBase>& GetLoop() const { return m_Loop; }

private:
    static void Run(std::shared_ptr<SolveLoopBase> loop, Options options, std::shared_ptr<EngineEvent> gate,
                    std::shared_ptr<std::atomic<bool>> finished);

    std::shared_ptr<SolveLoopBase> m_Loop;
    std::shared_ptr<EngineEvent> m_Gate;
    std::shared_ptr<std::atomic<bool>> m_Finished;
    std::thread m_Thread;
};
