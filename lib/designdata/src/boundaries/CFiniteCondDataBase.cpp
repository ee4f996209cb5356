#include "designdata/boundaries/CFiniteCondDataBase.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/material/CMatProperty.h"
#include "basekit/material/CMaterialDefinitionMgr.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/design/MaterialUtilities.h"
#include "designdata/design/ValueUsesIntrinsicVariables.h"

namespace
{
// Keeps the last non-zero status of the keys that count.
void Track(io::ReadError& last, io::ReadError status)
{
    if (status != io::kNoError)
    {
        last = status;
    }
}
} // namespace

CFiniteCondDataBase::CFiniteCondDataBase()
{
    SetDefaults();
}

void CFiniteCondDataBase::SetDefaults()
{
    m_Conductivity = Value(58000000.0, Units::kNoUnits);
    m_Permeability = Value(1.0, Units::kNoUnits);
    m_UseMaterial = false;
    m_Material.clear();
    m_Roughness = Value(0.0, Units::kUm);
    m_UseThickness = false;
    m_Thickness = Value(0.0, Units::kDefaultLength);
    m_InfGroundPlaneSupported = true;
    m_Radius = Value(5e-7, Units::kUm);
    m_Ratio = Value(2.9, Units::kNoUnits);
    m_UsesHuray = false;
    ClearGroundPlane();
}

void CFiniteCondDataBase::GetRoughnessModelNames(std::vector<AString>& names)
{
    names.clear();
    names.push_back("Groisse");
    names.push_back("Huray");
}

io::ReadError CFiniteCondDataBase::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (CBoundData::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    ClearReadStatus();
    io::ReadError last = io::kNoError;

    io::ReadError status = io::DoDataExchange(block, reading, "UseMaterial", m_UseMaterial);
    if (status == io::kMissing)
    {
        m_UseMaterial = false;
    }
    else
    {
        Track(last, status);
    }
    if (m_UseMaterial || !IsInScripting())
    {
        Track(last, io::DoDataExchange(block, reading, "Material", m_Material));
    }
    if (!m_UseMaterial || !IsInScripting())
    {
        Track(last, io::DoDataExchange(block, reading, "Conductivity", m_Conductivity));
        Track(last, io::DoDataExchange(block, reading, "Permeability", m_Permeability));
    }

    if (reading)
    {
        m_UsesHuray = false;
        io::DoDataExchange(block, true, "Roughness", m_Roughness);
        io::DoDataExchange(block, true, "UseThickness", m_UseThickness);
        if (m_UseThickness)
        {
            Track(last, io::DoDataExchange(block, true, "Thickness", m_Thickness));
        }
        status = io::DoDataExchange(block, true, "Radius", m_Radius);
        if (status == io::kNoError)
        {
            m_UsesHuray = true;
            Track(last, io::DoDataExchange(block, true, "Ratio", m_Ratio));
        }
        else if (status != io::kMissing)
        {
            Track(last, status);
        }
    }
    else
    {
        io::DoDataExchange(block, false, "UseThickness", m_UseThickness);
        if (m_UseThickness || !IsInScripting())
        {
            io::DoDataExchange(block, false, "Thickness", m_Thickness);
        }
        if (m_UsesHuray)
        {
            io::DoDataExchange(block, false, "Radius", m_Radius);
            io::DoDataExchange(block, false, "Ratio", m_Ratio);
        }
        else
        {
            io::DoDataExchange(block, false, "Roughness", m_Roughness);
        }
    }

    if (m_InfGroundPlaneSupported)
    {
        Track(last, DoGroundPlaneExchange(block, reading));
    }
    ClearReadStatus();
    RecordError(last);
    return last;
}

void CFiniteCondDataBase::CopyFrom(const CBoundData& other)
{
    const auto* fc = dynamic_cast<const CFiniteCondDataBase*>(&other);
    if (!BK_ASSERT_MSG(fc != nullptr, "0"))
    {
        return;
    }
    if (fc == this)
    {
        return;
    }
    m_UseMaterial = fc->m_UseMaterial;
    m_Material = fc->m_Material;
    m_Conductivity = fc->GetConductivity();
    m_Permeability = fc->GetPermeability();
    m_Roughness = fc->m_Roughness;
    m_UseThickness = fc->m_UseThickness;
    m_Thickness = fc->m_Thickness;
    m_InfGroundPlaneSupported = fc->m_InfGroundPlaneSupported;
    if (m_InfGroundPlaneSupported)
    {
        CopyGroundPlaneFrom(fc);
    }
    m_UsesHuray = fc->m_UsesHuray;
    m_Radius = fc->m_Radius;
    m_Ratio = fc->m_Ratio;
    CopyBaseFrom(other);
}

