#include "designdata/design/CDesignSettingsData.h"
#include "designdata/design/SolutionTypes.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/material/CMaterialDefinitionMgr.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/CQuexDomainMgr.h"
#include "designdata/design/MaterialUtilities.h"
#include "designdata/geometry/IGeometryManager.h"

// ---------------------------------------------------------------- temperature settings

Value CTemperatureSettings::DefaultTemperature()
{
    return Value(AString("22cel"), Units::kNoUnits);
}

void CTemperatureSettings::SetContext(IGeometryManager* geometry, const CDesignSettingsData* owner)
{
    m_pGeometry = geometry;
    m_pOwner = owner;
}

bool CTemperatureSettings::GetTemperature(id::ID partID, Value& out, bool force) const
{
    out = DefaultTemperature();
    if (!m_IncludeTemperatureDependence && !force)
    {
        return false;
    }
    auto it = m_Temperatures.find(partID);
    if (it == m_Temperatures.end())
    {
        return false;
    }
    out = it->second;
    return true;
}

void CTemperatureSettings::CopyTemperaturesTo(TemperatureMap& out, bool force) const
{
    out.clear();
    if (m_IncludeTemperatureDependence || force)
    {
        out = m_Temperatures;
    }
}

void CTemperatureSettings::EnableFeedback()
{
    if (BK_ASSERT_MSG(m_pOwner && m_pOwner->SupportsThermalFeedback(), "0"))
    {
        m_EnableFeedback = true;
    }
}

bool CTemperatureSettings::IsEqual(const CTemperatureSettings& other) const
{
    if (m_IncludeTemperatureDependence != other.m_IncludeTemperatureDependence)
    {
        return false;
    }
    if (m_pOwner && other.m_pOwner &&
        m_pOwner->SupportsThermalFeedback() != other.m_pOwner->SupportsThermalFeedback())
    {
        return false;
    }
    if (m_pOwner && m_pOwner->SupportsThermalFeedback() && m_EnableFeedback != other.m_EnableFeedback)
    {
        return false;
    }
    if (other.m_Temperatures.size() != m_Temperatures.size())
    {
        return false;
    }
    for (const auto& [part, value] : other.m_Temperatures)
    {
        Value mine;
        if (!GetTemperature(part, mine, true) || mine.GetValueText() != value.GetValueText())
        {
            return false;
        }
    }
    return true;
}

bool CTemperatureSettings::Write(io::CBlock& block) const
{
    block.Add("IncludeTemperatureDependence", m_IncludeTemperatureDependence);
    if (m_pOwner && m_pOwner->SupportsThermalFeedback())
    {
        block.Add("EnableFeedback", m_EnableFeedback);
    }
    io::CBlock_func& func = block.AddFunc("Temperatures");
    for (const auto& [part, value] : m_Temperatures)
    {
        func.AddValue(static_cast<long>(part));
        func.AddValue(value.GetValueText());
    }
    return true;
}

bool CTemperatureSettings::Read(const io::CBlock& block)
{
    io::CBlock& b = const_cast<io::CBlock&>(block);
    io::DoDataExchange(b, true, "IncludeTemperatureDependence", m_IncludeTemperatureDependence);
    if (m_pOwner && m_pOwner->SupportsThermalFeedback())
    {
        io::DoDataExchange(b, true, "EnableFeedback", m_EnableFeedback);
    }
    if (const io::CBlock_func* func = block.FindFunc("Temperatures"))
    {
        for (size_t i = 0; i + 1 < func->Size(); i += 2)
        {
            const io::CBlock_value* idItem = func->GetArg(i).AsValue();
            const io::CBlock_value* textItem = func->GetArg(i + 1).AsValue();
            long part = 0;
            AString text;
            if (!idItem || !textItem || !idItem->Query(part) || !textItem->Query(text) || text.empty())
            {
                continue;
            }
            m_Temperatures[static_cast<id::ID>(part)] = Value(text, Units::kNoUnits);
        }
    }
    return true;
}

// ---------------------------------------------------------------- CDesignSettingsData

CDesignSettingsData::CDesignSettingsData()
{
    ReadUndoableFromStorage();
}

