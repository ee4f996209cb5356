#pragma once
// Values: expression texts with units whose numbers are SI.
//
// A `Value` holds the text it was set from, a unit and the parsed expression tree (a tree of
// `ValueBase` nodes). Numbers are always SI ("1GHz" is 1e9); the unit only chooses how a number is
// shown and in which unit a result without a unit of its own is taken: a bare number, or any
// expression whose result has no unit kind ("2*3", "if(a>1,2,3)"), set with a default unit other
// than "no unit" (90) is read in that unit ("5" with mm is 0.005).
//
// Expression language (identifiers and function names ignore case):
//   numbers        1  1.5  .5  1e9  with an attached or spaced unit ("1GHz", "1 GHz", "-1mm")
//   imaginary      2i  2j  (so "50-10j" and "1+2i" are complex constants)
//   text           "vacuum" (double quotes; \" and \\ escape)
//   operators      + - * / % ^ (right-associative, binds tighter than a unary minus on its left:
//                  -2^2 is -4; the exponent may carry a sign: 2^-1), unary - + !, < <= > >= == !=,
//                  && ||, parentheses; "(expr)unit" scales a parenthesised expression by a unit
//   variables      design and project variables ($name) of the name space in force, the
//                  process-wide intrinsic variables (Freq, Pass, Time, X, ...), the constants
//                  pi c0 e0 u0 boltz elecq eta
//   functions      sin cos tan asin acos atan atan2 sinh cosh tanh asinh acosh atanh exp ln log10
//                  sqrt abs pow mod sgn nint int floor ceil even odd min max avg if re im mag ang
//                  ang_deg ang_rad arg conjg cmplx polar rect dB dB10 dB20 pwl PWLX PWLY, and
//                  log20, rem (IEEE remainder), min2 max2, dBm dBW (power in W to dB), j0 j1
//                  jn(n, x) y0 y1 yn(n, x) (Bessel functions of integer order), cang_deg cang_rad
// Names are resolved when a text is set: a name that is neither a variable of the name space in
// force nor an intrinsic, predefined or constant variable makes SetValueText fail.
//
// Evaluation (`GetValue`) is pure and allocation-free: it reads the intrinsic slots, the variable
// values of the `VariableValuesContext` in force (innermost first) and otherwise the variables' own
// values. Sub-expressions whose operands are all constant are folded when the text is parsed. A
// failed evaluation (a cycle of variables, a missing dataset, text used as a number, nesting too
// deep) returns 0 and posts an error unless posting is disabled on the thread
// (`Value::DisablePostingErrorMessages`): to the receiver set with `SetErrorReceiver`, else to the
// thread's engine message manager as error (group 2, text 101, message 101) with the arguments
// (value text, reason). `IsValid` evaluates silently and answers whether evaluation succeeds now.
//
// Equality (`operator==`): two values are equal when both evaluate, in the context in force, to the
// same SI number (real and imaginary parts compared exactly) and have the same unit kind, a value
// without a unit kind matching any kind (so a zero step in GHz equals the plain number 0); text
// values are equal when their texts are. Values that fail to evaluate are equal only when their
// texts and units are. Callers that need the exact text compare `GetValueText`.
//
// Threads: the tree of a value is immutable and shared by its copies, so values (and their copies)
// may be evaluated from several threads at once; name spaces and variable-value contexts are per
// thread; intrinsic values are process-wide and may be assigned while other threads evaluate.
//
// Robustness limits: texts longer than `val::kMaxTextLength` characters, expression trees deeper
// than `val::kMaxTreeDepth` (a chain of operators of one strength, such as a sum of any length,
// is one level), chains of variables deeper than `val::kMaxVariableDepth`, and
// evaluations whose values together are deeper than `val::kMaxEvaluationHeight` are refused with a
// clear message.

#include "basekit/AString.h"
#include "basekit/value/Units.h"

#include <complex>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class Variable;
class Value;
class IDatasetServer;
class IValueTextGeneratorStrategy;

// Datasets referenced by values: server -> dataset IDs.
using DatasetReferenceMap = std::map<IDatasetServer*, std::set<int32_t>>;

