#pragma once
// The proxy face: what the RPC layer and the proxy templates call on a proxy.

#include "rpcbridge/IOrvaneCOMUnknown.h"

namespace io
{
class CBlock;
}

class IOrvaneCOMProxy : public IOrvaneCOMUnknown, public IConnectionUser
{
public:
    virtual int Initialize(CommMessage* message, long context) = 0;
    // Sends a one-way call; 0 when the packet left.
    virtual int SendData(unsigned method, const AString& packet, long kind, unsigned flags) = 0;
    // Sends a two-way call and waits for the reply; 0 when reply holds the stub's packed reply.
    virtual int GetData(unsigned method, AString& reply, const AString& packet, long kind) = 0;
    virtual int ProcessReplyFromStub(CommMessage* message, long context) = 0;
    virtual int GetProxyParams(io::CBlock& block) = 0;
    virtual int GetProxyParamsToMarshall(io::CBlock& block) = 0;
    // Connects a new proxy to the object described by block; 0 when connected.
    virtual int SetStubParams(const io::CBlock& block) = 0;
    virtual int SetCommParamsBlock(const io::CBlock& block) = 0;
    virtual AString SetProxyStubFactoryName(const AString& name) = 0;
    virtual bool IsUserControlled() const = 0;
    virtual int WaitForProxyCallbackEvent(int milliseconds) = 0;
    virtual bool SetProxyCallbackEvent() = 0;
    virtual bool ResetProxyCallbackEvent() = 0;
    virtual bool CloseProxyCallbackEvent() = 0;
    virtual void SetIsFrameworkInterface(bool framework) = 0;
    virtual int GetBinaryData(unsigned method, char* data, int size, CommMessage*& reply, long kind) = 0;
    virtual int SendBinaryData(unsigned method, char* data, int size, long kind, unsigned flags) = 0;
};
