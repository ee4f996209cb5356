#include "enginebase/SolverRequestChannel.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
// The lowest descriptor number the channel's ends take, so that the program's ends never sit on
// the numbers they are moved to.
constexpr int kFirstChannelFd = 10;

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pipe whose two ends are close-on-exec and numbered from kFirstChannelFd.
bool MakePipe(int& readEnd, int& writeEnd)
{
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0)
        return false;
    readEnd = fcntl(p[0], F_DUPFD_CLOEXEC, kFirstChannelFd);
    writeEnd = fcntl(p[1], F_DUPFD_CLOEXEC, kFirstChannelFd);
    ::close(p[0]);
    ::close(p[1]);
    if (readEnd < 0 || writeEnd < 0)
    {
        CloseFd(readEnd);
        CloseFd(writeEnd);
        return false;
    }
    return true;
}

// UTF-8 text without control characters other than tab.
bool IsTextLine(const AString& s)
{
    size_t i = 0;
    while (i < s.size())
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        if (c < 0x80)
        {
            if (c < 0x20 && c != '\t')
                return false;
        }
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            n = 1;
        else if ((c & 0xF0) == 0xE0)
            n = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        if (s.size() - i - 1 < n)
            return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}
} // namespace

AString CSolverControllerCBHandler::HandleRequest(const AString&)
{
    return SolverRequestChannel::kUnknownRequest;
}

SolverRequestChannel::~SolverRequestChannel()
{
    CloseFd(m_RequestRead);
    CloseFd(m_RequestWrite);
    CloseFd(m_AnswerRead);
    CloseFd(m_AnswerWrite);
}

bool SolverRequestChannel::Create()
{
    if (IsOpen())
        return true;
    if (!MakePipe(m_RequestRead, m_RequestWrite))
        return false;
    if (!MakePipe(m_AnswerRead, m_AnswerWrite))
    {
        CloseFd(m_RequestRead);
        CloseFd(m_RequestWrite);
        return false;
    }
    // Neither side ever waits on the other: a program that does not read loses its lines.
    fcntl(m_RequestRead, F_SETFL, O_NONBLOCK);
    fcntl(m_AnswerWrite, F_SETFL, O_NONBLOCK);
    return true;
}

std::vector<std::pair<int, int>> SolverRequestChannel::ProgramDescriptors() const
{
    return {{m_RequestWrite, kProgramRequestFd}, {m_AnswerRead, kProgramAnswerFd}};
}

std::vector<AString> SolverRequestChannel::ProgramArguments()
{
    return {kArgument, AString(std::to_string(kProgramRequestFd) + "," + std::to_string(kProgramAnswerFd))};
}

void SolverRequestChannel::Feed(const char* data, size_t size, std::vector<AString>& out)
{
    for (size_t i = 0; i < size; ++i)
    {
        const char c = data[i];
        if (c == '\n')
        {
            if (m_Discarding)
                m_Discarding = false;
            else
                out.push_back(m_Pending);
            m_Pending.clear();
            continue;
        }
        if (m_Discarding)
            continue;
        if (m_Pending.size() >= kMaxLine)
        {
            ++m_Dropped;
            m_Discarding = true;
            m_Pending.clear();
            continue;
        }
        m_Pending += c;
    }
}

bool SolverRequestChannel::WriteLine(const AString& line)
{
    std::lock_guard lock(m_WriteMutex);
    if (m_AnswerWrite < 0)
        return false;
    AString text = line + "\n";
    size_t done = 0;
    while (done < text.size())
    {
        // MSG_NOSIGNAL does not exist for pipes: a program that is gone gives EPIPE with the
        // signal ignored for this write.
        sigset_t block, old;
        sigemptyset(&block);
        sigaddset(&block, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &block, &old);
        const ssize_t n = ::write(m_AnswerWrite, text.data() + done, text.size() - done);
        const int err = errno;
        if (n < 0 && err == EPIPE)
        {
            const timespec zero{0, 0};
            sigtimedwait(&block, nullptr, &zero); // take the pending signal
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (n < 0)
        {
            if (err == EINTR)
                continue;
            return false; // gone, or not reading (EAGAIN)
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SolverRequestChannel::SplitLine(const AString& line, char& kind, AString& body)
{
    AString text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (text.empty() || (text[0] != '?' && text[0] != '!') || !IsTextLine(text))
        return false;
    kind = text[0];
    body = text.substr(1);
    return true;
}

void SolverRequestChannel::ServeLine(const AString& line, CSolverControllerCBHandler& handler)
{
    char kind = 0;
    AString body;
    if (!SplitLine(line, kind, body))
    {
        ++m_Dropped;
        return;
    }
    if (kind == '?')
        (void)WriteLine("=" + handler.HandleRequest(body)); // a program that is gone ends by itself
    else
        handler.HandleNotification(body);
}

int SolverRequestChannel::Serve(CSolverControllerCBHandler& handler, std::chrono::milliseconds wait)
{
    if (!IsOpen())
        return 0;
    pollfd p{m_RequestRead, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0)
        return 0;
    std::vector<AString> lines;
    char buffer[4096];
    while (true)
    {
        const ssize_t n = ::read(m_RequestRead, buffer, sizeof buffer);
        if (n > 0)
        {
            Feed(buffer, static_cast<size_t>(n), lines);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // nothing more now (EAGAIN) or every writer is gone
    }
    for (const AString& line : lines)
        ServeLine(line, handler);
    return static_cast<int>(lines.size());
}

bool SolverRequestChannel::SendControl(int code, const AString& text)
{
    return WriteLine("#" + AString(std::to_string(code)) + " " + text);
}
