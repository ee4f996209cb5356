#pragma once
// A small three-wire interface for the RPC layer's tests and benchmark, with a callback
// interface, their proxies, stubs and factory ("QuexRpcTestProxyStubFactory").
//
// IRpcTestService (interface 1):
//   wire 1 Echo (text, block, out text, out block), two-way: hands both back.
//   wire 2 Post (value), one-way: records the value.
//   wire 3 Hold (milliseconds, callback, out posts), two-way: waits, calls the callback's
//          Notify (posts) when there is one and returns the count of posts seen so far; the
//          result is the callback's result, else 0.
// IRpcTestCallback (interface 2):
//   wire 1 Notify (value, out value + 1), two-way.

#include "OrvaneCOM/OrvaneCOMInstanceCreator.h"
#include "OrvaneCOM/OrvaneCOMPacket.h"
#include "OrvaneCOM/OrvaneCOMProxy.h"
#include "OrvaneCOM/OrvaneCOMProxyStubFactory.h"
#include "OrvaneCOM/OrvaneCOMStub.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

inline constexpr const char* kRpcTestFactoryName = "QuexRpcTestProxyStubFactory";

class IRpcTestService : public virtual IInterfaceQueriable
{
public:
    virtual int Echo(const AString& text, const io::CBlock& data, AString& outText, io::CBlock& outData) = 0;
    virtual int Post(int value) = 0;
    virtual int Hold(int milliseconds, IOrvaneCOMUnknown* callback, int& outPosts) = 0;
};

class IRpcTestCallback : public virtual IInterfaceQueriable
{
public:
    virtual int Notify(int value, int& outValue) = 0;
};

// ------------------------------------------------------------------ proxies

class RpcTestServiceProxy : public IRpcTestService,
                            public OrvaneCOMProxy<RpcTestServiceProxy>,
                            public OrvaneCOMInstanceCreator<RpcTestServiceProxy>
{
public:
    static constexpr int kInterfaceID = 1;
    static constexpr const char* kFactoryName = kRpcTestFactoryName;

    int Echo(const AString& text, const io::CBlock& data, AString& outText, io::CBlock& outData) override;
    int Post(int value) override;
    int Hold(int milliseconds, IOrvaneCOMUnknown* callback, int& outPosts) override;
};

class RpcTestCallbackProxy : public IRpcTestCallback,
                             public OrvaneCOMProxy<RpcTestCallbackProxy>,
                             public OrvaneCOMInstanceCreator<RpcTestCallbackProxy>
{
public:
    static constexpr int kInterfaceID = 2;
    static constexpr const char* kFactoryName = kRpcTestFactoryName;

    int Notify(int value, int& outValue) override;
};

// ------------------------------------------------------------------ stubs

template <class ThreadModel, class T>
class RpcTestServiceStub : public OrvaneCOMStub<ThreadModel, T>, public IRpcTestService
{
public:
    int Invoke(unsigned method, AString& reply, const AString& packet) override
    {
        OrvaneCOM::StubArguments args;
        if (!args.Unpack(packet))
            return OrvaneCOM::ZUL_TRANSPORT_ERROR;
        switch (method)
        {
        case 1:
        {
            AString text;
            io::CBlock data;
            args.Get(0, text);
            if (!args.GetObject(1, data))
                return OrvaneCOM::ZUL_TRANSPORT_ERROR;
            args.Clear();
            AString outText;
            io::CBlock outData;
            const int r = Echo(text, data, outText, outData);
            OrvaneCOM::StubReply out(r);
            out.Set(2, outText);
            out.SetObject(3, outData);
            reply = out.Pack();
            return OrvaneCOM::ZUL_OK;
        }
        case 2:
        {
            int value = 0;
            args.Get(0, value);
            args.Clear();
            Post(value);
            return OrvaneCOM::ZUL_OK;
        }
        case 3:
        {
            int milliseconds = 0;
            IOrvaneCOMUnknown* callback = nullptr;
            args.Get(0, milliseconds);
            if (const int r = args.GetInterface(1, *this, &callback); r != OrvaneCOM::ZUL_OK)
                return r;
            args.Clear();
            int posts = 0;
            const int r = Hold(milliseconds, callback, posts);
            if (callback)
                OrvaneCOM::ReleaseInstance(callback);
            OrvaneCOM::StubReply out(r);
            out.Set(2, posts);
            reply = out.Pack();
            return OrvaneCOM::ZUL_OK;
        }
        default:
            return OrvaneCOM::ZUL_NOTSUPPORTED;
        }
    }
};

template <class ThreadModel, class T>
class RpcTestCallbackStub : public OrvaneCOMStub<ThreadModel, T>, public IRpcTestCallback
{
public:
    int Invoke(unsigned method, AString& reply, const AString& packet) override
    {
        OrvaneCOM::StubArguments args;
        if (!args.Unpack(packet))
            return OrvaneCOM::ZUL_TRANSPORT_ERROR;
        if (method != 1)
            return OrvaneCOM::ZUL_NOTSUPPORTED;
        int value = 0;
        args.Get(0, value);
        args.Clear();
        int outValue = 0;
        const int r = Notify(value, outValue);
        OrvaneCOM::StubReply out(r);
        out.Set(1, outValue);
        reply = out.Pack();
        return OrvaneCOM::ZUL_OK;
    }
};

// ------------------------------------------------------------------ objects

// The served test object (multi-thread model).
class CRpcTestService : public RpcTestServiceStub<OrvaneCOMMultiThreadModel, CRpcTestService>
{
public:
    CRpcTestService();
    int Echo(const AString& text, const io::CBlock& data, AString& outText, io::CBlock& outData) override;
    int Post(int value) override;
    int Hold(int milliseconds, IOrvaneCOMUnknown* callback, int& outPosts) override;

    std::vector<int> GetPosts() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<int> m_Posts;
};

// A callback object served on the thread that builds it (single-thread model).
class CRpcTestCallback : public RpcTestCallbackStub<OrvaneCOMSingleThreadModel, CRpcTestCallback>
{
public:
    int Notify(int value, int& outValue) override;

    std::atomic<int> calls{0};
    std::atomic<int> lastValue{0};
    std::thread::id lastThread;
};

class QuexRpcTestProxyStubFactory : public OrvaneCOMProxyStubFactory<QuexRpcTestProxyStubFactory>,
                                    public OrvaneCOMInstanceCreator<QuexRpcTestProxyStubFactory>
{
public:
    static constexpr const char* kFactoryName = kRpcTestFactoryName;
};

// Registers the factory and its creators (proxies 1 and 2, stub 1).
void RegisterRpcTestFactory();
