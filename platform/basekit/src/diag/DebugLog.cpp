#include "basekit/diag/DebugLog.h"

#include "basekit/sys/Environment.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <ostream>
#include <vector>

namespace diag
{

std::atomic<int> detail::g_DebugLogMaxLevel{0};

namespace
{

struct Entry
{
    AString pattern;
    int level = 0;
};

struct LogState
{
    std::mutex mutex;
    std::vector<Entry> entries;
    // Level per category name already asked for (cleared when the entries change).
    std::map<AString, int, std::less<>> cache;
    std::ostream* stream = nullptr;
    std::FILE* file = nullptr;
    AString fileName;

    ~LogState()
    {
        if (file)
        {
            std::fclose(file);
        }
    }
};

LogState& State()
{
    static LogState state;
    return state;
}

// Caller holds the mutex.
void EntriesChanged(LogState& s)
{
    s.cache.clear();
    int maximum = 0;
    for (const Entry& e : s.entries)
    {
        maximum = std::max(maximum, e.level);
    }
    detail::g_DebugLogMaxLevel.store(maximum, std::memory_order_relaxed);
}

// Caller holds the mutex.
int LevelOf(LogState& s, std::string_view category)
{
    const auto it = s.cache.find(category);
    if (it != s.cache.end())
    {
        return it->second;
    }
    const AString name(category);
    int level = 0;
    for (const Entry& e : s.entries)
    {
        if (name.MatchNoCase(e.pattern))
        {
            level = e.level;
        }
    }
    s.cache.emplace(name, level);
    return level;
}

bool Parse(std::string_view spec, std::vector<Entry>& out)
{
    bool ok = true;
    std::vector<AString> items;
    AString(spec).TokenizeString(items, ",;");
    for (AString& item : items)
    {
        item.Trim();
        if (item.empty())
        {
            continue;
        }
        Entry e;
        const int colon = item.ReverseFind(':');
        if (colon < 0)
        {
            e.pattern = item;
            e.level = DebugLog::kAllLevels;
        }
        else
        {
            e.pattern = item.Left(colon).Trim();
            long level = 0;
            if (e.pattern.empty() || !item.Mid(colon + 1).IsNumber(level, 10) || level < 0)
            {
                ok = false;
                continue;
            }
            e.level = static_cast<int>(std::min<long>(level, DebugLog::kAllLevels));
        }
        out.push_back(std::move(e));
    }
    return ok;
}

// Reads the environment at start-up.
const bool kEnvironmentLoaded = (DebugLog::LoadEnvironment(), true);

} // namespace

bool detail::IsDebugCategoryEnabled(std::string_view category, int level)
{
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return level <= LevelOf(s, category);
}

void DebugLog::WriteText(std::string_view category, int level, std::string_view text)
{
    if (!text.empty() && text.back() == '\n')
    {
        text.remove_suffix(1);
    }
    AString line;
    line.reserve(category.size() + text.size() + 16);
    line.append("[").append(category).append(":").append(std::to_string(level)).append("] ");
    line.append(text).push_back('\n');

    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.stream)
    {
        s.stream->write(line.data(), static_cast<std::streamsize>(line.size()));
        s.stream->flush();
        return;
    }
    std::FILE* f = s.file ? s.file : stderr;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fflush(f);
}

bool DebugLog::Configure(std::string_view spec)
{
    std::vector<Entry> entries;
    const bool ok = Parse(spec, entries);
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries = std::move(entries);
    EntriesChanged(s);
    return ok;
}

void DebugLog::SetLevel(std::string_view pattern, int level)
{
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.push_back({AString(pattern), std::clamp(level, 0, kAllLevels)});
    EntriesChanged(s);
}

int DebugLog::GetLevel(std::string_view category)
{
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return LevelOf(s, category);
}

void DebugLog::AttachStream(std::ostream* stream)
{
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stream = stream;
}

void DebugLog::LoadEnvironment()
{
    const std::optional<AString> spec = sys::GetEnv("BK_DEBUG_LOG");
    const std::optional<AString> fileName = sys::GetEnv("BK_DEBUG_LOG_FILE");
    std::vector<Entry> entries;
    bool ok = true;
    if (spec)
    {
        ok = Parse(*spec, entries);
    }
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries = std::move(entries);
    EntriesChanged(s);
    const AString wanted = fileName ? *fileName : AString();
    if (wanted != s.fileName)
    {
        if (s.file)
        {
            std::fclose(s.file);
            s.file = nullptr;
        }
        s.fileName = wanted;
        if (!wanted.empty())
        {
            s.file = std::fopen(wanted.c_str(), "a");
            if (!s.file)
            {
                std::fprintf(stderr, "[DebugLog] cannot open BK_DEBUG_LOG_FILE '%s'; writing to stderr\n",
                             wanted.c_str());
            }
        }
    }
    if (!ok)
    {
        std::fprintf(stderr, "[DebugLog] malformed entries in BK_DEBUG_LOG ignored\n");
    }
}

struct DebugLogScope::Saved
{
    std::vector<Entry> entries;
    std::ostream* stream = nullptr;
};

DebugLogScope::DebugLogScope(std::ostream& stream, std::string_view spec) : m_Saved(new Saved)
{
    std::vector<Entry> entries;
    Parse(spec, entries);
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    m_Saved->entries = std::move(s.entries);
    m_Saved->stream = s.stream;
    s.entries = std::move(entries);
    s.stream = &stream;
    EntriesChanged(s);
}

DebugLogScope::~DebugLogScope()
{
    {
        LogState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.entries = std::move(m_Saved->entries);
        s.stream = m_Saved->stream;
        EntriesChanged(s);
    }
    delete m_Saved;
}

} // namespace diag
