#pragma once
// The two proxy/stub factories of the engine program, registered by name with the RPC layer
// before main:
//   "QuexProxyStubFactory"          the desktop's callback interfaces (1 solution,
//                                   2 progress, 3 file transfer);
//   "QuexComEngineProxyStubFactory" the engine interface (1) and the primary-engine callback
//                                   interface (2); its stub creator of identifier 1 makes the
//                                   engine object when a client creates an engine.
// The interfaces' proxies and stubs enter their creators into these factories' tables.

#include "OrvaneCOM/OrvaneCOMInstanceCreator.h"
#include "OrvaneCOM/OrvaneCOMProxyStubFactory.h"

class QuexProxyStubFactory : public OrvaneCOMProxyStubFactory<QuexProxyStubFactory>,
                             public OrvaneCOMInstanceCreator<QuexProxyStubFactory>
{
public:
    static constexpr const char* kFactoryName = "QuexProxyStubFactory";
};

class QuexComEngineProxyStubFactory : public OrvaneCOMProxyStubFactory<QuexComEngineProxyStubFactory>,
                                      public OrvaneCOMInstanceCreator<QuexComEngineProxyStubFactory>
{
public:
    static constexpr const char* kFactoryName = "QuexComEngineProxyStubFactory";
};

namespace OrvaneCOM
{
// Registers both factory creators by name (also done by a static initialiser of the same
// file; calling it keeps that file linked into programs that name no factory otherwise).
void RegisterQuexProxyStubFactories();
} // namespace OrvaneCOM
