#include "enginebase/CFileXferAPI.h"

#include "basekit/diag/Assert.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

namespace
{
constexpr const char* kRpcTransfersFiles = "Orvane COM supported.  Should NOT call this function";
constexpr std::chrono::milliseconds kAbortPollInterval{50};
constexpr double kProgressStep = 0.5;

std::filesystem::path FsPath(const AString& path)
{
    return std::filesystem::path(static_cast<const std::string&>(path));
}
} // namespace

CFileXferAPI::CFileXferAPI(bool sending, const AString& localPath, const AString& remotePath,
                           FileXferAPICB& handler)
    : m_Sending(sending), m_LocalPath(localPath), m_RemotePath(remotePath), m_Handler(handler)
{
}

CFileXferAPI::~CFileXferAPI()
{
    // The remote side is not closed here; a received part file that was never completed goes.
    if (m_Stream.is_open())
        m_Stream.close();
    if (m_PartCreated)
    {
        std::error_code ec;
        std::filesystem::remove(FsPath(PartPath()), ec);
    }
}

AString CFileXferAPI::PartPath() const
{
    return m_LocalPath + ".part";
}

bool CFileXferAPI::WaitUnlessAborted(std::chrono::milliseconds interval)
{
    const auto end = std::chrono::steady_clock::now() + interval;
    while (true)
    {
        if (m_Handler.IsTransferAborted())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        if (now >= m_Deadline)
            return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, kAbortPollInterval));
    }
}

bool CFileXferAPI::Open()
{
    const FileXferDirection direction = m_Sending ? kFileXferSend : kFileXferReceive;
    int result = m_Handler.OpenRemoteFile(direction, m_RemotePath, m_Handle);
    while (result == kFileXferOpenBusy)
    {
        ++m_BusyAnswers;
        if (!WaitUnlessAborted(m_BusyRetry))
            return false;
        result = m_Handler.OpenRemoteFile(direction, m_RemotePath, m_Handle);
    }
    if (result != kFileXferOpenOK)
        return false;

    if (m_Sending)
        m_Stream.open(FsPath(m_LocalPath), std::ios::in | std::ios::binary);
    else
    {
        m_Stream.open(FsPath(PartPath()), std::ios::out | std::ios::binary | std::ios::trunc);
        m_PartCreated = m_Stream.is_open();
    }
    if (!m_Stream.is_open())
    {
        (void)m_Handler.CloseRemoteFile(m_Handle); // the open already failed; its answer changes nothing
        return false;
    }
    m_Open = true;
    if (m_Sending)
    {
        m_Stream.seekg(0, std::ios::end);
        m_TotalSize = static_cast<std::int64_t>(m_Stream.tellg());
        m_Stream.seekg(0, std::ios::beg);
        return m_TotalSize >= 0;
    }
    // Receiving: without the remote size the received bytes cannot be checked.
    std::int64_t size = 0;
    if (!m_Handler.GetRemoteSizeOrProgress(m_Handle, size) || size < 0)
    {
        (void)Close();
        return false;
    }
    m_TotalSize = size;
    return true;
}

bool CFileXferAPI::TransferChunk()
{
    if (!m_Open)
        return true;
    if (m_Handler.IsTransferAborted())
    {
        (void)Close(); // the chunk fails whatever the close answers
        return false;
    }
    const bool rpc = m_Handler.RpcLayerTransfersFiles();
    FileXferChunk chunk;
    int length = 0;
    if (!m_Sending)
    {
        if (!m_Handler.ReceiveChunk(m_Handle, chunk, length))
            return false;
        if (length < 1)
            return true;
        if (m_Transferred + length > m_TotalSize || !WriteChunk(m_Stream, chunk, length, rpc))
            return false;
        m_Transferred += length;
        return true;
    }
    if (!ReadChunk(m_Stream, chunk, length, rpc))
        return false;
    if (length < 1)
        return true;
    if (!m_Handler.SendChunk(m_Handle, chunk, length))
        return false;
    m_Transferred += length;
    return true;
}

