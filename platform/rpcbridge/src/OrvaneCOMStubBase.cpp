#include "rpcbridge/OrvaneCOMStubBase.h"

#include "Runtime.h"

#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMGlobalsInitializer.h"
#include "rpcbridge/OrvaneCOMResult.h"

#include "basekit/io/CBlock.h"

OrvaneCOMStubBase::OrvaneCOMStubBase()
    : m_InstanceID(OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetNextUniqueID()),
      m_Token(rpcbridge::NewCapabilityToken())
{
}

OrvaneCOMStubBase::~OrvaneCOMStubBase() = default;

int OrvaneCOMStubBase::FinalConstruct()
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMStubBase::FinalRelease()
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMStubBase::AddRef()
{
    ++m_RefCount;
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMStubBase::Release()
{
    return --m_RefCount <= 0 ? OrvaneCOM::ZUL_CLOSE : OrvaneCOM::ZUL_OK;
}

AString OrvaneCOMStubBase::GetProxyStubFactoryName() const
{
    std::lock_guard lock(m_Mutex);
    return m_FactoryName;
}

void OrvaneCOMStubBase::SetFactoryName(const AString& name)
{
    std::lock_guard lock(m_Mutex);
    m_FactoryName = name;
}

int OrvaneCOMStubBase::EventHandler(CommMessage*, long, int)
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMStubBase::ProcessMessageQueue(IOrvaneCOMProxy*, int)
{
    return OrvaneCOM::PumpMessages();
}

int OrvaneCOMStubBase::Initialize(CommMessage*, long)
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMStubBase::GetStubParams(io::CBlock& block)
{
    return GetCommParamsToMarshall(block);
}

int OrvaneCOMStubBase::SetProxyParams(const io::CBlock& block)
{
    int interfaceID = 0;
    if (block.Query("Interface", interfaceID))
        m_InterfaceID = interfaceID;
    AString factory;
    if (block.Query("Factory", factory))
        SetFactoryName(factory);
    block.ResetFound();
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMStubBase::GetCommParamsToMarshall(io::CBlock& block)
{
    auto& runtime = rpcbridge::Runtime::Get();
    // Only served objects (CreateObject, object creation) can be reached by a peer.
    if (!runtime.IsServed(m_InstanceID))
        return OrvaneCOM::ZUL_STUB_INTERFACE_NOT_KNOWN;
    (void)runtime.EnsureListener(); // without one, only connected peers can reach the object
    rpcbridge::ObjectRef ref;
    ref.endpoint = runtime.GetEndpoint();
    ref.host = runtime.GetHost();
    ref.process = runtime.GetProcessKey();
    ref.instance = m_InstanceID;
    ref.interfaceID = m_InterfaceID;
    ref.factory = GetProxyStubFactoryName();
    ref.token = m_Token;
    ref.ToBlock(block);
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMStubBase::MarshallParamsToInterface(IOrvaneCOMUnknown** out, const io::CBlock& block)
{
    return OrvaneCOM::UnMarshallBlockToInterface(block, out);
}

void OrvaneCOMStubBase::SetFileAccessRoot(const AString& root)
{
    std::lock_guard lock(m_Mutex);
    m_FileRoot = root;
}

AString OrvaneCOMStubBase::GetFileAccessRoot() const
{
    std::lock_guard lock(m_Mutex);
    return m_FileRoot;
}