namespace val
{

enum ParameterType : int
{
    kUndefinedParam = 0,
    kDoubleParam = 1,
    kComplexParam = 2,
    kTextStringParam = 9,
    kIntParam = 13
};

enum DBType : int
{
    kNoDB = 0,
    kDB20 = 1,
    kDB10 = 2
};

// Names of the process-wide intrinsic variables.
inline constexpr const char* kIntrinsicFreq = "Freq";
inline constexpr const char* kIntrinsicPass = "Pass";
inline constexpr const char* kIntrinsicTime = "Time";
inline constexpr const char* kIntrinsicPhase = "Phase";
inline constexpr const char* kIntrinsicTheta = "Theta";
inline constexpr const char* kIntrinsicPhi = "Phi";
inline constexpr const char* kIntrinsicX = "X";
inline constexpr const char* kIntrinsicY = "Y";
inline constexpr const char* kIntrinsicZ = "Z";
inline constexpr const char* kIntrinsicR = "R";
inline constexpr const char* kIntrinsicRho = "Rho";
inline constexpr const char* kIntrinsicTemp = "Temp";
inline constexpr const char* kIntrinsicDistance = "Distance";
inline constexpr const char* kIntrinsicNormDist = "NormDist";
inline constexpr const char* kIntrinsicIWavePhi = "IWavePhi";
inline constexpr const char* kIntrinsicIWaveTheta = "IWaveTheta";
inline constexpr const char* kIntrinsicSpectrum = "Spectrum";
inline constexpr const char* kIntrinsicT = "_t";
inline constexpr const char* kIntrinsicU = "_u";
inline constexpr const char* kIntrinsicV = "_v";

// Names of the constants.
inline constexpr const char* kConstantPi = "pi";
inline constexpr const char* kConstantC0 = "c0";
inline constexpr const char* kConstantE0 = "e0";
inline constexpr const char* kConstantU0 = "u0";
inline constexpr const char* kConstantBoltz = "boltz";
inline constexpr const char* kConstantElecQ = "elecq";
inline constexpr const char* kConstantETA = "eta";

inline constexpr size_t kMaxTextLength = 65536;
inline constexpr int kMaxTreeDepth = 256;
inline constexpr int kMaxVariableDepth = 32;
// Bound of the summed tree heights of the values being evaluated at once (a value and the values
// of the variables it reaches), which bounds the evaluation's recursion.
inline constexpr int kMaxEvaluationHeight = 1024;

// A complex number as evaluation works with it.
struct Number
{
    double re = 0.0;
    double im = 0.0;
};

// Error state of one evaluation.
struct EvalContext
{
    bool failed = false;
    AString message;
    void Fail(const AString& text)
    {
        if (!failed)
        {
            failed = true;
            message = text;
        }
    }
};

// ASCII case-insensitive ordering and equality of names.
int CompareNoCase(const std::string& a, const std::string& b);
struct LessNoCase
{
    bool operator()(const std::string& a, const std::string& b) const { return CompareNoCase(a, b) < 0; }
};

} // namespace val

// The state that describes a value's kind.
class ValueState
{
public:
    ValueState() = default;
    ValueState(Units::FullUnitType units, Units::UnitType unitType, val::DBType dbType,
               val::ParameterType paramType)
        : m_Units(units), m_UnitType(unitType), m_DBType(dbType), m_ParamType(paramType)
    {
    }
    Units::FullUnitType GetUnits() const { return m_Units; }
    Units::UnitType GetUnitType() const { return m_UnitType; }
    val::DBType GetDBType() const { return m_DBType; }
    val::ParameterType GetParameterType() const { return m_ParamType; }
    bool operator==(const ValueState& o) const = default;

private:
    Units::FullUnitType m_Units = Units::kNoUnits;
    Units::UnitType m_UnitType = Units::kNoUnitType;
    val::DBType m_DBType = val::kDB20;
    val::ParameterType m_ParamType = val::kUndefinedParam;
};

// Base of values and of the nodes of expression trees.
class ValueBase
{
public:
    virtual ~ValueBase() = default;

