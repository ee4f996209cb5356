#include "designdata/setups/CMatrixConvData.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "designdata/sweeps/CSolutionSweep.h"
#include "setupregistry/CSolveSetup.h"

CMatrixConvData::CMatrixConvData(CSolutionSweep* ownerSweep, int) : m_pOwnerSweep(ownerSweep)
{
    m_pOwnerSetup = ownerSweep ? ownerSweep->GetSetup() : nullptr;
}

CMatrixConvData::CMatrixConvData(CSolveSetup* ownerSetup, int) : m_pOwnerSetup(ownerSetup) {}

AString CMatrixConvData::GetItemName() const
{
    return m_pOwnerSweep ? "InterpolationBasisConvergence" : "ConvergenceMatrix";
}

io::ReadError CMatrixConvData::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    io::DoDataExchange(block, reading, "AllEntries", m_AllEntries);
    io::DoDataExchange(block, reading, "AllDiagEntries", m_AllDiagEntries);
    io::DoDataExchange(block, reading, "AllOffDiagEntries", m_AllOffDiagEntries);
    io::DoDataExchange(block, reading, "MagMinThreshold", m_MagMinLimit);
    if (!reading)
    {
        for (const CMatrixConvEntry& e : m_Entries)
        {
            io::CBlock_func& f = block.AddFunc("Entry");
            f.Add("Row", e.RowPort);
            f.Add("RowMode", e.RowMode);
            f.Add("Col", e.ColPort);
            f.Add("ColMode", e.ColMode);
        }
        return io::kNoError;
    }
    m_Entries.clear();
    for (const io::CBlock_item* item : block.FindAll("Entry"))
    {
        const io::CBlock_func* f = item->AsFunc();
        CMatrixConvEntry e;
        if (!f || !f->Query("Row", e.RowPort) || !f->Query("Col", e.ColPort))
        {
            RecordError(io::kNotMade);
            continue;
        }
        f->Query("RowMode", e.RowMode);
        f->Query("ColMode", e.ColMode);
        m_Entries.push_back(e);
    }
    return GetReadStatus();
}

void CMatrixConvData::CopyFrom(const CMatrixConvData& other)
{
    m_Entries = other.m_Entries;
    m_AllEntries = other.m_AllEntries;
    m_AllDiagEntries = other.m_AllDiagEntries;
    m_AllOffDiagEntries = other.m_AllOffDiagEntries;
    m_MagMinLimit = other.m_MagMinLimit;
}

bool CMatrixConvData::operator==(const CMatrixConvData& other) const
{
    return m_Entries == other.m_Entries && m_AllEntries == other.m_AllEntries &&
           m_AllDiagEntries == other.m_AllDiagEntries && m_AllOffDiagEntries == other.m_AllOffDiagEntries &&
           m_MagMinLimit == other.m_MagMinLimit;
}

bool CMatrixConvData::IsValid() const
{
    if (m_Entries.empty() && !m_AllEntries && !m_AllDiagEntries && !m_AllOffDiagEntries)
    {
        if (m_pOwnerSetup)
        {
            m_pOwnerSetup->AddOrvaneMessage(kErrorMessage, ddmsg::kMatrixConvNoEntries,
                                            {m_pOwnerSetup->GetName()});
        }
        else
        {
            GetEngineMessageManager()->AddOrvaneMessage(
                OrvaneMessage(kErrorMessage, ddmsg::kMatrixConvNoEntries));
        }
        return false;
    }
    return true;
}
