#include "designdata/boundaries/CLayeredImpDataBase.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/material/CMatProperty.h"
#include "basekit/material/CMaterialDefinitionMgr.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/boundaries/CQuexBoundaryMgrBase.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/MaterialUtilities.h"
#include "designdata/design/ValueUsesIntrinsicVariables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr double kEps0 = 8.854187817e-12;
constexpr double kMu0 = 1.2566370614359173e-6;
constexpr double kMu0Eps0 = 1.112650055975658e-17;
constexpr double kEta0 = 376.7303135;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kInvFreeSpace = 0.002652519893899204; // 1 / 377
constexpr double kSpeedOfLightTimes10 = 2997924580.0;
constexpr double kClamp = 200.0;

const char* const kLayerTypeNames[] = {"Regular", "Infinite", "PerfectE", "PerfectH"};

using Complex = std::complex<double>;

// 1 / z, with the reciprocal of 0 taken as the largest finite double in both parts.
Complex Reciprocal(Complex z)
{
    if (z == Complex(0.0, 0.0))
    {
        return {DBL_MAX, DBL_MAX};
    }
    return 1.0 / z;
}

void Track(io::ReadError& last, io::ReadError status)
{
    if (status != io::kNoError)
    {
        last = status;
    }
}
} // namespace

ImpLayer::ImpLayer() : Thickness(Units::ConvertToSI(1.0, Units::kUm), Units::kUm) {}

bool ImpLayer::operator==(const ImpLayer& other) const
{
    return Material == other.Material && LayerType == other.LayerType &&
           (LayerType == kInfinite || Thickness == other.Thickness);
}

CLayeredImpDataBase::CLayeredImpDataBase()
{
    SetDefaults();
    SetNumLayers(1);
}

void CLayeredImpDataBase::SetDefaults()
{
    m_Frequency = Value(0.0, Units::kDefaultFrequency);
    m_Roughness = Value(0.0, Units::kUm);
    m_InfGroundPlaneSupported = true;
    ClearGroundPlane();
    SetIsInternal(false);
}

AString CLayeredImpDataBase::GetLayerTypeName(int type)
{
    return type >= 0 && type <= 3 ? AString(kLayerTypeNames[type]) : AString();
}

int CLayeredImpDataBase::GetLayerTypeIndex(const AString& name)
{
    for (int i = 0; i < 4; ++i)
    {
        if (name.CompareNoCase(kLayerTypeNames[i]) == 0)
        {
            return i;
        }
    }
    return -1;
}

void CLayeredImpDataBase::SetIsInternal(bool internal)
{
    m_IsInternal = internal;
    if (m_Layers.empty())
    {
        return;
    }
    ImpLayer& last = m_Layers.back();
    if (internal)
    {
        last.LayerType = ImpLayer::kRegular;
    }
    else if (last.LayerType == ImpLayer::kRegular)
    {
        last.LayerType = ImpLayer::kInfinite;
    }
}

ImpLayer* CLayeredImpDataBase::SetNumLayers(int n)
{
    m_Layers.resize(static_cast<size_t>(std::max(n, 0)));
    if (m_Layers.empty())
    {
        return nullptr;
    }
    if (!m_IsInternal)
    {
        m_Layers.back().LayerType = ImpLayer::kInfinite;
    }
    if (m_Layers.size() >= 2)
    {
        m_Layers[m_Layers.size() - 2].LayerType = ImpLayer::kRegular;
    }
    return &m_Layers.back();
}

// ------------------------------------------------------------------ block exchange

io::ReadError CLayeredImpDataBase::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (CBoundData::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    io::ReadError last = io::kNoError;
    Track(last, io::DoDataExchange(block, reading, "Frequency", m_Frequency));
    Track(last, io::DoDataExchange(block, reading, "Roughness", m_Roughness));
    Track(last, io::DoDataExchange(block, reading, "IsInternal", m_IsInternal));
    if (reading)
    {
        Track(last, ReadLayers(block));
    }
    else
    {
        WriteLayers(block);
    }
    if (m_InfGroundPlaneSupported)
    {
        Track(last, DoGroundPlaneExchange(block, reading));
    }
    ClearReadStatus();
    RecordError(last);
    return last;
}

