// Calls through the transport inside one process: the process reaches its own objects over
// the in-process loopback pair, and a raw client probes its socket.
#include "RpcTestService.h"

#include "rpcbridge/FrameCodec.h"
#include "rpcbridge/IPvDesktop.h"
#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMConfigurationManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace
{

class PumpingDesktop : public IPvDesktop
{
public:
    void PumpOrvaneCOMMessages() override
    {
        ++pumps;
        OrvaneCOM::PumpMessages();
    }
    std::atomic<int> pumps{0};
};

// A callback that calls the service again from inside the callback (the service's worker is
// waiting for this callback's reply at that moment).
class ReentrantCallback : public RpcTestCallbackStub<OrvaneCOMSingleThreadModel, ReentrantCallback>
{
public:
    int Notify(int value, int& outValue) override
    {
        AString text;
        io::CBlock data;
        inner = service->Echo("again", io::CBlock("X"), text, data);
        outValue = value + 1;
        return text == "again" ? 0 : 5;
    }
    IRpcTestService* service = nullptr;
    int inner = -100;
};

class TransportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterRpcTestFactory();
        auto* config = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetCOMConfigurationManager();
        auto s = config->Get();
        s.callTimeoutMs = 10000; // no test waits forever
        s.connectTimeoutMs = 10000;
        config->Set(s);
        ASSERT_EQ(OrvaneCOM::ConnectLoopback(), 0);
    }

    void SetUp() override
    {
        m_Previous = SetIPvDesktop(&desktop);
        service = new CRpcTestService();
        ASSERT_EQ(OrvaneCOM::CreateObject(service, 1, kRpcTestFactoryName, 100), 0);
        ASSERT_EQ(OrvaneCOM::MarshallInterfaceToBlock(service, marshalled), 0);
        proxy = MakeProxy(marshalled);
        ASSERT_NE(proxy, nullptr);
    }

    void TearDown() override
    {
        if (proxy)
        {
            EXPECT_EQ(OrvaneCOM::ReleaseInstance(proxy), 0);
        }
        // The release frame travels first; then the owner's count is the last.
        WaitFor([&] { return service->GetRefCount() == 1; });
        EXPECT_EQ(OrvaneCOM::ReleaseStubInstance(service), OrvaneCOM::ZUL_CLOSE);
        SetIPvDesktop(m_Previous);
    }

    static RpcTestServiceProxy* MakeProxy(const io::CBlock& block, int* status = nullptr)
    {
        IOrvaneCOMUnknown* out = nullptr;
        const int r = OrvaneCOM::UnMarshallBlockToInterface(block, &out);
        if (status)
            *status = r;
        return r == 0 ? dynamic_cast<RpcTestServiceProxy*>(out) : nullptr;
    }

    template <class F> static bool WaitFor(F condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    PumpingDesktop desktop;
    IPvDesktop* m_Previous = nullptr;
    CRpcTestService* service = nullptr;
    io::CBlock marshalled{"0"};
    RpcTestServiceProxy* proxy = nullptr;
};

