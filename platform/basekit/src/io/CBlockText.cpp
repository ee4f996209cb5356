// Block text: the writer and the reader.
//
// The reader is a single forward pass over the text with an explicit stack of open blocks and
// function items (no recursion), so its time is linear in the input and its stack use is
// bounded whatever the input. Line numbers are only computed when an error is reported.

#include "BlockParser.h"

#include "basekit/io/CBlock.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace io
{

namespace
{

enum : uint8_t
{
    kSpaceChar = 1,
    kBareChar = 2,
    kIdentStart = 4,
    kIdentChar = 8,
};

constexpr std::array<uint8_t, 256> MakeCharTable()
{
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
    {
        uint8_t v = 0;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
            v |= kSpaceChar;
        const bool special =
            c == '\'' || c == '=' || c == '(' || c == ')' || c == '[' || c == ']' || c == ',' || c == ':';
        if ((c > ' ' && c != 0x7f && !special) || c >= 0x80)
            v |= kBareChar;
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (alpha)
            v |= kIdentStart | kIdentChar;
        if (c >= '0' && c <= '9')
            v |= kIdentChar;
        t[static_cast<size_t>(c)] = v;
    }
    return t;
}

constexpr std::array<uint8_t, 256> kCharTable = MakeCharTable();

inline bool IsSpace(char c)
{
    return kCharTable[static_cast<unsigned char>(c)] & kSpaceChar;
}
inline bool IsBare(char c)
{
    return kCharTable[static_cast<unsigned char>(c)] & kBareChar;
}

// Bare words longer than this are refused (no name or number needs more).
constexpr size_t kMaxBareWord = 4096;

// ASCII case-insensitive equality (the one rule of AString's no-case containers).
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return AStringEqualNoCase{}(a, b);
}

// A short printable rendering of a word for messages.
std::string Shown(std::string_view word)
{
    std::string s;
    const size_t n = std::min<size_t>(word.size(), 40);
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        s += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (word.size() > n)
        s += "...";
    return s;
}

void AppendName(std::string& out, std::string_view name)
{
    if (IsBareName(name))
        out.append(name);
    else
        AppendQuoted(out, name);
}

void AppendUnsigned(std::string& out, uint64_t v)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(res.ptr - buf));
}

