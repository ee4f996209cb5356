#pragma once
// A value's tree flattened into a postfix program when the value is set: constants (unit scales
// included) folded into operands, intrinsic variables read from their slots directly,
// conditionals and && / || as jumps. Evaluation runs the program over a fixed stack: no
// recursion, no virtual call per node and no allocation. Nodes the program does not flatten
// (design variables, datasets, min/max/avg, design functions, texts) are evaluated through the
// tree from inside the program, so every result, and every failure, is the tree's own.
//
// A program reads intrinsic variables from their slots, which is what the tree does when no
// variable-values context is in force; with one in force the tree is evaluated instead.

#include "basekit/value/Value.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace val::detail
{

class ValueProgram
{
public:
    // The program of a tree, or null when it would not pay (a single node) or the tree needs a
    // deeper evaluation stack than a program has. The program keeps the tree alive.
    static std::shared_ptr<const ValueProgram> Compile(std::shared_ptr<const ValueBase> root);

    // The tree's Evaluate(ctx) with no variable-values context in force. Programs without
    // complex constants first run on real numbers alone and fall back to the full run at the
    // first result that would not be real.
    Number Run(EvalContext& ctx) const;

    size_t Size() const { return m_Ops.size(); }

private:
    enum class Code : uint8_t
    {
        kConst,          // push (re, im)
        kSlot,           // push the intrinsic slot `index`
        kNode,           // push node->Evaluate(ctx); stop on failure
        kUnary,          // top = op(top)
        kBinary,         // b = pop; top = top op b
        kBinaryConst,    // top = top op (re, im)
        kBinarySlot,     // top = top op slot `index`
        kMath1,          // top = function(top)
        kMath2,          // b = pop; top = function(top, b)
        kJumpIfFalse,    // c = pop; jump to `index` when c is zero
        kJump,           // jump to `index`
        kShortCircuit,   // && (sub 0) / ||: when top decides, top = 0/1 and jump; else pop
        kToBool,         // top = top != 0 ? 1 : 0
        kSlotBinarySlot, // push slot `index` op slot `sub2`
    };
    struct Op
    {
        Code code = Code::kConst;
        uint8_t sub = 0;  // Operator or the short-circuit kind
        uint8_t sub2 = 0; // the second slot of kSlotBinarySlot
        int32_t index = 0;
        double re = 0;
        double im = 0;
        const ValueBase* node = nullptr;
    };
    static constexpr int kMaxStack = 64;

    class Builder;
    Number RunComplex(EvalContext& ctx) const;
    // False when a result would not be real (or on failure, recorded in ctx).
    bool RunReal(EvalContext& ctx, double& out) const;

    std::shared_ptr<const ValueBase> m_Root;
    std::vector<Op> m_Ops;
    bool m_RealFirst = false;
};

} // namespace val::detail
