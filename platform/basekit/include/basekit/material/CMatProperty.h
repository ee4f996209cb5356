#pragma once
// Material properties.
//
// A property is addressed by its identifier (CMatProperty::EnumPropertyID) and comes in
// kinds, each with a kind keyword:
// - CMatSimpleProperty ("SimpleProperty"): one Value;
// - CMatAnisoProperty ("AnisoProperty"): three simple component properties, 0, 1, 2 the X,
//   Y and Z diagonal terms.
// Values are platform Values of full unit type 90 (no unit) holding SI numbers: a number,
// or an expression ("4.4 + 0.01*freq/1e9", "$eps").
//
// Defaults (GetDefaultPropertyValue), used wherever a material lacks a property:
//   3 relative permittivity 1, 4 relative permeability 1, 5 bulk conductivity 0 S/m,
//   6 dielectric loss tangent 0, 7 magnetic loss tangent 0, 16 saturation magnetisation
//   (4 pi Ms) 0 T, 17 Lande g-factor 2, 18 ferromagnetic resonance line width 0 A/m,
//   40 frequency of the line width 9.4e9 Hz, 14 thermal conductivity 0 W/(m K),
//   31 mass density 0 kg/m^3, 36 Young's modulus 0 Pa, 37 Poisson's ratio 0; any other
//   identifier 0.
//
// Block form (inside a material's block): a simple property is a named value under the
// property's block name (GetPropertyBlockName: "permittivity", "conductivity", ...), a
// number or a quoted expression; an anisotropic property is a sub-block under that name
// with "property_type"='AnisoProperty' and "component1" to "component3".

#include <memory>

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/value/Value.h"

class CMatProperty
{
public:
    enum EnumPropertyID : int
    {
        kInvalidProperty = -1,
        kRelativePermittivity = 3,
        kRelativePermeability = 4,
        kBulkConductivity = 5,
        kDielectricLossTangent = 6,
        kMagneticLossTangent = 7,
        kThermalConductivity = 14,
        kSaturationMagnetization = 16,
        kLandeGFactor = 17,
        kFerriteLineWidth = 18,
        kMassDensity = 31,
        kYoungsModulus = 36,
        kPoissonsRatio = 37,
        kLineWidthFrequency = 40
    };

    explicit CMatProperty(int propertyID) : m_PropertyID(propertyID) {}
    virtual ~CMatProperty() = default;

    int GetPropertyID() const { return m_PropertyID; }
    virtual const AString& GetKindKeyWord() const = 0;
    virtual std::unique_ptr<CMatProperty> Clone() const = 0;
    // Whether the property's data evaluates.
    virtual bool IsValid() const = 0;
    // The property's data in the material's block (see the header comment).
    virtual void Write(io::CBlock& materialBlock) const = 0;

    // Reads the property stored under GetPropertyBlockName(id) in the material's block:
    // the new property, or null with result set (kMissing when absent, kBadValue/kBadEnum
    // when it does not read). An anisotropic property with a missing component is answered
    // with the default in that component and result kMissing.
    static std::unique_ptr<CMatProperty> Read(const io::CBlock& materialBlock, int propertyID,
                                              io::ReadError& result);

    static double GetDefaultPropertyValue(int propertyID);
    // Block name of a property ("permittivity"); empty for an identifier without one.
    static AString GetPropertyBlockName(int propertyID);
    // Identifier of a block name, ignoring case; kInvalidProperty when none.
    static int GetPropertyIDByBlockName(const AString& name);
    // Every identifier that has a block name, ascending.
    static const std::vector<int>& GetKnownPropertyIDs();

    // Value helpers shared by the kinds: a Value of unit type 90 from a number or a text.
    static Value MakeValue(double number);
    static bool MakeValue(const AString& text, Value& out);

protected:
    CMatProperty(const CMatProperty&) = default;
    CMatProperty& operator=(const CMatProperty&) = default;

private:
    int m_PropertyID;
};

class CMatSimpleProperty : public CMatProperty
{
public:
    static inline const AString SimplePropertyKeyWord{"SimpleProperty"};

    // The default value of the property.
    explicit CMatSimpleProperty(int propertyID);
    CMatSimpleProperty(int propertyID, double number);
    CMatSimpleProperty(int propertyID, const Value& data);
    CMatSimpleProperty(const CMatSimpleProperty&) = default;
    CMatSimpleProperty& operator=(const CMatSimpleProperty&) = default;

    const AString& GetKindKeyWord() const override { return SimplePropertyKeyWord; }
    std::unique_ptr<CMatProperty> Clone() const override
    {
        return std::make_unique<CMatSimpleProperty>(*this);
    }
    bool IsValid() const override { return m_Data.IsValid(); }
    void Write(io::CBlock& materialBlock) const override;

    // Copies the data into out; true.
    bool GetData(Value& out) const
    {
        out = m_Data;
        return true;
    }
    const Value& GetData() const { return m_Data; }
    // The SI number of the data (0 when it does not evaluate).
    double GetNumber() const { return m_Data.GetValue(); }
    void SetData(const Value& data) { m_Data = data; }
    void SetData(double number) { m_Data = MakeValue(number); }
    // False, and the data unchanged, when the text does not parse.
    bool SetDataText(const AString& text);

    // Writes the data as key=number (a value made from a number) or key='text'.
    static void WriteData(io::CBlock& block, const AString& key, const Value& data);
    // Reads key into data: kNoError, kMissing or kBadValue (data unchanged).
    static io::ReadError ReadData(const io::CBlock& block, const AString& key, Value& data);

private:
    Value m_Data;
};

class CMatAnisoProperty : public CMatProperty
{
public:
    static inline const AString AnisoPropertyKeyWord{"AnisoProperty"};
    static constexpr int kNumComponents = 3;

    // Three components holding the property's default.
    explicit CMatAnisoProperty(int propertyID);
    CMatAnisoProperty(int propertyID, double x, double y, double z);
    CMatAnisoProperty(const CMatAnisoProperty&) = default;
    CMatAnisoProperty& operator=(const CMatAnisoProperty&) = default;

    const AString& GetKindKeyWord() const override { return AnisoPropertyKeyWord; }
    std::unique_ptr<CMatProperty> Clone() const override
    {
        return std::make_unique<CMatAnisoProperty>(*this);
    }
    bool IsValid() const override;
    void Write(io::CBlock& materialBlock) const override;

    // Component 0, 1 or 2; null (and the assertion "component >= 0 && component < 3")
    // otherwise.
    const CMatSimpleProperty* GetComponentProperty(int component) const;
    CMatSimpleProperty* GetComponentProperty(int component);

    // Reads the sub-block form.
    io::ReadError ReadComponents(const io::CBlock& propertyBlock);

private:
    CMatSimpleProperty m_Components[kNumComponents];
};
