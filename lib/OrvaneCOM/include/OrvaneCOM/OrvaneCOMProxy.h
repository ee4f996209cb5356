#pragma once
// The proxy template: one instantiation per generated proxy class T. T supplies the
// class-wide interface identifier (T::kInterfaceID) and the initial factory name
// (T::kFactoryName). The template owns the proxy's callback event, on which the RPC layer's
// two-way calls wait: the wait wakes on posted thread messages too and lets the desktop pump
// them, so that a thread waiting for a reply still serves the calls queued for it.

#include "rpcbridge/IPvDesktop.h"
#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMEvent.h"
#include "rpcbridge/OrvaneCOMProxyBase.h"

#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"

#include <cerrno>
#include <ctime>
#include <memory>
#include <new>

template <class T> class OrvaneCOMProxy : public OrvaneCOMProxyBase
{
public:
    OrvaneCOMProxy() : m_CallbackEvent(new (std::nothrow) OrvaneCOMEvent())
    {
        if (!m_CallbackEvent)
        {
            DEBUG_LOG("ZulDebug", 1,
                      "*Error: OrvaneCOMProxy template constructor: Error creating callback event.\n");
            BK_ASSERT_MSG(false, "m_CallbackEvent != NULL");
        }
    }

    // Class-wide values.
    int GetInterfaceID() const override { return T::kInterfaceID; }
    AString GetProxyStubFactoryName() const override { return ClassFactoryName(); }
    AString SetProxyStubFactoryName(const AString& name) override
    {
        ClassFactoryName() = name;
        return ClassFactoryName();
    }

    // Waits for the callback event up to milliseconds (-1: no limit): 0 signalled, 258 time
    // out, 1 when the wait cannot be made. A message posted to the thread lets the desktop
    // pump; the wait then goes on with the rest of the limit counted in whole seconds.
    int WaitForProxyCallbackEvent(int milliseconds) override
    {
        if (!m_CallbackEvent)
            return 1;
        const std::time_t start = std::time(nullptr);
        int timeout = milliseconds;
        for (;;)
        {
            const int ret = OrvaneCOM::MsgWaitForEvent(*m_CallbackEvent, timeout);
            if (ret == OrvaneCOM::kWaitSignalled)
                return 0;
            if (ret == OrvaneCOM::kWaitTimeout)
                return OrvaneCOM::kWaitTimeout;
            if (ret == OrvaneCOM::kWaitFailed)
                return 1;
            if (ret != OrvaneCOM::kWaitMessage)
            {
                DEBUG_LOG("ZulDebug", 1,
                          "*Warning: OrvaneCOMProxy WaitForProxyCallbackEvent: Unexpected result %d.\n", ret);
                BK_ASSERT_MSG(false, "ret == WAIT_OBJECT_0 + 1");
            }
            if (IPvDesktop* idt = GetIPvDesktop())
                idt->PumpOrvaneCOMMessages();
            else
            {
                DEBUG_LOG("ZulDebug", 1,
                          "*Warning: OrvaneCOMProxy WaitForProxyCallbackEvent: No PV Desktop.\n");
                BK_ASSERT_MSG(false, "idt");
                // Without a desktop the layer serves the thread's queue itself; otherwise
                // the queued call would wake every wait again and never run.
                OrvaneCOM::PumpMessages();
            }
            if (milliseconds != -1)
            {
                const long long left = (static_cast<long long>(start) + milliseconds / 1000 -
                                        static_cast<long long>(std::time(nullptr))) *
                                       1000;
                timeout = left > 0 ? static_cast<int>(left) : 0;
            }
        }
    }

    bool SetProxyCallbackEvent() override
    {
        m_CallbackFlag = true;
        if (!m_CallbackEvent)
        {
            DEBUG_LOG("ZulDebug", 1, "*Warning: OrvaneCOMProxy template SetEvent error: %d.\n", EINVAL);
            return false;
        }
        m_CallbackEvent->Set();
        return true;
    }
    bool ResetProxyCallbackEvent() override
    {
        if (!m_CallbackEvent)
        {
            DEBUG_LOG("ZulDebug", 1, "*Warning: OrvaneCOMProxy template ResetEvent error: %d.\n", EINVAL);
            return false;
        }
        m_CallbackEvent->Reset();
        return true;
    }
    bool CloseProxyCallbackEvent() override
    {
        if (!m_CallbackEvent)
            DEBUG_LOG("ZulDebug", 1, "*Warning: OrvaneCOMProxy template CloseHandle error: %d.\n", EINVAL);
        m_CallbackEvent.reset();
        return true;
    }

    bool GetCallbackFlag() const { return m_CallbackFlag.load(); }

private:
    static AString& ClassFactoryName()
    {
        static AString name(T::kFactoryName);
        return name;
    }

    std::unique_ptr<OrvaneCOMEvent> m_CallbackEvent;
};
