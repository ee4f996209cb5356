#include "basekit/msg/MessageLib.h"

#include "basekit/msg/OrvaneMessage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#ifndef QX_DATA_DIR
#define QX_DATA_DIR "data"
#endif

namespace
{

// Tables are small; anything far bigger is not a table.
constexpr std::uintmax_t kMaxTableFileSize = 64u * 1024u * 1024u;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Parses a whole decimal int (optional sign); false on anything else or overflow.
bool ParseInt(const std::string& s, int& out)
{
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

AString Unescape(const std::string& s)
{
    AString out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '\\' && i + 1 < s.size())
        {
            const char c = s[i + 1];
            if (c == 'n')
            {
                out += '\n';
                ++i;
                continue;
            }
            if (c == 't')
            {
                out += '\t';
                ++i;
                continue;
            }
            if (c == '\\')
            {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

struct DefaultState
{
    std::mutex mutex;
    AString directory; // set with SetDefaultDirectory; empty: environment / installed
    bool loaded = false;
};

DefaultState& GetDefaultState()
{
    static DefaultState& state = *new DefaultState; // never destroyed, like the library
    return state;
}

AString ResolveDefaultDirectory(const AString& set)
{
    if (!set.empty())
        return set;
    if (const char* env = std::getenv("QX_MESSAGE_DIR"); env && *env)
        return AString(env);
    return AString(QX_DATA_DIR "/messages");
}

} // namespace

MessageLib::MessageLib(const AString& directory)
{
    LoadDirectory(directory);
}

bool MessageLib::LoadDirectory(const AString& directory)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    {
        std::unique_lock lock(m_Mutex);
        m_Searched.push_back(directory);
    }
    fs::directory_iterator it(fs::path(directory.c_str()), ec);
    if (ec)
    {
        std::unique_lock lock(m_Mutex);
        AddError(directory, 0, AString("cannot read the directory: " + ec.message()));
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(ec))
    {
        if (ec)
            break;
        std::error_code fileEc;
        if (it->path().extension() == ".msg" && it->is_regular_file(fileEc))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    bool ok = !ec;
    for (const auto& f : files)
        ok = LoadFile(AString(f.string())) && ok;
    return ok;
}

bool MessageLib::LoadFile(const AString& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(path.c_str()), ec);
    std::ifstream in(path.c_str(), std::ios::binary);
    if (ec || !in)
    {
        std::unique_lock lock(m_Mutex);
        AddError(path, 0, "cannot open the file");
        return false;
    }
    if (size > kMaxTableFileSize)
    {
        std::unique_lock lock(m_Mutex);
        AddError(path, 0, "the file is too large for a message table");
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::unique_lock lock(m_Mutex);
    return LoadTextLocked(AString(buffer.str()), path);
}

bool MessageLib::LoadText(const AString& text, const AString& source)
{
    std::unique_lock lock(m_Mutex);
    return LoadTextLocked(text, source);
}

bool MessageLib::LoadTextLocked(const AString& text, const AString& source)
{
    bool ok = true;
    Group* group = nullptr;
    std::set<int> seen;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;

        while (!line.empty() && (line.back() == '\r' || IsBlank(line.back())))
            line.pop_back();
        size_t start = 0;
        while (start < line.size() && IsBlank(line[start]))
            ++start;
        if (start == line.size() || line[start] == '#')
            continue;

        size_t idEnd = start;
        while (idEnd < line.size() && !IsBlank(line[idEnd]))
            ++idEnd;
        const std::string head = line.substr(start, idEnd - start);
        size_t restStart = idEnd;
        while (restStart < line.size() && IsBlank(line[restStart]))
            ++restStart;
        const std::string rest = line.substr(restStart);

        if (head == "group")
        {
            if (group)
            {
                AddError(source, lineNo, "a second group line (one group per file)");
                ok = false;
                continue;
            }
            size_t numEnd = 0;
            while (numEnd < rest.size() && !IsBlank(rest[numEnd]))
                ++numEnd;
            int number = 0;
            if (!ParseInt(rest.substr(0, numEnd), number))
            {
                AddError(source, lineNo, AString("bad group number '" + rest.substr(0, numEnd) + "'"));
                ok = false;
                return ok; // entries without a group cannot be placed
            }
            size_t nameStart = numEnd;
            while (nameStart < rest.size() && IsBlank(rest[nameStart]))
                ++nameStart;
            group = &m_Groups[number];
            if (nameStart < rest.size())
                group->name = AString(rest.substr(nameStart));
            continue;
        }

        int id = 0;
        if (!ParseInt(head, id))
        {
            AddError(source, lineNo, AString("expected a text id, found '" + head.substr(0, 40) + "'"));
            ok = false;
            continue;
        }
        if (!group)
        {
            AddError(source, lineNo, "an entry before the group line");
            ok = false;
            return ok;
        }
        AString entry = Unescape(rest);
        if (entry.size() > static_cast<size_t>(MessageManagerStrings::kMaxMessageLength))
        {
            AddError(source, lineNo, "the entry is too long and was cut");
            entry.resize(MessageManagerStrings::kMaxMessageLength);
            ok = false;
        }
        if (!seen.insert(id).second)
        {
            AddError(source, lineNo, AString("text id " + std::to_string(id) + " appears twice"));
            ok = false;
            continue;
        }
        group->texts[id] = std::move(entry); // a later table replaces an earlier one's entry
    }
    if (!group)
    {
        AddError(source, 0, "no group line");
        ok = false;
    }
    return ok;
}

void MessageLib::AddError(const AString& source, int line, const AString& what)
{
    m_Errors.push_back(AString(source + ":" + std::to_string(line) + ": " + what));
}

void MessageLib::AddText(int group, int textId, const AString& text)
{
    std::unique_lock lock(m_Mutex);
    m_Groups[group].texts[textId] = text;
}

void MessageLib::SetGroupName(int group, const AString& name)
{
    std::unique_lock lock(m_Mutex);
    m_Groups[group].name = name;
}

void MessageLib::Clear()
{
    std::unique_lock lock(m_Mutex);
    m_Groups.clear();
    m_Errors.clear();
    m_Searched.clear();
}

bool MessageLib::GetText(int group, int textId, AString& out) const
{
    std::shared_lock lock(m_Mutex);
    const auto g = m_Groups.find(group);
    if (g == m_Groups.end())
        return false;
    const auto t = g->second.texts.find(textId);
    if (t == g->second.texts.end())
        return false;
    out = t->second;
    return true;
}

bool MessageLib::HasGroup(int group) const
{
    std::shared_lock lock(m_Mutex);
    return m_Groups.count(group) != 0;
}

AString MessageLib::GetGroupName(int group) const
{
    std::shared_lock lock(m_Mutex);
    const auto g = m_Groups.find(group);
    if (g != m_Groups.end() && !g->second.name.empty())
        return g->second.name;
    return AString("group " + std::to_string(group));
}

std::vector<int> MessageLib::GetGroups() const
{
    std::shared_lock lock(m_Mutex);
    std::vector<int> out;
    for (const auto& g : m_Groups)
        out.push_back(g.first);
    return out;
}

size_t MessageLib::Size() const
{
    std::shared_lock lock(m_Mutex);
    size_t n = 0;
    for (const auto& g : m_Groups)
        n += g.second.texts.size();
    return n;
}

bool MessageLib::IsFound() const
{
    std::shared_lock lock(m_Mutex);
    return !m_Groups.empty();
}

AString MessageLib::MissingMessageLibrary() const
{
    std::shared_lock lock(m_Mutex);
    if (!m_Groups.empty())
        return {};
    AString text = "No message tables found";
    if (!m_Searched.empty())
    {
        text += " in";
        for (size_t i = 0; i < m_Searched.size(); ++i)
            text += (i ? ", '" : " '") + m_Searched[i] + "'";
    }
    text += ".";
    return text;
}

std::vector<AString> MessageLib::GetErrors() const
{
    std::shared_lock lock(m_Mutex);
    return m_Errors;
}

MessageLib& MessageLib::Default()
{
    // Never destroyed: messages may be formatted while the process shuts down.
    static MessageLib& lib = *new MessageLib;
    DefaultState& state = GetDefaultState();
    std::lock_guard lock(state.mutex);
    if (!state.loaded)
    {
        state.loaded = true;
        lib.LoadDirectory(ResolveDefaultDirectory(state.directory));
    }
    return lib;
}

void MessageLib::SetDefaultDirectory(const AString& directory)
{
    MessageLib& lib = Default();
    DefaultState& state = GetDefaultState();
    std::lock_guard lock(state.mutex);
    state.directory = directory;
    lib.Clear();
    lib.LoadDirectory(ResolveDefaultDirectory(state.directory));
}

AString MessageLib::GetDefaultDirectory()
{
    DefaultState& state = GetDefaultState();
    std::lock_guard lock(state.mutex);
    return ResolveDefaultDirectory(state.directory);
}

MessageLib* MessageLib::GetMessageLib(const AString& first, const AString& second)
{
    static std::mutex mutex;
    static auto& libs = *new std::map<std::pair<AString, AString>, std::unique_ptr<MessageLib>>;
    std::lock_guard lock(mutex);
    auto& slot = libs[{first, second}];
    if (!slot)
    {
        slot = std::make_unique<MessageLib>();
        if (!first.empty())
            slot->LoadDirectory(first);
        if (!second.empty())
            slot->LoadDirectory(second);
    }
    return slot.get();
}
