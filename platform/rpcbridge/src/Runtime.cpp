#include "Runtime.h"

#include "rpcbridge/IOrvaneCOMProxy.h"
#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMGlobalsInitializer.h"
#include "rpcbridge/OrvaneCOMResult.h"
#include "rpcbridge/OrvaneCOMStubBase.h"
#include "rpcbridge/OrvaneCOMThreadModel.h"

#include "basekit/diag/DebugLog.h"
#include "basekit/io/CBlock.h"
#include "basekit/sys/Environment.h"

#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/post.hpp>

#include <openssl/crypto.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rpcbridge
{

// File transfer service (FileTransfer.cpp).
void ServeFileOpen(Runtime& runtime, const std::shared_ptr<Connection>& c, Frame& frame);

namespace
{

thread_local std::weak_ptr<Connection> t_CurrentConnection;
thread_local uint64_t t_ServingCausality = 0;
thread_local uint64_t t_DrainCausality = 0;

uint32_t ThreadSerial()
{
    static std::atomic<uint32_t> next{1};
    thread_local uint32_t serial = next.fetch_add(1);
    return serial;
}

// Sets the serving context of the calling thread for one frame.
class ServingScope
{
public:
    ServingScope(const std::shared_ptr<Connection>& c, uint64_t causality)
        : m_PrevConn(t_CurrentConnection), m_PrevCausality(t_ServingCausality)
    {
        t_CurrentConnection = c;
        t_ServingCausality = causality;
    }
    ~ServingScope()
    {
        t_CurrentConnection = m_PrevConn;
        t_ServingCausality = m_PrevCausality;
    }

private:
    std::weak_ptr<Connection> m_PrevConn;
    uint64_t m_PrevCausality;
};

Runtime* g_Runtime = nullptr;
std::once_flag g_RuntimeOnce;

void ShutdownAtExit()
{
    if (g_Runtime)
        g_Runtime->Shutdown();
}

AString HostName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof(buf) - 1) != 0)
        return "localhost";
    return AString(buf);
}

bool ParseBlock(const std::string& text, io::CBlock& out)
{
    return io::CBlock::FromText(text, out, nullptr, io::CBlockParseLimits{});
}

// Removes the sockets of processes that ended without removing theirs (killed engines): the
// names start with the process id.
void RemoveStaleSockets(const AString& dir)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.c_str(), ec))
    {
        const std::string name = entry.path().filename().string();
        const size_t dash = name.find('-');
        if (dash == std::string::npos || name.size() < 5 || name.substr(name.size() - 5) != ".sock")
            continue;
        const long pid = std::strtol(name.substr(0, dash).c_str(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH && entry.is_socket(ec))
            std::filesystem::remove(entry.path(), ec);
    }
}

} // namespace

std::shared_ptr<Connection> GetCurrentConnection()
{
    return t_CurrentConnection.lock();
}

Runtime& Runtime::Get()
{
    std::call_once(g_RuntimeOnce,
                   []
                   {
                       g_Runtime = new Runtime(); // lives until the process ends; its threads stop at exit
                       std::atexit(ShutdownAtExit);
                   });
    return *g_Runtime;
}

bool Runtime::Exists()
{
    return g_Runtime != nullptr;
}

Runtime::Runtime() : m_ProcessKey(static_cast<int64_t>(::getpid())), m_Host(HostName())
{
    // The crypto library starts here, on this thread: its exit handler registers before the
    // layer's (so it runs after the layer's threads stopped), and its one-time configuration
    // does not leave per-thread state on a worker.
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    m_Work = std::make_unique<boost::asio::io_context::work>(m_IO);
    m_IOThread = std::thread([this] { m_IO.run(); });
    m_Pool = std::make_unique<boost::asio::thread_pool>(std::max(1, GetSettings().workerThreads));
}

OrvaneCOMConfigurationManager::Settings Runtime::GetSettings() const
{
    return OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetCOMConfigurationManager()->Get();
}

uint64_t Runtime::CurrentCausality()
{
    if (t_ServingCausality != 0)
        return t_ServingCausality;
    return (static_cast<uint64_t>(m_ProcessKey) << 32) | ThreadSerial();
}

void Runtime::NotifyState()
{
    {
        std::lock_guard lock(m_StateMutex);
    }
    m_StateCond.notify_all();
}

// ------------------------------------------------------------------ listener, connections

