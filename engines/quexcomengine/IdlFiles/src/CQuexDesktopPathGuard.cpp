#include "IdlFiles/CQuexDesktopPathGuard.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// True when inner is root or lies below it (whole path components).
bool Within(const fs::path& root, const fs::path& inner, bool allowRoot)
{
    auto r = root.begin();
    auto i = inner.begin();
    for (; r != root.end(); ++r, ++i)
    {
        if (r->empty() && std::next(r) == root.end())
            break; // a trailing separator
        if (i == inner.end() || *r != *i)
            return false;
    }
    return allowRoot || i != inner.end();
}
} // namespace

bool CQuexDesktopPathGuard::AddRunDirectory(const AString& directory)
{
    std::error_code ec;
    const fs::path canonical = fs::canonical(fs::path(std::string(directory)), ec);
    if (ec || !fs::is_directory(canonical, ec))
        return false;
    std::lock_guard lock(m_Mutex);
    m_Roots.emplace_back(canonical.string());
    return true;
}

void CQuexDesktopPathGuard::ClearRunDirectories()
{
    std::lock_guard lock(m_Mutex);
    m_Roots.clear();
}

bool CQuexDesktopPathGuard::Resolve(const AString& path, AString& canonical, bool allowRoot) const
{
    if (path.empty() || path.find('\0') != AString::npos)
        return false;
    const fs::path p{std::string(path)};
    if (!p.is_absolute())
        return false;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(p, ec);
    if (ec)
        return false;
    std::lock_guard lock(m_Mutex);
    for (const AString& root : m_Roots)
        if (Within(fs::path(std::string(root)), resolved, allowRoot))
        {
            canonical = AString(resolved.string());
            return true;
        }
    return false;
}

CQuexDesktopPathGuard::Result CQuexDesktopPathGuard::DeleteFile(const AString& path) const
{
    AString canonical;
    if (!Resolve(path, canonical, false))
        return kRefused;
    std::error_code ec;
    // A link is resolved to its target above; removing the target keeps the check's meaning.
    if (!fs::is_regular_file(fs::path(std::string(canonical)), ec))
        return kFailed;
    return fs::remove(fs::path(std::string(canonical)), ec) && !ec ? kOK : kFailed;
}

CQuexDesktopPathGuard::Result CQuexDesktopPathGuard::FileExists(const AString& path, bool& exists) const
{
    AString canonical;
    if (!Resolve(path, canonical))
        return kRefused;
    std::error_code ec;
    exists = fs::is_regular_file(fs::path(std::string(canonical)), ec);
    return kOK;
}

CQuexDesktopPathGuard::Result CQuexDesktopPathGuard::DeleteDirectory(const AString& path) const
{
    AString canonical;
    if (!Resolve(path, canonical, false))
        return kRefused;
    std::error_code ec;
    const fs::path p{std::string(canonical)};
    if (!fs::is_directory(p, ec))
        return kFailed;
    fs::remove_all(p, ec); // does not follow symbolic links inside
    return ec ? kFailed : kOK;
}

CQuexDesktopPathGuard::Result CQuexDesktopPathGuard::ListFiles(const AString& directory,
                                                               std::vector<AString>& files, size_t cap) const
{
    files.clear();
    AString canonical;
    if (!Resolve(directory, canonical))
        return kRefused;
    std::error_code ec;
    const fs::path dir{std::string(canonical)};
    if (!fs::is_directory(dir, ec))
        return kFailed;
    Result result = kOK;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        const fs::directory_entry& e = *it;
        std::error_code fe;
        if (e.is_symlink(fe))
        {
            AString target;
            if (!e.is_regular_file(fe) || !Resolve(AString(e.path().string()), target))
                continue; // links to directories are not followed; links outside are left out
        }
        else if (!e.is_regular_file(fe))
            continue;
        if (files.size() >= cap)
        {
            result = kFailed;
            break;
        }
        files.emplace_back(e.path().string());
    }
    if (ec)
        result = kFailed;
    std::sort(files.begin(), files.end());
    return result;
}