// An item inside a function's argument list or on a block line (blocks excluded).
void WriteInline(std::string& out, const CBlock_item& item, DoubleFormat format)
{
    switch (item.Kind())
    {
    case ItemKind::kValue:
        if (!item.GetName().empty())
        {
            AppendName(out, item.GetName());
            out += '=';
        }
        WriteScalarText(out, item.AsValue()->GetValue(), format);
        break;
    case ItemKind::kFunc:
    {
        AppendName(out, item.GetName());
        out += '(';
        bool first = true;
        for (const CBlock_item& arg : *item.AsFunc())
        {
            if (arg.IsBlock())
                continue; // cannot stand in an argument list (Append refuses them)
            if (!first)
                out += ", ";
            first = false;
            WriteInline(out, arg, format);
        }
        out += ')';
        break;
    }
    case ItemKind::kVec:
    {
        const CBlock_vec& vec = *item.AsVec();
        AppendName(out, item.GetName());
        out += '[';
        AppendUnsigned(out, vec.Size());
        out += ':';
        bool first = true;
        for (const CScalar& v : vec.GetValues())
        {
            out += first ? " " : ", ";
            first = false;
            WriteScalarText(out, v, format);
        }
        out += ']';
        break;
    }
    case ItemKind::kBlock:
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writer

bool IsBareName(std::string_view name)
{
    if (name.empty() || !(kCharTable[static_cast<unsigned char>(name[0])] & kIdentStart))
        return false;
    for (char c : name)
    {
        if (!(kCharTable[static_cast<unsigned char>(c)] & kIdentChar))
            return false;
    }
    return true;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '\'';
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end)
    {
        const char* q = p;
        while (q != end && *q != '\'' && *q != '\\')
            ++q;
        out.append(p, q);
        if (q == end)
            break;
        out += '\\';
        out += *q;
        p = q + 1;
    }
    out += '\'';
}

void WriteScalarText(std::string& out, const CScalar& value, DoubleFormat format)
{
    switch (value.GetKind())
    {
    case CScalar::kBool:
        out += value.GetBool() ? "true" : "false";
        break;
    case CScalar::kInt:
    {
        char buf[24];
        auto res = std::to_chars(buf, buf + sizeof buf, value.GetInt());
        out.append(buf, static_cast<size_t>(res.ptr - buf));
        break;
    }
    case CScalar::kUInt:
        AppendUnsigned(out, value.GetUInt());
        break;
    case CScalar::kDouble:
        AppendDouble(out, value.GetDouble(), format);
        break;
    case CScalar::kString:
        AppendQuoted(out, value.GetString());
        break;
    }
}

void WriteBlockText(std::string& out, const CBlock& block, int depth, DoubleFormat format)
{
    const size_t indent = static_cast<size_t>(std::max(depth, 0));
    out.append(indent, '\t');
    out += "$begin ";
    AppendQuoted(out, block.GetName());
    out += '\n';
    for (const CBlock_item& item : block)
        WriteItemText(out, item, depth + 1, format);
    out.append(indent, '\t');
    out += "$end ";
    AppendQuoted(out, block.GetName());
    out += '\n';
}

void WriteItemText(std::string& out, const CBlock_item& item, int depth, DoubleFormat format)
{
    if (item.IsBlock())
    {
        WriteBlockText(out, *item.AsBlock(), depth, format);
        return;
    }
    out.append(static_cast<size_t>(std::max(depth, 0)), '\t');
    WriteInline(out, item, format);
    out += '\n';
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace detail
{

size_t LineOf(std::string_view text, size_t pos)
{
    pos = std::min(pos, text.size());
    return 1 + static_cast<size_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

namespace
{

class Parser
{
public:
    Parser(std::string_view text, size_t pos, const CBlockParseLimits& limits)
        : m_Text(text), m_Begin(text.data()), m_P(text.data() + std::min(pos, text.size())),
          m_End(text.data() + text.size()), m_Limits(limits)
    {
    }

    size_t Pos() const { return static_cast<size_t>(m_P - m_Begin); }
    const AString& Error() const { return m_Error; }

    bool ParseBlock(CBlock& out, std::string_view expectedName)
    {
        SkipSpace();
        if (AtEnd())
            return Fail(m_P, "expected $begin, found the end of the text");
        const char* at = m_P;
        const std::string_view word = PeekBare();
        if (word != "$begin")
            return word.empty() ? Unexpected(m_P) : Fail(at, "expected $begin, found '" + Shown(word) + "'");
        m_P += word.size();
        AString name;
        if (!ReadBlockName(at, "$begin", name))
            return false;
        if (!expectedName.empty() && !EqualNoCase(name, expectedName))
            return Fail(at, "expected block '" + Shown(expectedName) + "', found '" + Shown(name) + "'");
        out.SetName(name);
        std::vector<Frame> stack;
        stack.reserve(32);
        stack.push_back(Frame{&out, nullptr, at, false, false});
        return Run(stack, nullptr);
    }

    bool ParseItem(CBlockItemPtr& out)
    {
        CBlock root;
        std::vector<Frame> stack;
        stack.reserve(32);
        stack.push_back(Frame{&root, nullptr, m_P, false, false});
        if (!Run(stack, &root))
            return false;
        out = root.GetItems().front();
        return true;
    }

private:
    struct Frame
    {
        CBlock* block;     // an open block, or
        CBlock_func* func; // an open argument list
        const char* open;  // where it started
        bool expectArg;    // function: an argument (or ')') comes next
        bool needArg;      // function: after ',' (')' not allowed)
    };

    bool AtEnd() const { return m_P == m_End; }
    void SkipSpace()
    {
        while (m_P != m_End && IsSpace(*m_P))
            ++m_P;
    }
    std::string_view PeekBare() const
    {
        const char* q = m_P;
        while (q != m_End && IsBare(*q))
            ++q;
        return std::string_view(m_P, static_cast<size_t>(q - m_P));
    }

    bool Fail(const char* at, const std::string& message)
    {
        if (m_Error.empty())
        {
            const size_t line = LineOf(m_Text, static_cast<size_t>(at - m_Begin));
            // A fault on the line where a quoted text spanning lines closed most often means the
            // quote was left open where it began: point there.
            if (m_MultiLineQuote && at >= m_MultiLineQuoteEnd &&
                LineOf(m_Text, static_cast<size_t>(m_MultiLineQuoteEnd - m_Begin)) == line)
            {
                const size_t open = LineOf(m_Text, static_cast<size_t>(m_MultiLineQuote - m_Begin));
                m_Error = AString("line " + std::to_string(open) +
                                  ": a quote may be left open here (the quoted text runs to line " +
                                  std::to_string(line) + ", where: " + message + ")");
            }
            else
                m_Error = AString("line " + std::to_string(line) + ": " + message);
        }
        return false;
    }
    bool Unexpected(const char* at)
    {
        if (at == m_End)
            return Fail(at, "unexpected end of the text");
        const unsigned char c = static_cast<unsigned char>(*at);
        if (c > 0x20 && c < 0x7f)
            return Fail(at, std::string("unexpected '") + static_cast<char>(c) + "'");
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", c);
        return Fail(at, std::string("unexpected byte ") + hex);
    }
    std::string EndLine() const { return std::to_string(LineOf(m_Text, m_Text.size())); }

    // Quoted text at m_P (which is at the opening quote).
    bool ReadQuoted(AString& out)
    {
        const char* start = m_P;
        const char* p = m_P + 1;
        out.clear();
        for (;;)
        {
            const char* q = p;
            while (q != m_End && *q != '\'' && *q != '\\')
                ++q;
            if (out.size() + static_cast<size_t>(q - p) > m_Limits.maxStringLength)
                return Fail(start,
                            "quoted text longer than " + std::to_string(m_Limits.maxStringLength) + " bytes");
            out.append(p, q);
            if (q == m_End || (*q == '\\' && q + 1 == m_End))
                return Fail(start, "unterminated quoted text (the text ends at line " + EndLine() + ")");
            if (*q == '\'')
            {
                if (std::find(start, q, '\n') != q)
                {
                    m_MultiLineQuote = start;
                    m_MultiLineQuoteEnd = q;
                }
                m_P = q + 1;
                return true;
            }
            const char n = q[1];
            if (n == '\'' || n == '\\')
            {
                out += n;
                p = q + 2;
            }
            else
            {
                out += '\\';
                p = q + 1;
            }
        }
    }

    // Bare word at m_P; empty when m_P is not at a bare character.
    bool ReadBare(std::string_view& word)
    {
        word = PeekBare();
        if (word.size() > kMaxBareWord)
            return Fail(m_P, "word longer than " + std::to_string(kMaxBareWord) + " bytes");
        m_P += word.size();
        return true;
    }

    bool ReadBlockName(const char* at, const char* keyword, AString& name)
    {
        SkipSpace();
        if (AtEnd())
            return Fail(at, std::string("missing block name after ") + keyword);
        if (*m_P == '\'')
            return ReadQuoted(name);
        std::string_view word;
        if (!ReadBare(word))
            return false;
        if (word.empty())
            return Fail(m_P, std::string("missing block name after ") + keyword);
        name.assign(word);
        return true;
    }

    // Fast path for the common number forms at m_P: an integer of at most 18 digits, or a
    // decimal of at most 19 significant digits with a small exponent (exactly what ParseToken
    // would give for them). False leaves m_P unchanged for the general path.
    bool ScanNumber(CScalar& value)
    {
        const char* q = m_P;
        const bool negative = *q == '-';
        if (negative)
            ++q;
        uint64_t mantissa = 0;
        int digits = 0;
        int exp10 = 0;
        while (q != m_End && *q >= '0' && *q <= '9')
        {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
            ++digits;
            ++q;
        }
        bool integer = true;
        if (q != m_End && *q == '.')
        {
            integer = false;
            ++q;
            while (q != m_End && *q >= '0' && *q <= '9')
            {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
                ++digits;
                --exp10;
                ++q;
            }
        }
        if (digits == 0 || digits > 18)
            return false;
        if (q != m_End && (*q == 'e' || *q == 'E'))
        {
            integer = false;
            ++q;
            bool expNegative = false;
            if (q != m_End && (*q == '+' || *q == '-'))
                expNegative = *q++ == '-';
            int e = 0;
            int expDigits = 0;
            while (q != m_End && *q >= '0' && *q <= '9' && expDigits < 4)
            {
                e = e * 10 + (*q++ - '0');
                ++expDigits;
            }
            if (expDigits == 0)
                return false;
            exp10 += expNegative ? -e : e;
        }
        if (q != m_End && IsBare(*q))
            return false; // more word follows: not a plain number
        if (integer)
        {
            if (negative && mantissa == 0)
                value = CScalar(-0.0);
            else
                value = CScalar(negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa));
        }
        else
        {
            static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            if (mantissa > (uint64_t{1} << 53) || exp10 < -22 || exp10 > 22)
                return false;
            double d = static_cast<double>(mantissa);
            d = exp10 < 0 ? d / kPow10[-exp10] : d * kPow10[exp10];
            value = CScalar(negative ? -d : d);
        }
        m_P = q;
        return true;
    }

    // Where a value stands, for messages: "after 'key='" or "in vector 'name'".
    static std::string Context(bool inVector, std::string_view name)
    {
        return inVector ? "in vector '" + Shown(name) + "'" : "after '" + Shown(name) + "='";
    }

    // A scalar at m_P (after "key=" or in a vector).
    bool ReadScalar(CScalar& value, bool inVector, std::string_view name)
    {
        if (AtEnd())
            return Fail(m_P, "missing value " + Context(inVector, name) + " (the text ends)");
        if ((*m_P >= '0' && *m_P <= '9') || *m_P == '-' || *m_P == '.')
        {
            if (ScanNumber(value))
                return true;
        }
        if (*m_P == '\'')
        {
            AString text;
            if (!ReadQuoted(text))
                return false;
            value.SetString(std::move(text));
            return true;
        }
        const char* at = m_P;
        std::string_view word;
        if (!ReadBare(word))
            return false;
        if (word.empty())
            return IsSpace(*at) ? Fail(at, "missing value " + Context(inVector, name)) : Unexpected(at);
        if (!CScalar::ParseToken(word, value))
            return Fail(at, "unexpected word '" + Shown(word) + "' " + Context(inVector, name));
        return true;
    }

    bool ParseVec(CBlock_vec& vec, const char* at)
    {
        SkipSpace();
        std::string_view word;
        if (!ReadBare(word))
            return false;
        size_t count = 0;
        auto res = std::from_chars(word.data(), word.data() + word.size(), count);
        if (word.empty() || res.ptr != word.data() + word.size() || res.ec != std::errc())
            return AtEnd() ? Fail(at, "vector '" + Shown(vec.GetName()) + "' is not closed (the text ends)")
                           : Fail(m_P, "expected the value count " + Context(true, vec.GetName()));
        SkipSpace();
        if (AtEnd() || *m_P != ':')
            return Fail(m_P, "expected ':' after the value count " + Context(true, vec.GetName()));
        ++m_P;
        vec.Reserve(std::min(count, static_cast<size_t>(m_End - m_P) / 2 + 1));
        SkipSpace();
        if (!AtEnd() && *m_P == ']')
            ++m_P;
        else
        {
            for (;;)
            {
                if (AtEnd())
                    return Fail(at, "vector '" + Shown(vec.GetName()) +
                                        "' is not closed (the text ends at line " + EndLine() + ")");
                CScalar v;
                if (!ReadScalar(v, true, vec.GetName()))
                    return false;
                vec.Add(std::move(v));
                SkipSpace();
                if (AtEnd())
                    continue; // reported above
                if (*m_P == ',')
                {
                    ++m_P;
                    SkipSpace();
                    continue;
                }
                if (*m_P == ']')
                {
                    ++m_P;
                    break;
                }
                return Fail(m_P, "expected ',' or ']' " + Context(true, vec.GetName()));
            }
        }
        if (vec.Size() != count)
            return Fail(at, "vector '" + Shown(vec.GetName()) + "' announces " + std::to_string(count) +
                                " values but holds " + std::to_string(vec.Size()));
        return true;
    }

    // One item at m_P into block or func (exactly one of them is set).
    bool ParseItem(std::vector<Frame>& stack, CBlock* block, CBlock_func* func)
    {
        const char* at = m_P;
        if ((*m_P >= '0' && *m_P <= '9') || *m_P == '-' || *m_P == '.')
        {
            // Most often an unnamed number; a number followed by '=', '(' or '[' is a name.
            CScalar number;
            if (ScanNumber(number))
            {
                SkipSpace();
                if (AtEnd() || (*m_P != '=' && *m_P != '(' && *m_P != '['))
                {
                    if (block)
                        block->AddScalar(AString(), std::move(number));
                    else
                        func->AddScalar(AString(), std::move(number));
                    return true;
                }
                m_P = at;
            }
        }
        AString quotedHead;
        std::string_view bareHead;
        bool quoted = false;
        if (*m_P == '\'')
        {
            if (!ReadQuoted(quotedHead))
                return false;
            quoted = true;
        }
        else
        {
            if (!ReadBare(bareHead))
                return false;
            if (bareHead.empty())
                return Unexpected(at);
        }
        SkipSpace();
        const char next = AtEnd() ? '\0' : *m_P;
        auto name = [&]() { return quoted ? std::move(quotedHead) : AString(bareHead); };
        if (next == '=')
        {
            ++m_P;
            SkipSpace();
            CScalar value;
            AString key = name();
            if (!ReadScalar(value, false, key))
                return false;
            if (block)
                block->AddScalar(std::move(key), std::move(value));
            else
                func->AddScalar(std::move(key), std::move(value));
            return true;
        }
        if (next == '(')
        {
            if (stack.size() >= static_cast<size_t>(std::max(m_Limits.maxDepth, 1)))
                return Fail(at, "blocks and functions nest deeper than " + std::to_string(m_Limits.maxDepth) +
                                    " levels");
            ++m_P;
            CBlock_func& f = block ? block->AddFunc(name()) : func->AddFunc(name());
            stack.push_back(Frame{nullptr, &f, at, true, false});
            return true;
        }
        if (next == '[')
        {
            ++m_P;
            CBlock_vec& v = block ? block->AddVec(name()) : func->AddVec(name());
            return ParseVec(v, at);
        }
        // An unnamed value.
        CScalar value;
        if (quoted)
            value.SetString(std::move(quotedHead));
        else if (!CScalar::ParseToken(bareHead, value))
            return Fail(at, "unexpected word '" + Shown(bareHead) + "'");
        if (block)
            block->AddScalar(AString(), std::move(value));
        else
            func->AddScalar(AString(), std::move(value));
        return true;
    }

    bool Run(std::vector<Frame>& stack, CBlock* itemRoot)
    {
        while (!stack.empty())
        {
            if (itemRoot && stack.size() == 1 && !itemRoot->Empty())
                return true;
            SkipSpace();
            Frame& f = stack.back();
            if (f.block)
            {
                if (AtEnd())
                {
                    if (itemRoot && stack.size() == 1)
                        return Fail(m_P, "expected an item, found the end of the text");
                    return Fail(f.open, "block '" + Shown(f.block->GetName()) +
                                            "' has no $end (the text ends at line " + EndLine() + ")");
                }
                if (*m_P == '$')
                {
                    const char* at = m_P;
                    const std::string_view word = PeekBare();
                    if (word == "$begin")
                    {
                        m_P += word.size();
                        AString name;
                        if (!ReadBlockName(at, "$begin", name))
                            return false;
                        if (stack.size() >= static_cast<size_t>(std::max(m_Limits.maxDepth, 1)))
                            return Fail(at, "blocks and functions nest deeper than " +
                                                std::to_string(m_Limits.maxDepth) + " levels");
                        CBlock& sub = f.block->AddBlock(CBlock(std::move(name)));
                        stack.push_back(Frame{&sub, nullptr, at, false, false});
                        continue;
                    }
                    if (word == "$end")
                    {
                        m_P += word.size();
                        AString name;
                        if (!ReadBlockName(at, "$end", name))
                            return false;
                        if (itemRoot && stack.size() == 1)
                            return Fail(at, "$end '" + Shown(name) + "' without $begin");
                        if (name != f.block->GetName())
                            return Fail(at, "$end '" + Shown(name) + "' does not match $begin '" +
                                                Shown(f.block->GetName()) + "' of line " +
                                                std::to_string(
                                                    LineOf(m_Text, static_cast<size_t>(f.open - m_Begin))));
                        stack.pop_back();
                        continue;
                    }
                }
                if (!ParseItem(stack, f.block, nullptr))
                    return false;
                continue;
            }
            // An argument list.
            CBlock_func* func = f.func;
            if (AtEnd())
                return Fail(f.open, "arguments of '" + Shown(func->GetName()) +
                                        "' are not closed (the text ends at line " + EndLine() + ")");
            const char c = *m_P;
            if (!f.expectArg)
            {
                if (c == ',')
                {
                    ++m_P;
                    f.expectArg = true;
                    f.needArg = true;
                    continue;
                }
                if (c == ')')
                {
                    ++m_P;
                    stack.pop_back();
                    continue;
                }
                return Fail(m_P, "expected ',' or ')' in the arguments of '" + Shown(func->GetName()) + "'");
            }
            if (c == ')')
            {
                if (f.needArg)
                    return Fail(m_P, "missing argument after ',' in '" + Shown(func->GetName()) + "'");
                ++m_P;
                stack.pop_back();
                continue;
            }
            f.expectArg = false;
            if (!ParseItem(stack, nullptr, func))
                return false;
        }
        return true;
    }

    std::string_view m_Text;
    const char* m_Begin;
    const char* m_P;
    const char* m_End;
    const CBlockParseLimits& m_Limits;
    AString m_Error;
    // The last quoted text that spans lines: its opening and its closing quote.
    const char* m_MultiLineQuote = nullptr;
    const char* m_MultiLineQuoteEnd = nullptr;
};

} // namespace

bool ParseBlockTextExpect(std::string_view text, size_t& pos, CBlock& out, const CBlockParseLimits& limits,
                          std::string_view expectedName)
{
    out.Clear();
    Parser parser(text, pos, limits);
    if (!parser.ParseBlock(out, expectedName))
    {
        out.AddError(parser.Error());
        return false;
    }
    pos = parser.Pos();
    return true;
}

} // namespace detail

bool ParseBlockText(std::string_view text, size_t& pos, CBlock& out, const CBlockParseLimits& limits)
{
    return detail::ParseBlockTextExpect(text, pos, out, limits, {});
}

bool ParseItemText(std::string_view text, size_t& pos, CBlockItemPtr& out, AString* err,
                   const CBlockParseLimits& limits)
{
    detail::Parser parser(text, pos, limits);
    if (!parser.ParseItem(out))
    {
        if (err)
            *err = parser.Error();
        return false;
    }
    pos = parser.Pos();
    return true;
}

} // namespace io