int Runtime::EnsureListener()
{
    std::lock_guard lock(m_ConnMutex);
    if (m_Acceptor)
        return OrvaneCOM::ZUL_OK;
    if (m_ShutDown)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    AString dir = GetSettings().runtimeDir;
    if (dir.empty())
    {
        if (auto xdg = sys::GetEnv("XDG_RUNTIME_DIR"); xdg && !xdg->empty())
            dir = *xdg + "/qxrpc";
        else
            dir = AString::Fmt("/tmp/qxrpc-%u", static_cast<unsigned>(::geteuid()));
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return OrvaneCOM::ZUL_CONNECT_TO_LISTENER_FAILED;
    struct stat st
    {
    };
    // The folder must be ours and closed to others: a socket in a folder someone else
    // controls could be replaced.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0)
    {
        DEBUG_LOG("ZulDebug", 1, "*Warning: rpcbridge: runtime folder %s is not private; no listener.\n",
                  dir);
        return OrvaneCOM::ZUL_CONNECT_TO_LISTENER_FAILED;
    }
    RemoveStaleSockets(dir);
    const CapabilityToken nonce = NewCapabilityToken();
    const AString path =
        AString::Fmt("%s/%d-%s.sock", dir, static_cast<int>(m_ProcessKey), TokenToHex(nonce).substr(0, 8));
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return OrvaneCOM::ZUL_CONNECT_TO_LISTENER_FAILED;
    try
    {
        auto acceptor = std::make_unique<boost::asio::local::stream_protocol::acceptor>(m_IO);
        acceptor->open();
        ::fcntl(acceptor->native_handle(), F_SETFD, FD_CLOEXEC);
        acceptor->bind(boost::asio::local::stream_protocol::endpoint(path.c_str()));
        ::chmod(path.c_str(), 0600);
        acceptor->listen();
        m_Acceptor = std::move(acceptor);
    }
    catch (const std::exception& e)
    {
        DEBUG_LOG("ZulDebug", 1, "*Warning: rpcbridge: cannot listen on %s: %s\n", path, e.what());
        return OrvaneCOM::ZUL_CONNECT_TO_LISTENER_FAILED;
    }
    m_Endpoint = path;
    StartAccept();
    return OrvaneCOM::ZUL_OK;
}

AString Runtime::GetEndpoint()
{
    std::lock_guard lock(m_ConnMutex);
    return m_Endpoint;
}

void Runtime::StartAccept()
{
    m_Acceptor->async_accept(
        [this](const boost::system::error_code& ec, boost::asio::local::stream_protocol::socket socket)
        {
            if (ec)
                return; // closed
            auto c = std::make_shared<Connection>(*this, std::move(socket), false);
            if (c->peerUid != ::geteuid())
            {
                DEBUG_LOG("ZulDebug", 1, "*Warning: rpcbridge: connection of user %u refused.\n",
                          static_cast<unsigned>(c->peerUid));
                c->Close();
            }
            else
            {
                std::lock_guard lock(m_ConnMutex);
                m_Connections.push_back(c);
                c->Start(GetSettings().connectTimeoutMs);
            }
            std::lock_guard lock(m_ConnMutex);
            if (m_Acceptor && m_Acceptor->is_open())
                StartAccept();
        });
}

void Runtime::RegisterConnection(const std::shared_ptr<Connection>& c)
{
    std::lock_guard lock(m_ConnMutex);
    for (const auto& existing : m_Connections)
        if (existing == c)
            return;
    m_Connections.push_back(c);
}

int Runtime::ResolveConnection(const ObjectRef& ref, std::shared_ptr<Connection>& out)
{
    if (auto cur = GetCurrentConnection();
        cur && cur->IsOpen() && cur->authenticated && cur->peerProcess == ref.process)
    {
        out = cur;
        return OrvaneCOM::ZUL_OK;
    }
    {
        std::lock_guard lock(m_ConnMutex);
        for (const auto& c : m_Connections)
        {
            if (c->IsOpen() && c->authenticated && c->peerProcess == ref.process &&
                (ref.host.empty() || c->peerHost.empty() || c->peerHost == ref.host))
            {
                out = c;
                return OrvaneCOM::ZUL_OK;
            }
        }
    }
    if (!ref.endpoint.empty() && (ref.host.empty() || ref.host == m_Host))
        return ConnectTo(ref.endpoint, nullptr, out);
    return OrvaneCOM::ZUL_CONNECT_TO_LISTENER_FAILED;
}

int Runtime::ConnectTo(const AString& endpoint, const CapabilityToken* launchToken,
                       std::shared_ptr<Connection>& out)
{
    if (m_ShutDown)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    if (endpoint.size() >= sizeof(sockaddr_un::sun_path))
        return OrvaneCOM::ZUL_CONNECT_TO_LISTENER_FAILED;
    boost::asio::local::stream_protocol::socket socket(m_IO);
    boost::system::error_code ec;
    socket.connect(boost::asio::local::stream_protocol::endpoint(endpoint.c_str()), ec);
    if (ec)
        return OrvaneCOM::ZUL_CONNECT_TO_LISTENER_FAILED;
    auto c = std::make_shared<Connection>(*this, std::move(socket), true);
    if (c->peerUid != ::geteuid())
        return OrvaneCOM::ZUL_CREATE_PROCESS_AUTHENTICATION_ERROR;
    c->Start();

    io::CBlock hello("Hello");
    hello.Add("Process", static_cast<long long>(m_ProcessKey));
    hello.Add("Endpoint", GetEndpoint());
    hello.Add("Host", m_Host);
    if (launchToken)
        hello.Add("LaunchToken", TokenToHex(*launchToken));
    FrameHeader h;
    h.type = FrameType::kHello;
    h.callID = NextCallID();
    h.causality = CurrentCausality();
    auto me = ThreadMailbox::Current();
    auto pending = c->AddPending(h.callID);
    if (!pending)
        return OrvaneCOM::ZUL_CONNECT_TO_LISTENER_FAILED;
    {
        std::lock_guard lock(pending->mutex);
        pending->notify = [me] { me->Notify(); };
    }
    if (c->Send(h, hello.Pack(4096, 16)) != OrvaneCOM::ZUL_OK)
        return OrvaneCOM::ZUL_CONNECT_TO_LISTENER_FAILED;
    const auto deadline =
        ThreadMailbox::Clock::now() + std::chrono::milliseconds(GetSettings().connectTimeoutMs);
    const bool done = WaitServing([&] { return pending->IsDone(); }, deadline);
    {
        std::lock_guard lock(pending->mutex);
        pending->notify = nullptr;
    }
    if (!done)
    {
        c->RemovePending(h.callID);
        c->Close();
        return OrvaneCOM::ZUL_STUB_CONNECT_TIMEOUT;
    }
    if (pending->status != OrvaneCOM::ZUL_OK)
    {
        c->Close();
        return pending->status == OrvaneCOM::ZUL_TRANSPORT_ERROR ? OrvaneCOM::ZUL_ACCESSDENIED
                                                                 : pending->status;
    }
    io::CBlock reply;
    long long process = 0;
    if (!ParseBlock(pending->reply, reply) || !reply.Query("Process", process))
    {
        c->Close();
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    }
    c->peerProcess = process;
    reply.Query("Endpoint", c->peerEndpoint);
    reply.Query("Host", c->peerHost);
    RegisterConnection(c);
    out = c;
    return OrvaneCOM::ZUL_OK;
}

int Runtime::ConnectLoopback()
{
    std::lock_guard lock(m_ConnMutex);
    if (m_LoopbackA && m_LoopbackA->IsOpen())
        return OrvaneCOM::ZUL_OK;
    if (m_ShutDown)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    boost::asio::local::stream_protocol::socket a(m_IO), b(m_IO);
    boost::system::error_code ec;
    boost::asio::local::connect_pair(a, b, ec);
    if (ec)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    m_LoopbackA = std::make_shared<Connection>(*this, std::move(a), true);
    m_LoopbackB = std::make_shared<Connection>(*this, std::move(b), true);
    for (auto& c : {m_LoopbackA, m_LoopbackB})
    {
        c->peerProcess = m_ProcessKey;
        c->peerHost = m_Host;
        c->loopback = true;
        m_Connections.push_back(c);
        c->Start();
    }
    return OrvaneCOM::ZUL_OK;
}

// ------------------------------------------------------------------ frames

void Runtime::OnFrame(const std::shared_ptr<Connection>& c, Frame frame)
{
    if (!c->authenticated)
    {
        if (frame.header.type == FrameType::kHello)
            HandleHello(c, frame);
        else
            c->Close();
        return;
    }
    switch (frame.header.type)
    {
    case FrameType::kReply:
        c->CompletePending(frame.header.callID, frame.header.status, std::move(frame.payload));
        return;
    case FrameType::kFileChunk:
    case FrameType::kFileAck:
    case FrameType::kFileClose:
        c->RouteTransferFrame(frame); // frames of a transfer nobody waits for are dropped
        return;
    case FrameType::kHello:
        c->Close(); // a second hello: not a peer of ours
        return;
    case FrameType::kFileOpen:
        c->AddTransfer(frame.header.callID);
        break;
    default:
        break;
    }
    Enqueue(QueuedFrame{c, std::move(frame)});
}

void Runtime::HandleHello(const std::shared_ptr<Connection>& c, Frame& frame)
{
    io::CBlock hello;
    long long process = 0;
    if (!ParseBlock(frame.payload, hello) || !hello.Query("Process", process))
    {
        c->Close();
        return;
    }
    AString tokenText;
    if (hello.Query("LaunchToken", tokenText))
    {
        CapabilityToken token{};
        std::shared_ptr<Launch> match;
        if (TokenFromHex(tokenText, token))
        {
            std::lock_guard lock(m_StateMutex);
            for (auto& launch : m_Launches)
                if (!launch->connection && launch->pid == c->peerPid && TokensEqual(launch->token, token))
                    match = launch;
        }
        if (!match)
        {
            DEBUG_LOG("ZulDebug", 1, "*Warning: rpcbridge: hello with an unknown launch token refused.\n");
            c->Close();
            return;
        }
        {
            std::lock_guard lock(m_StateMutex);
            match->token = NewCapabilityToken(); // one time only
            match->connection = c;
        }
        c->launched = true;
        m_StateCond.notify_all();
    }
    c->peerProcess = process;
    hello.Query("Endpoint", c->peerEndpoint);
    hello.Query("Host", c->peerHost);
    c->authenticated = true;
    RegisterConnection(c);

    io::CBlock reply("Hello");
    reply.Add("Process", static_cast<long long>(m_ProcessKey));
    reply.Add("Endpoint", GetEndpoint());
    reply.Add("Host", m_Host);
    auto text = std::make_shared<std::string>(reply.Pack(4096, 16));
    FrameHeader request = frame.header;
    boost::asio::post(*m_Pool, [this, c, request, text] { SendReply(c, request, OrvaneCOM::ZUL_OK, *text); });
}

void Runtime::Enqueue(QueuedFrame frame)
{
    const uint64_t causality = frame.frame.header.causality;
    auto queued = std::make_shared<QueuedFrame>(std::move(frame));
    std::lock_guard lock(m_DispatchMutex);
    CausalityQueue& q = m_Queues[causality];
    if (q.waiter)
    {
        q.waiter->Post(MailTask{[this, queued] { Execute(*queued); }, causality, queued});
        return;
    }
    q.frames.push_back(std::move(queued));
    if (!q.running)
    {
        q.running = true;
        boost::asio::post(*m_Pool, [this, causality] { Drain(causality); });
    }
}

void Runtime::Drain(uint64_t causality)
{
    const uint64_t previous = t_DrainCausality;
    t_DrainCausality = causality;
    for (;;)
    {
        std::shared_ptr<QueuedFrame> f;
        {
            std::lock_guard lock(m_DispatchMutex);
            auto it = m_Queues.find(causality);
            if (it == m_Queues.end())
                break;
            if (it->second.frames.empty())
            {
                m_Queues.erase(it);
                break;
            }
            f = std::move(it->second.frames.front());
            it->second.frames.pop_front();
        }
        Execute(*f);
    }
    t_DrainCausality = previous;
}

void Runtime::BeginWait()
{
    const uint64_t causality = t_DrainCausality;
    if (causality == 0)
        return;
    auto mailbox = ThreadMailbox::Current();
    std::lock_guard lock(m_DispatchMutex);
    CausalityQueue& q = m_Queues[causality];
    if (q.waitDepth++ > 0)
        return;
    q.waiter = mailbox;
    while (!q.frames.empty())
    {
        auto f = std::move(q.frames.front());
        q.frames.pop_front();
        mailbox->Post(MailTask{[this, f] { Execute(*f); }, causality, f});
    }
}

void Runtime::EndWait()
{
    const uint64_t causality = t_DrainCausality;
    if (causality == 0)
        return;
    std::lock_guard lock(m_DispatchMutex);
    CausalityQueue& q = m_Queues[causality];
    if (--q.waitDepth > 0)
        return;
    auto back = q.waiter ? q.waiter->TakeFrames(causality) : std::vector<std::shared_ptr<QueuedFrame>>{};
    q.waiter.reset();
    for (auto it = back.rbegin(); it != back.rend(); ++it)
        q.frames.push_front(*it);
}

void Runtime::Execute(QueuedFrame& f)
{
    ServingScope scope(f.connection, f.frame.header.causality);
    switch (f.frame.header.type)
    {
    case FrameType::kCallTwoWay:
    case FrameType::kCallOneWay:
        ExecuteCall(f);
        break;
    case FrameType::kAddRef:
    case FrameType::kRelease:
        ExecuteAddRefRelease(f);
        break;
    case FrameType::kCreate:
        ExecuteCreate(f);
        break;
    case FrameType::kPing:
        SendReply(f.connection, f.frame.header, OrvaneCOM::ZUL_OK, {});
        break;
    case FrameType::kFileOpen:
        ServeFileOpen(*this, f.connection, f.frame);
        break;
    default:
        break;
    }
}

void Runtime::SendReply(const std::shared_ptr<Connection>& c, const FrameHeader& request, int status,
                        std::string_view payload)
{
    FrameHeader h;
    h.type = FrameType::kReply;
    h.callID = request.callID;
    h.causality = request.causality;
    h.instance = request.instance;
    h.wire = request.wire;
    h.status = status;
    (void)c->Send(h, payload);
}

IOrvaneCOMStub* Runtime::PinStub(int instance, const CapabilityToken& token, int& status)
{
    std::lock_guard lock(m_TableMutex);
    auto it = m_Served.find(instance);
    if (it == m_Served.end())
    {
        status = OrvaneCOM::ZUL_STUB_INTERFACE_NOT_KNOWN;
        return nullptr;
    }
    auto* base = dynamic_cast<OrvaneCOMStubBase*>(it->second);
    if (!base || !TokensEqual(base->GetToken(), token))
    {
        status = OrvaneCOM::ZUL_ACCESSDENIED;
        return nullptr;
    }
    it->second->AddRef();
    status = OrvaneCOM::ZUL_OK;
    return it->second;
}

void Runtime::ExecuteCall(QueuedFrame& f)
{
    const FrameHeader& h = f.frame.header;
    const bool twoWay = h.type == FrameType::kCallTwoWay;
    int status = OrvaneCOM::ZUL_OK;
    IOrvaneCOMStub* stub = PinStub(h.instance, h.token, status);
    if (!stub)
    {
        DEBUG_LOG("ZulDebug", 1, "*Warning: rpcbridge: call of wire %u to instance %d refused (%d).\n",
                  h.wire, h.instance, status);
        if (twoWay)
            SendReply(f.connection, h, status, {});
        return;
    }
    AString reply;
    const AString packet(f.frame.payload);
    int result = OrvaneCOM::ZUL_OK;
    auto invoke = [&] { result = stub->Invoke(h.wire, reply, packet); };

    IOrvaneCOMThreadModel* model = stub->GetThreadModel();
    std::shared_ptr<ThreadMailbox> owner = model ? model->GetOwnerMailbox() : nullptr;
    auto me = ThreadMailbox::Current();
    if (owner && owner != me)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto conn = f.connection;
        const uint64_t causality = h.causality;
        const bool posted = owner->Post(MailTask{[&, done, me, conn, causality]
                                                 {
                                                     ServingScope inner(conn, causality);
                                                     invoke();
                                                     done->store(true);
                                                     me->Notify();
                                                 },
                                                 causality, nullptr});
        if (!posted)
            result = OrvaneCOM::ZUL_THREADMODEL_COMM_ERROR;
        else
        {
            BeginWait();
            while (!WaitServing([&] { return done->load(); },
                                ThreadMailbox::Clock::now() + std::chrono::milliseconds(200)))
            {
                if (owner->IsClosed())
                {
                    // The owning thread ended: its queued tasks are dropped and never run.
                    result = OrvaneCOM::ZUL_THREADMODEL_COMM_ERROR;
                    break;
                }
            }
            EndWait();
        }
    }
    else
        invoke();

    ReleaseStubReference(stub);
    if (twoWay)
        SendReply(f.connection, h, result,
                  result == OrvaneCOM::ZUL_OK ? std::string_view(reply) : std::string_view());
}

