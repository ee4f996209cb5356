#include "designdata/boundaries/CQuexPortMatrixSource.h"

#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CLumpedPortData.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/boundaries/CQuexGlobalBoundData.h"

namespace
{
const CPortDataBase* PortData(const CQuexBoundaryMgr& mgr, id::ID portID,
                              const CBoundary** boundary = nullptr)
{
    const CBoundary* b = mgr.GetBoundaryByID(portID);
    if (boundary)
    {
        *boundary = b;
    }
    return b ? dynamic_cast<const CPortDataBase*>(b->GetBoundData()) : nullptr;
}
} // namespace

bool CQuexPortMatrixSource::IsFssIncidentWaveSetup() const
{
    return m_Mgr.IsFssIncidentWaveSetup();
}

void CQuexPortMatrixSource::GetPortList(std::vector<id::ID>& ports) const
{
    ports.clear();
    m_Mgr.GetPortIDs(ports);
}

bool CQuexPortMatrixSource::IsActiveWithSources(id::ID portID) const
{
    const CBoundary* boundary = nullptr;
    const CPortDataBase* port = PortData(m_Mgr, portID, &boundary);
    return port && m_Mgr.IsBoundaryActive(boundary) && port->GetNumActiveSources() > 0;
}

bool CQuexPortMatrixSource::GetPortInfo(id::ID portID, CMatrixPostprocPortInfo& info) const
{
    const CPortDataBase* port = PortData(m_Mgr, portID);
    if (!port)
    {
        return false;
    }
    info = CMatrixPostprocPortInfo();
    info.IsLumped = port->GetBoundaryType() == boundarykind::kLumpedPort;
    for (int i = 0; i < port->GetNumModes(); ++i)
    {
        CMatrixPostprocSourceEntry entry;
        entry.IsSourceActive = port->IsSourceActive(i);
        entry.IsRenormalized = port->IsModeRenormalized(i);
        if (entry.IsRenormalized)
        {
            entry.RenormImpedance = port->GetModeRenormImpedance(i).GetComplexValue();
        }
        entry.CharImp = port->IsDrivenModal() ? port->GetModeCharImp(i) : AString("Zpi");
        info.Entries.push_back(entry);
    }
    info.DoDeembed = port->GetDoDeembed();
    info.DeembedDist = port->GetDeembedDist().GetValue();
    if (const auto* lumped = dynamic_cast<const CLumpedPortData*>(port))
    {
        info.FullResistance = lumped->GetFullResistance().GetValue();
        info.FullReactance = lumped->GetFullReactance().GetValue();
    }
    return true;
}

AString CQuexPortMatrixSource::GetBoundaryName(id::ID boundaryID) const
{
    const CBoundary* b = m_Mgr.GetBoundaryByID(boundaryID);
    return b ? b->GetName() : AString();
}

double CQuexPortMatrixSource::GetPortImpedanceMultiplier() const
{
    const CQuexGlobalBoundData* global = m_Mgr.GetQuexGlobalBoundData();
    return global ? global->GetPortImpedance().GetValue() : 1.0;
}

void CQuexPortMatrixSource::CopyDiffPairs(std::vector<CMatrixPostprocDiffPairDef>& pairs) const
{
    pairs.clear();
}
