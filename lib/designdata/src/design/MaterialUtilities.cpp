#include "designdata/design/MaterialUtilities.h"

#include "basekit/diag/Assert.h"
#include "basekit/material/CMatProperty.h"
#include "basekit/material/CMaterial.h"

#include <cmath>

namespace matutil
{

double DebyeModel::Permittivity(double f) const
{
    const double f2sq = kUpperCornerFrequency * kUpperCornerFrequency;
    return epsInf + 0.5 * K * std::log((f2sq + f * f) / (f1 * f1 + f * f));
}

double DebyeModel::Conductivity(double f) const
{
    return kDCConductivity + 2.0 * kPi * kVacuumPermittivity * K * f *
                                 (std::atan(f / f1) - std::atan(f / kUpperCornerFrequency));
}

bool ComputeDebyeModel(const CMaterial* material, DebyeModel& model)
{
    double epsR = 0.0;
    double tanDelta = 0.0;
    if (!ReadSimplePropertyValue(material, CMatProperty::kRelativePermittivity, epsR) ||
        !ReadSimplePropertyValue(material, CMatProperty::kDielectricLossTangent, tanDelta) || !(epsR > 1.0) ||
        !(tanDelta > 0.0))
    {
        return false;
    }
    const double wm = kMeasurementOmega;
    const double w2 = kUpperCornerOmega;
    const double K =
        (epsR * tanDelta - kDCConductivity / (kVacuumPermittivity * wm)) / (kPi / 2.0 - std::atan(wm / w2));
    if (!(K > 0.0) || !std::isfinite(K))
    {
        return false;
    }
    const double epsInf = epsR - K * std::log(std::sqrt(w2 * w2 + wm * wm) / wm);
    const double epsS = epsInf * (1.0 + 10.0 * tanDelta);
    double w1 = w2 / std::exp(std::fabs(epsInf - epsS) / K);
    if (!(w1 >= kLowestLowerCornerOmega))
    {
        w1 = kLowestLowerCornerOmega;
    }
    model.epsR = epsR;
    model.tanDelta = tanDelta;
    model.K = K;
    model.epsInf = epsInf;
    model.f1 = w1 / (2.0 * kPi);
    return true;
}

} // namespace matutil

namespace
{

Value MakeNumber(double number)
{
    return CMatProperty::MakeValue(number);
}

double ContextFrequency(const IMaterialUtilitiesHelper* context)
{
    double frequency = 0.0;
    if (context && context->GetFrequency(frequency))
    {
        return frequency;
    }
    const int slot = Value::GetIntrinsicSlot(val::kIntrinsicFreq);
    return slot >= 0 ? Value::GetIntrinsicValue(slot) : 0.0;
}

} // namespace

bool IsAnisotropicProperty(const CMatProperty* property)
{
    return property && property->GetKindKeyWord() == CMatAnisoProperty::AnisoPropertyKeyWord;
}

bool IsSimpleProperty(const CMatProperty* property)
{
    return !property || property->GetKindKeyWord() == CMatSimpleProperty::SimplePropertyKeyWord;
}

bool IsMaterialPropertyAnisotropic(const CMaterial* material, int propertyID)
{
    return material && IsAnisotropicProperty(material->GetProperty(propertyID));
}

bool IsMaterialPropertySimple(const CMaterial* material, int propertyID)
{
    return IsSimpleProperty(material ? material->GetProperty(propertyID) : nullptr);
}

const CMatSimpleProperty* GetSimpleProperty(const CMaterial* material, int propertyID)
{
    const CMatProperty* property = material ? material->GetProperty(propertyID) : nullptr;
    return property && IsSimpleProperty(property) ? static_cast<const CMatSimpleProperty*>(property)
                                                  : nullptr;
}