void CLayeredImpDataBase::WriteLayers(io::CBlock& block) const
{
    io::CBlock layers("Layers");
    int number = 1;
    for (const ImpLayer& layer : m_Layers)
    {
        io::CBlock& sub = layers.AddBlock(AString::Fmt("Layer%d", number++));
        if (layer.LayerType != ImpLayer::kRegular)
        {
            if (IsInScripting())
            {
                AString name = GetLayerTypeName(layer.LayerType);
                io::DoDataExchange(sub, false, "LayerType", name);
            }
            else
            {
                long type = layer.LayerType;
                io::DoDataExchange(sub, false, "LayerType", type);
            }
        }
        Value thickness = layer.Thickness;
        io::DoDataExchange(sub, false, "Thickness", thickness);
        if (layer.LayerType != ImpLayer::kPerfectE && layer.LayerType != ImpLayer::kPerfectH)
        {
            AString material = layer.Material;
            io::DoDataExchange(sub, false, "Material", material);
        }
    }
    block.AddBlock(std::move(layers));
}

// A missing "LayerType" means Regular and does not count as a missing key (a stack whose last
// layer is Regular reads with the status of its other keys); neither does the missing
// "Material" of a perfect conductor. The statuses of earlier layers are kept.
io::ReadError CLayeredImpDataBase::ReadLayers(io::CBlock& block)
{
    m_Layers.clear();
    io::CBlock* layers = block.FindBlock("Layers");
    if (!layers)
    {
        return io::kNoError;
    }
    io::ReadError last = io::kNoError;
    for (io::CBlock_item& item : *layers)
    {
        auto* sub = dynamic_cast<io::CBlock*>(&item);
        if (!sub)
        {
            continue;
        }
        ImpLayer layer;
        if (IsInScripting())
        {
            AString name;
            const io::ReadError s = io::DoDataExchange(*sub, true, "LayerType", name);
            const int index = GetLayerTypeIndex(name);
            layer.LayerType = (s >= 0 && index > 0) ? index : ImpLayer::kRegular;
        }
        else
        {
            long type = 0;
            const io::ReadError s = io::DoDataExchange(*sub, true, "LayerType", type);
            if (s == io::kNoError && type >= 0 && type <= 3)
            {
                layer.LayerType = static_cast<int>(type);
            }
            else
            {
                layer.LayerType = ImpLayer::kRegular;
                if (s < 0)
                {
                    last = s;
                }
            }
        }
        layer.Thickness = Value(Units::kNoUnits);
        Track(last, io::DoDataExchange(*sub, true, "Thickness", layer.Thickness));
        const io::ReadError materialStatus = io::DoDataExchange(*sub, true, "Material", layer.Material);
        // Perfect conductors are written without a material: its absence is no missing key.
        const bool usesMaterial =
            layer.LayerType != ImpLayer::kPerfectE && layer.LayerType != ImpLayer::kPerfectH;
        if (usesMaterial || materialStatus != io::kMissing)
        {
            Track(last, materialStatus);
        }
        m_Layers.push_back(std::move(layer));
    }
    return last;
}

// ------------------------------------------------------------------ copy and compare

void CLayeredImpDataBase::CopyFrom(const CBoundData& other)
{
    if (!CopyBaseFrom(other))
    {
        return;
    }
    const auto* li = dynamic_cast<const CLayeredImpDataBase*>(&other);
    if (!BK_ASSERT_MSG(li != nullptr, "0"))
    {
        return;
    }
    m_Frequency = li->m_Frequency;
    m_IsInternal = li->m_IsInternal;
    m_Roughness = li->m_Roughness;
    m_InfGroundPlaneSupported = li->GetInfGroundPlaneSupported();
    if (m_InfGroundPlaneSupported)
    {
        CopyGroundPlaneFrom(li);
    }
    if (li != this)
    {
        m_Layers = li->m_Layers;
    }
}

