#pragma once
// Process-wide registrations of the RPC layer: proxy/stub factory creators by name (filled by
// static initialisers before main) and the unique-number source.

#include "rpcbridge/IOrvaneCOMProxyStubFactory.h"

#include <map>
#include <mutex>

class OrvaneCOMGlobalsInitializer
{
public:
    // Enters (or replaces) the creator of the factory registered under name.
    void SetFactoryCreator(const AString& name, OrvaneCOMCreatorFunction creator);
    // The creator registered under name, or null.
    OrvaneCOMCreatorFunction GetFactoryCreator(const AString& name) const;
    // A new number per call (1, 2, ...), shared by every RPC object of the process.
    int GetNextUniqueID();
    // The layer's configuration (this process's settings).
    class OrvaneCOMConfigurationManager* GetCOMConfigurationManager();

private:
    mutable std::mutex m_Mutex;
    std::map<AString, OrvaneCOMCreatorFunction> m_Creators;
};

namespace OrvaneCOM
{
OrvaneCOMGlobalsInitializer* GetOrvaneCOMGlobalsInitializer();
}
