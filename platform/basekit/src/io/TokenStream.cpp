#include "basekit/io/TokenStream.h"

#include "BlockParser.h"

#include "basekit/io/CBlock.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace io
{

constinit const CDelimiter_grammar GDefaultDelimiterGrammar{};

namespace
{

// ASCII case-insensitive equality (the one rule of AString's no-case containers).
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return AStringEqualNoCase{}(a, b);
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x110000)
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
        out += "\xEF\xBF\xBD"; // replacement character
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Grammars

void CBase_grammar::CommentCharSet(const AString& chars)
{
    for (auto& cls : m_Class)
    {
        if (cls == kComment)
            cls = kPlain;
    }
    for (char c : chars)
        SetClass(c, kComment);
}

void CDelimiter_grammar::AddDelimiters(const AString& chars)
{
    for (char c : chars)
        AddDelimiter(c);
}

void CDelimiter_grammar::RemoveDelimiter(char c)
{
    if (IsDelimiter(c))
        SetClass(c, kPlain);
}

// ---------------------------------------------------------------------------------------------
// Output

CAbstract_ostream::CAbstract_ostream(const CBase_grammar& grammar) : m_Grammar(grammar) {}

CAbstract_ostream::~CAbstract_ostream() = default;

void CAbstract_ostream::BeginValue()
{
    if (m_Delimiting && m_NeedSeparator)
        m_Buffer += m_Grammar.GetSeparator();
}

CAbstract_ostream& CAbstract_ostream::WriteText(std::string_view text)
{
    if (text.empty())
        return *this;
    BeginValue();
    m_Buffer.append(text);
    if (text.back() == '\n')
    {
        m_NeedSeparator = false;
        m_AtLineStart = true;
        if (m_Buffer.size() >= m_FlushAt)
            Drain();
    }
    else
        EndValue();
    return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(const wchar_t* text)
{
    std::string utf8;
    for (const wchar_t* p = text; p && *p; ++p)
    {
        char32_t c = static_cast<char32_t>(*p);
        if constexpr (sizeof(wchar_t) == 2)
        {
            // UTF-16 surrogate pairs.
            if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(p[1]) - 0xDC00);
                ++p;
            }
        }
        AppendUtf8(utf8, c);
    }
    return WriteText(utf8);
}

CAbstract_ostream& CAbstract_ostream::operator<<(bool v)
{
    return WriteText(v ? "true" : "false");
}

CAbstract_ostream& CAbstract_ostream::WriteQuoted(std::string_view text)
{
    BeginValue();
    AppendQuoted(m_Buffer, text);
    EndValue();
    return *this;
}

CAbstract_ostream& CAbstract_ostream::WriteInt(long long v)
{
    BeginValue();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    m_Buffer.append(buf, static_cast<size_t>(res.ptr - buf));
    EndValue();
    return *this;
}

CAbstract_ostream& CAbstract_ostream::WriteUInt(unsigned long long v)
{
    BeginValue();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    m_Buffer.append(buf, static_cast<size_t>(res.ptr - buf));
    EndValue();
    return *this;
}

CAbstract_ostream& CAbstract_ostream::WriteDouble(double v)
{
    BeginValue();
    AppendDouble(m_Buffer, v, m_Double);
    EndValue();
    return *this;
}

CAbstract_ostream& CAbstract_ostream::WriteRaw(std::string_view bytes)
{
    m_Buffer.append(bytes);
    if (!bytes.empty())
    {
        m_AtLineStart = bytes.back() == '\n';
        if (m_AtLineStart)
            m_NeedSeparator = false;
    }
    if (m_Buffer.size() >= m_FlushAt)
        Drain();
    return *this;
}

CAbstract_ostream& CAbstract_ostream::WriteBlock(const CBlock& block)
{
    return WriteOnOwnLines([&](std::string& out) { WriteBlockText(out, block, 0, m_Double); });
}

CAbstract_ostream& CAbstract_ostream::WriteItem(const CBlock_item& item)
{
    return WriteOnOwnLines([&](std::string& out) { WriteItemText(out, item, 0, m_Double); });
}

