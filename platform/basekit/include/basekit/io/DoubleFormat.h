#pragma once
// Text form of doubles: the one formatting and parsing path used by block text, token streams and
// value texts.
//
// A DoubleFormat is a printf-style choice between %.{p}g (general, the default, p = 15),
// %.{p}e (flag kScientificFlag, 0x1000) and %.{p}f (flag kFixedFlag, 0x2000). Formatting
// never depends on the C locale. Non-finite values are written "inf", "-inf" and "nan". A finite
// value always writes as a text that reads back finite: where rounding to the format's digits
// would carry it past the largest double, the last digit is lowered by one unit instead.
//
// The process-wide default format is the one value texts use when they are not told otherwise;
// DefaultDoubleFormatScope sets it for a scope and restores the previous one.

#include "basekit/AString.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace io
{

inline constexpr int kScientificFlag = 0x1000;
inline constexpr int kFixedFlag = 0x2000;
inline constexpr int kDefaultDoublePrecision = 15;
// Precisions are clamped to [0, kMaxDoublePrecision].
inline constexpr int kMaxDoublePrecision = 60;
// Enough room for any double in any supported format.
inline constexpr size_t kMaxDoubleChars = 400;

struct DoubleFormat
{
    int flags = 0; // 0 (general), kScientificFlag or kFixedFlag; other bits are ignored
    int precision = kDefaultDoublePrecision;

    bool operator==(const DoubleFormat&) const = default;
};

// Writes value into buf (at least kMaxDoubleChars bytes, not terminated); returns the length.
size_t FormatDouble(char* buf, double value, DoubleFormat format);
// Appends the text of value to out.
void AppendDouble(std::string& out, double value, DoubleFormat format);
AString FormatDouble(double value, DoubleFormat format);
// Formats with the process-wide default format.
AString FormatDouble(double value);

// Parses the whole text as a double: decimal or exponent notation, an optional leading sign,
// "inf", "infinity" and "nan" in any case. No blanks are skipped. False leaves value unchanged.
// Beyond the double range the value is +-inf (overflow) or +-0 (underflow). The one number
// scanner of the system: locale-free and correctly rounded; block texts, token streams,
// AString::IsNumber and expressions all read their numbers through it.
bool ParseDouble(std::string_view text, double& value);

// The process-wide default format for value texts (starts as general, precision 15).
DoubleFormat DefaultDoubleFormat();
void SetDefaultDoubleFormat(DoubleFormat format);

// Sets the process-wide default format while it lives; restores the previous one afterwards.
class DefaultDoubleFormatScope
{
public:
    explicit DefaultDoubleFormatScope(DoubleFormat format);
    DefaultDoubleFormatScope(int flags, int precision)
        : DefaultDoubleFormatScope(DoubleFormat{flags, precision})
    {
    }
    ~DefaultDoubleFormatScope();
    DefaultDoubleFormatScope(const DefaultDoubleFormatScope&) = delete;
    DefaultDoubleFormatScope& operator=(const DefaultDoubleFormatScope&) = delete;

private:
    DoubleFormat m_Previous;
};

} // namespace io
