#include "value/ValueProgram.h"

#include "basekit/value/OperatorChain.h"
#include "basekit/value/ValueDetail.h"
#include "value/NumberOps.h"

#include <algorithm>

namespace val::detail
{

class ValueProgram::Builder
{
public:
    explicit Builder(ValueProgram& program) : m_Program(program) {}

    bool Emit(const ValueBase* v)
    {
        const auto* node = dynamic_cast<const Node*>(v);
        if (!node)
            return EmitNode(v);
        Number constant;
        if (AsConstant(node, constant))
            return Push({Code::kConst, 0, 0, 0, constant.re, constant.im, nullptr});
        switch (node->GetKind())
        {
        case NodeKind::kLabel:
        {
            const auto* label = static_cast<const Label*>(node);
            if (label->GetTarget() == Label::Target::kIntrinsic && label->GetIntrinsicSlot() >= 0 &&
                label->GetIntrinsicSlot() < kMaxIntrinsicSlots)
                return Push({Code::kSlot, 0, 0, label->GetIntrinsicSlot(), 0, 0, nullptr});
            return EmitNode(v);
        }
        case NodeKind::kExpression:
        {
            const auto* e = static_cast<const Expression*>(node);
            const Operator op = e->GetOperator();
            if (!e->GetRight())
            {
                if (!Emit(e->GetLeft()))
                    return false;
                Op u{Code::kUnary, static_cast<uint8_t>(op), 0, 0, 0, 0, nullptr};
                if (op == Operator::kUnitScale)
                    u.index = static_cast<int32_t>(e->GetScaleUnit());
                return Add(u, 0);
            }
            return Emit(e->GetLeft()) && EmitOperand(op, e->GetRight());
        }
        case NodeKind::kOperatorChain:
        {
            const auto* chain = static_cast<const OperatorChain*>(node);
            if (!Emit(chain->GetChild(0)))
                return false;
            for (size_t i = 1; i < chain->GetOperandCount(); ++i)
                if (!EmitOperand(chain->GetOperatorBefore(i), chain->GetChild(i)))
                    return false;
            return true;
        }
        case NodeKind::kFunction:
            return EmitFunction(static_cast<const Function*>(node));
        default:
            return EmitNode(v);
        }
    }

    int MaxDepth() const { return m_MaxDepth; }

private:
    // Folded sub-trees and literal numbers.
    static bool AsConstant(const Node* node, Number& out)
    {
        if (node->IsFolded())
        {
            out = node->GetFoldedValue();
            return true;
        }
        const NodeKind kind = node->GetKind();
        if (kind != NodeKind::kDouble && kind != NodeKind::kComplex && kind != NodeKind::kInt)
            return false;
        EvalContext ctx;
        out = node->Evaluate(ctx);
        return !ctx.failed;
    }

    // The right operand of a binary operator (or of && / ||) and the operator itself.
    bool EmitOperand(Operator op, const ValueBase* right)
    {
        if (op == Operator::kAnd || op == Operator::kOr)
        {
            const size_t jump = m_Program.m_Ops.size();
            if (!Add({Code::kShortCircuit, static_cast<uint8_t>(op == Operator::kOr), 0, 0, 0, 0, nullptr},
                     -1) ||
                !Emit(right) || !Add({Code::kToBool, 0, 0, 0, 0, 0, nullptr}, 0))
                return false;
            Target(jump);
            return true;
        }
        const uint8_t sub = static_cast<uint8_t>(op);
        if (const auto* node = dynamic_cast<const Node*>(right))
        {
            Number constant;
            if (AsConstant(node, constant))
                return Add({Code::kBinaryConst, sub, 0, 0, constant.re, constant.im, nullptr}, 0);
            if (node->GetKind() == NodeKind::kLabel)
            {
                const auto* label = static_cast<const Label*>(node);
                if (label->GetTarget() == Label::Target::kIntrinsic && label->GetIntrinsicSlot() >= 0 &&
                    label->GetIntrinsicSlot() < kMaxIntrinsicSlots)
                {
                    // "X op Y" of two slots in one step, unless a jump lands after the left one.
                    std::vector<Op>& ops = m_Program.m_Ops;
                    if (!ops.empty() && ops.back().code == Code::kSlot && m_JumpTarget != ops.size() &&
                        label->GetIntrinsicSlot() < 256)
                    {
                        ops.back().code = Code::kSlotBinarySlot;
                        ops.back().sub = sub;
                        ops.back().sub2 = static_cast<uint8_t>(label->GetIntrinsicSlot());
                        return true;
                    }
                    return Add({Code::kBinarySlot, sub, 0, label->GetIntrinsicSlot(), 0, 0, nullptr}, 0);
                }
            }
        }
        return Emit(right) && Add({Code::kBinary, sub, 0, 0, 0, 0, nullptr}, -1);
    }

