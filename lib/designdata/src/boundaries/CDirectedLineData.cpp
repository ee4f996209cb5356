#include "designdata/boundaries/CDirectedLineData.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/io/CBlock.h"
#include "designdata/boundaries/CBoundary.h"

namespace
{
void WritePoint(io::CBlock& block, const AString& name, const CPos3D& p)
{
    io::CBlock_func& func = block.AddFunc(name);
    func.AddValue(p.x);
    func.AddValue(p.y);
    func.AddValue(p.z);
}

bool ReadPoint(const io::CBlock& block, const AString& name, CPos3D& p)
{
    const io::CBlock_func* func = block.FindFunc(name);
    std::vector<double> xyz;
    if (!func || func->QueryUnamedValues(xyz) != 3 || xyz.size() != 3)
    {
        return false;
    }
    p = CPos3D(xyz[0], xyz[1], xyz[2]);
    return true;
}
} // namespace

CDirectedLineData::CDirectedLineData(const AString& lineName, const AString& startName,
                                     const AString& endName)
    : m_LineName(lineName), m_StartName(startName), m_EndName(endName)
{
}

io::ReadError CDirectedLineData::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (CBoundData::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    if (!reading)
    {
        io::CBlock& line = block.AddBlock(m_LineName);
        WritePoint(line, m_StartName, m_Start);
        WritePoint(line, m_EndName, m_End);
        return GetReadStatus();
    }
    const io::CBlock* line = block.FindBlock(m_LineName);
    if (!line)
    {
        // A record without a line keeps its points; the key counts as missing.
        RecordError(io::kMissing);
        return GetReadStatus();
    }
    CPos3D start;
    CPos3D end;
    if (!ReadPoint(*line, m_StartName, start) || !ReadPoint(*line, m_EndName, end))
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kWarningMessage, ddmsg::kDirectedLineWarning, true);
        }
        RecordError(io::kBadValue);
        return io::kBadValue;
    }
    m_Start = start;
    m_End = end;
    return GetReadStatus();
}

bool CDirectedLineData::ValidateForModel(const VariableValues* variation, bool post)
{
    bool r = CBoundData::ValidateForModel(variation, post);
    if ((m_End - m_Start).Length() < GetModelTolerance(variation))
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, ddmsg::kDirectedLineInvalid, true);
        }
        r = false;
    }
    return r;
}

void CDirectedLineData::CopyLineFrom(const CDirectedLineData& other)
{
    if (!CopyBaseFrom(other))
    {
        return;
    }
    m_Start = other.m_Start;
    m_End = other.m_End;
}

bool CDirectedLineData::IsLineEqual(const CDirectedLineData& other) const
{
    return m_Start == other.m_Start && m_End == other.m_End;
}