    virtual std::unique_ptr<ValueBase> Clone() const = 0;
    // SI number (real part) in the variable context in force; 0 when evaluation fails.
    virtual double GetValue() const;
    virtual std::complex<double> GetComplexValue() const;
    virtual bool IsConstant() const = 0;
    virtual Units::UnitType GetUnitType() const = 0;
    virtual Units::FullUnitType GetUnits() const = 0;
    virtual val::ParameterType GetParameterType() const = 0;
    ValueState GetValueState() const;
    // Text of a text value; empty for other values.
    virtual AString GetStringValue() const { return AString(); }
    // True when the value uses the variable, directly or through the values of other variables.
    virtual bool UsesVariable(const Variable* variable) const;
    virtual bool UsesIntrinsicOrPredefinedVariable() const;
    // Variables named by the value (each once, in order of first use); with `recursive` also those
    // named by their values.
    virtual void GetReferencedVariables(std::vector<Variable*>& out, bool recursive = false) const;
    virtual void GetReferencedDatasets(DatasetReferenceMap& out, bool recursive = true) const;

    // Same SI number and same unit kind (see the file comment).
    bool operator==(const ValueBase& other) const;
    bool operator!=(const ValueBase& other) const { return !(*this == other); }

    // Evaluation core: the SI number, or a failure recorded in ctx.
    virtual val::Number Evaluate(val::EvalContext& ctx) const = 0;
    // Children of a tree node, in source order; empty for leaves and values.
    virtual size_t GetChildCount() const { return 0; }
    virtual const ValueBase* GetChild(size_t) const { return nullptr; }

protected:
    ValueBase() = default;
    ValueBase(const ValueBase&) = default;
    ValueBase& operator=(const ValueBase&) = default;
};

namespace val
{

// Kind of tree node.
enum class NodeKind
{
    kDouble,
    kComplex,
    kInt,
    kText,
    kLabel,
    kFunction,
    kExpression,
    kOperatorChain // OperatorChain.h
};

// Base of tree nodes: folding of constant sub-expressions.
class Node : public ValueBase
{
public:
    virtual NodeKind GetKind() const = 0;
    Units::FullUnitType GetUnits() const override { return Units::kNoUnits; }
    val::ParameterType GetParameterType() const override;
    bool IsFolded() const { return m_Folded; }
    const Number& GetFoldedValue() const { return m_FoldedValue; }
    void SetFolded(const Number& n)
    {
        m_Folded = true;
        m_FoldedValue = n;
    }

protected:
    bool m_Folded = false;
    Number m_FoldedValue;
};

// A real number, optionally with a unit ("2mm", "1e9", "1 GHz").
class DoubleConst : public Node
{
public:
    DoubleConst(double number, Units::FullUnitType unit, AString numberText, AString sourceText);
    NodeKind GetKind() const override { return NodeKind::kDouble; }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<DoubleConst>(*this); }
    bool IsConstant() const override { return true; }
    Units::UnitType GetUnitType() const override { return Units::ConvertToUnitType(m_Unit); }
    Units::FullUnitType GetUnits() const override { return m_Unit; }
    Number Evaluate(EvalContext&) const override { return {m_SI, 0.0}; }
    // The number as written (in its unit) and its SI value.
    double GetNumber() const { return m_Number; }
    double GetSIValue() const { return m_SI; }
    const AString& GetNumberText() const { return m_NumberText; }
    // The literal as written, unit included.
    const AString& GetSourceText() const { return m_SourceText; }

private:
    double m_Number;
    double m_SI;
    Units::FullUnitType m_Unit;
    AString m_NumberText;
    AString m_SourceText;
};

// An imaginary literal ("10j"); complex constants are folded expressions of these.
class ComplexConst : public Node
{
public:
    ComplexConst(double re, double im, Units::FullUnitType unit, AString sourceText);
    NodeKind GetKind() const override { return NodeKind::kComplex; }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<ComplexConst>(*this); }
    bool IsConstant() const override { return true; }
    Units::UnitType GetUnitType() const override { return Units::ConvertToUnitType(m_Unit); }
    Units::FullUnitType GetUnits() const override { return m_Unit; }
    Number Evaluate(EvalContext&) const override { return m_SI; }
    std::complex<double> GetSIComplex() const { return {m_SI.re, m_SI.im}; }
    const AString& GetSourceText() const { return m_SourceText; }

private:
    Number m_SI;
    Units::FullUnitType m_Unit;
    AString m_SourceText;
};

