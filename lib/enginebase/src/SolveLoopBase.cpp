#include "enginebase/SolveLoopBase.h"

#include "enginebase/EngineMessages.h"
#include "enginebase/SolveLoopStatus.h"

#include "basekit/sys/Environment.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
constexpr const char* kPreserveSolverFiles = "PRESERVE_SOLVER_FILES";
constexpr const char* kTempDirSetting = "QX_TEMP_DIR";
constexpr int kMaxSimDirAttempts = 10000;

AString HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    // Only the characters a folder name takes safely.
    AString host;
    for (const char* p = name; *p; ++p)
        host += (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.') ? *p : '_';
    return host;
}

std::filesystem::path FsPath(const AString& path)
{
    return std::filesystem::path(static_cast<const std::string&>(path));
}
} // namespace

SolveLoopBase::SolveLoopBase(const AString& setupName, const AString& registryPath, const AString& solveLabel,
                             bool noDistribution, bool secondFlag, bool thirdFlag)
    : m_SetupName(setupName), m_RegistryPath(registryPath), m_SolveLabel(solveLabel),
      m_NoDistribution(noDistribution), m_SecondFlag(secondFlag), m_ThirdFlag(thirdFlag)
{
    m_MessageManager =
        std::make_unique<MessageManager>(std::make_unique<MessageManagerForwardStorageStrategy>(
            [this](const OrvaneMessage& message)
            {
                if (!IsStopRequested())
                    DeliverMessage(message);
            },
            true));
}

SolveLoopBase::~SolveLoopBase()
{
    {
        std::lock_guard lock(m_Mutex);
        if (m_RunningChild)
            m_RunningChild->RequestStop();
    }
    Dispose();
}

AString SolveLoopBase::GetTempDir() const
{
    std::lock_guard lock(m_Mutex);
    if (!m_TempDir.empty())
        return m_TempDir;
    if (auto dir = sys::GetEnv(kTempDirSetting); dir && !dir->empty())
        return *dir;
    std::error_code ec;
    const auto tmp = std::filesystem::temp_directory_path(ec);
    return ec ? AString("/tmp") : AString(tmp.string());
}

void SolveLoopBase::SetTempDir(const AString& directory)
{
    std::lock_guard lock(m_Mutex);
    m_TempDir = directory;
}

bool SolveLoopBase::CreateSimDir(const AString& prefix)
{
    const AString temp = GetTempDir();
    char base[4096];
    std::snprintf(base, sizeof base, kSimDirFormat, temp.c_str(), prefix.c_str(), HostName().c_str(),
                  static_cast<int>(getpid()));
    std::error_code ec;
    std::filesystem::create_directories(FsPath(temp), ec);
    AString name = base;
    for (int n = 1; n <= kMaxSimDirAttempts; ++n)
    {
        // Created exclusively: a folder (or link) that is already there is never taken over.
        if (::mkdir(name.c_str(), 0700) == 0)
        {
            std::lock_guard lock(m_Mutex);
            m_SimDir = name;
            return true;
        }
        if (errno != EEXIST)
            break;
        char numbered[4200];
        std::snprintf(numbered, sizeof numbered, "%s_%d", base, n);
        name = numbered;
    }
    PostSolveError(enginemsg::kSimDirFailed, solvestatus::kSimDirFailed, {temp});
    return false;
}

AString SolveLoopBase::GetSimDir() const
{
    std::lock_guard lock(m_Mutex);
    return m_SimDir;
}

AString SolveLoopBase::GetErrorText() const
{
    std::lock_guard lock(m_Mutex);
    return m_ErrorText;
}

void SolveLoopBase::SetErrorText(const AString& text)
{
    std::lock_guard lock(m_Mutex);
    m_ErrorText = text;
}

void SolveLoopBase::ClearStatus()
{
    m_Status = solvestatus::kNone;
    m_ProgramErrorCode = 0;
    SetErrorText("");
}

void SolveLoopBase::RequestAbort()
{
    ++m_AbortCount;
    m_AbortEvent.Set();
    std::lock_guard lock(m_Mutex);
    if (m_RunningChild)
    {
        (void)m_Channel.SendControl(SolverRequestChannel::kEndProgram, "abort"); // the group ends anyway
        m_RunningChild->RequestStop();
    }
    m_PauseRequested = false;
    m_PauseCond.notify_all();
}

bool SolveLoopBase::SendSolverControl(int code, const AString& text)
{
    std::lock_guard lock(m_Mutex);
    return m_RunningChild && m_Channel.SendControl(code, text);
}

void SolveLoopBase::RequestCleanStop()
{
    ++m_CleanStopCount;
}

int SolveLoopBase::GetStopCode() const
{
    const int abort = m_AbortCount.load();
    return abort != 0 ? abort : m_CleanStopCount.load();
}

void SolveLoopBase::HandleControlCode(int code, std::chrono::milliseconds waitLimit)
{
    if (code == kControlContinue)
    {
        std::lock_guard lock(m_Mutex);
        m_PauseRequested = false;
        m_PauseAcknowledged = false;
        m_PauseCond.notify_all();
        return;
    }
    if (code != kControlPause && code != kControlPauseForLink)
        RequestAbort();
    std::unique_lock lock(m_Mutex);
    if (IsStopRequested() || !m_Running)
        return; // nothing will acknowledge
    m_PauseRequested = true;
    m_PauseAcknowledged = false;
    m_PauseCond.notify_all();
    m_PauseCond.wait_for(lock, waitLimit,
                         [&] { return m_PauseAcknowledged || IsStopRequested() || !m_Running; });
}