bool CLayeredImpDataBase::IsEqual(const CBoundData& other) const
{
    const auto* li = dynamic_cast<const CLayeredImpDataBase*>(&other);
    return li && other.GetBoundaryType() == GetBoundaryType() && IsGroundPlaneEqual(*li) &&
           m_Frequency == li->m_Frequency && m_IsInternal == li->m_IsInternal &&
           m_Roughness == li->m_Roughness && m_Layers == li->m_Layers;
}

bool CLayeredImpDataBase::DiffersForSolve(const CBoundData& other) const
{
    const auto* li = dynamic_cast<const CLayeredImpDataBase*>(&other);
    return !(li && m_Frequency == li->m_Frequency && m_IsInternal == li->m_IsInternal &&
             m_Roughness == li->m_Roughness && m_Layers == li->m_Layers);
}

void CLayeredImpDataBase::GetReferencedMaterials(NameSet& names) const
{
    for (const ImpLayer& layer : m_Layers)
    {
        if (layer.LayerType != ImpLayer::kPerfectE && layer.LayerType != ImpLayer::kPerfectH)
        {
            names.insert(layer.Material);
        }
    }
}

void CLayeredImpDataBase::GetValues(std::vector<Value*>& values)
{
    values.push_back(&m_Roughness);
}

// ------------------------------------------------------------------ validation

AString CLayeredImpDataBase::GetBoundaryName() const
{
    return m_pBoundary ? m_pBoundary->GetName() : AString();
}

bool CLayeredImpDataBase::ValidateForModel(const VariableValues* variation, bool post)
{
    bool r = CBoundData::ValidateForModel(variation, post);
    r = ValidateRoughness() && r;
    if (m_Layers.empty())
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, ddmsg::kLayeredImpedanceInvalid, true);
        }
        r = false;
    }
    else if (!m_IsInternal && m_Layers.back().LayerType == ImpLayer::kRegular)
    {
        // An external stack must end in a half-space or a perfect conductor; a slab at the end
        // would leave the impedance undefined.
        OrvaneMessage message(kErrorMessage, ddmsg::kLastLayerRegular, 6, AString(), AString(), false);
        message.AddArg(GetBoundaryName(), 0);
        message.AddArg(static_cast<int>(m_Layers.size()), 1);
        GetEngineMessageManager()->AddOrvaneMessage(message);
        r = false;
    }
    r = ValidateLayers() && r;
    return r;
}

bool CLayeredImpDataBase::ValidateRoughness()
{
    bool ok = true;
    std::vector<AString> names;
    if (ValueUsesIntrinsicVariables(m_Roughness, names, nullptr))
    {
        OrvaneMessage message(kErrorMessage, ddmsg::kRoughnessDependsOnVariable, 6, AString(), AString(),
                              false);
        message.AddArg(GetBoundaryName(), 0);
        message.AddArg(names.front(), 1);
        GetEngineMessageManager()->AddOrvaneMessage(message);
        ok = false;
    }
    (void)CheckValueUnits(m_Roughness, Units::kLength, ddmsg::kRoughnessUnits, true);
    return ok;
}

bool CLayeredImpDataBase::ValidateLayers()
{
    const IMaterialDefinitionMgr* materials = m_pBoundaryMgr ? m_pBoundaryMgr->GetMaterialMgr() : nullptr;
    int number = 1;
    for (const ImpLayer& layer : m_Layers)
    {
        if (layer.LayerType == ImpLayer::kRegular &&
            !CheckValueUnits(layer.Thickness, Units::kLength, ddmsg::kLayerThicknessUnits, false))
        {
            OrvaneMessage message(kWarningMessage, ddmsg::kLayerThicknessUnits, 6, AString(), AString(),
                                  false);
            message.AddArg(GetBoundaryName(), 0);
            message.AddArg(number, 1);
            GetEngineMessageManager()->AddOrvaneMessage(message);
            return true;
        }
        if (layer.LayerType != ImpLayer::kPerfectE && materials)
        {
            if (const CMaterial* material = materials->GetMaterial(layer.Material))
            {
                // The hook fills in the numbers of what it finds.
                OrvaneMessage message(kErrorMessage, ddmsg::kRecordGroup, 0, 0);
                if (!ValidateLayerMaterial(material, number, message))
                {
                    GetEngineMessageManager()->AddOrvaneMessage(message);
                    return false;
                }
            }
        }
        ++number;
    }
    return true;
}

