#include "basekit/AString.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DoubleFormat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <ostream>

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

inline unsigned char Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
inline unsigned char Upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}
inline bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
inline bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// ---- UTF-8 ------------------------------------------------------------------------------

void AppendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    {
        c = kReplacement;
    }
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one code point at s[i], advancing i. Invalid, overlong or truncated sequences
// give U+FFFD and consume one byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& i)
{
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
    {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0)
    {
        len = 2;
        c = b0 & 0x1F;
        minimum = 0x80;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
        len = 3;
        c = b0 & 0x0F;
        minimum = 0x800;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        len = 4;
        c = b0 & 0x07;
        minimum = 0x10000;
    }
    else
    {
        ++i;
        return kReplacement;
    }
    if (i + len > s.size())
    {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < len; ++k)
    {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
        {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    {
        ++i;
        return kReplacement;
    }
    i += len;
    return c;
}

template <class CharT> void AppendUtf16Or32(std::string& out, const CharT* s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        char32_t c = static_cast<char32_t>(s[i]);
        if constexpr (sizeof(CharT) == 2)
        {
            c &= 0xFFFF;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n)
            {
                const char32_t lo = static_cast<char32_t>(s[i + 1]) & 0xFFFF;
                if (lo >= 0xDC00 && lo <= 0xDFFF)
                {
                    c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                    ++i;
                }
            }
        }
        AppendUtf8(out, c);
    }
}

template <class StringT> StringT DecodeTo(std::string_view s)
{
    StringT out;
    out.reserve(s.size());
    using CharT = typename StringT::value_type;
    for (std::size_t i = 0; i < s.size();)
    {
        const char32_t c = DecodeUtf8(s, i);
        if (sizeof(CharT) == 2 && c >= 0x10000)
        {
            const char32_t v = c - 0x10000;
            out.push_back(static_cast<CharT>(0xD800 + (v >> 10)));
            out.push_back(static_cast<CharT>(0xDC00 + (v & 0x3FF)));
        }
        else
        {
            out.push_back(static_cast<CharT>(c));
        }
    }
    return out;
}

std::string_view TrimView(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsSpace(static_cast<unsigned char>(s[b])))
    {
        ++b;
    }
    while (e > b && IsSpace(static_cast<unsigned char>(s[e - 1])))
    {
        --e;
    }
    return s.substr(b, e - b);
}

// ---- Numbers ----------------------------------------------------------------------------