bool CFiniteCondDataBase::IsEqual(const CBoundData& other) const
{
    const auto* fc = dynamic_cast<const CFiniteCondDataBase*>(&other);
    if (!fc || m_UseMaterial != fc->m_UseMaterial)
    {
        return false;
    }
    if (m_UseMaterial)
    {
        if (m_Material != fc->m_Material)
        {
            return false;
        }
    }
    else if (!(GetConductivity() == fc->GetConductivity()) || !(GetPermeability() == fc->GetPermeability()))
    {
        return false;
    }
    if (m_UseThickness != fc->m_UseThickness || (m_UseThickness && !(m_Thickness == fc->m_Thickness)))
    {
        return false;
    }
    if (m_UsesHuray != fc->m_UsesHuray)
    {
        return false;
    }
    if (m_UsesHuray ? !(m_Radius == fc->m_Radius && m_Ratio == fc->m_Ratio)
                    : !(m_Roughness == fc->m_Roughness))
    {
        return false;
    }
    return !m_InfGroundPlaneSupported || IsGroundPlaneEqual(*fc);
}

bool CFiniteCondDataBase::DiffersForSolve(const CBoundData& other) const
{
    const auto* fc = dynamic_cast<const CFiniteCondDataBase*>(&other);
    if (!fc || m_UseMaterial != fc->m_UseMaterial || m_Material != fc->m_Material)
    {
        return true;
    }
    if (!m_UseMaterial &&
        (!(m_Conductivity == fc->m_Conductivity) || !(m_Permeability == fc->m_Permeability)))
    {
        return true;
    }
    if (m_UseThickness != fc->m_UseThickness || m_UsesHuray != fc->m_UsesHuray)
    {
        return true;
    }
    if (m_UsesHuray ? !(m_Radius == fc->m_Radius && m_Ratio == fc->m_Ratio)
                    : !(m_Roughness == fc->m_Roughness))
    {
        return true;
    }
    return m_UseThickness && !(m_Thickness == fc->m_Thickness);
}

void CFiniteCondDataBase::GetReferencedMaterials(NameSet& names) const
{
    if (m_UseMaterial)
    {
        names.insert(m_Material);
    }
}

void CFiniteCondDataBase::GetValues(std::vector<Value*>& values)
{
    if (m_UseMaterial)
    {
        m_Conductivity = GetConductivity();
        m_Permeability = GetPermeability();
    }
    values.push_back(&m_Conductivity);
    values.push_back(&m_Permeability);
    values.push_back(&m_Thickness);
    values.push_back(&m_Roughness);
    values.push_back(&m_Radius);
    values.push_back(&m_Ratio);
}

CMaterial* CFiniteCondDataBase::FindMaterial() const
{
    const IMaterialDefinitionMgr* materials = m_pBoundaryMgr ? m_pBoundaryMgr->GetMaterialMgr() : nullptr;
    return materials ? materials->GetMaterial(m_Material) : nullptr;
}

Value CFiniteCondDataBase::GetMaterialProperty(int propertyID) const
{
    Value value;
    if (const CMaterial* material = FindMaterial())
    {
        if (GetMaterialPropertyValue(material, propertyID, value, 0, nullptr))
        {
            return value;
        }
    }
    return Value("0", Units::kNoUnits);
}

Value CFiniteCondDataBase::GetConductivity() const
{
    return m_UseMaterial ? GetMaterialProperty(CMatProperty::kBulkConductivity) : m_Conductivity;
}

Value CFiniteCondDataBase::GetPermeability() const
{
    return m_UseMaterial ? GetMaterialProperty(CMatProperty::kRelativePermeability) : m_Permeability;
}

