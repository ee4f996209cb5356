#pragma once
// The RPC layer's process-wide state: the I/O thread and its listener, the worker pool, the
// connections by peer, the table of served objects, the factories by name, the per-causality
// call queues and the engines being started.

#include "Connection.h"
#include "ThreadMailbox.h"

#include "rpcbridge/EngineTable.h"
#include "rpcbridge/IOrvaneCOMProxyStubFactory.h"
#include "rpcbridge/IOrvaneCOMStub.h"
#include "rpcbridge/OrvaneCOMConfigurationManager.h"
#include "rpcbridge/OrvaneCOMObjectRef.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/thread_pool.hpp>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rpcbridge
{

// The connection a frame came on, while it is served (the connection an unmarshalled
// reference of the sending process uses first).
std::shared_ptr<Connection> GetCurrentConnection();

class Runtime
{
public:
    static Runtime& Get();
    static bool Exists();

    OrvaneCOMConfigurationManager::Settings GetSettings() const;
    boost::asio::io_context& GetIO() { return m_IO; }
    int64_t GetProcessKey() const { return m_ProcessKey; }
    const AString& GetHost() const { return m_Host; }
    uint64_t NextCallID() { return m_NextCallID.fetch_add(1); }
    uint64_t CurrentCausality();

    // --- listener and connections
    // Opens this process's socket (once); ZUL_OK or a failure code.
    int EnsureListener();
    AString GetEndpoint();
    // A live connection to process (connecting to endpoint when there is none and it names a
    // socket on this host).
    int ResolveConnection(const ObjectRef& ref, std::shared_ptr<Connection>& out);
    // Connects to endpoint and introduces this process (launchToken: the one-time token of a
    // started engine).
    int ConnectTo(const AString& endpoint, const CapabilityToken* launchToken,
                  std::shared_ptr<Connection>& out);
    int ConnectLoopback();
    void RegisterConnection(const std::shared_ptr<Connection>& c);

    // Called on the I/O thread.
    void OnFrame(const std::shared_ptr<Connection>& c, Frame frame);
    void OnConnectionLost(const std::shared_ptr<Connection>& c);

    // --- served objects
    std::recursive_mutex& TableMutex() { return m_TableMutex; }
    void RegisterStub(IOrvaneCOMStub* stub);
    // Drops one reference of stub through its factory; erases it when it went.
    int ReleaseStubReference(IOrvaneCOMStub* stub);
    size_t CountServed();
    bool IsServed(int instance);
    IOrvaneCOMProxyStubFactory* GetFactory(const AString& name);

    // --- waits of a worker that drains a causality: its frames come to the worker meanwhile
    void BeginWait();
    void EndWait();

    // --- engines
    void SetEngineTable(const EngineTable& table);
    int CoCreateInstance(const AString& className, const AString& version, const AString& factoryName,
                         int mode, IOrvaneCOMUnknown** out);
    int ServerMain(int argc, char** argv);

    void Shutdown();
    IOrvaneCOMStub* PinStub(int instance, const CapabilityToken& token, int& status);
    void SendReply(const std::shared_ptr<Connection>& c, const FrameHeader& request, int status,
                   std::string_view payload);

    // Process-wide change notification (connections lost, objects gone).
    void NotifyState();

private:
    Runtime();
    void StartAccept();
    void Enqueue(QueuedFrame frame);
    void Drain(uint64_t causality);
    void Execute(QueuedFrame& f);
    void ExecuteCall(QueuedFrame& f);
    void ExecuteAddRefRelease(QueuedFrame& f);
    void ExecuteCreate(QueuedFrame& f);
    void ExecuteHelloReply(QueuedFrame& f);
    void HandleHello(const std::shared_ptr<Connection>& c, Frame& frame);
    void ReleaseHeldRefs(const std::shared_ptr<Connection>& c);

    boost::asio::io_context m_IO;
    std::unique_ptr<boost::asio::io_context::work> m_Work;
    std::thread m_IOThread;
    std::unique_ptr<boost::asio::thread_pool> m_Pool;
    int64_t m_ProcessKey;
    AString m_Host;
    std::atomic<uint64_t> m_NextCallID{1};
    std::atomic<bool> m_ShutDown{false};

    std::mutex m_ConnMutex;
    std::unique_ptr<boost::asio::local::stream_protocol::acceptor> m_Acceptor;
    AString m_Endpoint;
    std::vector<std::shared_ptr<Connection>> m_Connections;
    std::shared_ptr<Connection> m_LoopbackA, m_LoopbackB;

    std::recursive_mutex m_TableMutex;
    std::map<int, IOrvaneCOMStub*> m_Served;
    std::atomic<size_t> m_ServedCount{0};
    std::atomic<bool> m_ServedEver{false};
    std::map<AString, IOrvaneCOMProxyStubFactory*> m_Factories;

    struct CausalityQueue
    {
        std::deque<std::shared_ptr<QueuedFrame>> frames;
        bool running = false;
        std::shared_ptr<ThreadMailbox> waiter;
        int waitDepth = 0;
    };
    std::mutex m_DispatchMutex;
    std::unordered_map<uint64_t, CausalityQueue> m_Queues;

    struct Launch
    {
        CapabilityToken token{};
        pid_t pid = 0;
        std::shared_ptr<Connection> connection;
    };
    std::mutex m_StateMutex;
    std::condition_variable m_StateCond;
    std::vector<std::shared_ptr<Launch>> m_Launches;
    EngineTable m_EngineTable;

    friend class Connection;
};

} // namespace rpcbridge