// An integer (made by Value::SetIntValue).
class IntConst : public Node
{
public:
    explicit IntConst(long long value) : m_Value(value) {}
    NodeKind GetKind() const override { return NodeKind::kInt; }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<IntConst>(*this); }
    bool IsConstant() const override { return true; }
    Units::UnitType GetUnitType() const override { return Units::kNoUnitType; }
    Number Evaluate(EvalContext&) const override { return {static_cast<double>(m_Value), 0.0}; }
    long long GetIntValue() const { return m_Value; }

private:
    long long m_Value;
};

// A text ("\"vacuum\""); using it as a number fails the evaluation.
class TextConst : public Node
{
public:
    explicit TextConst(AString text, AString sourceText)
        : m_Text(std::move(text)), m_SourceText(std::move(sourceText))
    {
    }
    NodeKind GetKind() const override { return NodeKind::kText; }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<TextConst>(*this); }
    bool IsConstant() const override { return true; }
    Units::UnitType GetUnitType() const override { return Units::kNoUnitType; }
    AString GetStringValue() const override { return m_Text; }
    Number Evaluate(EvalContext& ctx) const override;
    const AString& GetSourceText() const { return m_SourceText; }

private:
    AString m_Text;
    AString m_SourceText;
};

// A name: a variable (design, project, intrinsic, predefined or constant) or, as the first argument
// of pwl/PWLX/PWLY, a dataset.
class Label : public Node
{
public:
    enum class Target
    {
        kVariable,
        kIntrinsic,
        kConstant,
        kDataset
    };

    // A variable bound when the text was parsed; `keep` holds it alive when it is shared-owned.
    Label(AString name, Variable* variable, std::shared_ptr<Variable> keep, Target target, int intrinsicSlot);
    // A dataset of a server.
    Label(AString name, IDatasetServer* server, int32_t datasetID);
    NodeKind GetKind() const override { return NodeKind::kLabel; }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<Label>(*this); }
    bool IsConstant() const override { return m_Target == Target::kConstant; }
    Units::UnitType GetUnitType() const override;
    Units::FullUnitType GetUnits() const override;
    Number Evaluate(EvalContext& ctx) const override;
    bool UsesVariable(const Variable* variable) const override;
    bool UsesIntrinsicOrPredefinedVariable() const override;

    // The name as written.
    const AString& GetName() const { return m_Name; }
    Target GetTarget() const { return m_Target; }
    Variable* GetVariable() const { return m_Variable; }
    int GetIntrinsicSlot() const { return m_Slot; }
    IDatasetServer* GetDatasetServer() const;
    int32_t GetDatasetID() const { return m_DatasetID; }

private:
    AString m_Name;
    Target m_Target;
    Variable* m_Variable = nullptr;
    std::shared_ptr<Variable> m_Keep;
    int m_Slot = -1;
    uint64_t m_ServerSerial = 0;
    int32_t m_DatasetID = -1;
};

// Function identifiers; the numbers are the indices of Value::GetFunctionName.
enum class FunctionId : int
{
    kNone = 0,
    kSin = 1,
    kCos = 2,
    kTan = 3,
    kAsin = 4,
    kAcos = 5,
    kAtan = 6,
    kAtan2 = 7,
    kSinh = 8,
    kCosh = 9,
    kTanh = 10,
    kDB = 11,
    kAsinh = 12,
    kAcosh = 13,
    kAtanh = 14,
    kExp = 15,
    kLn = 16,
    kIm = 17,
    kLog10 = 18,
    kSqrt = 19,
    kAbs = 72,
    kPow = 21,
    kMag = 22,
    kMod = 23,
    kSgn = 24,
    kNint = 25,
    kRe = 26,
    kInt = 27,
    kFloor = 28,
    kCeil = 29,
    kEven = 30,
    kOdd = 31,
    kMin = 32,
    kMax = 33,
    kAvg = 34,
    kIf = 35,
    kAng = 36,
    kAngDeg = 37,
    kAngRad = 38,
    kArg = 39,
    kConjg = 40,
    kCmplx = 41,
    kPolar = 42,
    kRect = 43,
    kDB10 = 44,
    kDB20 = 45,
    kPwl = 46,
    kPwlx = 47,
    kPwly = 48,
    kLog20 = 49,
    kRem = 50,
    kMin2 = 51,
    kMax2 = 52,
    kDBm = 53,
    kDBW = 54,
    kJ0 = 55,
    kJ1 = 56,
    kJn = 57,
    kY0 = 58,
    kY1 = 59,
    kYn = 60,
    kCangDeg = 61,
    kCangRad = 62,
    kLast = 72
};

