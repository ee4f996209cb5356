#pragma once
// Variable: a named value (design or project variable, or one of the process-wide intrinsic,
// predefined and constant variables).
//
// Values bind to variables when their texts are parsed and keep shared-owned variables alive, so a
// variable removed from its name space stays valid for the values that use it. Variables are not
// synchronised: change a design variable's value only while no other thread evaluates values that
// use it. Intrinsic variables are the exception: their numbers live in process-wide slots that may be
// assigned while other threads evaluate.

#include "basekit/AString.h"
#include "basekit/value/Value.h"

#include <memory>
#include <vector>

class Variable : public std::enable_shared_from_this<Variable>
{
public:
    enum Kind
    {
        kDesignVariable = 0,
        kIntrinsicVariable = 1,
        kPredefinedVariable = 2,
        kConstantVariable = 3
    };

    Variable(const AString& name, const Value& value);
    // A variable set from a text in `units`; check GetValue().IsValid() for the outcome.
    Variable(const AString& name, const AString& text, Units::FullUnitType units);
    static std::shared_ptr<Variable> Create(const AString& name, const Value& value);
    static std::shared_ptr<Variable> Create(const AString& name, const AString& text,
                                            Units::FullUnitType units);
    // Intrinsic variables are made by the library: slot of the intrinsic table and display unit.
    static std::shared_ptr<Variable> CreateIntrinsic(const AString& name, int slot,
                                                     Units::FullUnitType units);
    static std::shared_ptr<Variable> CreateConstant(const AString& name, double siValue);

    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    const AString& GetName() const { return m_Name; }
    Kind GetKind() const { return m_Kind; }
    bool IsIntrinsic() const { return m_Kind == kIntrinsicVariable; }
    int GetIntrinsicSlot() const { return m_Slot; }

    // The variable's value (for an intrinsic: its current number in its unit).
    Value GetValue() const;
    // Borrowed access to the stored value of a design variable (null for intrinsic variables).
    const Value* GetStoredValue() const { return m_Kind == kIntrinsicVariable ? nullptr : &m_Value; }
    // Assigns a value. An intrinsic takes the value's SI number (evaluated now) and keeps its own unit;
    // constants refuse. False when refused or when an intrinsic's new value does not evaluate.
    bool SetValueBase(const ValueBase& value);
    bool SetValue(const Value& value) { return SetValueBase(value); }
    // Sets the value from a text in the variable's unit.
    bool SetValueText(const AString& text);
    Units::FullUnitType GetUnits() const;
    Units::UnitType GetUnitType() const;

    // Datasets the variable's value uses (through other variables too).
    void GetReferencedDatasets(DatasetReferenceMap& out) const;
    // Intrinsic, predefined and constant variables cannot be deleted.
    bool OKtoDelete() const { return m_Kind == kDesignVariable; }

    // Same name (ignoring case) and equal values (Value::operator==).
    bool operator==(const Variable& other) const;
    bool operator!=(const Variable& other) const { return !(*this == other); }

    // Evaluation of the variable's own value (intrinsics: their slot), with cycle detection.
    val::Number EvaluateOwn(val::EvalContext& ctx) const;

private:
    struct PrivateTag
    {
    };

public:
    Variable(PrivateTag, const AString& name, Kind kind, int slot, Units::FullUnitType units, double siValue);

private:
    AString m_Name;
    Kind m_Kind = kDesignVariable;
    int m_Slot = -1;
    Units::FullUnitType m_IntrinsicUnits = Units::kNoUnits;
    Value m_Value;
};

// A source of variables that a name space consults (a design's variables, a variation key, ...).
class IVariableServer
{
public:
    virtual ~IVariableServer() = default;
    // The variable of that name (ignoring case), or null.
    virtual Variable* FindVariable(const AString& name) = 0;
    // All variables of the server, in its order.
    virtual void GetVariables(std::vector<Variable*>& out) { (void)out; }
};
