// Expression tree nodes: evaluation, unit kinds and variable queries.

#include "basekit/diag/Assert.h"
#include "basekit/value/DatasetManager.h"
#include "basekit/value/Value.h"
#include "basekit/value/ValueDetail.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableValues.h"
#include "value/NumberOps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstring>

namespace val
{

int CompareNoCase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace detail
{

std::atomic<double> g_IntrinsicSlots[kMaxIntrinsicSlots];

namespace
{
struct GuardStack
{
    const void* keys[kMaxVariableDepth + 1];
    int depth = 0;
    int height = 0;
};
thread_local GuardStack t_EvalStack;
thread_local GuardStack t_WalkStack;
} // namespace

EvalGuard::EvalGuard(const void* key, const AString& name, EvalContext& ctx, int height)
{
    GuardStack& s = t_EvalStack;
    for (int i = 0; i < s.depth; ++i)
        if (s.keys[i] == key)
        {
            ctx.Fail(AString("Variable '") + name + "' is defined in terms of itself");
            return;
        }
    if (s.depth >= kMaxVariableDepth)
    {
        ctx.Fail(AString("Variables are nested too deeply at '") + name + "'");
        return;
    }
    if (s.height + height > kMaxEvaluationHeight)
    {
        ctx.Fail(AString("Variables are nested too deeply at '") + name + "'");
        return;
    }
    s.keys[s.depth++] = key;
    s.height += height;
    m_Height = height;
    m_Entered = true;
}

EvalGuard::~EvalGuard()
{
    if (m_Entered)
    {
        --t_EvalStack.depth;
        t_EvalStack.height -= m_Height;
    }
}

WalkGuard::WalkGuard(const void* key)
{
    GuardStack& s = t_WalkStack;
    for (int i = 0; i < s.depth; ++i)
        if (s.keys[i] == key)
            return;
    if (s.depth >= kMaxVariableDepth)
        return;
    s.keys[s.depth++] = key;
    m_Entered = true;
}

WalkGuard::~WalkGuard()
{
    if (m_Entered)
        --t_WalkStack.depth;
}

namespace
{
const FunctionInfo kFunctions[] = {
    {FunctionId::kSin, "sin", 1, 1, false},        {FunctionId::kCos, "cos", 1, 1, false},
    {FunctionId::kTan, "tan", 1, 1, false},        {FunctionId::kAsin, "asin", 1, 1, false},
    {FunctionId::kAcos, "acos", 1, 1, false},      {FunctionId::kAtan, "atan", 1, 1, false},
    {FunctionId::kAtan2, "atan2", 2, 2, false},    {FunctionId::kSinh, "sinh", 1, 1, false},
    {FunctionId::kCosh, "cosh", 1, 1, false},      {FunctionId::kTanh, "tanh", 1, 1, false},
    {FunctionId::kDB, "dB", 1, 1, false},          {FunctionId::kAsinh, "asinh", 1, 1, false},
    {FunctionId::kAcosh, "acosh", 1, 1, false},    {FunctionId::kAtanh, "atanh", 1, 1, false},
    {FunctionId::kExp, "exp", 1, 1, false},        {FunctionId::kLn, "ln", 1, 1, false},
    {FunctionId::kIm, "im", 1, 1, false},          {FunctionId::kLog10, "log10", 1, 1, false},
    {FunctionId::kSqrt, "sqrt", 1, 1, false},      {FunctionId::kPow, "pow", 2, 2, false},
    {FunctionId::kMag, "mag", 1, 1, false},        {FunctionId::kMod, "mod", 2, 2, false},
    {FunctionId::kSgn, "sgn", 1, 1, false},        {FunctionId::kNint, "nint", 1, 1, false},
    {FunctionId::kRe, "re", 1, 1, false},          {FunctionId::kInt, "int", 1, 1, false},
    {FunctionId::kFloor, "floor", 1, 1, false},    {FunctionId::kCeil, "ceil", 1, 1, false},
    {FunctionId::kEven, "even", 1, 1, false},      {FunctionId::kOdd, "odd", 1, 1, false},
    {FunctionId::kMin, "min", 1, -1, false},       {FunctionId::kMax, "max", 1, -1, false},
    {FunctionId::kAvg, "avg", 1, -1, false},       {FunctionId::kIf, "if", 3, 3, false},
    {FunctionId::kAng, "ang", 1, 1, false},        {FunctionId::kAngDeg, "ang_deg", 1, 1, false},
    {FunctionId::kAngRad, "ang_rad", 1, 1, false}, {FunctionId::kArg, "arg", 1, 1, false},
    {FunctionId::kConjg, "conjg", 1, 1, false},    {FunctionId::kCmplx, "cmplx", 2, 2, false},
    {FunctionId::kPolar, "polar", 2, 2, false},    {FunctionId::kRect, "rect", 2, 2, false},
    {FunctionId::kDB10, "dB10", 1, 1, false},      {FunctionId::kDB20, "dB20", 1, 1, false},
    {FunctionId::kPwl, "pwl", 2, 2, true},         {FunctionId::kPwlx, "PWLX", 2, 2, true},
    {FunctionId::kPwly, "PWLY", 2, 2, true},       {FunctionId::kAbs, "abs", 1, 1, false},
};

const char* const kReportOnly[] = {"s2y",      "s2z",       "y2s",         "y2z",       "z2s",   "z2y",
                                   "deriv",    "integ",     "intrx",       "intry",     "pk2pk", "rms",
                                   "risetime", "msmooth",   "message",     "normalize", "mean",  "ddx",
                                   "average",  "overshoot", "settlingtime"};
} // namespace

const FunctionInfo* FindFunction(const std::string& name)
{
    for (const FunctionInfo& f : kFunctions)
        if (CompareNoCase(name, f.name) == 0)
            return &f;
    return FindDesignFunction(name);
}

const FunctionInfo* FindFunction(FunctionId id)
{
    for (const FunctionInfo& f : kFunctions)
        if (f.id == id)
            return &f;
    return FindDesignFunction(id);
}

bool IsReportOnlyFunction(const std::string& name)
{
    for (const char* n : kReportOnly)
        if (CompareNoCase(name, n) == 0)
            return true;
    return false;
}

} // namespace detail

namespace
{

constexpr double kPi = 3.14159265358979323846;

using detail::BinaryResult;
using detail::FromC;
using detail::IsTrue;
using detail::Magnitude;
using detail::Power;
using detail::Real;
using detail::ToC;
using C = std::complex<double>;

Units::UnitType KindOf(const ValueBase* v)
{
    return v ? v->GetUnitType() : Units::kNoUnitType;
}

} // namespace

ParameterType Node::GetParameterType() const
{
    switch (GetKind())
    {
    case NodeKind::kText:
        return kTextStringParam;
    case NodeKind::kInt:
        return kIntParam;
    case NodeKind::kComplex:
        return kComplexParam;
    default:
        break;
    }
    EvalContext ctx;
    Number n = Evaluate(ctx);
    return (!ctx.failed && n.im != 0.0) ? kComplexParam : kDoubleParam;
}

DoubleConst::DoubleConst(double number, Units::FullUnitType unit, AString numberText, AString sourceText)
    : m_Number(number), m_SI(unit == Units::kNoUnits ? number : Units::ConvertToSI(number, unit)),
      m_Unit(unit), m_NumberText(std::move(numberText)), m_SourceText(std::move(sourceText))
{
    SetFolded({m_SI, 0.0});
}

ComplexConst::ComplexConst(double re, double im, Units::FullUnitType unit, AString sourceText)
    : m_Unit(unit), m_SourceText(std::move(sourceText))
{
    if (unit == Units::kNoUnits)
        m_SI = {re, im};
    else
    {
        const UnitDefinition* def = Units::GetUnitDef(unit);
        double f = def ? def->GetFactor() : 1.0;
        m_SI = {Units::ConvertToSI(re, unit), im * f};
    }
    SetFolded(m_SI);
}

Number TextConst::Evaluate(EvalContext& ctx) const
{
    ctx.Fail(AString("Text ") + m_SourceText + " cannot be used as a number");
    return {};
}

Label::Label(AString name, Variable* variable, std::shared_ptr<Variable> keep, Target target,
             int intrinsicSlot)
    : m_Name(std::move(name)), m_Target(target), m_Variable(variable), m_Keep(std::move(keep)),
      m_Slot(intrinsicSlot)
{
    if (m_Target == Target::kConstant && m_Variable)
    {
        EvalContext ctx;
        Number n = m_Variable->EvaluateOwn(ctx);
        if (!ctx.failed)
            SetFolded(n);
    }
}

Label::Label(AString name, IDatasetServer* server, int32_t datasetID)
    : m_Name(std::move(name)), m_Target(Target::kDataset),
      m_ServerSerial(server ? server->GetServerSerial() : 0), m_DatasetID(datasetID)
{
}

IDatasetServer* Label::GetDatasetServer() const
{
    return m_Target == Target::kDataset ? IDatasetServer::FindBySerial(m_ServerSerial) : nullptr;
}

Units::UnitType Label::GetUnitType() const
{
    if (!m_Variable || m_Target == Target::kDataset)
        return Units::kNoUnitType;
    detail::WalkGuard guard(m_Variable);
    if (!guard.Entered())
        return Units::kNoUnitType;
    return m_Variable->GetUnitType();
}

Units::FullUnitType Label::GetUnits() const
{
    if (!m_Variable || m_Target == Target::kDataset)
        return Units::kNoUnits;
    detail::WalkGuard guard(m_Variable);
    if (!guard.Entered())
        return Units::kNoUnits;
    return m_Variable->GetUnits();
}

BK_VALUE_EVAL_FN Number Label::Evaluate(EvalContext& ctx) const
{
    switch (m_Target)
    {
    case Target::kIntrinsic:
        if (detail::ContextDepth() == 0)
            return {detail::ReadSlot(m_Slot), 0.0};
        break;
    case Target::kConstant:
        if (m_Folded)
            return m_FoldedValue;
        break;
    case Target::kDataset:
        ctx.Fail(AString("Dataset '") + m_Name + "' cannot be used as a number");
        return {};
    case Target::kVariable:
        break;
    }
    if (!m_Variable)
    {
        ctx.Fail(AString("Unknown variable '") + m_Name + "'");
        return {};
    }
    if (detail::ContextDepth() > 0)
    {
        if (const Value* v = VariableValuesContext::FindInCurrent(m_Variable->GetName()))
        {
            detail::EvalGuard guard(m_Variable, m_Variable->GetName(), ctx, v->GetTreeHeight());
            if (!guard.Entered())
                return {};
            return v->EvaluateNumber(ctx);
        }
    }
    if (m_Target == Target::kIntrinsic)
        return {detail::ReadSlot(m_Slot), 0.0};
    return m_Variable->EvaluateOwn(ctx);
}

bool Label::UsesVariable(const Variable* variable) const
{
    if (!m_Variable || m_Target == Target::kDataset)
        return false;
    if (m_Variable == variable)
        return true;
    if (m_Target != Target::kVariable)
        return false;
    detail::WalkGuard guard(m_Variable);
    if (!guard.Entered())
        return false;
    const Value* v = m_Variable->GetStoredValue();
    return v && v->UsesVariable(variable);
}

bool Label::UsesIntrinsicOrPredefinedVariable() const
{
    if (!m_Variable || m_Target == Target::kDataset || m_Target == Target::kConstant)
        return false;
    if (m_Target == Target::kIntrinsic || m_Variable->GetKind() == Variable::kPredefinedVariable)
        return true;
    detail::WalkGuard guard(m_Variable);
    if (!guard.Entered())
        return false;
    const Value* v = m_Variable->GetStoredValue();
    return v && v->UsesIntrinsicOrPredefinedVariable();
}

Function::Function(FunctionId id, AString nameAsWritten, std::vector<std::unique_ptr<ValueBase>> args)
    : m_Id(id), m_NameAsWritten(std::move(nameAsWritten)), m_Args(std::move(args))
{
}

Function::Function(const Function& other)
    : Node(other), m_Id(other.m_Id), m_NameAsWritten(other.m_NameAsWritten)
{
    m_Args.reserve(other.m_Args.size());
    for (const auto& a : other.m_Args)
        m_Args.push_back(a->Clone());
}

AString Function::GetName() const
{
    const detail::FunctionInfo* info = detail::FindFunction(m_Id);
    return info ? AString(info->name) : m_NameAsWritten;
}

bool Function::IsConstant() const
{
    if (m_Id == FunctionId::kPwl || m_Id == FunctionId::kPwlx || m_Id == FunctionId::kPwly)
        return false;
    for (const auto& a : m_Args)
        if (!a->IsConstant())
            return false;
    return true;
}

Units::UnitType Function::GetUnitType() const
{
    switch (m_Id)
    {
    case FunctionId::kAbs:
    case FunctionId::kMag:
    case FunctionId::kRe:
    case FunctionId::kIm:
    case FunctionId::kConjg:
    case FunctionId::kCmplx:
    case FunctionId::kRect:
    case FunctionId::kPolar:
    case FunctionId::kMod:
    case FunctionId::kNint:
    case FunctionId::kInt:
    case FunctionId::kFloor:
    case FunctionId::kCeil:
        return KindOf(m_Args[0].get());
    case FunctionId::kMin:
    case FunctionId::kMax:
    case FunctionId::kAvg:
        for (const auto& a : m_Args)
        {
            Units::UnitType k = a->GetUnitType();
            if (k != Units::kNoUnitType)
                return k;
        }
        return Units::kNoUnitType;
    case FunctionId::kIf:
    {
        Units::UnitType k = KindOf(m_Args[1].get());
        return k != Units::kNoUnitType ? k : KindOf(m_Args[2].get());
    }
    case FunctionId::kAsin:
    case FunctionId::kAcos:
    case FunctionId::kAtan:
    case FunctionId::kAtan2:
    case FunctionId::kAng:
    case FunctionId::kAngRad:
    case FunctionId::kArg:
        return Units::kAngle;
    default:
        return detail::DesignFunctionUnitType(m_Id, m_Args);
    }
}

namespace detail
{
BK_VALUE_EVAL_FN bool ApplyMathFunction(FunctionId id, Number a, Number b, Number& out)
{
    const bool real = a.im == 0.0;
    switch (id)
    {
    case FunctionId::kSin:
        out = real ? Real(std::sin(a.re)) : FromC(std::sin(ToC(a)));
        return true;
    case FunctionId::kCos:
        out = real ? Real(std::cos(a.re)) : FromC(std::cos(ToC(a)));
        return true;
    case FunctionId::kTan:
        out = real ? Real(std::tan(a.re)) : FromC(std::tan(ToC(a)));
        return true;
    case FunctionId::kAsin:
        out = real && std::fabs(a.re) <= 1.0 ? Real(std::asin(a.re)) : FromC(std::asin(ToC(a)));
        return true;
    case FunctionId::kAcos:
        out = real && std::fabs(a.re) <= 1.0 ? Real(std::acos(a.re)) : FromC(std::acos(ToC(a)));
        return true;
    case FunctionId::kAtan:
        out = real ? Real(std::atan(a.re)) : FromC(std::atan(ToC(a)));
        return true;
    case FunctionId::kAtan2:
        out = Real(std::atan2(a.re, b.re));
        return true;
    case FunctionId::kSinh:
        out = real ? Real(std::sinh(a.re)) : FromC(std::sinh(ToC(a)));
        return true;
    case FunctionId::kCosh:
        out = real ? Real(std::cosh(a.re)) : FromC(std::cosh(ToC(a)));
        return true;
    case FunctionId::kTanh:
        out = real ? Real(std::tanh(a.re)) : FromC(std::tanh(ToC(a)));
        return true;
    case FunctionId::kAsinh:
        out = real ? Real(std::asinh(a.re)) : FromC(std::asinh(ToC(a)));
        return true;
    case FunctionId::kAcosh:
        out = real && a.re >= 1.0 ? Real(std::acosh(a.re)) : FromC(std::acosh(ToC(a)));
        return true;
    case FunctionId::kAtanh:
        out = real && std::fabs(a.re) < 1.0 ? Real(std::atanh(a.re)) : FromC(std::atanh(ToC(a)));
        return true;
    case FunctionId::kExp:
        out = real ? Real(std::exp(a.re)) : FromC(std::exp(ToC(a)));
        return true;
    case FunctionId::kLn:
        out = real && a.re >= 0.0 ? Real(std::log(a.re)) : FromC(std::log(ToC(a)));
        return true;
    case FunctionId::kLog10:
        out = real && a.re >= 0.0 ? Real(std::log10(a.re)) : FromC(std::log10(ToC(a)));
        return true;
    case FunctionId::kSqrt:
        out = real ? (a.re >= 0.0 ? Real(std::sqrt(a.re)) : Number{0.0, std::sqrt(-a.re)})
                   : FromC(std::sqrt(ToC(a)));
        return true;
    case FunctionId::kAbs:
    case FunctionId::kMag:
        out = Real(Magnitude(a));
        return true;
    case FunctionId::kPow:
        out = Power(a, b);
        return true;
    case FunctionId::kMod:
        out = Real(std::fmod(a.re, b.re));
        return true;
    case FunctionId::kSgn:
        out = Real(a.re > 0.0 ? 1.0 : (a.re < 0.0 ? -1.0 : 0.0));
        return true;
    case FunctionId::kNint:
        out = Real(std::round(a.re));
        return true;
    case FunctionId::kInt:
        out = Real(std::trunc(a.re));
        return true;
    case FunctionId::kFloor:
        out = Real(std::floor(a.re));
        return true;
    case FunctionId::kCeil:
        out = Real(std::ceil(a.re));
        return true;
    case FunctionId::kEven:
    case FunctionId::kOdd:
    {
        double t = std::fabs(std::fmod(std::trunc(a.re), 2.0));
        bool even = t == 0.0;
        out = Real((id == FunctionId::kEven) == even ? 1.0 : 0.0);
        return true;
    }
    case FunctionId::kRe:
        out = Real(a.re);
        return true;
    case FunctionId::kIm:
        out = Real(a.im);
        return true;
    case FunctionId::kAng:
    case FunctionId::kAngRad:
    case FunctionId::kArg:
        out = Real(std::atan2(a.im, a.re));
        return true;
    case FunctionId::kAngDeg:
        out = Real(std::atan2(a.im, a.re) * 180.0 / kPi);
        return true;
    case FunctionId::kConjg:
        out = {a.re, -a.im};
        return true;
    case FunctionId::kCmplx:
    case FunctionId::kRect:
        out = {a.re, b.re};
        return true;
    case FunctionId::kPolar:
        out = {a.re * std::cos(b.re), a.re * std::sin(b.re)};
        return true;
    case FunctionId::kDB:
    case FunctionId::kDB20:
        out = Real(20.0 * std::log10(Magnitude(a)));
        return true;
    case FunctionId::kDB10:
        out = Real(10.0 * std::log10(Magnitude(a)));
        return true;
    default:
        break;
    }
    return false;
}
} // namespace detail

BK_VALUE_EVAL_FN Number Function::Evaluate(EvalContext& ctx) const
{
    if (m_Folded)
        return m_FoldedValue;
    return Compute(ctx);
}

BK_VALUE_EVAL_FN Number Function::Compute(EvalContext& ctx) const
{
    const size_t n = m_Args.size();
    switch (m_Id)
    {
    case FunctionId::kIf:
    {
        Number c = m_Args[0]->Evaluate(ctx);
        if (ctx.failed)
            return {};
        return IsTrue(c) ? m_Args[1]->Evaluate(ctx) : m_Args[2]->Evaluate(ctx);
    }
    case FunctionId::kMin:
    case FunctionId::kMax:
    case FunctionId::kAvg:
    {
        Number acc = m_Args[0]->Evaluate(ctx);
        for (size_t i = 1; i < n && !ctx.failed; ++i)
        {
            Number x = m_Args[i]->Evaluate(ctx);
            if (m_Id == FunctionId::kMin)
                acc = x.re < acc.re ? x : acc;
            else if (m_Id == FunctionId::kMax)
                acc = x.re > acc.re ? x : acc;
            else
                acc = {acc.re + x.re, acc.im + x.im};
        }
        if (m_Id == FunctionId::kAvg)
            acc = {acc.re / static_cast<double>(n), acc.im / static_cast<double>(n)};
        return ctx.failed ? Number{} : acc;
    }
    case FunctionId::kPwl:
    case FunctionId::kPwlx:
    case FunctionId::kPwly:
    {
        const auto* label = dynamic_cast<const Label*>(m_Args[0].get());
        IDatasetServer* server = label ? label->GetDatasetServer() : nullptr;
        if (!server)
        {
            ctx.Fail(AString("Dataset of ") + GetName() + " is no longer available");
            return {};
        }
        Number x = m_Args[1]->Evaluate(ctx);
        if (ctx.failed)
            return {};
        IDatasetServer::ReadMode mode = m_Id == FunctionId::kPwl    ? IDatasetServer::kPwl
                                        : m_Id == FunctionId::kPwlx ? IDatasetServer::kPwlx
                                                                    : IDatasetServer::kPwly;
        double y = 0.0;
        if (!server->EvaluateDataset(label->GetDatasetID(), mode, x.re, y))
        {
            ctx.Fail(AString("Dataset '") + label->GetName() + "' has no points");
            return {};
        }
        return Real(y);
    }
    default:
        break;
    }

    Number a = m_Args[0]->Evaluate(ctx);
    Number b;
    if (n > 1)
        b = m_Args[1]->Evaluate(ctx);
    if (ctx.failed)
        return {};
    Number result;
    if (detail::ApplyMathFunction(m_Id, a, b, result))
        return result;
    if (detail::FindDesignFunction(m_Id))
        return detail::EvaluateDesignFunction(m_Id, a, b, ctx);
    ctx.Fail(AString("Function ") + GetName() + " cannot be evaluated");
    return {};
}

const char* OperatorSymbol(Operator op)
{
    switch (op)
    {
    case Operator::kNeg:
        return "-";
    case Operator::kPlus:
        return "+";
    case Operator::kNot:
        return "!";
    case Operator::kAdd:
        return "+";
    case Operator::kSub:
        return "-";
    case Operator::kMul:
        return "*";
    case Operator::kDiv:
        return "/";
    case Operator::kMod:
        return "%";
    case Operator::kPow:
        return "^";
    case Operator::kLess:
        return "<";
    case Operator::kLessEqual:
        return "<=";
    case Operator::kGreater:
        return ">";
    case Operator::kGreaterEqual:
        return ">=";
    case Operator::kEqual:
        return "==";
    case Operator::kNotEqual:
        return "!=";
    case Operator::kAnd:
        return "&&";
    case Operator::kOr:
        return "||";
    case Operator::kUnitScale:
        return "";
    }
    return "";
}

int OperatorPrecedence(Operator op)
{
    switch (op)
    {
    case Operator::kOr:
        return 1;
    case Operator::kAnd:
        return 2;
    case Operator::kEqual:
    case Operator::kNotEqual:
        return 3;
    case Operator::kLess:
    case Operator::kLessEqual:
    case Operator::kGreater:
    case Operator::kGreaterEqual:
        return 4;
    case Operator::kAdd:
    case Operator::kSub:
        return 5;
    case Operator::kMul:
    case Operator::kDiv:
    case Operator::kMod:
        return 6;
    case Operator::kNeg:
    case Operator::kPlus:
    case Operator::kNot:
        return 7;
    case Operator::kPow:
        return 8;
    case Operator::kUnitScale:
        return 9;
    }
    return 0;
}

bool IsUnaryOperator(Operator op)
{
    return op == Operator::kNeg || op == Operator::kPlus || op == Operator::kNot ||
           op == Operator::kUnitScale;
}

Expression::Expression(Operator op, std::unique_ptr<ValueBase> a, std::unique_ptr<ValueBase> b,
                       Units::FullUnitType unit)
    : m_Op(op), m_A(std::move(a)), m_B(std::move(b)), m_Unit(unit)
{
}

Expression::Expression(const Expression& other)
    : Node(other), m_Op(other.m_Op), m_A(other.m_A ? other.m_A->Clone() : nullptr),
      m_B(other.m_B ? other.m_B->Clone() : nullptr), m_Unit(other.m_Unit)
{
}

bool Expression::IsConstant() const
{
    return m_A->IsConstant() && (!m_B || m_B->IsConstant());
}

Units::UnitType Expression::GetUnitType() const
{
    switch (m_Op)
    {
    case Operator::kNeg:
    case Operator::kPlus:
        return m_A->GetUnitType();
    case Operator::kUnitScale:
        return Units::ConvertToUnitType(m_Unit);
    case Operator::kAdd:
    case Operator::kSub:
    case Operator::kMul:
    case Operator::kDiv:
    case Operator::kMod:
        return detail::BinaryUnitType(m_Op, m_A->GetUnitType(), m_B->GetUnitType());
    default:
        return Units::kNoUnitType;
    }
}

namespace detail
{
Units::UnitType BinaryUnitType(Operator op, Units::UnitType ka, Units::UnitType kb)
{
    switch (op)
    {
    case Operator::kAdd:
    case Operator::kSub:
        return ka != Units::kNoUnitType ? ka : kb;
    case Operator::kMul:
        if (ka == Units::kNoUnitType)
            return kb;
        if (kb == Units::kNoUnitType)
            return ka;
        return Units::kNoUnitType;
    case Operator::kDiv:
        return kb == Units::kNoUnitType ? ka : Units::kNoUnitType;
    case Operator::kMod:
        return ka;
    default:
        return Units::kNoUnitType;
    }
}
} // namespace detail

BK_VALUE_EVAL_FN Number Expression::Evaluate(EvalContext& ctx) const
{
    if (m_Folded)
        return m_FoldedValue;
    return Compute(ctx);
}

BK_VALUE_EVAL_FN Number Expression::Compute(EvalContext& ctx) const
{
    // Operands are unpacked into scalars at once: copying the two-double result as one object
    // right after the call costs a store-forwarding stall on every node.
    const Number ra = m_A->Evaluate(ctx);
    if (ctx.failed)
        return {};
    const double are = ra.re;
    const double aim = ra.im;
    switch (m_Op)
    {
    case Operator::kNeg:
        return {-are, -aim};
    case Operator::kPlus:
        return {are, aim};
    case Operator::kNot:
        return Real(are != 0.0 || aim != 0.0 ? 0.0 : 1.0);
    case Operator::kUnitScale:
    {
        const UnitDefinition* def = Units::GetUnitDef(m_Unit);
        if (!def)
            return {are, aim};
        return {def->ToSI(are), aim * def->GetFactor()};
    }
    case Operator::kAnd:
    case Operator::kOr:
    {
        const bool left = are != 0.0 || aim != 0.0;
        if (m_Op == Operator::kAnd ? !left : left)
            return Real(left ? 1.0 : 0.0);
        const Number rb = m_B->Evaluate(ctx);
        return Real(rb.re != 0.0 || rb.im != 0.0 ? 1.0 : 0.0);
    }
    default:
        break;
    }
    const Number rb = m_B->Evaluate(ctx);
    if (ctx.failed)
        return {};
    return BinaryResult(m_Op, are, aim, rb.re, rb.im);
}

namespace detail
{
BK_VALUE_EVAL_FN Number ApplyBinaryOperator(Operator op, double are, double aim, double bre, double bim)
{
    return BinaryResult(op, are, aim, bre, bim);
}
} // namespace detail

} // namespace val

