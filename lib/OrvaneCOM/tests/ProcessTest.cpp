// Objects served by a child process: the layer starts the test server from an engine table,
// the server connects back with its one-time token and serves the test interface.
#include "RpcTestService.h"

#include "rpcbridge/IPvDesktop.h"
#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMConfigurationManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>

namespace
{

class PumpingDesktop : public IPvDesktop
{
public:
    void PumpOrvaneCOMMessages() override { OrvaneCOM::PumpMessages(); }
};

class ProcessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterRpcTestFactory();
        auto* config = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetCOMConfigurationManager();
        auto s = config->Get();
        s.callTimeoutMs = 15000; // no test waits forever
        s.connectTimeoutMs = 15000;
        config->Set(s);
        rpcbridge::EngineTable table;
        table.Add({"RPCTESTSERVER", "1.0", QX_RPC_TEST_SERVER});
        table.Add({"MISSINGSERVER", "1.0", "/nonexistent/qx/rpc/server"});
        OrvaneCOM::SetEngineTable(table);
    }
    void SetUp() override { m_Previous = SetIPvDesktop(&desktop); }
    void TearDown() override { SetIPvDesktop(m_Previous); }

    static RpcTestServiceProxy* Start()
    {
        IOrvaneCOMUnknown* out = nullptr;
        const int r = OrvaneCOM::CoCreateInstance("RpcTestServer", "1.0", kRpcTestFactoryName, 100, &out);
        EXPECT_EQ(r, 0);
        return r == 0 ? dynamic_cast<RpcTestServiceProxy*>(out) : nullptr;
    }

    PumpingDesktop desktop;
    IPvDesktop* m_Previous = nullptr;
};

long long MsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t)
        .count();
}

} // namespace

TEST_F(ProcessTest, ChildServesTheThreeWiresAndCallsBack)
{
    RpcTestServiceProxy* proxy = Start();
    ASSERT_NE(proxy, nullptr);
    EXPECT_NE(proxy->GetServerProcessID(), 0);

    io::CBlock data("Data");
    data.Add("third", 1.0 / 3.0);
    AString text;
    io::CBlock back;
    EXPECT_EQ(proxy->Echo("over there", data, text, back), 0);
    EXPECT_EQ(text, AString("over there"));
    EXPECT_TRUE(back.IsEqual(data));

    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(proxy->Post(i), 0);
    auto* callback = new CRpcTestCallback();
    ASSERT_EQ(OrvaneCOM::CreateObject(callback, 2, kRpcTestFactoryName, 100), 0);
    int posts = -1;
    EXPECT_EQ(proxy->Hold(0, callback, posts), 0);
    EXPECT_EQ(posts, 50);
    EXPECT_EQ(callback->calls.load(), 1);
    EXPECT_EQ(callback->lastValue.load(), 50);
    EXPECT_EQ(callback->lastThread, std::this_thread::get_id()) << "single-thread callback runs on its owner";

    // Releasing the last proxy ends the child's object, and with it the child.
    const int pid = proxy->GetServerProcessID();
    EXPECT_EQ(OrvaneCOM::ReleaseInstance(proxy), 0);
    const auto start = std::chrono::steady_clock::now();
    while (::kill(pid, 0) == 0 && MsSince(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(::kill(pid, 0), 0) << "the child ended";
    while (callback->GetRefCount() != 1 && MsSince(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(OrvaneCOM::ReleaseStubInstance(callback), OrvaneCOM::ZUL_CLOSE)
        << "the child let go of the callback";
}

TEST_F(ProcessTest, KillingTheChildFailsThePendingCallPromptly)
{
    RpcTestServiceProxy* proxy = Start();
    ASSERT_NE(proxy, nullptr);
    const int pid = proxy->GetServerProcessID();
    ASSERT_GT(pid, 0);
    std::thread killer(
        [pid]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(pid, SIGKILL);
        });
    int posts = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(proxy->Hold(10000, nullptr, posts), OrvaneCOM::ZUL_TRANSPORT_ERROR);
    EXPECT_LT(MsSince(start), 2000);
    EXPECT_EQ(posts, -1);
    killer.join();
    AString text;
    io::CBlock back;
    EXPECT_EQ(proxy->Echo("gone", io::CBlock("D"), text, back), OrvaneCOM::ZUL_TRANSPORT_ERROR);
    EXPECT_FALSE(proxy->IsConnected());
    EXPECT_EQ(OrvaneCOM::ReleaseInstance(proxy), 0);
}

TEST_F(ProcessTest, CreationFailuresTable)
{
    struct Case
    {
        const char* className;
        const char* version;
        const char* factory;
        int expected;
    };
    const Case cases[] = {
        {"NOSUCHENGINE", "1.0", kRpcTestFactoryName, OrvaneCOM::ZUL_NO_CONFIG_INFORMATION},
        {"RPCTESTSERVER", "2.0", kRpcTestFactoryName, OrvaneCOM::ZUL_NO_CONFIG_INFORMATION},
        {"MISSINGSERVER", "1.0", kRpcTestFactoryName, OrvaneCOM::ZUL_CREATE_PROCESS_ERROR_FILE_NOT_FOUND},
        {"RPCTESTSERVER", "1.0", "NoSuchFactory", OrvaneCOM::ZUL_CANT_GET_CLASSFACTORY},
    };
    for (const Case& c : cases)
    {
        IOrvaneCOMUnknown* out = nullptr;
        EXPECT_EQ(OrvaneCOM::CoCreateInstance(c.className, c.version, c.factory, 100, &out), c.expected)
            << c.className << " " << c.factory;
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(ProcessTest, TwoChildrenAreServedSideBySide)
{
    RpcTestServiceProxy* a = Start();
    RpcTestServiceProxy* b = Start();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->GetServerProcessID(), b->GetServerProcessID());
    ASSERT_EQ(a->Post(1), 0);
    int posts = -1;
    EXPECT_EQ(b->Hold(0, nullptr, posts), 0);
    EXPECT_EQ(posts, 0) << "posts went to the other child";
    EXPECT_EQ(a->Hold(0, nullptr, posts), 0);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(OrvaneCOM::ReleaseInstance(a), 0);
    EXPECT_EQ(OrvaneCOM::ReleaseInstance(b), 0);
}