void Runtime::ExecuteAddRefRelease(QueuedFrame& f)
{
    const FrameHeader& h = f.frame.header;
    std::lock_guard lock(m_TableMutex);
    auto it = m_Served.find(h.instance);
    auto* base = it == m_Served.end() ? nullptr : dynamic_cast<OrvaneCOMStubBase*>(it->second);
    if (!base || !TokensEqual(base->GetToken(), h.token))
    {
        DEBUG_LOG("ZulDebug", 1, "*Warning: rpcbridge: reference frame for instance %d refused.\n",
                  h.instance);
        return;
    }
    if (h.type == FrameType::kAddRef)
    {
        it->second->AddRef();
        ++f.connection->heldRefs[h.instance];
        return;
    }
    auto held = f.connection->heldRefs.find(h.instance);
    if (held == f.connection->heldRefs.end() || held->second <= 0)
    {
        DEBUG_LOG("ZulDebug", 1, "*Warning: rpcbridge: release of instance %d by a peer holding none.\n",
                  h.instance);
        return;
    }
    if (--held->second == 0)
        f.connection->heldRefs.erase(held);
    ReleaseStubReference(it->second);
}

void Runtime::ExecuteCreate(QueuedFrame& f)
{
    io::CBlock request;
    AString factoryName;
    int interfaceID = 0;
    if (!ParseBlock(f.frame.payload, request) || !request.Query("Factory", factoryName) ||
        !request.Query("Interface", interfaceID))
    {
        SendReply(f.connection, f.frame.header, OrvaneCOM::ZUL_TRANSPORT_ERROR, {});
        return;
    }
    std::string text;
    int status = OrvaneCOM::ZUL_OK;
    {
        std::lock_guard lock(m_TableMutex);
        IOrvaneCOMProxyStubFactory* factory = GetFactory(factoryName);
        IOrvaneCOMUnknown* object = nullptr;
        io::CBlock params("Params");
        params.Add("Interface", interfaceID);
        params.Add("Factory", factoryName);
        if (!factory)
            status = OrvaneCOM::ZUL_CANT_GET_CLASSFACTORY;
        else if ((status = factory->CreateStub(&object, interfaceID, params)) == OrvaneCOM::ZUL_OK && !object)
            status = OrvaneCOM::ZUL_STUB_INTERFACE_NOT_KNOWN;
        if (status == OrvaneCOM::ZUL_OK)
        {
            auto* stub = OrvaneCOMFaceCast<IOrvaneCOMStub>(object);
            auto* base = dynamic_cast<OrvaneCOMStubBase*>(stub);
            if (!base)
                status = OrvaneCOM::ZUL_STUB_INTERFACE_NOT_KNOWN;
            else
            {
                base->SetInterfaceID(interfaceID);
                base->SetFactoryName(factoryName);
                RegisterStub(stub);
                stub->AddRef();
                ++f.connection->heldRefs[stub->GetInstanceID()];
                io::CBlock marshalled("Object");
                stub->GetCommParamsToMarshall(marshalled);
                marshalled.Set("Counted", true);
                text = marshalled.Pack(4096, 16);
            }
        }
    }
    SendReply(f.connection, f.frame.header, status, text);
}