// A function call.
class Function : public Node
{
public:
    Function(FunctionId id, AString nameAsWritten, std::vector<std::unique_ptr<ValueBase>> args);
    Function(const Function& other);
    NodeKind GetKind() const override { return NodeKind::kFunction; }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<Function>(*this); }
    bool IsConstant() const override;
    Units::UnitType GetUnitType() const override;
    Number Evaluate(EvalContext& ctx) const override;
    size_t GetChildCount() const override { return m_Args.size(); }
    const ValueBase* GetChild(size_t i) const override
    {
        return i < m_Args.size() ? m_Args[i].get() : nullptr;
    }

    FunctionId GetFunctionId() const { return m_Id; }
    // Canonical name of the function ("sin", "PWLX").
    AString GetName() const;
    // The name as written in the text.
    const AString& GetNameAsWritten() const { return m_NameAsWritten; }
    const std::vector<std::unique_ptr<ValueBase>>& GetArguments() const { return m_Args; }

private:
    Number Compute(EvalContext& ctx) const;
    FunctionId m_Id;
    AString m_NameAsWritten;
    std::vector<std::unique_ptr<ValueBase>> m_Args;
};

enum class Operator
{
    kNeg,
    kPlus,
    kNot,
    kAdd,
    kSub,
    kMul,
    kDiv,
    kMod,
    kPow,
    kLess,
    kLessEqual,
    kGreater,
    kGreaterEqual,
    kEqual,
    kNotEqual,
    kAnd,
    kOr,
    kUnitScale // "(expr)unit"
};

// Symbol of an operator ("+", "<=", "&&"); empty for kUnitScale.
const char* OperatorSymbol(Operator op);
// Binding strength: || 1, && 2, == != 3, < <= > >= 4, + - 5, * / % 6, unary 7, ^ 8, unit scale 9.
int OperatorPrecedence(Operator op);
bool IsUnaryOperator(Operator op);

// An operator applied to one or two operands.
class Expression : public Node
{
public:
    Expression(Operator op, std::unique_ptr<ValueBase> a, std::unique_ptr<ValueBase> b = nullptr,
               Units::FullUnitType unit = Units::kNoUnits);
    Expression(const Expression& other);
    NodeKind GetKind() const override { return NodeKind::kExpression; }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<Expression>(*this); }
    bool IsConstant() const override;
    Units::UnitType GetUnitType() const override;
    Units::FullUnitType GetUnits() const override
    {
        return m_Op == Operator::kUnitScale ? m_Unit : Units::kNoUnits;
    }
    Number Evaluate(EvalContext& ctx) const override;
    size_t GetChildCount() const override { return m_B ? 2 : 1; }
    const ValueBase* GetChild(size_t i) const override
    {
        return i == 0 ? m_A.get() : (i == 1 ? m_B.get() : nullptr);
    }

    Operator GetOperator() const { return m_Op; }
    const ValueBase* GetLeft() const { return m_A.get(); }
    const ValueBase* GetRight() const { return m_B.get(); }
    // Unit of a kUnitScale expression.
    Units::FullUnitType GetScaleUnit() const { return m_Unit; }

private:
    Number Compute(EvalContext& ctx) const;
    Operator m_Op;
    std::unique_ptr<ValueBase> m_A;
    std::unique_ptr<ValueBase> m_B;
    Units::FullUnitType m_Unit;
};

// Result of parsing a text.
struct ParseResult
{
    std::unique_ptr<ValueBase> root;
    int height = 0;
    AString error; // empty on success
    bool ok() const { return root != nullptr; }
};

// Parses a text into a tree, resolving names in the name space in force.
ParseResult ParseExpression(const AString& text);

} // namespace val

namespace val::detail
{
class ValueProgram;
}

