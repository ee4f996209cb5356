#pragma once
// AString: the string type of every interface. UTF-8 held in a std::string, so the whole
// std::string interface is available; the members below add what the system's code uses.

#include <string>
#include <string_view>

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

    const char* c_str() const noexcept { return std::string::c_str(); }
    bool IsEmpty() const noexcept { return empty(); }
    int GetLength() const noexcept { return static_cast<int>(size()); }
};