CDesignSettingsData::~CDesignSettingsData() = default;

MUndoableObject* CDesignSettingsData::Clone() const
{
    auto* copy = new CDesignSettingsData();
    copy->CopyFrom(this);
    return copy;
}

void CDesignSettingsData::Assign(const MUndoableObject* other)
{
    if (other != this)
    {
        CopyFrom(dynamic_cast<const CDesignSettingsData*>(other));
    }
}

bool CDesignSettingsData::IsEqualForUndo(const MUndoableObject* other) const
{
    const auto* o = dynamic_cast<const CDesignSettingsData*>(other);
    return o && IsEqual(o);
}

void CDesignSettingsData::CopyFrom(const CDesignSettingsData* other)
{
    if (!other)
    {
        return;
    }
    m_AllowMaterialOverride = other->m_AllowMaterialOverride;
    m_CalculateLossyDielectrics = other->m_CalculateLossyDielectrics;
}

bool CDesignSettingsData::IsEqual(const CDesignSettingsData* other) const
{
    bool changed = false;
    return IsEqual(other, changed);
}

bool CDesignSettingsData::IsEqual(const CDesignSettingsData* other, bool& materialOverrideChanged) const
{
    if (!other)
    {
        return false;
    }
    if (other->SupportsMaterialOverride() && other->m_AllowMaterialOverride != m_AllowMaterialOverride)
    {
        materialOverrideChanged = true;
        return false;
    }
    return !(other->SupportsLossyDielectrics() &&
             other->m_CalculateLossyDielectrics != m_CalculateLossyDielectrics);
}

bool CDesignSettingsData::ResolveOverlap(id::ID&, id::ID, id::ID) const
{
    return false;
}

void CDesignSettingsData::RecordChange(IOrvaneCommand* command, const CDesignSettingsData* oldSettings,
                                       const CDesignSettingsData* newSettings) const
{
    if (!command || !oldSettings)
    {
        return;
    }
    bool materialOverrideChanged = false;
    if (oldSettings->IsEqual(newSettings, materialOverrideChanged))
    {
        return;
    }
    auto* info = dynamic_cast<CBoundaryCmdInfo*>(command->GetInfo(3));
    if (!info)
    {
        info = new CBoundaryCmdInfo();
        command->AddInfo(3, info);
    }
    info->m_MaterialOverrideChanged = materialOverrideChanged;
    info->AddInfoType(1);
    info->AddInfoSubType(1);
}

bool CDesignSettingsData::Update(IOrvaneCommand*)
{
    return true;
}

bool CDesignSettingsData::IsThermalFeedbackEnabled(const AString&) const
{
    return false;
}

io::ReadError CDesignSettingsData::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    if (SupportsMaterialOverride())
    {
        result.AddFailure(
            io::DoDataExchange(block, reading, "Allow Material Override", m_AllowMaterialOverride));
    }
    if (SupportsLossyDielectrics())
    {
        if (reading)
        {
            m_CalculateLossyDielectrics = false;
        }
        result.AddFailure(
            io::DoDataExchange(block, reading, "Calculate Lossy Dielectrics", m_CalculateLossyDielectrics));
    }
    return result;
}

// ---------------------------------------------------------------- CG3dDesignSettingsData

CG3dDesignSettingsData::CG3dDesignSettingsData()
{
    ReadUndoableFromStorage();
}

CG3dDesignSettingsData::~CG3dDesignSettingsData() = default;

MUndoableObject* CG3dDesignSettingsData::Clone() const
{
    auto* copy = new CG3dDesignSettingsData();
    copy->CopyFrom(this);
    return copy;
}

void CG3dDesignSettingsData::SetContext(IGeometryManager* geometry, CBoundaryMgr* boundaries,
                                        IMaterialDefinitionMgr* materials)
{
    m_pGeometry = geometry;
    m_pBoundaries = boundaries;
    m_pMaterials = materials;
    UpdateTemperatureSettings();
}

void CG3dDesignSettingsData::UpdateTemperatureSettings()
{
    if (SupportsTemperatureDependence())
    {
        if (!m_pTemperatures)
        {
            m_pTemperatures = std::make_unique<CTemperatureSettings>();
        }
        m_pTemperatures->SetContext(m_pGeometry, this);
    }
    else
    {
        m_pTemperatures.reset();
    }
}

