// Recursive-descent parser of value texts into trees of val nodes.
//
// Precedence, loosest first: || ; && ; == != ; < <= > >= ; + - ; * / % ; unary - + ! ; ^ (right
// associative; its exponent may itself carry a unary sign). The left-associative levels are
// parsed iteratively into flat chains (OperatorChain), so "1+1+...+1" is one level high whatever
// its length. The height of the tree is bounded by val::kMaxTreeDepth and the parser's recursion
// by a multiple of it, so hostile texts end in an error, never in a stack overflow; evaluation
// recursion follows the tree height.
//
// A sign directly on a number in an affine unit belongs to the number, parenthesised or not:
// "-5cel" and "-(5cel)" are both -5 degrees Celsius, 268.15 K (the parentheses around a single
// literal make no node of their own); the negated absolute temperature is "0-5cel", -278.15 K.

#include "basekit/io/DoubleFormat.h"
#include "basekit/value/DatasetManager.h"
#include "basekit/value/OperatorChain.h"
#include "basekit/value/Value.h"
#include "basekit/value/ValueDetail.h"
#include "basekit/value/Variable.h"
#include "basekit/value/VariableNameSpace.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace val
{
namespace
{

struct ParseError
{
    AString message;
};

// A character for a message: 'c', or its code when it is not printable.
AString CharText(char c)
{
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f)
        return AString("'") + AString(std::string(1, c)) + "'";
    static const char kHex[] = "0123456789ABCDEF";
    return AString("character 0x") + AString(std::string{kHex[u >> 4], kHex[u & 15]});
}

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class Parser
{
public:
    explicit Parser(std::string_view text) : m_Text(text) {}

    std::unique_ptr<ValueBase> ParseAll()
    {
        SkipSpace();
        if (AtEnd())
            Fail("The text is empty");
        auto root = ParseOr();
        SkipSpace();
        if (!AtEnd())
            Fail(AString("Unexpected ") + CharText(Peek()) + " at position " + Pos());
        return root;
    }

private:
    // ---- helpers ----
    [[noreturn]] void Fail(const AString& message) { throw ParseError{message}; }

    AString Pos() const { return AString(std::to_string(m_Pos + 1)); }
    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    char Peek(size_t ahead = 0) const { return m_Pos + ahead < m_Text.size() ? m_Text[m_Pos + ahead] : '\0'; }

    void SkipSpace()
    {
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(m_Text[m_Pos])))
            ++m_Pos;
    }

    bool Accept(const char* token)
    {
        SkipSpace();
        size_t n = std::char_traits<char>::length(token);
        if (m_Text.compare(m_Pos, n, token) == 0)
        {
            m_Pos += n;
            return true;
        }
        return false;
    }

    // Bounds the parser's own recursion: every parsing function holds one of these. One level of
    // a tree costs at most ten frames whatever its parentheses ("-(" ... ")" or "a-(" ... ")"),
    // so any tree within kMaxTreeDepth parses, and the stack stays within a few thousand frames.
    static constexpr int kMaxRecursion = 10 * kMaxTreeDepth + 64;
    struct DepthScope
    {
        explicit DepthScope(Parser& p) : parser(p)
        {
            if (++parser.m_Depth > kMaxRecursion)
                parser.Fail("The expression is nested too deeply");
        }
        ~DepthScope() { --parser.m_Depth; }
        Parser& parser;
    };

    // Folds a node whose operands are all constant (evaluation errors are left for run time).
    std::unique_ptr<ValueBase> Fold(std::unique_ptr<ValueBase> node)
    {
        auto* n = static_cast<Node*>(node.get());
        if (!n->IsFolded() && n->IsConstant())
        {
            EvalContext ctx;
            Number r = n->Evaluate(ctx);
            if (!ctx.failed)
                n->SetFolded(r);
        }
        return node;
    }

    // Tree height bookkeeping: every node is recorded with the height of its subtree.
    std::unique_ptr<ValueBase> Binary(Operator op, std::unique_ptr<ValueBase> a, int ha,
                                      std::unique_ptr<ValueBase> b, int hb, int& height)
    {
        height = std::max(ha, hb) + 1;
        if (height > kMaxTreeDepth)
            Fail("The expression is nested too deeply");
        return Fold(std::make_unique<Expression>(op, std::move(a), std::move(b)));
    }

    // ---- grammar ----
    using Rule = std::unique_ptr<ValueBase> (Parser::*)(int&);

    std::unique_ptr<ValueBase> ParseOr() { return ParseOrH(m_LastHeight); }

    std::unique_ptr<ValueBase> ParseOrH(int& height)
    {
        DepthScope depth(*this);
        return ParseChain(&Parser::ParseAnd, height,
                          [this](Operator& op)
                          {
                              op = Operator::kOr;
                              return Accept("||");
                          });
    }

    std::unique_ptr<ValueBase> ParseAnd(int& height)
    {
        DepthScope depth(*this);
        return ParseChain(&Parser::ParseEquality, height,
                          [this](Operator& op)
                          {
                              op = Operator::kAnd;
                              return Accept("&&");
                          });
    }

    std::unique_ptr<ValueBase> ParseEquality(int& height)
    {
        DepthScope depth(*this);
        return ParseChain(&Parser::ParseRelational, height,
                          [this](Operator& op)
                          {
                              if (Accept("=="))
                                  op = Operator::kEqual;
                              else if (Accept("!="))
                                  op = Operator::kNotEqual;
                              else
                                  return false;
                              return true;
                          });
    }

    std::unique_ptr<ValueBase> ParseRelational(int& height)
    {
        DepthScope depth(*this);
        return ParseChain(&Parser::ParseAdditive, height,
                          [this](Operator& op)
                          {
                              if (Accept("<="))
                                  op = Operator::kLessEqual;
                              else if (Accept(">="))
                                  op = Operator::kGreaterEqual;
                              else if (Accept("<"))
                                  op = Operator::kLess;
                              else if (Accept(">"))
                                  op = Operator::kGreater;
                              else
                                  return false;
                              return true;
                          });
    }

    std::unique_ptr<ValueBase> ParseAdditive(int& height)
    {
        DepthScope depth(*this);
        return ParseChain(&Parser::ParseMultiplicative, height,
                          [this](Operator& op)
                          {
                              if (Accept("+"))
                                  op = Operator::kAdd;
                              else if (Accept("-"))
                                  op = Operator::kSub;
                              else
                                  return false;
                              return true;
                          });
    }

    std::unique_ptr<ValueBase> ParseMultiplicative(int& height)
    {
        DepthScope depth(*this);
        return ParseChain(&Parser::ParseUnary, height,
                          [this](Operator& op)
                          {
                              SkipSpace();
                              if (Peek() == '*' && Peek(1) != '*')
                              {
                                  ++m_Pos;
                                  op = Operator::kMul;
                              }
                              else if (Accept("/"))
                                  op = Operator::kDiv;
                              else if (Accept("%"))
                                  op = Operator::kMod;
                              else
                                  return false;
                              return true;
                          });
    }

    // One level of left-associative operators, parsed iteratively: the operands of `operand`
    // joined by the operators that `next` accepts. A single operand is returned as it is, two
    // make an Expression, more a flat OperatorChain, one level above its highest operand.
    template <class Next> std::unique_ptr<ValueBase> ParseChain(Rule operand, int& height, Next next)
    {
        auto first = (this->*operand)(height);
        Operator op;
        if (!next(op))
            return first;
        std::vector<std::unique_ptr<ValueBase>> operands;
        std::vector<Operator> operators;
        operands.push_back(std::move(first));
        const int firstHeight = height;
        int secondHeight = 0;
        int highest = height;
        do
        {
            int h = 0;
            operands.push_back((this->*operand)(h));
            operators.push_back(op);
            if (operands.size() == 2)
                secondHeight = h;
            highest = std::max(highest, h);
        } while (next(op));
        if (operands.size() == 2)
            return Binary(operators[0], std::move(operands[0]), firstHeight, std::move(operands[1]),
                          secondHeight, height);
        height = highest + 1;
        if (height > kMaxTreeDepth)
            Fail("The expression is nested too deeply");
        return Fold(std::make_unique<OperatorChain>(std::move(operands), std::move(operators)));
    }

    std::unique_ptr<ValueBase> ParseUnary(int& height)
    {
        DepthScope depth(*this);
        SkipSpace();
        Operator op;
        if (Peek() == '-')
            op = Operator::kNeg;
        else if (Peek() == '+')
            op = Operator::kPlus;
        else if (Peek() == '!' && Peek(1) != '=')
            op = Operator::kNot;
        else
            return ParsePower(height);
        ++m_Pos;
        auto operand = ParseUnary(height);
        // A sign on a number in an affine unit belongs to the number: -5cel is 268.15 K.
        if (op == Operator::kNeg)
            if (auto* number = dynamic_cast<DoubleConst*>(operand.get()))
                if (const UnitDefinition* def = Units::GetUnitDef(number->GetUnits());
                    def && def->GetOffset() != 0.0)
                    return std::make_unique<DoubleConst>(-number->GetNumber(), number->GetUnits(),
                                                         AString("-") + number->GetNumberText(),
                                                         AString("-") + number->GetSourceText());
        if (++height > kMaxTreeDepth)
            Fail("The expression is nested too deeply");
        return Fold(std::make_unique<Expression>(op, std::move(operand)));
    }

    std::unique_ptr<ValueBase> ParsePower(int& height)
    {
        DepthScope depth(*this);
        auto base = ParsePrimary(height);
        SkipSpace();
        if (Peek() == '^' || (Peek() == '*' && Peek(1) == '*'))
        {
            m_Pos += Peek() == '^' ? 1 : 2;
            int he = 0;
            auto exponent = ParseUnary(he);
            return Binary(Operator::kPow, std::move(base), height, std::move(exponent), he, height);
        }
        return base;
    }

    std::unique_ptr<ValueBase> ParsePrimary(int& height)
    {
        DepthScope depth(*this);
        SkipSpace();
        height = 1;
        if (AtEnd())
            Fail("The text ends where a value is expected");
        char c = Peek();
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))))
            return ParseNumber();
        if (c == '"')
            return ParseText();
        if (c == '(')
        {
            ++m_Pos;
            auto inner = ParseOrH(height);
            if (!Accept(")"))
                Fail(AString("Missing ')' at position ") + Pos());
            // "(expr)unit": a unit directly after the parenthesis scales the expression.
            if (!AtEnd() && IsIdentStart(Peek()) && Peek() != '$')
            {
                size_t start = m_Pos;
                std::string word = ReadWord();
                const UnitDefinition* def = Units::GetUnitDef(AString(word));
                if (!def || def->GetFullUnitType() == Units::kNoUnits)
                {
                    m_Pos = start;
                    Fail(AString("Unknown unit '") + AString(word) + "'");
                }
                if (Units::GetDontAllowUnitsForExpressions())
                    Fail("Units are not allowed in expressions");
                if (++height > kMaxTreeDepth)
                    Fail("The expression is nested too deeply");
                return Fold(std::make_unique<Expression>(Operator::kUnitScale, std::move(inner), nullptr,
                                                         def->GetFullUnitType()));
            }
            return inner;
        }
        if (IsIdentStart(c))
            return ParseName(height);
        Fail(AString("Unexpected ") + CharText(c) + " at position " + Pos());
    }

    std::string ReadWord()
    {
        size_t start = m_Pos;
        if (!AtEnd() && (IsIdentStart(Peek())))
            ++m_Pos;
        while (!AtEnd() && IsIdentChar(Peek()))
            ++m_Pos;
        return std::string(m_Text.substr(start, m_Pos - start));
    }

    std::unique_ptr<ValueBase> ParseNumber()
    {
        size_t start = m_Pos;
        while (std::isdigit(static_cast<unsigned char>(Peek())))
            ++m_Pos;
        if (Peek() == '.')
        {
            ++m_Pos;
            while (std::isdigit(static_cast<unsigned char>(Peek())))
                ++m_Pos;
        }
        if (Peek() == 'e' || Peek() == 'E')
        {
            size_t k = 1;
            if (Peek(k) == '+' || Peek(k) == '-')
                ++k;
            if (std::isdigit(static_cast<unsigned char>(Peek(k))))
            {
                m_Pos += k;
                while (std::isdigit(static_cast<unsigned char>(Peek())))
                    ++m_Pos;
            }
        }
        std::string_view numText = m_Text.substr(start, m_Pos - start);
        double number = 0.0;
        if (!io::ParseDouble(numText, number))
            Fail(AString("Malformed number '") + AString(std::string(numText)) + "'");

        // An attached or spaced word after the number: i/j (imaginary) or a unit.
        size_t afterNumber = m_Pos;
        SkipSpace();
        bool spaced = m_Pos != afterNumber;
        if (!AtEnd() && IsIdentStart(Peek()) && Peek() != '$')
        {
            size_t wordStart = m_Pos;
            std::string word = ReadWord();
            if (word == "i" || word == "j" || word == "I" || word == "J")
            {
                if (spaced)
                {
                    m_Pos = afterNumber;
                    return std::make_unique<DoubleConst>(number, Units::kNoUnits,
                                                         AString(std::string(numText)),
                                                         AString(std::string(numText)));
                }
                return std::make_unique<ComplexConst>(
                    0.0, number, Units::kNoUnits, AString(std::string(m_Text.substr(start, m_Pos - start))));
            }
            const UnitDefinition* def = Units::GetUnitDef(AString(word));
            if (def && def->GetFullUnitType() != Units::kNoUnits)
            {
                m_UnitWritten = true;
                return std::make_unique<DoubleConst>(
                    number, def->GetFullUnitType(), AString(std::string(numText)),
                    AString(std::string(m_Text.substr(start, m_Pos - start))));
            }
            if (!spaced)
            {
                m_Pos = wordStart;
                Fail(AString("Unknown unit '") + AString(word) + "'");
            }
            m_Pos = afterNumber;
        }
        else
            m_Pos = afterNumber;
        return std::make_unique<DoubleConst>(number, Units::kNoUnits, AString(std::string(numText)),
                                             AString(std::string(numText)));
    }

    std::unique_ptr<ValueBase> ParseText()
    {
        size_t start = m_Pos;
        ++m_Pos;
        std::string content;
        for (;;)
        {
            if (AtEnd())
                Fail("Unterminated text (missing '\"')");
            char c = m_Text[m_Pos++];
            if (c == '"')
                break;
            if (c == '\\' && !AtEnd() && (Peek() == '"' || Peek() == '\\'))
                c = m_Text[m_Pos++];
            content.push_back(c);
        }
        return std::make_unique<TextConst>(AString(std::move(content)),
                                           AString(std::string(m_Text.substr(start, m_Pos - start))));
    }

    std::unique_ptr<ValueBase> ParseName(int& height)
    {
        std::string name = ReadWord();
        size_t afterName = m_Pos;
        SkipSpace();
        if (Peek() == '(')
            return ParseCall(name, height);
        m_Pos = afterName;
        return MakeVariableLabel(name);
    }

    std::unique_ptr<ValueBase> MakeVariableLabel(const std::string& name)
    {
        AString aname(name);
        Variable* raw = nullptr;
        std::shared_ptr<Variable> keep = VariableNameSpace::ResolveInCurrentShared(aname, &raw);
        if (!raw)
            Fail(AString("Unknown variable '") + aname + "'");
        Label::Target target = Label::Target::kVariable;
        int slot = -1;
        if (raw->GetKind() == Variable::kIntrinsicVariable)
        {
            target = Label::Target::kIntrinsic;
            slot = raw->GetIntrinsicSlot();
        }
        else if (raw->GetKind() == Variable::kConstantVariable)
            target = Label::Target::kConstant;
        return std::make_unique<Label>(aname, raw, std::move(keep), target, slot);
    }

    std::unique_ptr<ValueBase> ParseCall(const std::string& name, int& height)
    {
        const detail::FunctionInfo* info = detail::FindFunction(name);
        if (!info)
        {
            if (detail::IsReportOnlyFunction(name))
                Fail(AString("Function '") + AString(name) + "' is not supported here");
            Fail(AString("Unknown function '") + AString(name) + "'");
        }
        Accept("(");
        std::vector<std::unique_ptr<ValueBase>> args;
        int maxHeight = 0;
        SkipSpace();
        if (!Accept(")"))
        {
            for (;;)
            {
                if (args.size() >= 256)
                    Fail("Too many arguments");
                int h = 0;
                if (info->datasetFirst && args.empty())
                    args.push_back(ParseDatasetArgument(name));
                else
                    args.push_back(ParseOrH(h));
                maxHeight = std::max(maxHeight, h);
                if (Accept(","))
                    continue;
                if (Accept(")"))
                    break;
                Fail(AString("Missing ')' or ',' in call of '") + AString(name) + "' at position " + Pos());
            }
        }
        int count = static_cast<int>(args.size());
        if (count < info->minArgs || (info->maxArgs >= 0 && count > info->maxArgs))
            Fail(AString("Wrong number of arguments for '") + AString(info->name) + "'");
        height = maxHeight + 1;
        if (height > kMaxTreeDepth)
            Fail("The expression is nested too deeply");
        return Fold(std::make_unique<Function>(info->id, AString(name), std::move(args)));
    }

    std::unique_ptr<ValueBase> ParseDatasetArgument(const std::string& function)
    {
        SkipSpace();
        if (AtEnd() || !IsIdentStart(Peek()))
            Fail(AString("'") + AString(function) + "' needs a dataset name as its first argument");
        std::string name = ReadWord();
        auto [server, id] = VariableNameSpace::ResolveDatasetInCurrent(AString(name));
        if (!server)
            Fail(AString("Unknown dataset '") + AString(name) + "'");
        return std::make_unique<Label>(AString(name), server, id);
    }

    std::string_view m_Text;
    size_t m_Pos = 0;
    int m_Depth = 0;
    int m_LastHeight = 0;

