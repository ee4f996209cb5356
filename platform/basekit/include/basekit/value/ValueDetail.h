#pragma once
// Internals shared by the value sources: the intrinsic slots, the evaluation guard against cycles
// and deep variable chains, and the function table. Not for use outside basekit/value.

#include "basekit/value/Value.h"

#include <atomic>

// GCC's straight-line vectoriser copies the two-double results of evaluation through the stack as
// one 16-byte object right after two 8-byte stores, a store-forwarding stall on every tree node;
// evaluation functions are compiled without it.
#if defined(__GNUC__) && !defined(__clang__)
#define BK_VALUE_EVAL_FN __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define BK_VALUE_EVAL_FN
#endif

namespace val::detail
{

inline constexpr int kMaxIntrinsicSlots = 32;
extern std::atomic<double> g_IntrinsicSlots[kMaxIntrinsicSlots];

inline double ReadSlot(int slot)
{
    return g_IntrinsicSlots[slot].load(std::memory_order_relaxed);
}

// A per-thread stack of pointers that needs no destructor, so name spaces and contexts that are
// static objects may still leave it after the thread's other thread-local objects are gone.
template <class T, int N> struct PointerStack
{
    T* items[N];
    int size = 0;
    bool Push(T* p)
    {
        if (size >= N)
            return false;
        items[size++] = p;
        return true;
    }
    // Removes the topmost occurrence; false when p is not on the stack.
    bool Remove(const T* p)
    {
        for (int i = size - 1; i >= 0; --i)
            if (items[i] == p)
            {
                for (int j = i; j + 1 < size; ++j)
                    items[j] = items[j + 1];
                --size;
                return true;
            }
        return false;
    }
    // Index of the topmost occurrence, or -1.
    int Find(const T* p) const
    {
        for (int i = size - 1; i >= 0; --i)
            if (items[i] == p)
                return i;
        return -1;
    }
};
inline constexpr int kMaxStackedScopes = 256;

// Number of VariableValuesContext objects in force on any thread, and on this thread. The
// process-wide count lets evaluation skip the thread-local lookup when no context exists at all.
extern std::atomic<int> g_ContextCount;
int ThreadContextDepth();
inline int ContextDepth()
{
    return g_ContextCount.load(std::memory_order_relaxed) == 0 ? 0 : ThreadContextDepth();
}

// Marks a variable (or any key) as being evaluated on this thread. `Entered()` is false, with the
// failure recorded in ctx, when the key is already being evaluated (a cycle) or the chain is too deep.
class EvalGuard
{
public:
    // `height`: tree height of the value about to be evaluated under this key.
    EvalGuard(const void* key, const AString& name, EvalContext& ctx, int height = 0);
    ~EvalGuard();
    EvalGuard(const EvalGuard&) = delete;
    EvalGuard& operator=(const EvalGuard&) = delete;
    bool Entered() const { return m_Entered; }

private:
    bool m_Entered = false;
    int m_Height = 0;
};

// The same for walks over trees (unit kinds, variable uses): a repeated key is skipped silently.
class WalkGuard
{
public:
    explicit WalkGuard(const void* key);
    ~WalkGuard();
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;
    bool Entered() const { return m_Entered; }

private:
    bool m_Entered = false;
};

struct FunctionInfo
{
    FunctionId id;
    const char* name;
    int minArgs;
    int maxArgs; // -1: any number
    bool datasetFirst;
};

// Function by name (ignoring case); null when unknown.
const FunctionInfo* FindFunction(const std::string& name);
const FunctionInfo* FindFunction(FunctionId id);
// The further design-language functions (DesignFunctions.cpp), found by the two above as well:
// the table entry, the unit kind of a call and the value of a call on its evaluated arguments
// (b unused by one-argument functions); failures are recorded in ctx.
const FunctionInfo* FindDesignFunction(const std::string& name);
const FunctionInfo* FindDesignFunction(FunctionId id);
Units::UnitType DesignFunctionUnitType(FunctionId id, const std::vector<std::unique_ptr<ValueBase>>& args);
Number EvaluateDesignFunction(FunctionId id, Number a, Number b, EvalContext& ctx);
// True for names of functions that exist only in reports (s2y, deriv, ...).
bool IsReportOnlyFunction(const std::string& name);

// The value of a binary arithmetic, comparison or power operator on evaluated operands (the
// logical && and || short-circuit and are left to their nodes), and the unit kind of a result
// of + - * / % from the kinds of its operands. Shared by Expression and OperatorChain.
Number ApplyBinaryOperator(Operator op, double are, double aim, double bre, double bim);
Units::UnitType BinaryUnitType(Operator op, Units::UnitType ka, Units::UnitType kb);

// Number of intrinsic slots in use and their variables (in table order).
int IntrinsicCount();

} // namespace val::detail
