#pragma once
// Modifier data of a material: extra data attached to a material under a modifier id.
// Id 0 is the thermal modifier data: per (property identifier, component index) a
// modifier expression that scales the property with the temperature ("1 + 0.0039*(Temp -
// 22)"). Component index 0 stands for a simple property and for the first component of an
// anisotropic one.
//
// Block form (inside the material's block): a sub-block "ModifierData" holding one function
// item per modifier, ThermalModifier(property_name, index, 'expression').

#include <map>
#include <memory>
#include <utility>

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/value/Value.h"

class CMatPropThermalModifier
{
public:
    CMatPropThermalModifier() = default;
    // The text is kept as given; the Value is made from it (check IsValid).
    explicit CMatPropThermalModifier(const AString& expressionText);

    const AString& GetExpressionText() const { return m_Text; }
    // The modifier expression as a Value of unit type 90.
    const Value& GetModifierExpression() const { return m_Expression; }
    // Whether the expression parsed and evaluates.
    bool IsValid() const { return m_Expression.IsValid(); }

private:
    AString m_Text;
    Value m_Expression;
};

class CMatModifierData
{
public:
    static constexpr int kThermalModifierID = 0;

    explicit CMatModifierData(int modifierID) : m_ModifierID(modifierID) {}
    virtual ~CMatModifierData() = default;
    int GetModifierID() const { return m_ModifierID; }
    virtual std::unique_ptr<CMatModifierData> Clone() const = 0;
    virtual void Write(io::CBlock& materialBlock) const = 0;

private:
    int m_ModifierID;
};

class CMatThermalModifierData : public CMatModifierData
{
public:
    using Key = std::pair<int, int>; // (property identifier, component index)
    using ModifierMap = std::map<Key, CMatPropThermalModifier>;

    CMatThermalModifierData() : CMatModifierData(kThermalModifierID) {}

    std::unique_ptr<CMatModifierData> Clone() const override
    {
        return std::make_unique<CMatThermalModifierData>(*this);
    }
    void Write(io::CBlock& materialBlock) const override;
    // Reads the "ModifierData" sub-block; kMissing when absent.
    io::ReadError Read(const io::CBlock& materialBlock);

    void SetThermalModifier(int propertyID, int component, const CMatPropThermalModifier& modifier);
    // The modifier of the pair, or null.
    const CMatPropThermalModifier* GetThermalModifier(int propertyID, int component) const;
    // Copies every modifier into modifiers (keys already there are replaced).
    void GetThermalModifiers(ModifierMap& modifiers) const;
    const ModifierMap& GetModifiers() const { return m_Modifiers; }
    bool IsEmpty() const { return m_Modifiers.empty(); }

private:
    ModifierMap m_Modifiers;
};