public:
    int Height() const { return m_LastHeight; }
    bool m_UnitWritten = false;
};

bool IsPlainNumberTree(const ValueBase* root)
{
    const auto* node = dynamic_cast<const Node*>(root);
    if (!node)
        return false;
    if (node->GetKind() == NodeKind::kDouble)
        return true;
    if (node->GetKind() == NodeKind::kExpression)
    {
        const auto* e = static_cast<const Expression*>(node);
        if (e->GetOperator() == Operator::kNeg || e->GetOperator() == Operator::kPlus)
        {
            const auto* child = dynamic_cast<const Node*>(e->GetLeft());
            return child && child->GetKind() == NodeKind::kDouble;
        }
    }
    return false;
}

} // namespace

ParseResult ParseExpression(const AString& text)
{
    ParseResult result;
    if (text.size() > kMaxTextLength)
    {
        result.error =
            AString("The text is longer than ") + AString(std::to_string(kMaxTextLength)) + " characters";
        return result;
    }
    try
    {
        Parser parser{std::string_view(text)};
        auto root = parser.ParseAll();
        result.height = parser.Height();
        if (parser.m_UnitWritten && Units::GetDontAllowUnitsForExpressions() &&
            !IsPlainNumberTree(root.get()))
        {
            result.error = "Units are not allowed in expressions";
            return result;
        }
        result.root = std::move(root);
    }
    catch (const ParseError& e)
    {
        result.error = e.message;
    }
    return result;
}

} // namespace val