// Length of the decimal number at the start of s (sign, digits, fraction, exponent), 0 when
// there is none. An exponent without digits is not part of the number.
std::size_t ScanDecimal(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    {
        ++i;
    }
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(static_cast<unsigned char>(s[i])))
    {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.')
    {
        ++i;
        while (i < s.size() && IsDigit(static_cast<unsigned char>(s[i])))
        {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
    {
        return 0;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
        {
            ++j;
        }
        if (j < s.size() && IsDigit(static_cast<unsigned char>(s[j])))
        {
            while (j < s.size() && IsDigit(static_cast<unsigned char>(s[j])))
            {
                ++j;
            }
            i = j;
        }
    }
    return i;
}

// Converts a text accepted by ScanDecimal. Out-of-range values give +-inf or (denormal) 0.
double ConvertDecimal(std::string_view s)
{
    double v = 0.0;
    const bool ok = io::ParseDouble(s, v);
    BK_ASSERT_MSG(ok, "ConvertDecimal: text not accepted by ScanDecimal");
    return v;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] != b[i] &&
            Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return true;
}

template <class T> bool ParseInteger(std::string_view text, T& value, int base)
{
    if (!(base == 0 || (base >= 2 && base <= 36)))
    {
        BK_ASSERT_MSG(false, "IsNumber: base must be 0 or 2..36");
        return false;
    }
    std::string_view s = TrimView(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
    {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const bool hexPrefix = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (base == 0)
    {
        if (hexPrefix)
        {
            base = 16;
            s.remove_prefix(2);
        }
        else if (s.size() > 1 && s[0] == '0')
        {
            base = 8;
        }
        else
        {
            base = 10;
        }
    }
    else if (base == 16 && hexPrefix)
    {
        s.remove_prefix(2);
    }
    if (s.empty())
    {
        return false;
    }
    unsigned long long magnitude = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
    {
        return false;
    }
    using Limits = std::numeric_limits<T>;
    if (negative)
    {
        const unsigned long long limit = static_cast<unsigned long long>(-(Limits::min() + 1)) + 1;
        if (magnitude > limit)
        {
            return false;
        }
        value = magnitude == limit ? Limits::min() : -static_cast<T>(magnitude);
    }
    else
    {
        if (magnitude > static_cast<unsigned long long>(Limits::max()))
        {
            return false;
        }
        value = static_cast<T>(magnitude);
    }
    return true;
}

// ---- Wildcards --------------------------------------------------------------------------

struct PatternItem
{
    enum Kind : unsigned char
    {
        kLiteral,
        kAny, // '?'
        kStar // '*'
    };
    Kind kind;
    unsigned char c;
};

// Iterative matcher: on a mismatch only the most recent star grows, which finds a match
// whenever one exists; earlier stars keep the shortest run.
bool WildcardMatch(std::string_view text, std::string_view pattern, bool noCase,
                   std::vector<AString>* captures)
{
    std::vector<PatternItem> items;
    items.reserve(pattern.size());
    int starCount = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(pattern[i]);
        if (c == '\\' && i + 1 < pattern.size())
        {
            items.push_back({PatternItem::kLiteral, static_cast<unsigned char>(pattern[++i])});
        }
        else if (c == '*')
        {
            items.push_back({PatternItem::kStar, 0});
            ++starCount;
        }
        else if (c == '?')
        {
            items.push_back({PatternItem::kAny, 0});
        }
        else
        {
            items.push_back({PatternItem::kLiteral, c});
        }
    }

    std::vector<std::size_t> capStart(starCount), capLen(starCount);
    std::size_t t = 0;
    std::size_t p = 0;
    int star = -1;         // index of the last star seen
    std::size_t starP = 0; // pattern position after that star
    std::size_t starT = 0; // text position where the star's run ends
    int starIndex = 0;     // next star's capture number
    int lastStarIndex = -1;
    while (t < text.size())
    {
        if (p < items.size() && items[p].kind == PatternItem::kStar)
        {
            capStart[starIndex] = t;
            capLen[starIndex] = 0;
            lastStarIndex = starIndex++;
            star = static_cast<int>(p);
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < items.size())
        {
            const unsigned char tc = static_cast<unsigned char>(text[t]);
            const PatternItem& it = items[p];
            const bool ok = it.kind == PatternItem::kAny || (noCase ? Lower(tc) == Lower(it.c) : tc == it.c);
            if (ok)
            {
                ++t;
                ++p;
                continue;
            }
        }
        if (star < 0)
        {
            if (captures)
            {
                captures->clear();
            }
            return false;
        }
        // Grow the last star by one and retry the rest after it.
        p = starP;
        t = ++starT;
        capLen[lastStarIndex] = starT - capStart[lastStarIndex];
        starIndex = lastStarIndex + 1;
    }
    while (p < items.size() && items[p].kind == PatternItem::kStar)
    {
        capStart[starIndex] = t;
        capLen[starIndex] = 0;
        ++starIndex;
        ++p;
    }
    if (p != items.size())
    {
        if (captures)
        {
            captures->clear();
        }
        return false;
    }
    if (captures)
    {
        captures->clear();
        captures->reserve(starCount);
        for (int k = 0; k < starCount; ++k)
        {
            captures->emplace_back(text.substr(capStart[k], capLen[k]));
        }
    }
    return true;
}

// ---- Formatting -------------------------------------------------------------------------

using bk_format::Arg;

constexpr int kMaxWidth = 100000;

struct Spec
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alt = false;
    int width = -1;
    int precision = -1;
    char conv = 0;
};

void AppendPrintf(std::string& out, const char* spec, ...) __attribute__((format(printf, 2, 3)));

void AppendPrintf(std::string& out, const char* spec, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, spec);
    va_list ap2;
    va_copy(ap2, ap);
    const int n = std::vsnprintf(buf, sizeof buf, spec, ap);
    va_end(ap);
    if (n < 0)
    {
        va_end(ap2);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof buf)
    {
        out.append(buf, static_cast<std::size_t>(n));
    }
    else
    {
        const std::size_t old = out.size();
        out.resize(old + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(&out[old], static_cast<std::size_t>(n) + 1, spec, ap2);
        out.resize(old + static_cast<std::size_t>(n));
    }
    va_end(ap2);
}

// Builds "%<flags>*.*<length><conv>" for snprintf.
void BuildSpec(char* buf, const Spec& s, const char* length, char conv, bool withPrecision)
{
    char* p = buf;
    *p++ = '%';
    if (s.left)
    {
        *p++ = '-';
    }
    if (s.plus)
    {
        *p++ = '+';
    }
    if (s.space)
    {
        *p++ = ' ';
    }
    if (s.zero)
    {
        *p++ = '0';
    }
    if (s.alt)
    {
        *p++ = '#';
    }
    *p++ = '*';
    if (withPrecision)
    {
        *p++ = '.';
        *p++ = '*';
    }
    while (*length)
    {
        *p++ = *length++;
    }
    *p++ = conv;
    *p = 0;
}

void Pad(std::string& out, std::string_view text, const Spec& s)
{
    const std::size_t w = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
    if (text.size() >= w)
    {
        out.append(text);
        return;
    }
    if (s.left)
    {
        out.append(text);
        out.append(w - text.size(), ' ');
    }
    else
    {
        out.append(w - text.size(), ' ');
        out.append(text);
    }
}

void FormatSigned(std::string& out, long long v, const Spec& s, char conv)
{
    if (!s.left && !s.plus && !s.space && !s.zero && s.width < 0 && s.precision < 0)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
        return;
    }
    char spec[24];
    BuildSpec(spec, s, "ll", conv, true);
    AppendPrintf(out, spec, s.width, s.precision, v);
}

