#pragma once
// The stub template: the base of every generated stub. It holds one thread-model object
// (OrvaneCOMMultiThreadModel for the engines' objects, OrvaneCOMSingleThreadModel for objects
// served on a user-interface thread); the generated stub adds the dispatch (Invoke).

#include "rpcbridge/OrvaneCOMStubBase.h"
#include "rpcbridge/OrvaneCOMThreadModel.h"

template <class ThreadModel, class T> class OrvaneCOMStub : public OrvaneCOMStubBase
{
public:
    AString SetProxyStubFactoryName(const AString& name) override
    {
        SetFactoryName(name);
        return name;
    }
    IOrvaneCOMThreadModel* GetThreadModel() override { return &m_ThreadModel; }

private:
    ThreadModel m_ThreadModel;
};
