#include "rpcbridge/EngineTable.h"

#include "basekit/io/CBlock.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rpcbridge
{

void EngineTable::Add(EngineEntry entry)
{
    m_Entries.push_back(std::move(entry));
}

std::optional<EngineEntry> EngineTable::Find(const AString& className, const AString& version) const
{
    for (const EngineEntry& e : m_Entries)
        if (e.className.CompareNoCase(className) == 0 && e.version == version)
            return e;
    return std::nullopt;
}

bool EngineTable::FromBlock(const io::CBlock& block, const AString& baseDir, AString* err)
{
    std::vector<EngineEntry> entries;
    for (const io::CBlock_item& item : block)
    {
        if (!item.IsBlock() || !item.HasName("Engine"))
            continue;
        const io::CBlock& b = *item.AsBlock();
        EngineEntry e;
        if (!b.Query("ClassName", e.className) || !b.Query("Version", e.version) ||
            !b.Query("Program", e.program) || e.className.empty() || e.program.empty())
        {
            if (err)
                *err = "engine table: an Engine entry lacks ClassName, Version or Program";
            return false;
        }
        std::filesystem::path p(e.program.c_str());
        if (p.is_relative())
            p = std::filesystem::path(baseDir.c_str()) / p;
        e.program = AString(p.lexically_normal().string());
        entries.push_back(std::move(e));
    }
    m_Entries = std::move(entries);
    return true;
}

bool EngineTable::Load(const AString& path, AString* err)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in)
    {
        if (err)
            *err = AString::Fmt("engine table: cannot open %s", path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    io::CBlock block;
    if (!io::CBlock::FromText(text.str(), block, err))
        return false;
    return FromBlock(block, AString(std::filesystem::path(path.c_str()).parent_path().string()), err);
}

} // namespace rpcbridge
