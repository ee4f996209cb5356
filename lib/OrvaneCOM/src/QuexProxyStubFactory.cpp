#include "OrvaneCOM/QuexProxyStubFactory.h"

namespace OrvaneCOM
{

void RegisterQuexProxyStubFactories()
{
    OrvaneCOMGlobalsInitializer* globals = GetOrvaneCOMGlobalsInitializer();
    globals->SetFactoryCreator(QuexProxyStubFactory::kFactoryName, &QuexProxyStubFactory::CreateInstance);
    globals->SetFactoryCreator(QuexComEngineProxyStubFactory::kFactoryName,
                               &QuexComEngineProxyStubFactory::CreateInstance);
}

namespace
{
const bool g_Registered = (RegisterQuexProxyStubFactories(), true);
}

} // namespace OrvaneCOM
