#include "rpcbridge/OrvaneCOM.h"

#include "Runtime.h"
#include "ThreadMailbox.h"

#include "rpcbridge/IOrvaneCOMProxy.h"
#include "rpcbridge/OrvaneCOMStubBase.h"

#include "basekit/io/CBlock.h"

namespace OrvaneCOM
{

IOrvaneCOMProxyStubFactory* GetProxyStubFactory(const AString& name)
{
    return rpcbridge::Runtime::Get().GetFactory(name);
}

int CreateObject(IOrvaneCOMUnknown* object, int interfaceID, const AString& factoryName, int /*mode*/)
{
    if (!object)
        return ZUL_NOTSUPPORTED;
    auto& runtime = rpcbridge::Runtime::Get();
    std::lock_guard lock(runtime.TableMutex());
    IOrvaneCOMProxyStubFactory* factory = runtime.GetFactory(factoryName);
    if (!factory)
        return ZUL_CANT_GET_CLASSFACTORY;
    io::CBlock params("Params");
    params.Add("Interface", interfaceID);
    params.Add("Factory", factoryName);
    IOrvaneCOMUnknown* inOut = object;
    if (const int r = factory->CreateStub(&inOut, interfaceID, params); r != ZUL_OK)
        return r;
    auto* stub = OrvaneCOMFaceCast<IOrvaneCOMStub>(inOut);
    auto* base = dynamic_cast<OrvaneCOMStubBase*>(stub);
    if (!base)
        return ZUL_STUB_INTERFACE_NOT_KNOWN;
    base->SetInterfaceID(interfaceID);
    base->SetFactoryName(factoryName);
    runtime.RegisterStub(stub);
    stub->AddRef();
    return ZUL_OK;
}

int CoCreateInstance(const AString& className, const AString& version, const AString& factoryName, int mode,
                     IOrvaneCOMUnknown** out)
{
    return rpcbridge::Runtime::Get().CoCreateInstance(className, version, factoryName, mode, out);
}

int ReleaseInstance(IOrvaneCOMUnknown* proxy)
{
    if (!proxy)
        return ZUL_NOTSUPPORTED;
    IOrvaneCOMProxyStubFactory* factory =
        rpcbridge::Runtime::Get().GetFactory(proxy->GetProxyStubFactoryName());
    if (!factory)
        return ZUL_CANT_GET_CLASSFACTORY;
    return factory->ReleaseProxy(proxy);
}

int ReleaseStubInstance(IOrvaneCOMUnknown* object)
{
    auto* stub = OrvaneCOMFaceCast<IOrvaneCOMStub>(object);
    if (!stub)
        return ZUL_NOTSUPPORTED;
    auto& runtime = rpcbridge::Runtime::Get();
    if (!runtime.IsServed(stub->GetInstanceID()))
        return ZUL_STUB_INTERFACE_NOT_KNOWN;
    return runtime.ReleaseStubReference(stub);
}

int MarshallInterfaceToBlock(IOrvaneCOMUnknown* object, io::CBlock& block)
{
    if (auto* stub = OrvaneCOMFaceCast<IOrvaneCOMStub>(object))
        return stub->GetCommParamsToMarshall(block);
    if (auto* proxy = OrvaneCOMFaceCast<IOrvaneCOMProxy>(object))
        return proxy->GetProxyParamsToMarshall(block);
    return ZUL_NOTSUPPORTED;
}

int UnMarshallBlockToInterface(const io::CBlock& block, IOrvaneCOMUnknown** out)
{
    if (!out)
        return ZUL_NOTSUPPORTED;
    rpcbridge::ObjectRef ref;
    if (!ref.FromBlock(block))
        return ZUL_TRANSPORT_ERROR;
    IOrvaneCOMProxyStubFactory* factory = rpcbridge::Runtime::Get().GetFactory(ref.factory);
    if (!factory)
        return ZUL_CANT_GET_CLASSFACTORY;
    return factory->CreateProxy(out, ref.interfaceID, block);
}

int PumpMessages()
{
    return rpcbridge::ThreadMailbox::Current()->RunAll();
}

void SetThreadMessageNotifier(std::function<void()> notifier)
{
    rpcbridge::ThreadMailbox::Current()->SetNotifier(std::move(notifier));
}

int MsgWaitForEvent(OrvaneCOMEvent& event, int milliseconds)
{
    auto mailbox = rpcbridge::ThreadMailbox::Current();
    std::optional<rpcbridge::ThreadMailbox::Clock::time_point> deadline;
    if (milliseconds >= 0)
        deadline = rpcbridge::ThreadMailbox::Clock::now() + std::chrono::milliseconds(milliseconds);
    event.SetWatcher(mailbox);
    int result = kWaitTimeout;
    for (;;)
    {
        const uint64_t seen = mailbox->GetSerial();
        if (event.TryConsume())
        {
            result = kWaitSignalled;
            break;
        }
        if (mailbox->HasTasks())
        {
            result = kWaitMessage;
            break;
        }
        if (!mailbox->WaitChange(seen, deadline))
        {
            result = event.TryConsume() ? kWaitSignalled : kWaitTimeout;
            break;
        }
    }
    event.SetWatcher(nullptr);
    return result;
}

int ConnectLoopback()
{
    return rpcbridge::Runtime::Get().ConnectLoopback();
}

void SetEngineTable(const rpcbridge::EngineTable& table)
{
    rpcbridge::Runtime::Get().SetEngineTable(table);
}

int ServerMain(int argc, char** argv)
{
    return rpcbridge::Runtime::Get().ServerMain(argc, argv);
}

void Shutdown()
{
    if (rpcbridge::Runtime::Exists())
        rpcbridge::Runtime::Get().Shutdown();
}

uint64_t GetCurrentCausality()
{
    return rpcbridge::Runtime::Get().CurrentCausality();
}

} // namespace OrvaneCOM