void FormatUnsigned(std::string& out, unsigned long long v, const Spec& s, char conv)
{
    char spec[24];
    BuildSpec(spec, s, "ll", conv, true);
    AppendPrintf(out, spec, s.width, s.precision, v);
}

// %e %f %g (and upper case) through std::to_chars, which writes as printf does in the "C"
// locale: the decimal point is '.' whatever locale the process runs in. The '#' flag and %a
// go through printf with the locale's decimal point put back to '.'.
void FormatDouble(std::string& out, double v, const Spec& s, char conv)
{
    const char lower = static_cast<char>(conv | 0x20);
    if (s.alt || lower == 'a')
    {
        char spec[24];
        BuildSpec(spec, s, "", conv, true);
        const std::size_t start = out.size();
        AppendPrintf(out, spec, s.width, s.precision, v);
        const std::string_view point = std::localeconv()->decimal_point;
        if (point != ".")
        {
            const std::size_t at = out.find(point, start);
            if (at != std::string::npos)
                out.replace(at, point.size(), ".");
        }
        return;
    }
    const std::chars_format cf = lower == 'e'   ? std::chars_format::scientific
                                 : lower == 'f' ? std::chars_format::fixed
                                                : std::chars_format::general;
    const int precision = s.precision < 0 ? 6 : std::min(s.precision, kMaxWidth);
    std::string digits(32 + static_cast<std::size_t>(precision) + (lower == 'f' ? 310 : 0), '\0');
    const bool negative = std::signbit(v);
    const double magnitude = std::fabs(v);
    const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude, cf, precision);
    digits.resize(static_cast<std::size_t>(r.ptr - digits.data()));
    if (conv != lower)
    {
        for (char& c : digits)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string text;
    if (negative)
        text += '-';
    else if (s.plus)
        text += '+';
    else if (s.space)
        text += ' ';
    if (s.zero && !s.left && std::isfinite(v) && s.width > 0 &&
        text.size() + digits.size() < static_cast<std::size_t>(s.width))
        text.append(static_cast<std::size_t>(s.width) - text.size() - digits.size(), '0');
    text += digits;
    Pad(out, text, s);
}

