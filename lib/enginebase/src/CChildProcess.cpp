#include "enginebase/CChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr std::chrono::milliseconds kPollInterval{10};

enum class ReapResult
{
    kRunning,
    kEnded,
    kLost, // the wait failed: the end cannot be known
};

// Waits for the child without blocking (status filled when it ended).
ReapResult Reap(pid_t pid, int& status)
{
    while (true)
    {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return ReapResult::kEnded;
        if (r == 0)
            return ReapResult::kRunning;
        if (errno != EINTR)
            return ReapResult::kLost;
    }
}
} // namespace

CChildProcess::~CChildProcess()
{
    if (m_Pid > 0)
        KillGroup(std::chrono::milliseconds(0));
}

int CChildProcess::PriorityClassForLevel(int level)
{
    switch (level)
    {
    case -2:
        return kIdleClass;
    case -1:
        return kBelowNormalClass;
    case 1:
        return kAboveNormalClass;
    case 2:
        return kHighClass;
    default:
        return kNormalClass;
    }
}

int CChildProcess::NiceValueForClass(int priorityClass)
{
    switch (priorityClass)
    {
    case kIdleClass:
        return 19;
    case kBelowNormalClass:
        return 10;
    case kAboveNormalClass:
        return -5;
    case kHighClass:
        return -10;
    default:
        return 0;
    }
}

void CChildProcess::ApplyPriorityClass(int priorityClass)
{
    const pid_t pid = m_Pid;
    if (pid > 0)
        (void)setpriority(PRIO_PGRP, static_cast<id_t>(pid),
                          NiceValueForClass(priorityClass)); // raising may be refused
}

void CChildProcess::KillGroup(std::chrono::milliseconds grace)
{
    const pid_t pid = m_Pid;
    if (pid <= 0)
        return;
    // The leader is not reaped yet, so its group identifier cannot have been reused.
    ::kill(-pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            ::kill(-pid, SIGKILL); // members that outlived the leader
            m_Pid = 0;
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    ::kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    m_Pid = 0;
}

CChildProcess::ProcessCompletionCode CChildProcess::Run(const std::vector<AString>& argv,
                                                        const Options& options,
                                                        const std::function<bool()>& stopQuery, int& exitCode)
{
    exitCode = -1;
    m_TimedOut = false;
    if (argv.empty() || argv[0].empty())
        return kNotStarted;
    if (m_StopRequested)
        return kStopped;

    // Everything the child needs is prepared before the fork: after it only system calls run.
    std::vector<char*> args;
    for (const AString& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const char* dir = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();
    const int nice = NiceValueForClass(options.priorityClass);
    int outFd = -1;
    if (!options.outputPath.empty())
    {
        outFd = ::open(options.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (outFd < 0)
            return kOutputHandlerFailed;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
    {
        if (outFd >= 0)
            ::close(outFd);
        return kCommunicationFailure;
    }

    const pid_t pid = fork();
    if (pid == 0)
    {
        int err = 0;
        if (setpgid(0, 0) != 0 || (dir && chdir(dir) != 0))
            err = errno;
        if (err == 0 && outFd >= 0 && (dup2(outFd, STDOUT_FILENO) < 0 || dup2(outFd, STDERR_FILENO) < 0))
            err = errno;
        for (const auto& [from, to] : options.inheritedDescriptors)
            if (err == 0 && dup2(from, to) < 0) // the copy is not close-on-exec
                err = errno;
        if (err == 0)
        {
            (void)setpriority(PRIO_PROCESS, 0, nice); // raising may be refused: the engine's priority stays
            execv(args[0], args.data());
            err = errno;
        }
        (void)!write(report[1], &err, sizeof err);
        _exit(127);
    }
    if (outFd >= 0)
        ::close(outFd);
    ::close(report[1]);
    if (pid < 0)
    {
        ::close(report[0]);
        return kNotStarted;
    }
    setpgid(pid, pid); // also from this side, so that a stop right away finds the group
    m_Pid = pid;

    // The report pipe closes on exec (nothing read) or carries the start's errno.
    int err = 0;
    ssize_t got;
    while ((got = read(report[0], &err, sizeof err)) < 0 && errno == EINTR)
    {
    }
    ::close(report[0]);
    int status = 0;
    if (got > 0)
    {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        m_Pid = 0;
        return kNotStarted;
    }

    const auto deadline = options.timeout.count() > 0 ? std::chrono::steady_clock::now() + options.timeout
                                                      : std::chrono::steady_clock::time_point::max();
    while (true)
    {
        const ReapResult reaped = Reap(pid, status);
        if (reaped == ReapResult::kLost)
        {
            m_Pid = 0;
            return kCommunicationFailure;
        }
        if (reaped == ReapResult::kEnded)
            break;
        if (m_StopRequested || (stopQuery && stopQuery()))
        {
            KillGroup(options.stopGrace);
            return kStopped;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            m_TimedOut = true;
            KillGroup(std::chrono::milliseconds(0));
            return kExitCodeUnavailable;
        }
        if (options.whileRunning)
            options.whileRunning();
        std::this_thread::sleep_for(kPollInterval);
    }
    m_Pid = 0;
    if (options.whileRunning)
        options.whileRunning(); // what the program wrote just before its end
    if (WIFEXITED(status))
    {
        exitCode = WEXITSTATUS(status);
        return exitCode == 0 ? kCompleted : kProgramError;
    }
    if (WIFSIGNALED(status))
        exitCode = WTERMSIG(status);
    return kExitCodeUnavailable;
}