bool CLayeredImpDataBase::ValidateAssignment(const CEntityIDList& entities, const VariableValues* variation,
                                             bool post)
{
    if (!CBoundData::ValidateAssignment(entities, variation, post))
    {
        return false;
    }
    CQuexBndValidateHelper helper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, variation);
    return ValidateGroundPlaneAssignment(entities, m_pBoundary, helper);
}

// ------------------------------------------------------------------ surface impedance

bool CLayeredImpDataBase::UseFrequencyDependentMaterials() const
{
    const auto* mgr = dynamic_cast<const CQuexBoundaryMgrBase*>(m_pBoundaryMgr);
    CQuexDesignDataMgr* design = mgr ? mgr->GetDesignDataMgr() : nullptr;
    return design && design->GetQuexDesignSettings().m_CalculateLossyDielectrics;
}

void CLayeredImpDataBase::ComputeSurfaceImpedance(Value& resistance, Value& reactance,
                                                  const AString& frequencyText)
{
    const int n = static_cast<int>(m_Layers.size());
    if (!BK_ASSERT_MSG(n > 0, "0"))
    {
        return;
    }
    m_Frequency = Value(frequencyText, Units::kNoUnits);
    const double f = m_Frequency.GetValue();
    if (!BK_ASSERT_MSG(f > 0.0 && std::isfinite(f), "frequency > 0"))
    {
        return;
    }

    Complex z1(kEta0, 0.0);
    for (int k = n; k >= 1; --k)
    {
        z1 = LayerInputImpedance(m_Layers[k - 1], k, z1);
    }
    Complex z = z1;
    if (m_IsInternal)
    {
        Complex z2(kEta0, 0.0);
        for (int i = 1; i <= n; ++i)
        {
            z2 = LayerInputImpedance(m_Layers[i - 1], i, z2);
        }
        const Complex zs1 = Reciprocal(Reciprocal(z1) - kInvFreeSpace);
        const Complex zs2 = Reciprocal(Reciprocal(z2) - kInvFreeSpace);
        z = (zs1 + zs2) / 2.0;
    }
    resistance = Value(z.real(), Units::kNoUnits);
    reactance = Value(z.imag(), Units::kNoUnits);
}

CLayeredImpDataBase::Complex CLayeredImpDataBase::LayerInputImpedance(const ImpLayer& layer, int layerNumber,
                                                                      Complex load)
{
    EvaluateLayerMaterial(layer);
    const bool endsStack = layerNumber == static_cast<int>(m_Layers.size()) && !m_IsInternal;
    if (endsStack)
    {
        switch (layer.LayerType)
        {
        case ImpLayer::kInfinite:
            return IntrinsicImpedance(layerNumber);
        case ImpLayer::kPerfectE:
            return {0.0, 0.0};
        case ImpLayer::kPerfectH:
            return {1e20, 0.0};
        default:
            // Validation reports this stack; the slab is taken as a half-space of its material
            // rather than giving a silent short.
            BK_ASSERT_MSG(false, "0");
            return IntrinsicImpedance(layerNumber);
        }
    }
    // A perfect conductor inside the stack shields what lies behind it.
    if (layer.LayerType == ImpLayer::kPerfectE)
    {
        return {0.0, 0.0};
    }
    if (layer.LayerType == ImpLayer::kPerfectH)
    {
        return {1e20, 0.0};
    }
    const Complex eta = IntrinsicImpedance(layerNumber);
    const Complex gamma = PropagationConstant(layerNumber);
    const Complex theta = gamma * layer.Thickness.GetValue();
    const double a = std::clamp(theta.real(), -kClamp, kClamp);
    const double b = std::clamp(theta.imag(), -kClamp, kClamp);
    const Complex coshT(std::cosh(a) * std::cos(b), std::sinh(a) * std::sin(b));
    const Complex sinhT(std::sinh(a) * std::cos(b), std::cosh(a) * std::sin(b));
    return eta * (load * coshT + eta * sinhT) * Reciprocal(eta * coshT + load * sinhT);
}

