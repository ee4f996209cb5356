#pragma once
// Debug log: developer tracing by named category and level, off by default.
//
//   DEBUG_LOG("Mesh", 2, "refined %d tetrahedra in pass %d", count, pass);
//
// A message of level L (1 = most important) in category C is written when C's configured
// level is at least L. Nothing is configured by default, so nothing is written and a
// DEBUG_LOG costs one relaxed atomic load; its format arguments are not evaluated.
//
// Configuration text (environment variable BK_DEBUG_LOG, or DebugLog::Configure):
// entries separated by ',' or ';', each "Pattern" or "Pattern:Level". The pattern is a
// category name or a wildcard pattern ('*', '?'), compared ignoring case; without a level
// every level of the category is on; level 0 turns a category off. When several entries
// match a category the last one wins: "*:1,Mesh:3,Solver:0".
//
// Output: each message is one line "[Category:Level] text". Lines go to the stream
// attached with AttachStream or a DebugLogScope; without one, to the file named by
// BK_DEBUG_LOG_FILE (appended), else to stderr. Never to stdout. Writes from several
// threads are serialised and never interleave within a line.
//
// The environment is read once, when the library starts; DebugLog::LoadEnvironment reads
// it again (through sys::GetEnv, so sys::EnvironmentOverride applies).

#include "basekit/AString.h"

#include <atomic>
#include <iosfwd>
#include <string_view>

namespace diag
{

namespace detail
{
// Highest level enabled for any category (0: all off).
extern std::atomic<int> g_DebugLogMaxLevel;
bool IsDebugCategoryEnabled(std::string_view category, int level);
} // namespace detail

class DebugLog
{
public:
    static constexpr int kAllLevels = 1000000;

    static bool IsEnabled(std::string_view category, int level)
    {
        if (level > detail::g_DebugLogMaxLevel.load(std::memory_order_relaxed))
        {
            return false;
        }
        return detail::IsDebugCategoryEnabled(category, level);
    }

    // Formats with AString::Format and writes the line when the category and level are on.
    template <class... A>
    static void Write(std::string_view category, int level, std::string_view fmt, const A&... args)
    {
        if (IsEnabled(category, level))
        {
            WriteText(category, level, AString::Fmt(fmt, args...));
        }
    }
    // Writes one line as is (a single trailing newline of text is dropped); checks nothing.
    static void WriteText(std::string_view category, int level, std::string_view text);

    // Replaces the category configuration (syntax above). Returns false when an entry was
    // malformed; the well-formed entries are applied anyway.
    static bool Configure(std::string_view spec);
    // Adds one entry after the current ones (it wins over earlier entries).
    static void SetLevel(std::string_view pattern, int level);
    // The configured level of a category (0: off).
    static int GetLevel(std::string_view category);
    // Sends lines to stream (not owned; must outlive its attachment); nullptr detaches.
    static void AttachStream(std::ostream* stream);
    // Reads BK_DEBUG_LOG and BK_DEBUG_LOG_FILE again, replacing the configuration and the
    // file (an attached stream stays attached).
    static void LoadEnvironment();
};

// Test scope: attaches stream and applies the configuration (default: every category, every
// level) until the scope ends, then restores the previous configuration and stream.
class DebugLogScope
{
public:
    explicit DebugLogScope(std::ostream& stream, std::string_view spec = "*");
    ~DebugLogScope();
    DebugLogScope(const DebugLogScope&) = delete;
    DebugLogScope& operator=(const DebugLogScope&) = delete;

private:
    struct Saved;
    Saved* m_Saved;
};

} // namespace diag

// Writes a debug log line; arguments after the format are evaluated only when the category
// is on at that level.
#define DEBUG_LOG(category, level, ...)                                                                      \
    do                                                                                                       \
    {                                                                                                        \
        const int bkDebugLogLevel_ = (level);                                                                \
        if (bkDebugLogLevel_ <= ::diag::detail::g_DebugLogMaxLevel.load(std::memory_order_relaxed) &&        \
            ::diag::detail::IsDebugCategoryEnabled((category), bkDebugLogLevel_))                            \
        {                                                                                                    \
            ::diag::DebugLog::WriteText((category), bkDebugLogLevel_, AString::Fmt(__VA_ARGS__));            \
        }                                                                                                    \
    } while (false)