// ValueBase defaults: walks over the children.

double ValueBase::GetValue() const
{
    val::EvalContext ctx;
    val::Number n = Evaluate(ctx);
    return ctx.failed ? 0.0 : n.re;
}

std::complex<double> ValueBase::GetComplexValue() const
{
    val::EvalContext ctx;
    val::Number n = Evaluate(ctx);
    return ctx.failed ? std::complex<double>() : std::complex<double>(n.re, n.im);
}

ValueState ValueBase::GetValueState() const
{
    return ValueState(GetUnits(), GetUnitType(), val::kDB20, GetParameterType());
}

bool ValueBase::UsesVariable(const Variable* variable) const
{
    for (size_t i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->UsesVariable(variable))
            return true;
    return false;
}

bool ValueBase::UsesIntrinsicOrPredefinedVariable() const
{
    for (size_t i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->UsesIntrinsicOrPredefinedVariable())
            return true;
    return false;
}

void ValueBase::GetReferencedVariables(std::vector<Variable*>& out, bool recursive) const
{
    if (const auto* label = dynamic_cast<const val::Label*>(this))
    {
        Variable* v = label->GetVariable();
        if (!v || label->GetTarget() == val::Label::Target::kDataset)
            return;
        if (std::find(out.begin(), out.end(), v) == out.end())
        {
            out.push_back(v);
            if (recursive && label->GetTarget() == val::Label::Target::kVariable)
            {
                val::detail::WalkGuard guard(v);
                const Value* value = v->GetStoredValue();
                if (guard.Entered() && value)
                    value->GetReferencedVariables(out, true);
            }
        }
        return;
    }
    for (size_t i = 0; i < GetChildCount(); ++i)
        GetChild(i)->GetReferencedVariables(out, recursive);
}

