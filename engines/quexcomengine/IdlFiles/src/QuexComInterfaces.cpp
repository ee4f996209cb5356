#include "IdlFiles/QuexComInterfaces.h"

#include "IdlFiles/CQuexEngine.h"
#include "IdlFiles/CQuexPrimaryEngineCBInterface.h"

#include "OrvaneCOM/QuexProxyStubFactory.h"

namespace QuexCom
{

void RegisterQuexComInterfaces()
{
    OrvaneCOM::RegisterQuexProxyStubFactories();
    QuexProxyStubFactory::RegisterProxyCreator(1, &QuexSolutionCBInterfaceProxy::CreateInstance);
    QuexProxyStubFactory::RegisterProxyCreator(2, &QuexProgressCBInterfaceProxy::CreateInstance);
    QuexProxyStubFactory::RegisterProxyCreator(3, &QuexFileXferCBInterfaceProxy::CreateInstance);
    QuexComEngineProxyStubFactory::RegisterProxyCreator(1, &QuexEngineProxy::CreateInstance);
    QuexComEngineProxyStubFactory::RegisterProxyCreator(2,
                                                        &QuexPrimaryEngineCBInterfaceProxy::CreateInstance);
    QuexComEngineProxyStubFactory::RegisterStubCreator(
        1, &OrvaneCOMInstanceCreator<CQuexEngine>::CreateInstance);
    QuexComEngineProxyStubFactory::RegisterStubCreator(
        2, &OrvaneCOMInstanceCreator<CQuexPrimaryEngineCBInterface>::CreateInstance);
}

namespace
{
const bool g_Registered = (RegisterQuexComInterfaces(), true);
}

} // namespace QuexCom
