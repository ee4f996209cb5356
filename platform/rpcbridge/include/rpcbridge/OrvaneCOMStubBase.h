#pragma once
// The base of every served object. A served object is its own stub: the generated stub of an
// interface derives from OrvaneCOMStub<ThreadModel, T> (which derives from this) and from the
// interface, and the object derives from the generated stub.
//
// Each object carries a 128-bit random capability token; a call reaches it only when it names
// its instance and carries its token. Reference counts: local owners (OrvaneCOM::CreateObject)
// and every remote proxy hold one count each; the last Release answers ZUL_CLOSE.

#include "rpcbridge/IOrvaneCOMStub.h"
#include "rpcbridge/OrvaneCOMObjectRef.h"

#include <atomic>
#include <mutex>

class OrvaneCOMStubBase : public IOrvaneCOMStub
{
public:
    OrvaneCOMStubBase();
    ~OrvaneCOMStubBase() override;

    // IOrvaneCOMUnknown
    int FinalConstruct() override;
    int AddRef() override;
    int Release() override;
    int GetInstanceID() const override { return m_InstanceID; }
    int GetInterfaceID() const override { return m_InterfaceID; }
    AString GetProxyStubFactoryName() const override;
    int FinalRelease() override;

    // IConnectionUser
    int EventHandler(CommMessage* message, long context, int event) override;
    int ProcessMessageQueue(IOrvaneCOMProxy* proxy, int count) override;

    // IOrvaneCOMStub (Invoke, SetProxyStubFactoryName and GetThreadModel are the templates')
    int Initialize(CommMessage* message, long context) override;
    int GetStubParams(io::CBlock& block) override;
    // Reads "Interface" and "Factory" when present.
    int SetProxyParams(const io::CBlock& block) override;
    int GetCommParamsToMarshall(io::CBlock& block) override;
    int MarshallParamsToInterface(IOrvaneCOMUnknown** out, const io::CBlock& block) override;

    const rpcbridge::CapabilityToken& GetToken() const { return m_Token; }
    int GetRefCount() const { return m_RefCount.load(); }
    void SetInterfaceID(int interfaceID) { m_InterfaceID = interfaceID; }
    void SetFactoryName(const AString& name);

    // Files that peers may read or write through this object (file transfer) must lie under
    // root; with no root (the default) every file request is refused.
    void SetFileAccessRoot(const AString& root);
    AString GetFileAccessRoot() const;

private:
    const int m_InstanceID;
    const rpcbridge::CapabilityToken m_Token;
    std::atomic<int> m_RefCount{0};
    int m_InterfaceID = 0;
    mutable std::mutex m_Mutex;
    AString m_FactoryName;
    AString m_FileRoot;
};
