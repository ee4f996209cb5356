#pragma once
// ValueTextGenerator: writes a value's expression tree back as text, asking a strategy how to
// write each number, name and function call (to rename functions, format numbers in another unit,
// or translate into another expression syntax).
//
// The generator writes operators without blanks and puts parentheses where the tree needs them:
// an operand binding looser than its operator, the left operand of a right-associative ^, a right
// operand of the same strength, and a signed operand on the right of a binary operator ("a*(-b)",
// "a^(-b)"). A unary minus applied to a power is written "-a^b", or "-(a^b)" when the strategy's
// target syntax lets unary minus bind tighter than exponentiation. A value whose result is read in
// a default unit (a bare "5" set in mm) is written "(text)unit".
//
// Function calls are handed to the strategy with their argument texts in source order; the flag
// passed to FunctionValueToString says whether the arguments are in reverse order (this generator
// always passes false).

#include "basekit/AString.h"
#include "basekit/value/Value.h"

#include <vector>

class IValueTextGeneratorStrategy
{
public:
    virtual ~IValueTextGeneratorStrategy() = default;
    // Each writes the text of one node; false lets the generator write the node's source text.
    virtual bool DoubleValueToString(AString& text, const val::DoubleConst& value) = 0;
    virtual bool ComplexValueToString(AString& text, const val::ComplexConst& value) = 0;
    virtual bool IntValueToString(AString& text, const val::IntConst& value) = 0;
    virtual bool TextValueToString(AString& text, const val::TextConst& value) = 0;
    virtual bool LabelValueToString(AString& text, const val::Label& value) = 0;
    virtual bool FunctionValueToString(AString& text, const val::Function& function,
                                       const std::vector<AString>& args, bool reversedArgs) = 0;
    virtual bool UnaryMinusHasHigherPrecedenceThanExponentiation() const = 0;
    // Unit in which numbers are written (kNoUnits: SI numbers without a unit).
    virtual Units::FullUnitType GetDefaultFullUnitTypeForFormatting(const ValueBase& value) const = 0;
};

// The platform's own writing, as a base for strategies that change a few things.
//
// formatAllNumbers: false keeps the source text of a number whose unit is the formatting unit
//   ("2mm" stays "2mm"); true formats every number with the default double format.
// writeUnits: numbers formatted in a unit other than kNoUnits are followed by the unit's name.
class SimpleValueTextGeneratorStrategy : public IValueTextGeneratorStrategy
{
public:
    explicit SimpleValueTextGeneratorStrategy(bool formatAllNumbers = false, bool writeUnits = true)
        : m_FormatAllNumbers(formatAllNumbers), m_WriteUnits(writeUnits)
    {
    }

    bool DoubleValueToString(AString& text, const val::DoubleConst& value) override;
    bool ComplexValueToString(AString& text, const val::ComplexConst& value) override;
    bool IntValueToString(AString& text, const val::IntConst& value) override;
    bool TextValueToString(AString& text, const val::TextConst& value) override;
    bool LabelValueToString(AString& text, const val::Label& value) override;
    bool FunctionValueToString(AString& text, const val::Function& function, const std::vector<AString>& args,
                               bool reversedArgs) override;
    bool UnaryMinusHasHigherPrecedenceThanExponentiation() const override { return false; }
    // The value's own unit.
    Units::FullUnitType GetDefaultFullUnitTypeForFormatting(const ValueBase& value) const override;

protected:
    // Writes name(arg, arg, ...); reversed arguments are written in source order.
    bool FunctionValueToString(AString& text, const AString& name, const std::vector<AString>& args,
                               bool reversedArgs);
    bool FormatsAllNumbers() const { return m_FormatAllNumbers; }
    bool WritesUnits() const { return m_WriteUnits; }

private:
    bool m_FormatAllNumbers;
    bool m_WriteUnits;
};

class ValueTextGenerator
{
public:
    ValueTextGenerator(const ValueBase& value, IValueTextGeneratorStrategy& strategy)
        : m_Value(value), m_Strategy(strategy)
    {
    }
    // The value's text as the strategy writes it.
    AString GetNewValueText();

private:
    struct Piece
    {
        AString text;
        int precedence; // 10 for atoms and calls
        bool signedUnary = false;
        bool power = false;
    };
    Piece Generate(const ValueBase& node);

    const ValueBase& m_Value;
    IValueTextGeneratorStrategy& m_Strategy;
};
