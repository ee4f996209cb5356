#include "enginebase/SolveLoopFileHandler.h"

#include "enginebase/CFileXferAPI.h"
#include "enginebase/EngineMessages.h"
#include "enginebase/SolveLoopBase.h"
#include "enginebase/SolveLoopStatus.h"

#include "basekit/diag/Assert.h"
#include "rpcbridge/OrvaneCOM.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr size_t kCopyBlock = 1 << 20;

fs::path FsPath(const AString& path)
{
    return fs::path(static_cast<const std::string&>(path));
}

AString JoinPath(const AString& directory, const AString& name)
{
    return directory + "/" + name;
}
} // namespace

SolveLoopFileHandler::SolveLoopFileHandler(SolveLoopBase& loop) : m_Loop(loop) {}

bool SolveLoopFileHandler::IsAborted() const
{
    return m_Loop.IsStopRequested();
}

int SolveLoopFileHandler::OnTransferProgress(std::int64_t total, std::int64_t done)
{
    if (total > 0)
    {
        const int percent = static_cast<int>(done * 100 / total);
        if (percent >= m_LastReported + kProgressStep)
        {
            m_LastReported = percent - percent % kProgressStep;
            m_Loop.SetProgress(m_LastReported);
        }
    }
    return IsAborted() ? 1 : 0;
}

void SolveLoopFileHandler::ShowProgress(const AString& format, const AString& name)
{
    if (format.empty())
        return;
    // The format comes from the engine's own texts; only its first "%s" takes the name.
    AString text;
    const size_t at = format.find("%s");
    if (at == AString::npos)
        text = format;
    else
        text = format.substr(0, at) + name + format.substr(at + 2);
    m_Loop.SetStepText(text);
}

bool SolveLoopFileHandler::CopyLocal(const AString& from, const AString& to, AString& error)
{
    std::ifstream in(FsPath(from), std::ios::binary);
    if (!in)
    {
        error = std::strerror(errno);
        return false;
    }
    std::error_code ec;
    const std::int64_t total = static_cast<std::int64_t>(fs::file_size(FsPath(from), ec));
    const AString part = to + ".part";
    std::ofstream out(FsPath(part), std::ios::binary | std::ios::trunc);
    if (!out)
    {
        error = std::strerror(errno);
        return false;
    }
    std::vector<char> block(kCopyBlock);
    std::int64_t done = 0;
    bool ok = true;
    while (ok && in)
    {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize got = in.gcount();
        if (got > 0)
        {
            out.write(block.data(), got);
            done += got;
        }
        ok = out.good() && !in.bad() && OnTransferProgress(total, done) == 0;
    }
    out.close();
    if (!ok || out.fail() || (total >= 0 && !ec && done != total))
    {
        error = IsAborted() ? AString("stopped") : AString(std::strerror(EIO));
        fs::remove(FsPath(part), ec);
        return false;
    }
    fs::rename(FsPath(part), FsPath(to), ec);
    if (ec)
    {
        error = ec.message();
        fs::remove(FsPath(part), ec);
        return false;
    }
    return true;
}

bool SolveLoopFileHandler::Transfer(bool sending, const AString& localPath, const AString& remotePath,
                                    AString& error)
{
    if (m_Mode == kRpcTransfer)
    {
        if (!m_Remote)
        {
            error = "no remote object";
            return false;
        }
        const int r = sending ? OrvaneCOM::PutFile(m_Remote, localPath, remotePath)
                              : OrvaneCOM::GetFile(m_Remote, remotePath, localPath);
        if (r != OrvaneCOM::ZUL_OK)
        {
            error = "transfer failed";
            return false;
        }
        (void)OnTransferProgress(1, 1);
        return true;
    }
    CFileXferAPI xfer(sending, localPath, remotePath, *this);
    const bool ok = xfer.Transfer([&](double percent)
                                  { (void)OnTransferProgress(100, static_cast<std::int64_t>(percent)); },
                                  m_Timeout);
    if (!ok)
        error = IsAborted() ? "stopped" : "transfer failed";
    return ok;
}

