#include "basekit/value/ValueTextGenerator.h"

#include "basekit/value/OperatorChain.h"

#include <memory>

bool SimpleValueTextGeneratorStrategy::DoubleValueToString(AString& text, const val::DoubleConst& value)
{
    Units::FullUnitType target = GetDefaultFullUnitTypeForFormatting(value);
    if (!m_FormatAllNumbers && target == value.GetUnits())
    {
        text = value.GetSourceText();
        return true;
    }
    Units::FullUnitType shown = Units::CalcFullUnitType(target, Units::kNoUnits);
    double number =
        shown == Units::kNoUnits ? value.GetSIValue() : Units::ConvertFromSI(value.GetSIValue(), shown);
    text = Units::FloatToText(number);
    if (m_WriteUnits && shown != Units::kNoUnits)
        if (const UnitDefinition* def = Units::GetUnitDef(shown))
            text += def->GetUnitString();
    return true;
}

bool SimpleValueTextGeneratorStrategy::ComplexValueToString(AString& text, const val::ComplexConst& value)
{
    Units::FullUnitType target = GetDefaultFullUnitTypeForFormatting(value);
    if (!m_FormatAllNumbers && target == value.GetUnits())
    {
        text = value.GetSourceText();
        return true;
    }
    Units::FullUnitType shown = Units::CalcFullUnitType(target, Units::kNoUnits);
    const UnitDefinition* def = shown == Units::kNoUnits ? nullptr : Units::GetUnitDef(shown);
    double im = value.GetSIComplex().imag() / (def ? def->GetFactor() : 1.0);
    text = Units::FloatToText(im) + "j";
    if (m_WriteUnits && def)
        text = AString("(") + text + ")" + def->GetUnitString();
    return true;
}

bool SimpleValueTextGeneratorStrategy::IntValueToString(AString& text, const val::IntConst& value)
{
    text = AString(std::to_string(value.GetIntValue()));
    return true;
}

bool SimpleValueTextGeneratorStrategy::TextValueToString(AString& text, const val::TextConst& value)
{
    text = value.GetSourceText();
    return true;
}

bool SimpleValueTextGeneratorStrategy::LabelValueToString(AString& text, const val::Label& value)
{
    text = value.GetName();
    return true;
}

bool SimpleValueTextGeneratorStrategy::FunctionValueToString(AString& text, const val::Function& function,
                                                             const std::vector<AString>& args,
                                                             bool reversedArgs)
{
    return FunctionValueToString(text, function.GetNameAsWritten(), args, reversedArgs);
}

bool SimpleValueTextGeneratorStrategy::FunctionValueToString(AString& text, const AString& name,
                                                             const std::vector<AString>& args,
                                                             bool reversedArgs)
{
    text = name + "(";
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += reversedArgs ? args[args.size() - 1 - i] : args[i];
    }
    text += ")";
    return true;
}

Units::FullUnitType
SimpleValueTextGeneratorStrategy::GetDefaultFullUnitTypeForFormatting(const ValueBase& value) const
{
    return value.GetUnits();
}

AString ValueTextGenerator::GetNewValueText()
{
    const auto* value = dynamic_cast<const Value*>(&m_Value);
    if (!value)
        return Generate(m_Value).text;
    if (const ValueBase* root = value->GetValueBase())
    {
        Piece p = Generate(*root);
        Units::FullUnitType scale = value->GetScaleUnits();
        if (scale != Units::kNoUnits)
            if (const UnitDefinition* def = Units::GetUnitDef(scale))
                return AString("(") + p.text + ")" + def->GetUnitString();
        return p.text;
    }
    if (value->IsEmpty())
        return AString();
    // A value made from a number: write it as the literal it stands for.
    std::complex<double> z = value->GetComplexValue();
    Units::FullUnitType units = Units::CalcFullUnitType(value->GetUnits(), Units::kNoUnits);
    AString numberText = value->GetValueTextWithoutUnits();
    if (z.imag() == 0.0)
    {
        double number = units == Units::kNoUnits ? z.real() : Units::ConvertFromSI(z.real(), units);
        val::DoubleConst literal(number, units, numberText, value->GetValueText());
        AString text;
        if (!m_Strategy.DoubleValueToString(text, literal))
            text = literal.GetSourceText();
        return text;
    }
    val::DoubleConst re(units == Units::kNoUnits ? z.real() : Units::ConvertFromSI(z.real(), units), units,
                        AString(), AString());
    const UnitDefinition* def = units == Units::kNoUnits ? nullptr : Units::GetUnitDef(units);
    double im = z.imag() / (def ? def->GetFactor() : 1.0);
    AString reText;
    AString source = Units::FloatToText(re.GetNumber());
    val::DoubleConst reLiteral(re.GetNumber(), units, source, def ? source + def->GetUnitString() : source);
    if (!m_Strategy.DoubleValueToString(reText, reLiteral))
        reText = reLiteral.GetSourceText();
    AString imSource = Units::FloatToText(std::fabs(im)) + "j";
    val::ComplexConst imLiteral(0.0, std::fabs(im), units,
                                def ? AString("(") + imSource + ")" + def->GetUnitString() : imSource);
    AString imText;
    if (!m_Strategy.ComplexValueToString(imText, imLiteral))
        imText = imLiteral.GetSourceText();
    return reText + (im < 0.0 ? "-" : "+") + imText;
}

