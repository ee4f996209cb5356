#include "basekit/value/OperatorChain.h"

#include "basekit/value/ValueDetail.h"

namespace val
{

OperatorChain::OperatorChain(std::vector<std::unique_ptr<ValueBase>> operands,
                             std::vector<Operator> operators)
    : m_Operands(std::move(operands)), m_Operators(std::move(operators))
{
}

OperatorChain::OperatorChain(const OperatorChain& other) : Node(other), m_Operators(other.m_Operators)
{
    m_Operands.reserve(other.m_Operands.size());
    for (const auto& a : other.m_Operands)
        m_Operands.push_back(a->Clone());
}

bool OperatorChain::IsConstant() const
{
    for (const auto& a : m_Operands)
        if (!a->IsConstant())
            return false;
    return true;
}

Units::UnitType OperatorChain::GetUnitType() const
{
    Units::UnitType k = m_Operands[0]->GetUnitType();
    for (size_t i = 1; i < m_Operands.size(); ++i)
    {
        const Operator op = m_Operators[i - 1];
        switch (op)
        {
        case Operator::kAdd:
        case Operator::kSub:
        case Operator::kMul:
        case Operator::kDiv:
        case Operator::kMod:
            k = detail::BinaryUnitType(op, k, m_Operands[i]->GetUnitType());
            break;
        default:
            k = Units::kNoUnitType;
            break;
        }
    }
    return k;
}

BK_VALUE_EVAL_FN Number OperatorChain::Evaluate(EvalContext& ctx) const
{
    if (m_Folded)
        return m_FoldedValue;
    return Compute(ctx);
}

BK_VALUE_EVAL_FN Number OperatorChain::Compute(EvalContext& ctx) const
{
    Number acc = m_Operands[0]->Evaluate(ctx);
    if (ctx.failed)
        return {};
    for (size_t i = 1; i < m_Operands.size(); ++i)
    {
        const Operator op = m_Operators[i - 1];
        if (op == Operator::kAnd || op == Operator::kOr)
        {
            const bool left = acc.re != 0.0 || acc.im != 0.0;
            if (op == Operator::kAnd ? !left : left)
            {
                acc = {left ? 1.0 : 0.0, 0.0};
                continue;
            }
            const Number rb = m_Operands[i]->Evaluate(ctx);
            if (ctx.failed)
                return {};
            acc = {rb.re != 0.0 || rb.im != 0.0 ? 1.0 : 0.0, 0.0};
            continue;
        }
        const Number rb = m_Operands[i]->Evaluate(ctx);
        if (ctx.failed)
            return {};
        acc = detail::ApplyBinaryOperator(op, acc.re, acc.im, rb.re, rb.im);
    }
    return acc;
}

} // namespace val