void CG3dDesignSettingsData::CopyFrom(const CDesignSettingsData* other)
{
    CDesignSettingsData::CopyFrom(other);
    const auto* o = dynamic_cast<const CG3dDesignSettingsData*>(other);
    if (!o || o == this)
    {
        return;
    }
    SetContext(o->m_pGeometry, o->m_pBoundaries, o->m_pMaterials);
    if (o->m_pTemperatures)
    {
        if (!m_pTemperatures)
        {
            m_pTemperatures = std::make_unique<CTemperatureSettings>();
            m_pTemperatures->SetContext(m_pGeometry, this);
        }
        m_pTemperatures->m_IncludeTemperatureDependence = o->m_pTemperatures->m_IncludeTemperatureDependence;
        if (SupportsThermalFeedback())
        {
            m_pTemperatures->m_EnableFeedback = o->m_pTemperatures->m_EnableFeedback;
        }
        m_pTemperatures->m_Temperatures = o->m_pTemperatures->m_Temperatures;
    }
    else
    {
        m_pTemperatures.reset();
    }
}

bool CG3dDesignSettingsData::IsEqual(const CDesignSettingsData* other, bool& materialOverrideChanged) const
{
    materialOverrideChanged = false;
    if (SupportsTemperatureDependence())
    {
        const auto* o = dynamic_cast<const CG3dDesignSettingsData*>(other);
        if (!o)
        {
            return false;
        }
        if (static_cast<bool>(m_pTemperatures) != static_cast<bool>(o->m_pTemperatures))
        {
            return false;
        }
        if (m_pTemperatures && !m_pTemperatures->IsEqual(*o->m_pTemperatures))
        {
            return false;
        }
    }
    return CDesignSettingsData::IsEqual(other, materialOverrideChanged);
}

bool CG3dDesignSettingsData::ResolveOverlap(id::ID& winner, id::ID partA, id::ID partB) const
{
    if (!m_pGeometry)
    {
        return false;
    }
    const IPart* a = m_pGeometry->FindPart(partA);
    const IPart* b = m_pGeometry->FindPart(partB);
    if (!a || !b || a->GetMaterialName() != b->GetMaterialName())
    {
        return false;
    }
    // The first body property is the body's size (its bounding-box volume): the smaller body
    // keeps its material inside the larger one; A on ties.
    CBox3D boxA;
    CBox3D boxB;
    const double va = a->GetBodyBoundingBox(boxA) ? boxA.GetVolume() : 0.0;
    const double vb = b->GetBodyBoundingBox(boxB) ? boxB.GetVolume() : 0.0;
    winner = va > vb ? partB : partA;
    return true;
}

bool CG3dDesignSettingsData::Update(IOrvaneCommand* command)
{
    if (!command || !SupportsTemperatureDependence() || !m_pTemperatures || !m_pGeometry)
    {
        return true;
    }
    const OrvaneCommandInfo* info = command->GetInfo(10);
    if (!info || !info->HasInfoType(1))
    {
        return true;
    }
    CTemperatureSettings::TemperatureMap copy;
    m_pTemperatures->CopyTemperaturesTo(copy, true);
    bool changed = false;
    for (id::ID part : info->GetDeletedElements())
    {
        changed = copy.erase(part) > 0 || changed;
    }
    for (id::ID part : info->GetNewElements())
    {
        Value existing;
        if (!m_pTemperatures->GetTemperature(part, existing, false) && !copy.count(part))
        {
            copy[part] = CTemperatureSettings::DefaultTemperature();
            changed = true;
        }
    }
    if (changed)
    {
        command->AddObjectToUndo(this);
        m_pTemperatures->m_Temperatures = copy;
    }
    return true;
}

void CG3dDesignSettingsData::EnableThermalFeedback()
{
    if (SupportsTemperatureDependence() && m_pTemperatures)
    {
        m_pTemperatures->EnableFeedback();
        return;
    }
    BK_ASSERT_MSG(false, "0");
}