bool CFileXferAPI::IsDone()
{
    if (!m_Open)
        return true;
    if (!m_Sending)
    {
        int state = kFileXferRunning;
        if (!m_Handler.GetRemoteState(m_Handle, state))
        {
            m_StateFailed = true; // done, and failed
            return true;
        }
        return state == kFileXferFinished;
    }
    return m_Stream.eof() || m_Stream.fail() || m_Stream.bad();
}

double CFileXferAPI::GetProgressPercent()
{
    std::int64_t transferred = m_Transferred;
    if (m_Sending)
    {
        if (!m_Open || !m_Handler.GetRemoteSizeOrProgress(m_Handle, transferred))
            return 0.0;
    }
    if (m_TotalSize <= 0)
        return 0.0;
    return std::clamp(static_cast<double>(transferred) * 100.0 / static_cast<double>(m_TotalSize), 0.0,
                      100.0);
}

bool CFileXferAPI::Close()
{
    if (!m_Open)
        return true;
    m_Open = false;
    const bool closed = m_Handler.CloseRemoteFile(m_Handle);
    m_Stream.close();
    return closed;
}

bool CFileXferAPI::Transfer(const std::function<void(double)>& progress, std::chrono::milliseconds timeout)
{
    m_Deadline = std::chrono::steady_clock::now() + timeout;
    if (!Open())
        return false;
    bool ok = true;
    double reported = 0.0;
    while (ok && !IsDone())
    {
        if (std::chrono::steady_clock::now() >= m_Deadline || m_Handler.IsTransferAborted())
        {
            ok = false;
            break;
        }
        ok = TransferChunk();
        if (ok && progress)
        {
            const double percent = GetProgressPercent();
            if (percent > reported + kProgressStep)
            {
                progress(percent);
                reported = percent;
            }
        }
    }
    const bool sendingFailed = m_Sending && m_Stream.bad();
    const bool closed = Close();
    ok = ok && closed && !m_StateFailed && !sendingFailed && m_Transferred == m_TotalSize;
    if (ok && progress && m_TotalSize > 0 && reported < 100.0)
        progress(100.0); // the last step may have been too small to report
    if (!m_Sending)
    {
        std::error_code ec;
        if (ok)
            std::filesystem::rename(FsPath(PartPath()), FsPath(m_LocalPath), ec);
        const bool renamed = ok && !ec;
        if (!renamed && m_PartCreated)
            std::filesystem::remove(FsPath(PartPath()), ec);
        m_PartCreated = false;
        ok = renamed;
    }
    return ok;
}

bool CFileXferAPI::ReadChunk(std::istream& in, FileXferChunk& chunk, int& length, bool rpcLayerTransfersFiles)
{
    if (rpcLayerTransfersFiles)
        BK_ASSERT_MSG(false, kRpcTransfersFiles);
    length = 0;
    if (in.fail() || in.bad())
        return false;
    if (in.eof())
        return true;
    FileXferChunk bytes(kChunkSize);
    in.read(reinterpret_cast<char*>(bytes.data()), kChunkSize);
    const std::streamsize got = in.gcount();
    if (in.bad())
        return false;
    if (in.fail() && !in.eof())
        return false;
    bytes.resize(static_cast<size_t>(got));
    length = static_cast<int>(got);
    chunk = std::move(bytes);
    return true;
}

bool CFileXferAPI::WriteChunk(std::ostream& out, const FileXferChunk& chunk, int length,
                              bool rpcLayerTransfersFiles)
{
    if (rpcLayerTransfersFiles)
        BK_ASSERT_MSG(false, kRpcTransfersFiles);
    if (!out.good())
        return false;
    if (length < 0 || chunk.size() != static_cast<size_t>(length))
    {
        BK_ASSERT_MSG(false, "GetOneDimSize() != size");
        return false;
    }
    out.write(reinterpret_cast<const char*>(chunk.data()), length);
    return out.good();
}
