#include "basekit/name/NameServer.h"

#include <climits>
#include <string>

#include "basekit/diag/Assert.h"

namespace
{

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

unsigned char Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
    {
        c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    }
    return out;
}

int Sign(long long value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

OrvaneNameServer::OrvaneNameServer() = default;

void OrvaneNameServer::GetAllNames(std::vector<AString>& names) const
{
    GetNamesInUse(names);
}

void OrvaneNameServer::GetNamesInUse(std::vector<AString>&) const {}

bool OrvaneNameServer::IsNameInUse(const AString& name) const
{
    std::vector<AString> names;
    GetAllNames(names);
    for (const AString& used : names)
    {
        if (used.CompareNoCase(name) == 0)
        {
            return true;
        }
    }
    return false;
}

void OrvaneNameServer::SetCharsToAllow(bool allowSpaces, bool allowLetters, bool allowDigits,
                                       bool allowUnderscore, const AString& extraChars)
{
    m_AllowSpaces = allowSpaces;
    m_AllowLetters = allowLetters;
    m_AllowDigits = allowDigits;
    m_AllowUnderscore = allowUnderscore;
    m_ExtraChars = extraChars;
}

void OrvaneNameServer::SetMaxNameLength(int maxLength)
{
    m_MaxNameLength = maxLength > 0 ? maxLength : 0;
}

void OrvaneNameServer::AddKeyword(const AString& keyword)
{
    if (!keyword.empty() && !IsKeyword(keyword))
    {
        m_Keywords.push_back(keyword);
    }
}

bool OrvaneNameServer::IsKeyword(const AString& name) const
{
    for (const AString& keyword : m_Keywords)
    {
        if (keyword.CompareNoCase(name) == 0)
        {
            return true;
        }
    }
    return false;
}

bool OrvaneNameServer::IsCharAllowed(unsigned char c) const
{
    if (c >= 128)
    {
        return !m_AsciiOnly && m_AllowLetters;
    }
    if (IsAsciiLetter(c))
    {
        return m_AllowLetters;
    }
    if (IsDigit(c))
    {
        return m_AllowDigits;
    }
    if (c == ' ')
    {
        return m_AllowSpaces;
    }
    if (c == '_' && m_AllowUnderscore)
    {
        return true;
    }
    return c != 0 && m_ExtraChars.find(static_cast<char>(c)) != std::string::npos;
}

bool OrvaneNameServer::IsNameValid(const AString& name, AString& reason) const
{
    reason.clear();
    if (name.empty())
    {
        reason = "the name is empty";
        return false;
    }
    if (m_MaxNameLength > 0 && name.size() > static_cast<std::size_t>(m_MaxNameLength))
    {
        reason = "the name is longer than " + std::to_string(m_MaxNameLength) + " characters";
        return false;
    }
    if (name.front() == ' ' || name.back() == ' ')
    {
        reason = "the name begins or ends with a space";
        return false;
    }
    for (char ch : name)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (IsCharAllowed(c))
        {
            continue;
        }
        if (c >= 128)
        {
            reason = "the name contains a character that is not ASCII";
        }
        else if (c < 32 || c == 127)
        {
            reason = "the name contains a control character";
        }
        else
        {
            reason = AString("the character '") + ch + "' is not allowed in names";
        }
        return false;
    }
    if (IsKeyword(name))
    {
        reason = "'" + name + "' is a reserved name";
        return false;
    }
    return true;
}

bool OrvaneNameServer::IsNameValid(const AString& name) const
{
    AString reason;
    return IsNameValid(name, reason);
}

AString OrvaneNameServer::CorrectInvalidName(const AString& name) const
{
    if (IsNameValid(name))
    {
        return name;
    }
    const char replacement = m_AllowUnderscore || m_ExtraChars.find('_') != std::string::npos ? '_' : 0;
    std::string_view text(name);
    while (!text.empty() && text.front() == ' ')
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ')
    {
        text.remove_suffix(1);
    }
    AString out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsCharAllowed(c))
        {
            out += static_cast<char>(c);
            continue;
        }
        if (c >= 0xC0)
        {
            // A refused multi-byte character becomes one replacement character.
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
            {
                ++i;
            }
        }
        if (replacement)
        {
            out += replacement;
        }
    }
    if (m_MaxNameLength > 0 && out.size() > static_cast<std::size_t>(m_MaxNameLength))
    {
        std::size_t cut = static_cast<std::size_t>(m_MaxNameLength);
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
        {
            --cut; // never split a UTF-8 sequence
        }
        out.resize(cut);
        while (!out.empty() && out.back() == ' ')
        {
            out.pop_back();
        }
    }
    if (out.empty())
    {
        out = replacement ? AString(1, replacement) : AString("1");
    }
    if (IsKeyword(out))
    {
        out += replacement ? "_1" : "1";
    }
    return out;
}

