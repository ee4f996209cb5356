#pragma once
// AString: the string type of every interface. UTF-8 held in a std::string, so the whole
// std::string interface is available; the members below add what the system's code uses.
//
// Conventions of the added members:
// - Positions and lengths are in bytes (UTF-8 code units), as in std::string.
// - Case folding (CompareNoCase, MatchNoCase, MakeLower, ...) folds ASCII letters only;
//   other bytes compare as unsigned bytes.
// - Find/ReverseFind return an int position, -1 when absent. Mid/Left/Right clamp their
//   arguments to the text and never throw.
// - Format is printf-style and type-safe: each argument is adapted to its conversion, a
//   mismatch is reported through BK_ASSERT and still formats something readable (see
//   Format below).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class AString;

namespace bk_format
{

// One argument of a formatting call, as the formatter sees it. Strings are views: the
// argument must outlive the call (always true for the variadic Format).
struct Arg
{
    enum Kind : unsigned char
    {
        kSigned,
        kUnsigned,
        kDouble,
        kString,
        kChar,
        kPointer
    };
    Kind kind = kSigned;
    unsigned char bytes = 0; // size of the original integer type (for %x/%o/%u of negatives)
    union
    {
        long long i;
        unsigned long long u;
        double d;
        const void* p;
        const char* s;
    };
    std::size_t n = 0; // string length

    Arg() : i(0) {}
};

template <class> inline constexpr bool kUnsupported = false;

template <class T> Arg Make(const T& v)
{
    using U = std::remove_cv_t<T>;
    Arg a;
    if constexpr (std::is_same_v<U, char>)
    {
        a.kind = Arg::kChar;
        a.bytes = 1;
        a.i = v;
    }
    else if constexpr (std::is_same_v<U, bool>)
    {
        a.kind = Arg::kSigned;
        a.bytes = 1;
        a.i = v ? 1 : 0;
    }
    else if constexpr (std::is_integral_v<U>)
    {
        a.bytes = static_cast<unsigned char>(sizeof(U));
        if constexpr (std::is_signed_v<U>)
        {
            a.kind = Arg::kSigned;
            a.i = static_cast<long long>(v);
        }
        else
        {
            a.kind = Arg::kUnsigned;
            a.u = static_cast<unsigned long long>(v);
        }
    }
    else if constexpr (std::is_enum_v<U>)
    {
        return Make(static_cast<std::underlying_type_t<U>>(v));
    }
    else if constexpr (std::is_floating_point_v<U>)
    {
        a.kind = Arg::kDouble;
        a.d = static_cast<double>(v);
    }
    else if constexpr (std::is_same_v<U, std::nullptr_t>)
    {
        a.kind = Arg::kPointer;
        a.p = nullptr;
    }
    else if constexpr (std::is_same_v<std::decay_t<U>, char*> || std::is_same_v<std::decay_t<U>, const char*>)
    {
        const char* s = v;
        a.kind = Arg::kString;
        a.s = s ? s : "(null)";
        a.n = std::char_traits<char>::length(a.s);
    }
    else if constexpr (std::is_convertible_v<const U&, std::string_view>)
    {
        std::string_view sv = v;
        a.kind = Arg::kString;
        a.s = sv.data();
        a.n = sv.size();
    }
    else if constexpr (std::is_pointer_v<U>)
    {
        a.kind = Arg::kPointer;
        a.p = static_cast<const void*>(v);
    }
    else
    {
        static_assert(kUnsupported<U>, "Format: unsupported argument type (wide strings: wrap in AString)");
    }
    return a;
}

// Appends the formatted text to out.
void FormatTo(std::string& out, std::string_view fmt, const Arg* args, std::size_t count);

} // namespace bk_format

