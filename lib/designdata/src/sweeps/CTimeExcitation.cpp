#include "designdata/sweeps/CTimeExcitation.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

CTimeExcitation::CTimeExcitation() = default;

CTimeExcitation::CTimeExcitation(int type, const AString& name, id::ID excitationID,
                                 const AString& displayText, int modeNum, bool hasIntegrationLine)
    : m_ExcitationID(excitationID), m_ExcitationType(type), m_ExcitationName(name),
      m_DisplayName(displayText.empty() ? name : displayText), m_ExcitationModeNum(modeNum),
      m_HasIntegrationLine(hasIntegrationLine || type == 4), m_IWaveTheta(0.0, Units::kDeg),
      m_IWavePhi(0.0, Units::kDeg), m_IsSource(type != 8)
{
}

io::ReadError CTimeExcitation::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += io::DoDataExchange(block, reading, "ExcitationName", m_ExcitationName);
    if (!IsInScripting())
    {
        result += io::DoDataExchange(block, reading, "DiffPairName", m_DiffPairName);
        result += io::DoDataExchange(block, reading, "IsInDiff", m_IsInDiff);
        result += io::DoDataExchange(block, reading, "IsToBeSolved", m_IsToBeSolved);
        result += io::DoDataExchange(block, reading, "ParentBoundID", m_ParentBoundID);
        result += io::DoDataExchange(block, reading, "TerminalIndex", m_TerminalIndex);
        result += io::DoDataExchange(block, reading, "ExcitationID", m_ExcitationID);
        result += io::DoDataExchange(block, reading, "CreationOrderIndex", m_CreationOrderIndex);
        result += io::DoDataExchange(block, reading, "MatrixCreationOrderIndex", m_MatrixCreationOrderIndex);
        result += io::DoDataExchange(block, reading, "ExcitationType", m_ExcitationType);
        result += io::DoDataExchange(block, reading, "HasIntegrationLine", m_HasIntegrationLine);
    }
    if (reading || m_ExcitationModeNum != -1)
    {
        // Optional: a missing mode number leaves -1.
        result.AddFailure(io::DoDataExchange(block, reading, "ExcitationModeNum", m_ExcitationModeNum));
    }
    if (m_ExcitationType == boundarykind::kPlaneIncidentWave)
    {
        result += io::DoDataExchange(block, reading, "IWavePhi", m_IWavePhi);
        result += io::DoDataExchange(block, reading, "IWaveTheta", m_IWaveTheta);
    }
    if (reading)
    {
        m_IsSource = m_ExcitationType != 8;
    }
    return result;
}

bool CTimeExcitation::operator==(const CTimeExcitation& o) const
{
    return m_ExcitationType == o.m_ExcitationType && m_ExcitationModeNum == o.m_ExcitationModeNum &&
           m_ExcitationName == o.m_ExcitationName && m_HasIntegrationLine == o.m_HasIntegrationLine &&
           m_IWaveTheta.GetValue() == o.m_IWaveTheta.GetValue() &&
           m_IWavePhi.GetValue() == o.m_IWavePhi.GetValue() && m_IsSource == o.m_IsSource;
}

int FindTimeExcitation(const TimeExcitationList& list, id::ID excitationID, int modeNum)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].m_ExcitationID == excitationID && list[i].m_ExcitationModeNum == modeNum)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

io::ReadError ExchangeTimeExcitations(io::CBlock& block, bool reading, const AString& key,
                                      TimeExcitationList& list, bool scripting)
{
    if (!reading)
    {
        io::CBlock& sub = block.AddBlock(key);
        for (CTimeExcitation& e : list)
        {
            e.SetIsInScripting(scripting);
            e.DoDataExchange(sub.AddBlock(e.GetItemName()), false);
        }
        return io::kNoError;
    }
    io::CBlock* sub = block.FindBlock(key);
    if (!sub)
    {
        return io::kMissing;
    }
    list.clear();
    io::CReadError result;
    for (io::CBlock_item& item : *sub)
    {
        io::CBlock* inner = item.AsBlock();
        if (!inner)
        {
            continue;
        }
        CTimeExcitation e;
        e.SetIsInScripting(scripting);
        result += e.DoDataExchange(*inner, true);
        list.push_back(e);
    }
    return result;
}
