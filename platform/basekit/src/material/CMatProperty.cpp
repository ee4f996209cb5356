#include "basekit/material/CMatProperty.h"

#include <cmath>
#include <vector>

#include "basekit/diag/Assert.h"

namespace
{

struct PropertyInfo
{
    int id;
    const char* blockName;
    double defaultValue;
};

// Ascending identifiers.
const PropertyInfo kProperties[] = {
    {CMatProperty::kRelativePermittivity, "permittivity", 1.0},
    {CMatProperty::kRelativePermeability, "permeability", 1.0},
    {CMatProperty::kBulkConductivity, "conductivity", 0.0},
    {CMatProperty::kDielectricLossTangent, "dielectric_loss_tangent", 0.0},
    {CMatProperty::kMagneticLossTangent, "magnetic_loss_tangent", 0.0},
    {CMatProperty::kThermalConductivity, "thermal_conductivity", 0.0},
    {CMatProperty::kSaturationMagnetization, "saturation_magnetization", 0.0},
    {CMatProperty::kLandeGFactor, "lande_g_factor", 2.0},
    {CMatProperty::kFerriteLineWidth, "delta_H", 0.0},
    {CMatProperty::kMassDensity, "mass_density", 0.0},
    {CMatProperty::kYoungsModulus, "youngs_modulus", 0.0},
    {CMatProperty::kPoissonsRatio, "poissons_ratio", 0.0},
    {CMatProperty::kLineWidthFrequency, "delta_H_frequency", 9.4e9},
};

const PropertyInfo* FindInfo(int propertyID)
{
    for (const PropertyInfo& info : kProperties)
    {
        if (info.id == propertyID)
        {
            return &info;
        }
    }
    return nullptr;
}

const char* const kPropertyTypeKey = "property_type";
const char* const kComponentKeys[CMatAnisoProperty::kNumComponents] = {"component1", "component2",
                                                                       "component3"};

} // namespace

double CMatProperty::GetDefaultPropertyValue(int propertyID)
{
    const PropertyInfo* info = FindInfo(propertyID);
    return info ? info->defaultValue : 0.0;
}

AString CMatProperty::GetPropertyBlockName(int propertyID)
{
    const PropertyInfo* info = FindInfo(propertyID);
    return info ? AString(info->blockName) : AString();
}

int CMatProperty::GetPropertyIDByBlockName(const AString& name)
{
    for (const PropertyInfo& info : kProperties)
    {
        if (name.CompareNoCase(info.blockName) == 0)
        {
            return info.id;
        }
    }
    return kInvalidProperty;
}

const std::vector<int>& CMatProperty::GetKnownPropertyIDs()
{
    static const std::vector<int> ids = []
    {
        std::vector<int> out;
        for (const PropertyInfo& info : kProperties)
        {
            out.push_back(info.id);
        }
        return out;
    }();
    return ids;
}

Value CMatProperty::MakeValue(double number)
{
    return Value(number, Units::kNoUnits);
}

bool CMatProperty::MakeValue(const AString& text, Value& out)
{
    Value value(Units::kNoUnits);
    if (!value.SetValueText(text, Units::kNoUnits))
    {
        return false;
    }
    out = value;
    return true;
}

std::unique_ptr<CMatProperty> CMatProperty::Read(const io::CBlock& materialBlock, int propertyID,
                                                 io::ReadError& result)
{
    const AString name = GetPropertyBlockName(propertyID);
    const io::CBlock_item* item = name.empty() ? nullptr : materialBlock.FindItem(name);
    materialBlock.ResetFound();
    if (!item)
    {
        result = io::kMissing;
        return nullptr;
    }
    if (const io::CBlock* sub = item->AsBlock())
    {
        AString kind;
        if (!sub->Query(kPropertyTypeKey, kind))
        {
            result = io::kMissing;
            return nullptr;
        }
        if (kind.CompareNoCase(CMatAnisoProperty::AnisoPropertyKeyWord) == 0)
        {
            auto aniso = std::make_unique<CMatAnisoProperty>(propertyID);
            // A missing component keeps the default and is reported; a bad one drops the property.
            result = aniso->ReadComponents(*sub);
            return result == io::kNoError || result == io::kMissing ? std::move(aniso) : nullptr;
        }
        if (kind.CompareNoCase(CMatSimpleProperty::SimplePropertyKeyWord) == 0)
        {
            Value data = MakeValue(GetDefaultPropertyValue(propertyID));
            result = CMatSimpleProperty::ReadData(*sub, "value", data);
            return result == io::kNoError ? std::make_unique<CMatSimpleProperty>(propertyID, data) : nullptr;
        }
        result = io::kBadEnum;
        return nullptr;
    }
    Value data = MakeValue(GetDefaultPropertyValue(propertyID));
    result = CMatSimpleProperty::ReadData(materialBlock, name, data);
    return result == io::kNoError ? std::make_unique<CMatSimpleProperty>(propertyID, data) : nullptr;
}

