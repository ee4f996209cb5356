#include "basekit/value/Value.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/ValueDetail.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"
#include "value/ValueProgram.h"

#include <cmath>
#include <mutex>

namespace
{

constexpr double kPi = 3.14159265358979323846;

struct IntrinsicRow
{
    const char* name;
    Units::FullUnitType units;
    double initial;
};

// Slot order is the platform order of the intrinsic variables.
const IntrinsicRow kIntrinsicRows[] = {
    {val::kIntrinsicFreq, Units::kDefaultFrequency, 0.0},
    {val::kIntrinsicPass, Units::kNoUnits, 0.0},
    {val::kIntrinsicTime, Units::kSec, 0.0},
    {val::kIntrinsicPhase, Units::kDeg, 0.0},
    {val::kIntrinsicTheta, Units::kDeg, 0.0},
    {val::kIntrinsicPhi, Units::kDeg, 0.0},
    {val::kIntrinsicX, Units::kDefaultLength, 0.0},
    {val::kIntrinsicY, Units::kDefaultLength, 0.0},
    {val::kIntrinsicZ, Units::kDefaultLength, 0.0},
    {val::kIntrinsicR, Units::kDefaultLength, 0.0},
    {val::kIntrinsicRho, Units::kDefaultLength, 0.0},
    {val::kIntrinsicTemp, Units::kCel, 295.15},
    {val::kIntrinsicDistance, Units::kDefaultLength, 0.0},
    {val::kIntrinsicNormDist, Units::kNoUnits, 0.0},
    {val::kIntrinsicIWavePhi, Units::kDefaultAngle, 0.0},
    {val::kIntrinsicIWaveTheta, Units::kDefaultAngle, 0.0},
    {val::kIntrinsicSpectrum, Units::kDefaultFrequency, 0.0},
    {val::kIntrinsicT, Units::kNoUnits, 0.0},
    {val::kIntrinsicU, Units::kNoUnits, 0.0},
    {val::kIntrinsicV, Units::kNoUnits, 0.0},
};

struct ConstantRow
{
    const char* name;
    double value;
};

const ConstantRow kConstantRows[] = {
    {val::kConstantPi, kPi},
    {val::kConstantC0, 299792458.0},
    {val::kConstantE0, 8.854187817e-12},
    {val::kConstantU0, 4.0e-7 * kPi},
    {val::kConstantBoltz, 1.380649e-23},
    {val::kConstantElecQ, 1.602176634e-19},
    {val::kConstantETA, 376.73031346177066},
};

struct Registry
{
    std::vector<std::shared_ptr<Variable>> intrinsics;
    std::vector<std::shared_ptr<Variable>> constants;
    std::vector<std::shared_ptr<Variable>> predefined;
    std::map<std::string, Variable*, val::LessNoCase> byName;

    Registry()
    {
        int slot = 0;
        for (const IntrinsicRow& r : kIntrinsicRows)
        {
            val::detail::g_IntrinsicSlots[slot].store(r.initial);
            intrinsics.push_back(Variable::CreateIntrinsic(r.name, slot, r.units));
            byName[r.name] = intrinsics.back().get();
            ++slot;
        }
        for (const ConstantRow& r : kConstantRows)
        {
            constants.push_back(Variable::CreateConstant(r.name, r.value));
            byName[r.name] = constants.back().get();
        }
    }

