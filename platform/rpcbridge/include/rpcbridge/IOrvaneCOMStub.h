#pragma once
// The stub face: what the RPC layer calls on a served object.

#include "rpcbridge/IOrvaneCOMUnknown.h"

namespace io
{
class CBlock;
}

class IOrvaneCOMThreadModel;

class IOrvaneCOMStub : public IOrvaneCOMUnknown, public IConnectionUser
{
public:
    virtual int Initialize(CommMessage* message, long context) = 0;
    // The generated dispatch: serves wire `method` with the packed call `packet`; a two-way
    // method writes its packed reply block into reply.
    virtual int Invoke(unsigned method, AString& reply, const AString& packet) = 0;
    virtual int GetStubParams(io::CBlock& block) = 0;
    virtual int SetProxyParams(const io::CBlock& block) = 0;
    // Fills block with what the peer needs to build a proxy of this object.
    virtual int GetCommParamsToMarshall(io::CBlock& block) = 0;
    virtual AString SetProxyStubFactoryName(const AString& name) = 0;
    // Builds a proxy from a sub-block made by GetCommParamsToMarshall; 0 when it worked.
    virtual int MarshallParamsToInterface(IOrvaneCOMUnknown** out, const io::CBlock& block) = 0;
    virtual IOrvaneCOMThreadModel* GetThreadModel() = 0;
};