CMatSimpleProperty::CMatSimpleProperty(int propertyID)
    : CMatProperty(propertyID), m_Data(MakeValue(GetDefaultPropertyValue(propertyID)))
{
}

CMatSimpleProperty::CMatSimpleProperty(int propertyID, double number)
    : CMatProperty(propertyID), m_Data(MakeValue(number))
{
}

CMatSimpleProperty::CMatSimpleProperty(int propertyID, const Value& data)
    : CMatProperty(propertyID), m_Data(data)
{
}

bool CMatSimpleProperty::SetDataText(const AString& text)
{
    return MakeValue(text, m_Data);
}

void CMatSimpleProperty::Write(io::CBlock& materialBlock) const
{
    const AString name = GetPropertyBlockName(GetPropertyID());
    if (BK_ASSERT_MSG(!name.empty(), "property has a block name"))
    {
        WriteData(materialBlock, name, m_Data);
    }
}

void CMatSimpleProperty::WriteData(io::CBlock& block, const AString& key, const Value& data)
{
    if (!data.GetValueBase() && data.GetParameterType() != val::kTextStringParam)
    {
        block.Add(key, data.GetValue()); // made from a number
    }
    else
    {
        block.Add(key, data.GetValueText());
    }
}

io::ReadError CMatSimpleProperty::ReadData(const io::CBlock& block, const AString& key, Value& data)
{
    const io::CBlock_value* item = block.FindValue(key);
    if (!item)
    {
        return io::kMissing;
    }
    if (item->IsNumber())
    {
        double number = 0.0;
        if (!item->Query(number) || !std::isfinite(number))
        {
            return io::kBadValue;
        }
        data = MakeValue(number);
        return io::kNoError;
    }
    AString text;
    item->Query(text);
    return MakeValue(text, data) ? io::kNoError : io::kBadValue;
}

CMatAnisoProperty::CMatAnisoProperty(int propertyID)
    : CMatProperty(propertyID), m_Components{CMatSimpleProperty(propertyID), CMatSimpleProperty(propertyID),
                                             CMatSimpleProperty(propertyID)}
{
}

CMatAnisoProperty::CMatAnisoProperty(int propertyID, double x, double y, double z)
    : CMatProperty(propertyID), m_Components{CMatSimpleProperty(propertyID, x),
                                             CMatSimpleProperty(propertyID, y),
                                             CMatSimpleProperty(propertyID, z)}
{
}

bool CMatAnisoProperty::IsValid() const
{
    for (const CMatSimpleProperty& component : m_Components)
    {
        if (!component.IsValid())
        {
            return false;
        }
    }
    return true;
}

const CMatSimpleProperty* CMatAnisoProperty::GetComponentProperty(int component) const
{
    if (!BK_ASSERT_MSG(component >= 0 && component < kNumComponents, "component >= 0 && component < 3"))
    {
        return nullptr;
    }
    return &m_Components[component];
}

CMatSimpleProperty* CMatAnisoProperty::GetComponentProperty(int component)
{
    return const_cast<CMatSimpleProperty*>(
        static_cast<const CMatAnisoProperty*>(this)->GetComponentProperty(component));
}

void CMatAnisoProperty::Write(io::CBlock& materialBlock) const
{
    const AString name = GetPropertyBlockName(GetPropertyID());
    if (!BK_ASSERT_MSG(!name.empty(), "property has a block name"))
    {
        return;
    }
    io::CBlock& sub = materialBlock.AddBlock(name);
    sub.Add(kPropertyTypeKey, AnisoPropertyKeyWord);
    for (int i = 0; i < kNumComponents; ++i)
    {
        CMatSimpleProperty::WriteData(sub, kComponentKeys[i], m_Components[i].GetData());
    }
}

io::ReadError CMatAnisoProperty::ReadComponents(const io::CBlock& propertyBlock)
{
    io::CReadError result;
    for (int i = 0; i < kNumComponents; ++i)
    {
        Value data = m_Components[i].GetData();
        const io::ReadError r = CMatSimpleProperty::ReadData(propertyBlock, kComponentKeys[i], data);
        if (r == io::kNoError)
        {
            m_Components[i].SetData(data);
        }
        result += r;
    }
    return result;
}