// A value: expression text, unit and tree.
class Value : public ValueBase
{
public:
    // An empty value (no text, number 0, not valid) in the given unit.
    Value();
    explicit Value(Units::FullUnitType units);
    // A constant from an SI number shown in `units` ("1GHz" for 1e9 in GHz).
    Value(double siValue, Units::FullUnitType units);
    Value(std::complex<double> siValue, Units::FullUnitType units);
    // A value set from a text; check IsValid for the outcome.
    Value(const AString& text, Units::FullUnitType defaultUnits);
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;
    ~Value() override = default;

    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<Value>(*this); }

    // Sets the value from a text; a bare number (or a result without a unit of its own) is read in
    // `defaultUnits`. False, and the value unchanged, when the text does not parse or names an
    // unknown variable, function, unit or dataset (see GetLastParseError).
    bool SetValueText(const AString& text, Units::FullUnitType defaultUnits);
    // Same, with the value's current unit as default.
    bool SetValueText(const AString& text);
    // A text value holding `text` as it is (no quotes needed).
    void SetStringValueText(const AString& text);
    // An integer value (parameter type val::kIntParam).
    void SetIntValue(long long value);
    // A constant SI number, keeping the unit.
    Value& operator=(double siValue);
    void SetValue(double siValue) { *this = siValue; }
    void SetComplexValue(std::complex<double> siValue);
    // Changes the display unit; the text of a value made from a number follows it.
    void SetUnits(Units::FullUnitType units) { m_Units = units; }

    // The text as set; for a value made from a number, the number in its unit formatted with the
    // default double format, followed by the unit ("15deg", "1GHz", "22cel"; see SetMustWriteUnits).
    AString GetValueText() const;
    // The text without its explicit unit: the number of a constant ("5" for "5mm"), the whole text
    // of an expression.
    AString GetValueTextWithoutUnits() const;
    // The unit written with a constant ("5mm" gives mm), or for a bare number or an expression the
    // unit it was set with (kNoUnits when it was set without one).
    Units::FullUnitType GetExplicitUnits() const;
    // The display unit: the unit the value was set or built with, else the unit written in the text
    // (the first unit of an expression, or the unit of the first variable with one).
    Units::FullUnitType GetUnits() const override { return m_Units; }
    Units::UnitType GetUnitType() const override;

    double GetValue() const override;
    std::complex<double> GetComplexValue() const override;
    // An integer value's integer; otherwise the SI number truncated toward zero.
    long long GetIntValue() const;
    AString GetStringValue() const override;
    val::ParameterType GetParameterType() const override;
    bool IsConstant() const override;
    // Parsed and evaluates without error in the context in force (no message is posted).
    bool IsValid() const;
    bool IsEmpty() const { return !m_Root && !m_FromNumber; }
    explicit operator double() const { return GetValue(); }

    // The tree of a value set from a text (the root node); null for values made from numbers and
    // for empty values.
    const ValueBase* GetValueBase() const { return m_Root.get(); }
    // The unit in which a result without a unit kind is read (see SetValueText); kNoUnits when the
    // value's result is taken as it is.
    Units::FullUnitType GetScaleUnits() const { return m_ScaleByUnits ? m_ExplicitUnits : Units::kNoUnits; }
    // Height of the value's tree (0 for values without one).
    int GetTreeHeight() const { return m_Height; }
    // Message of the last failed SetValueText on this value.
    const AString& GetLastParseError() const { return m_ParseError; }
    // Evaluation with the failure reported to the caller instead of posted.
    val::Number EvaluateNumber(val::EvalContext& ctx) const;

    bool UsesVariable(const Variable* variable) const override;
    bool UsesIntrinsicOrPredefinedVariable() const override;
    void GetReferencedVariables(std::vector<Variable*>& out, bool recursive = false) const override;
    void GetReferencedDatasets(DatasetReferenceMap& out, bool recursive = true) const override;
    val::Number Evaluate(val::EvalContext& ctx) const override { return EvaluateNumber(ctx); }

    // A value made from a text, or null when the text does not parse or names something unknown.
    static std::unique_ptr<Value> CreateValueBase(const AString& text, Units::FullUnitType defaultUnits);

    // Intrinsic, predefined and constant variables (process-wide, never null for known names).
    static Variable* GetIntrinsicVariable(const AString& name);
    static std::vector<Variable*> GetIntrinsicVariables();
    static Variable* GetPredefinedVariable(const AString& name);
    static std::vector<Variable*> GetPredefinedVariables();
    static Variable* GetConstantVariable(const AString& name);
    static std::vector<Variable*> GetConstants();
    // A name resolved in the name space in force, then among intrinsic, predefined and constant
    // variables; null when unknown.
    static Variable* ResolveVariable(const AString& name);
    // Fast access to intrinsic values: the slot of a name (-1 when not intrinsic) and its SI value.
    static int GetIntrinsicSlot(const AString& name);
    static void SetIntrinsicValue(int slot, double siValue);
    static double GetIntrinsicValue(int slot);

    // Name of a function by its index in the function table (val::FunctionId); empty when out of range.
    static AString GetFunctionName(int index);

    // Disables (or enables again) the posting of evaluation errors on this thread; returns the
    // previous setting.
    static bool DisablePostingErrorMessages(bool disable);
    static bool IsPostingErrorMessagesDisabled();
    // Receiver of evaluation error texts (value text, reason); by default they go to the engine's
    // message manager. Returns the previous receiver; an empty function restores the default.
    using ErrorReceiver = std::function<void(const AString& valueText, const AString& reason)>;
    static ErrorReceiver SetErrorReceiver(ErrorReceiver receiver);

    static void InitializeValues(void* application = nullptr);

