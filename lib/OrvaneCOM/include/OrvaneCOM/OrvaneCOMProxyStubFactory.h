#pragma once
// The proxy/stub factory template, instantiated once per factory class T (T::kFactoryName is
// its registered name). Each factory class has process-wide creator tables from interface
// identifier to a proxy creator and to a stub creator, filled by static registrations before
// main. A factory object files the proxies and stubs it made under their instance
// identifiers; an entry means that this factory made the object and will delete it.
//
// The RPC layer calls a factory from several threads, so the maps are guarded by a lock of
// the factory's own.

#include "rpcbridge/IOrvaneCOMProxy.h"
#include "rpcbridge/IOrvaneCOMProxyStubFactory.h"
#include "rpcbridge/IOrvaneCOMStub.h"
#include "rpcbridge/OrvaneCOMGlobalsInitializer.h"
#include "rpcbridge/OrvaneCOMResult.h"

#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"

#include <map>
#include <mutex>

template <class T> class OrvaneCOMProxyStubFactory : public IOrvaneCOMProxyStubFactory
{
public:
    using CreatorTable = std::map<int, OrvaneCOMCreatorFunction>;

    // Releases of one entry that keep it filed (its object still holds references) before
    // ReleaseAll gives the entry up without deleting the object.
    static constexpr int kMaxReleaseAttempts = 1 << 16;

    OrvaneCOMProxyStubFactory() : m_ID(OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetNextUniqueID()) {}
    ~OrvaneCOMProxyStubFactory() override
    {
        std::lock_guard lock(m_Mutex);
        if (!m_ProxyMap.empty())
        {
            DEBUG_LOG(
                "ZulDebug", 1,
                "*Warning: OrvaneCOMProxyStubFactory template destructor: Proxy map not empty, %d entries.\n",
                static_cast<int>(m_ProxyMap.size()));
            BK_ASSERT_MSG(false, "m_ProxyMap.size() == 0");
        }
        if (!m_StubMap.empty())
        {
            DEBUG_LOG(
                "ZulDebug", 1,
                "*Warning: OrvaneCOMProxyStubFactory template destructor: Stub map not empty, %d entries.\n",
                static_cast<int>(m_StubMap.size()));
            BK_ASSERT_MSG(false, "m_StubMap.size() == 0");
        }
        m_ProxyMap.clear();
        m_StubMap.clear();
    }

    // Creator tables of the factory class (made on first use).
    static CreatorTable& GetProxyCreatorRegistry()
    {
        static CreatorTable table;
        return table;
    }
    static CreatorTable& GetStubCreatorRegistry()
    {
        static CreatorTable table;
        return table;
    }
    // Enter (or replace) a creator; return 0.
    static int RegisterProxyCreator(int interfaceID, OrvaneCOMCreatorFunction creator)
    {
        GetProxyCreatorRegistry()[interfaceID] = creator;
        return OrvaneCOM::ZUL_OK;
    }
    static int RegisterStubCreator(int interfaceID, OrvaneCOMCreatorFunction creator)
    {
        GetStubCreatorRegistry()[interfaceID] = creator;
        return OrvaneCOM::ZUL_OK;
    }

    // IOrvaneCOMUnknown: a factory is no interface.
    int FinalConstruct() override { return OrvaneCOM::ZUL_OK; }
    int AddRef() override { return OrvaneCOM::ZUL_OK; }
    int Release() override { return CanClose(); }
    int GetInstanceID() const override { return m_ID; }
    int GetInterfaceID() const override { return id::invalidID; }
    AString GetProxyStubFactoryName() const override { return AString(T::kFactoryName); }
    int FinalRelease() override { return ReleaseAll(); }

    int CanClose() override
    {
        std::lock_guard lock(m_Mutex);
        return m_ProxyMap.empty() && m_StubMap.empty() ? OrvaneCOM::ZUL_CLOSE : OrvaneCOM::ZUL_OK;
    }
    int GetFactoryID() const override { return m_ID; }

    int ReleaseAll() override
    {
        std::lock_guard lock(m_Mutex);
        int attempts = 0;
        int lastID = 0;
        while (!m_StubMap.empty())
        {
            auto first = m_StubMap.begin();
            const int id = first->first;
            attempts = id == lastID ? attempts + 1 : 1;
            lastID = id;
            const int r = ReleaseStub(first->second, true);
            if (r != OrvaneCOM::ZUL_CLOSE && m_StubMap.count(id) &&
                (r != OrvaneCOM::ZUL_OK || attempts >= kMaxReleaseAttempts))
                GiveUp(m_StubMap, id);
        }
        attempts = 0;
        lastID = 0;
        while (!m_ProxyMap.empty())
        {
            auto first = m_ProxyMap.begin();
            const int id = first->first;
            attempts = id == lastID ? attempts + 1 : 1;
            lastID = id;
            const int r = ReleaseProxy(first->second);
            if (m_ProxyMap.count(id) && (r != OrvaneCOM::ZUL_OK || attempts >= kMaxReleaseAttempts))
                GiveUp(m_ProxyMap, id);
        }
        return OrvaneCOM::ZUL_OK;
    }

    int CreateProxy(IOrvaneCOMUnknown** out, int interfaceID, const io::CBlock& stubParams) override
    {
        const CreatorTable& table = GetProxyCreatorRegistry();
        auto creator = table.find(interfaceID);
        if (creator == table.end())
            return OrvaneCOM::ZUL_PROXY_INTERFACE_NOT_KNOWN;
        if (const int r = creator->second(out); r != OrvaneCOM::ZUL_OK)
            return r;
        IOrvaneCOMProxy* proxy = OrvaneCOMFaceCast<IOrvaneCOMProxy>(*out);
        if (!proxy)
        {
            delete *out;
            *out = nullptr;
            return OrvaneCOM::ZUL_PROXY_INTERFACE_NOT_KNOWN;
        }
        if (const int r = proxy->SetStubParams(stubParams); r != OrvaneCOM::ZUL_OK)
        {
            delete *out;
            *out = nullptr;
            return r;
        }
        std::lock_guard lock(m_Mutex);
        m_ProxyMap[proxy->GetInstanceID()] = proxy;
        return OrvaneCOM::ZUL_OK;
    }

    int CreateStub(IOrvaneCOMUnknown** inOut, int interfaceID, const io::CBlock& proxyParams) override
    {
        if (*inOut == nullptr)
        {
            const CreatorTable& table = GetStubCreatorRegistry();
            auto creator = table.find(interfaceID);
            if (creator == table.end())
                return OrvaneCOM::ZUL_STUB_INTERFACE_NOT_KNOWN;
            if (const int r = creator->second(inOut); r != OrvaneCOM::ZUL_OK)
                return r;
            if (*inOut == nullptr)
                return OrvaneCOM::ZUL_OK;
        }
        IOrvaneCOMStub* stub = OrvaneCOMFaceCast<IOrvaneCOMStub>(*inOut);
        if (!stub)
        {
            delete *inOut;
            *inOut = nullptr;
            return OrvaneCOM::ZUL_STUB_INTERFACE_NOT_KNOWN;
        }
        if (const int r = stub->SetProxyParams(proxyParams); r != OrvaneCOM::ZUL_OK)
        {
            delete *inOut;
            *inOut = nullptr;
            return r;
        }
        std::lock_guard lock(m_Mutex);
        m_StubMap[stub->GetInstanceID()] = stub;
        return OrvaneCOM::ZUL_OK;
    }

    int ReleaseProxy(IOrvaneCOMUnknown* proxy) override
    {
        std::lock_guard lock(m_Mutex);
        const int ret = proxy->Release();
        if (ret != OrvaneCOM::ZUL_CLOSE)
        {
            DEBUG_LOG("ZulDebug", 1,
                      "*Warning: OrvaneCOMProxyStubFactory template ReleaseProxy: Unexpected result %d.\n",
                      ret);
            BK_ASSERT_MSG(false, "ret == ZUL_CLOSE");
            return ret;
        }
        auto iter = m_ProxyMap.find(proxy->GetInstanceID());
        if (iter == m_ProxyMap.end())
        {
            DEBUG_LOG("ZulDebug", 1,
                      "*Warning: OrvaneCOMProxyStubFactory template ReleaseProxy: Proxy not found.\n");
            BK_ASSERT_MSG(false, "iter != m_ProxyMap.end()");
            return OrvaneCOM::ZUL_OK;
        }
        IOrvaneCOMProxy* object = iter->second;
        m_ProxyMap.erase(iter);
        delete object;
        return OrvaneCOM::ZUL_OK;
    }

    int ReleaseStub(IOrvaneCOMUnknown* stub, bool deleteObject) override
    {
        std::lock_guard lock(m_Mutex);
        const int ret = stub->Release();
        if (ret != OrvaneCOM::ZUL_CLOSE)
            return ret;
        auto iter = m_StubMap.find(stub->GetInstanceID());
        if (iter == m_StubMap.end())
        {
            DEBUG_LOG("ZulDebug", 1,
                      "*Warning: OrvaneCOMProxyStubFactory template ReleaseStub: Stub not found.\n");
            BK_ASSERT_MSG(false, "iter != m_StubMap.end()");
        }
        else
            m_StubMap.erase(iter);
        if (deleteObject)
            delete stub;
        return OrvaneCOM::ZUL_CLOSE;
    }

    size_t GetProxyCount() const
    {
        std::lock_guard lock(m_Mutex);
        return m_ProxyMap.size();
    }
    size_t GetStubCount() const
    {
        std::lock_guard lock(m_Mutex);
        return m_StubMap.size();
    }

private:
    template <class Map> void GiveUp(Map& map, int id)
    {
        DEBUG_LOG("ZulDebug", 1,
                  "*Warning: OrvaneCOMProxyStubFactory template ReleaseAll: Entry %d keeps its references; "
                  "dropped.\n",
                  id);
        map.erase(id);
    }

    const int m_ID;
    mutable std::recursive_mutex m_Mutex;
    std::map<int, IOrvaneCOMProxy*> m_ProxyMap;
    std::map<int, IOrvaneCOMStub*> m_StubMap;
};
