#pragma once
// The solve's profiling: names the running task and, when it closes, reports the task with its
// elapsed time to the loop's profile (a sink of task and information texts), then times the next.

#include "basekit/AString.h"

#include <chrono>
#include <functional>

class ProfileHandler
{
public:
    using Sink = std::function<void(const AString& task, const AString& information)>;

    explicit ProfileHandler(Sink sink) : m_Sink(std::move(sink)) {}
    // Closes a running task.
    ~ProfileHandler() { CloseTask(); }
    ProfileHandler(const ProfileHandler&) = delete;
    ProfileHandler& operator=(const ProfileHandler&) = delete;

    // Closes the running task (if any) and starts timing the named one.
    void StartTask(const AString& name);
    // Reports the running task with "Elapsed time: <s> s"; nothing without one.
    void CloseTask();
    const AString& GetTaskName() const { return m_Task; }

private:
    Sink m_Sink;
    AString m_Task;
    std::chrono::steady_clock::time_point m_Start;
    bool m_Running = false;
};
