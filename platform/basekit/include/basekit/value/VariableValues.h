#pragma once
// VariableValues: the values of the variables of one design variation, ordered by variable name
// ignoring case; VariableValuesContext: the values in force for evaluation on a thread.
//
// Variation keys are texts of `name='valuetext'` pairs separated by one blank, in the order of the
// set ("a='1mm' b='2'"). A value text is read up to the quote that is followed by a blank or by the
// end of the key, so texts may contain quotes of their own.
//
// Tolerances are complex: the real parts of two numbers are compared with the real parts of the
// relative and absolute tolerances, the imaginary parts with the imaginary parts. Two numbers a and
// b are equal when |a - b| <= max(abs, rel * max(|a|, |b|)) holds for both parts.

#include "basekit/AString.h"
#include "basekit/value/Value.h"
#include "basekit/value/Variable.h"

#include <complex>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class VariableNameSpace;

class VariableValues
{
public:
    struct Entry
    {
        AString name;
        Variable* variable = nullptr; // null for names not resolved to a variable
        std::shared_ptr<Variable> keep;
        Value value;
    };
    using Map = std::map<std::string, Entry, val::LessNoCase>;
    using Tolerance = std::complex<double>;

    VariableValues() = default;

    // Adds or replaces the value of a variable (by its name).
    void AddVariableValue(Variable* variable, const Value& value);
    void AddVariableValue(const AString& name, const Value& value);
    // Replaces the value of a variable already in the set; false when it is not.
    bool SetVariableValue(const Variable* variable, const Value& value);
    bool SetVariableValue(const AString& name, const Value& value);
    bool GetVariableValue(const Variable* variable, Value& out) const;
    bool GetVariableValue(const AString& name, Value& out) const;
    // Borrowed access; null when absent.
    const Value* FindVariableValue(const AString& name) const;
    const Entry* FindEntry(const AString& name) const;
    bool DoesVariableExist(const Variable* variable) const;
    bool DoesVariableExist(const AString& name) const;
    bool RemoveVariableValue(const AString& name);
    void Clear() { m_Map.clear(); }
    size_t Size() const { return m_Map.size(); }
    bool IsEmpty() const { return m_Map.empty(); }
    const Map& GetVariableValueMap() const { return m_Map; }
    // Every value becomes a constant of its current SI number in its unit (text values stay).
    void ConvertToConstants();

    // The variation key. With `withUnits` false the values are written without their units (numbers
    // of constants only). `nameMap` renames variables (old name -> new name, ignoring case);
    // `unitMap` writes the constants of the named variables in the given unit.
    AString GetVariationKey(bool withUnits = true, const std::map<AString, AString>* nameMap = nullptr,
                            const std::map<AString, Units::FullUnitType>* unitMap = nullptr) const;
    // The key of variables' current values, in the given order.
    static AString BuildVariationKey(const std::vector<Variable*>& variables,
                                     const std::map<AString, AString>* nameMap = nullptr,
                                     const std::map<AString, Units::FullUnitType>* unitMap = nullptr);
    // Splits a key into (name, value text) pairs; false on malformed text (the pairs read so far stay).
    static bool ParseVariationKey(const AString& key, std::vector<std::pair<AString, AString>>& out);

    // Fills `out` from a key: names resolve in `nameSpace` (the name spaces in force when null), each
    // value is read in its variable's unit. An unknown name, or a value that does not parse, makes
    // the result false; with `keepUnresolved` such names are still added (without a variable, value
    // read with no unit).
    static bool ResolveVariationKey(VariableValues& out, const AString& key,
                                    const VariableNameSpace* nameSpace = nullptr,
                                    bool keepUnresolved = false);
    // Same, resolving names in two variable servers (either may be null), then in the name spaces in force.
    static bool ResolveVariationKey(const AString& key, IVariableServer* first, VariableValues& out,
                                    IVariableServer* second, bool keepUnresolved);

