#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "designdata/boundaries/CFiniteCondData.h"
#include "designdata/boundaries/CGlobalBoundData.h"
#include "designdata/boundaries/CLumpedPortData.h"
#include "designdata/boundaries/CQuexGlobalBoundData.h"
#include "designdata/boundaries/CRobinData.h"
#include "designdata/boundaries/CSlaveData.h"
#include "designdata/boundaries/CTerminalData.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/sweeps/CTimeExcitation.h"

CQuexBoundaryMgr::CQuexBoundaryMgr(IGeometryManager* geometry, IMaterialDefinitionMgr* materials)
    : CQuexBoundaryMgrBase(geometry, materials)
{
    SetGlobalBoundData(std::make_unique<CQuexGlobalBoundData>(materials));
    static const std::pair<int, const char*> kNames[] = {
        {boundarykind::kPerfectE, "Perfect E"},
        {boundarykind::kPerfectH, "Perfect H"},
        {boundarykind::kImpedance, "Impedance"},
        {boundarykind::kWavePort, "Wave Port"},
        {boundarykind::kLumpedPort, "Lumped Port"},
        {boundarykind::kFloquetPort, "Floquet Port"},
        {boundarykind::kIncidentWave, "Incident Wave"},
        {boundarykind::kFiniteConductivity, "Finite Conductivity"},
        {boundarykind::kCurrent, "Current"},
        {boundarykind::kLumpedRLC, "Lumped RLC"},
        {boundarykind::kMagneticBias, "Magnetic Bias"},
        {boundarykind::kMaster, "Master"},
        {boundarykind::kSlave, "Slave"},
        {boundarykind::kVoltage, "Voltage"},
        {boundarykind::kLayeredImpedance, "Layered Impedance"},
        {boundarykind::kScreeningImpedance, "Screening Impedance"},
        {boundarykind::kPlaneIncidentWave, "Plane Incident Wave"},
        {boundarykind::kHertzianDipoleIncidentWave, "Hertzian-Dipole Incident Wave"},
        {boundarykind::kCylindricalIncidentWave, "Cylindrical Incident Wave"},
        {boundarykind::kGaussianBeam, "Gaussian Beam"},
        {boundarykind::kLinearAntennaIncidentWave, "Linear Antenna Incident Wave"},
        {boundarykind::kFarFieldIncidentWave, "Far Field Incident Wave"},
        {boundarykind::kNearFieldIncidentWave, "Near Field Incident Wave"},
        {boundarykind::kRobin, "Robin"},
        {boundarykind::kTerminal, "Terminal"},
        {boundarykind::kDiffPairCommon, "DiffPair Common"},
        {boundarykind::kDiffPairDifferential, "DiffPair Differential"},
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
    if (kind < boundarykind::kRadiation || kind > boundarykind::kTerminal)
    {
        return;
    }
    switch (kind)
    {
    case boundarykind::kWavePort:
    case boundarykind::kLumpedPort:
    case boundarykind::kFloquetPort:
        singular = "Port";
        plural = "Ports";
        return;
    case boundarykind::kIncidentWave:
    case boundarykind::kCurrent:
    case boundarykind::kVoltage:
    case boundarykind::kPlaneIncidentWave:
    case boundarykind::kHertzianDipoleIncidentWave:
    case boundarykind::kCylindricalIncidentWave:
    case boundarykind::kGaussianBeam:
    case boundarykind::kLinearAntennaIncidentWave:
    case boundarykind::kFarFieldIncidentWave:
    case boundarykind::kNearFieldIncidentWave:
        singular = "Excitation";
        plural = "Excitations";
        return;
    case boundarykind::kMagneticBias:
        singular = "Source";
        plural = "Sources";
        return;
    case boundarykind::kTerminal:
        singular = "Terminal";
        plural = "Terminals";
        return;
    default:
        // Boundaries proper, Robin included: a message about a Robin boundary names it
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
    if (data->GetBoundaryType() == boundarykind::kMagneticBias)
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
    if (ka == boundarykind::kMagneticBias || kb == boundarykind::kMagneticBias)
    {
        return false;
    }
    if (da->IsExcitation() != db->IsExcitation())
    {
        return false;
    }
    if ((da->IsPort() && kb == boundarykind::kTerminal) || (db->IsPort() && ka == boundarykind::kTerminal))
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
    case boundarykind::kFiniteConductivity:
        data = std::make_unique<CFiniteCondData>();
        break;
    case boundarykind::kSlave:
        data = std::make_unique<CSlaveData>();
        break;
    case boundarykind::kLumpedPort:
        data = std::make_unique<CLumpedPortData>();
        break;
    case boundarykind::kRobin:
        data = std::make_unique<CRobinData>();
        break;
    case boundarykind::kTerminal:
        data = std::make_unique<CTerminalData>();
        break;
    default:
        return CBoundaryMgr::NewBoundary(kind, std::move(entities));
    }
    auto boundary = std::make_unique<CBoundary>(std::move(data), std::move(entities));
    if (kind == boundarykind::kLumpedPort && m_pDesignDataMgr && m_pDesignDataMgr->IsDrivenModal())
    {
        // A new modal lumped port is renormalised to 50 ohm.
        boundary->GetBoundData()->SetBoundaryMgr(this);
        static_cast<CLumpedPortData*>(boundary->GetBoundData())
            ->SetModeRenormImpedance(0, Value(50.0, Units::kDefaultResistance));
    }
    return boundary;
}

std::unique_ptr<CTerminalDataBase> CQuexBoundaryMgr::NewTerminalData() const
{
    return std::make_unique<CTerminalData>();
}

CQuexGlobalBoundData* CQuexBoundaryMgr::GetQuexGlobalBoundData() const
{
    return dynamic_cast<CQuexGlobalBoundData*>(GetGlobalBoundData());
}

bool CQuexBoundaryMgr::ValidateDesignRules(const VariableValues* variation, IProgressMonitor* progress,
                                           int startPercent, int endPercent)
{
    bool result = CQuexBoundaryMgrBase::ValidateDesignRules(variation, progress, startPercent, endPercent);
    if (const CQuexGlobalBoundData* global = GetQuexGlobalBoundData())
    {
        result = global->ValidateGlobalMaterialEnv() && result;
    }
    return result;
}

// ---------------------------------------------------------------- transient sources

const CTimeProfile* CQuexBoundaryMgr::GetBoundaryTimeProfile(const CBoundary* boundary) const
{
    if (!boundary || !boundary->GetBoundData())
    {
        return nullptr;
    }
    return boundary->GetBoundData()->GetTimeProfile();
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

void CQuexBoundaryMgr::AddDiffPair(const AString& name, id::ID posID, int posIndex, id::ID negID,
                                   int negIndex)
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