CAbstract_ostream& CAbstract_ostream::operator<<(const CBlock& block)
{
    return WriteBlock(block);
}

CAbstract_ostream& CAbstract_ostream::operator<<(const CStreamio_object& object)
{
    if (!object.write(*this))
        m_Fail = true;
    return *this;
}

CAbstract_ostream& CAbstract_ostream::NewLine()
{
    m_Buffer += '\n';
    m_NeedSeparator = false;
    m_AtLineStart = true;
    if (m_Buffer.size() >= m_FlushAt)
        Drain();
    return *this;
}

CToken_ostring::CToken_ostring(size_t size, const CBase_grammar& grammar) : CAbstract_ostream(grammar)
{
    m_Buffer.reserve(size);
}

AString CToken_ostring::TakeString()
{
    AString s(std::move(m_Buffer));
    m_Buffer.clear();
    return s;
}

CToken_ostream::CToken_ostream(const CBase_grammar& grammar) : CAbstract_ostream(grammar) {}

CToken_ostream::CToken_ostream(const AString& path, int mode, const CBase_grammar& grammar)
    : CAbstract_ostream(grammar)
{
    Open(path, mode);
}

CToken_ostream::~CToken_ostream()
{
    Close();
}

bool CToken_ostream::Open(const AString& path, int mode)
{
    Close();
    m_Buffer.clear();
    m_File = std::fopen(path.c_str(), (mode & 0x08) ? "ab" : "wb");
    m_Fail = m_File == nullptr;
    m_FlushAt = size_t{1} << 20;
    return m_File != nullptr;
}

void CToken_ostream::Drain()
{
    if (m_Buffer.empty())
        return;
    if (!m_File || std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_File) != m_Buffer.size())
        m_Fail = true;
    m_Buffer.clear();
}

void CToken_ostream::Flush()
{
    Drain();
    if (m_File && std::fflush(m_File) != 0)
        m_Fail = true;
}

bool CToken_ostream::Close()
{
    if (!m_File)
        return !m_Fail;
    Drain();
    if (std::fclose(m_File) != 0)
        m_Fail = true;
    m_File = nullptr;
    return !m_Fail;
}

// ---------------------------------------------------------------------------------------------
// Input

CAbstract_istream::CAbstract_istream(const CBase_grammar& grammar)
    : m_Grammar(grammar), m_MaxDepth(CBlockParseLimits{}.maxDepth),
      m_MaxStringLength(CBlockParseLimits{}.maxStringLength)
{
}

CAbstract_istream::~CAbstract_istream() = default;

void CAbstract_istream::SetText(std::string&& text)
{
    m_Text = std::move(text);
    m_Pos = 0;
    m_Fail = false;
    m_LinePos = 0;
    m_LineAtPos = 1;
}

void CAbstract_istream::SetParseLimits(int maxDepth, size_t maxStringLength)
{
    m_MaxDepth = maxDepth;
    m_MaxStringLength = maxStringLength;
}

void CAbstract_istream::Fail(const std::string& why)
{
    m_Fail = true;
    m_LastError = AString("line " + std::to_string(GetLineNumber()) + ": " + why);
}

