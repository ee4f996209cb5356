#pragma once
// A flat chain of left-associative binary operators of one binding strength: "a + b - c + d",
// "a * b / c % d", "a < b < c", "a && b && c". It evaluates left to right exactly as the nested
// expressions ((a + b) - c) + d would (&& and || stop at the first operand that decides), but is
// one tree level high however many operands it has: a long sum is not refused as nested too
// deeply, and evaluating, copying or freeing it does not recurse along the chain. The parser
// makes one for three or more operands; two operands stay an Expression.

#include "basekit/value/Value.h"

namespace val
{

class OperatorChain : public Node
{
public:
    // operands.size() == operators.size() + 1; operators[i] joins the result so far and
    // operand i + 1.
    OperatorChain(std::vector<std::unique_ptr<ValueBase>> operands, std::vector<Operator> operators);
    OperatorChain(const OperatorChain& other);
    NodeKind GetKind() const override { return NodeKind::kOperatorChain; }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<OperatorChain>(*this); }
    bool IsConstant() const override;
    // As the nested expressions: + and - the first kind of the operands, * / % folded pairwise.
    Units::UnitType GetUnitType() const override;
    Number Evaluate(EvalContext& ctx) const override;
    size_t GetChildCount() const override { return m_Operands.size(); }
    const ValueBase* GetChild(size_t i) const override
    {
        return i < m_Operands.size() ? m_Operands[i].get() : nullptr;
    }

    size_t GetOperandCount() const { return m_Operands.size(); }
    // The operator in front of operand i (1 <= i < GetOperandCount()).
    Operator GetOperatorBefore(size_t i) const { return m_Operators[i - 1]; }
    // The binding strength shared by all operators (OperatorPrecedence).
    int GetPrecedence() const { return OperatorPrecedence(m_Operators.front()); }

private:
    Number Compute(EvalContext& ctx) const;
    std::vector<std::unique_ptr<ValueBase>> m_Operands;
    std::vector<Operator> m_Operators;
};

} // namespace val