void Runtime::OnConnectionLost(const std::shared_ptr<Connection>& c)
{
    {
        std::lock_guard lock(m_ConnMutex);
        std::erase(m_Connections, c);
    }
    if (!m_ShutDown)
        boost::asio::post(*m_Pool,
                          [this, c]
                          {
                              ReleaseHeldRefs(c);
                              NotifyState();
                          });
    else
        NotifyState();
}

void Runtime::ReleaseHeldRefs(const std::shared_ptr<Connection>& c)
{
    std::lock_guard lock(m_TableMutex);
    std::map<int, int> held;
    held.swap(c->heldRefs);
    for (auto& [instance, count] : held)
    {
        for (int i = 0; i < count; ++i)
        {
            auto it = m_Served.find(instance);
            if (it == m_Served.end())
                break;
            ReleaseStubReference(it->second);
        }
    }
}

// ------------------------------------------------------------------ served objects

void Runtime::RegisterStub(IOrvaneCOMStub* stub)
{
    std::lock_guard lock(m_TableMutex);
    m_Served[stub->GetInstanceID()] = stub;
    m_ServedCount = m_Served.size();
    m_ServedEver = true;
}

int Runtime::ReleaseStubReference(IOrvaneCOMStub* stub)
{
    std::lock_guard lock(m_TableMutex);
    const int instance = stub->GetInstanceID();
    IOrvaneCOMProxyStubFactory* factory = GetFactory(stub->GetProxyStubFactoryName());
    const int r = factory ? factory->ReleaseStub(stub, true) : stub->Release();
    if (r == OrvaneCOM::ZUL_CLOSE)
    {
        m_Served.erase(instance);
        m_ServedCount = m_Served.size();
        NotifyState();
    }
    return r;
}