class AString : public std::string
{
public:
    AString() = default;
    AString(const char* s) : std::string(s ? s : "") {}
    AString(const char* s, size_type n) : std::string(s, n) {}
    AString(const std::string& s) : std::string(s) {}
    AString(std::string&& s) noexcept : std::string(std::move(s)) {}
    explicit AString(std::string_view s) : std::string(s) {}
    AString(size_type n, char c) : std::string(n, c) {}
    // UTF-8 literals (u8"...").
    AString(const char8_t* s);
    // Wide (UTF-32 on this platform) and UTF-16 text, converted to UTF-8. Invalid code
    // units (unpaired surrogates, values above U+10FFFF) become U+FFFD.
    AString(const wchar_t* s);
    AString(const std::wstring& s);
    AString(const char16_t* s);
    AString(const std::u16string& s);

    const char* c_str() const noexcept { return std::string::c_str(); }
    bool IsEmpty() const noexcept { return empty(); }
    int GetLength() const noexcept { return static_cast<int>(size()); }

    // Back to wide / UTF-16. Invalid UTF-8 sequences become U+FFFD.
    std::wstring ToWide() const;
    std::u16string ToUTF16() const;
    // Narrow copies for C interfaces. OEM: the text's bytes unchanged (file names on this
    // platform are UTF-8). ASCII: every non-ASCII character (one UTF-8 sequence, or one
    // invalid byte) replaced by '?'.
    std::string OEM() const { return std::string(*this); }
    std::string ASCII() const;

    // ---- Formatting ----------------------------------------------------------------
    // printf-style: %[flags][width][.precision][length]conversion with flags "-+ 0#",
    // width and precision as digits or '*' (taken from an integer argument), length
    // modifiers (hh h l ll L q j z t I64 I32) accepted and ignored: the argument's own type
    // decides. Conversions:
    //   %d %i %u %o %x %X  any integer type (bool, char, enums too); %x/%o/%u of a negative
    //                      value show it in the width of its own type, as C does
    //   %f %F %e %E %g %G %a %A  double; integers convert without a report
    //   %s                 AString, std::string, std::string_view, const char* (null: "(null)")
    //   %c                 char (the byte) or an integer code point (written as UTF-8)
    //   %p                 any pointer
    //   %%                 a percent sign
    // A mismatched argument (e.g. %d given a text) is reported through BK_ASSERT and
    // written in its natural form (text as is, integer in decimal, double as %g), padded to
    // the width. A conversion without an argument is kept as text and reported; surplus
    // arguments are reported; an unknown conversion is kept as text and reported. Width
    // and precision are clamped to 100000. %n writes nothing.
    template <class... A> AString& Format(std::string_view fmt, const A&... args)
    {
        AString out;
        out.AppendFormat(fmt, args...);
        swap(out);
        return *this;
    }
    template <class... A> AString& AppendFormat(std::string_view fmt, const A&... args)
    {
        if constexpr (sizeof...(A) == 0)
        {
            bk_format::FormatTo(*this, fmt, nullptr, 0);
        }
        else
        {
            const bk_format::Arg list[] = {bk_format::Make(args)...};
            bk_format::FormatTo(*this, fmt, list, sizeof...(A));
        }
        return *this;
    }
    template <class... A> static AString Fmt(std::string_view fmt, const A&... args)
    {
        AString out;
        out.AppendFormat(fmt, args...);
        return out;
    }

    // An argument of FormatV, built at run time: an integer, a double, a char, or a text
    // (owned, so lists may be kept and copied).
    class FormatArgument
    {
    public:
        template <class T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, int> = 0>
        FormatArgument(T v) : m_Arg(bk_format::Make(v))
        {
        }
        FormatArgument(const char* s) : m_IsText(true), m_Text(s ? s : "(null)") {}
        FormatArgument(std::string_view s) : m_IsText(true), m_Text(s) {}
        FormatArgument(const std::string& s) : m_IsText(true), m_Text(s) {}
        bk_format::Arg Get() const
        {
            if (!m_IsText)
            {
                return m_Arg;
            }
            return bk_format::Make(std::string_view(m_Text));
        }

    private:
        bk_format::Arg m_Arg;
        bool m_IsText = false;
        std::string m_Text;
    };
    AString& FormatV(std::string_view fmt, const std::vector<FormatArgument>& args);