void FormatPointer(std::string& out, const void* v, const Spec& s)
{
    char spec[24];
    Spec t = s;
    t.plus = t.space = t.zero = t.alt = false;
    BuildSpec(spec, t, "", 'p', false);
    AppendPrintf(out, spec, s.width, v);
}

void AppendCodePoint(std::string& out, long long code, const Spec& s)
{
    std::string tmp;
    if (code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
    {
        AppendUtf8(tmp, static_cast<char32_t>(code));
    }
    else
    {
        BK_ASSERT_MSG(false, "Format: %c argument is not a character code");
        tmp = "?";
    }
    Pad(out, tmp, s);
}

// Writes an argument whose type does not fit the conversion in its natural form.
void FormatNatural(std::string& out, const Arg& a, const Spec& s)
{
    Spec t;
    t.left = s.left;
    t.width = s.width;
    switch (a.kind)
    {
    case Arg::kSigned:
        FormatSigned(out, a.i, t, 'd');
        break;
    case Arg::kUnsigned:
        FormatUnsigned(out, a.u, t, 'u');
        break;
    case Arg::kDouble:
        FormatDouble(out, a.d, t, 'g');
        break;
    case Arg::kString:
        Pad(out, std::string_view(a.s, a.n), t);
        break;
    case Arg::kChar:
    {
        const char c = static_cast<char>(a.i);
        Pad(out, std::string_view(&c, 1), t);
        break;
    }
    case Arg::kPointer:
        FormatPointer(out, a.p, t);
        break;
    }
}

void Mismatch(std::string& out, const Arg& a, const Spec& s)
{
    BK_ASSERT_MSG(false, "Format: argument type does not match the conversion");
    FormatNatural(out, a, s);
}

// The value of an unsigned conversion of a signed argument: C's view of the same bits in
// the argument's own width.
unsigned long long AsUnsigned(const Arg& a)
{
    if (a.kind == Arg::kUnsigned)
    {
        return a.u;
    }
    unsigned long long u = static_cast<unsigned long long>(a.i);
    if (a.i < 0 && a.bytes > 0 && a.bytes < 8)
    {
        u &= (1ULL << (8 * a.bytes)) - 1;
    }
    return u;
}

void FormatOne(std::string& out, const Arg& a, const Spec& s)
{
    switch (s.conv)
    {
    case 'd':
    case 'i':
        if (a.kind == Arg::kSigned || a.kind == Arg::kChar)
        {
            FormatSigned(out, a.i, s, 'd');
        }
        else if (a.kind == Arg::kUnsigned)
        {
            if (a.u <= static_cast<unsigned long long>(LLONG_MAX))
            {
                FormatSigned(out, static_cast<long long>(a.u), s, 'd');
            }
            else
            {
                FormatUnsigned(out, a.u, s, 'u');
            }
        }
        else if (a.kind == Arg::kDouble && std::isfinite(a.d) && std::trunc(a.d) == a.d &&
                 std::fabs(a.d) < 9.0e18)
        {
            BK_ASSERT_MSG(false, "Format: argument type does not match the conversion");
            FormatSigned(out, static_cast<long long>(a.d), s, 'd');
        }
        else
        {
            Mismatch(out, a, s);
        }
        break;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        if (a.kind == Arg::kSigned || a.kind == Arg::kUnsigned || a.kind == Arg::kChar)
        {
            FormatUnsigned(out, AsUnsigned(a), s, s.conv);
        }
        else
        {
            Mismatch(out, a, s);
        }
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (a.kind == Arg::kDouble)
        {
            FormatDouble(out, a.d, s, s.conv);
        }
        else if (a.kind == Arg::kSigned || a.kind == Arg::kChar)
        {
            FormatDouble(out, static_cast<double>(a.i), s, s.conv);
        }
        else if (a.kind == Arg::kUnsigned)
        {
            FormatDouble(out, static_cast<double>(a.u), s, s.conv);
        }
        else
        {
            Mismatch(out, a, s);
        }
        break;
    case 's':
    case 'S':
        if (a.kind == Arg::kString)
        {
            std::string_view v(a.s, a.n);
            if (s.precision >= 0 && static_cast<std::size_t>(s.precision) < v.size())
            {
                // Do not cut a UTF-8 sequence in two.
                std::size_t cut = static_cast<std::size_t>(s.precision);
                while (cut > 0 && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80)
                {
                    --cut;
                }
                v = v.substr(0, cut);
            }
            Pad(out, v, s);
        }
        else
        {
            Mismatch(out, a, s);
        }
        break;
    case 'c':
    case 'C':
        if (a.kind == Arg::kChar)
        {
            const char c = static_cast<char>(a.i);
            Pad(out, std::string_view(&c, 1), s);
        }
        else if (a.kind == Arg::kSigned)
        {
            AppendCodePoint(out, a.i, s);
        }
        else if (a.kind == Arg::kUnsigned)
        {
            AppendCodePoint(out, a.u > 0x10FFFF ? -1 : static_cast<long long>(a.u), s);
        }
        else
        {
            Mismatch(out, a, s);
        }
        break;
    case 'p':
        if (a.kind == Arg::kPointer)
        {
            FormatPointer(out, a.p, s);
        }
        else
        {
            Mismatch(out, a, s);
        }
        break;
    default:
        break;
    }
}

// Reads an integer argument for '*'. Returns false when there is none.
bool StarArgument(const Arg* args, std::size_t count, std::size_t& next, int& value)
{
    if (next >= count)
    {
        return false;
    }
    const Arg& a = args[next++];
    long long v = 0;
    if (a.kind == Arg::kSigned || a.kind == Arg::kChar)
    {
        v = a.i;
    }
    else if (a.kind == Arg::kUnsigned)
    {
        v = a.u > static_cast<unsigned long long>(kMaxWidth) ? kMaxWidth : static_cast<long long>(a.u);
    }
    else
    {
        BK_ASSERT_MSG(false, "Format: '*' needs an integer argument");
        v = 0;
    }
    value = static_cast<int>(std::clamp<long long>(v, -kMaxWidth, kMaxWidth));
    return true;
}

} // namespace

