#pragma once
// The base of every proxy: carries calls to the object it was connected to (SetStubParams).
//
// GetData sends a two-way call, then waits through WaitForProxyCallbackEvent until the reply
// is there (the reply arrival calls SetProxyCallbackEvent); a lost connection or a refused
// call completes the wait at once with the layer's code. SendData sends a one-way call.
// Reference counts: the first AddRef is the proxy's own; when Release drops the last one the
// proxy tells the serving process (a release frame) and answers ZUL_CLOSE.
// Two-way calls of one proxy take turns (its callback event wakes one wait); a thread may
// call the same proxy again from a callback served while it waits.

#include "rpcbridge/IOrvaneCOMProxy.h"
#include "rpcbridge/OrvaneCOMObjectRef.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace rpcbridge
{
class Connection;
}

class OrvaneCOMProxyBase : public IOrvaneCOMProxy
{
public:
    OrvaneCOMProxyBase();
    ~OrvaneCOMProxyBase() override;

    // IOrvaneCOMUnknown (the interface identifier and the factory name are the template's).
    int FinalConstruct() override;
    int AddRef() override;
    int Release() override;
    int GetInstanceID() const override { return m_InstanceID; }
    int FinalRelease() override;

    // IConnectionUser
    int EventHandler(CommMessage* message, long context, int event) override;
    int ProcessMessageQueue(IOrvaneCOMProxy* proxy, int count) override;

    // IOrvaneCOMProxy
    int Initialize(CommMessage* message, long context) override;
    int SendData(unsigned method, const AString& packet, long kind, unsigned flags) override;
    int GetData(unsigned method, AString& reply, const AString& packet, long kind) override;
    int ProcessReplyFromStub(CommMessage* message, long context) override;
    int GetProxyParams(io::CBlock& block) override;
    int GetProxyParamsToMarshall(io::CBlock& block) override;
    int SetStubParams(const io::CBlock& block) override;
    int SetCommParamsBlock(const io::CBlock& block) override;
    bool IsUserControlled() const override { return false; }
    void SetIsFrameworkInterface(bool framework) override { m_Framework = framework; }
    int GetBinaryData(unsigned method, char* data, int size, CommMessage*& reply, long kind) override;
    int SendBinaryData(unsigned method, char* data, int size, long kind, unsigned flags) override;

    // Marks the proxy busy for the duration of a call.
    void InUse();
    void NotInUse();
    bool IsInUse() const { return m_InUse.load() > 0; }
    // The references held on the proxy now.
    int GetRefCount() const { return m_RefCount.load(); }

    // What the proxy is connected to (empty before SetStubParams).
    const rpcbridge::ObjectRef& GetTarget() const { return m_Target; }
    // True while the connection to the serving process is open.
    bool IsConnected() const;
    // The serving process's operating-system process id (0 when unknown).
    int GetServerProcessID() const;
    std::shared_ptr<rpcbridge::Connection> GetConnection() const { return m_Connection; }

protected:
    // Set by SetProxyCallbackEvent (template).
    std::atomic<bool> m_CallbackFlag{false};

private:
    const int m_InstanceID;
    std::atomic<int> m_RefCount{0};
    std::atomic<int> m_InUse{0};
    bool m_Framework = false;
    bool m_Released = false;
    rpcbridge::ObjectRef m_Target;
    std::shared_ptr<rpcbridge::Connection> m_Connection;
    std::recursive_mutex m_CallMutex;
};