int CAbstract_istream::GetLineNumber() const
{
    const size_t pos = std::min(m_Pos, m_Text.size());
    if (pos < m_LinePos)
    {
        m_LinePos = 0;
        m_LineAtPos = 1;
    }
    m_LineAtPos += static_cast<int>(std::count(m_Text.begin() + static_cast<std::ptrdiff_t>(m_LinePos),
                                               m_Text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    m_LinePos = pos;
    return m_LineAtPos;
}

size_t CAbstract_istream::SkipFrom(size_t pos, bool lineEnds) const
{
    const size_t n = m_Text.size();
    while (pos < n)
    {
        const char c = m_Text[pos];
        if (c == '\n')
        {
            if (!lineEnds)
                return pos;
            ++pos;
        }
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
            ++pos;
        else if (m_Grammar.IsComment(c))
        {
            const size_t nl = m_Text.find('\n', pos);
            pos = nl == std::string::npos ? n : nl;
        }
        else
            return pos;
    }
    return n;
}

CAbstract_istream::TokenKind CAbstract_istream::ScanToken(size_t pos, size_t& end) const
{
    const size_t n = m_Text.size();
    if (pos >= n)
    {
        end = n;
        return kNone;
    }
    const char c = m_Text[pos];
    if (m_Grammar.IsDelimiter(c))
    {
        end = pos + 1;
        return kSymbol;
    }
    if (m_Grammar.IsQuote(c))
    {
        size_t p = pos + 1;
        while (p < n && m_Text[p] != c)
            p += (m_Text[p] == '\\' && p + 1 < n) ? 2 : 1;
        end = p < n ? p + 1 : n + 1; // n + 1 marks an unterminated quote
        return kQuoted;
    }
    size_t p = pos;
    while (p < n)
    {
        const char d = m_Text[p];
        if (d == ' ' || d == '\t' || d == '\n' || d == '\r' || d == '\f' || d == '\v' ||
            m_Grammar.IsDelimiter(d) || m_Grammar.IsComment(d))
            break;
        ++p;
    }
    end = p;
    return kWord;
}

bool CAbstract_istream::NextToken(std::string& out, TokenKind* kindOut)
{
    const size_t pos = SkipFrom(m_Pos, true);
    size_t end = 0;
    const TokenKind kind = ScanToken(pos, end);
    if (kindOut)
        *kindOut = kind;
    if (kind == kNone)
    {
        m_Pos = pos;
        return false;
    }
    if (kind == kQuoted)
    {
        if (end > m_Text.size())
        {
            m_Pos = pos;
            Fail("unterminated quoted text");
            return false;
        }
        const char q = m_Text[pos];
        out.clear();
        for (size_t p = pos + 1; p + 1 < end; ++p)
        {
            const char c = m_Text[p];
            if (c == '\\' && p + 2 < end && (m_Text[p + 1] == q || m_Text[p + 1] == '\\'))
            {
                out += m_Text[p + 1];
                ++p;
            }
            else
                out += c;
        }
    }
    else
        out.assign(m_Text, pos, end - pos);
    m_Pos = end;
    return true;
}

CAbstract_istream& CAbstract_istream::operator>>(std::string& token)
{
    if (m_Fail)
        return *this;
    std::string t;
    if (NextToken(t))
        token = std::move(t);
    else if (!m_Fail)
        Fail("expected a token, found the end of the text");
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(AString& token)
{
    return *this >> static_cast<std::string&>(token);
}

CAbstract_istream& CAbstract_istream::operator>>(char& symbol)
{
    if (m_Fail)
        return *this;
    const size_t pos = SkipFrom(m_Pos, true);
    if (pos >= m_Text.size())
    {
        m_Pos = pos;
        Fail("expected a character, found the end of the text");
        return *this;
    }
    symbol = m_Text[pos];
    m_Pos = pos + 1;
    return *this;
}

// GCC 12 at -O3 reports a -Wrestrict overlap in the inlined concatenation of the error
// texts below that cannot happen (a known false positive of its string copies).
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
template <class T> CAbstract_istream& CAbstract_istream::ReadInteger(T& v)
{
    if (m_Fail)
        return *this;
    const size_t save = m_Pos;
    std::string tok;
    TokenKind kind = kNone;
    if (!NextToken(tok, &kind) || kind != kWord)
    {
        m_Pos = save;
        if (!m_Fail)
            Fail(kind == kNone ? "expected an integer, found the end of the text" : "expected an integer");
        return *this;
    }
    const char* b = tok.data();
    const char* e = b + tok.size();
    if (b != e && *b == '+')
        ++b;
    T value{};
    auto res = std::from_chars(b, e, value);
    if (b == e || res.ptr != e || res.ec != std::errc())
    {
        m_Pos = save;
        Fail("'" + tok.substr(0, 40) + "' is not an integer");
        return *this;
    }
    v = value;
    return *this;
}

template CAbstract_istream& CAbstract_istream::ReadInteger(short&);
template CAbstract_istream& CAbstract_istream::ReadInteger(unsigned short&);
template CAbstract_istream& CAbstract_istream::ReadInteger(int&);
template CAbstract_istream& CAbstract_istream::ReadInteger(unsigned&);
template CAbstract_istream& CAbstract_istream::ReadInteger(long&);
template CAbstract_istream& CAbstract_istream::ReadInteger(unsigned long&);
template CAbstract_istream& CAbstract_istream::ReadInteger(long long&);
template CAbstract_istream& CAbstract_istream::ReadInteger(unsigned long long&);

CAbstract_istream& CAbstract_istream::operator>>(double& v)
{
    if (m_Fail)
        return *this;
    const size_t save = m_Pos;
    std::string tok;
    TokenKind kind = kNone;
    double d = 0;
    if (!NextToken(tok, &kind) || kind != kWord || !ParseDouble(tok, d))
    {
        m_Pos = save;
        if (!m_Fail)
            Fail(kind == kNone ? "expected a number, found the end of the text"
                               : "'" + tok.substr(0, 40) + "' is not a number");
        return *this;
    }
    v = d;
    return *this;
}
#pragma GCC diagnostic pop

CAbstract_istream& CAbstract_istream::operator>>(float& v)
{
    double d = 0;
    *this >> d;
    if (!m_Fail)
        v = static_cast<float>(d);
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(bool& v)
{
    if (m_Fail)
        return *this;
    const size_t save = m_Pos;
    std::string tok;
    TokenKind kind = kNone;
    CScalar s;
    bool b = false;
    if (!NextToken(tok, &kind) || kind != kWord || !CScalar::ParseToken(tok, s) || s.IsDouble() ||
        !s.ToBool(b))
    {
        m_Pos = save;
        if (!m_Fail)
            Fail("expected true, false or an integer");
        return *this;
    }
    v = b;
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(const Text_manip& m)
{
    if (m_Fail)
        return *this;
    const size_t save = m_Pos;
    std::string tok;
    TokenKind kind = kNone;
    if (!NextToken(tok, &kind) || kind == kSymbol || !EqualNoCase(tok, m.m_Text))
    {
        m_Pos = save;
        if (!m_Fail)
            Fail("expected '" + m.m_Text + "'");
    }
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(const Symbol_manip& m)
{
    if (m_Fail)
        return *this;
    const size_t pos = SkipFrom(m_Pos, true);
    if (pos < m_Text.size() && m_Text[pos] == m.m_Symbol)
        m_Pos = pos + 1;
    else
        Fail(std::string("expected '") + m.m_Symbol + "'");
    return *this;
}

bool CAbstract_istream::ReadBlock(CBlock& block)
{
    if (m_Fail)
        return false;
    const AString expected = block.GetName();
    size_t pos = m_Pos;
    CBlockParseLimits limits;
    limits.maxDepth = m_MaxDepth;
    limits.maxStringLength = m_MaxStringLength;
    if (!detail::ParseBlockTextExpect(m_Text, pos, block, limits, expected))
    {
        m_Fail = true;
        m_LastError = block.GetErrors().empty() ? AString("unreadable block") : block.GetErrors().back();
        return false;
    }
    m_Pos = pos;
    return true;
}

CAbstract_istream& CAbstract_istream::operator>>(CBlock& block)
{
    ReadBlock(block);
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(CStreamio_object& object)
{
    if (m_Fail)
        return *this;
    if (!object.read(*this) && !m_Fail)
        Fail("the object could not be read");
    return *this;
}

bool CAbstract_istream::ReadItem(std::shared_ptr<CBlock_item>& item)
{
    if (m_Fail)
        return false;
    size_t pos = m_Pos;
    CBlockParseLimits limits;
    limits.maxDepth = m_MaxDepth;
    limits.maxStringLength = m_MaxStringLength;
    AString err;
    if (!ParseItemText(m_Text, pos, item, &err, limits))
    {
        m_Fail = true;
        m_LastError = err;
        return false;
    }
    m_Pos = pos;
    return true;
}

bool CAbstract_istream::AtEol()
{
    const size_t p = SkipFrom(m_Pos, false);
    return p >= m_Text.size() || m_Text[p] == '\n';
}

bool CAbstract_istream::AtEof()
{
    return SkipFrom(m_Pos, true) >= m_Text.size();
}

bool CAbstract_istream::AtSymbol(char symbol)
{
    const size_t p = SkipFrom(m_Pos, true);
    if (p >= m_Text.size())
        return false;
    return symbol ? m_Text[p] == symbol : m_Grammar.IsDelimiter(m_Text[p]);
}

bool CAbstract_istream::AtText()
{
    const size_t p = SkipFrom(m_Pos, true);
    size_t end = 0;
    const TokenKind kind = ScanToken(p, end);
    if (kind == kQuoted)
        return true;
    if (kind != kWord)
        return false;
    CScalar s;
    return !(CScalar::ParseToken(std::string_view(m_Text).substr(p, end - p), s) && s.IsNumber());
}

bool CAbstract_istream::AtNumber()
{
    const size_t p = SkipFrom(m_Pos, true);
    size_t end = 0;
    if (ScanToken(p, end) != kWord)
        return false;
    CScalar s;
    return CScalar::ParseToken(std::string_view(m_Text).substr(p, end - p), s) && s.IsNumber();
}

bool CAbstract_istream::AtBlock()
{
    const size_t p = SkipFrom(m_Pos, true);
    return m_Text.compare(p, 6, "$begin") == 0 &&
           (p + 6 >= m_Text.size() || std::strchr(" \t\r\n\f\v'", m_Text[p + 6]) != nullptr);
}

bool CAbstract_istream::EatToken()
{
    std::string tok;
    return NextToken(tok);
}

AString CAbstract_istream::PeekToken()
{
    const size_t save = m_Pos;
    const bool failed = m_Fail;
    const AString lastError = m_LastError;
    std::string tok;
    NextToken(tok);
    m_Pos = save;
    m_Fail = failed;
    m_LastError = lastError;
    return AString(std::move(tok));
}

bool CAbstract_istream::NewLine(AString* skipped)
{
    if (m_Pos >= m_Text.size())
        return false;
    const size_t nl = m_Text.find('\n', m_Pos);
    const size_t lineEnd = nl == std::string::npos ? m_Text.size() : nl;
    if (skipped)
    {
        size_t e = lineEnd;
        if (e > m_Pos && m_Text[e - 1] == '\r')
            --e;
        skipped->assign(m_Text, m_Pos, e - m_Pos);
    }
    m_Pos = nl == std::string::npos ? m_Text.size() : nl + 1;
    return true;
}

bool CAbstract_istream::Seek(size_t pos)
{
    m_Fail = false;
    if (pos > m_Text.size())
    {
        m_Pos = m_Text.size();
        return false;
    }
    m_Pos = pos;
    return true;
}

CToken_istring::CToken_istring(std::string_view text, const CBase_grammar& grammar)
    : CAbstract_istream(grammar)
{
    SetText(std::string(text));
}

CToken_istring::CToken_istring(std::string&& text, const CBase_grammar& grammar) : CAbstract_istream(grammar)
{
    SetText(std::move(text));
}

CToken_istream::CToken_istream(const CBase_grammar& grammar) : CAbstract_istream(grammar) {}

CToken_istream::CToken_istream(const AString& path, int mode, const CBase_grammar& grammar)
    : CAbstract_istream(grammar)
{
    Open(path, mode);
}

bool CToken_istream::Open(const AString& path, int /*mode*/)
{
    m_Open = false;
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    bool ok = f != nullptr;
    if (ok)
    {
        if (std::fseek(f, 0, SEEK_END) == 0)
        {
            const long size = std::ftell(f);
            if (size > 0)
                text.reserve(static_cast<size_t>(size));
            std::rewind(f);
        }
        char buf[1 << 16];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        ok = std::ferror(f) == 0;
        std::fclose(f);
    }
    SetText(ok ? std::move(text) : std::string());
    if (!ok)
    {
        Fail("cannot read the file '" + path + "'");
        return false;
    }
    m_Open = true;
    return true;
}

void CToken_istream::Close()
{
    SetText(std::string());
    m_Open = false;
}

} // namespace io
