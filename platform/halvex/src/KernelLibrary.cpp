#include "halvex/KernelLibrary.h"

#include "halvex/NativeKernel.h"

#include "basekit/sys/Environment.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <optional>

#ifndef QX_KERNEL_LIBRARY_DIR
#define QX_KERNEL_LIBRARY_DIR ""
#endif

namespace
{

constexpr const char* kFolderVariable = "QX_KERNEL_LIBRARY_DIR";

std::mutex& LibraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<AString, INativeKernelFactory*>& LoadedLibraries()
{
    static std::map<AString, INativeKernelFactory*> loaded;
    return loaded;
}

} // namespace

AString CKernelLibrary::GetLibraryFolder()
{
    AString folder;
    if (std::optional<AString> value = sys::GetEnv(kFolderVariable);
        value && !value->empty() && (*value)[0] == '/')
    {
        folder = *value;
    }
    else
    {
        folder = QX_KERNEL_LIBRARY_DIR;
    }
    return folder;
}

AString CKernelLibrary::GetLibraryPath(const AString& name)
{
    return GetLibraryFolder() + "/lib" + name + ".so";
}

INativeKernelFactory* CKernelLibrary::Load(const AString& path, AString& error)
{
    if (path.empty() || path[0] != '/')
    {
        error = "the kernel library path '" + path + "' is not absolute";
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(LibraryMutex());
    auto& loaded = LoadedLibraries();
    if (auto it = loaded.find(path); it != loaded.end())
    {
        return it->second;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
    {
        const char* why = dlerror();
        error = "cannot load the kernel library '" + path + "': " + (why ? why : "unknown reason");
        return nullptr;
    }
    using Entry = INativeKernelFactory* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, halvex::kFactoryEntry));
    INativeKernelFactory* factory = entry ? entry() : nullptr;
    if (!factory)
    {
        error = "the kernel library '" + path + "' has no kernel factory";
        dlclose(handle);
        return nullptr;
    }
    loaded[path] = factory;
    return factory;
}

INativeKernelFactory* CKernelLibrary::LoadByName(const AString& name, AString& error)
{
    return Load(GetLibraryPath(name), error);
}