bool SolveLoopBase::CheckPause()
{
    std::unique_lock lock(m_Mutex);
    if (m_PauseRequested && !IsStopRequested())
    {
        m_PauseAcknowledged = true;
        m_PauseCond.notify_all();
        m_PauseCond.wait(lock, [&] { return !m_PauseRequested || IsStopRequested(); });
    }
    return !IsStopRequested();
}

bool SolveLoopBase::IsPaused() const
{
    std::lock_guard lock(m_Mutex);
    return m_PauseRequested && m_PauseAcknowledged;
}

bool SolveLoopBase::ShouldDisposeAfterRun() const
{
    return !(IsReusable() && m_Status == solvestatus::kNone && !IsCleanStopRequested() && !m_EndMark);
}

void SolveLoopBase::Dispose()
{
    if (m_Disposed.exchange(true))
        return;
    const AString dir = GetSimDir();
    if (dir.empty() || sys::HasEnv(kPreserveSolverFiles))
        return;
    std::error_code ec;
    std::filesystem::remove_all(FsPath(dir), ec);
}

void SolveLoopBase::PostSolveError(const MessageCode& code, int status, const std::vector<AString>& args)
{
    if (IsStopRequested())
        return;
    m_Status = status;
    OrvaneMessage message(kErrorMessage, code, enginemsg::kEngineMessageKind);
    for (const AString& a : args)
        message.AppendArg(a);
    GetEngineMessageManager()->AddOrvaneMessage(message);
}

void SolveLoopBase::SetTaskText(const AString& text)
{
    if (!m_ProgressSuppressed)
        SendTaskTextToClient(text);
}

void SolveLoopBase::SetStepText(const AString& text)
{
    if (!m_ProgressSuppressed)
        SendStepTextToClient(text);
}

void SolveLoopBase::SetProgress(int percent)
{
    if (!m_ProgressSuppressed)
        SendProgressToClient(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
}

void SolveLoopBase::SetSolvePriority(int level)
{
    m_PriorityClass = CChildProcess::PriorityClassForLevel(level);
    std::lock_guard lock(m_Mutex);
    if (m_RunningChild)
        m_RunningChild->ApplyPriorityClass(m_PriorityClass);
}

bool SolveLoopBase::RunProgram(const AString& folder, const AString& progressText,
                               const std::vector<AString>& argv, const AString& stepText,
                               std::chrono::milliseconds timeout, CSolverControllerCBHandler* handler)
{
    if (!progressText.empty())
        SetStepText(progressText);
    const AString program = argv.empty() ? AString() : argv[0];
    CChildProcess child;
    CChildProcess::Options options;
    options.workingDirectory = folder;
    options.priorityClass = m_PriorityClass;
    options.timeout = timeout;
    if (!folder.empty() && !program.empty())
        options.outputPath = folder + "/" + AString(FsPath(program).filename().string()) + ".log";
    {
        std::lock_guard lock(m_Mutex);
        m_RunningChild = &child;
    }
    std::vector<AString> args = argv;
    if (handler && m_Channel.IsOpen())
    {
        for (const AString& a : SolverRequestChannel::ProgramArguments())
            args.push_back(a);
        options.inheritedDescriptors = m_Channel.ProgramDescriptors();
        options.whileRunning = [this, handler] { (void)m_Channel.Serve(*handler); };
    }
    int exitCode = -1;
    const CChildProcess::ProcessCompletionCode result =
        IsStopRequested() ? CChildProcess::kStopped : child.Run(args, options, {}, exitCode);
    {
        std::lock_guard lock(m_Mutex);
        m_RunningChild = nullptr;
    }
    if (result == CChildProcess::kCompleted)
        return true;
    HandleProgramResult(program, 0, stepText, result, exitCode);
    if (m_Status == solvestatus::kNone) // a failed program never leaves the solve looking well
        m_Status = IsStopRequested() ? solvestatus::kAborted : solvestatus::kFailed;
    return false;
}

void SolveLoopBase::HandleProgramResult(const AString& program, int expectedCode, const AString& stepText,
                                        int kind, int exitCode)
{
    switch (kind)
    {
    case CChildProcess::kNotStarted:
        if (exitCode > 0)
            PostSolveError(enginemsg::kProgramStartCode, solvestatus::kProgramNotStarted,
                           {program, AString(std::to_string(exitCode))});
        else
            PostSolveError(enginemsg::kProgramNotStarted, solvestatus::kProgramNotStarted, {program});
        break;
    case CChildProcess::kCommunicationFailure:
        if (expectedCode != m_ProgramErrorCode)
            PostSolveError(enginemsg::kProgramExitCode, solvestatus::kProgramExitCode, {program});
        break;
    case CChildProcess::kExitCodeUnavailable:
        PostSolveError(enginemsg::kProgramNoExitCode, solvestatus::kFailed, {program});
        break;
    case CChildProcess::kOutputHandlerFailed:
        if (expectedCode != exitCode)
            PostSolveError(enginemsg::kSolveStepFailed, solvestatus::kFailed, {stepText, program});
        break;
    case CChildProcess::kStopped:
        m_Status = solvestatus::kAborted;
        m_ProgramErrorCode = 0;
        break;
    case CChildProcess::kProgramError:
        m_ProgramErrorCode = exitCode;
        if (exitCode != 0 && exitCode != expectedCode)
            PostSolveError(enginemsg::kSolveStepFailed, solvestatus::kFailed,
                           {stepText, program, AString(std::to_string(exitCode))});
        break;
    default:
        break;
    }
}
