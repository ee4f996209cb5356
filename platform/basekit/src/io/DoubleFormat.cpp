#include "basekit/io/DoubleFormat.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace io
{

namespace
{

// Powers of ten: exact as long double (64-bit mantissa) up to 10^27, as uint64 up to 10^19.
constexpr long double kPow10L[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                     1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                     1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr uint64_t kPow10U[20] = {1ull,
                                  10ull,
                                  100ull,
                                  1000ull,
                                  10000ull,
                                  100000ull,
                                  1000000ull,
                                  10000000ull,
                                  100000000ull,
                                  1000000000ull,
                                  10000000000ull,
                                  100000000000ull,
                                  1000000000000ull,
                                  10000000000000ull,
                                  100000000000000ull,
                                  1000000000000000ull,
                                  10000000000000000ull,
                                  100000000000000000ull,
                                  1000000000000000000ull,
                                  10000000000000000000ull};
constexpr double kPow10D[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The first sig (1..17) significant digits of a positive normal v, correctly rounded: n in
// [10^(sig-1), 10^sig) and e10 the decimal exponent of its first digit. v is scaled by an exact
// power of ten in extended precision (one rounding, relative error below 2^-64); false when
// the result could sit on the rounding boundary, or v is out of the scalable range, so that the
// caller takes the exact (slow) path.
bool FastDigits(double v, int sig, uint64_t& n, int& e10)
{
    if constexpr (std::numeric_limits<long double>::digits != 64)
        return false;
    else
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1022; // v = f * 2^e2, f in [0.5, 1)
        int e = static_cast<int>(std::floor((e2 - 1) * 0.30102999566398120));
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const int k = sig - 1 - e;
            if (k < -27 || k > 27)
                return false;
            const long double s =
                k >= 0 ? static_cast<long double>(v) * kPow10L[k] : static_cast<long double>(v) / kPow10L[-k];
            if (s < kPow10L[sig - 1])
            {
                --e;
                continue;
            }
            if (s >= kPow10L[sig])
            {
                ++e;
                continue;
            }
            // Adding 2^63 rounds s to an integer (ties to even, as printf does for exact ties)
            // without touching the x87 control word; the 64-bit significand then holds it.
            const long double t = s + 0x1p63L;
            const long double frac = s - (t - 0x1p63L); // exact, in [-0.5, 0.5]
            const long double margin = kPow10L[sig] * 0x1p-60L;
            if (std::fabs(std::fabs(frac) - 0.5L) <= margin)
                return false;
            uint64_t significand = 0;
            std::memcpy(&significand, &t, sizeof significand);
            uint64_t digits = significand - (uint64_t{1} << 63);
            if (digits == kPow10U[sig])
            {
                digits = kPow10U[sig - 1];
                ++e;
            }
            n = digits;
            e10 = e;
            return true;
        }
        return false;
    }
}

char* WriteExponent(char* p, int e10)
{
    *p++ = 'e';
    *p++ = e10 < 0 ? '-' : '+';
    unsigned a = static_cast<unsigned>(e10 < 0 ? -e10 : e10);
    if (a >= 100)
    {
        *p++ = static_cast<char>('0' + a / 100);
        a %= 100;
    }
    *p++ = static_cast<char>('0' + a / 10);
    *p++ = static_cast<char>('0' + a % 10);
    return p;
}

// %.{precision}g and %.{precision}e for the common cases; 0 when the exact path must be taken.
size_t FastFormat(char* buf, double value, bool scientific, int precision)
{
    const int sig = scientific ? precision + 1 : std::max(precision, 1);
    if (sig > 17 || value == 0 || !std::isnormal(value))
        return 0;
    uint64_t n = 0;
    int e10 = 0;
    if (!FastDigits(std::fabs(value), sig, n, e10))
        return 0;
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[20];
    int i = sig;
    while (i >= 2)
    {
        const size_t pair = static_cast<size_t>(n % 100) * 2;
        n /= 100;
        digits[--i] = kPairs[pair + 1];
        digits[--i] = kPairs[pair];
    }
    if (i == 1)
        digits[0] = static_cast<char>('0' + n);
    char* p = buf;
    if (value < 0)
        *p++ = '-';
    if (scientific)
    {
        *p++ = digits[0];
        if (sig > 1)
        {
            *p++ = '.';
            std::memcpy(p, digits + 1, static_cast<size_t>(sig - 1));
            p += sig - 1;
        }
        p = WriteExponent(p, e10);
        return static_cast<size_t>(p - buf);
    }
    int len = sig;
    while (len > 1 && digits[len - 1] == '0')
        --len;
    if (e10 < -4 || e10 >= sig)
    {
        *p++ = digits[0];
        if (len > 1)
        {
            *p++ = '.';
            std::memcpy(p, digits + 1, static_cast<size_t>(len - 1));
            p += len - 1;
        }
        p = WriteExponent(p, e10);
    }
    else if (e10 >= 0)
    {
        const int intDigits = e10 + 1; // <= sig
        for (int i = 0; i < intDigits; ++i)
            *p++ = i < len ? digits[i] : '0';
        if (len > intDigits)
        {
            *p++ = '.';
            std::memcpy(p, digits + intDigits, static_cast<size_t>(len - intDigits));
            p += len - intDigits;
        }
    }
    else
    {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -e10 - 1; ++i)
            *p++ = '0';
        std::memcpy(p, digits, static_cast<size_t>(len));
        p += len;
    }
    return static_cast<size_t>(p - buf);
}

// Rounding to the format's digits can carry a value next to the largest double past it
// ("1.79769313486232e+308" reads back as infinity). Such a text gets its last significant digit
// lowered by one unit, which keeps it within the format's precision and reading back finite.
size_t KeepFinite(char* buf, size_t len, double value)
{
    if (std::fabs(value) < 1e308)
        return len;
    double back = 0;
    if (!ParseDouble(std::string_view(buf, len), back) || std::isfinite(back))
        return len;
    size_t mantissaEnd = 0;
    while (mantissaEnd < len && buf[mantissaEnd] != 'e' && buf[mantissaEnd] != 'E')
        ++mantissaEnd;
    for (size_t i = mantissaEnd; i-- > 0;)
    {
        if (buf[i] < '0' || buf[i] > '9')
            continue;
        if (buf[i] != '0')
        {
            --buf[i];
            break;
        }
        buf[i] = '9'; // borrow from the digit before
    }
    return len;
}

// The text of value as printf would write it (without KeepFinite).
size_t FormatPrintf(char* buf, double value, DoubleFormat format)
{
    if (std::isnan(value))
    {
        std::memcpy(buf, "nan", 3);
        return 3;
    }
    if (std::isinf(value))
    {
        if (value < 0)
        {
            std::memcpy(buf, "-inf", 4);
            return 4;
        }
        std::memcpy(buf, "inf", 3);
        return 3;
    }
    const int precision = std::clamp(format.precision, 0, kMaxDoublePrecision);
    std::chars_format cf = std::chars_format::general;
    if (format.flags & kScientificFlag)
        cf = std::chars_format::scientific;
    else if (format.flags & kFixedFlag)
        cf = std::chars_format::fixed;
    if (cf != std::chars_format::fixed)
    {
        if (const size_t n = FastFormat(buf, value, cf == std::chars_format::scientific, precision))
            return n;
    }
    // to_chars with a precision is specified as printf's %.{p}g / %.{p}e / %.{p}f.
    auto res = std::to_chars(buf, buf + kMaxDoubleChars, value, cf, precision);
    if (res.ec != std::errc())
    {
        // Cannot happen with kMaxDoubleChars; fall back to the shortest exact form.
        res = std::to_chars(buf, buf + kMaxDoubleChars, value);
    }
    return static_cast<size_t>(res.ptr - buf);
}

} // namespace

