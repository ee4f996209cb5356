#pragma once
// Material property evaluation: the one way the design data reads a property of a material,
// as a Value or a number, per component of an anisotropic property or as the mean of its
// components, with the platform's default when the material lacks the property, and, when a
// context asks for it, through the frequency-dependent (wideband Debye) dielectric model
// instead of the constant values. Also: the conversion of a material's constant dielectric
// values into the model's frequency expressions, the conductor test and the thermal-modifier
// queries.
//
// The model, from the relative permittivity er and loss tangent tand measured at 1 GHz
// (wm = 2 pi 1e9, w2 = 1e12, f2 = w2 / 2 pi, sdc = 1e-12 S/m):
//   K    = (er tand - sdc / (e0 wm)) / (pi/2 - atan(wm / w2))
//   einf = er - K ln(sqrt(w2^2 + wm^2) / wm)
//   es   = einf (1 + 10 tand)
//   w1   = w2 / exp(|einf - es| / K), not below 2 pi; f1 = w1 / 2 pi
//   eps(f)   = einf + K/2 ln((f2^2 + f^2) / (f1^2 + f^2))
//   sigma(f) = sdc + 2 pi e0 K f (atan(f / f1) - atan(f / f2))
//   tand(f)  = 0 (the loss is carried by the conductivity).
// A material qualifies when er > 1, tand > 0 and K > 0: a loss tangent so small that K would
// not be positive would give a negative conductivity, so such a material keeps its constant
// values.

#include "basekit/AString.h"
#include "basekit/material/CMatModifierData.h"
#include "basekit/value/Value.h"

#include <map>

class CMaterial;
class CMatProperty;
class CMatSimpleProperty;

class IMaterialUtilitiesHelper
{
public:
    virtual ~IMaterialUtilitiesHelper() = default;
    virtual bool UseFrequencyDependentModel() const = 0;
    // True when a frequency (Hz) is given, then stored in frequency.
    virtual bool GetFrequency(double& frequency) const = 0;
};

class CMaterialUtilitiesHelper : public IMaterialUtilitiesHelper
{
public:
    explicit CMaterialUtilitiesHelper(bool useFrequencyDependentModel)
        : m_UseModel(useFrequencyDependentModel)
    {
    }

    bool UseFrequencyDependentModel() const override { return m_UseModel; }
    bool GetFrequency(double& frequency) const override
    {
        if (m_HasFrequency)
        {
            frequency = m_Frequency;
        }
        return m_HasFrequency;
    }
    void SetFrequency(double frequency)
    {
        m_Frequency = frequency;
        m_HasFrequency = true;
    }

private:
    bool m_UseModel;
    bool m_HasFrequency = false;
    double m_Frequency = 0.0;
};

namespace matutil
{

// Constants of the frequency-dependent model.
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kMeasurementOmega = 2.0 * kPi * 1e9;
inline constexpr double kUpperCornerOmega = 1e12;
inline constexpr double kUpperCornerFrequency = kUpperCornerOmega / (2.0 * kPi);
inline constexpr double kDCConductivity = 1e-12;
inline constexpr double kVacuumPermittivity = 8.854187817e-12;
inline constexpr double kLowestLowerCornerOmega = 2.0 * kPi;

// Parameters of the model for one material.
struct DebyeModel
{
    double epsR = 1.0;
    double tanDelta = 0.0;
    double K = 0.0;
    double epsInf = 1.0;
    double f1 = 1.0;

    double Permittivity(double frequency) const;
    double Conductivity(double frequency) const;
};

// The model of the material; false when it does not qualify (see the file comment).
bool ComputeDebyeModel(const CMaterial* material, DebyeModel& model);

} // namespace matutil

using ThermalModifierMap = CMatThermalModifierData::ModifierMap;

bool GetMaterialPropertyValue(const CMaterial* material, int propertyID, Value& value, int component,
                              const IMaterialUtilitiesHelper* context);
bool GetMaterialPropertyDouble(const CMaterial* material, int propertyID, double& number, int component,
                               const IMaterialUtilitiesHelper* context);
// A simple property's number, or the mean of components 0..2 of an anisotropic one.
bool GetMaterialPropertyScalar(const CMaterial* material, int propertyID, double& number,
                               const IMaterialUtilitiesHelper* context);
// Conductivity (component 0, then 1 and 2 of an anisotropic one) strictly above threshold.
bool IsConductingMaterial(const CMaterial* material, double threshold,
                          const IMaterialUtilitiesHelper* context);
// Turns the constant permittivity, conductivity and loss tangent into the model's frequency
// expressions (numbers written with full precision); the previous data go to the receivers.
bool ConvertToFrequencyDependentMaterial(CMaterial* material, Value* previousPermittivity,
                                         Value* previousConductivity, Value* previousLossTangent);
bool IsMaterialThermallyModified(const CMaterial* material);
bool IsPropertyThermallyModified(const CMaterial* material, int propertyID);
bool GetMaterialThermalModifiers(const CMaterial* material, ThermalModifierMap& modifiers);

bool IsAnisotropicProperty(const CMatProperty* property);
bool IsSimpleProperty(const CMatProperty* property);
bool IsMaterialPropertyAnisotropic(const CMaterial* material, int propertyID);
bool IsMaterialPropertySimple(const CMaterial* material, int propertyID);
const CMatSimpleProperty* GetSimpleProperty(const CMaterial* material, int propertyID);
CMatSimpleProperty* GetOrCreateSimpleProperty(CMaterial* material, int propertyID);
bool ReadSimplePropertyValue(const CMaterial* material, int propertyID, double& number);
bool GetSimplePropertyData(const CMatProperty* property, Value& value);
bool GetSimplePropertyNumber(const CMatProperty* property, double& number);
bool QualifiesForFrequencyDependentModel(const CMaterial* material);