CMatSimpleProperty* GetOrCreateSimpleProperty(CMaterial* material, int propertyID)
{
    if (!material)
    {
        return nullptr;
    }
    CMatProperty* property = material->GetProperty(propertyID);
    if (property && IsSimpleProperty(property))
    {
        return static_cast<CMatSimpleProperty*>(property);
    }
    if (!property)
    {
        property = material->SetProperty(propertyID, CMatSimpleProperty::SimplePropertyKeyWord);
        return static_cast<CMatSimpleProperty*>(property);
    }
    return nullptr; // a property of another kind stays
}

bool ReadSimplePropertyValue(const CMaterial* material, int propertyID, double& number)
{
    const CMatSimpleProperty* property = GetSimpleProperty(material, propertyID);
    if (!property || !property->IsValid())
    {
        return false;
    }
    number = property->GetNumber();
    return true;
}

bool GetSimplePropertyData(const CMatProperty* property, Value& value)
{
    if (!property || !IsSimpleProperty(property))
    {
        BK_ASSERT_MSG(false, "0");
        return false;
    }
    return static_cast<const CMatSimpleProperty*>(property)->GetData(value);
}

bool GetSimplePropertyNumber(const CMatProperty* property, double& number)
{
    Value value;
    const bool ok = GetSimplePropertyData(property, value);
    number = ok ? value.GetValue() : 0.0;
    return ok;
}

bool QualifiesForFrequencyDependentModel(const CMaterial* material)
{
    matutil::DebyeModel model;
    return matutil::ComputeDebyeModel(material, model);
}

bool GetMaterialPropertyValue(const CMaterial* material, int propertyID, Value& value, int component,
                              const IMaterialUtilitiesHelper* context)
{
    const bool dielectric = propertyID == CMatProperty::kRelativePermittivity ||
                            propertyID == CMatProperty::kBulkConductivity ||
                            propertyID == CMatProperty::kDielectricLossTangent;
    if (context && context->UseFrequencyDependentModel() && dielectric)
    {
        matutil::DebyeModel model;
        if (matutil::ComputeDebyeModel(material, model))
        {
            const double f = ContextFrequency(context);
            double number = 0.0;
            if (propertyID == CMatProperty::kRelativePermittivity)
                number = model.Permittivity(f);
            else if (propertyID == CMatProperty::kBulkConductivity)
                number = model.Conductivity(f);
            value = MakeNumber(number);
            return true;
        }
        // A material that does not qualify is read with its constant values.
    }

    value = MakeNumber(CMatProperty::GetDefaultPropertyValue(propertyID));
    const CMatProperty* property = material ? material->GetProperty(propertyID) : nullptr;
    if (!property)
    {
        return true;
    }
    if (!IsAnisotropicProperty(property))
    {
        return GetSimplePropertyData(property, value);
    }
    if (component < 0 || component > 2)
    {
        BK_ASSERT_MSG(false, "0");
        return false;
    }
    GetSimplePropertyData(static_cast<const CMatAnisoProperty*>(property)->GetComponentProperty(component),
                          value);
    return true;
}

bool GetMaterialPropertyDouble(const CMaterial* material, int propertyID, double& number, int component,
                               const IMaterialUtilitiesHelper* context)
{
    Value value;
    if (!GetMaterialPropertyValue(material, propertyID, value, component, context))
    {
        return false;
    }
    number = value.GetValue();
    return true;
}

bool GetMaterialPropertyScalar(const CMaterial* material, int propertyID, double& number,
                               const IMaterialUtilitiesHelper* context)
{
    const CMatProperty* property = material ? material->GetProperty(propertyID) : nullptr;
    if (!property)
    {
        number = CMatProperty::GetDefaultPropertyValue(propertyID);
        return true;
    }
    if (!IsAnisotropicProperty(property))
    {
        return GetSimplePropertyNumber(property, number);
    }
    double sum = 0.0;
    for (int c = 0; c < 3; ++c)
    {
        double x = 0.0;
        GetMaterialPropertyDouble(material, propertyID, x, c, context);
        sum += x;
    }
    number = sum / 3.0;
    return true;
}

