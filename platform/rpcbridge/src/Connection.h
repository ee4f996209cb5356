#pragma once
// One stream connection to a peer process (or to this process, for the loopback pair).
// Reads run on the layer's I/O thread and hand complete frames to the runtime; sends are
// blocking writes of whole frames under the connection's write lock, from the caller's thread
// (never from the I/O thread), bounded by the send timeout.

#include "ThreadMailbox.h"

#include "rpcbridge/FrameCodec.h"

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace rpcbridge
{

class Runtime;

// A two-way exchange waiting for its reply frame.
struct PendingCall
{
    std::mutex mutex;
    bool done = false;
    int status = 0;
    std::string reply;
    // Called (under mutex) when the reply arrives or the call fails.
    std::function<void()> notify;

    void Complete(int result, std::string payload);
    bool IsDone();
};

// Frames of one file transfer, taken by the thread that runs the transfer.
struct TransferInbox
{
    std::mutex mutex;
    std::condition_variable cond;
    std::deque<Frame> frames;
    bool broken = false;
};

class Connection : public std::enable_shared_from_this<Connection>
{
public:
    using Socket = boost::asio::local::stream_protocol::socket;

    Connection(Runtime& runtime, Socket socket, bool authenticated);
    ~Connection();

    // Starts the read loop (on the I/O thread). A connection that has not introduced itself
    // within helloTimeoutMs is closed.
    void Start(int helloTimeoutMs = -1);
    // Sends one frame; ZUL_OK, or ZUL_TRANSPORT_ERROR (the connection is then closed).
    int Send(const FrameHeader& header, std::string_view payload);
    // Ends the connection; pending calls fail with ZUL_TRANSPORT_ERROR. Idempotent.
    void Close();
    bool IsOpen() const { return !m_Closed.load(); }

    // Pending two-way exchanges by call ID (null when the connection is closed).
    std::shared_ptr<PendingCall> AddPending(uint64_t callID);
    void RemovePending(uint64_t callID);
    void CompletePending(uint64_t callID, int status, std::string payload);

    std::shared_ptr<TransferInbox> AddTransfer(uint64_t transferID);
    void RemoveTransfer(uint64_t transferID);
    std::shared_ptr<TransferInbox> GetTransfer(uint64_t transferID);
    bool RouteTransferFrame(Frame& frame);

    // Peer identity (fixed after the hello).
    int64_t peerProcess = 0;
    AString peerEndpoint;
    AString peerHost;
    pid_t peerPid = 0;
    uid_t peerUid = 0;
    std::atomic<bool> authenticated{false};
    bool loopback = false;
    // One-time launch token this connection proved in its hello (server side of a launch).
    bool launched = false;

    // References this peer holds on our served objects (instance -> count); guarded by the
    // runtime's table lock.
    std::map<int, int> heldRefs;

    int NativeHandle() { return m_Fd; }

private:
    void ReadMore();
    void OnLost();

    Runtime& m_Runtime;
    Socket m_Socket;
    boost::asio::steady_timer m_HelloTimer;
    int m_Fd;
    FrameDecoder m_Decoder;
    std::vector<uint8_t> m_ReadBuffer;
    std::mutex m_WriteMutex;
    std::atomic<bool> m_Closed{false};
    std::atomic<bool> m_LostDone{false};
    std::mutex m_StateMutex;
    std::map<uint64_t, std::shared_ptr<PendingCall>> m_Pending;
    std::map<uint64_t, std::shared_ptr<TransferInbox>> m_Transfers;
};

} // namespace rpcbridge
