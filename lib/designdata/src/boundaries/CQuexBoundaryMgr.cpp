#include "designdata/boundaries/CQuexBoundaryMgr.h"

#include "designdata/geometry/CEntityIDList.h"
#include "designdata/boundaries/CFiniteCondData.h"
#include "designdata/boundaries/CGlobalBoundData.h"
#include "designdata/boundaries/CSlaveData.h"
#include "designdata/sweeps/CTimeExcitation.h"

CQuexBoundaryMgr::CQuexBoundaryMgr(IGeometryManager* geometry, IMaterialDefinitionMgr* materials)
    : CQuexBoundaryMgrBase(geometry, materials)
{
    SetGlobalBoundData(std::make_unique<CGlobalBoundData>());
    static const std::pair<int, const char*> kNames[] = {
        {0, "Perfect E"},
        {1, "Perfect H"},
        {2, "Impedance"},
        {3, "Wave Port"},
        {4, "Lumped Port"},
        {21, "Floquet Port"},
        {5, "Incident Wave"},
        {6, "Finite Conductivity"},
        {7, "Current"},
        {8, "Lumped RLC"},
        {9, "Magnetic Bias"},
        {10, "Master"},
        {11, "Slave"},
        {12, "Voltage"},
        {13, "Layered Impedance"},
        {23, "Screening Impedance"},
        {14, "Plane Incident Wave"},
        {15, "Hertzian-Dipole Incident Wave"},
        {16, "Cylindrical Incident Wave"},
        {17, "Gaussian Beam"},
        {18, "Linear Antenna Incident Wave"},
        {19, "Far Field Incident Wave"},
        {20, "Near Field Incident Wave"},
        {22, "Robin"},
        {24, "Terminal"},
        {25, "DiffPair Common"},
        {26, "DiffPair Differential"},
    };
    for (const auto& [kind, name] : kNames)
    {
        RegisterBoundaryType(kind, name);
    }
}

bool CQuexBoundaryMgr::HasIncidentWaves() const
{
    for (const CBoundary* b : m_BoundaryList)
    {
        if (b->GetBoundData() && IsIncidentWaveKind(b->GetBoundData()->GetBoundaryType()))
        {
            return true;
        }
    }
    return false;
}

bool CQuexBoundaryMgr::HasPorts() const
{
    for (const CBoundary* b : m_BoundaryList)
    {
        if (IsPortBoundary(b))
        {
            return true;
        }
    }
    return false;
}

void CQuexBoundaryMgr::GetKindWords(int kind, AString& singular, AString& plural) const
{
    if (kind < -2 || kind > 24)
    {
        return;
    }
    switch (kind)
    {
    case 3:
    case 4:
    case 21:
        singular = "Port";
        plural = "Ports";
        return;
    case 5:
    case 7:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        singular = "Excitation";
        plural = "Excitations";
        return;
    case 9:
        singular = "Source";
        plural = "Sources";
        return;
    case 24:
        singular = "Terminal";
        plural = "Terminals";
        return;
    default:
        // Boundaries proper, Robin (22) included: a message about a Robin boundary names it
        // like every other boundary.
        singular = "Boundary";
        plural = "Boundaries";
        return;
    }
}

int CQuexBoundaryMgr::GetListGroup(const CBoundary* boundary)
{
    const CBoundData* data = boundary ? boundary->GetBoundData() : nullptr;
    if (!data)
    {
        return 1;
    }
    if (data->GetBoundaryType() == 9)
    {
        return 0;
    }
    if (data->IsPort())
    {
        return 3;
    }
    return data->IsExcitation() ? 2 : 1;
}

CBoundaryMgr::BoundaryList::iterator CQuexBoundaryMgr::GetInsertPosition(const CBoundary* boundary,
                                                                         size_t& index)
{
    const int group = GetListGroup(boundary);
    index = 0;
    auto it = m_BoundaryList.begin();
    for (; it != m_BoundaryList.end(); ++it, ++index)
    {
        if (GetListGroup(*it) > group)
        {
            break;
        }
    }
    return it;
}

bool CQuexBoundaryMgr::GetPairCheckRules(const CBoundary* a, const CBoundary* b, bool& overlapIsError,
                                         bool& checkTouching) const
{
    overlapIsError = false;
    checkTouching = false;
    const CBoundData* da = a ? a->GetBoundData() : nullptr;
    const CBoundData* db = b ? b->GetBoundData() : nullptr;
    if (!da || !db)
    {
        return false;
    }
    const int ka = da->GetBoundaryType();
    const int kb = db->GetBoundaryType();
    if (ka == 9 || kb == 9)
    {
        return false;
    }
    if (da->IsExcitation() != db->IsExcitation())
    {
        return false;
    }
    if ((da->IsPort() && kb == 24) || (db->IsPort() && ka == 24))
    {
        return false;
    }
    return true;
}

std::unique_ptr<CBoundary> CQuexBoundaryMgr::NewBoundary(int kind, std::unique_ptr<CEntityIDList> entities)
{
    std::unique_ptr<CBoundData> data;
    switch (kind)
    {
    case 6:
        data = std::make_unique<CFiniteCondData>();
        break;
    case 11:
        data = std::make_unique<CSlaveData>();
        break;
    default:
        return CBoundaryMgr::NewBoundary(kind, std::move(entities));
    }
    return std::make_unique<CBoundary>(std::move(data), std::move(entities));
}

// ---------------------------------------------------------------- transient sources

const CTimeProfile* CQuexBoundaryMgr::GetBoundaryTimeProfile(const CBoundary* boundary) const
{
    if (!boundary || !boundary->GetBoundData())
    {
        return nullptr;
    }
    auto it = m_TimeProfiles.find(boundary->GetID());
    return it == m_TimeProfiles.end() ? nullptr : &it->second;
}

CBoundary* CQuexBoundaryMgr::GetExcitationBoundary(const CTimeExcitation& excitation) const
{
    const id::ID owner =
        excitation.m_ParentBoundID != id::invalidID ? excitation.m_ParentBoundID : excitation.m_ExcitationID;
    return FindBoundaryByID(owner);
}

bool CQuexBoundaryMgr::HasTimeProfile(const CTimeExcitation& excitation) const
{
    const CBoundary* boundary = GetExcitationBoundary(excitation);
    return boundary && IsBoundaryActive(boundary) && GetBoundaryTimeProfile(boundary) != nullptr;
}

const CTimeProfile* CQuexBoundaryMgr::GetExcitationTimeProfile(const CTimeExcitation& excitation) const
{
    return GetBoundaryTimeProfile(GetExcitationBoundary(excitation));
}

void CQuexBoundaryMgr::AddDiffPair(const AString& name, id::ID posID, int posIndex, id::ID negID, int negIndex)
{
    m_DiffPairs.push_back({name, posID, posIndex, negID, negIndex});
}

bool CQuexBoundaryMgr::LookUpDiffPair(id::ID boundaryID, int index, AString& pairName, bool& isNegative) const
{
    for (const DiffPair& p : m_DiffPairs)
    {
        if ((p.posID == boundaryID && p.posIndex == index) || (p.negID == boundaryID && p.negIndex == index))
        {
            pairName = p.name;
            isNegative = p.negID == boundaryID && p.negIndex == index;
            return true;
        }
    }
    return false;
}
