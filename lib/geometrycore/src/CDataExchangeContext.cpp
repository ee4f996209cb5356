#include "geometrycore/CDataExchangeContext.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

// Whether path lies inside folder (both absolute and without links resolved away).
bool IsInside(const fs::path& path, const AString& folder)
{
    if (folder.empty() || folder[0] != '/')
    {
        return false;
    }
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::path(folder.c_str()), ec);
    if (ec)
    {
        return false;
    }
    fs::path relative = path.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

} // namespace

AString CDataExchangeContext::GetNativeGeometryFilesDirectory() const
{
    if (m_ProjectFolder.empty())
    {
        return AString();
    }
    return m_ProjectFolder + "/NativeGeometryFiles";
}

int CDataExchangeContext::ClearNativeGeometryFiles() const
{
    AString folder = GetNativeGeometryFilesDirectory();
    if (folder.empty() || folder[0] != '/')
    {
        return 0;
    }
    std::error_code ec;
    fs::path path(folder.c_str());
    if (fs::is_symlink(fs::symlink_status(path, ec)) || !fs::is_directory(fs::symlink_status(path, ec)))
    {
        return 0;
    }
    fs::path canonical = fs::canonical(path, ec);
    if (ec || !(IsInside(canonical, m_ProjectFolder) || IsInside(canonical, m_ResultsFolder)))
    {
        return 0;
    }
    int removed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(canonical, ec))
    {
        std::error_code entryError;
        fs::file_status status = entry.symlink_status(entryError);
        if (!entryError && fs::is_regular_file(status) && entry.path().extension() == ".qxb" &&
            fs::remove(entry.path(), entryError))
        {
            ++removed;
        }
    }
    return removed;
}
