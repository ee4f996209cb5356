#pragma once
// Name servers: the rules for names of records (which characters, how long, reserved key
// words), the test whether a name is taken, and the making of unique names.
//
// OrvaneNameServer knows no names itself: a derived class lists the names in use through
// GetAllNames (or the older hook GetNamesInUse, which GetAllNames calls by default).
// OrvaneCachedNameServer keeps its own set of names (AddName, RemoveName); LocalNameServer
// is a cached server filled from a given list, for one-off questions.
//
// Names are compared without regard to ASCII case everywhere: "Port1" and "PORT1" are the
// same name.
//
// Validity (IsNameValid): a name is valid when it is not empty, is at most the maximum
// length (0 = no limit), does not begin or end with a space, is not a reserved key word,
// and every character is allowed by the switches of SetCharsToAllow: letters, digits,
// spaces, '_' and the extra characters. With AllowASCIICharsOnly, bytes above 127 are
// refused; otherwise they count as letters (UTF-8 text).
//
// Unique names (GetUniqueName(name, indexMode)): a name that is valid in length and not
// in use, and no key word, is answered as it is. Otherwise the trailing decimal digits are
// stripped ("Port10" -> "Port") and the smallest number n >= indexMode (>= 1 for an index
// mode below 1) is appended for which the result is neither in use nor a key word; when
// the result would exceed the maximum length, the stem is shortened. So with Port1 and
// Port2 in use GetUniqueName("Port2", 1) is "Port3", GetUniqueName("Port", 1) is "Port3",
// and GetUniqueName("Box1_", 1) is "Box1_1". The name is not registered.
//
// Natural order (CompareNames): names are split into runs of digits and other text; text
// runs compare ignoring case, digit runs by their value ("Port2" < "Port10"), and a name
// that is a prefix of another sorts first. Between names equal so far, fewer leading zeros
// sort first ("a1" < "a01"). Names that differ in case only compare equal (0).
// OrvaneNameServerCompare is the strict ordering for sets and maps: CompareNames, with
// ties broken by exact byte comparison.

#include <set>
#include <string_view>
#include <vector>

#include "basekit/AString.h"

class OrvaneNameServer
{
public:
    OrvaneNameServer();
    virtual ~OrvaneNameServer() = default;
    OrvaneNameServer(const OrvaneNameServer&) = default;
    OrvaneNameServer& operator=(const OrvaneNameServer&) = default;

    // The names in use, appended to names. Base: GetNamesInUse.
    virtual void GetAllNames(std::vector<AString>& names) const;
    // Older form of the same hook. Base: nothing.
    virtual void GetNamesInUse(std::vector<AString>& names) const;
    // Whether name is in use (ignoring case). Base: searches GetAllNames.
    virtual bool IsNameInUse(const AString& name) const;

    // Character rules. Defaults: no spaces, letters, digits and '_' allowed, no extra
    // characters, no length limit, non-ASCII allowed.
    void SetCharsToAllow(bool allowSpaces, bool allowLetters, bool allowDigits, bool allowUnderscore,
                         const AString& extraChars = AString());
    void SetMaxNameLength(int maxLength);
    int GetMaxNameLength() const { return m_MaxNameLength; }
    void AllowASCIICharsOnly(bool asciiOnly = true) { m_AsciiOnly = asciiOnly; }
    // Key words no record may be named (compared ignoring case).
    void AddKeyword(const AString& keyword);
    void ClearKeywords() { m_Keywords.clear(); }
    bool IsKeyword(const AString& name) const;

    // Whether name follows the rules; reason receives why not (empty when valid).
    bool IsNameValid(const AString& name, AString& reason) const;
    bool IsNameValid(const AString& name) const;
    // Whether no name in use equals name (ignoring case).
    bool IsNameUnique(const AString& name) const { return !IsNameInUse(name); }
    // name with every refused character replaced by '_', leading and trailing spaces
    // removed, cut to the maximum length, and "_" for an empty result; a key word gets
    // "_1" appended. Valid names come back unchanged.
    AString CorrectInvalidName(const AString& name) const;
    // See the header comment.
    AString GetUniqueName(const AString& name, int indexMode = 1) const;

    // Natural, case-insensitive order: < 0, 0, > 0.
    static int CompareNames(std::string_view a, std::string_view b);
    // Splits "Port12" into "Port" and 12; number -1 (and the whole name as base) when the
    // name does not end in digits (or the digits do not fit an int).
    static void ParseName(const AString& name, AString& base, int& number);

protected:
    // GetUniqueName with the names in use given (folded to lower case).
    AString MakeUniqueName(const AString& name, int indexMode, const std::set<std::string>& usedLower) const;
    bool IsCharAllowed(unsigned char c) const;

private:
    AString m_ExtraChars;
    std::vector<AString> m_Keywords;
    int m_MaxNameLength = 0;
    bool m_AllowSpaces = false;
    bool m_AllowLetters = true;
    bool m_AllowDigits = true;
    bool m_AllowUnderscore = true;
    bool m_AsciiOnly = false;
};

// Strict weak ordering of names for sets and maps: CompareNames, then exact bytes.
struct OrvaneNameServerCompare
{
    bool operator()(std::string_view a, std::string_view b) const
    {
        int c = OrvaneNameServer::CompareNames(a, b);
        return c != 0 ? c < 0 : a < b;
    }
};

// A name server that keeps its own set of names.
class OrvaneCachedNameServer : public OrvaneNameServer
{
public:
    OrvaneCachedNameServer() = default;

    // Registers name; false when it was registered already (ignoring case).
    bool AddName(const AString& name);
    // Forgets name; false when it was not registered.
    bool RemoveName(const AString& name);
    void ClearNames() { m_Names.clear(); }
    std::size_t GetNumNames() const { return m_Names.size(); }

    void GetAllNames(std::vector<AString>& names) const override;
    bool IsNameInUse(const AString& name) const override;

private:
    struct LessNoCase
    {
        bool operator()(const AString& a, const AString& b) const { return a.CompareNoCase(b) < 0; }
    };
    std::set<AString, LessNoCase> m_Names;
};

using COrvaneCachedNameServer = OrvaneCachedNameServer;

// A cached name server filled from a list of names.
class LocalNameServer : public OrvaneCachedNameServer
{
public:
    LocalNameServer() = default;
    explicit LocalNameServer(const std::vector<AString>& names)
    {
        for (const AString& name : names)
        {
            AddName(name);
        }
    }
};