bool CG3dDesignSettingsData::IsThermalFeedbackEnabled(const AString& linkName) const
{
    return linkName.CompareNoCase("vedraThermal") == 0 && m_pTemperatures &&
           m_pTemperatures->m_EnableFeedback;
}

bool CG3dDesignSettingsData::GetPartTemperature(const IPart& part, Value& out) const
{
    if (!m_pTemperatures || !m_pMaterials || !m_pTemperatures->m_IncludeTemperatureDependence)
    {
        return false;
    }
    if (!m_pTemperatures->GetTemperature(part.GetID(), out, false))
    {
        return false;
    }
    return IsMaterialThermallyModified(m_pMaterials->GetMaterial(part.GetMaterialName()));
}

io::ReadError CG3dDesignSettingsData::DoDataExchange(io::CBlock& block, bool reading)
{
    const io::ReadError result = CDesignSettingsData::DoDataExchange(block, reading);
    if (IsInScripting() || !SupportsTemperatureDependence() || !m_pTemperatures)
    {
        return result;
    }
    if (reading)
    {
        if (const io::CBlock* sub = block.FindBlock("TemperatureSettings"))
        {
            m_pTemperatures->Read(*sub);
        }
    }
    else
    {
        m_pTemperatures->Write(block.AddBlock("TemperatureSettings"));
    }
    return result;
}

// ---------------------------------------------------------------- CQuexDesignSettingsData

MUndoableObject* CQuexDesignSettingsData::Clone() const
{
    auto* copy = new CQuexDesignSettingsData();
    copy->CopyFrom(this);
    return copy;
}

void CQuexDesignSettingsData::CopyFrom(const CDesignSettingsData* other)
{
    if (const auto* o = dynamic_cast<const CQuexDesignSettingsData*>(other))
    {
        m_SolveDifferentialOnly = o->m_SolveDifferentialOnly;
        m_pDomains = o->m_pDomains;
    }
    CG3dDesignSettingsData::CopyFrom(other);
}

bool CQuexDesignSettingsData::IsEqual(const CDesignSettingsData* other) const
{
    const auto* o = dynamic_cast<const CQuexDesignSettingsData*>(other);
    if (!o || o->IsSolveDifferentialOnly() != IsSolveDifferentialOnly())
    {
        return false;
    }
    bool changed = false;
    return IsEqual(other, changed);
}

void CQuexDesignSettingsData::SetContext(IGeometryManager* geometry, CBoundaryMgr* boundaries,
                                         IMaterialDefinitionMgr* materials, CQuexDomainMgr* domains)
{
    CG3dDesignSettingsData::SetContext(geometry, boundaries, materials);
    BK_ASSERT_MSG(domains, "0");
    m_pDomains = domains;
}

const CQuexDesignDataMgr* CQuexDesignSettingsData::GetDesign() const
{
    const auto* boundaries = dynamic_cast<const CQuexBoundaryMgr*>(m_pBoundaries);
    const CQuexDesignDataMgr* design = boundaries ? boundaries->GetDesignDataMgr() : nullptr;
    return design ? design : m_pDesignDataMgr;
}

int CQuexDesignSettingsData::GetSolutionType() const
{
    const CQuexDesignDataMgr* design = GetDesign();
    return design ? design->GetSolutionType() : -1;
}

bool CQuexDesignSettingsData::IsTransientDesign() const
{
    return solutiontype::IsTransientSolution(GetSolutionType());
}

bool CQuexDesignSettingsData::SupportsThermalFeedback() const
{
    const CQuexDesignDataMgr* design = GetDesign();
    if (!design)
    {
        return false;
    }
    if (m_pDomains && design->HasAntennaArray())
    {
        return false;
    }
    return design->GetSolutionType() != solutiontype::kEigenmode;
}

io::ReadError CQuexDesignSettingsData::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    io::CReadError result;
    if (IsTransientDesign())
    {
        result.AddFailure(
            io::DoDataExchange(block, reading, "Solve Differential Only", m_SolveDifferentialOnly));
    }
    result += CG3dDesignSettingsData::DoDataExchange(block, reading);
    RecordError(result);
    return result;
}