// ---- bk_format ------------------------------------------------------------------------------

void bk_format::FormatTo(std::string& out, std::string_view fmt, const Arg* args, std::size_t count)
{
    std::size_t next = 0;
    std::size_t i = 0;
    const std::size_t n = fmt.size();
    out.reserve(out.size() + n + 8 * count);
    while (i < n)
    {
        const std::size_t pct = fmt.find('%', i);
        if (pct == std::string_view::npos)
        {
            out.append(fmt.substr(i));
            break;
        }
        out.append(fmt.substr(i, pct - i));
        i = pct + 1;
        if (i < n && fmt[i] == '%')
        {
            out.push_back('%');
            ++i;
            continue;
        }
        Spec s;
        bool missing = false;
        // Flags.
        for (; i < n; ++i)
        {
            const char c = fmt[i];
            if (c == '-')
                s.left = true;
            else if (c == '+')
                s.plus = true;
            else if (c == ' ')
                s.space = true;
            else if (c == '0')
                s.zero = true;
            else if (c == '#')
                s.alt = true;
            else if (c == '\'')
                continue;
            else
                break;
        }
        // Width.
        if (i < n && fmt[i] == '*')
        {
            ++i;
            int w = 0;
            if (!StarArgument(args, count, next, w))
            {
                missing = true;
            }
            else
            {
                if (w < 0)
                {
                    s.left = true;
                    w = -w;
                }
                s.width = w;
            }
        }
        else
        {
            long long w = -1;
            while (i < n && IsDigit(static_cast<unsigned char>(fmt[i])))
            {
                w = (w < 0 ? 0 : w) * 10 + (fmt[i] - '0');
                w = std::min<long long>(w, 10LL * kMaxWidth);
                ++i;
            }
            s.width = static_cast<int>(w);
        }
        // Precision.
        if (i < n && fmt[i] == '.')
        {
            ++i;
            if (i < n && fmt[i] == '*')
            {
                ++i;
                int pr = 0;
                if (!StarArgument(args, count, next, pr))
                {
                    missing = true;
                }
                else
                {
                    s.precision = pr < 0 ? -1 : pr;
                }
            }
            else
            {
                long long pr = 0;
                while (i < n && IsDigit(static_cast<unsigned char>(fmt[i])))
                {
                    pr = std::min<long long>(pr * 10 + (fmt[i] - '0'), 10LL * kMaxWidth);
                    ++i;
                }
                s.precision = static_cast<int>(pr);
            }
        }
        if (s.width > kMaxWidth || s.precision > kMaxWidth)
        {
            BK_ASSERT_MSG(false, "Format: width or precision too large");
            s.width = std::min(s.width, kMaxWidth);
            s.precision = std::min(s.precision, kMaxWidth);
        }
        // Length modifiers: the argument's own type decides, so they are skipped.
        while (i < n)
        {
            const char c = fmt[i];
            if (c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't')
            {
                ++i;
            }
            else if (c == 'I')
            {
                ++i;
                if (i + 1 < n &&
                    ((fmt[i] == '6' && fmt[i + 1] == '4') || (fmt[i] == '3' && fmt[i + 1] == '2')))
                {
                    i += 2;
                }
            }
            else
            {
                break;
            }
        }
        if (i >= n)
        {
            BK_ASSERT_MSG(false, "Format: incomplete conversion at the end of the format");
            out.append(fmt.substr(pct));
            break;
        }
        s.conv = fmt[i++];
        switch (s.conv)
        {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
        case 's':
        case 'S':
        case 'c':
        case 'C':
        case 'p':
            break;
        case 'n':
            if (next < count)
            {
                ++next;
            }
            BK_ASSERT_MSG(false, "Format: %n is not supported");
            continue;
        default:
            BK_ASSERT_MSG(false, "Format: unknown conversion");
            out.append(fmt.substr(pct, i - pct));
            continue;
        }
        if (missing || next >= count)
        {
            BK_ASSERT_MSG(false, "Format: too few arguments");
            out.append(fmt.substr(pct, i - pct));
            continue;
        }
        FormatOne(out, args[next++], s);
    }
    if (next < count)
    {
        BK_ASSERT_MSG(false, "Format: too many arguments");
    }
}