protected:
    // Rejects texts whose parameter type is not allowed (FloatValue: real only).
    virtual bool AcceptsParameterType(val::ParameterType type) const;

private:
    void PostError(const AString& reason) const;
    Units::UnitType RootUnitType() const;

    AString m_Text;
    Units::FullUnitType m_Units = Units::kNoUnits;
    Units::FullUnitType m_ExplicitUnits = Units::kNoUnits;
    std::shared_ptr<const ValueBase> m_Root;
    // The tree flattened for evaluation (null when it would not pay); shares the tree.
    std::shared_ptr<const val::detail::ValueProgram> m_Program;
    // Constant made from a number (no text): text generated on demand.
    bool m_FromNumber = false;
    val::Number m_Number;
    // Integer or text values made by SetIntValue / SetStringValueText.
    val::ParameterType m_ForcedType = val::kUndefinedParam;
    // The result is read in m_Units (its tree has no unit kind).
    bool m_ScaleByUnits = false;
    // Text of the form "number[unit]" (optionally signed).
    bool m_IsNumberText = false;
    int m_Height = 0;
    AString m_NumberText;
    AString m_ParseError;
};

// A real value (a number with its display unit).
class FloatValue : public Value
{
public:
    FloatValue() = default;
    explicit FloatValue(Units::FullUnitType units) : Value(units) {}
    FloatValue(double siValue, Units::FullUnitType units) : Value(siValue, units) {}
    // Check IsValid for the outcome of reading the text.
    FloatValue(const AString& text, Units::FullUnitType defaultUnits) : Value(defaultUnits)
    {
        SetValueText(text, defaultUnits);
    }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<FloatValue>(*this); }

    // The SI number with a new display unit.
    void Reset(double siValue, Units::FullUnitType units);
    FloatValue& operator=(double siValue)
    {
        Value::operator=(siValue);
        return *this;
    }

protected:
    bool AcceptsParameterType(val::ParameterType type) const override;
};

// A complex value.
class ComplexValue : public Value
{
public:
    ComplexValue() = default;
    explicit ComplexValue(Units::FullUnitType units) : Value(units) {}
    ComplexValue(std::complex<double> siValue, Units::FullUnitType units) : Value(siValue, units) {}
    ComplexValue(double re, double im, Units::FullUnitType units) : Value(std::complex<double>(re, im), units)
    {
    }
    std::unique_ptr<ValueBase> Clone() const override { return std::make_unique<ComplexValue>(*this); }

    void Reset(double re, double im, Units::FullUnitType units);

protected:
    bool AcceptsParameterType(val::ParameterType type) const override;
};

// Disables the posting of value evaluation errors on this thread for a scope.
class ValueErrorPostingDisabler
{
public:
    ValueErrorPostingDisabler() : m_Previous(Value::DisablePostingErrorMessages(true)) {}
    ~ValueErrorPostingDisabler() { Value::DisablePostingErrorMessages(m_Previous); }
    ValueErrorPostingDisabler(const ValueErrorPostingDisabler&) = delete;
    ValueErrorPostingDisabler& operator=(const ValueErrorPostingDisabler&) = delete;

private:
    bool m_Previous;
};
