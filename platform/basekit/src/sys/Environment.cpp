#include "basekit/sys/Environment.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace sys
{
namespace
{

struct Overrides
{
    std::mutex mutex;
    // Name -> value (nothing: hidden).
    std::map<AString, std::optional<AString>> values;
};

Overrides& State()
{
    static Overrides state;
    return state;
}

} // namespace

std::optional<AString> GetEnv(const AString& name)
{
    Overrides& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto it = state.values.find(name);
    if (it != state.values.end())
    {
        return it->second;
    }
    if (name.empty() || name.find('=') != AString::npos)
    {
        return std::nullopt;
    }
    const char* value = std::getenv(name.c_str());
    if (!value)
    {
        return std::nullopt;
    }
    return AString(value);
}

bool HasEnv(const AString& name)
{
    return GetEnv(name).has_value();
}

std::optional<double> GetEnvNumber(const AString& name)
{
    const std::optional<AString> text = GetEnv(name);
    double value = 0.0;
    if (text && text->IsNumber(value))
    {
        return value;
    }
    return std::nullopt;
}

std::optional<long> GetEnvInteger(const AString& name)
{
    const std::optional<AString> text = GetEnv(name);
    long value = 0;
    if (text && text->IsNumber(value, 10))
    {
        return value;
    }
    return std::nullopt;
}

bool GetEnvFlag(const AString& name)
{
    std::optional<AString> text = GetEnv(name);
    if (!text)
    {
        return false;
    }
    text->Trim();
    for (const char* off : {"", "0", "false", "off", "no"})
    {
        if (text->CompareNoCase(off) == 0)
        {
            return false;
        }
    }
    return true;
}

EnvironmentOverride::~EnvironmentOverride()
{
    Overrides& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
    {
        if (it->hadOverride)
        {
            state.values[it->name] = it->previous;
        }
        else
        {
            state.values.erase(it->name);
        }
    }
}

EnvironmentOverride& EnvironmentOverride::Set(const AString& name, const AString& value)
{
    Change(name, value);
    return *this;
}

EnvironmentOverride& EnvironmentOverride::Unset(const AString& name)
{
    Change(name, std::nullopt);
    return *this;
}

void EnvironmentOverride::Change(const AString& name, std::optional<AString> value)
{
    Overrides& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto it = state.values.find(name);
    Saved saved;
    saved.name = name;
    if (it != state.values.end())
    {
        saved.hadOverride = true;
        saved.previous = it->second;
        it->second = std::move(value);
    }
    else
    {
        state.values.emplace(name, std::move(value));
    }
    m_Saved.push_back(std::move(saved));
}

} // namespace sys