    bool EmitFunction(const Function* f)
    {
        const auto& args = f->GetArguments();
        const FunctionId id = f->GetFunctionId();
        if (id == FunctionId::kIf && args.size() == 3)
        {
            if (!Emit(args[0].get()))
                return false;
            const size_t toElse = m_Program.m_Ops.size();
            if (!Add({Code::kJumpIfFalse, 0, 0, 0, 0, 0, nullptr}, -1) || !Emit(args[1].get()))
                return false;
            const size_t toEnd = m_Program.m_Ops.size();
            if (!Add({Code::kJump, 0, 0, 0, 0, 0, nullptr}, -1)) // the else branch pushes in its place
                return false;
            Target(toElse);
            if (!Emit(args[2].get()))
                return false;
            Target(toEnd);
            return true;
        }
        Number probe;
        if ((args.size() == 1 || args.size() == 2) && ApplyMathFunction(id, {1.0, 0.0}, {1.0, 0.0}, probe))
        {
            for (const auto& a : args)
                if (!Emit(a.get()))
                    return false;
            const bool two = args.size() == 2;
            return Add({two ? Code::kMath2 : Code::kMath1, 0, 0, static_cast<int32_t>(id), 0, 0, nullptr},
                       two ? -1 : 0);
        }
        return EmitNode(f);
    }

    // Points the jump at `at` to the end of the program so far.
    void Target(size_t at)
    {
        m_JumpTarget = m_Program.m_Ops.size();
        m_Program.m_Ops[at].index = static_cast<int32_t>(m_JumpTarget);
    }
    bool EmitNode(const ValueBase* v) { return Push({Code::kNode, 0, 0, 0, 0, 0, v}); }
    bool Push(const Op& op) { return Add(op, 1); }
    bool Add(const Op& op, int depthChange)
    {
        m_Depth += depthChange;
        m_MaxDepth = std::max(m_MaxDepth, m_Depth);
        m_Program.m_Ops.push_back(op);
        return m_MaxDepth <= kMaxStack;
    }

