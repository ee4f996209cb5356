#pragma once
// A child program of a solve: started from an argument vector (never through a shell) in its
// own process group, in a working folder, at a priority, with its output in a file; waited for
// with a time limit and a stop query; a stop or a time-out ends the whole process group.

#include "basekit/AString.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <sys/types.h>
#include <utility>
#include <vector>

class CChildProcess
{
public:
    // Completion state of a child program.
    enum ProcessCompletionCode : int
    {
        kCompleted = 0,            // ended with exit code 0
        kNotStarted = 1,           // not found, not executable, or the start failed
        kCommunicationFailure = 2, // the start could not be followed (pipe or wait failed)
        kExitCodeUnavailable = 3,  // ended by a signal, or killed at its time limit
        kOutputHandlerFailed = 4,  // the output file could not be opened
        kStopped = 5,              // ended because a stop was requested
        kProgramError = 7,         // ended with a non-zero exit code
    };

    // Priority classes of child programs, by requested level (-2 .. 2).
    enum PriorityClass : int
    {
        kIdleClass = 64,
        kBelowNormalClass = 16384,
        kNormalClass = 32,
        kAboveNormalClass = 32768,
        kHighClass = 128,
    };

    struct Options
    {
        AString workingDirectory; // empty: the engine's own
        AString outputPath;       // standard output and error go there; empty: inherited
        int priorityClass = kIdleClass;
        std::chrono::milliseconds timeout{0}; // 0: no limit
        // Time a stopped group gets between the request to end and the kill.
        std::chrono::milliseconds stopGrace{2000};
        // Descriptors the program finds open: (descriptor here, number in the program). The
        // descriptors here must not use the numbers of the program's side.
        std::vector<std::pair<int, int>> inheritedDescriptors;
        // Called about every 10 ms while the program runs (e.g. to serve its requests).
        std::function<void()> whileRunning;
    };

    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Runs argv[0] (a path; no search, no shell) with argv and waits for its end. stopQuery (may
    // be empty) is asked about every 10 ms; true ends the process group. exitCode gets the
    // program's exit code (or the signal number for kExitCodeUnavailable, -1 when none).
    [[nodiscard]] ProcessCompletionCode Run(const std::vector<AString>& argv, const Options& options,
                                            const std::function<bool()>& stopQuery, int& exitCode);

    // From any thread: ends the running program's group (the Run in progress answers kStopped).
    void RequestStop() { m_StopRequested = true; }
    // From any thread: applies a priority class to the running program's group at once.
    void ApplyPriorityClass(int priorityClass);
    bool TimedOut() const { return m_TimedOut; }
    pid_t GetProcessGroup() const { return m_Pid; }

    // The priority class of a requested level: -2 idle, -1 below normal, 1 above normal, 2 high,
    // any other normal.
    static int PriorityClassForLevel(int level);
    // The nice value of a priority class (idle 19, below normal 10, normal 0, above normal -5,
    // high -10; others 0). Raising above normal needs the privilege; without it the program
    // keeps the engine's priority.
    static int NiceValueForClass(int priorityClass);

private:
    void KillGroup(std::chrono::milliseconds grace);

    std::atomic<pid_t> m_Pid{0};
    std::atomic<bool> m_StopRequested{false};
    bool m_TimedOut = false;
};