void ValueBase::GetReferencedDatasets(DatasetReferenceMap& out, bool recursive) const
{
    if (const auto* label = dynamic_cast<const val::Label*>(this))
    {
        if (label->GetTarget() == val::Label::Target::kDataset)
        {
            if (IDatasetServer* server = label->GetDatasetServer())
                out[server].insert(label->GetDatasetID());
            return;
        }
        Variable* v = label->GetVariable();
        if (recursive && v && label->GetTarget() == val::Label::Target::kVariable)
        {
            val::detail::WalkGuard guard(v);
            const Value* value = v->GetStoredValue();
            if (guard.Entered() && value)
                value->GetReferencedDatasets(out, true);
        }
        return;
    }
    for (size_t i = 0; i < GetChildCount(); ++i)
        GetChild(i)->GetReferencedDatasets(out, recursive);
}

bool ValueBase::operator==(const ValueBase& other) const
{
    if (this == &other)
        return true;
    const bool textA = GetParameterType() == val::kTextStringParam;
    const bool textB = other.GetParameterType() == val::kTextStringParam;
    if (textA || textB)
        return textA && textB && GetStringValue() == other.GetStringValue();
    val::EvalContext ca;
    val::EvalContext cb;
    val::Number a = Evaluate(ca);
    val::Number b = other.Evaluate(cb);
    if (ca.failed || cb.failed)
    {
        const auto* va = dynamic_cast<const Value*>(this);
        const auto* vb = dynamic_cast<const Value*>(&other);
        return ca.failed && cb.failed && va && vb && va->GetValueText() == vb->GetValueText() &&
               va->GetUnits() == vb->GetUnits();
    }
    if (a.re != b.re || a.im != b.im)
        return false;
    Units::UnitType ka = GetUnitType();
    Units::UnitType kb = other.GetUnitType();
    return ka == kb || ka == Units::kNoUnitType || kb == Units::kNoUnitType;
}