// A raw client of the process's socket.
int ConnectRaw(const AString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the peer closes fd within the time.
bool ClosedByPeer(int fd, int milliseconds = 3000)
{
    char buf[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0)
        {
            const ssize_t n = ::read(fd, buf, sizeof(buf));
            if (n <= 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(TransportTest, EchoRoundTripsTextAndBlock)
{
    io::CBlock data("Data");
    data.Add("third", 1.0 / 3.0);
    data.Add("q", "it's");
    data.AddBlock("Sub").Add("n", -7);
    AString text;
    io::CBlock back;
    EXPECT_EQ(proxy->Echo("h\xC3\xA9llo 'x'\n", data, text, back), 0);
    EXPECT_EQ(text, AString("h\xC3\xA9llo 'x'\n"));
    EXPECT_TRUE(back.IsEqual(data));
}

TEST_F(TransportTest, OneWayCallsOfAThreadAreNeverOvertaken)
{
    for (int i = 1; i <= 200; ++i)
        ASSERT_EQ(proxy->Post(i), 0);
    int posts = -1;
    EXPECT_EQ(proxy->Hold(0, nullptr, posts), 0);
    EXPECT_EQ(posts, 200);
    const std::vector<int> seen = service->GetPosts();
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(seen[i], i + 1);
}

TEST_F(TransportTest, CallbackOfTheWaitingThreadIsServedDuringTheWait)
{
    auto* callback = new CRpcTestCallback();
    ASSERT_EQ(OrvaneCOM::CreateObject(callback, 2, kRpcTestFactoryName, 100), 0);
    int posts = -1;
    EXPECT_EQ(proxy->Hold(0, callback, posts), 0);
    EXPECT_EQ(callback->calls.load(), 1);
    EXPECT_EQ(callback->lastThread, std::this_thread::get_id());
    EXPECT_GE(desktop.pumps.load(), 1);
    WaitFor([&] { return callback->GetRefCount() == 1; });
    EXPECT_EQ(OrvaneCOM::ReleaseStubInstance(callback), OrvaneCOM::ZUL_CLOSE);
}

TEST_F(TransportTest, IdleOwnerThreadIsToldAndPumpsItsCalls)
{
    // A user-interface thread that waits in its own loop, not in an RPC call.
    std::promise<CRpcTestCallback*> made;
    std::atomic<bool> stop{false};
    std::thread ui(
        [&]
        {
            std::mutex m;
            std::condition_variable cv;
            bool posted = false;
            OrvaneCOM::SetThreadMessageNotifier(
                [&]
                {
                    std::lock_guard lock(m);
                    posted = true;
                    cv.notify_all();
                });
            auto* callback = new CRpcTestCallback();
            EXPECT_EQ(OrvaneCOM::CreateObject(callback, 2, kRpcTestFactoryName, 100), 0);
            made.set_value(callback);
            while (!stop)
            {
                std::unique_lock lock(m);
                cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return posted; });
                posted = false;
                lock.unlock();
                OrvaneCOM::PumpMessages();
            }
            WaitFor([&] { return callback->GetRefCount() == 1; });
            EXPECT_EQ(OrvaneCOM::ReleaseStubInstance(callback), OrvaneCOM::ZUL_CLOSE);
            OrvaneCOM::SetThreadMessageNotifier({});
        });
    CRpcTestCallback* callback = made.get_future().get();
    int posts = -1;
    EXPECT_EQ(proxy->Hold(0, callback, posts), 0);
    EXPECT_EQ(callback->calls.load(), 1);
    EXPECT_NE(callback->lastThread, std::this_thread::get_id());
    stop = true;
    ui.join();
}

TEST_F(TransportTest, NestedCallBackIntoTheServiceDoesNotDeadlock)
{
    auto* callback = new ReentrantCallback();
    callback->service = proxy;
    ASSERT_EQ(OrvaneCOM::CreateObject(callback, 2, kRpcTestFactoryName, 100), 0);
    int posts = -1;
    EXPECT_EQ(proxy->Hold(0, callback, posts), 0);
    EXPECT_EQ(callback->inner, 0);
    WaitFor([&] { return callback->GetRefCount() == 1; });
    EXPECT_EQ(OrvaneCOM::ReleaseStubInstance(callback), OrvaneCOM::ZUL_CLOSE);
}

TEST_F(TransportTest, ForgedTokenAndUnknownInstanceAreRefused)
{
    struct Case
    {
        const char* key;
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"Token", "0123456789abcdef0123456789abcdef", OrvaneCOM::ZUL_ACCESSDENIED},
        {"Instance", "999999", OrvaneCOM::ZUL_STUB_INTERFACE_NOT_KNOWN},
    };
    for (const Case& c : cases)
    {
        io::CBlock forged = marshalled;
        forged.Remove(c.key);
        if (std::string_view(c.key) == "Instance")
            forged.Add(c.key, std::atoi(c.value));
        else
            forged.Add(c.key, c.value);
        RpcTestServiceProxy* bad = MakeProxy(forged);
        ASSERT_NE(bad, nullptr) << c.key;
        AString text = "untouched";
        io::CBlock back;
        EXPECT_EQ(bad->Echo("x", io::CBlock("D"), text, back), c.expected) << c.key;
        EXPECT_EQ(text, AString("untouched")) << c.key;
        EXPECT_EQ(OrvaneCOM::ReleaseInstance(bad), 0);
    }
    io::CBlock broken = marshalled;
    broken.Remove("Token");
    int status = 0;
    EXPECT_EQ(MakeProxy(broken, &status), nullptr);
    EXPECT_EQ(status, OrvaneCOM::ZUL_TRANSPORT_ERROR);
    // The real object was not harmed.
    AString text;
    io::CBlock back;
    EXPECT_EQ(proxy->Echo("ok", io::CBlock("D"), text, back), 0);
    EXPECT_EQ(service->GetRefCount(), 2) << "refused reference frames took no count";
}

TEST_F(TransportTest, ReferencesTravelAsAddRefAndRelease)
{
    EXPECT_TRUE(WaitFor([&] { return service->GetRefCount() == 2; })) << "owner + proxy";
    RpcTestServiceProxy* second = MakeProxy(marshalled);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(WaitFor([&] { return service->GetRefCount() == 3; }));
    EXPECT_EQ(OrvaneCOM::ReleaseInstance(second), 0);
    EXPECT_TRUE(WaitFor([&] { return service->GetRefCount() == 2; }));
}

TEST_F(TransportTest, ParallelCallersAllGetTheirAnswers)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 50; ++i)
                {
                    AString text;
                    io::CBlock back;
                    const AString mine = AString::Fmt("%d-%d", t, i);
                    if (proxy->Echo(mine, io::CBlock("D"), text, back) != 0 || text != mine)
                        ++failures;
                }
            });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(TransportTest, CallsOfDifferentThreadsRunInParallel)
{
    RpcTestServiceProxy* second = MakeProxy(marshalled);
    ASSERT_NE(second, nullptr);
    const auto start = std::chrono::steady_clock::now();
    int postsA = -1, postsB = -1;
    std::thread other([&] { EXPECT_EQ(second->Hold(400, nullptr, postsB), 0); });
    EXPECT_EQ(proxy->Hold(400, nullptr, postsA), 0);
    other.join();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_LT(ms, 750) << "two 400 ms calls of two threads overlap";
    EXPECT_EQ(OrvaneCOM::ReleaseInstance(second), 0);
}

