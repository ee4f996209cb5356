// The proxy's callback-event wait: it ends on the event, lets the desktop pump the calls
// posted to the waiting thread, and keeps its limit in whole seconds.
#include "OrvaneCOM/OrvaneCOMProxy.h"

#include "../../../platform/rpcbridge/src/ThreadMailbox.h"

#include "rpcbridge/IPvDesktop.h"

#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <thread>

namespace
{

class WaitProxy : public OrvaneCOMProxy<WaitProxy>
{
public:
    static constexpr int kInterfaceID = 1;
    static constexpr const char* kFactoryName = "WaitFactory";
};

class CountingDesktop : public IPvDesktop
{
public:
    void PumpOrvaneCOMMessages() override
    {
        ++pumps;
        OrvaneCOM::PumpMessages();
    }
    int pumps = 0;
};

class DesktopScope
{
public:
    explicit DesktopScope(IPvDesktop* desktop) : m_Previous(SetIPvDesktop(desktop)) {}
    ~DesktopScope() { SetIPvDesktop(m_Previous); }

private:
    IPvDesktop* m_Previous;
};

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

} // namespace

TEST(Wait, UnlimitedWaitReturnsOnlyOnTheEventAndServesPostedCalls)
{
    WaitProxy proxy;
    CountingDesktop desktop;
    DesktopScope scope(&desktop);
    auto mailbox = rpcbridge::ThreadMailbox::Current();
    int served = 0;
    std::thread other(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A call queued to the waiting thread: served during the wait, on that thread.
            const auto waiter = mailbox->GetOwner();
            mailbox->Post({[&, waiter]
                           {
                               EXPECT_EQ(std::this_thread::get_id(), waiter);
                               ++served;
                           },
                           0, nullptr});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            proxy.SetProxyCallbackEvent();
        });
    const auto start = Clock::now();
    EXPECT_EQ(proxy.WaitForProxyCallbackEvent(-1), 0);
    EXPECT_GE(MsSince(start), 140);
    other.join();
    EXPECT_EQ(served, 1);
    EXPECT_EQ(desktop.pumps, 1);
    EXPECT_TRUE(proxy.GetCallbackFlag());
}

TEST(Wait, AutoResetEventWakesOneWait)
{
    WaitProxy proxy;
    proxy.SetProxyCallbackEvent();
    EXPECT_EQ(proxy.WaitForProxyCallbackEvent(0), 0);
    EXPECT_EQ(proxy.WaitForProxyCallbackEvent(20), 258);
    proxy.SetProxyCallbackEvent();
    EXPECT_TRUE(proxy.ResetProxyCallbackEvent());
    EXPECT_EQ(proxy.WaitForProxyCallbackEvent(20), 258);
    EXPECT_TRUE(proxy.CloseProxyCallbackEvent());
    EXPECT_EQ(proxy.WaitForProxyCallbackEvent(-1), 1) << "a wait without an event fails at once";
}

TEST(Wait, LimitAfterAPostedCallCountsWholeSeconds)
{
    // 2500 ms with a call posted at once: the later waits use start + 2 - now whole seconds,
    // so the wait ends at the second boundary two seconds after the start at the latest.
    WaitProxy proxy;
    CountingDesktop desktop;
    DesktopScope scope(&desktop);
    auto mailbox = rpcbridge::ThreadMailbox::Current();
    mailbox->Post({[] {}, 0, nullptr});
    const auto start = Clock::now();
    EXPECT_EQ(proxy.WaitForProxyCallbackEvent(2500), 258);
    const long long ms = MsSince(start);
    EXPECT_LE(ms, 2200);
    EXPECT_GE(ms, 900);
    EXPECT_EQ(desktop.pumps, 1);
}

TEST(Wait, WithoutADesktopTheWaitWarnsAndServesTheCallItself)
{
    WaitProxy proxy;
    DesktopScope scope(nullptr);
    std::ostringstream log;
    diag::DebugLogScope logScope(log, "ZulDebug:1");
    diag::AssertionCapture asserts;
    auto mailbox = rpcbridge::ThreadMailbox::Current();
    bool served = false;
    mailbox->Post({[&]
                   {
                       served = true;
                       proxy.SetProxyCallbackEvent();
                   },
                   0, nullptr});
    EXPECT_EQ(proxy.WaitForProxyCallbackEvent(5000), 0);
    EXPECT_TRUE(served);
    EXPECT_NE(log.str().find("*Warning: OrvaneCOMProxy WaitForProxyCallbackEvent: No PV Desktop."),
              std::string::npos);
    EXPECT_TRUE(asserts.Contains("idt"));
}
