#include "basekit/material/CMatModifierData.h"

#include <vector>

#include "basekit/material/CMatProperty.h"

namespace
{
const char* const kModifierBlock = "ModifierData";
const char* const kThermalItem = "ThermalModifier";
} // namespace

CMatPropThermalModifier::CMatPropThermalModifier(const AString& expressionText)
    : m_Text(expressionText), m_Expression(Units::kNoUnits)
{
    m_Expression.SetValueText(expressionText, Units::kNoUnits);
}

void CMatThermalModifierData::Write(io::CBlock& materialBlock) const
{
    io::CBlock& sub = materialBlock.AddBlock(kModifierBlock);
    for (const auto& [key, modifier] : m_Modifiers)
    {
        io::CBlock_func& func = sub.AddFunc(kThermalItem);
        func.AddValue(CMatProperty::GetPropertyBlockName(key.first));
        func.AddValue(key.second);
        func.AddValue(modifier.GetExpressionText());
    }
}

io::ReadError CMatThermalModifierData::Read(const io::CBlock& materialBlock)
{
    const io::CBlock* sub = materialBlock.FindBlock(kModifierBlock);
    materialBlock.ResetFound();
    if (!sub)
    {
        return io::kMissing;
    }
    m_Modifiers.clear();
    io::CReadError result;
    for (const io::CBlock_item* item : sub->FindAll(kThermalItem))
    {
        const io::CBlock_func* func = item->AsFunc();
        AString property;
        int component = -1;
        AString text;
        if (!func || func->NumUnamedValues() != 3 || !func->QueryUnamedValue(0, property) ||
            !func->QueryUnamedValue(1, component) || !func->QueryUnamedValue(2, text) || component < 0 ||
            component > 2)
        {
            result += io::kBadValue;
            continue;
        }
        const int propertyID = CMatProperty::GetPropertyIDByBlockName(property);
        if (propertyID == CMatProperty::kInvalidProperty)
        {
            result += io::kBadEnum;
            continue;
        }
        // An expression that does not parse is kept: the thermal checks report it.
        m_Modifiers[{propertyID, component}] = CMatPropThermalModifier(text);
    }
    return result;
}

void CMatThermalModifierData::SetThermalModifier(int propertyID, int component,
                                                 const CMatPropThermalModifier& modifier)
{
    m_Modifiers[{propertyID, component}] = modifier;
}

const CMatPropThermalModifier* CMatThermalModifierData::GetThermalModifier(int propertyID,
                                                                           int component) const
{
    auto it = m_Modifiers.find({propertyID, component});
    return it == m_Modifiers.end() ? nullptr : &it->second;
}

void CMatThermalModifierData::GetThermalModifiers(ModifierMap& modifiers) const
{
    for (const auto& [key, modifier] : m_Modifiers)
    {
        modifiers[key] = modifier;
    }
}