    std::shared_ptr<Variable> Find(const AString& name) const
    {
        auto it = byName.find(name);
        if (it == byName.end())
            return nullptr;
        return it->second->shared_from_this();
    }
};

const Registry& GetRegistry()
{
    static const Registry registry;
    return registry;
}

thread_local bool t_PostingDisabled = false;

std::mutex& ReceiverMutex()
{
    static std::mutex m;
    return m;
}

Value::ErrorReceiver& ReceiverStorage()
{
    static Value::ErrorReceiver receiver;
    return receiver;
}

AString NumberText(const val::Number& n, Units::FullUnitType units, bool withUnits)
{
    Units::FullUnitType shown = Units::CalcFullUnitType(units, Units::kNoUnits);
    const UnitDefinition* def = shown == Units::kNoUnits ? nullptr : Units::GetUnitDef(shown);
    double re = def ? def->FromSI(n.re) : n.re;
    double im = def ? n.im / def->GetFactor() : n.im;
    AString unitText = (withUnits && def) ? def->GetUnitString() : AString();
    if (n.im == 0.0)
        return Units::FloatToText(re) + unitText;
    AString text = Units::FloatToText(re) + (im < 0.0 ? "-" : "+") + Units::FloatToText(std::fabs(im)) + "j";
    if (unitText.empty())
        return text;
    return AString("(") + text + ")" + unitText;
}

// First unit written in a tree (literals, unit scales, variables), for the display unit.
Units::FullUnitType InferUnits(const ValueBase* node)
{
    if (!node)
        return Units::kNoUnits;
    Units::FullUnitType u = node->GetUnits();
    if (u != Units::kNoUnits)
        return u;
    for (size_t i = 0; i < node->GetChildCount(); ++i)
    {
        u = InferUnits(node->GetChild(i));
        if (u != Units::kNoUnits)
            return u;
    }
    return Units::kNoUnits;
}

} // namespace

namespace val::detail
{
int IntrinsicCount()
{
    return static_cast<int>(std::size(kIntrinsicRows));
}
} // namespace val::detail

Value::Value() = default;

Value::Value(Units::FullUnitType units) : m_Units(units), m_ExplicitUnits(units) {}

Value::Value(double siValue, Units::FullUnitType units)
    : m_Units(units), m_ExplicitUnits(units), m_FromNumber(true), m_Number{siValue, 0.0}
{
}

Value::Value(std::complex<double> siValue, Units::FullUnitType units)
    : m_Units(units), m_ExplicitUnits(units), m_FromNumber(true), m_Number{siValue.real(), siValue.imag()}
{
}

Value::Value(const AString& text, Units::FullUnitType defaultUnits)
    : m_Units(defaultUnits), m_ExplicitUnits(defaultUnits)
{
    SetValueText(text, defaultUnits);
}

bool Value::AcceptsParameterType(val::ParameterType) const
{
    return true;
}

bool Value::SetValueText(const AString& text)
{
    return SetValueText(text, m_FromNumber || !m_Root ? m_Units : m_ExplicitUnits);
}

bool Value::SetValueText(const AString& text, Units::FullUnitType defaultUnits)
{
    val::ParseResult parsed = val::ParseExpression(text);
    if (!parsed.ok())
    {
        m_ParseError = parsed.error;
        return false;
    }
    const ValueBase* root = parsed.root.get();
    const auto* node = static_cast<const val::Node*>(root);
    val::ParameterType type =
        node->GetKind() == val::NodeKind::kText ? val::kTextStringParam : val::kDoubleParam;
    if (type != val::kTextStringParam && node->IsFolded() && node->GetFoldedValue().im != 0.0)
        type = val::kComplexParam;
    // A result read in the default unit is written back as "(text)unit", one level deeper.
    if (parsed.height >= val::kMaxTreeDepth && defaultUnits != Units::kNoUnits &&
        root->GetUnitType() == Units::kNoUnitType)
    {
        m_ParseError = "The expression is nested too deeply";
        return false;
    }
    if (!AcceptsParameterType(type))
    {
        m_ParseError = type == val::kTextStringParam ? AString("A text is not allowed here")
                                                     : AString("A complex number is not allowed here");
        return false;
    }

    // "number[unit]", optionally signed: a constant whose unit is the one written, if any.
    const val::DoubleConst* number = nullptr;
    AString sign;
    if (node->GetKind() == val::NodeKind::kDouble)
        number = static_cast<const val::DoubleConst*>(node);
    else if (node->GetKind() == val::NodeKind::kExpression)
    {
        const auto* e = static_cast<const val::Expression*>(node);
        const auto* child = dynamic_cast<const val::Node*>(e->GetLeft());
        if ((e->GetOperator() == val::Operator::kNeg || e->GetOperator() == val::Operator::kPlus) && child &&
            child->GetKind() == val::NodeKind::kDouble)
        {
            number = static_cast<const val::DoubleConst*>(child);
            sign = e->GetOperator() == val::Operator::kNeg ? "-" : "";
        }
    }

    m_Text = text;
    m_FromNumber = false;
    m_ForcedType = val::kUndefinedParam;
    m_ParseError.clear();
    m_IsNumberText = number != nullptr;
    if (number)
    {
        m_NumberText = sign + number->GetNumberText();
        Units::FullUnitType written = number->GetUnits();
        m_ExplicitUnits = written != Units::kNoUnits ? written : defaultUnits;
        m_Units = m_ExplicitUnits;
    }
    else
    {
        m_NumberText.clear();
        m_ExplicitUnits = defaultUnits;
        m_Units = defaultUnits != Units::kNoUnits ? defaultUnits : InferUnits(root);
    }
    m_ScaleByUnits = type != val::kTextStringParam && defaultUnits != Units::kNoUnits &&
                     Units::GetUnitDef(defaultUnits) != nullptr && root->GetUnitType() == Units::kNoUnitType;
    m_Height = parsed.height;
    m_Root = std::shared_ptr<const ValueBase>(std::move(parsed.root));
    m_Program = val::detail::ValueProgram::Compile(m_Root);
    return true;
}