void CLayeredImpDataBase::EvaluateLayerMaterial(const ImpLayer& layer)
{
    // Layers without a usable material are taken as vacuum.
    m_EpsR = 1.0;
    m_MuR = 1.0;
    m_Sigma = 0.0;
    m_TanDeltaE = 0.0;
    m_TanDeltaM = 0.0;
    if (layer.LayerType == ImpLayer::kPerfectE || layer.LayerType == ImpLayer::kPerfectH)
    {
        return;
    }
    const IMaterialDefinitionMgr* materials = m_pBoundaryMgr ? m_pBoundaryMgr->GetMaterialMgr() : nullptr;
    const CMaterial* material =
        (materials && !layer.Material.empty()) ? materials->GetMaterial(layer.Material) : nullptr;
    if (!material)
    {
        PostEngineMessage(kErrorMessage, ddmsg::kLayerMaterialNotFound, {GetBoundaryName(), layer.Material});
        return;
    }
    CMaterialUtilitiesHelper context(UseFrequencyDependentMaterials());
    context.SetFrequency(m_Frequency.GetValue());
    GetMaterialPropertyDouble(material, CMatProperty::kRelativePermittivity, m_EpsR, 0, &context);
    GetMaterialPropertyDouble(material, CMatProperty::kRelativePermeability, m_MuR, 0, &context);
    GetMaterialPropertyDouble(material, CMatProperty::kBulkConductivity, m_Sigma, 0, &context);
    GetMaterialPropertyDouble(material, CMatProperty::kDielectricLossTangent, m_TanDeltaE, 0, &context);
    GetMaterialPropertyDouble(material, CMatProperty::kMagneticLossTangent, m_TanDeltaM, 0, &context);
}

CLayeredImpDataBase::Complex CLayeredImpDataBase::ComplexPermittivity(int layerNumber) const
{
    const double omega = kTwoPi * m_Frequency.GetValue();
    const double conductionLoss = omega > 0.0 ? EffectiveConductivity(layerNumber) / (omega * kEps0) : 0.0;
    return {m_EpsR, -(conductionLoss + m_EpsR * m_TanDeltaE)};
}

CLayeredImpDataBase::Complex CLayeredImpDataBase::ComplexPermeability() const
{
    return {m_MuR, -m_MuR * m_TanDeltaM};
}

CLayeredImpDataBase::Complex CLayeredImpDataBase::IntrinsicImpedance(int layerNumber) const
{
    return std::sqrt(kMu0 * ComplexPermeability() * Reciprocal(kEps0 * ComplexPermittivity(layerNumber)));
}

CLayeredImpDataBase::Complex CLayeredImpDataBase::PropagationConstant(int layerNumber) const
{
    const double omega = kTwoPi * m_Frequency.GetValue();
    return omega * std::sqrt(kMu0Eps0) * std::sqrt(-ComplexPermittivity(layerNumber) * ComplexPermeability());
}

double CLayeredImpDataBase::EffectiveConductivity(int layerNumber) const
{
    const double f = m_Frequency.GetValue();
    if (!BK_ASSERT_MSG(f != 0.0, "0"))
    {
        return 1.0;
    }
    const int n = static_cast<int>(m_Layers.size());
    const bool facesFreeSpace = layerNumber == 1 || (m_IsInternal && layerNumber == n);
    if (!facesFreeSpace)
    {
        return m_Sigma;
    }
    const double omega = kTwoPi * f;
    const double wavelength = kSpeedOfLightTimes10 / f;
    if (!(m_Sigma > 2.0 / (omega * kMu0 * m_MuR * wavelength * wavelength)))
    {
        return m_Sigma;
    }
    const double h = m_Roughness.GetValue();
    const double delta = std::sqrt(2.0 / (omega * kMu0 * m_MuR * m_Sigma));
    const double x = delta > 30.0 * h ? 30.0 : delta / (2.0 * h);
    const double factor = 1.0 + std::exp(-std::pow(x, 1.6));
    return m_Sigma / (factor * factor);
}