// ---- AString --------------------------------------------------------------------------------

AString::AString(const char8_t* s)
{
    if (s)
    {
        assign(reinterpret_cast<const char*>(s));
    }
}

AString::AString(const wchar_t* s)
{
    if (s)
    {
        AppendUtf16Or32(*this, s, std::char_traits<wchar_t>::length(s));
    }
}

AString::AString(const std::wstring& s)
{
    AppendUtf16Or32(*this, s.data(), s.size());
}

AString::AString(const char16_t* s)
{
    if (s)
    {
        AppendUtf16Or32(*this, s, std::char_traits<char16_t>::length(s));
    }
}

AString::AString(const std::u16string& s)
{
    AppendUtf16Or32(*this, s.data(), s.size());
}

std::wstring AString::ToWide() const
{
    return DecodeTo<std::wstring>(*this);
}

std::u16string AString::ToUTF16() const
{
    return DecodeTo<std::u16string>(*this);
}

std::string AString::ASCII() const
{
    std::string out;
    out.reserve(size());
    const std::string_view s(*this);
    for (std::size_t i = 0; i < s.size();)
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80)
        {
            out.push_back(static_cast<char>(c));
            ++i;
        }
        else
        {
            DecodeUtf8(s, i);
            out.push_back('?');
        }
    }
    return out;
}