bool Runtime::IsServed(int instance)
{
    std::lock_guard lock(m_TableMutex);
    return m_Served.count(instance) != 0;
}

size_t Runtime::CountServed()
{
    return m_ServedCount.load();
}

IOrvaneCOMProxyStubFactory* Runtime::GetFactory(const AString& name)
{
    std::lock_guard lock(m_TableMutex);
    auto it = m_Factories.find(name);
    if (it != m_Factories.end())
        return it->second;
    OrvaneCOMCreatorFunction creator = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetFactoryCreator(name);
    if (!creator)
        return nullptr;
    IOrvaneCOMUnknown* object = nullptr;
    if (creator(&object) != OrvaneCOM::ZUL_OK || !object)
        return nullptr;
    auto* factory = OrvaneCOMFaceCast<IOrvaneCOMProxyStubFactory>(object);
    if (!factory)
    {
        delete object;
        return nullptr;
    }
    m_Factories[name] = factory;
    return factory;
}

// ------------------------------------------------------------------ engines

void Runtime::SetEngineTable(const EngineTable& table)
{
    std::lock_guard lock(m_StateMutex);
    m_EngineTable = table;
}

int Runtime::CoCreateInstance(const AString& className, const AString& version, const AString& factoryName,
                              int mode, IOrvaneCOMUnknown** out)
{
    if (!out)
        return OrvaneCOM::ZUL_NOTSUPPORTED;
    std::optional<EngineEntry> entry;
    {
        std::lock_guard lock(m_StateMutex);
        entry = m_EngineTable.Find(className, version);
    }
    if (!entry)
        return OrvaneCOM::ZUL_NO_CONFIG_INFORMATION;
    if (::access(entry->program.c_str(), X_OK) != 0)
        return errno == ENOENT ? OrvaneCOM::ZUL_CREATE_PROCESS_ERROR_FILE_NOT_FOUND
                               : OrvaneCOM::ZUL_CREATE_PROCESS_FAILED;
    if (int r = EnsureListener(); r != OrvaneCOM::ZUL_OK)
        return r;

    auto launch = std::make_shared<Launch>();
    launch->token = NewCapabilityToken();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return OrvaneCOM::ZUL_CREATE_PROCESS_FAILED;
    const AString endpoint = GetEndpoint();
    const AString modeText = AString::Fmt("%d", mode);
    std::vector<std::string> args = {entry->program, "-rpcconnect", endpoint, "-rpcmode",
                                     modeText,       "-rpctokenfd", "3"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 3);
    pid_t pid = 0;
    {
        std::lock_guard lock(m_StateMutex);
        m_Launches.push_back(launch);
    }
    const int rc = ::posix_spawn(&pid, entry->program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    auto forget = [&]
    {
        std::lock_guard lock(m_StateMutex);
        std::erase(m_Launches, launch);
    };
    if (rc != 0)
    {
        ::close(fds[1]);
        forget();
        return rc == ENOENT ? OrvaneCOM::ZUL_CREATE_PROCESS_ERROR_FILE_NOT_FOUND
                            : OrvaneCOM::ZUL_CREATE_PROCESS_FAILED;
    }
    {
        std::lock_guard lock(m_StateMutex);
        launch->pid = pid;
    }
    const std::string tokenLine = TokenToHex(launch->token) + "\n";
    (void)!::write(fds[1], tokenLine.data(), tokenLine.size());
    ::close(fds[1]);

    // Wait for the engine to connect back (or to die, or for the time to run out).
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(GetSettings().connectTimeoutMs);
    std::shared_ptr<Connection> c;
    int status = OrvaneCOM::ZUL_OK;
    {
        std::unique_lock lock(m_StateMutex);
        for (;;)
        {
            if (launch->connection)
            {
                c = launch->connection;
                break;
            }
            int ws = 0;
            if (::waitpid(pid, &ws, WNOHANG) == pid)
            {
                pid = 0;
                status = OrvaneCOM::ZUL_CREATE_PROCESS_FAILED;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
            {
                status = OrvaneCOM::ZUL_STUB_CONNECT_TIMEOUT;
                break;
            }
            m_StateCond.wait_for(lock, std::chrono::milliseconds(50));
        }
        std::erase(m_Launches, launch);
    }
    if (status != OrvaneCOM::ZUL_OK)
    {
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return status;
    }
    // Reap the engine whenever it ends.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();

    io::CBlock request("Create");
    request.Add("Factory", factoryName);
    request.Add("Interface", 1);
    request.Add("ClassName", className);
    request.Add("Version", version);
    FrameHeader h;
    h.type = FrameType::kCreate;
    h.callID = NextCallID();
    h.causality = CurrentCausality();
    auto me = ThreadMailbox::Current();
    auto pending = c->AddPending(h.callID);
    if (!pending)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    {
        std::lock_guard lock(pending->mutex);
        pending->notify = [me] { me->Notify(); };
    }
    if (c->Send(h, request.Pack(4096, 16)) != OrvaneCOM::ZUL_OK)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    const bool done =
        WaitServing([&] { return pending->IsDone(); },
                    ThreadMailbox::Clock::now() + std::chrono::milliseconds(GetSettings().connectTimeoutMs));
    {
        std::lock_guard lock(pending->mutex);
        pending->notify = nullptr;
    }
    if (!done)
    {
        c->RemovePending(h.callID);
        c->Close();
        return OrvaneCOM::ZUL_STUB_CONNECT_TIMEOUT;
    }
    if (pending->status != OrvaneCOM::ZUL_OK)
    {
        c->Close();
        return pending->status;
    }
    io::CBlock marshalled;
    if (!ParseBlock(pending->reply, marshalled))
    {
        c->Close();
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    }
    ServingScope scope(c, CurrentCausality());
    return OrvaneCOM::UnMarshallBlockToInterface(marshalled, out);
}

int Runtime::ServerMain(int argc, char** argv)
{
    AString endpoint;
    int tokenFd = -1;
    for (int i = 1; i + 1 < argc; ++i)
    {
        const std::string_view a = argv[i];
        if (a == "-rpcconnect")
            endpoint = argv[++i];
        else if (a == "-rpctokenfd")
            tokenFd = std::atoi(argv[++i]);
        else if (a == "-rpcmode")
            ++i;
    }
    if (endpoint.empty() || tokenFd < 0)
        return 2;
    char buf[80] = {};
    size_t got = 0;
    while (got < sizeof(buf) - 1)
    {
        const ssize_t n = ::read(tokenFd, buf + got, sizeof(buf) - 1 - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
        if (std::memchr(buf, '\n', got))
            break;
    }
    ::close(tokenFd);
    AString text(buf, got);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    CapabilityToken token{};
    if (!TokenFromHex(text, token))
        return 2;
    (void)EnsureListener();
    std::shared_ptr<Connection> creator;
    if (ConnectTo(endpoint, &token, creator) != OrvaneCOM::ZUL_OK)
        return 3;
    {
        std::unique_lock lock(m_StateMutex);
        m_StateCond.wait(lock,
                         [&]
                         {
                             if (!creator->IsOpen())
                                 return true;
                             return m_ServedEver.load() && m_ServedCount.load() == 0;
                         });
    }
    Shutdown();
    return 0;
}

void Runtime::Shutdown()
{
    if (m_ShutDown.exchange(true))
        return;
    std::vector<std::shared_ptr<Connection>> connections;
    AString endpoint;
    {
        std::lock_guard lock(m_ConnMutex);
        if (m_Acceptor)
        {
            boost::system::error_code ec;
            m_Acceptor->close(ec);
        }
        connections = m_Connections;
        endpoint = m_Endpoint;
    }
    for (auto& c : connections)
        c->Close();
    if (m_LoopbackA)
        m_LoopbackA->Close();
    if (m_LoopbackB)
        m_LoopbackB->Close();
    m_Work.reset();
    // Let the read loops see their closed sockets, then stop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!m_IO.stopped() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_IO.stop();
    if (m_IOThread.joinable())
        m_IOThread.join();
    m_Pool->stop();
    m_Pool->join();
    if (!endpoint.empty())
        ::unlink(endpoint.c_str());
    {
        std::lock_guard lock(m_ConnMutex);
        m_Acceptor.reset();
        m_Connections.clear();
        m_LoopbackA.reset();
        m_LoopbackB.reset();
    }
}

} // namespace rpcbridge
