#pragma once
// Creates one T and hands out its IOrvaneCOMUnknown face; the creators in the factories'
// tables and the factories' own creators have this form.

#include "rpcbridge/IOrvaneCOMUnknown.h"
#include "rpcbridge/OrvaneCOMResult.h"

#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"

#include <new>
#include <type_traits>

template <class T> class OrvaneCOMInstanceCreator
{
public:
    static int CreateInstance(IOrvaneCOMUnknown** pUnk)
    {
        if (*pUnk != nullptr)
        {
            DEBUG_LOG("ZulDebug", 1,
                      "*Warning: OrvaneCOMInstanceCreator CreateInstance: Overwriting interface.\n");
            BK_ASSERT_MSG(false, "*pUnk == NULL");
        }
        T* ptr = new (std::nothrow) T();
        if (ptr == nullptr)
        {
            DEBUG_LOG("ZulDebug", 1,
                      "*Warning: OrvaneCOMInstanceCreator CreateInstance: Memory alloc failure.\n");
            BK_ASSERT_MSG(false, "ptr != NULL");
            return OrvaneCOM::ZUL_OUTOFMEMORY;
        }
        IOrvaneCOMUnknown* unknown = nullptr;
        if constexpr (std::is_base_of_v<IOrvaneCOMUnknown, T>)
            unknown = ptr;
        else if constexpr (std::is_base_of_v<IInterfaceQueriable, T>)
            unknown = OrvaneCOMFaceCast<IOrvaneCOMUnknown>(static_cast<IInterfaceQueriable*>(ptr));
        if (unknown == nullptr)
        {
            delete ptr;
            *pUnk = nullptr;
            return OrvaneCOM::ZUL_NOTSUPPORTED;
        }
        *pUnk = unknown;
        return OrvaneCOM::ZUL_OK;
    }
};