AString OrvaneNameServer::GetUniqueName(const AString& name, int indexMode) const
{
    std::vector<AString> names;
    GetAllNames(names);
    std::set<std::string> usedLower;
    for (const AString& used : names)
    {
        usedLower.insert(Folded(used));
    }
    return MakeUniqueName(name, indexMode, usedLower);
}

AString OrvaneNameServer::MakeUniqueName(const AString& name, int indexMode,
                                         const std::set<std::string>& usedLower) const
{
    auto isFree = [&](const AString& candidate)
    { return usedLower.count(Folded(candidate)) == 0 && !IsKeyword(candidate); };
    const bool fits = m_MaxNameLength == 0 || name.size() <= static_cast<std::size_t>(m_MaxNameLength);
    if (!name.empty() && fits && isFree(name))
    {
        return name;
    }

    std::size_t stemLength = name.size();
    while (stemLength > 0 && IsDigit(static_cast<unsigned char>(name[stemLength - 1])))
    {
        --stemLength;
    }
    const AString stem = name.substr(0, stemLength);

    // Every candidate that is taken is one of the used names or key words, so this many
    // numbers always include a free one unless shortened stems collide.
    const long long first = indexMode < 1 ? 1 : indexMode;
    const long long attempts = static_cast<long long>(usedLower.size() + m_Keywords.size()) + 2;
    AString candidate;
    for (long long n = first; n < first + attempts * 4 && n <= INT_MAX; ++n)
    {
        const std::string suffix = std::to_string(n);
        AString base = stem;
        if (m_MaxNameLength > 0 && base.size() + suffix.size() > static_cast<std::size_t>(m_MaxNameLength))
        {
            const std::size_t keep = static_cast<std::size_t>(m_MaxNameLength) > suffix.size()
                                         ? static_cast<std::size_t>(m_MaxNameLength) - suffix.size()
                                         : 0;
            base.resize(keep);
        }
        candidate = base + suffix;
        if (isFree(candidate))
        {
            return candidate;
        }
    }
    BK_ASSERT_MSG(false, "no unique name found");
    return candidate;
}

int OrvaneNameServer::CompareNames(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    int zeroTie = 0;
    while (i < a.size() && j < b.size())
    {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (IsDigit(ca) && IsDigit(cb))
        {
            std::size_t za = 0;
            while (i < a.size() && a[i] == '0')
            {
                ++i;
                ++za;
            }
            std::size_t zb = 0;
            while (j < b.size() && b[j] == '0')
            {
                ++j;
                ++zb;
            }
            const std::size_t sa = i;
            while (i < a.size() && IsDigit(static_cast<unsigned char>(a[i])))
            {
                ++i;
            }
            const std::size_t sb = j;
            while (j < b.size() && IsDigit(static_cast<unsigned char>(b[j])))
            {
                ++j;
            }
            const std::size_t la = i - sa;
            const std::size_t lb = j - sb;
            if (la != lb)
            {
                return la < lb ? -1 : 1;
            }
            const int c = a.substr(sa, la).compare(b.substr(sb, lb));
            if (c != 0)
            {
                return c < 0 ? -1 : 1;
            }
            if (zeroTie == 0)
            {
                zeroTie = Sign(static_cast<long long>(za) - static_cast<long long>(zb));
            }
            continue;
        }
        const unsigned char la = Lower(ca);
        const unsigned char lb = Lower(cb);
        if (la != lb)
        {
            return la < lb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size())
    {
        return 1;
    }
    if (j < b.size())
    {
        return -1;
    }
    return zeroTie;
}

void OrvaneNameServer::ParseName(const AString& name, AString& base, int& number)
{
    std::size_t stemLength = name.size();
    while (stemLength > 0 && IsDigit(static_cast<unsigned char>(name[stemLength - 1])))
    {
        --stemLength;
    }
    base = name;
    number = -1;
    if (stemLength == name.size())
    {
        return;
    }
    long long value = 0;
    for (std::size_t k = stemLength; k < name.size(); ++k)
    {
        value = value * 10 + (name[k] - '0');
        if (value > INT_MAX)
        {
            return;
        }
    }
    base = name.substr(0, stemLength);
    number = static_cast<int>(value);
}

bool OrvaneCachedNameServer::AddName(const AString& name)
{
    return m_Names.insert(name).second;
}

bool OrvaneCachedNameServer::RemoveName(const AString& name)
{
    return m_Names.erase(name) != 0;
}

void OrvaneCachedNameServer::GetAllNames(std::vector<AString>& names) const
{
    names.insert(names.end(), m_Names.begin(), m_Names.end());
}

bool OrvaneCachedNameServer::IsNameInUse(const AString& name) const
{
    return m_Names.count(name) != 0;
}
