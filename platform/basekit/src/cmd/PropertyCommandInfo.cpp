#include "basekit/cmd/PropertyCommandInfo.h"

void PropertyCommandInfo::MergeInfo(const OrvaneCommandInfo* other)
{
    OrvaneCommandInfo::MergeInfo(other);
    const auto* props = dynamic_cast<const PropertyCommandInfo*>(other);
    if (!props || props == this)
    {
        return;
    }
    for (const PropEntry& entry : props->m_Props)
    {
        Record(entry.name, entry.change, entry.flags);
    }
}

std::uint32_t PropertyCommandInfo::GetPropChangeFlags(const AString& name) const
{
    const PropEntry* entry = Find(name);
    return entry ? entry->flags : 0;
}

void PropertyCommandInfo::GetPropNames(std::vector<AString>& names) const
{
    for (const PropEntry& entry : m_Props)
    {
        names.push_back(entry.name);
    }
}

void PropertyCommandInfo::Record(const AString& name, int change, std::uint32_t flags)
{
    for (PropEntry& entry : m_Props)
    {
        if (entry.name.CompareNoCase(name) == 0)
        {
            entry.change |= change;
            entry.flags |= flags;
            return;
        }
    }
    m_Props.push_back(PropEntry{name, change, flags});
}

bool PropertyCommandInfo::Has(const AString& name, int change) const
{
    const PropEntry* entry = Find(name);
    return entry && (entry->change & change) != 0;
}

const PropertyCommandInfo::PropEntry* PropertyCommandInfo::Find(const AString& name) const
{
    for (const PropEntry& entry : m_Props)
    {
        if (entry.name.CompareNoCase(name) == 0)
        {
            return &entry;
        }
    }
    return nullptr;
}
