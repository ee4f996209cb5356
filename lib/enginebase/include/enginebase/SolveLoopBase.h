#pragma once
// The base of every solve loop: the simulation folder, status and error text, the stop, clean
// stop and pause requests, the five events, error posting, the loop's message manager, progress
// and the child programs it runs. SolveLoopThread runs a loop through its hooks.
//
// Threads: the solve thread runs the hooks; the engine's RPC threads request stops and pauses
// and apply priorities; both may post messages (each to its own thread's manager).

#include "enginebase/CChildProcess.h"
#include "enginebase/EngineEvent.h"
#include "enginebase/SolverRequestChannel.h"

#include "basekit/msg/MessageManager.h"
#include "basekit/msg/ProgressMonitor.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SolveLoopBase : public IProgressMonitor
{
public:
    // Control codes the client sends a running loop.
    static constexpr int kControlContinue = 7;
    static constexpr int kControlPause = 8;
    static constexpr int kControlPauseForLink = 12;
    // Name of the simulation folder: temporary folder, prefix, machine, process ID.
    static constexpr const char* kSimDirFormat = "%s/%s_%s_%d.pjt";

    // setupName: the problem's name; solveLabel: the label of this solve; the three flags are the
    // derived loop's construction flags (the first: no distribution).
    SolveLoopBase(const AString& setupName, const AString& registryPath, const AString& solveLabel,
                  bool noDistribution = false, bool secondFlag = false, bool thirdFlag = false);
    // Ends a running child program; removes the simulation folder unless "PRESERVE_SOLVER_FILES".
    ~SolveLoopBase() override;
    SolveLoopBase(const SolveLoopBase&) = delete;
    SolveLoopBase& operator=(const SolveLoopBase&) = delete;

    // --- hooks the solve thread runs, in this order (false: failed)
    [[nodiscard]] virtual bool PreSolveCheck() { return true; }
    [[nodiscard]] virtual bool UnmarshalCallbacks() { return true; }
    [[nodiscard]] virtual bool Initialize() { return true; }
    // Makes the channel on which the loop's solver programs send their requests.
    [[nodiscard]] virtual bool CreateRequestChannel() { return m_Channel.Create(); }
    [[nodiscard]] virtual bool Solve() = 0;
    // Hands the final status to the client; false when the client did not take it.
    [[nodiscard]] virtual bool ReturnStatusToClient(int status) = 0;
    virtual void ReleaseCallbacks() {}
    // A loop that may serve further requests (a frequency point of a distributed solve).
    virtual bool IsReusable() const { return false; }

    // --- identity
    const AString& GetSetupName() const { return m_SetupName; }
    const AString& GetRegistryPath() const { return m_RegistryPath; }
    AString GetSolveLabel() const { return m_SolveLabel; }
    bool GetNoDistribution() const { return m_NoDistribution; }
    bool GetSecondFlag() const { return m_SecondFlag; }
    bool GetThirdFlag() const { return m_ThirdFlag; }

    // --- the simulation folder
    // The temporary folder (from "QX_TEMP_DIR", else the system's); the tests set their own.
    AString GetTempDir() const;
    void SetTempDir(const AString& directory);
    // Creates "<temp>/<prefix>_<host>_<pid>.pjt" (then "..._<n>" while the name is taken), new
    // and readable by the owner only. On failure posts kSimDirFailed with status kSimDirFailed.
    [[nodiscard]] bool CreateSimDir(const AString& prefix);
    AString GetSimDir() const;

    // --- status
    int GetStatus() const { return m_Status; }
    void SetStatus(int status) { m_Status = status; }
    AString GetErrorText() const;
    void SetErrorText(const AString& text);
    int GetProgramErrorCode() const { return m_ProgramErrorCode; }
    void ClearStatus();

    // --- stop, clean stop and pause
    // An abort: counts, sets the abort event, ends a running child program and a pause.
    void RequestAbort();
    void RequestCleanStop();
    // True once an abort was requested (the steps stop between them).
    bool IsStopRequested() const { return m_AbortCount.load() != 0; }
    bool IsCleanStopRequested() const { return m_CleanStopCount.load() != 0; }
    // Non-zero once a stop of the solve was requested: the abort count, else the clean-stop count.
    int GetStopCode() const;
    // A client control code: 7 releases a pause; 8 and 12 pause and wait until the loop
    // acknowledges at its next check point; any other code requests an abort, then pauses the same
    // way. The wait ends after waitLimit, at an abort, or when the loop no longer runs.
    void HandleControlCode(int code, std::chrono::milliseconds waitLimit = std::chrono::seconds(30));
    // Check point of the solve: acknowledges a pause and blocks until released or aborted.
    // False when the solve should stop.
    [[nodiscard]] bool CheckPause();
    bool IsPaused() const;

    // --- events
    EngineEvent& GetStartEvent() { return m_StartEvent; }
    EngineEvent& GetEndOfSolveEvent() { return m_EndOfSolveEvent; }
    EngineEvent& GetAbortEvent() { return m_AbortEvent; }
    EngineEvent& GetReleaseEvent() { return m_ReleaseEvent; }
    EngineEvent& GetDeliveryEvent() { return m_DeliveryEvent; }

    // --- end of a run
    // Set by the engine when the loop will not serve another request.
    void SetEndMark(bool end) { m_EndMark = end; }
    bool GetEndMark() const { return m_EndMark; }
    // Whether the run's end disposes of the loop: always, unless a reusable loop ended with
    // status 0, without a clean stop and without the end mark.
    bool ShouldDisposeAfterRun() const;
    // Removes the simulation folder (unless "PRESERVE_SOLVER_FILES") and marks the loop disposed.
    void Dispose();
    bool IsDisposed() const { return m_Disposed; }
    bool IsRunning() const { return m_Running; }
    void SetRunning(bool running) { m_Running = running; }

    // --- threads
    void SetSolveThreadId(std::thread::id id) { m_SolveThreadId = id; }
    std::thread::id GetSolveThreadId() const { return m_SolveThreadId; }
    void SetSolverThreadCount(int count) { m_SolverThreadCount = count < 1 ? 1 : count; }
    int GetSolverThreadCount() const { return m_SolverThreadCount; }

    // --- messages
    // The loop's manager: the current one on the solve thread; hands each message to
    // DeliverMessage, nothing once an abort was requested. Also keeps a copy.
    MessageManager& GetMessageManager() { return *m_MessageManager; }
    // Posts an error (kind 7) with the arguments to the calling thread's manager and records the
    // status; does nothing once an abort was requested.
    void PostSolveError(const MessageCode& code, int status, const std::vector<AString>& args = {});

    // --- progress (IProgressMonitor): handed on to the client's hooks unless suppressed.
    void SetTaskText(const AString& text) override;
    void SetStepText(const AString& text) override;
    void SetProgress(int percent) override;
    bool IsCancelled() override { return IsStopRequested(); }
    void SuppressProgress(bool suppress) { m_ProgressSuppressed = suppress; }

    // --- child programs
    // Stores the priority class for child programs and applies it at once to a running one.
    void SetSolvePriority(int level);
    int GetPriorityClass() const { return m_PriorityClass; }
    // Runs a program (argv[0] its path) in folder with the loop's priority, its output in
    // "<folder>/<name>.log"; true when it ended with exit code 0. Failures go through
    // HandleProgramResult; a stop of the loop ends the program. With a handler the program gets
    // the request channel (SolverRequestChannel) and its requests are served while it runs.
    [[nodiscard]] bool RunProgram(const AString& folder, const AString& progressText,
                                  const std::vector<AString>& argv, const AString& stepText,
                                  std::chrono::milliseconds timeout = std::chrono::milliseconds(0),
                                  CSolverControllerCBHandler* handler = nullptr);
    // Sends a control line to the running program (kEndProgram ends it); false without one.
    [[nodiscard]] bool SendSolverControl(int code, const AString& text);
    // Turns a child program's completion state into the solve's messages and status.
    void HandleProgramResult(const AString& program, int expectedCode, const AString& stepText, int kind,
                             int exitCode);

protected:
    // Client hooks of progress and messages (the product loop fills them).
    virtual void SendTaskTextToClient(const AString&) {}
    virtual void SendStepTextToClient(const AString&) {}
    virtual void SendProgressToClient(int) {}
    virtual void DeliverMessage(const OrvaneMessage&) {}

private:
    AString m_SetupName;
    AString m_RegistryPath;
    AString m_SolveLabel;
    bool m_NoDistribution;
    bool m_SecondFlag;
    bool m_ThirdFlag;

    mutable std::mutex m_Mutex;
    AString m_TempDir;
    AString m_SimDir;
    AString m_ErrorText;
    std::atomic<int> m_Status{0};
    std::atomic<int> m_ProgramErrorCode{0};
    std::atomic<int> m_AbortCount{0};
    std::atomic<int> m_CleanStopCount{0};
    std::atomic<bool> m_EndMark{false};
    std::atomic<bool> m_Disposed{false};
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_ProgressSuppressed{false};
    std::atomic<int> m_PriorityClass{CChildProcess::kIdleClass};
    std::atomic<int> m_SolverThreadCount{1};
    std::thread::id m_SolveThreadId;

    // Pause: requested by a control code, acknowledged at a check point.
    std::condition_variable m_PauseCond;
    bool m_PauseRequested = false;
    bool m_PauseAcknowledged = false;

    EngineEvent m_StartEvent{EngineEvent::kManualReset, true};
    EngineEvent m_EndOfSolveEvent{EngineEvent::kManualReset};
    EngineEvent m_AbortEvent{EngineEvent::kAutoReset};
    EngineEvent m_ReleaseEvent{EngineEvent::kManualReset};
    EngineEvent m_DeliveryEvent{EngineEvent::kManualReset};

    CChildProcess* m_RunningChild = nullptr; // guarded by m_Mutex
    SolverRequestChannel m_Channel;
    std::unique_ptr<MessageManager> m_MessageManager;
};