    // ---- Numbers -------------------------------------------------------------------
    // True when the whole text, leading and trailing white space aside, is a decimal
    // number: optional sign, digits with an optional '.' (".5" and "5." count), optional
    // exponent ("1e-3"), or inf / infinity / nan (any case, optional sign). Rejected: "",
    // "1.2.3", "3mm", "0x10", "1e". A value beyond the double range gives +-inf (true).
    // On false the output is unchanged.
    bool IsNumber(double& value) const;
    // Whole trimmed text an integer in the base (2..36; base 16 also takes a "0x" prefix;
    // base 0 detects "0x" hex, leading-0 octal, else decimal). Optional sign. False on
    // overflow. On false the output is unchanged.
    bool IsNumber(long& value, int base = 10) const;
    bool IsNumber(int& value, int base = 10) const;
    bool IsNumber(long long& value, int base = 10) const;
    // A number at the start of the text (leading white space skipped; digits required, so
    // no inf/nan), the rest of the text trimmed into rest: "3mm" -> 3 and "mm",
    // " 2.5 GHz" -> 2.5 and "GHz", "2em" -> 2 and "em", "7" -> 7 and "". False (outputs
    // unchanged) when the text does not start with a number.
    bool IsNumber(double& value, AString& rest) const;

    // ---- Splitting and matching ----------------------------------------------------
    // Splits at any of the delimiter characters (each byte of delimiters is one
    // delimiter). Empty tokens are dropped: adjacent, leading and trailing delimiters give
    // no empty token ("a,,b" -> "a","b"; "" -> nothing). With keepDelimiters every
    // delimiter character found is also a token of its own, in place ("a+-b" with "+-"
    // -> "a","+","-","b"). Tokens are not trimmed. Replaces the contents of out; returns
    // the number of tokens.
    int TokenizeString(std::vector<AString>& out, const AString& delimiters,
                       bool keepDelimiters = false) const;

    // Wildcard match of the whole text against pattern: '*' matches any run (also empty),
    // '?' exactly one byte, '\' makes the next pattern character literal. When captures is
    // given it receives the text of each '*' in order (earlier stars take the shortest run
    // that lets the rest match), or is cleared when there is no match.
    bool Match(const AString& pattern, std::vector<AString>* captures = nullptr) const;
    bool MatchNoCase(const AString& pattern, std::vector<AString>* captures = nullptr) const;

    // ---- Comparison ----------------------------------------------------------------
    // Byte-wise (unsigned) comparison; <0, 0 or >0.
    int Compare(std::string_view other) const noexcept;
    // As Compare with ASCII letters folded to lower case.
    int CompareNoCase(std::string_view other) const noexcept;

    // ---- Editing -------------------------------------------------------------------
    // White space is " \t\r\n\v\f".
    AString& Trim();
    AString& TrimLeft();
    AString& TrimRight();
    AString& MakeLower();
    AString& MakeUpper();
    // Replaces every non-overlapping occurrence, left to right; returns the count. An empty
    // from replaces nothing.
    int Replace(std::string_view from, std::string_view to);
    int Replace(char from, char to);

    // ---- Search and pieces ---------------------------------------------------------
    int Find(char c, int start = 0) const noexcept;
    int Find(std::string_view s, int start = 0) const noexcept;
    int ReverseFind(char c) const noexcept;
    int ReverseFind(std::string_view s) const noexcept;
    // Mid(start, count): count negative means "to the end" (so npos works); start below 0
    // counts as 0. Left/Right: n <= 0 gives "", n beyond the length the whole text.
    AString Mid(long long start, long long count = -1) const;
    AString Left(long long n) const;
    AString Right(long long n) const;
};

// Containers keyed by AString ignoring ASCII case.
struct AStringLessNoCase
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};
struct AStringEqualNoCase
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};
struct AStringHashNoCase
{
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept;
};

template <> struct std::hash<AString>
{
    std::size_t operator()(const AString& s) const noexcept { return std::hash<std::string_view>()(s); }
};

// Test frameworks print values through PrintTo found by argument-dependent lookup; without
// it an AString would be shown as a container of characters.
void PrintTo(const AString& s, std::ostream* os);
