#pragma once
// The object template of a served object made by its own process: CreateInstance builds the
// object and registers it with the RPC layer under its stub's interface identifier and factory
// name (mode 100). The layer then holds one reference for the caller (ReleaseStubInstance).

#include "rpcbridge/IOrvaneCOMUnknown.h"
#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMResult.h"

#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"

#include <new>

template <class T> class OrvaneCOMObject : public T
{
public:
    static constexpr int kCreateMode = 100;

    // 0 and the registered object in *pptr; ZUL_OUTOFMEMORY when it cannot be made,
    // ZUL_NOTSUPPORTED when it has no IOrvaneCOMUnknown part, else the registration's result
    // (the object is then deleted and *pptr left null, so that nothing points at it).
    static int CreateInstance(OrvaneCOMObject<T>** pptr)
    {
        *pptr = new (std::nothrow) OrvaneCOMObject<T>();
        if (*pptr == nullptr)
        {
            DEBUG_LOG("ZulDebug", 1, "*Warning: OrvaneCOMObject CreateInstance: Memory alloc failure.\n");
            BK_ASSERT_MSG(false, "(*pptr)!=NULL");
            return OrvaneCOM::ZUL_OUTOFMEMORY;
        }
        IOrvaneCOMUnknown* pUnk = dynamic_cast<IOrvaneCOMUnknown*>(*pptr);
        if (pUnk == nullptr)
        {
            DEBUG_LOG("ZulDebug", 1, "*Warning: OrvaneCOMObject CreateInstance: Dynamic cast failure.\n");
            BK_ASSERT_MSG(false, "pUnk!=NULL");
            delete *pptr;
            *pptr = nullptr;
            return OrvaneCOM::ZUL_NOTSUPPORTED;
        }
        const int r = OrvaneCOM::CreateObject(pUnk, T::kInterfaceID, T::kFactoryName, kCreateMode);
        if (r != OrvaneCOM::ZUL_OK)
        {
            delete *pptr;
            *pptr = nullptr;
        }
        return r;
    }
};