AString& AString::FormatV(std::string_view fmt, const std::vector<FormatArgument>& args)
{
    std::vector<bk_format::Arg> list;
    list.reserve(args.size());
    for (const FormatArgument& a : args)
    {
        list.push_back(a.Get());
    }
    AString out;
    bk_format::FormatTo(out, fmt, list.data(), list.size());
    swap(out);
    return *this;
}

bool AString::IsNumber(double& value) const
{
    std::string_view s = TrimView(*this);
    if (s.empty())
    {
        return false;
    }
    const std::size_t len = ScanDecimal(s);
    if (len == s.size())
    {
        value = ConvertDecimal(s);
        return true;
    }
    if (len != 0)
    {
        return false;
    }
    bool negative = false;
    std::string_view word = s;
    if (word[0] == '+' || word[0] == '-')
    {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    if (EqualNoCase(word, "inf") || EqualNoCase(word, "infinity"))
    {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (EqualNoCase(word, "nan"))
    {
        value =
            negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

bool AString::IsNumber(long& value, int base) const
{
    return ParseInteger(*this, value, base);
}

bool AString::IsNumber(int& value, int base) const
{
    return ParseInteger(*this, value, base);
}

bool AString::IsNumber(long long& value, int base) const
{
    return ParseInteger(*this, value, base);
}

bool AString::IsNumber(double& value, AString& rest) const
{
    std::string_view s(*this);
    std::size_t b = 0;
    while (b < s.size() && IsSpace(static_cast<unsigned char>(s[b])))
    {
        ++b;
    }
    s.remove_prefix(b);
    const std::size_t len = ScanDecimal(s);
    if (len == 0)
    {
        return false;
    }
    value = ConvertDecimal(s.substr(0, len));
    rest = AString(TrimView(s.substr(len)));
    return true;
}

int AString::TokenizeString(std::vector<AString>& out, const AString& delimiters, bool keepDelimiters) const
{
    out.clear();
    bool isDelim[256] = {};
    for (const char c : delimiters)
    {
        isDelim[static_cast<unsigned char>(c)] = true;
    }
    const std::string_view s(*this);
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        if (!isDelim[static_cast<unsigned char>(s[i])])
        {
            continue;
        }
        if (i > start)
        {
            out.emplace_back(s.substr(start, i - start));
        }
        if (keepDelimiters)
        {
            out.emplace_back(1, s[i]);
        }
        start = i + 1;
    }
    if (start < s.size())
    {
        out.emplace_back(s.substr(start));
    }
    return static_cast<int>(out.size());
}

bool AString::Match(const AString& pattern, std::vector<AString>* captures) const
{
    return WildcardMatch(*this, pattern, false, captures);
}

bool AString::MatchNoCase(const AString& pattern, std::vector<AString>* captures) const
{
    return WildcardMatch(*this, pattern, true, captures);
}

int AString::Compare(std::string_view other) const noexcept
{
    const int r = std::string_view(*this).compare(other);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int AString::CompareNoCase(std::string_view other) const noexcept
{
    const std::size_t n = std::min(size(), other.size());
    const char* a = data();
    for (std::size_t i = 0; i < n; ++i)
    {
        const unsigned char x = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char y = Lower(static_cast<unsigned char>(other[i]));
        if (x != y)
        {
            return x < y ? -1 : 1;
        }
    }
    return size() < other.size() ? -1 : (size() > other.size() ? 1 : 0);
}

AString& AString::Trim()
{
    TrimRight();
    return TrimLeft();
}

AString& AString::TrimLeft()
{
    std::size_t b = 0;
    while (b < size() && IsSpace(static_cast<unsigned char>((*this)[b])))
    {
        ++b;
    }
    erase(0, b);
    return *this;
}

AString& AString::TrimRight()
{
    std::size_t e = size();
    while (e > 0 && IsSpace(static_cast<unsigned char>((*this)[e - 1])))
    {
        --e;
    }
    resize(e);
    return *this;
}

AString& AString::MakeLower()
{
    for (char& c : *this)
    {
        c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    }
    return *this;
}

AString& AString::MakeUpper()
{
    for (char& c : *this)
    {
        c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
    }
    return *this;
}

int AString::Replace(std::string_view from, std::string_view to)
{
    if (from.empty())
    {
        return 0;
    }
    std::size_t pos = find(from);
    if (pos == npos)
    {
        return 0;
    }
    // Build into a new string: from/to may point into *this.
    std::string out;
    out.reserve(size());
    std::size_t last = 0;
    int count = 0;
    const std::string_view self(*this);
    while (pos != npos)
    {
        out.append(self.substr(last, pos - last));
        out.append(to);
        last = pos + from.size();
        ++count;
        pos = self.find(from, last);
    }
    out.append(self.substr(last));
    assign(std::move(out));
    return count;
}

int AString::Replace(char from, char to)
{
    int count = 0;
    for (char& c : *this)
    {
        if (c == from)
        {
            c = to;
            ++count;
        }
    }
    return count;
}

int AString::Find(char c, int start) const noexcept
{
    if (start < 0)
    {
        start = 0;
    }
    const std::size_t pos = find(c, static_cast<std::size_t>(start));
    return pos == npos ? -1 : static_cast<int>(pos);
}

int AString::Find(std::string_view s, int start) const noexcept
{
    if (start < 0)
    {
        start = 0;
    }
    if (static_cast<std::size_t>(start) > size())
    {
        return -1;
    }
    const std::size_t pos = std::string_view(*this).find(s, static_cast<std::size_t>(start));
    return pos == npos ? -1 : static_cast<int>(pos);
}

int AString::ReverseFind(char c) const noexcept
{
    const std::size_t pos = rfind(c);
    return pos == npos ? -1 : static_cast<int>(pos);
}

int AString::ReverseFind(std::string_view s) const noexcept
{
    const std::size_t pos = std::string_view(*this).rfind(s);
    return pos == npos ? -1 : static_cast<int>(pos);
}

AString AString::Mid(long long start, long long count) const
{
    const long long len = static_cast<long long>(size());
    if (start < 0)
    {
        start = 0;
    }
    if (start >= len)
    {
        return AString();
    }
    if (count < 0 || count > len - start)
    {
        count = len - start;
    }
    return AString(data() + start, static_cast<size_type>(count));
}

AString AString::Left(long long n) const
{
    if (n <= 0)
    {
        return AString();
    }
    return AString(data(), static_cast<size_type>(std::min<long long>(n, static_cast<long long>(size()))));
}

AString AString::Right(long long n) const
{
    if (n <= 0)
    {
        return AString();
    }
    const size_type k = static_cast<size_type>(std::min<long long>(n, static_cast<long long>(size())));
    return AString(data() + size() - k, k);
}

// ---- Comparators ----------------------------------------------------------------------------

bool AStringLessNoCase::operator()(std::string_view a, std::string_view b) const noexcept
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const unsigned char x = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char y = Lower(static_cast<unsigned char>(b[i]));
        if (x != y)
        {
            return x < y;
        }
    }
    return a.size() < b.size();
}

bool AStringEqualNoCase::operator()(std::string_view a, std::string_view b) const noexcept
{
    return EqualNoCase(a, b);
}

std::size_t AStringHashNoCase::operator()(std::string_view s) const noexcept
{
    // FNV-1a over the folded bytes.
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : s)
    {
        h ^= Lower(static_cast<unsigned char>(c));
        h *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(h);
}

void PrintTo(const AString& s, std::ostream* os)
{
    *os << '"' << static_cast<const std::string&>(s) << '"';
}
