#include "basekit/id/IDServer.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "basekit/diag/Assert.h"

OrvaneIDServer::OrvaneIDServer(id::ID firstID, bool ranged, const AString& name)
    : m_Name(name), m_Next(std::max<long long>(firstID, 0)), m_First(std::max<id::ID>(firstID, 0)),
      m_Ranged(ranged)
{
}

id::ID OrvaneIDServer::FetchNextUniqueID()
{
    if (!BK_ASSERT_MSG(m_Next <= m_Last, "ID range exhausted"))
    {
        return id::invalidID;
    }
    return static_cast<id::ID>(m_Next++);
}

id::ID OrvaneIDServer::GetNextUniqueID() const
{
    return m_Next <= m_Last ? static_cast<id::ID>(m_Next) : id::invalidID;
}

void OrvaneIDServer::NoteUsedID(id::ID usedID)
{
    if (usedID < 0 || (m_Ranged && (usedID < m_First || usedID > m_Last)))
    {
        return;
    }
    m_Next = std::max(m_Next, static_cast<long long>(usedID) + 1);
}

void OrvaneIDServer::SetNextUniqueID(id::ID next)
{
    m_Next = std::max<long long>(next, m_First);
}

void OrvaneIDServer::SetIDRange(id::ID first, id::ID last)
{
    if (!BK_ASSERT(first <= last))
    {
        return;
    }
    m_First = std::max<id::ID>(first, 0);
    m_Last = last;
    m_Next = std::clamp<long long>(m_Next, m_First, static_cast<long long>(m_Last) + 1);
}

AString OrvaneIDServer::GetNextUniqueIDKey() const
{
    return m_Name.empty() ? AString(kNextUniqueIDKey) : m_Name + kNextUniqueIDKey;
}

void OrvaneIDServer::WriteNextUniqueID(io::CBlock& block) const
{
    block.Add(GetNextUniqueIDKey(), m_Next);
}

io::ReadError OrvaneIDServer::ResetNextUniqueID(const io::CBlock& block)
{
    const io::CBlock_value* value = block.FindValue(GetNextUniqueIDKey());
    if (!value)
    {
        return io::kMissing;
    }
    long long next = 0;
    if (!value->Query(next))
    {
        return io::kBadValue;
    }
    m_Next = std::clamp<long long>(next, m_First, static_cast<long long>(m_Last) + 1);
    return io::kNoError;
}

io::ReadError OrvaneIDServer::DoDataExchange(io::CBlock& block, bool reading)
{
    if (reading)
    {
        return ResetNextUniqueID(block);
    }
    WriteNextUniqueID(block);
    return io::kNoError;
}

OrvaneRangedIDServerManager::OrvaneRangedIDServerManager()
{
    m_Ranges.emplace(0, OrvaneIDServer(id::initialID, true));
}

void OrvaneRangedIDServerManager::InitializeIDRanges(const RangeTable& ranges, bool resetCounters)
{
    for (const auto& [range, bounds] : ranges)
    {
        if (!BK_ASSERT_MSG(bounds.first <= bounds.second && bounds.first >= 0, "first <= last"))
        {
            continue;
        }
        auto it = m_Ranges.find(range);
        if (it == m_Ranges.end())
        {
            it = m_Ranges.emplace(range, OrvaneIDServer(bounds.first, true)).first;
        }
        it->second.SetIDRange(bounds.first, bounds.second);
        if (resetCounters)
        {
            it->second.RestartIDs();
        }
    }
}

const OrvaneIDServer* OrvaneRangedIDServerManager::GetRange(int range) const
{
    auto it = m_Ranges.find(range);
    return it == m_Ranges.end() ? nullptr : &it->second;
}

id::ID OrvaneRangedIDServerManager::FetchNextUniqueID(int range)
{
    auto it = m_Ranges.find(range);
    if (!BK_ASSERT_MSG(it != m_Ranges.end(), "range exists"))
    {
        return id::invalidID;
    }
    return it->second.FetchNextUniqueID();
}

id::ID OrvaneRangedIDServerManager::GetNextUniqueID(int range) const
{
    const OrvaneIDServer* server = GetRange(range);
    return server ? server->GetNextUniqueID() : id::invalidID;
}

void OrvaneRangedIDServerManager::NoteUsedID(id::ID usedID)
{
    for (auto& entry : m_Ranges)
    {
        entry.second.NoteUsedID(usedID);
    }
}

io::ReadError OrvaneRangedIDServerManager::DoDataExchange(io::CBlock& block, bool reading)
{
    if (!reading)
    {
        for (const auto& [range, server] : m_Ranges)
        {
            io::CBlock_func& func = block.AddFunc("IDRange");
            func.AddValue(range);
            func.AddValue(server.GetFirstID());
            func.AddValue(server.GetLastID());
            func.AddValue(static_cast<long long>(server.GetNextUniqueID() == id::invalidID
                                                     ? static_cast<long long>(server.GetLastID()) + 1
                                                     : server.GetNextUniqueID()));
        }
        return io::kNoError;
    }
    io::CReadError result;
    bool any = false;
    for (const io::CBlock_item* item : block.FindAll("IDRange"))
    {
        any = true;
        const io::CBlock_func* func = item->AsFunc();
        std::vector<long long> values;
        if (!func || func->NumUnamedValues() != 4 || func->QueryUnamedValues(values) != 4 ||
            values[0] < INT32_MIN || values[0] > INT32_MAX || values[1] < 0 || values[1] > values[2] ||
            values[2] > id::maxID)
        {
            result += io::kBadValue;
            continue;
        }
        const int range = static_cast<int>(values[0]);
        const auto first = static_cast<id::ID>(values[1]);
        const auto last = static_cast<id::ID>(values[2]);
        auto it = m_Ranges.find(range);
        if (it == m_Ranges.end())
        {
            it = m_Ranges.emplace(range, OrvaneIDServer(first, true)).first;
        }
        it->second.SetIDRange(first, last);
        const long long next = std::clamp<long long>(values[3], first, static_cast<long long>(last) + 1);
        if (next > last)
        {
            it->second.SetNextUniqueID(last);
            it->second.FetchNextUniqueID();
        }
        else
        {
            it->second.SetNextUniqueID(static_cast<id::ID>(next));
        }
    }
    if (!any)
    {
        return io::kMissing;
    }
    return result;
}

io::ReadError OrvaneRangedIDServerManager::ReadLegacyIDServer(const io::CBlock& block, int range)
{
    auto it = m_Ranges.find(range);
    if (!BK_ASSERT_MSG(it != m_Ranges.end(), "range exists"))
    {
        return io::kNotMade;
    }
    return it->second.ResetNextUniqueID(block);
}