void Value::SetStringValueText(const AString& text)
{
    m_Text = text;
    m_FromNumber = false;
    m_ForcedType = val::kTextStringParam;
    m_IsNumberText = false;
    m_NumberText.clear();
    m_ScaleByUnits = false;
    m_ParseError.clear();
    m_Height = 1;
    m_Root = std::make_shared<val::TextConst>(text, text);
    m_Program.reset();
}

void Value::SetIntValue(long long value)
{
    m_Text = AString(std::to_string(value));
    m_FromNumber = false;
    m_ForcedType = val::kIntParam;
    m_IsNumberText = true;
    m_NumberText = m_Text;
    m_ScaleByUnits = false;
    m_ParseError.clear();
    m_Height = 1;
    m_Root = std::make_shared<val::IntConst>(value);
    m_Program.reset();
}

Value& Value::operator=(double siValue)
{
    m_FromNumber = true;
    m_Number = {siValue, 0.0};
    m_Root.reset();
    m_Program.reset();
    m_Text.clear();
    m_ForcedType = val::kUndefinedParam;
    m_IsNumberText = false;
    m_NumberText.clear();
    m_ScaleByUnits = false;
    m_ExplicitUnits = m_Units;
    return *this;
}

void Value::SetComplexValue(std::complex<double> siValue)
{
    *this = siValue.real();
    m_Number.im = siValue.imag();
}

AString Value::GetValueText() const
{
    if (m_FromNumber)
        return NumberText(m_Number, m_Units, Units::GetMustWriteUnits());
    return m_Text;
}

AString Value::GetValueTextWithoutUnits() const
{
    if (m_FromNumber)
        return NumberText(m_Number, m_Units, false);
    return m_IsNumberText ? m_NumberText : m_Text;
}

Units::FullUnitType Value::GetExplicitUnits() const
{
    return m_FromNumber ? m_Units : m_ExplicitUnits;
}

Units::UnitType Value::RootUnitType() const
{
    if (!m_Root || m_ForcedType == val::kTextStringParam)
        return Units::kNoUnitType;
    return m_Root->GetUnitType();
}

Units::UnitType Value::GetUnitType() const
{
    Units::UnitType k = m_FromNumber ? Units::kNoUnitType : RootUnitType();
    if (k != Units::kNoUnitType)
        return k;
    return Units::ConvertToUnitType(m_FromNumber ? m_Units : (m_Root ? m_ExplicitUnits : m_Units));
}