ValueTextGenerator::Piece ValueTextGenerator::Generate(const ValueBase& node)
{
    const auto* n = dynamic_cast<const val::Node*>(&node);
    if (!n)
    {
        if (const auto* v = dynamic_cast<const Value*>(&node))
            return {v->GetValueText(), 10};
        return {AString(), 10};
    }
    AString text;
    switch (n->GetKind())
    {
    case val::NodeKind::kDouble:
    {
        const auto& d = static_cast<const val::DoubleConst&>(*n);
        if (!m_Strategy.DoubleValueToString(text, d))
            text = d.GetSourceText();
        // A negative number (an affine literal such as -5cel) reads like a signed operand.
        return {text, 10, !text.empty() && (text[0] == '-' || text[0] == '+')};
    }
    case val::NodeKind::kComplex:
    {
        const auto& c = static_cast<const val::ComplexConst&>(*n);
        if (!m_Strategy.ComplexValueToString(text, c))
            text = c.GetSourceText();
        return {text, 10};
    }
    case val::NodeKind::kInt:
    {
        const auto& i = static_cast<const val::IntConst&>(*n);
        if (!m_Strategy.IntValueToString(text, i))
            text = AString(std::to_string(i.GetIntValue()));
        return {text, 10, i.GetIntValue() < 0};
    }
    case val::NodeKind::kText:
    {
        const auto& t = static_cast<const val::TextConst&>(*n);
        if (!m_Strategy.TextValueToString(text, t))
            text = t.GetSourceText();
        return {text, 10};
    }
    case val::NodeKind::kLabel:
    {
        const auto& l = static_cast<const val::Label&>(*n);
        if (!m_Strategy.LabelValueToString(text, l))
            text = l.GetName();
        return {text, 10};
    }
    case val::NodeKind::kFunction:
    {
        const auto& f = static_cast<const val::Function&>(*n);
        std::vector<AString> args;
        args.reserve(f.GetArguments().size());
        for (const auto& a : f.GetArguments())
            args.push_back(Generate(*a).text);
        if (!m_Strategy.FunctionValueToString(text, f, args, false))
        {
            SimpleValueTextGeneratorStrategy plain;
            plain.FunctionValueToString(text, f, args, false);
        }
        return {text, 10};
    }
    case val::NodeKind::kOperatorChain:
    {
        // Written as the nested binary expressions would be: the operands after the first are
        // right operands of an operator of their own strength.
        const auto& chain = static_cast<const val::OperatorChain&>(*n);
        const int prec = chain.GetPrecedence();
        Piece first = Generate(*chain.GetChild(0));
        text = first.precedence < prec ? AString("(") + first.text + ")" : first.text;
        for (size_t i = 1; i < chain.GetOperandCount(); ++i)
        {
            Piece b = Generate(*chain.GetChild(i));
            text += val::OperatorSymbol(chain.GetOperatorBefore(i));
            text += b.precedence <= prec || b.signedUnary ? AString("(") + b.text + ")" : b.text;
        }
        return {text, prec};
    }
    case val::NodeKind::kExpression:
        break;
    }

    const auto& e = static_cast<const val::Expression&>(*n);
    const val::Operator op = e.GetOperator();
    const int prec = val::OperatorPrecedence(op);
    Piece a = Generate(*e.GetLeft());
    if (op == val::Operator::kUnitScale)
    {
        const UnitDefinition* def = Units::GetUnitDef(e.GetScaleUnit());
        return {AString("(") + a.text + ")" + (def ? def->GetUnitString() : AString()), 10};
    }
    if (val::IsUnaryOperator(op))
    {
        bool parens = a.precedence < prec || a.signedUnary ||
                      (a.power && op == val::Operator::kNeg &&
                       m_Strategy.UnaryMinusHasHigherPrecedenceThanExponentiation());
        AString inner = parens ? AString("(") + a.text + ")" : a.text;
        return {AString(val::OperatorSymbol(op)) + inner, prec, true};
    }
    Piece b = Generate(*e.GetRight());
    const bool pow = op == val::Operator::kPow;
    bool leftParens = a.precedence < prec || (pow && a.precedence <= prec) || (pow && a.signedUnary);
    bool rightParens = b.precedence < prec || (!pow && b.precedence == prec) || b.signedUnary;
    AString text2 = (leftParens ? AString("(") + a.text + ")" : a.text) + val::OperatorSymbol(op) +
                    (rightParens ? AString("(") + b.text + ")" : b.text);
    Piece out{text2, prec};
    out.power = pow;
    return out;
}