bool IsConductingMaterial(const CMaterial* material, double threshold,
                          const IMaterialUtilitiesHelper* context)
{
    if (!material)
    {
        return false;
    }
    double sigma = 0.0;
    if (GetMaterialPropertyDouble(material, CMatProperty::kBulkConductivity, sigma, 0, context) &&
        sigma > threshold)
    {
        return true;
    }
    if (IsMaterialPropertyAnisotropic(material, CMatProperty::kBulkConductivity))
    {
        for (int c = 1; c <= 2; ++c)
        {
            if (GetMaterialPropertyDouble(material, CMatProperty::kBulkConductivity, sigma, c, context) &&
                sigma > threshold)
            {
                return true;
            }
        }
    }
    return false;
}

bool ConvertToFrequencyDependentMaterial(CMaterial* material, Value* previousPermittivity,
                                         Value* previousConductivity, Value* previousLossTangent)
{
    matutil::DebyeModel model;
    if (!matutil::ComputeDebyeModel(material, model))
    {
        return false;
    }
    CMatSimpleProperty* lossTangent =
        GetOrCreateSimpleProperty(material, CMatProperty::kDielectricLossTangent);
    CMatSimpleProperty* conductivity = GetOrCreateSimpleProperty(material, CMatProperty::kBulkConductivity);
    CMatSimpleProperty* permittivity =
        GetOrCreateSimpleProperty(material, CMatProperty::kRelativePermittivity);
    if (!lossTangent || !conductivity || !permittivity)
    {
        return false; // an anisotropic conductivity is left as it is
    }
    const double f2 = matutil::kUpperCornerFrequency;

    if (previousLossTangent)
        *previousLossTangent = lossTangent->GetData();
    lossTangent->SetData(0.0);

    if (previousConductivity)
        *previousConductivity = conductivity->GetData();
    AString sigmaText;
    sigmaText.Format("%.17g + %.17g*freq * ( atan(freq/%.17g) - atan(freq/%.17g) )", matutil::kDCConductivity,
                     2.0 * matutil::kPi * matutil::kVacuumPermittivity * model.K, model.f1, f2);
    Value sigmaValue;
    if (CMatProperty::MakeValue(sigmaText, sigmaValue))
        conductivity->SetData(sigmaValue);

    if (previousPermittivity)
        *previousPermittivity = permittivity->GetData();
    AString epsText;
    epsText.Format("%.17g + %.17g*ln( (%.17g+freq*freq) / (%.17g+freq*freq) )", model.epsInf, model.K / 2.0,
                   f2 * f2, model.f1 * model.f1);
    Value epsValue;
    if (CMatProperty::MakeValue(epsText, epsValue))
        permittivity->SetData(epsValue);
    return true;
}

bool GetMaterialThermalModifiers(const CMaterial* material, ThermalModifierMap& modifiers)
{
    const auto* data = material ? dynamic_cast<const CMatThermalModifierData*>(
                                      material->GetMaterialModifierData(CMatModifierData::kThermalModifierID))
                                : nullptr;
    if (!data)
    {
        return false;
    }
    data->GetThermalModifiers(modifiers);
    return !modifiers.empty();
}

// A material (or one property) is thermally modified when it holds a modifier whose
// expression is usable; a modifier text that does not parse or evaluate modifies nothing.
bool IsMaterialThermallyModified(const CMaterial* material)
{
    ThermalModifierMap modifiers;
    GetMaterialThermalModifiers(material, modifiers);
    for (const auto& entry : modifiers)
    {
        if (entry.second.IsValid())
        {
            return true;
        }
    }
    return false;
}

bool IsPropertyThermallyModified(const CMaterial* material, int propertyID)
{
    ThermalModifierMap modifiers;
    GetMaterialThermalModifiers(material, modifiers);
    for (const auto& entry : modifiers)
    {
        if (entry.first.first == propertyID && entry.second.IsValid())
        {
            return true;
        }
    }
    return false;
}