void CFiniteCondDataBase::PostVariableMessage(const MessageCode& code, const AString& variableName) const
{
    PostEngineMessage(kErrorMessage, code, {m_pBoundary ? m_pBoundary->GetName() : AString(), variableName});
}

bool CFiniteCondDataBase::ValidateForModel(const VariableValues* variation, bool post)
{
    bool r = CBoundData::ValidateForModel(variation, post);

    const Value conductivity = GetConductivity();
    std::vector<AString> names;
    const std::vector<AString> allowFrequency{val::kIntrinsicFreq};
    if (ValueUsesIntrinsicVariables(conductivity, names, &allowFrequency))
    {
        PostVariableMessage(ddmsg::kConductivityDependsOnVariable, names.front());
        r = false;
    }
    (void)CheckValueUnits(conductivity, Units::kNoUnitType, ddmsg::kConductivityUnits, true);

    const Value permeability = GetPermeability();
    names.clear();
    if (ValueUsesIntrinsicVariables(permeability, names, nullptr))
    {
        PostVariableMessage(ddmsg::kPermeabilityDependsOnVariable, names.front());
        r = false;
    }
    (void)CheckValueUnits(permeability, Units::kNoUnitType, ddmsg::kPermeabilityUnits, true);

    if (m_UseMaterial)
    {
        r = ValidateMaterial() && r;
    }
    r = ValidateConductivity() && r;
    r = ValidatePermeability() && r;
    r = ValidateRoughness() && r;
    r = ValidateThickness() && r;
    return r;
}

namespace
{
void PostBoundary(const CBoundary* boundary, const MessageCode& code)
{
    if (boundary)
    {
        boundary->AddBoundaryMessage(kErrorMessage, code, true);
    }
}
} // namespace

bool CFiniteCondDataBase::ValidatePermeability()
{
    if (GetPermeability().GetValue() > 0.0)
    {
        return true;
    }
    if (m_UseMaterial)
        PostBoundary(m_pBoundary, ddmsg::kMaterialNotFiniteConductor);
    else
        PostBoundary(m_pBoundary, ddmsg::kConductivityNotFinite);
    return false;
}

bool CFiniteCondDataBase::ValidateConductivity()
{
    if (GetConductivity().GetValue() != 0.0)
    {
        return true;
    }
    if (m_UseMaterial)
        PostBoundary(m_pBoundary, ddmsg::kMaterialPermeabilityInvalid);
    else
        PostBoundary(m_pBoundary, ddmsg::kPermeabilityInvalid);
    return false;
}

bool CFiniteCondDataBase::ValidateMaterial()
{
    const CMaterial* material = FindMaterial();
    if (!material)
    {
        PostVariableMessage(ddmsg::kMaterialNotFound, m_Material);
        return false;
    }
    double sigma = 0.0;
    GetMaterialPropertyDouble(material, CMatProperty::kBulkConductivity, sigma, 0, nullptr);
    if (sigma >= 1e30)
    {
        PostBoundary(m_pBoundary, ddmsg::kMaterialPerfectConductor);
        return false;
    }
    if (IsMaterialPropertyAnisotropic(material, CMatProperty::kRelativePermeability) ||
        IsMaterialPropertyAnisotropic(material, CMatProperty::kBulkConductivity))
    {
        PostBoundary(m_pBoundary, ddmsg::kMaterialAnisotropic);
        return false;
    }
    return true;
}

bool CFiniteCondDataBase::ValidateRoughness()
{
    if (!m_UsesHuray)
    {
        if (m_Roughness.GetValue() < 0.0)
        {
            PostBoundary(m_pBoundary, ddmsg::kRoughnessNegative);
            return false;
        }
        return true;
    }
    if (m_Radius.GetValue() < 0.0)
    {
        PostBoundary(m_pBoundary, ddmsg::kRadiusNegative);
        return false;
    }
    const double ratio = m_Ratio.GetValue();
    if (ratio < 1.0 || ratio > 100.0)
    {
        PostBoundary(m_pBoundary, ddmsg::kRatioOutOfRange);
        return false;
    }
    return true;
}

bool CFiniteCondDataBase::ValidateThickness()
{
    if (m_UseThickness && m_Thickness.GetValue() < 0.0)
    {
        PostBoundary(m_pBoundary, ddmsg::kThicknessNegative);
        return false;
    }
    return true;
}