    ValueProgram& m_Program;
    int m_Depth = 0;
    int m_MaxDepth = 0;
    size_t m_JumpTarget = 0; // the latest jump target (0: none yet)
};

std::shared_ptr<const ValueProgram> ValueProgram::Compile(std::shared_ptr<const ValueBase> root)
{
    if (!root)
        return nullptr;
    auto program = std::make_shared<ValueProgram>();
    Builder builder(*program);
    if (!builder.Emit(root.get()) || program->m_Ops.size() < 2)
        return nullptr;
    program->m_Root = std::move(root);
    program->m_RealFirst = true;
    for (const Op& op : program->m_Ops)
        if ((op.code == Code::kConst || op.code == Code::kBinaryConst) && op.im != 0.0)
            program->m_RealFirst = false;
    return program;
}

Number ValueProgram::Run(EvalContext& ctx) const
{
    if (m_RealFirst)
    {
        double r = 0;
        if (RunReal(ctx, r))
            return {r, 0.0};
        if (ctx.failed)
            return {};
    }
    return RunComplex(ctx);
}

namespace
{
// A binary operator on real operands where the result is real (BinaryResult with zero imaginary
// parts); false for a power whose result is complex.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool
RealBinary(Operator op, double a, double b, double& out)
{
    switch (op)
    {
    case Operator::kAdd:
        out = a + b;
        return true;
    case Operator::kSub:
        out = a - b;
        return true;
    case Operator::kMul:
        out = a * b;
        return true;
    case Operator::kDiv:
        out = a / b;
        return true;
    case Operator::kPow:
    {
        const Number r = Power({a, 0.0}, {b, 0.0});
        out = r.re;
        return r.im == 0.0;
    }
    default:
    {
        const Number r = BinaryResult(op, a, 0.0, b, 0.0);
        out = r.re;
        return true;
    }
    }
}
} // namespace

BK_VALUE_EVAL_FN bool ValueProgram::RunReal(EvalContext& ctx, double& out) const
{
    double stack[kMaxStack];
    int sp = -1;
    const Op* ops = m_Ops.data();
    const size_t count = m_Ops.size();
    for (size_t pc = 0; pc < count; ++pc)
    {
        const Op& op = ops[pc];
        switch (op.code)
        {
        case Code::kConst:
            stack[++sp] = op.re;
            break;
        case Code::kSlot:
            stack[++sp] = ReadSlot(op.index);
            break;
        case Code::kSlotBinarySlot:
            if (!RealBinary(static_cast<Operator>(op.sub), ReadSlot(op.index), ReadSlot(op.sub2),
                            stack[++sp]))
                return false;
            break;
        case Code::kNode:
        {
            const Number n = op.node->Evaluate(ctx);
            if (ctx.failed || n.im != 0.0)
                return false;
            stack[++sp] = n.re;
            break;
        }
        case Code::kUnary:
        {
            double& a = stack[sp];
            switch (static_cast<Operator>(op.sub))
            {
            case Operator::kNeg:
                a = -a;
                break;
            case Operator::kNot:
                a = a != 0.0 ? 0.0 : 1.0;
                break;
            case Operator::kUnitScale:
                if (const UnitDefinition* def = Units::GetUnitDef(static_cast<Units::FullUnitType>(op.index)))
                    a = def->ToSI(a);
                break;
            default: // unary plus
                break;
            }
            break;
        }
        case Code::kBinary:
        {
            const double b = stack[sp--];
            if (!RealBinary(static_cast<Operator>(op.sub), stack[sp], b, stack[sp]))
                return false;
            break;
        }
        case Code::kBinaryConst:
            if (!RealBinary(static_cast<Operator>(op.sub), stack[sp], op.re, stack[sp]))
                return false;
            break;
        case Code::kBinarySlot:
            if (!RealBinary(static_cast<Operator>(op.sub), stack[sp], ReadSlot(op.index), stack[sp]))
                return false;
            break;
        case Code::kMath1:
        {
            double& a = stack[sp];
            if (static_cast<FunctionId>(op.index) == FunctionId::kSqrt && a >= 0.0)
            {
                a = std::sqrt(a);
                break;
            }
            Number r;
            ApplyMathFunction(static_cast<FunctionId>(op.index), {a, 0.0}, Number{}, r);
            if (r.im != 0.0)
                return false;
            a = r.re;
            break;
        }
        case Code::kMath2:
        {
            const double b = stack[sp--];
            Number r;
            ApplyMathFunction(static_cast<FunctionId>(op.index), {stack[sp], 0.0}, {b, 0.0}, r);
            if (r.im != 0.0)
                return false;
            stack[sp] = r.re;
            break;
        }
        case Code::kJumpIfFalse:
            if (stack[sp--] == 0.0)
                pc = static_cast<size_t>(op.index) - 1;
            break;
        case Code::kJump:
            pc = static_cast<size_t>(op.index) - 1;
            break;
        case Code::kShortCircuit:
        {
            const bool value = stack[sp] != 0.0;
            if (value == (op.sub != 0))
            {
                stack[sp] = value ? 1.0 : 0.0;
                pc = static_cast<size_t>(op.index) - 1;
            }
            else
                --sp;
            break;
        }
        case Code::kToBool:
            stack[sp] = stack[sp] != 0.0 ? 1.0 : 0.0;
            break;
        }
    }
    out = stack[0];
    return true;
}

BK_VALUE_EVAL_FN Number ValueProgram::RunComplex(EvalContext& ctx) const
{
    // Left uninitialised: a plain Number array would be zeroed on every run.
    union Storage
    {
        Storage() {} // NOLINT(modernize-use-equals-default): = default would zero the array
        Number items[kMaxStack];
    } storage;
    Number* stack = storage.items;
    int sp = -1;
    const Op* ops = m_Ops.data();
    const size_t count = m_Ops.size();
    for (size_t pc = 0; pc < count; ++pc)
    {
        const Op& op = ops[pc];
        switch (op.code)
        {
        case Code::kConst:
            stack[++sp] = {op.re, op.im};
            break;
        case Code::kSlot:
            stack[++sp] = {ReadSlot(op.index), 0.0};
            break;
        case Code::kNode:
            stack[++sp] = op.node->Evaluate(ctx);
            if (ctx.failed)
                return {};
            break;
        case Code::kUnary:
        {
            Number& a = stack[sp];
            switch (static_cast<Operator>(op.sub))
            {
            case Operator::kNeg:
                a = {-a.re, -a.im};
                break;
            case Operator::kNot:
                a = Real(a.re != 0.0 || a.im != 0.0 ? 0.0 : 1.0);
                break;
            case Operator::kUnitScale:
                if (const UnitDefinition* def = Units::GetUnitDef(static_cast<Units::FullUnitType>(op.index)))
                    a = {def->ToSI(a.re), a.im * def->GetFactor()};
                break;
            default: // unary plus
                break;
            }
            break;
        }
        case Code::kBinary:
        {
            const Number b = stack[sp--];
            Number& a = stack[sp];
            a = BinaryResult(static_cast<Operator>(op.sub), a.re, a.im, b.re, b.im);
            break;
        }
        case Code::kBinaryConst:
        {
            Number& a = stack[sp];
            a = BinaryResult(static_cast<Operator>(op.sub), a.re, a.im, op.re, op.im);
            break;
        }
        case Code::kBinarySlot:
        {
            Number& a = stack[sp];
            a = BinaryResult(static_cast<Operator>(op.sub), a.re, a.im, ReadSlot(op.index), 0.0);
            break;
        }
        case Code::kSlotBinarySlot:
            stack[++sp] =
                BinaryResult(static_cast<Operator>(op.sub), ReadSlot(op.index), 0.0, ReadSlot(op.sub2), 0.0);
            break;
        case Code::kMath1:
        {
            Number& a = stack[sp];
            if (static_cast<FunctionId>(op.index) == FunctionId::kSqrt && a.im == 0.0 && a.re >= 0.0)
                a.re = std::sqrt(a.re);
            else
                ApplyMathFunction(static_cast<FunctionId>(op.index), a, Number{}, a);
            break;
        }
        case Code::kMath2:
        {
            const Number b = stack[sp--];
            Number& a = stack[sp];
            ApplyMathFunction(static_cast<FunctionId>(op.index), a, b, a);
            break;
        }
        case Code::kJumpIfFalse:
        {
            const Number c = stack[sp--];
            if (!IsTrue(c))
                pc = static_cast<size_t>(op.index) - 1;
            break;
        }
        case Code::kJump:
            pc = static_cast<size_t>(op.index) - 1;
            break;
        case Code::kShortCircuit:
        {
            const bool value = IsTrue(stack[sp]);
            if (value == (op.sub != 0))
            {
                stack[sp] = Real(value ? 1.0 : 0.0);
                pc = static_cast<size_t>(op.index) - 1;
            }
            else
                --sp;
            break;
        }
        case Code::kToBool:
            stack[sp] = Real(IsTrue(stack[sp]) ? 1.0 : 0.0);
            break;
        }
    }
    return stack[0];
}

} // namespace val::detail
