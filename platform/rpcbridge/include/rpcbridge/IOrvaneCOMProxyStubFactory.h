#pragma once
// A factory of proxies and stubs for one family of interfaces, reached by its registered name.

#include "rpcbridge/IOrvaneCOMUnknown.h"

namespace io
{
class CBlock;
}

class IOrvaneCOMProxyStubFactory : public IOrvaneCOMUnknown
{
public:
    virtual int CanClose() = 0;
    virtual int GetFactoryID() const = 0;
    virtual int ReleaseAll() = 0;
    virtual int CreateProxy(IOrvaneCOMUnknown** out, int interfaceID, const io::CBlock& stubParams) = 0;
    virtual int CreateStub(IOrvaneCOMUnknown** inOut, int interfaceID, const io::CBlock& proxyParams) = 0;
    virtual int ReleaseProxy(IOrvaneCOMUnknown* proxy) = 0;
    virtual int ReleaseStub(IOrvaneCOMUnknown* stub, bool deleteObject) = 0;
};

// Creator of an RPC object (the form of OrvaneCOMInstanceCreator<T>::CreateInstance).
using OrvaneCOMCreatorFunction = int (*)(IOrvaneCOMUnknown** out);
