#include "Connection.h"

#include "Runtime.h"

#include "rpcbridge/OrvaneCOMResult.h"

#include "basekit/diag/DebugLog.h"

#include <boost/asio/post.hpp>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

namespace rpcbridge
{

void PendingCall::Complete(int result, std::string payload)
{
    std::lock_guard lock(mutex);
    if (done)
        return;
    done = true;
    status = result;
    reply = std::move(payload);
    if (notify)
        notify();
}

bool PendingCall::IsDone()
{
    std::lock_guard lock(mutex);
    return done;
}

Connection::Connection(Runtime& runtime, Socket socket, bool isAuthenticated)
    : m_Runtime(runtime), m_Socket(std::move(socket)), m_HelloTimer(runtime.GetIO()),
      m_Fd(m_Socket.native_handle()), m_Decoder(runtime.GetSettings().maxPayloadBytes),
      m_ReadBuffer(256 * 1024)
{
    authenticated = isAuthenticated;
    ::fcntl(m_Fd, F_SETFD, FD_CLOEXEC);
    struct ucred cred
    {
    };
    socklen_t len = sizeof(cred);
    if (::getsockopt(m_Fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0)
    {
        peerPid = cred.pid;
        peerUid = cred.uid;
    }
}

Connection::~Connection()
{
    boost::system::error_code ec;
    m_Socket.close(ec);
}

void Connection::Start(int helloTimeoutMs)
{
    auto self = shared_from_this();
    boost::asio::post(
        m_Runtime.GetIO(),
        [self, helloTimeoutMs]
        {
            if (helloTimeoutMs >= 0 && !self->authenticated)
            {
                self->m_HelloTimer.expires_after(std::chrono::milliseconds(helloTimeoutMs));
                self->m_HelloTimer.async_wait(
                    [self](const boost::system::error_code& ec)
                    {
                        if (!ec && !self->authenticated)
                        {
                            DEBUG_LOG("ZulDebug", 1,
                                      "*Warning: rpcbridge: a client did not introduce itself in time.\n");
                            self->Close();
                        }
                    });
            }
            self->ReadMore();
        });
}

void Connection::ReadMore()
{
    auto self = shared_from_this();
    m_Socket.async_read_some(
        boost::asio::buffer(m_ReadBuffer),
        [self](const boost::system::error_code& ec, size_t n)
        {
            if (ec)
            {
                self->OnLost();
                return;
            }
            const FrameStatus status = self->m_Decoder.Feed(self->m_ReadBuffer.data(), n);
            while (self->m_Decoder.HasFrame())
            {
                if (self->m_Closed.load())
                    break;
                self->m_Runtime.OnFrame(self, self->m_Decoder.TakeFrame());
            }
            if (status != FrameStatus::kOk)
            {
                DEBUG_LOG("ZulDebug", 1, "*Warning: rpcbridge: frame refused (%s); closing the connection.\n",
                          FrameStatusText(status));
                self->OnLost();
                return;
            }
            if (self->m_Closed.load())
            {
                self->OnLost();
                return;
            }
            self->ReadMore();
        });
}

void Connection::OnLost()
{
    if (m_LostDone.exchange(true))
        return;
    m_Closed = true;
    ::shutdown(m_Fd, SHUT_RDWR);
    m_HelloTimer.cancel();
    std::map<uint64_t, std::shared_ptr<PendingCall>> pending;
    std::map<uint64_t, std::shared_ptr<TransferInbox>> transfers;
    {
        std::lock_guard lock(m_StateMutex);
        pending.swap(m_Pending);
        transfers.swap(m_Transfers);
    }
    for (auto& [id, call] : pending)
        call->Complete(OrvaneCOM::ZUL_TRANSPORT_ERROR, {});
    for (auto& [id, inbox] : transfers)
    {
        {
            std::lock_guard lock(inbox->mutex);
            inbox->broken = true;
        }
        inbox->cond.notify_all();
    }
    m_Runtime.OnConnectionLost(shared_from_this());
}

int Connection::Send(const FrameHeader& header, std::string_view payload)
{
    if (m_Closed.load())
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    FrameHeader h = header;
    h.payloadLength = static_cast<uint32_t>(payload.size());
    uint8_t head[kFrameHeaderSize];
    EncodeFrameHeader(h, head);
    const int timeoutMs = m_Runtime.GetSettings().sendTimeoutMs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);

    std::lock_guard lock(m_WriteMutex);
    size_t headDone = 0, bodyDone = 0;
    while (headDone < kFrameHeaderSize || bodyDone < payload.size())
    {
        iovec iov[2];
        int count = 0;
        if (headDone < kFrameHeaderSize)
            iov[count++] = {head + headDone, kFrameHeaderSize - headDone};
        if (bodyDone < payload.size())
            iov[count++] = {const_cast<char*>(payload.data()) + bodyDone, payload.size() - bodyDone};
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<size_t>(count);
        const ssize_t n = ::sendmsg(m_Fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            size_t left = static_cast<size_t>(n);
            const size_t h1 = std::min(left, kFrameHeaderSize - headDone);
            headDone += h1;
            left -= h1;
            bodyDone += left;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline || m_Closed.load())
                break;
            pollfd p{m_Fd, POLLOUT, 0};
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            ::poll(&p, 1, static_cast<int>(std::min<long long>(ms, 200)));
            continue;
        }
        break;
    }
    if (headDone < kFrameHeaderSize || bodyDone < payload.size())
    {
        Close();
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    }
    return OrvaneCOM::ZUL_OK;
}