BK_VALUE_EVAL_FN val::Number Value::EvaluateNumber(val::EvalContext& ctx) const
{
    if (m_FromNumber)
        return m_Number;
    if (!m_Root)
    {
        ctx.Fail("The value is empty");
        return {};
    }
    val::Number n =
        m_Program && val::detail::ContextDepth() == 0 ? m_Program->Run(ctx) : m_Root->Evaluate(ctx);
    if (ctx.failed)
        return {};
    if (m_ScaleByUnits)
    {
        const UnitDefinition* def = Units::GetUnitDef(m_ExplicitUnits);
        if (def)
            n = {def->ToSI(n.re), n.im * def->GetFactor()};
    }
    return n;
}

BK_VALUE_EVAL_FN double Value::GetValue() const
{
    if (m_FromNumber)
        return m_Number.re;
    if (!m_Root || m_ForcedType == val::kTextStringParam)
        return 0.0;
    val::EvalContext ctx;
    val::Number n = EvaluateNumber(ctx);
    if (ctx.failed)
    {
        if (static_cast<const val::Node*>(m_Root.get())->GetKind() != val::NodeKind::kText)
            PostError(ctx.message);
        return 0.0;
    }
    return n.re;
}

std::complex<double> Value::GetComplexValue() const
{
    if (m_FromNumber)
        return {m_Number.re, m_Number.im};
    if (!m_Root || m_ForcedType == val::kTextStringParam)
        return {};
    val::EvalContext ctx;
    val::Number n = EvaluateNumber(ctx);
    if (ctx.failed)
    {
        if (static_cast<const val::Node*>(m_Root.get())->GetKind() != val::NodeKind::kText)
            PostError(ctx.message);
        return {};
    }
    return {n.re, n.im};
}

long long Value::GetIntValue() const
{
    if (m_ForcedType == val::kIntParam && m_Root)
        return static_cast<const val::IntConst*>(m_Root.get())->GetIntValue();
    double v = GetValue();
    if (!std::isfinite(v))
        return 0;
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<long long>(std::trunc(v));
}

AString Value::GetStringValue() const
{
    if (m_Root && GetParameterType() == val::kTextStringParam)
        return m_Root->GetStringValue();
    return AString();
}

val::ParameterType Value::GetParameterType() const
{
    if (m_ForcedType != val::kUndefinedParam)
        return m_ForcedType;
    if (m_FromNumber)
        return m_Number.im != 0.0 ? val::kComplexParam : val::kDoubleParam;
    if (!m_Root)
        return val::kDoubleParam;
    const auto* node = static_cast<const val::Node*>(m_Root.get());
    if (node->GetKind() == val::NodeKind::kText)
        return val::kTextStringParam;
    val::EvalContext ctx;
    val::Number n = EvaluateNumber(ctx);
    return (!ctx.failed && n.im != 0.0) ? val::kComplexParam : val::kDoubleParam;
}

bool Value::IsConstant() const
{
    if (m_FromNumber)
        return true;
    return m_Root && m_Root->IsConstant();
}

bool Value::IsValid() const
{
    if (m_FromNumber)
        return true;
    if (!m_Root)
        return false;
    if (GetParameterType() == val::kTextStringParam)
        return true;
    val::EvalContext ctx;
    EvaluateNumber(ctx);
    return !ctx.failed;
}

bool Value::UsesVariable(const Variable* variable) const
{
    return m_Root && m_Root->UsesVariable(variable);
}

bool Value::UsesIntrinsicOrPredefinedVariable() const
{
    return m_Root && m_Root->UsesIntrinsicOrPredefinedVariable();
}

void Value::GetReferencedVariables(std::vector<Variable*>& out, bool recursive) const
{
    if (m_Root)
        m_Root->GetReferencedVariables(out, recursive);
}

void Value::GetReferencedDatasets(DatasetReferenceMap& out, bool recursive) const
{
    if (m_Root)
        m_Root->GetReferencedDatasets(out, recursive);
}

std::unique_ptr<Value> Value::CreateValueBase(const AString& text, Units::FullUnitType defaultUnits)
{
    auto value = std::make_unique<Value>(defaultUnits);
    if (!value->SetValueText(text, defaultUnits))
        return nullptr;
    return value;
}