TEST_F(TransportTest, HostileClientsAreCutOffWithoutHarm)
{
    AString endpoint;
    ASSERT_TRUE(marshalled.Query("Endpoint", endpoint));
    ASSERT_FALSE(endpoint.empty());

    auto header = [](rpcbridge::FrameType type, uint32_t length)
    {
        rpcbridge::FrameHeader h;
        h.type = type;
        h.payloadLength = length;
        std::string bytes(rpcbridge::kFrameHeaderSize, '\0');
        rpcbridge::EncodeFrameHeader(h, reinterpret_cast<uint8_t*>(bytes.data()));
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const std::string forgedHello = rpcbridge::EncodeFrame(
        rpcbridge::FrameHeader{rpcbridge::FrameType::kHello},
        "$begin 'Hello'\nProcess=1\nLaunchToken='00112233445566778899aabbccddeeff'\n$end 'Hello'\n");
    const Case cases[] = {
        {"oversized frame", header(rpcbridge::FrameType::kHello, 0xFFFFFFF0u)},
        {"call before hello",
         rpcbridge::EncodeFrame(rpcbridge::FrameHeader{rpcbridge::FrameType::kCallTwoWay}, "")},
        {"forged launch token", forgedHello},
        {"garbage", std::string(200, '\x7f')},
        {"hello that is no block",
         rpcbridge::EncodeFrame(rpcbridge::FrameHeader{rpcbridge::FrameType::kHello}, "$begin 'x")},
    };
    for (const Case& c : cases)
    {
        const int fd = ConnectRaw(endpoint);
        ASSERT_GE(fd, 0) << c.name;
        ASSERT_EQ(::write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()))
            << c.name;
        EXPECT_TRUE(ClosedByPeer(fd)) << c.name;
        ::close(fd);
    }
    // A truncated frame, then the client goes away.
    const int fd = ConnectRaw(endpoint);
    ASSERT_GE(fd, 0);
    const std::string half = header(rpcbridge::FrameType::kHello, 100).substr(0, 30);
    ASSERT_EQ(::write(fd, half.data(), half.size()), 30);
    ::close(fd);

    AString text;
    io::CBlock back;
    EXPECT_EQ(proxy->Echo("still here", io::CBlock("D"), text, back), 0);
    EXPECT_EQ(text, AString("still here"));
}

TEST_F(TransportTest, ReferencesOfAPeerGoWithItsConnection)
{
    AString endpoint, tokenText;
    int instance = 0;
    ASSERT_TRUE(marshalled.Query("Endpoint", endpoint));
    ASSERT_TRUE(marshalled.Query("Instance", instance));
    ASSERT_TRUE(marshalled.Query("Token", tokenText));
    rpcbridge::FrameHeader h;
    ASSERT_TRUE(rpcbridge::TokenFromHex(tokenText, h.token));
    ASSERT_TRUE(WaitFor([&] { return service->GetRefCount() == 2; }));

    const int fd = ConnectRaw(endpoint);
    ASSERT_GE(fd, 0);
    std::string bytes = rpcbridge::EncodeFrame(rpcbridge::FrameHeader{rpcbridge::FrameType::kHello, 1},
                                               "$begin 'Hello'\nProcess=424242\n$end 'Hello'\n");
    h.type = rpcbridge::FrameType::kAddRef;
    h.instance = instance;
    bytes += rpcbridge::EncodeFrame(h, "");
    bytes += rpcbridge::EncodeFrame(h, "");
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_TRUE(WaitFor([&] { return service->GetRefCount() == 4; })) << "two counts held by the peer";
    ::close(fd);
    EXPECT_TRUE(WaitFor([&] { return service->GetRefCount() == 2; })) << "released when the peer went away";
}

TEST_F(TransportTest, SilentClientIsClosed)
{
    auto* config = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetCOMConfigurationManager();
    const auto saved = config->Get();
    auto s = saved;
    s.connectTimeoutMs = 200;
    config->Set(s);
    AString endpoint;
    ASSERT_TRUE(marshalled.Query("Endpoint", endpoint));
    const int fd = ConnectRaw(endpoint);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ClosedByPeer(fd, 3000));
    ::close(fd);
    config->Set(saved);
}

TEST_F(TransportTest, OversizedCallIsRefusedBeforeItLeaves)
{
    auto* config = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetCOMConfigurationManager();
    const auto saved = config->Get();
    auto s = saved;
    s.maxPayloadBytes = 1000;
    config->Set(s);
    AString text = "untouched";
    io::CBlock back;
    EXPECT_EQ(proxy->Echo(AString(5000, 'x'), io::CBlock("D"), text, back), OrvaneCOM::ZUL_TRANSPORT_ERROR);
    EXPECT_EQ(proxy->Post(1), 0);
    config->Set(saved);
    EXPECT_EQ(proxy->Echo("fine", io::CBlock("D"), text, back), 0);
}