bool SolveLoopFileHandler::FetchFile(const AString& directory, const AString& name, const AString& sourcePath,
                                     const AString& progressFormat, bool optional, bool report,
                                     bool showProgress)
{
    if (IsAborted())
        return false;
    if (showProgress)
        ShowProgress(progressFormat, name);
    m_LastReported = 0;
    const AString target = JoinPath(directory, name);
    AString error;
    const bool ok = m_Mode == kFileSystem ? CopyLocal(sourcePath, target, error)
                                          : Transfer(false, target, sourcePath, error);
    if (ok)
        return true;
    if (IsAborted())
        return false;
    if (optional)
        return true;
    if (report)
    {
        if (m_Mode == kFileSystem)
            m_Loop.PostSolveError(enginemsg::kFileRetrieveFailed, solvestatus::kFailed,
                                  {name, sourcePath, error});
        else
            m_Loop.PostSolveError(enginemsg::kFileReceiveFailed, solvestatus::kFailed, {sourcePath, target});
    }
    return false;
}

bool SolveLoopFileHandler::StoreFile(const AString& directory, const AString& name,
                                     const AString& destinationPath, const AString& progressFormat, bool move,
                                     bool showProgress)
{
    if (IsAborted())
        return false;
    if (showProgress)
        ShowProgress(progressFormat, name);
    m_LastReported = 0;
    const AString source = JoinPath(directory, name);
    AString error;
    bool ok = false;
    if (m_Mode == kFileSystem)
    {
        std::error_code ec;
        if (move)
        {
            fs::remove(FsPath(destinationPath), ec);
            fs::rename(FsPath(source), FsPath(destinationPath), ec);
            ok = !ec;
            if (!ok) // another file system: copy, then remove the source
            {
                ok = CopyLocal(source, destinationPath, error);
                if (ok)
                    fs::remove(FsPath(source), ec);
            }
        }
        else
            ok = CopyLocal(source, destinationPath, error);
        if (!ok && !IsAborted())
            m_Loop.PostSolveError(enginemsg::kFileCopyFailed, solvestatus::kFailed,
                                  {source, destinationPath, error});
        return ok;
    }
    ok = Transfer(true, source, destinationPath, error);
    if (ok && move)
    {
        std::error_code ec;
        fs::remove(FsPath(source), ec);
    }
    if (!ok && !IsAborted())
        m_Loop.PostSolveError(enginemsg::kFileSendFailed, solvestatus::kFailed, {source, destinationPath});
    return ok;
}

int SolveLoopFileHandler::OpenRemoteFile(FileXferDirection, const AString&, int&)
{
    if (m_Mode == kRpcTransfer)
        BK_ASSERT_MSG(false, "0");
    return kFileXferOpenFailed;
}

bool SolveLoopFileHandler::SendChunk(int, const FileXferChunk&, int)
{
    if (m_Mode == kRpcTransfer)
        BK_ASSERT_MSG(false, "0");
    return false;
}

bool SolveLoopFileHandler::ReceiveChunk(int, FileXferChunk&, int&)
{
    if (m_Mode == kRpcTransfer)
        BK_ASSERT_MSG(false, "0");
    return false;
}

bool SolveLoopFileHandler::CloseRemoteFile(int)
{
    if (m_Mode == kRpcTransfer)
        BK_ASSERT_MSG(false, "0");
    return false;
}

bool SolveLoopFileHandler::GetRemoteState(int, int&)
{
    if (m_Mode == kRpcTransfer)
        BK_ASSERT_MSG(false, "0");
    return false;
}

bool SolveLoopFileHandler::GetRemoteSizeOrProgress(int, std::int64_t&)
{
    if (m_Mode == kRpcTransfer)
        BK_ASSERT_MSG(false, "0");
    return false;
}