    // Same names, and per name the same text or the same SI number.
    static bool AreVariationKeysEqual(const AString& a, const AString& b);
    static bool AreVariationKeysEqual(const AString& a, const AString& b, IVariableServer* first,
                                      IVariableServer* second, bool keepUnresolved);

    // Same names and, per name, numbers equal within the tolerances (texts equal for text values).
    bool AreAllVariableValuesEqual(const VariableValues& other, Tolerance relTol = {1e-14, 1e-14},
                                   Tolerance absTol = {0.0, 0.0}) const;
    // A total order for maps keyed by variations: by size, then name by name (ignoring case), then
    // value by value (numbers within tolerance are equal; otherwise real parts, then imaginary
    // parts; text values by text). Returns -1, 0 or 1.
    static int CompareVariableValues(const VariableValues& a, const VariableValues& b,
                                     Tolerance relTol = {1e-14, 1e-14}, Tolerance absTol = {0.0, 0.0});

    // Same names and equal values (Value::operator==).
    bool operator==(const VariableValues& other) const;
    bool operator!=(const VariableValues& other) const { return !(*this == other); }

private:
    Map m_Map;
};

// Map order of variations.
struct VariableValuesLess
{
    VariableValues::Tolerance relTol{1e-14, 1e-14};
    VariableValues::Tolerance absTol{0.0, 0.0};
    bool operator()(const VariableValues& a, const VariableValues& b) const
    {
        return VariableValues::CompareVariableValues(a, b, relTol, absTol) < 0;
    }
    bool operator()(const VariableValues* a, const VariableValues* b) const { return (*this)(*a, *b); }
};

// A variation key as a map key: ordered by its pairs (names ignoring case; values as numbers when
// both are numbers with units, else as texts).
class VariationKeyCompare
{
public:
    explicit VariationKeyCompare(const AString& key);
    virtual ~VariationKeyCompare() = default;
    const AString& GetKey() const { return m_Key; }
    int Compare(const VariationKeyCompare& other) const;
    bool operator<(const VariationKeyCompare& other) const { return Compare(other) < 0; }
    bool operator==(const VariationKeyCompare& other) const { return Compare(other) == 0; }

private:
    AString m_Key;
    std::vector<std::pair<AString, AString>> m_Pairs;
};

// Puts a copy of variable values in force on this thread for a scope: values evaluated meanwhile
// take the variables' values from it (innermost context first) before the variables' own values.
class VariableValuesContext
{
public:
    explicit VariableValuesContext(const VariableValues& values);
    explicit VariableValuesContext(const VariableValues* values);
    ~VariableValuesContext();
    VariableValuesContext(const VariableValuesContext&) = delete;
    VariableValuesContext& operator=(const VariableValuesContext&) = delete;

    const VariableValues& GetValues() const { return m_Values; }
    // The value of a name in the contexts in force, innermost first; null when none holds it.
    static const Value* FindInCurrent(const AString& name);
    static bool IsAnyInForce();

private:
    void Push();
    VariableValues m_Values;
};

// A variable server over the values of a variation key: each name becomes a variable holding its
// value text.
class VariationKeyVariableServer : public IVariableServer
{
public:
    explicit VariationKeyVariableServer(const AString& key);
    Variable* FindVariable(const AString& name) override;
    void GetVariables(std::vector<Variable*>& out) override;

private:
    std::vector<std::shared_ptr<Variable>> m_Variables;
};

// Restores the values of variables at the end of a scope.
class VariableValuesRestorer
{
public:
    explicit VariableValuesRestorer(const std::vector<Variable*>& variables);
    ~VariableValuesRestorer();
    VariableValuesRestorer(const VariableValuesRestorer&) = delete;
    VariableValuesRestorer& operator=(const VariableValuesRestorer&) = delete;

private:
    std::vector<std::pair<Variable*, Value>> m_Saved;
};