void Connection::Close()
{
    if (m_Closed.exchange(true))
        return;
    // The read loop sees the shutdown and runs the loss handling on the I/O thread.
    ::shutdown(m_Fd, SHUT_RDWR);
}

std::shared_ptr<PendingCall> Connection::AddPending(uint64_t callID)
{
    std::lock_guard lock(m_StateMutex);
    if (m_Closed.load())
        return nullptr;
    auto call = std::make_shared<PendingCall>();
    m_Pending[callID] = call;
    return call;
}

void Connection::RemovePending(uint64_t callID)
{
    std::lock_guard lock(m_StateMutex);
    m_Pending.erase(callID);
}

void Connection::CompletePending(uint64_t callID, int status, std::string payload)
{
    std::shared_ptr<PendingCall> call;
    {
        std::lock_guard lock(m_StateMutex);
        auto it = m_Pending.find(callID);
        if (it == m_Pending.end())
            return; // a late reply of a call that gave up
        call = it->second;
        m_Pending.erase(it);
    }
    call->Complete(status, std::move(payload));
}

std::shared_ptr<TransferInbox> Connection::AddTransfer(uint64_t transferID)
{
    std::lock_guard lock(m_StateMutex);
    if (m_Closed.load())
        return nullptr;
    auto inbox = std::make_shared<TransferInbox>();
    m_Transfers[transferID] = inbox;
    return inbox;
}

void Connection::RemoveTransfer(uint64_t transferID)
{
    std::lock_guard lock(m_StateMutex);
    m_Transfers.erase(transferID);
}

std::shared_ptr<TransferInbox> Connection::GetTransfer(uint64_t transferID)
{
    std::lock_guard lock(m_StateMutex);
    auto it = m_Transfers.find(transferID);
    return it == m_Transfers.end() ? nullptr : it->second;
}

bool Connection::RouteTransferFrame(Frame& frame)
{
    std::shared_ptr<TransferInbox> inbox;
    {
        std::lock_guard lock(m_StateMutex);
        auto it = m_Transfers.find(frame.header.callID);
        if (it == m_Transfers.end())
            return false;
        inbox = it->second;
    }
    {
        std::lock_guard lock(inbox->mutex);
        inbox->frames.push_back(std::move(frame));
    }
    inbox->cond.notify_all();
    return true;
}

} // namespace rpcbridge
