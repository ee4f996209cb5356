#include "rpcbridge/OrvaneCOMGlobalsInitializer.h"

#include "rpcbridge/IPvDesktop.h"
#include "rpcbridge/OrvaneCOMConfigurationManager.h"

#include <atomic>

void OrvaneCOMGlobalsInitializer::SetFactoryCreator(const AString& name, OrvaneCOMCreatorFunction creator)
{
    std::lock_guard lock(m_Mutex);
    m_Creators[name] = creator;
}

OrvaneCOMCreatorFunction OrvaneCOMGlobalsInitializer::GetFactoryCreator(const AString& name) const
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Creators.find(name);
    return it == m_Creators.end() ? nullptr : it->second;
}

int OrvaneCOMGlobalsInitializer::GetNextUniqueID()
{
    static std::atomic<int> next{1};
    return next.fetch_add(1);
}

OrvaneCOMConfigurationManager* OrvaneCOMGlobalsInitializer::GetCOMConfigurationManager()
{
    static OrvaneCOMConfigurationManager* manager = new OrvaneCOMConfigurationManager();
    return manager;
}

OrvaneCOMConfigurationManager::Settings OrvaneCOMConfigurationManager::Get() const
{
    std::lock_guard lock(m_Mutex);
    return m_Settings;
}

void OrvaneCOMConfigurationManager::Set(const Settings& settings)
{
    std::lock_guard lock(m_Mutex);
    m_Settings = settings;
    if (m_Settings.fileChunkBytes == 0 || m_Settings.fileChunkBytes > (1u << 20))
        m_Settings.fileChunkBytes = 1u << 20;
    if (m_Settings.fileWindow < 1)
        m_Settings.fileWindow = 1;
}

namespace OrvaneCOM
{
OrvaneCOMGlobalsInitializer* GetOrvaneCOMGlobalsInitializer()
{
    // Never destroyed: static registrations fill it before main and threads read it at exit.
    static OrvaneCOMGlobalsInitializer* globals = new OrvaneCOMGlobalsInitializer();
    return globals;
}
} // namespace OrvaneCOM

namespace
{
std::atomic<IPvDesktop*> g_Desktop{nullptr};
}

IPvDesktop* GetIPvDesktop()
{
    return g_Desktop.load();
}

IPvDesktop* SetIPvDesktop(IPvDesktop* desktop)
{
    return g_Desktop.exchange(desktop);
}
