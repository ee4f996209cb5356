#pragma once
// Environment access. Every switch the system reads from the environment goes through
// these functions, so that tests can set or hide variables with EnvironmentOverride
// without touching the real process environment.
//
// Names are case-sensitive. A variable set to the empty text exists (HasEnv is true,
// GetEnv gives "").

#include "basekit/AString.h"

#include <optional>
#include <utility>
#include <vector>

namespace sys
{

// The variable's text, or nothing when it is not set (or hidden by an override).
std::optional<AString> GetEnv(const AString& name);
bool HasEnv(const AString& name);
// The variable's value when its whole trimmed text is a number (AString::IsNumber);
// nothing when it is not set or not a number.
std::optional<double> GetEnvNumber(const AString& name);
// The variable's value when its whole trimmed text is a base-10 integer.
std::optional<long> GetEnvInteger(const AString& name);
// A switch: false when not set, empty, "0", "false", "off" or "no" (any case, trimmed);
// true otherwise.
bool GetEnvFlag(const AString& name);

// Test scope: variables set or hidden here are what the functions above see, process-wide,
// until the scope ends; then each variable it touched reads as it did before. Scopes nest
// (the innermost change wins). The real environment is never modified, so child processes
// do not see overrides.
class EnvironmentOverride
{
public:
    EnvironmentOverride() = default;
    EnvironmentOverride(const AString& name, const AString& value) { Set(name, value); }
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

    EnvironmentOverride& Set(const AString& name, const AString& value);
    // The variable reads as not set.
    EnvironmentOverride& Unset(const AString& name);

private:
    void Change(const AString& name, std::optional<AString> value);
    // Per variable touched, in order: whether an override existed before, and its value.
    struct Saved
    {
        AString name;
        bool hadOverride = false;
        std::optional<AString> previous;
    };
    std::vector<Saved> m_Saved;
};

} // namespace sys
