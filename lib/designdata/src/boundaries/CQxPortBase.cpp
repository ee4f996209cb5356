#include "designdata/boundaries/CQxPortBase.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

#include <algorithm>

io::ReadError CQxPortBase::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (CBoundData::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    if (reading)
    {
        m_RenormalizeAllTerminals = true;
        io::DoDataExchange(block, true, "RenormalizeAllTerminals", m_RenormalizeAllTerminals);
    }
    else
    {
        io::DoDataExchange(block, false, "RenormalizeAllTerminals", m_RenormalizeAllTerminals);
    }
    return GetReadStatus();
}

void CQxPortBase::CopyPortFrom(const CQxPortBase& other)
{
    m_TerminalRecords = other.m_TerminalRecords;
    m_RenormalizeAllTerminals = other.m_RenormalizeAllTerminals;
}

void CQxPortBase::AddTerminal(id::ID terminalID, int index)
{
    if (index == -1)
    {
        CQxTerminalRecord record;
        record.TerminalID = terminalID;
        m_TerminalRecords.push_back(record);
        return;
    }
    if (!BK_ASSERT_MSG(index >= 0 && static_cast<size_t>(index) < m_TerminalRecords.size(),
                       "index < m_TerminalRecords.size()"))
    {
        return;
    }
    m_TerminalRecords[static_cast<size_t>(index)].TerminalID = terminalID;
}

void CQxPortBase::RemoveTerminal(id::ID terminalID)
{
    auto it = std::find_if(m_TerminalRecords.begin(), m_TerminalRecords.end(),
                           [terminalID](const CQxTerminalRecord& r) { return r.TerminalID == terminalID; });
    if (it != m_TerminalRecords.end())
    {
        m_TerminalRecords.erase(it);
    }
}

bool CQxPortBase::HoldsTerminal(id::ID terminalID) const
{
    return std::any_of(m_TerminalRecords.begin(), m_TerminalRecords.end(),
                       [terminalID](const CQxTerminalRecord& r) { return r.TerminalID == terminalID; });
}

int CQxPortBase::CountUnassignedRecords() const
{
    return static_cast<int>(std::count_if(m_TerminalRecords.begin(), m_TerminalRecords.end(),
                                          [](const CQxTerminalRecord& r)
                                          { return !id::IsValid(r.TerminalID); }));
}

void CQxPortBase::RemoveUnassignedRecords()
{
    std::erase_if(m_TerminalRecords, [](const CQxTerminalRecord& r) { return !id::IsValid(r.TerminalID); });
}

void CQxPortBase::GetTerminalIDs(std::vector<id::ID>& ids) const
{
    ids.clear();
    for (const CQxTerminalRecord& r : m_TerminalRecords)
    {
        if (id::IsValid(r.TerminalID))
        {
            ids.push_back(r.TerminalID);
        }
    }
}

io::ReadError CTerminalDataBase::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (CBoundData::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    RecordError(io::DoDataExchange(block, reading, "TerminalResistance", m_TerminalResistance));
    return GetReadStatus();
}

std::unique_ptr<CBoundData> CTerminalDataBase::Clone() const
{
    return std::unique_ptr<CBoundData>(new CTerminalDataBase(*this));
}

void CTerminalDataBase::CopyFrom(const CBoundData& other)
{
    if (!CopyBaseFrom(other))
    {
        return;
    }
    if (const auto* t = dynamic_cast<const CTerminalDataBase*>(&other))
    {
        m_TerminalResistance = t->m_TerminalResistance;
    }
}

bool CTerminalDataBase::IsEqual(const CBoundData& other) const
{
    const auto* t = dynamic_cast<const CTerminalDataBase*>(&other);
    return t && t->m_ParentBndID == m_ParentBndID && t->m_Active == m_Active &&
           t->m_TerminalResistance == m_TerminalResistance;
}