size_t FormatDouble(char* buf, double value, DoubleFormat format)
{
    return KeepFinite(buf, FormatPrintf(buf, value, format), value);
}

void AppendDouble(std::string& out, double value, DoubleFormat format)
{
    char buf[kMaxDoubleChars];
    out.append(buf, FormatDouble(buf, value, format));
}

AString FormatDouble(double value, DoubleFormat format)
{
    char buf[kMaxDoubleChars];
    return AString(buf, FormatDouble(buf, value, format));
}

AString FormatDouble(double value)
{
    return FormatDouble(value, DefaultDoubleFormat());
}

bool ParseDouble(std::string_view text, double& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    if (p != end && *p == '+')
    {
        ++p;
        if (p != end && (*p == '-' || *p == '+'))
            return false;
    }
    if (p == end)
        return false;
    // Fast path: at most 19 significant digits and a small exponent, where one IEEE
    // multiplication or division by an exact power of ten is the correctly rounded result.
    {
        const char* q = p;
        const bool negative = *q == '-';
        if (negative)
            ++q;
        uint64_t mantissa = 0;
        int digits = 0;
        int exp10 = 0;
        bool any = false;
        while (q != end && *q == '0')
        {
            ++q;
            any = true;
        }
        while (q != end && *q >= '0' && *q <= '9')
        {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
            ++digits;
            ++q;
            any = true;
        }
        if (q != end && *q == '.')
        {
            ++q;
            if (mantissa == 0)
            {
                while (q != end && *q == '0')
                {
                    ++q;
                    --exp10;
                    any = true;
                }
            }
            while (q != end && *q >= '0' && *q <= '9')
            {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
                ++digits;
                --exp10;
                ++q;
                any = true;
            }
        }
        bool ok = any && digits <= 19;
        if (ok && q != end && (*q == 'e' || *q == 'E'))
        {
            ++q;
            bool expNegative = false;
            if (q != end && (*q == '+' || *q == '-'))
                expNegative = *q++ == '-';
            int e = 0;
            int expDigits = 0;
            while (q != end && *q >= '0' && *q <= '9' && expDigits < 6)
            {
                e = e * 10 + (*q++ - '0');
                ++expDigits;
            }
            ok = expDigits > 0;
            exp10 += expNegative ? -e : e;
        }
        if (ok && q == end && mantissa <= (uint64_t{1} << 53) && exp10 >= -22 && exp10 <= 22)
        {
            double d = static_cast<double>(mantissa);
            d = exp10 < 0 ? d / kPow10D[-exp10] : d * kPow10D[exp10];
            value = negative ? -d : d;
            return true;
        }
    }
    double v = 0;
    auto res = std::from_chars(p, end, v, std::chars_format::general);
    if (res.ptr != end)
        return false;
    if (res.ec == std::errc::result_out_of_range)
    {
        // Overflow gives infinity, underflow zero (with the sign of the text).
        const bool negative = *p == '-';
        const char* digits = negative ? p + 1 : p;
        const char* e = std::find_if(digits, end, [](char c) { return c == 'e' || c == 'E'; });
        bool overflow = false;
        if (e != end)
            overflow = e + 1 != end && e[1] != '-';
        else // no exponent: a long run of digits overflows unless it is 0.000...
            overflow = std::find_if(digits, end, [](char c) { return c >= '1' && c <= '9'; }) <
                       std::find(digits, end, '.');
        v = overflow ? HUGE_VAL : 0.0;
        if (negative)
            v = -v;
    }
    else if (res.ec != std::errc())
        return false;
    value = v;
    return true;
}

namespace
{
uint64_t Encode(DoubleFormat f)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(f.flags)) << 32) | static_cast<uint32_t>(f.precision);
}
DoubleFormat Decode(uint64_t v)
{
    return DoubleFormat{static_cast<int>(static_cast<uint32_t>(v >> 32)),
                        static_cast<int>(static_cast<uint32_t>(v))};
}
std::atomic<uint64_t> g_DefaultFormat{Encode(DoubleFormat{})};
} // namespace

DoubleFormat DefaultDoubleFormat()
{
    return Decode(g_DefaultFormat.load(std::memory_order_relaxed));
}

void SetDefaultDoubleFormat(DoubleFormat format)
{
    g_DefaultFormat.store(Encode(format), std::memory_order_relaxed);
}

DefaultDoubleFormatScope::DefaultDoubleFormatScope(DoubleFormat format) : m_Previous(DefaultDoubleFormat())
{
    SetDefaultDoubleFormat(format);
}

DefaultDoubleFormatScope::~DefaultDoubleFormatScope()
{
    SetDefaultDoubleFormat(m_Previous);
}

} // namespace io