Variable* Value::GetIntrinsicVariable(const AString& name)
{
    Variable* v = GetRegistry().Find(name).get();
    return v && v->IsIntrinsic() ? v : nullptr;
}

std::vector<Variable*> Value::GetIntrinsicVariables()
{
    std::vector<Variable*> out;
    for (const auto& v : GetRegistry().intrinsics)
        out.push_back(v.get());
    return out;
}

Variable* Value::GetPredefinedVariable(const AString& name)
{
    Variable* v = GetRegistry().Find(name).get();
    return v && v->GetKind() == Variable::kPredefinedVariable ? v : nullptr;
}

std::vector<Variable*> Value::GetPredefinedVariables()
{
    std::vector<Variable*> out;
    for (const auto& v : GetRegistry().predefined)
        out.push_back(v.get());
    return out;
}

Variable* Value::GetConstantVariable(const AString& name)
{
    Variable* v = GetRegistry().Find(name).get();
    return v && v->GetKind() == Variable::kConstantVariable ? v : nullptr;
}

std::vector<Variable*> Value::GetConstants()
{
    std::vector<Variable*> out;
    for (const auto& v : GetRegistry().constants)
        out.push_back(v.get());
    return out;
}

Variable* Value::ResolveVariable(const AString& name)
{
    return VariableNameSpace::ResolveInCurrent(name);
}

int Value::GetIntrinsicSlot(const AString& name)
{
    Variable* v = GetIntrinsicVariable(name);
    return v ? v->GetIntrinsicSlot() : -1;
}

void Value::SetIntrinsicValue(int slot, double siValue)
{
    if (!BK_ASSERT(slot >= 0 && slot < val::detail::IntrinsicCount()))
        return;
    val::detail::g_IntrinsicSlots[slot].store(siValue, std::memory_order_relaxed);
}

double Value::GetIntrinsicValue(int slot)
{
    if (!BK_ASSERT(slot >= 0 && slot < val::detail::IntrinsicCount()))
        return 0.0;
    return val::detail::ReadSlot(slot);
}

AString Value::GetFunctionName(int index)
{
    const val::detail::FunctionInfo* info = val::detail::FindFunction(static_cast<val::FunctionId>(index));
    return info ? AString(info->name) : AString();
}

bool Value::DisablePostingErrorMessages(bool disable)
{
    bool previous = t_PostingDisabled;
    t_PostingDisabled = disable;
    return previous;
}

bool Value::IsPostingErrorMessagesDisabled()
{
    return t_PostingDisabled;
}

Value::ErrorReceiver Value::SetErrorReceiver(ErrorReceiver receiver)
{
    std::lock_guard<std::mutex> lock(ReceiverMutex());
    ErrorReceiver previous = std::move(ReceiverStorage());
    ReceiverStorage() = std::move(receiver);
    return previous;
}

void PostValueErrorToMessageManager(const AString& valueText, const AString& reason);

void Value::PostError(const AString& reason) const
{
    if (t_PostingDisabled)
        return;
    ErrorReceiver receiver;
    {
        std::lock_guard<std::mutex> lock(ReceiverMutex());
        receiver = ReceiverStorage();
    }
    if (receiver)
        receiver(GetValueText(), reason);
    else
        PostValueErrorToMessageManager(GetValueText(), reason);
}

void Value::InitializeValues(void*)
{
    (void)GetRegistry();
}

void FloatValue::Reset(double siValue, Units::FullUnitType units)
{
    SetUnits(units);
    Value::operator=(siValue);
}

bool FloatValue::AcceptsParameterType(val::ParameterType type) const
{
    return type == val::kDoubleParam || type == val::kIntParam;
}

void ComplexValue::Reset(double re, double im, Units::FullUnitType units)
{
    SetUnits(units);
    SetComplexValue({re, im});
}

bool ComplexValue::AcceptsParameterType(val::ParameterType type) const
{
    return type != val::kTextStringParam;
}
