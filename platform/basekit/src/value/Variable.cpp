#include "basekit/value/Variable.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/ValueDetail.h"

Variable::Variable(const AString& name, const Value& value) : m_Name(name), m_Value(value) {}

Variable::Variable(const AString& name, const AString& text, Units::FullUnitType units)
    : m_Name(name), m_Value(units)
{
    m_Value.SetValueText(text, units);
}

Variable::Variable(PrivateTag, const AString& name, Kind kind, int slot, Units::FullUnitType units,
                   double siValue)
    : m_Name(name), m_Kind(kind), m_Slot(slot), m_IntrinsicUnits(units), m_Value(siValue, units)
{
}

std::shared_ptr<Variable> Variable::Create(const AString& name, const Value& value)
{
    return std::make_shared<Variable>(name, value);
}

std::shared_ptr<Variable> Variable::Create(const AString& name, const AString& text,
                                           Units::FullUnitType units)
{
    return std::make_shared<Variable>(name, text, units);
}

std::shared_ptr<Variable> Variable::CreateIntrinsic(const AString& name, int slot, Units::FullUnitType units)
{
    BK_ASSERT(slot >= 0 && slot < val::detail::kMaxIntrinsicSlots);
    return std::make_shared<Variable>(PrivateTag{}, name, kIntrinsicVariable, slot, units, 0.0);
}

std::shared_ptr<Variable> Variable::CreateConstant(const AString& name, double siValue)
{
    return std::make_shared<Variable>(PrivateTag{}, name, kConstantVariable, -1, Units::kNoUnits, siValue);
}

Value Variable::GetValue() const
{
    if (m_Kind == kIntrinsicVariable)
        return Value(val::detail::ReadSlot(m_Slot), m_IntrinsicUnits);
    return m_Value;
}

bool Variable::SetValueBase(const ValueBase& value)
{
    if (m_Kind == kConstantVariable)
        return false;
    if (m_Kind == kIntrinsicVariable)
    {
        val::EvalContext ctx;
        val::Number n = value.Evaluate(ctx);
        if (ctx.failed)
            return false;
        val::detail::g_IntrinsicSlots[m_Slot].store(n.re, std::memory_order_relaxed);
        return true;
    }
    if (const auto* v = dynamic_cast<const Value*>(&value))
    {
        m_Value = *v;
        return true;
    }
    val::EvalContext ctx;
    val::Number n = value.Evaluate(ctx);
    if (ctx.failed)
        return false;
    m_Value = Value(std::complex<double>(n.re, n.im), value.GetUnits());
    return true;
}

bool Variable::SetValueText(const AString& text)
{
    Value v(GetUnits());
    if (!v.SetValueText(text, GetUnits()))
        return false;
    return SetValueBase(v);
}

Units::FullUnitType Variable::GetUnits() const
{
    return m_Kind == kIntrinsicVariable ? m_IntrinsicUnits : m_Value.GetUnits();
}

Units::UnitType Variable::GetUnitType() const
{
    if (m_Kind == kIntrinsicVariable)
        return Units::ConvertToUnitType(m_IntrinsicUnits);
    return m_Value.GetUnitType();
}

void Variable::GetReferencedDatasets(DatasetReferenceMap& out) const
{
    if (m_Kind == kDesignVariable)
        m_Value.GetReferencedDatasets(out, true);
}

bool Variable::operator==(const Variable& other) const
{
    return val::CompareNoCase(m_Name, other.m_Name) == 0 && GetValue() == other.GetValue();
}

BK_VALUE_EVAL_FN val::Number Variable::EvaluateOwn(val::EvalContext& ctx) const
{
    if (m_Kind == kIntrinsicVariable)
        return {val::detail::ReadSlot(m_Slot), 0.0};
    val::detail::EvalGuard guard(this, m_Name, ctx, m_Value.GetTreeHeight());
    if (!guard.Entered())
        return {};
    return m_Value.EvaluateNumber(ctx);
}
