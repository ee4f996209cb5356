#pragma once
// CMaterial: a named material with properties by identifier (see CMatProperty.h), optional
// modifier data (CMatModifierData.h) and a coordinate-system type for anisotropic
// properties.
//
// A material is a ferrite when it has a saturation magnetisation property (16), whatever
// its value: a ferrite whose magnetisation evaluates to 0 in some variation stays a ferrite.
//
// Block form: a block named by the material, holding its properties (in identifier order),
// "CoordinateSystemType" (0 Cartesian, 1 cylindrical, 2 spherical; written only when not
// 0) and the "ModifierData" sub-block when there is modifier data. Items that name no
// property are ignored when reading.

#include <map>
#include <memory>
#include <vector>

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/material/CMatModifierData.h"
#include "basekit/material/CMatProperty.h"

class CMaterial
{
public:
    enum CoordinateSystemType : int
    {
        kCartesian = 0,
        kCylindrical = 1,
        kSpherical = 2
    };

    explicit CMaterial(const AString& name = AString()) : m_Name(name) {}
    CMaterial(const CMaterial& other);
    CMaterial& operator=(const CMaterial& other);
    CMaterial(CMaterial&&) noexcept = default;
    CMaterial& operator=(CMaterial&&) noexcept = default;
    virtual ~CMaterial() = default;

    const AString& GetMaterialName() const { return m_Name; }
    void SetMaterialName(const AString& name) { m_Name = name; }

    // The property of that identifier, or null.
    const CMatProperty* GetProperty(int propertyID) const;
    CMatProperty* GetProperty(int propertyID);
    bool HasProperty(int propertyID) const { return GetProperty(propertyID) != nullptr; }
    // Stores the property under its identifier, replacing one there; answers it.
    CMatProperty* SetProperty(std::unique_ptr<CMatProperty> property);
    // Gives the material a property of the kind named by the keyword
    // (CMatSimpleProperty::SimplePropertyKeyWord or CMatAnisoProperty::AnisoPropertyKeyWord)
    // holding the default value, replacing one there; null (and the assertion "known kind
    // keyword") for another keyword.
    CMatProperty* SetProperty(int propertyID, const AString& kindKeyWord);
    // Shorthands for simple properties.
    CMatSimpleProperty* SetSimpleProperty(int propertyID, double number);
    CMatSimpleProperty* SetSimpleProperty(int propertyID, const Value& data);
    bool RemoveProperty(int propertyID);
    // Identifiers of the properties, ascending.
    std::vector<int> GetPropertyIDs() const;

    // The number of a property: a simple property's value, the given component (0..2) of
    // an anisotropic one, or the default when the material lacks the property.
    double GetPropertyNumber(int propertyID, int component = 0) const;

    bool IsFerrite() const { return HasProperty(CMatProperty::kSaturationMagnetization); }

    int GetCoordinateSystemType() const { return m_CoordinateSystemType; }
    void SetCoordinateSystemType(int type) { m_CoordinateSystemType = type; }
    // Whether the material needs an orientation: some property is anisotropic or the
    // coordinate system is not Cartesian.
    bool NeedOrientation() const;

    // The modifier data of that id (CMatModifierData::kThermalModifierID), or null.
    CMatModifierData* GetMaterialModifierData(int modifierID) const;
    void SetMaterialModifierData(std::unique_ptr<CMatModifierData> data);

    // Appends the material's block (named by the material) to parent.
    void Write(io::CBlock& parent) const;
    // Reads the material from its block: the name becomes the block's name, properties and
    // modifiers are replaced. The worst result of the items is answered (see ReadError).
    io::ReadError Read(const io::CBlock& materialBlock);

private:
    AString m_Name;
    std::map<int, std::unique_ptr<CMatProperty>> m_Properties;
    std::map<int, std::unique_ptr<CMatModifierData>> m_ModifierData;
    int m_CoordinateSystemType = kCartesian;
};
