#include "designdata/boundaries/CQuexPortLocation.h"

#include "basekit/io/CBlock.h"
#include "basekit/io/DataExchange.h"

#include <vector>

namespace
{
// Splits "a:b" into its two parts; false unless there are exactly two.
bool SplitPair(const AString& text, AString& first, AString& second)
{
    const std::string& s = text;
    const size_t colon = s.find(':');
    if (colon == std::string::npos || s.find(':', colon + 1) != std::string::npos)
    {
        return false;
    }
    first = AString(s.substr(0, colon));
    second = AString(s.substr(colon + 1));
    return true;
}

template <class Point>
void ExchangeXYZ(io::CBlock& block, bool reading, const AString& prefix, Point& p, io::CReadError& status)
{
    double xyz[3] = {p.x, p.y, p.z};
    const char* axes[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k)
    {
        if (reading)
        {
            xyz[k] = 0.0;
        }
        const io::ReadError r = io::DoDataExchange(block, reading, prefix + axes[k], xyz[k]);
        if (r != io::kNoError)
        {
            status = io::CReadError(r);
        }
    }
    if (reading)
    {
        p = Point(xyz[0], xyz[1], xyz[2]);
    }
}
} // namespace

CQuexPortLocation::CQuexPortLocation(const CQuexPortLocation& other)
    : io::CStreamio_block_object(), m_Name(other.m_Name), m_Position(other.m_Position),
      m_Normal(other.m_Normal), m_Low(other.m_Low), m_High(other.m_High), m_Terminals(other.m_Terminals)
{
}

CQuexPortLocation& CQuexPortLocation::operator=(const CQuexPortLocation& other)
{
    m_Name = other.m_Name;
    m_Position = other.m_Position;
    m_Normal = other.m_Normal;
    m_Low = other.m_Low;
    m_High = other.m_High;
    m_Terminals = other.m_Terminals;
    return *this;
}

void CQuexPortLocation::Set(const AString& name, const CPos3D& position, const CVec3D& normal,
                            const CPos3D& low, const CPos3D& high)
{
    m_Name = name;
    m_Position = position;
    m_Normal = normal;
    m_Low = low;
    m_High = high;
}

void CQuexPortLocation::AddTerminal(const AString& name, const CPos3D& point)
{
    m_Terminals.emplace(name, point);
}

bool CQuexPortLocation::FindTerminal(const AString& query, CPos3D& point) const
{
    if (m_Terminals.empty())
    {
        return false;
    }
    AString port;
    AString terminal;
    if (SplitPair(query, port, terminal))
    {
        if (port != m_Name)
        {
            return false;
        }
        auto it = m_Terminals.find(terminal);
        if (it == m_Terminals.end())
        {
            return false;
        }
        point = it->second;
        return true;
    }
    if (query == m_Name)
    {
        point = m_Terminals.begin()->second;
        return true;
    }
    auto it = m_Terminals.find(query);
    if (it == m_Terminals.end())
    {
        return false;
    }
    point = it->second;
    return true;
}

io::ReadError CQuexPortLocation::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError status;
    if (reading)
    {
        m_Terminals.clear();
    }
    const io::ReadError name = io::DoDataExchange(block, reading, "Name", m_Name);
    if (name != io::kNoError)
    {
        status = io::CReadError(name);
    }
    ExchangeXYZ(block, reading, "", m_Position, status);
    ExchangeXYZ(block, reading, "Normal", m_Normal, status);
    ExchangeXYZ(block, reading, "BBoxLow", m_Low, status);
    ExchangeXYZ(block, reading, "BBoxHigh", m_High, status);
    if (reading)
    {
        if (io::CBlock* terminals = block.FindBlock("Terminals"))
        {
            for (io::CBlock_item& item : *terminals)
            {
                io::CBlock* sub = item.AsBlock();
                if (!sub)
                {
                    continue;
                }
                AString terminalName;
                CPos3D point;
                const io::ReadError r = io::DoDataExchange(*sub, true, "Name", terminalName);
                if (r != io::kNoError)
                {
                    status = io::CReadError(r);
                }
                ExchangeXYZ(*sub, true, "", point, status);
                AddTerminal(terminalName, point);
            }
        }
    }
    else if (!m_Terminals.empty())
    {
        io::CBlock terminals("Terminals");
        for (auto& [terminalName, point] : m_Terminals)
        {
            io::CBlock& sub = terminals.AddBlock("Terminal");
            AString n = terminalName;
            CPos3D p = point;
            (void)io::DoDataExchange(sub, false, "Name", n);
            ExchangeXYZ(sub, false, "", p, status);
        }
        block.AddBlock(std::move(terminals));
    }
    return status;
}

void CQuexPortLocationData::AddLocation(const CQuexPortLocation& location)
{
    m_Locations.emplace(location.GetName(), location);
}

bool CQuexPortLocationData::GetPortGeometry(const AString& name, CPos3D& position, CVec3D& normal,
                                            CPos3D& low, CPos3D& high) const
{
    AString port;
    AString terminal;
    if (!SplitPair(name, port, terminal))
    {
        port = name;
    }
    auto it = m_Locations.find(port);
    if (it == m_Locations.end())
    {
        return false;
    }
    position = it->second.GetPosition();
    normal = it->second.GetNormal();
    it->second.GetBoundingBox(low, high);
    return true;
}

bool CQuexPortLocationData::FindTerminalPoint(const AString& query, CPos3D& point) const
{
    for (const auto& [name, location] : m_Locations)
    {
        if (location.FindTerminal(query, point))
        {
            return true;
        }
    }
    return false;
}

void CQuexPortLocationData::GetTerminals(const AString& portName,
                                         CQuexPortLocation::TerminalMap& terminals) const
{
    auto it = m_Locations.find(portName);
    if (it != m_Locations.end())
    {
        it->second.GetTerminals(terminals);
    }
}

bool CQuexPortLocationData::HasTerminals() const
{
    return !m_Locations.empty() && m_Locations.begin()->second.HasTerminals();
}

io::ReadError CQuexPortLocationData::DoDataExchange(io::CBlock& block, bool reading)
{
    if (reading)
    {
        for (io::CBlock_item& item : block)
        {
            io::CBlock* sub = item.AsBlock();
            if (!sub)
            {
                continue;
            }
            CQuexPortLocation location;
            const io::ReadError r = location.DoDataExchange(*sub, true);
            if (r != io::kNoError)
            {
                RecordError(r);
            }
            AddLocation(location);
        }
        return GetReadStatus();
    }
    for (auto& [name, location] : m_Locations)
    {
        io::CBlock& sub = block.AddBlock("Port");
        CQuexPortLocation copy(location);
        const io::ReadError r = copy.DoDataExchange(sub, false);
        if (r != io::kNoError)
        {
            RecordError(r);
        }
    }
    return GetReadStatus();
}
