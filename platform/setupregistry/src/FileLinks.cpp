#include "setupregistry/FileLinks.h"

#include <algorithm>

namespace
{
const char* const kFileKey = "File";
}

void FileLinks::AddFile(const AString& path, bool copy)
{
    auto it =
        std::find_if(m_Files.begin(), m_Files.end(), [&](const FileEntry& e) { return e.m_Path == path; });
    if (it != m_Files.end())
    {
        it->m_Copy = copy;
        return;
    }
    m_Files.push_back(FileEntry{path, copy});
}

bool FileLinks::HasFile(const AString& path) const
{
    return std::any_of(m_Files.begin(), m_Files.end(), [&](const FileEntry& e) { return e.m_Path == path; });
}

io::ReadError FileLinks::DoDataExchange(io::CBlock& block, bool reading)
{
    if (!reading)
    {
        for (const FileEntry& entry : m_Files)
        {
            io::CBlock_func& func = block.AddFunc(kFileKey);
            func.AddValue(entry.m_Path);
            func.AddValue(entry.m_Copy);
        }
        return io::kNoError;
    }
    io::CReadError result;
    m_Files.clear();
    for (const io::CBlock_item& item : block)
    {
        const io::CBlock_func* func = item.AsFunc();
        if (!func || !item.HasName(kFileKey))
        {
            continue;
        }
        AString path;
        if (!func->QueryUnamedValue(0, path) || path.empty())
        {
            result += io::kBadValue;
            continue;
        }
        bool copy = true;
        if (func->NumUnamedValues() > 1 && !func->QueryUnamedValue(1, copy))
        {
            result += io::kBadValue;
            copy = true;
        }
        AddFile(path, copy);
    }
    RecordError(result.Get());
    return result;
}
